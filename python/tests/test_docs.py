"""The code of docs/python.md runs as it is written."""
import pathlib
import re

DOCS = pathlib.Path(__file__).parents[2] / "docs/python.md"


def test_the_examples_and_the_walk_through_run(tmp_path, monkeypatch):
    from conftest import EXAMPLES

    blocks = re.findall(r"^```python\n(.*?)^```", DOCS.read_text(), re.S | re.M)
    assert len(blocks) >= 5
    # Relative paths as from the checkout's root; the figure goes into a copy of docs/.
    (tmp_path / "examples").symlink_to(EXAMPLES)
    (tmp_path / "docs").mkdir()
    monkeypatch.chdir(tmp_path)
    names = {"__name__": "__main__"}
    for block in blocks:
        if "tcp://scheduler" in block:  # needs a real cluster
            continue
        exec(compile(block, str(DOCS), "exec"), names)
    assert (tmp_path / "docs/python-sweep.png").stat().st_size > 10_000
    assert names["spread"].attrs["runs"] == 2000
