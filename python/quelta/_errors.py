"""The exception the engine's failures raise."""


class ModelError(Exception):
    """A model that cannot be read or run.

    ``str(error)`` is the located message as ``quelta-run`` prints it; the
    attributes hold its parts: ``message`` (the system's own text, such as
    "Algebraic expression error!"), ``file``, ``line`` and ``line_text`` (a
    mistake on a line of a text model), ``element``, ``formula``, ``step`` and
    ``time`` (a failure during a run), ``note`` (what the message does not
    say), ``messages`` (what the engine said before, such as unknown names),
    and for a sweep ``run`` and ``values`` (the run that failed and the values
    it gave the varied elements). Attributes that do not apply are None.
    """

    def __init__(self, text, *, message=None, file=None, line=None, line_text=None, element=None,
                 formula=None, step=None, time=None, note=None, messages=(), run=None, values=None):
        super().__init__(text)
        self.message = text if message is None else message
        self.file = file
        self.line = line
        self.line_text = line_text
        self.element = element
        self.formula = formula
        self.step = step
        self.time = time
        self.note = note
        self.messages = list(messages)
        self.run = run
        self.values = values

    def __reduce__(self):
        # Raised on a Dask worker, it reaches the client whole.
        return (_rebuild, (self.args[0], dict(self.__dict__)))


def _rebuild(text, state):
    error = ModelError(text)
    error.__dict__.update(state)
    return error
