/*
 * Loads a model file by its extension and runs it once into a template store. A scheme is decoded
 * and checked. A model of another tool is translated into lines, with a map between store names
 * and source names. Anything else is decoded as a text model. Every run goes through fill: it runs
 * the scheme with the time frame written as text, or rewrites the values of the first three lines
 * and reads the lines into the engine. run, sweepSettings and sweepStore all start from the
 * template, and every failure becomes a ModelFailure that text() formats.
 */
#include "loaded_model.h"

#include <stdexcept>

#include "engine/literal_evaluator.h"
#include "engine/number_text.h"
#include "interchange/import.h"
#include "scheme/model_export.h"
#include "scheme/scheme_file.h"
#include "scheme/scheme_run.h"

namespace quelta::python {

namespace {

// Keeps what the engine says instead of showing it.
class QuietHost : public engine::EngineHost {
public:
    // Messages are kept in the order they arrive.
    void showMessage(const std::string& text) override { messages.push_back(text); }
    // Each error replaces the one before, so only the last is kept.
    void showError(const engine::EngineError& e) override { error = e; }
    void reportUnknownNames(const std::vector<engine::UnknownName>& names) override {
        for (const auto& n : names) messages.push_back(n.text());
    }
    std::vector<std::string> messages;
    std::optional<engine::EngineError> error;
};

// Returns the part from the last dot on, with ASCII letters lowered: "dir.v2/Model.PTM" gives
// ".ptm", while "dir.v2/model" gives "" because its only dot lies before the slash.
std::string lowerExtension(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// A failure with a message, a file and an optional note, but no element or line.
ModelFailure plainFailure(const std::string& message, const std::string& file, std::string note = {}) {
    ModelFailure f;
    f.error.message = message;
    f.error.where.note = std::move(note);
    f.file = file;
    return f;
}

// Every name of a store with what it is, for looking names up.
template <typename F>
void forEachName(const engine::ModelStore& s, F&& f) {
    // Each name table is walked from entry 1; entry 0 is skipped.
    for (std::size_t k = 1; k < s.paramname.size(); ++k) f(s.paramname[k]);
    for (std::size_t k = 1; k < s.statename.size(); ++k) f(s.statename[k]);
    for (std::size_t k = 1; k < s.ratename.size(); ++k) f(s.ratename[k]);
    for (std::size_t k = 1; k < s.varparamname.size(); ++k) f(s.varparamname[k]);
    for (std::size_t k = 1; k < s.LFName.size(); ++k) f(s.LFName[k]);
}

// The first matching entry from 1 on; 0 means not found, and callers test for that.
std::uint32_t indexOf(const engine::ArrayOfStr& names, const std::string& name) {
    for (std::size_t k = 1; k < names.size(); ++k)
        if (names[k] == name) return static_cast<std::uint32_t>(k);
    return 0;
}

}  // namespace

std::string ModelFailure::text() const {
    const engine::ErrorLocation& w = error.where;
    std::string t = file.empty() ? std::string() : file + (w.line ? ":" + std::to_string(w.line) : "") + ": ";
    if (!w.element.empty()) {
        t += "element " + w.element;
        if (w.atStep) t += " at step " + std::to_string(w.step) + " (time " + engine::shortestRoundTrip(w.time) + ")";
        t += ": ";
    }
    t += error.message;
    if (!w.element.empty()) t += "\n    formula: " + w.formula;
    if (!w.note.empty()) t += "\n    " + w.note;
    if (run) {
        t += "\n    in run " + std::to_string(*run);
        // The first pair follows " with " and each later one ", ", e.g. " with a=1, b=2".
        for (std::size_t j = 0; j < values.size(); ++j)
            t += (j ? ", " : " with ") + values[j].first + "=" + engine::shortestRoundTrip(values[j].second);
    }
    return t;
}

LoadedModel::LoadedModel(std::string bytes, std::string name, TimeFrameOverride frame)
    : bytes_(std::move(bytes)), name_(std::move(name)), frameGiven_(frame) {
    const std::string ext = lowerExtension(name_);
    if (ext == ".vec") {
        kind_ = ModelKind::Scheme;
        // fill dereferences all three times for a scheme, so each must be given here.
        if (!frame.start || !frame.end || !frame.step)
            throw std::invalid_argument("a scheme has no time frame of its own: give start, end and step");
        const std::vector<std::uint8_t> raw(bytes_.begin(), bytes_.end());
        if (!scheme::decodeScheme(raw, scheme_, engine::NumberFormat{}))
            throw plainFailure(scheme::kOpenError, name_);
        // As the runner does before a scheme's run: the completeness check.
        std::vector<std::string> findings = scheme_.completenessCheck();
        // A scheme that fails the check carries the check's findings as its messages.
        if (!scheme_.SchemaGood) {
            ModelFailure f = plainFailure(scheme::kSchemeNotComplete, name_);
            f.messages = std::move(findings);
            throw f;
        }
    } else if (interchange::isImportable(name_)) {
        kind_ = ModelKind::Imported;
        interchange::ImportResult r = interchange::importText(bytes_, name_);
        report_ = r.report;
        if (r.refused) {
            ModelFailure f = plainFailure(interchange::refusalMessage(r), name_);
            f.messages = r.refusals;
            throw f;
        }
        lines_ = std::move(r.lines);
        displayNames_ = std::move(r.displayNames);
        // The reverse map; emplace keeps the first store name when two share a shown name.
        for (const auto& [stored, shownName] : displayNames_) byDisplay_.emplace(shownName, stored);
    } else {
        kind_ = ModelKind::Text;
        // .ptm is read as a binary stream and anything else as plain text; any std::exception
        // becomes kModelFileError with a note.
        try {
            if (ext == ".ptm")
                lines_ = engine::decodeModelLines(std::vector<std::uint8_t>(bytes_.begin(), bytes_.end())).strings();
            else
                lines_ = engine::decodePlainTextModel(bytes_).strings();
        } catch (const std::exception&) {
            throw plainFailure(engine::kModelFileError, name_, "the file cannot be read as a text model");
        }
    }

    // The template, host and engine live as long as the object; sweepFailure later uses engine_ to
    // locate errors.
    template_ = std::make_shared<engine::ModelStore>();
    auto host = std::make_unique<QuietHost>();
    // The reference is taken before ownership moves to host_, so h.messages can still be read if
    // the load fails.
    QuietHost& h = *host;
    host_ = std::move(host);
    engine_ = std::make_unique<engine::Engine>(*template_, *host_);
    // Set before fill, because the load's run uses it: Double for imported models, FourDecimal
    // otherwise.
    template_->arithmetic = defaultArithmetic();
    if (!fill(*engine_, {})) throw failure(*engine_, h.messages);
}

// Each time comes from the request if given, else from the constructor's frame: a given start 0
// and end 10 with a requested end 5 give 0, 5 and the given step.
bool LoadedModel::fill(engine::Engine& eng, const TimeFrameOverride& frame) const {
    engine::ModelStore& store = eng.store();
    const std::optional<double> times[3] = {frame.start ? frame.start : frameGiven_.start,
                                            frame.end ? frame.end : frameGiven_.end,
                                            frame.step ? frame.step : frameGiven_.step};
    if (kind_ == ModelKind::Scheme)
        return scheme::RunScheme(scheme_, eng, engine::shortestRoundTrip(*times[0]), engine::shortestRoundTrip(*times[1]),
                                 engine::shortestRoundTrip(*times[2]), engine::NumberFormat{});
    // A copy, so lines_ stays as read for every later run.
    std::vector<std::string> lines = lines_;
    // The time frame lines keep what stands before their first "=".
    for (std::size_t i = 0; i < 3 && i < lines.size(); ++i) {
        const std::size_t eq = lines[i].find('=');
        // Only the first three lines are treated as the time frame; e.g. "end = 10" with an end of
        // 2.5 becomes "end =2.5". A line without "=" is left as it is.
        if (times[i] && eq != std::string::npos) lines[i] = lines[i].substr(0, eq + 1) + engine::shortestRoundTrip(*times[i]);
    }
    // Reset first: exitRUN set after reading means the run failed.
    store.exitRUN = false;
    eng.readtextmodelLines(lines);
    return !store.exitRUN;
}

ModelFailure LoadedModel::failure(const engine::Engine& eng, const std::vector<std::string>& messages) const {
    ModelFailure f;
    f.file = name_;
    f.messages = messages;
    // Priority: the engine's located error first, then the last message as the error itself, then
    // kModelFileError.
    if (eng.lastError()) {
        f.error = *eng.lastError();
    } else if (!messages.empty()) {
        // A message without a location (a scheme's time frame, say) is the failure itself.
        f.error.message = messages.back();
        f.messages.pop_back();
    } else {
        f.error.message = engine::kModelFileError;
    }
    // Line numbers of an imported model point into the translated lines, so they are cleared.
    if (kind_ == ModelKind::Imported) {
        // The lines are the translation's, not the file's.
        f.error.where.line = 0;
        f.error.where.lineText.clear();
    }
    return f;
}

std::string LoadedModel::shown(const std::string& storeName) const {
    const auto it = displayNames_.find(storeName);
    return it == displayNames_.end() ? storeName : it->second;
}

// Looks for the exact name first, then its normal form, then a shown name of an imported model; ""
// when none matches.
std::string LoadedModel::storeName(const std::string& given) const {
    std::string found;
    auto look = [&](const std::string& candidate) {
        forEachName(*template_, [&](const std::string& n) {
            if (found.empty() && n == candidate) found = n;
        });
    };
    look(given);
    if (found.empty()) look(engine::normalForm(given));
    if (found.empty())
        if (const auto it = byDisplay_.find(given); it != byDisplay_.end()) found = it->second;
    return found;
}

std::unique_ptr<RunOutput> LoadedModel::run(const RunRequest& request) const {
    const engine::ModelStore& t = *template_;
    std::vector<engine::Engine::StartValue> starts;
    for (const auto& [given, value] : request.constants) {
        // A constant is looked up among the parameters only and an initial value among the states
        // only; the flag in StartValue tells them apart.
        const std::uint32_t k = indexOf(t.paramname, storeName(given));
        if (!k) throw std::invalid_argument("'" + given + "' is no constant of the model.");
        starts.push_back({false, k, value});
    }
    for (const auto& [given, value] : request.initial) {
        const std::uint32_t k = indexOf(t.statename, storeName(given));
        if (!k) throw std::invalid_argument("'" + given + "' is no state element of the model.");
        starts.push_back({true, k, value});
    }

    // The store, host and engine are local to this call; only the template is read, through
    // storeName.
    auto out = std::make_unique<RunOutput>();
    QuietHost host;
    engine::Engine eng(out->store, host);
    eng.setEvaluator(request.evaluator);
    eng.setStartValues(std::move(starts));
    out->store.arithmetic = request.arithmetic.value_or(defaultArithmetic());
    // The failure carries every message collected during the run.
    if (!fill(eng, request.frame)) throw failure(eng, host.messages);
    out->messages = std::move(host.messages);

    const engine::ModelStore& s = out->store;
    auto add = [&](const std::string& name, const engine::TRealArrayRef& values, std::size_t index) {
        out->columns.push_back({shown(name), values, index});
    };
    // Columns come in this order: each state followed by its rate, then varying parameters,
    // constants and the f-kind series. A constant's column shares paramvalue and uses its index k,
    // while the others use index 0.
    for (std::size_t k = 1; k <= s.ns; ++k) {
        add(s.statename[k], s.statevalue[k], 0);
        add(s.ratename[k], s.ratevalue[k], 0);
    }
    for (std::size_t k = 1; k <= s.nv; ++k) add(s.varparamname[k], s.varparamvalue[k], 0);
    for (std::size_t k = 1; k <= s.np; ++k) add(s.paramname[k], s.paramvalue, k);
    for (std::size_t k = 1; k <= s.nLF; ++k) add(s.LFName[k], s.LFValue[k], 0);
    return out;
}

analysis::MultiRunSettings LoadedModel::sweepSettings(const SweepRequest& request) const {
    analysis::MultiRunSettings s;
    // A name that is none of the model's stays as given: the analysis names it in its refusal.
    auto stored = [&](const std::string& given) {
        const std::string name = storeName(given);
        return name.empty() ? given : name;
    };
    for (const auto& [name, text] : request.vary) {
        auto d = analysis::parseDistribution(text);
        // A distribution that does not parse raises invalid_argument in the form "name: reason".
        if (const auto* why = std::get_if<std::string>(&d)) throw std::invalid_argument(name + ": " + *why);
        s.vary.push_back({stored(name), std::get<analysis::Distribution>(d)});
    }
    s.runs = request.runs;
    s.seed = request.seed;
    s.sampling = request.lhs ? analysis::Sampling::LatinHypercube : analysis::Sampling::MonteCarlo;
    s.threads = request.threads;
    if (request.elements)
        for (const std::string& e : *request.elements) s.elements.push_back(stored(e));
    else
        s.elements = analysis::recordableElements(*template_);
    s.evaluator = request.evaluator;
    // exactLimit replaces the settings' own value only when it is given.
    if (request.exactLimit) s.exactLimit = *request.exactLimit;
    return s;
}

engine::ModelStore LoadedModel::sweepStore(const SweepRequest& request) const {
    engine::ModelStore s = *template_;  // the analysis copies it for each of its threads
    s.arithmetic = request.arithmetic.value_or(defaultArithmetic());
    return s;
}

ModelFailure LoadedModel::sweepFailure(const engine::EngineError& error, std::uint64_t run,
                                       const std::vector<std::string>& varied, const std::vector<double>& values) const {
    ModelFailure f;
    f.file = name_;
    f.error = error;
    if (kind_ == ModelKind::Imported) {
        f.error.where.line = 0;
        f.error.where.lineText.clear();
    } else {
        // Other kinds are located through the load's engine, whose lines match the file.
        engine_->locate(f.error);
    }
    f.run = run;
    // Values are paired with names by position, up to the shorter of the two lists.
    for (std::size_t j = 0; j < varied.size() && j < values.size(); ++j) f.values.emplace_back(shown(varied[j]), values[j]);
    return f;
}

ModelFailure LoadedModel::sweepFailure(const analysis::MultiRunResult& r) const {
    // A result with no recorded failure is reported as kExpressionError without a location.
    return sweepFailure(r.failure ? *r.failure : engine::EngineError{engine::kExpressionError, {}}, r.failedRun,
                        r.varied, r.failedValues);
}

}  // namespace quelta::python
