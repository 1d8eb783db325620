"""Paths the tests share; CTest sets them (python/tests/CMakeLists.txt)."""
import os
import pathlib
import subprocess

import pytest

EXAMPLES = pathlib.Path(os.environ.get("QUELTA_EXAMPLES", pathlib.Path(__file__).parents[2] / "examples"))
TEST_MODELS = pathlib.Path(os.environ.get("QUELTA_TEST_MODELS",
                                          pathlib.Path(__file__).parents[2] / "tests/interchange/test-models"))
RUNNER = os.environ.get("QUELTA_RUN", str(pathlib.Path(__file__).parents[2] / "build/apps/quelta-run/quelta-run"))

# A scheme has no time frame of its own: the one each example scheme runs over.
SCHEME_FRAMES = {"population.vec": (0, 50, 1), "tank.vec": (0, 10, 1)}
DEFAULT_SCHEME_FRAME = (0, 20, 0.5)


def runner(*args, check=True):
    """quelta-run with the arguments; its CompletedProcess."""
    done = subprocess.run([RUNNER, *map(str, args)], capture_output=True, text=True, timeout=120)
    if check and done.returncode != 0:
        raise AssertionError(f"quelta-run {' '.join(map(str, args))}: {done.stderr}")
    return done


def write_model(directory, name, text):
    """A plain text model file from its lines."""
    path = pathlib.Path(directory) / name
    path.write_text(text.strip() + "\n")
    return path


@pytest.fixture
def epidemic():
    import quelta

    return quelta.load(EXAMPLES / "epidemic.ptm")
