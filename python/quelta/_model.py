"""Models, their runs and their sweeps."""

import math
import os
from collections import namedtuple

import numpy as np

from . import _quelta

TimeFrame = namedtuple("TimeFrame", "start end step")
TimeFrame.__doc__ = "A model's time frame: start, end and time step."
Listed = namedtuple("Listed", "code points")
Listed.__doc__ = ("A listed element: its three-character code (where values are calculated before, between "
                  "and after the points) and its points as (time, value) pairs.")

# The statistics of a sweep per element and step, in the order of their columns.
STATISTICS = ("mean", "min", "p2.5", "p12.5", "p25", "p50", "p75", "p87.5", "p97.5", "max")


def load(path, *, start=None, end=None, step=None):
    """Reads a model file and runs it once, as the workbench's Run does.

    ``.ptm`` is a text model file, ``.vec`` a simulation scheme (which has no
    time frame of its own: give ``start``, ``end`` and ``step``), ``.xmile``,
    ``.stmx`` and ``.mdl`` models of other tools (translated into the model
    language), and any other file a text model written as plain text. For the
    others, ``start``, ``end`` and ``step`` replace the model's own time frame.
    Raises ModelError when the model cannot be read or run, OSError when the
    file cannot be opened.
    """
    path = os.fspath(path)
    with open(path, "rb") as f:
        data = f.read()
    return loads(data, path, start=start, end=end, step=step)


def loads(data, name, *, start=None, end=None, step=None):
    """Like load, from the file's bytes; ``name`` gives the kind (by its extension) and
    names the file in messages."""
    return Model(_quelta._Model(bytes(data), os.fspath(name), _number_or_none(start), _number_or_none(end),
                                _number_or_none(step)))


def _restore(data, name, start, end, step):
    return loads(data, name, start=start, end=end, step=step)


def _number_or_none(x):
    if x is None:
        return None
    value = float(x)
    if not math.isfinite(value):
        raise ValueError(f"{x!r} is not a finite number")
    return value


def _number_text(x):
    if isinstance(x, bool) or not isinstance(x, (int, float, np.integer, np.floating)):
        raise TypeError(f"{x!r} is not a number")
    value = float(x)
    if not math.isfinite(value):
        raise ValueError(f"{x!r} is not a finite number")
    return repr(value)  # the shortest text that reads back to the same double


def distribution_text(dist):
    """The text of a distribution as the analysis reads it.

    ``("uniform", a, b)``, ``("normal", mean, sd)``, ``("normal", mean, sd, min, max)``,
    ``("triangular", a, mode, b)``, ``("list", v1, v2, ...)`` (or ``("list", [v1, v2, ...])``),
    or the text itself, such as ``"uniform(0.1,0.3)"``.
    """
    if isinstance(dist, str):
        return dist
    if not isinstance(dist, (tuple, list)) or not dist or not isinstance(dist[0], str):
        raise TypeError(f"a distribution is a text or a tuple such as ('uniform', 0.1, 0.3), not {dist!r}")
    kind, *params = dist
    if len(params) == 1 and isinstance(params[0], (list, tuple, np.ndarray)):
        params = list(params[0])
    return f"{kind}({','.join(_number_text(p) for p in params)})"


def _pairs(mapping, what):
    if mapping is None:
        return []
    if not hasattr(mapping, "items"):
        raise TypeError(f"{what} is a dict of name -> value")
    return [(str(name), float(value)) for name, value in mapping.items()]


def _sweep_request(vary, runs, seed, lhs, threads, elements, precision, evaluator, exact_limit):
    """The settings of a sweep as a plain dict (it travels to Dask workers as it is)."""
    if not hasattr(vary, "items"):
        raise TypeError("vary is a dict of name -> distribution")
    for name, value in (("runs", runs), ("seed", seed)):
        if isinstance(value, bool) or not isinstance(value, (int, np.integer)) or value < 0:
            raise ValueError(f"{name} is a whole number, not {value!r}")
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, (int, np.integer))
                                or threads < 1):
        raise ValueError(f"threads is None (every core) or at least 1, not {threads!r}")
    if isinstance(elements, str):
        elements = [elements]
    return {
        "vary": [(str(name), distribution_text(dist)) for name, dist in vary.items()],
        "runs": int(runs),
        "seed": int(seed),
        "lhs": bool(lhs),
        "threads": 0 if threads is None else int(threads),
        "elements": None if elements is None else [str(e) for e in elements],
        "precision": precision,
        "evaluator": evaluator,
        "exact_limit": None if exact_limit is None else int(exact_limit),
    }


def _statistics_frame(d, seed):
    """The statistics DataFrame: one row per element and step, one column per statistic."""
    import pandas as pd

    names, time, stats = d["elements"], d["time"], d["stats"]
    steps = len(time)
    index = pd.MultiIndex.from_arrays(
        [np.repeat(np.array(names, dtype=object), steps), np.tile(np.arange(steps), len(names))],
        names=["element", "step"])
    frame = pd.DataFrame(stats.reshape(len(names) * steps, len(STATISTICS)), index=index, columns=STATISTICS)
    frame.insert(0, "time", np.tile(time, len(names)))
    frame.attrs.update(runs=d["runs"], requested=d["requested"], exact=d["exact"], varied=list(d["varied"]),
                       seed=seed)
    return frame


class Model:
    """A model read from a file and run once; ``run`` and ``sweep`` start from it.

    Names are those the results table shows: the model language's (lower case,
    without blanks) for text models and schemes, the source's own for models of
    other tools. Every method that takes names takes either.
    """

    def __init__(self, core):
        self._core = core

    def __repr__(self):
        return f"<quelta.Model {self.name!r} ({self.kind}), {len(self.columns)} columns>"

    def __reduce__(self):
        # Pickled as the file's bytes, so it reaches another process whole.
        return (_restore, (self._core.bytes, self.name) + tuple(self._core.frame_given))

    @property
    def name(self):
        """The file name the model was loaded as."""
        return self._core.name

    @property
    def kind(self):
        """"text", "imported" (a model of another tool) or "scheme"."""
        return self._core.kind

    @property
    def report(self):
        """The import report of a model of another tool ("" for the others)."""
        return self._core.report

    @property
    def default_precision(self):
        """"double" for models of other tools, "four-decimal" for the others."""
        return self._core.default_precision

    @property
    def time_frame(self):
        """TimeFrame(start, end, step)."""
        return TimeFrame(*self._core.time_frame)

    @property
    def constants(self):
        """Constant elements: name -> value (its expression evaluated)."""
        return {name: value for name, value, _ in self._core.constants}

    @property
    def states(self):
        """State elements: name -> initial value (its expression evaluated)."""
        return {name: value for name, value, _, _, _ in self._core.states}

    @property
    def rates(self):
        """The change rates of the state elements: rate name -> formula."""
        return {rate: formula for _, _, _, rate, formula in self._core.states}

    @property
    def intermediates(self):
        """Intermediate elements: name -> formula."""
        return dict(self._core.intermediates)

    @property
    def listed(self):
        """Listed elements: name -> Listed(code, points)."""
        return {name: Listed(code, list(points)) for name, code, points in self._core.listed}

    @property
    def columns(self):
        """The names of a result's columns, in the results table's order: each state
        and its rate, the intermediates, the constants, the listed elements."""
        names = []
        for state, _, _, rate, _ in self._core.states:
            names += [state, rate]
        names += [name for name, _ in self._core.intermediates]
        names += [name for name, _, _ in self._core.constants]
        names += [name for name, _, _ in self._core.listed]
        return names

    def run(self, constants=None, initial=None, *, start=None, end=None, step=None, precision=None,
            evaluator="compiled"):
        """Runs the model and returns its Result.

        ``constants`` and ``initial`` (dicts of name -> value) replace constants and
        the initial values of state elements at step 0, as if their expressions were
        those numbers. ``start``, ``end`` and ``step`` replace the time frame.
        ``precision`` is "four-decimal" (the model language's arithmetic) or "double";
        by default the model's own (double for models of other tools). ``evaluator``
        is "compiled" or "literal" (the reference); both give the same numbers.
        The GIL is released while the run executes.
        """
        return Result(self._core.run(_pairs(constants, "constants"), _pairs(initial, "initial"),
                                     _number_or_none(start), _number_or_none(end), _number_or_none(step),
                                     precision, evaluator))

    def sweep(self, vary, runs, seed=1, lhs=False, threads=None, elements=None, *, precision=None,
              evaluator="compiled", exact_limit=None):
        """The multi-run analysis: the model run ``runs`` times while the elements of
        ``vary`` (constants, or state elements for their initial values) take values
        from their distributions, such as ``{"k": ("uniform", 0.1, 0.3),
        "s": ("normal", 100, 5)}`` (see distribution_text).

        Samples are Monte Carlo or, with ``lhs``, Latin hypercube, from ``seed``: the
        same seed gives the very same statistics on any number of ``threads`` (None:
        every core). ``elements`` names the elements recorded (all by default).
        Percentiles are exact while runs x steps x elements stays within
        ``exact_limit`` values (16,777,216 by default), else from a sketch within 1 %.

        Returns a DataFrame indexed by (element, step) with the columns time, mean,
        min, p2.5, p12.5, p25, p50, p75, p87.5, p97.5 and max; its ``attrs`` hold
        runs, requested, exact, varied and seed. A failing run raises ModelError with
        the run and its values; Ctrl-C cancels. The GIL is released while runs execute.
        """
        request = _sweep_request(vary, runs, seed, lhs, threads, elements, precision, evaluator, exact_limit)
        return _statistics_frame(self._core.sweep(request), request["seed"])


class Result:
    """The values of one run: one column per element, one row per step."""

    def __init__(self, core):
        self._core = core

    def __repr__(self):
        return f"<quelta.Result {self.steps} steps x {len(self.columns)} columns>"

    @property
    def columns(self):
        """Column names in the results table's order (as Model.columns)."""
        return self._core.columns

    @property
    def steps(self):
        """The number of steps, step 0 included."""
        return self._core.steps

    @property
    def time(self):
        """The time of every step (a read-only view of the engine's array)."""
        return self._core.time

    @property
    def messages(self):
        """What the engine said during the run (such as unknown names)."""
        return list(self._core.messages)

    def __getitem__(self, name):
        """One element's values at every step: a read-only view of the engine's own
        array, no copy (a constant's is its one value repeated)."""
        try:
            return self._core.column(self.columns.index(name))
        except ValueError:
            raise KeyError(name) from None

    def to_numpy(self):
        """Every column side by side: an array of steps x columns, each column
        contiguous (Fortran order). The engine keeps each element in an array of
        its own, so this is the one copy; use result[name] for none."""
        return self._core.matrix()

    def to_pandas(self):
        """A DataFrame indexed by time with one column per element, over
        to_numpy()'s array without a further copy."""
        import pandas as pd

        return pd.DataFrame(self.to_numpy(), index=pd.Index(self.time, name="time"), columns=self.columns,
                            copy=False)
