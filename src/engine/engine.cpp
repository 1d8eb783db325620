#include "engine/engine.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "engine/compiled_evaluator.h"
#include "engine/evaluation_order.h"
#include "engine/listed_lookup.h"
#include "engine/literal_evaluator.h"
#include "engine/number_text.h"
#include "stream/file_io.h"
#include "stream/text_codec.h"
#include "stream/value_stream.h"

namespace quelta::engine {

namespace {

constexpr std::size_t npos = std::string::npos;

// A failure of the reader's own checks after the first line is read: reported
// through the catch-all "Model file error!".
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool contains(std::string_view s, std::string_view what) { return s.find(what) != npos; }

bool isSectionWord(std::string_view line) {
    for (const char* w : kSectionWords)
        if (line == w) return true;
    return false;
}

bool mentionsSectionWord(std::string_view line) {
    for (const char* w : kSectionWords)
        if (contains(line, w)) return true;
    return false;
}

// Text after the first "="; without one, the whole line (as a copy from position 0+1 would give).
std::string afterFirstEquals(std::string_view line) {
    const std::size_t eq = line.find('=');
    return std::string(eq == npos ? line : line.substr(eq + 1));
}

std::string skipMarker(std::string_view line, std::size_t units) {
    return std::string(line.substr(stream::utf8PrefixBytesForUnits(line, units)));
}

// The system's format first; a model written where "." is the separator still
// reads where it is not.
double userNumber(const std::string& text, NumberFormat fmt) {
    auto v = parseUserNumber(text, fmt);
    if (!v && fmt.decimalSeparator != '.') v = parseUserNumber(text, NumberFormat{});
    if (!v) throw ReadFailure("bad number: " + text);
    return *v;
}

void splitNameExpression(const std::string& rest, std::string& name, std::string& expression) {
    const std::size_t eq = rest.find('=');
    if (eq == npos) {
        name.clear();
        expression = rest;
        return;
    }
    name = rest.substr(0, eq);
    expression = rest.substr(eq + 1);
}

constexpr std::string_view kDelimiters = "+-*/=()";

}  // namespace

std::optional<std::uint64_t> stepCount(double starttime, double endtime, double timestep) {
    if (timestep == 0) return std::nullopt;
    const double d = static_cast<double>((static_cast<long double>(endtime) - starttime) / timestep);
    if (!std::isfinite(d)) return std::nullopt;
    const double whole = std::trunc(d);
    const double count = whole >= d ? whole : whole + 1;
    if (count < 0 || count > 4294967295.0) return std::nullopt;
    return static_cast<std::uint64_t>(count);
}

std::vector<std::string> readModelFileLines(const std::string& path) { return readModelFile(path).strings(); }

std::vector<std::string> decodeModelFile(const std::vector<std::uint8_t>& bytes) {
    return decodeModelLines(bytes).strings();
}

ModelLines readModelFile(const std::string& path) { return decodeModelLines(stream::readFileBytes(path)); }

ModelLines decodeModelLines(const std::vector<std::uint8_t>& bytes) {
    stream::ValueReader reader(bytes);
    const std::int32_t m = reader.readInteger();
    // Every String takes at least two bytes (a tag and a length); a count
    // below zero is a damaged file, not an empty model.
    if (m < 0 || static_cast<std::uint64_t>(m) > reader.remaining() / 2)
        throw stream::StreamError(stream::kStreamReadError);
    ModelLines lines;
    // The text takes at most the bytes left besides the tags and lengths (more
    // only for UTF-16 strings); reserved pages that stay unused cost nothing.
    lines.reserve(static_cast<std::size_t>(m), reader.remaining() - 2 * static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) lines.push_back(reader.readString());
    return lines;
}

ModelLines readPlainTextModel(const std::string& path) {
    const std::vector<std::uint8_t> bytes = stream::readFileBytes(path);
    return decodePlainTextModel(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ModelLines decodePlainTextModel(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    ModelLines lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::uint8_t> encodeModelFile(const std::vector<std::string>& lines) {
    stream::ValueWriter w;
    w.writeInteger(static_cast<std::int32_t>(lines.size()));
    for (const auto& line : lines) w.writeString(line);
    return w.take();
}

std::vector<std::uint8_t> encodeModelFile(const ModelLines& lines) {
    stream::ValueWriter w;
    w.writeInteger(static_cast<std::int32_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) w.writeString(lines[i]);
    return w.take();
}

bool isdelimited(const std::string& e, std::size_t pos, std::size_t length) {
    const bool leftOk = pos == 0 || kDelimiters.find(e[pos - 1]) != npos;
    if (!leftOk) return false;
    const std::size_t end = pos + length;
    if (end >= e.size()) return true;
    if (kDelimiters.find(e[end]) != npos) return true;
    return e.compare(end, 2, ">=") == 0 || e.compare(end, 2, "<=") == 0;
}

bool mentionsname(const std::string& name, const std::string& expression) {
    if (name.empty()) {
        for (std::size_t p = 0; p <= expression.size(); ++p)
            if (isdelimited(expression, p, 0)) return true;
        return false;
    }
    for (std::size_t p = expression.find(name); p != npos; p = expression.find(name, p + 1))
        if (isdelimited(expression, p, name.size())) return true;
    return false;
}

void Engine::readtextmodel() {
    ModelLines lines;
    try {
        lines = readModelFile(s_.modelfile);
    } catch (const std::exception&) {
        readFailed(s_.np, s_.nv, s_.ns);
        return;
    }
    readLines(std::move(lines));
}

void Engine::readtextmodelLines(const std::vector<std::string>& lines) {
    ModelLines copy;
    try {
        copy = ModelLines(lines);
    } catch (const std::exception&) {
        readFailed(s_.np, s_.nv, s_.ns);
        return;
    }
    readLines(std::move(copy));
}

void Engine::readtextmodelLines(ModelLines lines) { readLines(std::move(lines)); }

// The reader's catch-all: the counts go back to what they were when the read began.
void Engine::readFailed(std::uint16_t np0, std::uint16_t nv0, std::uint16_t ns0) {
    host_.showMessage(kModelFileError);
    s_.np = np0, s_.nv = nv0, s_.ns = ns0;
    host_.setOperationText("");
    s_.SFBusy = false;
    host_.setDrawGraphEnabled(false);
    s_.finalizearrays();
    host_.setSpinEditsEnabled(true);
    host_.setBusyCursor(false);
    s_.exitRUN = true;
}

void Engine::readLines(ModelLines l) {
    const auto np0 = s_.np, nv0 = s_.nv, ns0 = s_.ns;
    auto refuse = [&](const std::string& message) {
        host_.showMessage(message);
        s_.exitRUN = true;
    };
    try {
        l.toNormalForm();
        const std::size_t m = l.size();

        // Listed element check: a "+" code needs at least two points.
        std::size_t listedAt = npos;
        for (std::size_t i = 0; i < m && listedAt == npos; ++i)
            if (l[i] == "listed_elements") listedAt = i;
        if (listedAt != npos) {
            for (std::size_t i = listedAt + 1; i < m && !isSectionWord(l[i]); ++i) {
                const std::size_t slash = l[i].find('/');
                std::string text = slash == npos ? std::string() : std::string(l[i].substr(slash + 1));
                if (text.substr(0, 3).find('+') == npos) continue;
                const std::size_t next = text.find('/');
                if (next != npos) text.erase(next, 1);
                if (text.find('/') == npos) return refuse(kListedElementError + std::string(l[i]));
            }
        }

        if (m < 3 || !contains(l[0], "starttime") || !contains(l[1], "endtime") ||
            !contains(l[2], "timestep"))
            return refuse(kTimeFrameError);

        for (const char* w : kSectionWords) {
            bool found = false;
            for (std::size_t i = 0; i < m && !found; ++i) found = contains(l[i], w);
            if (!found) return refuse(kModelFormatError);
        }
        if (m < 4 || l[3] != "constant_elements") return refuse(kModelFormatError);

        for (std::size_t i = 0; i < m; ++i)
            if (!mentionsSectionWord(l[i]) && !(contains(l[i], "[*") && contains(l[i], "*]")))
                return refuse(kElementsDeclarationError);

        const NumberFormat fmt = s_.numberFormat;
        const double start = userNumber(afterFirstEquals(l[0]), fmt);
        const double end = userNumber(afterFirstEquals(l[1]), fmt);
        const double step = userNumber(afterFirstEquals(l[2]), fmt);
        const auto steps = stepCount(start, end, step);
        if (!steps) throw ReadFailure("time frame");

        // Counting elements per section, from line 3 on.
        std::uint64_t counts[4] = {0, 0, 0, 0};
        int section = -1;
        for (std::size_t i = 2; i < m; ++i) {
            int word = -1;
            for (int w = 0; w < 4; ++w)
                if (l[i] == kSectionWords[w]) word = w;
            if (word >= 0)
                section = word;
            else if (section >= 0)
                ++counts[section];
        }
        const std::uint64_t np = counts[0], nLF = counts[1], nv = counts[2], ns = counts[3] / 2;

        auto lineIs = [&](std::uint64_t oneBased, const char* word) {
            return oneBased >= 1 && oneBased <= m && l[oneBased - 1] == word;
        };
        if (!lineIs(np + 5, "listed_elements") || !lineIs(np + nLF + 6, "intermediate_elements") ||
            !lineIs(np + nLF + nv + 7, "state_elements"))
            return refuse(kModelDeclarationError);

        if (np > 65535 || nLF > 65535 || nv > 65535 || ns > 65535) throw ReadFailure("too many elements");
        if (ModelStore::valueCount(np, nLF, nv, ns, *steps) > kMaxStoreValues)
            throw ReadFailure("run too large");

        s_.starttime = start;
        s_.endtime = end;
        s_.timestep = step;
        s_.ntime = static_cast<std::uint32_t>(*steps);
        s_.np = static_cast<std::uint16_t>(np);
        s_.nLF = static_cast<std::uint16_t>(nLF);
        s_.nv = static_cast<std::uint16_t>(nv);
        s_.ns = static_cast<std::uint16_t>(ns);
        s_.sizeArrays();

        for (std::uint64_t k = 1; k <= np; ++k)
            splitNameExpression(skipMarker(l[4 + k - 1], 3), s_.paramname[k], s_.paramex[k]);

        for (std::uint64_t k = 1; k <= nLF; ++k) {
            const std::string rest = skipMarker(l[np + 5 + k - 1], 3);
            const std::size_t at = rest.find("=/");
            if (at == npos) throw ReadFailure("listed element without =/");
            s_.LFName[k] = rest.substr(0, at);
            s_.LFex[k] = rest.substr(at + 1);
            const std::string& ex = s_.LFex[k];
            s_.LFCalc[k] = ex.substr(1, 3);
            std::string points = ex.substr(std::min<std::size_t>(4, ex.size()));
            auto& T = s_.LF_T[k - 1];
            auto& V = s_.LF_V[k - 1];
            do {
                const std::size_t eq = points.find('=');
                if (eq == npos) throw ReadFailure("listed point without =");
                const std::string t = points.substr(std::min<std::size_t>(1, eq), eq - std::min<std::size_t>(1, eq));
                const std::string after = points.substr(eq + 1);
                const std::size_t slash = after.find('/');
                const std::string v = after.substr(0, slash);
                T.push_back(userNumber(t, fmt));
                V.push_back(userNumber(v, fmt));
                points = slash == npos ? std::string() : after.substr(slash);
            } while (points.find('/') != npos);
        }

        for (std::uint64_t k = 1; k <= nLF; ++k) {
            auto& values = *s_.LFValue[k];
            for (std::uint64_t s = 0; s <= s_.ntime; ++s) {
                const double t = s == 0 ? s_.starttime : static_cast<double>(s) * s_.timestep + s_.starttime;
                values[s] = TinhLFValue1(s_.LFCalc[k], s_.LF_T[k - 1], s_.LF_V[k - 1], t);
            }
        }

        for (std::uint64_t k = 1; k <= nv; ++k)
            splitNameExpression(skipMarker(l[np + nLF + 6 + k - 1], 3), s_.varparamname[k], s_.varparamex[k]);

        const std::size_t firstState = np + nLF + nv + 7;
        for (std::uint64_t k = 1; k <= ns; ++k) {
            splitNameExpression(skipMarker(l[firstState + 2 * (k - 1)], 3), s_.statename[k], s_.stateex[k]);
            splitNameExpression(skipMarker(l[firstState + 2 * (k - 1) + 1], 4), s_.ratename[k], s_.rateex[k]);
        }
    } catch (const std::exception&) {
        readFailed(np0, nv0, ns0);
        return;
    }

    s_.exitRUN = false;
    tinhtoanmohinh();
    if (!s_.exitRUN) host_.storedata();
}

void Engine::evaluationFailed(const std::string& message) {
    host_.showMessage(message);
    host_.setBusyCursor(false);
    s_.exitRUN = true;
    s_.SFBusy = false;
    host_.setDrawGraphEnabled(false);
    s_.finalizearrays();
    if (s_.sensisimulating) {
        s_.BFBusy = false;
        s_.sensisimulating = false;
        host_.sensitivityCleanup();
    }
    host_.setSpinEditsEnabled(true);
    host_.setOperationText("");
}

void Engine::runFailed(const std::string& message) { evaluationFailed(message); }

void Engine::evalexpression(double& result) {
    try {
        result = LiteralEvaluator(s_, names_).evaluate(s_.sendstr);
    } catch (const EvalFailure& f) {
        evaluationFailed(f.message);
    } catch (const std::exception&) {
        evaluationFailed(kExpressionError);
    }
}

bool Engine::orderEvaluation() {
    std::vector<std::vector<std::uint32_t>> mentions;
    try {
        mentions = mentionLists(s_.varratename, s_.varrateex);
    } catch (const TooManyMentions&) {
        evaluationFailed(kModelFileError);
        return false;
    }

    // A cycle would make the reordering below endless: refuse the model.
    const std::vector<std::uint32_t> cycle = firstCycle(mentions);
    if (!cycle.empty()) {
        std::string text = kCircularDefinition;
        for (std::size_t k = 0; k < cycle.size(); ++k) text += (k ? " -> " : "") + s_.varratename[cycle[k]];
        evaluationFailed(text);
        return false;
    }

    const std::vector<std::uint32_t> order = reorderByMentions(mentions);
    const std::size_t N = order.size();
    ArrayOfStr names(N), formulas(N);
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = s_.varratename[order[i]];
        formulas[i] = s_.varrateex[order[i]];
    }
    s_.varratename = std::move(names);
    s_.varrateex = std::move(formulas);
    return true;
}

bool Engine::evaluateLiteral(const std::string& expression, double& value) {
    s_.exitRUN = false;
    s_.sendstr = expression;
    evalexpression(value);
    return !s_.exitRUN;
}

void Engine::tinhtoanmohinh() {
    const auto started = std::chrono::steady_clock::now();
    stats_ = RunStats{};
    runSteps();
    stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Engine::runSteps() {
    s_.SFBusy = true;
    s_.runstep = 0;  // the host may show how far the run has come from here on
    host_.setSpinEditsEnabled(false);
    host_.setBusyCursor(true);
    host_.setOperationText("Simulation calculation...");
    host_.processMessages();

    auto normalEnd = [&] {
        host_.setOperationText("");
        s_.SFBusy = false;
        host_.setSpinEditsEnabled(true);
        host_.setBusyCursor(false);
    };

    s_.varratename.clear();
    s_.varrateex.clear();
    for (std::size_t k = 1; k <= s_.nv; ++k) {
        s_.varratename.push_back(s_.varparamname[k]);
        s_.varrateex.push_back(s_.varparamex[k]);
    }
    for (std::size_t k = 1; k <= s_.ns; ++k) {
        s_.varratename.push_back(s_.ratename[k]);
        s_.varrateex.push_back(s_.rateex[k]);
    }
    if (!orderEvaluation()) return;

    if (s_.timestep == 0) {
        host_.showMessage(kDivisionByZero);
        normalEnd();
        return;
    }
    const auto steps = stepCount(s_.starttime, s_.endtime, s_.timestep);
    if (!steps || !s_.time || *steps + 1 > s_.time->size()) {
        runFailed(kExpressionError);
        return;
    }
    s_.ntime = static_cast<std::uint32_t>(*steps);

    // Entries with the same formula text all receive each evaluation of it:
    // one list of those elements per distinct text, shared by its entries.
    std::unordered_map<std::string, std::uint32_t> formulaGroup;
    sameFormula_.clear();
    auto groupOf = [&](const std::string& text) {
        const auto [it, inserted] = formulaGroup.try_emplace(text, static_cast<std::uint32_t>(sameFormula_.size()));
        if (inserted) sameFormula_.emplace_back();
        return it->second;
    };
    for (std::size_t k = 1; k <= s_.nv; ++k) {
        const std::uint32_t g = groupOf(s_.varparamex[k]);
        sameFormula_[g].push_back(static_cast<std::int32_t>(k));
    }
    for (std::size_t k = 1; k <= s_.ns; ++k) {
        const std::uint32_t g = groupOf(s_.rateex[k]);
        sameFormula_[g].push_back(-static_cast<std::int32_t>(k));
    }
    const std::size_t entries = s_.varrateex.size();
    std::vector<std::uint32_t> entryGroup(entries);
    for (std::size_t e = 0; e < entries; ++e) entryGroup[e] = groupOf(s_.varrateex[e]);
    names_.build(s_);

    // One program per distinct formula text; none where the literal evaluator
    // keeps the formula (or when it is chosen for the whole run).
    std::unordered_map<std::string, std::unique_ptr<CompiledExpression>> programs;
    auto programFor = [&](const std::string& text) -> const CompiledExpression* {
        if (evaluator_ != EvaluatorKind::Compiled) return nullptr;
        auto [it, inserted] = programs.try_emplace(text);
        if (inserted) {
            it->second = compileExpression(text, s_, names_);
            ++(it->second ? stats_.compiledFormulas : stats_.literalFormulas);
        }
        return it->second.get();
    };
    std::vector<const CompiledExpression*> paramProgram(s_.np + 1u), stateProgram(s_.ns + 1u), entryProgram(entries);
    for (std::size_t k = 1; k <= s_.np; ++k) paramProgram[k] = programFor(s_.paramex[k]);
    for (std::size_t k = 1; k <= s_.ns; ++k) stateProgram[k] = programFor(s_.stateex[k]);
    for (std::size_t e = 0; e < entries; ++e) entryProgram[e] = programFor(s_.varrateex[e]);

    // The evaluation order as one program; where an entry's value goes is
    // resolved once. Entries without a program stop it for the literal evaluator.
    CompiledSequence sequence;
    std::vector<std::vector<double*>> targets(sameFormula_.size());
    std::vector<std::size_t> targetList(sameFormula_.size());
    for (std::size_t g = 0; g < sameFormula_.size(); ++g) {
        for (const std::int32_t target : sameFormula_[g])
            targets[g].push_back(target > 0 ? s_.varparamvalue[target]->data() : s_.ratevalue[-target]->data());
        targetList[g] = sequence.addTargets(targets[g]);
    }
    for (std::size_t e = 0; e < entries; ++e) sequence.add(entryProgram[e], targetList[entryGroup[e]]);

    // A compiled program that meets a value it cannot write identically hands
    // that one evaluation to the literal evaluator. `sendstr` ends as the literal
    // run leaves it: the last expression evaluated.
    const std::string* lastCompiled = nullptr;
    // After a compiled program did not give a value (status), or for a formula
    // without one: the failure, or the literal evaluator.
    auto orElse = [&](EvalStatus status, const char* message, const std::string& expression, double& value) {
        if (status == EvalStatus::Failed) {
            s_.sendstr = expression;
            evaluationFailed(message);
            return false;
        }
        lastCompiled = nullptr;
        ++stats_.literalEvaluations;
        return evaluateLiteral(expression, value);
    };
    auto evaluate = [&](const CompiledExpression* program, const std::string& expression, double& value) {
        const char* message = nullptr;
        const EvalStatus status = program ? program->run(s_.runstep, value, message) : EvalStatus::Bail;
        if (status != EvalStatus::Ok) return orElse(status, message, expression, value);
        lastCompiled = &expression;
        return true;
    };
    constexpr std::uint32_t kHandOversBeforeLiteral = 16;
    std::vector<std::uint32_t> handedOver(entries, 0);
    // Evaluations clear exitRUN first; a compiled one that goes through leaves it so.
    if (s_.np + s_.ns + entries > 0) s_.exitRUN = false;

    const std::uint64_t perStep = 2u * s_.ns + s_.nv;
    std::vector<double*> stateValues(s_.ns + 1u), rateValues(s_.ns + 1u);
    for (std::size_t k = 1; k <= s_.ns; ++k) {
        stateValues[k] = s_.statevalue[k]->data();
        rateValues[k] = s_.ratevalue[k]->data();
    }
    for (std::uint64_t s = 0; s <= s_.ntime; ++s) {
        host_.processMessages();
        const double t = static_cast<double>(s) * s_.timestep + s_.starttime;
        (*s_.time)[s] = t;
        s_.runstep = static_cast<std::uint32_t>(s);
        (*s_.runstepvalue)[s] = static_cast<double>(s);
        if (s == 0) {
            for (std::size_t k = 1; k <= s_.np; ++k)
                if (!evaluate(paramProgram[k], s_.paramex[k], (*s_.paramvalue)[k])) return;
            for (std::size_t k = 1; k <= s_.ns; ++k)
                if (!evaluate(stateProgram[k], s_.stateex[k], (*s_.statevalue[k])[0])) return;
            stats_.evaluations += s_.np + s_.ns;
            stats_.elementSteps += s_.np;
        } else {
            for (std::size_t k = 1; k <= s_.ns; ++k) {
                double* v = stateValues[k];
                const double next = rateValues[k][s - 1] * s_.timestep + v[s - 1];
                if (!std::isfinite(next)) {
                    if (lastCompiled) s_.sendstr = *lastCompiled;
                    runFailed(kExpressionError);
                    return;
                }
                v[s] = next;
            }
        }
        for (std::size_t e = 0; e < entries;) {
            std::size_t at = e;
            const char* message = nullptr;
            const EvalStatus status = sequence.run(static_cast<std::uint32_t>(s), e, at, message);
            if (status == EvalStatus::Ok) {
                lastCompiled = &s_.varrateex[entries - 1];
                break;
            }
            // A formula whose values keep taking the exponent form stays with
            // the literal evaluator for the rest of the run.
            if (status == EvalStatus::Bail && entryProgram[at] && ++handedOver[at] == kHandOversBeforeLiteral) {
                entryProgram[at] = nullptr;
                sequence.leaveToLiteral(at);
            }
            double value = 0;
            if (!orElse(status, message, s_.varrateex[at], value)) return;
            for (double* target : targets[entryGroup[at]]) target[s] = value;
            e = at + 1;
        }
        stats_.evaluations += entries;
        stats_.elementSteps += perStep;
        if (s == 0 && s_.sensisimulating) {
            for (std::size_t k = 1; k <= s_.np; ++k)
                if (s_.paramname[k] == s_.sensiname) (*s_.paramvalue)[k] = s_.sensimin;
            for (std::size_t k = 1; k <= s_.ns; ++k)
                if (s_.statename[k] == s_.sensiname) (*s_.statevalue[k])[0] = s_.sensimin;
        }
    }
    if (lastCompiled) s_.sendstr = *lastCompiled;
    normalEnd();
}

}  // namespace quelta::engine
