"""Quelta Studio's engine from Python: load a model, run it, sweep it.

    import quelta
    model = quelta.load("examples/epidemic.ptm")
    frame = model.run(constants={"contactrate": 0.35}).to_pandas()
    stats = model.sweep(vary={"contactrate": ("uniform", 0.2, 0.4)}, runs=1000, seed=7)

quelta.dask.sweep runs a sweep on a Dask cluster (import quelta.dask).
"""

from ._errors import ModelError
from ._model import STATISTICS, Listed, Model, Result, TimeFrame, distribution_text, load, loads

__all__ = ["ModelError", "Model", "Result", "TimeFrame", "Listed", "STATISTICS", "load", "loads",
           "distribution_text"]
__version__ = "0.1.0"
