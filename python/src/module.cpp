// quelta._quelta: the engine, the model import, the scheme runs and the
// multi-run analysis for Python. The package around it (quelta/*.py) builds
// the friendlier objects and the DataFrames; this file moves numbers and
// releases the GIL while runs execute.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <stdexcept>

#include "analysis/multirun.h"
#include "analysis/statistics.h"
#include "loaded_model.h"

namespace py = pybind11;

namespace quelta::python {

namespace {

using SweepRequest = LoadedModel::SweepRequest;

// None means no precision was chosen, so the request keeps an empty optional and the model's own
// default applies. Any other text must be one of the two names; anything else throws
// std::invalid_argument, which pybind11 raises in Python as ValueError.
std::optional<engine::Arithmetic> precisionFrom(const py::object& o) {
    if (o.is_none()) return std::nullopt;
    const std::string name = py::cast<std::string>(o);
    if (name == "double") return engine::Arithmetic::Double;
    if (name == "four-decimal") return engine::Arithmetic::FourDecimal;
    throw std::invalid_argument("precision is \"four-decimal\" or \"double\", not '" + name + "'");
}

// There is no default here: the package must always pass one of the two names, and anything else
// becomes a ValueError.
engine::EvaluatorKind evaluatorFrom(const std::string& name) {
    if (name == "compiled") return engine::EvaluatorKind::Compiled;
    if (name == "literal") return engine::EvaluatorKind::Literal;
    throw std::invalid_argument("evaluator is \"compiled\" or \"literal\", not '" + name + "'");
}

// The settings of a sweep as the package hands them over (a plain dict, so
// that it travels to Dask workers as it is).
SweepRequest requestFrom(const py::dict& given) {
    // Every key read below must be in the dict, including those whose value is None. A missing key
    // makes the lookup fail with a Python KeyError before any run starts.
    SweepRequest r;
    // "vary" is a list of (name, distribution text) pairs. Each item must unpack as a tuple of two
    // strings.
    for (const auto& item : py::cast<py::list>(given["vary"])) {
        const auto pair = py::cast<py::tuple>(item);
        r.vary.emplace_back(py::cast<std::string>(pair[0]), py::cast<std::string>(pair[1]));
    }
    r.runs = py::cast<std::uint64_t>(given["runs"]);
    r.seed = py::cast<std::uint64_t>(given["seed"]);
    r.lhs = py::cast<bool>(given["lhs"]);
    r.threads = py::cast<unsigned>(given["threads"]);
    // None for "elements" or "exact_limit" leaves the request's own default in place rather than
    // an empty list or zero.
    if (!given["elements"].is_none()) r.elements = py::cast<std::vector<std::string>>(given["elements"]);
    r.arithmetic = precisionFrom(given["precision"]);
    r.evaluator = evaluatorFrom(py::cast<std::string>(given["evaluator"]));
    if (!given["exact_limit"].is_none()) r.exactLimit = py::cast<std::uint64_t>(given["exact_limit"]);
    return r;
}

// A read-only array over engine values, kept alive by the array itself.
py::array view(const engine::TRealArrayRef& values, std::size_t n, std::size_t offset, bool repeated) {
    // The capsule owns a heap copy of the reference and deletes it only when NumPy frees the
    // array. The memory the view points into is therefore held by the array, not by this Result.
    auto* keep = new engine::TRealArrayRef(values);
    py::capsule base(keep, [](void* p) { delete static_cast<engine::TRealArrayRef*>(p); });
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(n)};
    // A stride of 0 makes every one of the n entries read the same double at data + offset. This
    // is how a column that holds a single value is shown as a full series without copying it n
    // times.
    const std::vector<py::ssize_t> strides{repeated ? 0 : static_cast<py::ssize_t>(sizeof(double))};
    py::array a(py::dtype::of<double>(), shape, strides, values->data() + offset, base);
    // Clearing NumPy's writeable flag stops Python code from writing into the engine's arrays
    // through the view.
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

class Result {
public:
    explicit Result(std::unique_ptr<RunOutput> out) : out_(std::move(out)) {}

    // The store counts intervals, so there is one more recorded point than ntime. For example,
    // ntime = 10 gives 11 time points.
    std::size_t steps() const { return static_cast<std::size_t>(out_->store.ntime) + 1; }
    std::vector<std::string> columns() const {
        std::vector<std::string> names;
        for (const auto& c : out_->columns) names.push_back(c.name);
        return names;
    }
    // The time axis is always a contiguous series starting at element 0.
    py::array time() const { return view(out_->store.time, steps(), 0, false); }
    py::array column(std::size_t i) const {
        // Out-of-range indices become a Python IndexError rather than reading past the column
        // list.
        if (i >= out_->columns.size()) throw py::index_error("no column " + std::to_string(i));
        const RunOutput::Column& c = out_->columns[i];
        // A column whose index is 0 is a full series. Any other index names one value in the
        // shared array, and that value is repeated for every step.
        return view(c.values, steps(), c.index, c.index != 0);
    }
    // Every column side by side (steps x columns, each column contiguous): the
    // one copy the engine's separate arrays need.
    py::array matrix() const {
        const std::size_t n = steps(), cols = out_->columns.size();
        // Fortran (column-major) order puts each column's n values next to each other. Each pass
        // of the loop can then fill one column with a single memcpy or fill and step p on by n.
        py::array_t<double, py::array::f_style> a({n, cols});
        double* p = a.mutable_data();
        for (std::size_t j = 0; j < cols; ++j, p += n) {
            const RunOutput::Column& c = out_->columns[j];
            // This mirrors view(): a nonzero index marks a single value that is repeated down the
            // whole column.
            if (c.index != 0)
                std::fill(p, p + n, (*c.values)[c.index]);
            else
                std::memcpy(p, c.values->data(), n * sizeof(double));
        }
        return a;
    }
    // pybind11's stl.h copies the strings into a new Python list on each access.
    const std::vector<std::string>& messages() const { return out_->messages; }

private:
    std::unique_ptr<RunOutput> out_;
};

// The statistics of a finished analysis for the package's DataFrame; a
// refusal is a ValueError, a failed run a ModelError.
py::dict statisticsDict(const LoadedModel& m, const analysis::MultiRunResult& r) {
    // These checks must come first: only a completed result has the element and time data read
    // below.
    if (r.end == analysis::MultiRunEnd::Refused) throw std::invalid_argument(r.message);
    if (r.end == analysis::MultiRunEnd::Failed) throw m.sweepFailure(r);
    // The array is elements × steps × columns. Each element is assumed to carry exactly S step
    // entries, one per time point.
    const std::size_t E = r.elements.size(), S = r.time.size();
    // Each step holds mean, min, the percentiles in order, then max. With k percentiles that is 3
    // + k values, so k = 5 gives 8.
    constexpr std::size_t kColumns = 3 + analysis::kPercentiles.size();
    py::array_t<double> stats({E, S, kColumns});
    double* p = stats.mutable_data();
    std::vector<std::string> names;
    for (const analysis::ElementStatistics& e : r.elements) {
        // Names go through m.shown() so Python sees the same spelling as the model's other
        // listings.
        names.push_back(m.shown(e.name));
        for (const analysis::StepStatistics& st : e.steps) {
            *p++ = st.mean;
            *p++ = st.min;
            for (const double v : st.percentile) *p++ = v;
            *p++ = st.max;
        }
    }
    std::vector<std::string> varied;
    for (const std::string& v : r.varied) varied.push_back(m.shown(v));
    py::dict d;
    d["elements"] = names;
    // No base object is passed, so pybind11 copies the time values into an array the dict owns.
    d["time"] = py::array_t<double>(static_cast<py::ssize_t>(S), r.time.data());
    d["stats"] = stats;
    d["runs"] = r.completedRuns;
    d["requested"] = r.requestedRuns;
    d["exact"] = r.exact;
    d["varied"] = varied;
    return d;
}

// Progress of a long sweep on the calling thread: Ctrl-C (a pending signal)
// cancels it.
struct Interrupt {
    bool raised = false;
    // This runs as the progress callback while the sweep has the GIL released, so it takes the GIL
    // back before asking Python about signals. Once a signal is seen, raised stays true and every
    // later call returns false, which asks the sweep to stop. PyErr_CheckSignals leaves the
    // KeyboardInterrupt pending for the caller to raise.
    bool operator()(std::uint64_t, std::uint64_t) {
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) raised = true;
        return !raised;
    }
};

// Pieces of one sweep merged as they arrive.
class Merge {
public:
    // The store and settings are rebuilt from the same request the pieces were run with, so pieces
    // can only be merged against a matching sweep.
    Merge(std::shared_ptr<const LoadedModel> model, const SweepRequest& request)
        : model_(std::move(model)), merge_(model_->sweepStore(request), model_->sweepSettings(request)) {
        // A request the merge refuses fails at construction as a ValueError, before any bytes are
        // added.
        if (!merge_.refusal().empty()) throw std::invalid_argument(merge_.refusal());
    }
    void add(const py::bytes& bytes) {
        char* data = nullptr;
        py::ssize_t size = 0;
        // data points into the bytes object itself. That object is immutable and stays referenced
        // by the argument for the whole call, so it can be read after the GIL is released.
        if (PyBytes_AsStringAndSize(bytes.ptr(), &data, &size) != 0) throw py::error_already_set();
        std::string why;
        {
            py::gil_scoped_release release;
            auto piece = analysis::decodeMultiRunPiece(std::string_view(data, static_cast<std::size_t>(size)));
            // An empty string means the piece was accepted. A piece that does not decode, or that
            // the merge rejects, yields the reason instead.
            why = piece ? merge_.add(std::move(*piece)) : "The bytes are not a piece of a sweep.";
        }
        // The ValueError is thrown only after the GIL has been reacquired, when the release scope
        // above has closed.
        if (!why.empty()) throw std::invalid_argument(why);
    }
    // This lets the package check how many runs have been merged so far against how many it asked
    // for.
    std::uint64_t addedRuns() const { return merge_.addedRuns(); }
    py::dict result() const {
        analysis::MultiRunResult r;
        {
            py::gil_scoped_release release;
            // Computing the statistics over all merged runs is done without the GIL so other
            // Python threads keep running.
            r = merge_.result();
        }
        // Refusals and failures recorded in the merged result are turned into exceptions here, as
        // for a single-process sweep.
        return statisticsDict(*model_, r);
    }

private:
    std::shared_ptr<const LoadedModel> model_;
    analysis::MultiRunMerge merge_;
};

// Only ModelFailure is handled here. Any other exception falls through to pybind11's other
// translators.
void translateFailure(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const ModelFailure& f) {
        // The exception class lives in the Python package, so it is looked up each time a failure
        // is translated.
        const py::object cls = py::module_::import("quelta._errors").attr("ModelError");
        const engine::ErrorLocation& w = f.error.where;
        py::dict kw;
        kw["message"] = f.error.message;
        kw["file"] = f.file.empty() ? py::object(py::none()) : py::str(f.file);
        // Each location detail that the engine left unset becomes None rather than 0 or an empty
        // string, so Python can test for "not known".
        kw["line"] = w.line ? py::object(py::int_(w.line)) : py::object(py::none());
        kw["line_text"] = w.line ? py::object(py::str(w.lineText)) : py::object(py::none());
        kw["element"] = w.element.empty() ? py::object(py::none()) : py::str(w.element);
        kw["formula"] = w.element.empty() ? py::object(py::none()) : py::str(w.formula);
        kw["step"] = w.atStep ? py::object(py::int_(w.step)) : py::object(py::none());
        kw["time"] = w.atStep ? py::object(py::float_(w.time)) : py::object(py::none());
        kw["note"] = w.note.empty() ? py::object(py::none()) : py::str(w.note);
        kw["messages"] = f.messages;
        kw["run"] = f.run ? py::object(py::int_(*f.run)) : py::object(py::none());
        py::dict values;
        for (const auto& [name, value] : f.values) values[py::str(name)] = value;
        // Values are only meaningful for a failure inside a numbered run; otherwise the field is
        // None.
        kw["values"] = f.run ? py::object(values) : py::object(py::none());
        const py::object error = cls(f.text(), **kw);
        // An instance is raised rather than the class with arguments, so the keyword fields set
        // above reach Python as they are.
        PyErr_SetObject(cls.ptr(), error.ptr());
    }
}

std::shared_ptr<LoadedModel> loadModel(const py::bytes& data, const std::string& name, std::optional<double> start,
                                       std::optional<double> end, std::optional<double> step) {
    // The bytes are copied into a std::string while the GIL is still held, because reading a
    // Python object needs it. Only the parsing then runs without it.
    std::string bytes = data;
    py::gil_scoped_release release;
    // The factory returns a shared_ptr to match the _Model holder type, so the model can later be
    // shared with a _Merge.
    return std::make_shared<LoadedModel>(std::move(bytes), name, TimeFrameOverride{start, end, step});
}

const char* kindName(ModelKind k) {
    switch (k) {
        case ModelKind::Imported: return "imported";
        case ModelKind::Scheme: return "scheme";
        // Text, and any value outside the enum, falls through to "text" after the switch.
        case ModelKind::Text: break;
    }
    return "text";
}

}  // namespace

}  // namespace quelta::python

PYBIND11_MODULE(_quelta, m) {
    using namespace quelta;
    using namespace quelta::python;
    m.doc() = "The engine of Quelta Studio; use the quelta package rather than this module.";
    // Registering the translator once makes every ModelFailure thrown from any binding below reach
    // Python as quelta._errors.ModelError.
    py::register_exception_translator(translateFailure);

    py::class_<Result>(m, "_Result")
        .def_property_readonly("steps", &Result::steps)
        .def_property_readonly("columns", &Result::columns)
        .def_property_readonly("time", &Result::time)
        .def_property_readonly("messages", &Result::messages)
        .def("column", &Result::column)
        .def("matrix", &Result::matrix);

    py::class_<Merge>(m, "_Merge")
        .def("add", &Merge::add)
        .def_property_readonly("added_runs", &Merge::addedRuns)
        .def("result", &Merge::result);

    // The shared_ptr holder lets sweep_merge hand the same model object to a _Merge that may
    // outlive the Python reference used to create it.
    py::class_<LoadedModel, std::shared_ptr<LoadedModel>>(m, "_Model")
        .def(py::init(&loadModel), py::arg("data"), py::arg("name"), py::arg("start") = py::none(),
             py::arg("end") = py::none(), py::arg("step") = py::none())
        .def_property_readonly("name", &LoadedModel::name)
        .def_property_readonly("kind", [](const LoadedModel& self) { return kindName(self.kind()); })
        .def_property_readonly("bytes", [](const LoadedModel& self) { return py::bytes(self.bytes()); })
        .def_property_readonly("frame_given",
                               [](const LoadedModel& self) {
                                   const TimeFrameOverride& f = self.frameGiven();
                                   return py::make_tuple(f.start, f.end, f.step);
                               })
        .def_property_readonly("report", &LoadedModel::report)
        .def_property_readonly("default_precision",
                               [](const LoadedModel& self) {
                                   // A model default other than Double is reported as
                                   // "four-decimal", the only other name precisionFrom accepts.
                                   return self.defaultArithmetic() == engine::Arithmetic::Double ? "double"
                                                                                                  : "four-decimal";
                               })
        .def_property_readonly("time_frame",
                               [](const LoadedModel& self) {
                                   const engine::ModelStore& s = self.store();
                                   return py::make_tuple(s.starttime, s.endtime, s.timestep);
                               })
        .def_property_readonly("constants",
                               [](const LoadedModel& self) {
                                   const engine::ModelStore& s = self.store();
                                   std::vector<std::tuple<std::string, double, std::string>> out;
                                   // The store's name and value arrays are indexed from 1, so k
                                   // runs from 1 through np inclusive.
                                   for (std::size_t k = 1; k <= s.np; ++k)
                                       out.emplace_back(self.shown(s.paramname[k]), (*s.paramvalue)[k], s.paramex[k]);
                                   return out;
                               })
        .def_property_readonly("states",
                               [](const LoadedModel& self) {
                                   const engine::ModelStore& s = self.store();
                                   std::vector<std::tuple<std::string, double, std::string, std::string, std::string>> out;
                                   for (std::size_t k = 1; k <= s.ns; ++k)
                                       out.emplace_back(self.shown(s.statename[k]), (*s.statevalue[k])[0], s.stateex[k],
                                                        self.shown(s.ratename[k]), s.rateex[k]);
                                   return out;
                               })
        .def_property_readonly("intermediates",
                               [](const LoadedModel& self) {
                                   const engine::ModelStore& s = self.store();
                                   std::vector<std::pair<std::string, std::string>> out;
                                   for (std::size_t k = 1; k <= s.nv; ++k)
                                       out.emplace_back(self.shown(s.varparamname[k]), s.varparamex[k]);
                                   return out;
                               })
        .def_property_readonly("listed",
                               [](const LoadedModel& self) {
                                   const engine::ModelStore& s = self.store();
                                   std::vector<std::tuple<std::string, std::string, std::vector<std::pair<double, double>>>> out;
                                   for (std::size_t k = 1; k <= s.nLF; ++k) {
                                       std::vector<std::pair<double, double>> points;
                                       // The point arrays are indexed from 0 while the names are
                                       // indexed from 1, hence k - 1. A function without point
                                       // arrays gets an empty list. If the time and value arrays
                                       // differ in length, the list stops at the shorter one.
                                       if (k - 1 < s.LF_T.size())
                                           for (std::size_t i = 0; i < s.LF_T[k - 1].size() && i < s.LF_V[k - 1].size(); ++i)
                                               points.emplace_back(s.LF_T[k - 1][i], s.LF_V[k - 1][i]);
                                       // A function without a calc entry is given an empty string.
                                       out.emplace_back(self.shown(s.LFName[k]), k < s.LFCalc.size() ? s.LFCalc[k] : "",
                                                        std::move(points));
                                   }
                                   return out;
                               })
        .def(
            "run",
            [](const LoadedModel& self, const std::vector<std::pair<std::string, double>>& constants,
               const std::vector<std::pair<std::string, double>>& initial, std::optional<double> start,
               std::optional<double> end, std::optional<double> step, const py::object& precision,
               const std::string& evaluator) {
                // All Python arguments are converted while the GIL is held. Only self.run()
                // executes without it.
                RunRequest r;
                r.constants = constants;
                r.initial = initial;
                r.frame = TimeFrameOverride{start, end, step};
                r.arithmetic = precisionFrom(precision);
                r.evaluator = evaluatorFrom(evaluator);
                std::unique_ptr<RunOutput> out;
                {
                    py::gil_scoped_release release;
                    out = self.run(r);
                }
                return Result(std::move(out));
            },
            py::arg("constants"), py::arg("initial"), py::arg("start"), py::arg("end"), py::arg("step"),
            py::arg("precision"), py::arg("evaluator"))
        .def("sweep",
             [](const LoadedModel& self, const py::dict& given) {
                 const SweepRequest request = requestFrom(given);
                 const analysis::MultiRunSettings settings = self.sweepSettings(request);
                 // The store is a copy built for this sweep, so the run cannot change the loaded
                 // model.
                 const engine::ModelStore store = self.sweepStore(request);
                 Interrupt interrupt;
                 analysis::MultiRunResult r;
                 {
                     py::gil_scoped_release release;
                     // std::ref passes this Interrupt itself rather than a copy, so the raised
                     // flag it sets is still visible here after the run returns.
                     r = analysis::runMultiRun(store, settings, std::ref(interrupt));
                 }
                 // The KeyboardInterrupt left pending by PyErr_CheckSignals is raised in place of
                 // any partial statistics.
                 if (interrupt.raised) throw py::error_already_set();
                 return statisticsDict(self, r);
             })
        .def("sweep_piece",
             [](const LoadedModel& self, const py::dict& given, std::uint64_t first, std::uint64_t count) {
                 const SweepRequest request = requestFrom(given);
                 const analysis::MultiRunSettings settings = self.sweepSettings(request);
                 const engine::ModelStore store = self.sweepStore(request);
                 std::string bytes;
                 std::string refusal;
                 {
                     py::gil_scoped_release release;
                     // Only the piece named by first and count is run here. Its encoded bytes are
                     // meant for _Merge.add, possibly in another process.
                     const analysis::MultiRunPiece piece = analysis::runMultiRunPiece(store, settings, first, count);
                     if (piece.end == analysis::MultiRunEnd::Refused)
                         refusal = piece.message;
                     else
                         bytes = analysis::encodeMultiRunPiece(piece);
                 }
                 // Python exceptions can only be raised with the GIL held, so the refusal is
                 // carried out of the release scope as a string and thrown here.
                 if (!refusal.empty()) throw std::invalid_argument(refusal);
                 return py::bytes(bytes);
             })
        .def("sweep_merge", [](const std::shared_ptr<LoadedModel>& self, const py::dict& given) {
            // The model is shared rather than copied, so the merge keeps it alive for as long as
            // pieces are being added.
            return Merge(self, requestFrom(given));
        });
}
