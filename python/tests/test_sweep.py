"""Model.sweep: the multi-run analysis of the runner, its pieces, its failures."""
import csv
import threading
import time

import numpy as np
import pytest

import quelta
from conftest import EXAMPLES, TEST_MODELS, runner, write_model

VARY = {"contactrate": ("uniform", 0.2, 0.4), "recoveryrate": ("triangular", 0.07, 0.1, 0.14)}


def values(frame):
    return frame[["time"] + list(quelta.STATISTICS)].to_numpy()


def test_a_sweep_gives_the_statistics_of_the_runner(tmp_path, epidemic):
    stats = tmp_path / "stats.csv"
    runner("sweep", EXAMPLES / "epidemic.ptm", "--vary", "contactrate=uniform(0.2,0.4)", "--vary",
           "recoveryrate=triangular(0.07,0.1,0.14)", "--runs", 300, "--lhs", "--seed", 7, "--stats", stats)
    with open(stats) as f:
        rows = list(csv.reader(f))
    frame = epidemic.sweep(VARY, runs=300, seed=7, lhs=True)
    assert rows[0] == ["element", "step", "time"] + list(quelta.STATISTICS)
    assert [(r[0], int(r[1])) for r in rows[1:]] == list(frame.index)
    expected = np.array([[float(v) for v in r[2:]] for r in rows[1:]])
    assert np.array_equal(values(frame), expected)
    assert frame.index.names == ["element", "step"]
    assert frame.attrs == {"runs": 300, "requested": 300, "exact": True, "varied": ["contactrate", "recoveryrate"],
                           "seed": 7}


@pytest.mark.parametrize("exact_limit", [None, 0], ids=["exact", "sketch"])
def test_the_same_seed_gives_the_same_statistics_on_any_number_of_threads(epidemic, exact_limit):
    sweeps = [epidemic.sweep(VARY, runs=200, seed=3, threads=t, exact_limit=exact_limit) for t in (1, 2, None)]
    assert sweeps[0].attrs["exact"] == (exact_limit is None)
    for other in sweeps[1:]:
        assert np.array_equal(values(other), values(sweeps[0]))
    assert not np.array_equal(values(epidemic.sweep(VARY, runs=200, seed=4, threads=1, exact_limit=exact_limit)),
                              values(sweeps[0]))


def test_chosen_elements_distributions_and_names_as_shown(epidemic):
    frame = epidemic.sweep({"infected": ("list", [5, 10, 20]), "contactrate": "normal(0.3,0.05,0.2,0.4)"},
                           runs=50, elements=["infected", "recovery"], precision="double", evaluator="literal")
    assert list(frame.index.get_level_values("element").unique()) == ["infected", "recovery"]
    assert len(frame) == 2 * 201
    assert set(frame.loc["infected"].loc[0, ["min", "max"]]) == {5, 20}
    teacup = quelta.load(TEST_MODELS / "samples/teacup/teacup.xmile")
    frame = teacup.sweep({"Characteristic Time": ("uniform", 5, 15)}, runs=20, elements=["teacup_temperature"])
    assert frame.attrs["varied"] == ["Characteristic Time"]
    assert list(frame.index.levels[0]) == ["Teacup Temperature"]


def test_a_failing_run_raises_model_error_with_its_run_and_values(tmp_path):
    model = quelta.load(write_model(tmp_path, "k.txt", """
        [*]starttime=0
        [*]endtime=4
        [*]timestep=1
        constant_elements
        [*]k=2
        listed_elements
        intermediate_elements
        [*]x=time/k
        state_elements"""))
    with pytest.raises(quelta.ModelError) as caught:
        model.sweep({"k": ("list", 1, 2, 0, 4)}, runs=4, lhs=True, threads=1)
    error = caught.value
    assert (error.message, error.element, error.step, error.line) == ("Algebraic expression error!", "x", 0, 8)
    assert error.values == {"k": 0}
    assert str(error).endswith(f"in run {error.run} with k=0")


def test_what_cannot_be_swept_is_named(epidemic):
    cases = [({"infection": ("uniform", 0, 1)}, {}, "'infection' is neither a constant nor a state element"),
             ({"contactrate": ("uniform", 1)}, {}, "contactrate: "),
             (VARY, {"elements": ["infectd"]}, "'infectd' is no element of the model"),
             (VARY, {"runs": 0}, "at least 1"),
             (VARY, {"threads": 0}, "threads is"),
             (VARY, {"runs": -1}, "runs is a whole number")]
    for vary, kwargs, pattern in cases:
        with pytest.raises(ValueError, match=pattern):
            epidemic.sweep(vary, **{"runs": 10, **kwargs})
    with pytest.raises(TypeError):
        epidemic.sweep({"contactrate": 0.3}, runs=10)


def test_runs_go_on_while_python_goes_on():
    model = quelta.load(EXAMPLES / "predator_prey.ptm")
    worker = threading.Thread(target=lambda: None)

    def count_while_alive():
        count = 0
        while worker.is_alive():
            count += 1
        return count

    # How fast this thread counts when nothing else runs.
    worker = threading.Thread(target=time.sleep, args=(0.1,))
    worker.start()
    began = time.perf_counter()
    alone = count_while_alive() / (time.perf_counter() - began)

    worker = threading.Thread(target=model.sweep, args=({"preybirth": ("uniform", 0.09, 0.11)},),
                              kwargs={"runs": 300, "threads": 1, "elements": ["prey"]})
    worker.start()
    began = time.perf_counter()
    count = count_while_alive()
    took = time.perf_counter() - began
    assert took > 0.05, "the sweep held the GIL from its start, or is too short to tell"
    # With the GIL held by the runs this thread could count only while the
    # sweep was still in Python, a few milliseconds.
    assert count > 0.3 * alone * took


@pytest.mark.parametrize("exact_limit", [None, 0], ids=["exact", "sketch"])
def test_pieces_merge_in_any_order_into_the_sweep(epidemic, exact_limit):
    request = quelta._model._sweep_request(VARY, 60, 9, True, 1, ["infected", "total"], None, "compiled", exact_limit)
    whole = epidemic.sweep(VARY, runs=60, seed=9, lhs=True, elements=["infected", "total"], exact_limit=exact_limit)
    pieces = [epidemic._core.sweep_piece(request, first, count) for first, count in [(0, 25), (25, 5), (30, 30)]]
    merge = epidemic._core.sweep_merge(request)
    for piece in reversed(pieces):
        merge.add(piece)
    with pytest.raises(ValueError, match="repeats runs"):
        merge.add(pieces[1])
    with pytest.raises(ValueError, match="not a piece"):
        merge.add(pieces[1][:-1])
    assert merge.added_runs == 60
    merged = quelta._model._statistics_frame(merge.result(), 9)
    assert np.array_equal(values(merged), values(whole))
    assert merged.attrs == whole.attrs
