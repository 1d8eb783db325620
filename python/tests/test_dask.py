"""quelta.dask.sweep on a LocalCluster of two worker processes on this machine."""
import logging
import os
import signal

import numpy as np
import pytest

import quelta
import quelta.dask
from conftest import EXAMPLES, write_model

distributed = pytest.importorskip("distributed")

VARY = {"contactrate": ("uniform", 0.2, 0.4), "recoveryrate": ("triangular", 0.07, 0.1, 0.14),
        "infected": ("normal", 10, 2, 5, 15)}


def values(frame):
    return frame[["time"] + list(quelta.STATISTICS)].to_numpy()


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster, timeout="60s") as c:
        yield c


@pytest.mark.parametrize("exact_limit", [None, 0], ids=["exact", "sketch"])
def test_the_cluster_gives_the_local_statistics(client, epidemic, exact_limit):
    local = epidemic.sweep(VARY, runs=97, seed=5, lhs=True, threads=1, exact_limit=exact_limit)
    for chunk in (10, 97, None):
        spread = quelta.dask.sweep(EXAMPLES / "epidemic.ptm", VARY, runs=97, seed=5, lhs=True, client=client,
                                   chunk=chunk, exact_limit=exact_limit)
        assert np.array_equal(values(spread), values(local)), chunk
        assert spread.index.equals(local.index)
        assert spread.attrs == local.attrs
    # Every chunk ran on a worker, not here.
    assert all(n > 0 for n in client.run(lambda: len(quelta.dask._models)).values())


def test_a_model_object_travels_as_its_file(client):
    model = quelta.load(EXAMPLES / "tank.vec", start=0, end=20, step=0.5)
    local = model.sweep({"k": ("uniform", 0.05, 0.2)}, runs=40, seed=2)
    spread = quelta.dask.sweep(model, {"k": ("uniform", 0.05, 0.2)}, runs=40, seed=2, client=client, chunk=6)
    assert np.array_equal(values(spread), values(local))


def test_failures_come_back_as_the_local_ones(client, tmp_path):
    path = write_model(tmp_path, "k.txt", """
        [*]starttime=0
        [*]endtime=4
        [*]timestep=1
        constant_elements
        [*]k=2
        listed_elements
        intermediate_elements
        [*]x=time/k
        state_elements""")
    vary = {"k": ("list", 1, 2, 0, 4)}
    with pytest.raises(quelta.ModelError) as local:
        quelta.load(path).sweep(vary, runs=40, lhs=True, threads=1)
    with pytest.raises(quelta.ModelError) as spread:
        quelta.dask.sweep(path, vary, runs=40, lhs=True, client=client, chunk=5)
    # The first failing run of all, located in the client's file.
    assert str(spread.value) == str(local.value)
    assert spread.value.run == local.value.run and spread.value.values == {"k": 0}
    with pytest.raises(ValueError, match="'nothing' is neither"):
        quelta.dask.sweep(path, {"nothing": ("uniform", 0, 1)}, runs=4, client=client)


def test_a_worker_killed_mid_sweep_loses_and_doubles_no_chunk(client):
    model = quelta.load(EXAMPLES / "predator_prey.ptm")
    vary = {"preybirth": ("uniform", 0.09, 0.11), "predator": ("uniform", 15, 25)}
    elements = ["prey", "predator"]
    local = model.sweep(vary, runs=480, seed=8, threads=1, elements=elements)
    pids = client.run(os.getpid)
    seen, killed = [], {}

    def kill_a_busy_worker(chunk_id, done, total):
        seen.append(chunk_id)
        if killed:
            return
        # The worker running a chunk at this moment: the chunk dies with it.
        busy = {address: [k for k in keys if "quelta-sweep" in str(k)]
                for address, keys in client.processing().items()}
        address, keys = max(busy.items(), key=lambda item: len(item[1]))
        if keys:
            killed.update(address=address, keys=keys)
            os.kill(pids[address], signal.SIGKILL)

    spread = quelta.dask.sweep(model, vary, runs=480, seed=8, client=client, chunk=20, elements=elements,
                               on_chunk=kill_a_busy_worker)
    assert killed, "no chunk was running when the sweep ended"
    assert sorted(seen) == list(range(24))
    assert spread.attrs["runs"] == 480
    assert np.array_equal(values(spread), values(local))
    # The nanny started the killed worker again.
    client.wait_for_workers(2, timeout=120)
    assert pids[killed["address"]] not in client.run(os.getpid).values()
