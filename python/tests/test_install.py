"""cmake --install: the package under the prefix works without the build folder."""
import os
import pathlib
import subprocess
import sys

from conftest import EXAMPLES


def test_the_installed_package_runs_a_model(tmp_path):
    build = os.environ.get("QUELTA_BUILD_DIR", str(pathlib.Path(__file__).parents[2] / "build"))
    cmake = os.environ.get("QUELTA_CMAKE", "cmake")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", prefix, "--component", "python"], check=True,
                   capture_output=True, timeout=120)
    installed = list(prefix.rglob("quelta/__init__.py"))
    assert len(installed) == 1
    package = installed[0].parent
    assert {"_model.py", "_errors.py", "dask.py"} <= {p.name for p in package.iterdir()}
    assert any(p.name.startswith("_quelta.") for p in package.iterdir())
    script = ("import sys, quelta, quelta.dask; m = quelta.load(sys.argv[1]); "
              "print(quelta.__file__); print(m.run().to_pandas()['infected'].iloc[-1])")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(package.parent)
    done = subprocess.run([sys.executable, "-c", script, EXAMPLES / "epidemic.ptm"], env=env, cwd=tmp_path,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    where, last = done.stdout.split()
    assert pathlib.Path(where).parent == package
    import quelta

    assert float(last) == quelta.load(EXAMPLES / "epidemic.ptm").run()["infected"][-1]
