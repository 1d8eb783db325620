"""Sweeps that outgrow one machine, on a Dask cluster.

The runs of a sweep are cut into chunks of consecutive runs. Each chunk is a
task: it loads the model from the file's bytes (sent once to each worker,
never a path) once per worker process, runs its runs, and returns the
chunk's statistics as bytes: every value of its runs while percentiles can be
exact, else per element and step a quantile sketch counted in integers, an
exact sum and the extremes. The client merges the chunks by chunk id as they
arrive; every part merges exactly and in any order, so the same seed gives the
very same statistics as Model.sweep on one machine, on any number of threads
or workers, and a chunk that Dask runs again (its worker died) counts once.
"""

import hashlib
import math
import os
import threading
import uuid

from ._model import Model, _number_or_none, _statistics_frame, _sweep_request, loads

__all__ = ["sweep"]


def sweep(model, vary, runs, seed=1, lhs=False, threads=1, elements=None, *, client=None, chunk=None,
          precision=None, evaluator="compiled", exact_limit=None, start=None, end=None, step=None,
          on_chunk=None):
    """Model.sweep on a Dask cluster; the same statistics DataFrame.

    ``model`` is a model file's path or a quelta.Model (``start``, ``end`` and
    ``step`` as for quelta.load). ``client`` is a distributed.Client (the
    current one by default); ``chunk`` the runs per task (by default about four
    tasks per worker thread); ``threads`` the threads each task runs its runs
    on (1: Dask's worker threads run tasks side by side). ``on_chunk(chunk_id,
    done, total)`` is called on the client as each chunk is merged.

    The model is read here first, so that its mistakes and unknown names in
    ``vary`` and ``elements`` are raised before anything is sent.
    """
    from distributed import as_completed, get_client

    if isinstance(model, Model):
        data, name = model._core.bytes, model.name
        given = model._core.frame_given
        frame = tuple(g if o is None else o for g, o in zip(given, (start, end, step)))
    else:
        name = os.fspath(model)
        with open(name, "rb") as f:
            data = f.read()
        frame = (start, end, step)
    frame = tuple(_number_or_none(x) for x in frame)
    local = loads(data, name, start=frame[0], end=frame[1], step=frame[2])
    request = _sweep_request(vary, runs, seed, lhs, threads, elements, precision, evaluator, exact_limit)
    merge = local._core.sweep_merge(request)  # refuses what the model cannot vary or record

    client = client if client is not None else get_client()
    if chunk is None:
        workers = sum(client.nthreads().values()) or 1
        chunk = max(1, math.ceil(request["runs"] / (4 * workers)))
    if isinstance(chunk, bool) or not isinstance(chunk, int) or chunk < 1:
        raise ValueError(f"chunk is a number of runs, at least 1, not {chunk!r}")

    chunks = [(cid, first, min(chunk, request["runs"] - first))
              for cid, first in enumerate(range(0, request["runs"], chunk))]
    # The file's bytes travel once, as a task of their own that every chunk
    # depends on: each worker fetches them once, and the scheduler can make
    # them again if every worker that held them is lost.
    token = uuid.uuid4().hex
    payload = client.submit(_payload, (data, name) + frame, key=f"quelta-model-{token}")
    futures = [client.submit(_run_chunk, payload, request, cid, first, count, key=f"quelta-sweep-{token}-{cid}")
               for cid, first, count in chunks]
    pending = {future.key: future for future in futures}
    merged = set()
    try:
        for future in as_completed(futures):
            cid, piece = future.result()
            # A merged chunk's piece is let go on its worker, so that a worker
            # lost later costs only the chunks not merged yet.
            pending.pop(future.key, None)
            future.release()
            if cid in merged:  # a chunk computed again counts once
                continue
            merge.add(piece)
            merged.add(cid)
            if on_chunk is not None:
                on_chunk(cid, len(merged), len(chunks))
    finally:
        client.cancel(list(pending.values()) + [payload])
    if len(merged) != len(chunks) or merge.added_runs != request["runs"]:
        raise RuntimeError(f"{len(chunks) - len(merged)} of {len(chunks)} chunks never came back")
    return _statistics_frame(merge.result(), request["seed"])


# Models a worker process has loaded, by the digest of what they were loaded
# from: a worker that runs many chunks of one sweep reads its model once.
_models = {}
_models_lock = threading.Lock()
_MODELS_KEPT = 4


def _model_for(payload):
    data, name, start, end, step = payload
    key = (hashlib.sha256(data).digest(), name, start, end, step)
    with _models_lock:
        model = _models.get(key)
    if model is None:
        model = loads(data, name, start=start, end=end, step=step)
        with _models_lock:
            if len(_models) >= _MODELS_KEPT:
                _models.pop(next(iter(_models)))
            _models[key] = model
    return model


def _payload(payload):
    return payload


def _run_chunk(payload, request, chunk_id, first, count):
    """A task: the runs first to first+count-1 of the sweep, as bytes."""
    return chunk_id, _model_for(payload)._core.sweep_piece(request, first, count)
