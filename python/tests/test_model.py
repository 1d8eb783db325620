"""quelta.load and Model.run: the engine's results, bit for bit, and its messages."""
import csv
import io
import pickle

import numpy as np
import pytest

import quelta
from conftest import (DEFAULT_SCHEME_FRAME, EXAMPLES, SCHEME_FRAMES, TEST_MODELS, runner, write_model)


def runner_csv(path, *options):
    """quelta-run run's CSV of a model: the header and the values (steps x columns)."""
    rows = list(csv.reader(io.StringIO(runner("run", path, *options).stdout)))
    return rows[0], np.array([[float(v) for v in row] for row in rows[1:]])


def expect_runner_values(result, header, values):
    """The CSV carries shortest round-trip texts, so equal values are the same doubles
    (the CSV writes both zeros as 0)."""
    assert header == ["step", "time"] + result.columns
    assert np.array_equal(values[:, 0], np.arange(result.steps))
    assert np.array_equal(values[:, 1], result.time)
    assert np.array_equal(values[:, 2:], result.to_numpy(), equal_nan=True)


def scheme_frame(path):
    return SCHEME_FRAMES.get(path.name, DEFAULT_SCHEME_FRAME)


EXAMPLE_FILES = sorted(p for p in EXAMPLES.iterdir() if p.suffix in (".ptm", ".txt", ".vec"))


@pytest.mark.parametrize("path", EXAMPLE_FILES, ids=lambda p: p.name)
@pytest.mark.parametrize("precision,evaluator", [(None, "compiled"), (None, "literal"), ("double", "compiled")])
def test_every_example_runs_as_the_runner_runs_it(path, precision, evaluator):
    options = ["--evaluator", evaluator] + (["--precision", precision] if precision else [])
    if path.suffix == ".vec":
        start, end, step = scheme_frame(path)
        model = quelta.load(path, start=start, end=end, step=step)
        options += ["--start", start, "--end", end, "--step", step]
    else:
        model = quelta.load(path)
    result = model.run(precision=precision, evaluator=evaluator)
    expect_runner_values(result, *runner_csv(path, *options))
    assert model.columns == result.columns


@pytest.mark.parametrize("name", ["samples/teacup/teacup.xmile", "samples/teacup/teacup.stmx",
                                  "samples/teacup/teacup.mdl"])
def test_models_of_other_tools_run_in_double_precision_under_their_own_names(name):
    path = TEST_MODELS / name
    model = quelta.load(path)
    assert model.kind == "imported" and model.default_precision == "double"
    assert model.report
    result = model.run()
    expect_runner_values(result, *runner_csv(path))
    assert "teacup temperature" in [c.lower() for c in result.columns]
    # Names as shown or as the model language writes them.
    time_name = next(n for n in model.constants if n.lower() == "characteristic time")
    state_name = next(n for n in model.states if n.lower() == "teacup temperature")
    shown = model.run(constants={time_name: 5}, initial={state_name: 150})
    written = model.run(constants={"characteristic_time": 5}, initial={"teacup_temperature": 150})
    assert np.array_equal(shown.to_numpy(), written.to_numpy())
    assert not np.array_equal(shown.to_numpy(), result.to_numpy())
    four = model.run(precision="four-decimal")
    expect_runner_values(four, *runner_csv(path, "--precision", "four-decimal"))


def test_values_given_to_a_run_are_those_of_an_edited_model(tmp_path):
    lines = (EXAMPLES / "epidemic.txt").read_text().splitlines()
    model = quelta.load(EXAMPLES / "epidemic.txt")
    edits = {4: "[*]contactrate=0.35", 14: "[*]infected=20", 0: "[*]STARTTIME=10", 1: "[*]ENDTIME=30",
             2: "[*]TIMESTEP=0.25"}
    for at, text in edits.items():
        lines[at] = text
    edited = write_model(tmp_path, "edited.txt", "\n".join(lines))
    expected = quelta.load(edited).run()
    result = model.run(constants={"contactrate": 0.35}, initial={"infected": 20}, start=10, end=30, step=0.25)
    assert result.columns == expected.columns
    assert np.array_equal(result.time, expected.time)
    assert np.array_equal(result.to_numpy(), expected.to_numpy())
    # The model itself is unchanged by a run.
    assert model.constants["contactrate"] == 0.3
    assert np.array_equal(model.run().to_numpy(), quelta.load(EXAMPLES / "epidemic.txt").run().to_numpy())


def test_a_model_tells_its_elements():
    model = quelta.load(EXAMPLES / "population.ptm")
    assert model.kind == "text" and model.default_precision == "four-decimal"
    assert model.time_frame == quelta.TimeFrame(0, 50, 1)
    assert model.constants == {"deathrate": 0.01}
    assert model.states == {"population": 1000}
    assert model.rates == {"changerateof_population": "births-deaths"}
    assert model.intermediates == {"births": "birthrate*population", "deaths": "deathrate*population"}
    assert model.listed == {"birthrate": quelta.Listed("-+-", [(0, 0.03), (20, 0.025), (50, 0.015)])}
    assert model.columns == ["population", "changerateof_population", "births", "deaths", "deathrate", "birthrate"]
    scheme = quelta.load(EXAMPLES / "tank.vec", start=0, end=10, step=1)
    assert scheme.kind == "scheme"
    assert scheme.time_frame == (0, 10, 1)
    assert "ChangeRateOf_water" in scheme.columns


def test_results_are_the_engines_arrays_without_a_copy():
    result = quelta.load(EXAMPLES / "epidemic.ptm").run()
    infected = result["infected"]
    assert not infected.flags.writeable and infected.base is not None
    assert infected is not result["infected"] and np.shares_memory(infected, result["infected"])
    total = result["total"]  # a constant: its one value at every step
    assert total.strides == (0,) and total.shape == (result.steps,) and set(total) == {10000}
    matrix = result.to_numpy()
    assert matrix.shape == (result.steps, len(result.columns)) and matrix.flags.f_contiguous
    assert np.array_equal(matrix[:, result.columns.index("infected")], infected)
    frame = result.to_pandas()
    assert frame.index.name == "time" and list(frame.columns) == result.columns
    assert np.array_equal(frame["infected"].to_numpy(), infected)
    with pytest.raises(KeyError):
        result["nothing"]
    # The arrays outlive their result.
    del result
    assert infected[0] == 10


MISTAKES = [
    # (model text, message, line, element, step)
    ("[*]starttime=0\n[*]endtime=4\n[*]timestep=1\nconstant_elements\nk=2\nlisted_elements\n"
     "intermediate_elements\nstate_elements", "Elements declaration error!", 5, None, None),
    ("[*]starttime=0\n[*]endtime=4\n[*]timestep=1\nconstant_elements\n[*]k=0\nlisted_elements\n"
     "intermediate_elements\n[*]x=time/k\nstate_elements", "Algebraic expression error!", 8, "x", 0),
    ("[*]starttime=0\n[*]endtime=4\n[*]timestep=1\nconstant_elements\nlisted_elements\n"
     "intermediate_elements\n[*]a=b+1\n[*]b=a*2\nstate_elements", "Circular definition: a -> b -> a", 7, "a", None),
    ("[*]starttime=0\n[*]endtime=4\n[*]timestep=0\nconstant_elements\nlisted_elements\n"
     "intermediate_elements\nstate_elements", "Model file error!", 3, None, None),
]


@pytest.mark.parametrize("text,message,line,element,step", MISTAKES)
def test_mistakes_raise_model_error_located_as_the_runner_prints_them(tmp_path, text, message, line, element, step):
    path = write_model(tmp_path, "broken.txt", text)
    with pytest.raises(quelta.ModelError) as caught:
        quelta.load(path)
    error = caught.value
    assert error.message == message
    assert (error.line, error.element, error.step) == (line, element, step)
    if line:
        assert error.line_text == text.splitlines()[line - 1]
    assert error.file == str(path)
    done = runner("run", path, check=False)
    assert done.returncode == 1 and done.stderr.endswith(str(error) + "\n")
    # It reaches another process whole (a Dask worker's, say).
    again = pickle.loads(pickle.dumps(error))
    assert (str(again), again.message, again.line, again.element) == (str(error), message, line, element)


def test_unknown_names_are_told_before_the_failure(tmp_path):
    path = write_model(tmp_path, "sir.txt", (EXAMPLES / "epidemic.txt").read_text().replace(
        "recoveryrate*infected", "recoveryrate*infectd"))
    with pytest.raises(quelta.ModelError) as caught:
        quelta.load(path)
    assert caught.value.messages == ["unknown name 'infectd' in the formula of 'recovery'"]
    assert caught.value.element == "recovery"


def test_files_that_are_no_models(tmp_path):
    cases = [("garbage.ptm", b"\x07\x00\x01", "Model file error!"),
             ("garbage.vec", b"not a scheme", "Error while opening file!")]
    for name, data, message in cases:
        with pytest.raises(quelta.ModelError) as caught:
            quelta.loads(data, name, start=0, end=1, step=1)
        assert caught.value.message == message, name
    refused = write_model(tmp_path, "random.mdl", "x = RANDOM UNIFORM(0, 1, 0)\n\t~\t~\t|\n"
                          "INITIAL TIME = 0\n\t~\t~\t|\nFINAL TIME = 10\n\t~\t~\t|\nTIME STEP = 1\n\t~\t~\t|")
    with pytest.raises(quelta.ModelError) as caught:
        quelta.load(refused)
    assert caught.value.message == runner("run", refused, check=False).stderr.strip()
    assert "random functions" in caught.value.messages[0]
    with pytest.raises(ValueError, match="give start, end and step"):
        quelta.load(EXAMPLES / "tank.vec")
    with pytest.raises(OSError):
        quelta.load(tmp_path / "missing.ptm")


def test_wrong_arguments_are_named():
    model = quelta.load(EXAMPLES / "epidemic.ptm")
    for kwargs, pattern in [({"constants": {"infected": 1}}, "'infected' is no constant"),
                            ({"initial": {"contactrate": 1}}, "'contactrate' is no state element"),
                            ({"precision": "single"}, "precision is"),
                            ({"evaluator": "fast"}, "evaluator is"),
                            ({"step": float("nan")}, "not a finite number")]:
        with pytest.raises(ValueError, match=pattern):
            model.run(**kwargs)


def test_a_model_pickles_as_its_file():
    model = quelta.load(EXAMPLES / "tank.vec", start=0, end=5, step=0.5)
    again = pickle.loads(pickle.dumps(model))
    assert again.name == model.name and again.time_frame == model.time_frame
    assert np.array_equal(again.run().to_numpy(), model.run().to_numpy())
