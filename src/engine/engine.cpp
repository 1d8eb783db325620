#include "engine/engine.h"
#include "stream/ascii.h"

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

// Exact match against a section word, whereas mentionsSectionWord below accepts the word anywhere
// in the line; the first pass in readLines uses the looser test to find the sections and the lines
// with no declaration.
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

// The cut point comes from utf8PrefixBytesForUnits, so it falls on the byte boundary after that
// many units rather than after `units` bytes.
std::string skipMarker(std::string_view line, std::size_t units) {
    return std::string(line.substr(stream::utf8PrefixBytesForUnits(line, units)));
}

// The system's format first; a model written where "." is the separator still
// reads where it is not.
double userNumber(const std::string& text, NumberFormat fmt) {
    auto v = parseUserNumber(text, fmt);
    if (!v && fmt.decimalSeparator != '.') v = parseUserNumber(text, NumberFormat{});
    // A ReadFailure here is caught in readLines and reported at the line held in `at`.
    if (!v) throw ReadFailure("'" + text + "' is not a number");
    return *v;
}

// Only the first "=" splits, so "a=b=c" gives name "a" and expression "b=c"; a line without "="
// gives an empty name and the whole text as the expression.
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

// isdelimited also accepts ">=" and "<=" right after a name; a lone "<" or ">" does not end a
// name.
constexpr std::string_view kDelimiters = "+-*/=()";

}  // namespace

// The count is the quotient rounded up: start 0, end 10, step 3 gives 3.33, so 4 steps; end 9
// gives exactly 3. A zero step, or a quotient that is NaN or infinite, gives nullopt.
std::optional<std::uint64_t> stepCount(double starttime, double endtime, double timestep) {
    if (timestep == 0) return std::nullopt;
    // The difference is taken in long double before dividing.
    const double d = static_cast<double>((static_cast<long double>(endtime) - starttime) / timestep);
    if (!std::isfinite(d)) return std::nullopt;
    const double whole = std::trunc(d);
    // A negative quotient in (-1, 0) truncates to -0, which passes the `count < 0` test and gives
    // 0 steps.
    const double count = whole >= d ? whole : whole + 1;
    // The upper bound keeps the count within 32 bits, so readLines and prepareRun can cast it to
    // uint32_t for ntime.
    if (count < 0 || count > 4294967295.0) return std::nullopt;
    return static_cast<std::uint64_t>(count);
}

std::vector<std::string> readModelFileLines(const std::string& path) { return readModelFile(path).strings(); }

ModelLines readModelLines(const std::string& path) {
    // The extension check ignores case, so ".PTM" also takes the binary route; paths shorter than
    // four characters are read as plain text.
    const std::string lower = stream::lowerAscii(path.size() >= 4 ? path.substr(path.size() - 4) : std::string());
    if (lower == ".ptm") return readModelFile(path);
    return readPlainTextModel(path);
}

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
    // A UTF-8 byte order mark is dropped before splitting.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    ModelLines lines;
    // Splits on '\n' and removes one trailing '\r' per line. A final newline adds no empty last
    // line ("a\nb\n" gives two lines), empty lines in between are kept, and empty input gives no
    // lines.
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
    // Same layout that decodeModelLines reads: an int32 count, then one string per line.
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

// Example: in "x+ab>=1", "ab" at pos 2 with length 2 has '+' on its left and ">=" on its right, so
// it counts as delimited. In "ab>1" it does not, because '>' alone is not a delimiter. A match
// that reaches the end of the text always counts.
bool isdelimited(const std::string& e, std::size_t pos, std::size_t length) {
    const bool leftOk = pos == 0 || kDelimiters.find(e[pos - 1]) != npos;
    if (!leftOk) return false;
    const std::size_t end = pos + length;
    if (end >= e.size()) return true;
    if (kDelimiters.find(e[end]) != npos) return true;
    return e.compare(end, 2, ">=") == 0 || e.compare(end, 2, "<=") == 0;
}

// Each occurrence of `name` is tried in turn. In "ab+b", "b" at 1 fails (left of it is 'a') and
// "b" at 3 passes. An empty name asks whether any position, including the end, is delimited, and
// an empty expression gives true.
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

// The old text and line map are cleared first, so a failed read leaves none of the previous model
// behind. Since no count has changed yet, readFailed restores the counts to their current values.
void Engine::readtextmodel() {
    lastError_.reset();
    sourceLines_.clear();
    sourceText_ = ModelLines();
    ModelLines lines;
    try {
        lines = readModelLines(s_.modelfile);
    } catch (const std::exception&) {
        ErrorLocation where;
        where.note = "the file cannot be read as a text model";
        readFailed(s_.np, s_.nv, s_.ns, where);
        return;
    }
    readLines(std::move(lines));
}

// A failure to build the ModelLines copy is reported like a failed read, before readLines is
// entered.
void Engine::readtextmodelLines(const std::vector<std::string>& lines) {
    lastError_.reset();
    ModelLines copy;
    try {
        copy = ModelLines(lines);
    } catch (const std::exception&) {
        ErrorLocation where;
        where.note = "the model text is too long";
        readFailed(s_.np, s_.nv, s_.ns, where);
        return;
    }
    readLines(std::move(copy));
}

void Engine::readtextmodelLines(ModelLines lines) {
    lastError_.reset();
    readLines(std::move(lines));
}

// The reader's catch-all: the counts go back to what they were when the read began.
void Engine::readFailed(std::uint16_t np0, std::uint16_t nv0, std::uint16_t ns0, ErrorLocation where) {
    lastError_ = EngineError{kModelFileError, std::move(where)};
    host_.showError(*lastError_);
    sourceLines_.clear();
    sourceText_ = ModelLines();
    // Puts back the counts saved when the read began, so a partly read model does not leave new
    // counts in the store.
    s_.np = np0, s_.nv = nv0, s_.ns = ns0;
    host_.setOperationText("");
    s_.SFBusy = false;
    s_.finalizearrays();
    host_.runEnded(RunEnd::Failed);
    // exitRUN tells callers that no run follows this read.
    s_.exitRUN = true;
}

void Engine::readLines(ModelLines raw) {
    // Saved before any store field changes, so every failure path can restore them through
    // readFailed.
    const auto np0 = s_.np, nv0 = s_.nv, ns0 = s_.ns;
    sourceLines_.clear();
    sourceText_ = std::move(raw);
    const ModelLines& written = sourceText_;
    // Each line is put into the normal form where it is read, so that the
    // lines as written stay for the locations without a second copy of them.
    auto l = [&](std::size_t i) { return normalForm(written[i]); };
    // The line (1-based) being read, for the location of a failure.
    std::size_t at = 0;
    // A line number of 0 or past the end gives a location with only the note; failures not tied to
    // a line use `at` = 0 for this.
    auto lineAt = [&](std::size_t oneBased, std::string note = {}) {
        ErrorLocation where;
        where.note = std::move(note);
        if (oneBased >= 1 && oneBased <= written.size()) {
            where.line = static_cast<std::uint32_t>(oneBased);
            where.lineText = std::string(written[oneBased - 1]);
        }
        return where;
    };
    // The location argument is built before this runs, so the line text is copied out of
    // sourceText_ before sourceText_ is emptied here.
    auto refuse = [&](const std::string& message, ErrorLocation where) {
        lastError_ = EngineError{message, std::move(where)};
        host_.showError(*lastError_);
        sourceText_ = ModelLines();
        s_.exitRUN = true;
    };
    try {
        const std::size_t m = written.size();

        // One pass over the lines for what the checks below ask of them all.
        std::size_t listedAt = npos;       // the first listed_elements line
        bool sectionFound[4] = {false, false, false, false};
        std::size_t undeclared = npos;     // the first line neither a section nor an element
        std::uint64_t counts[4] = {0, 0, 0, 0};  // elements per section, from line 3 on
        int section = -1;
        for (std::size_t i = 0; i < m; ++i) {
            const std::string line = l(i);
            if (listedAt == npos && line == "listed_elements") listedAt = i;
            for (int w = 0; w < 4; ++w) sectionFound[w] = sectionFound[w] || contains(line, kSectionWords[w]);
            // A line that mentions no section word must hold both "[*" and "*]"; this applies to
            // every line, the first three included.
            if (undeclared == npos && !mentionsSectionWord(line) && !(contains(line, "[*") && contains(line, "*]")))
                undeclared = i;
            if (i < 2) continue;
            int word = -1;
            for (int w = 0; w < 4; ++w)
                if (line == kSectionWords[w]) word = w;
            if (word >= 0)
                section = word;
            else if (section >= 0)
                ++counts[section];
        }

        // Listed element check: a "+" code needs at least two points.
        if (listedAt != npos) {
            // For a calculated code (a '+' in the three characters after the first '/'), the text
            // after that slash must hold at least two more '/'. For example "abc/0=1" is refused,
            // while "abc/0=1/5=2" passes.
            for (std::size_t i = listedAt + 1; i < m; ++i) {
                const std::string line = l(i);
                // The listed section ends at the next line that is exactly a section word.
                if (isSectionWord(line)) break;
                const std::size_t slash = line.find('/');
                std::string text = slash == npos ? std::string() : line.substr(slash + 1);
                if (text.substr(0, 3).find('+') == npos) continue;
                const std::size_t next = text.find('/');
                if (next != npos) text.erase(next, 1);
                if (text.find('/') == npos)
                    return refuse(kListedElementError + line, lineAt(i + 1, "a calculated code needs two points"));
            }
        }

        const char* timeWords[3] = {"starttime", "endtime", "timestep"};
        for (std::size_t i = 0; i < 3; ++i)
            if (i >= m || !contains(l(i), timeWords[i]))
                return refuse(kTimeFrameError, lineAt(i + 1, std::string("this line should name ") + timeWords[i]));

        for (int w = 0; w < 4; ++w)
            if (!sectionFound[w])
                return refuse(kModelFormatError, lineAt(0, std::string("no line holds ") + kSectionWords[w]));
        if (m < 4 || l(3) != "constant_elements")
            return refuse(kModelFormatError, lineAt(4, "line 4 should be constant_elements"));

        if (undeclared != npos)
            return refuse(kElementsDeclarationError, lineAt(undeclared + 1, "an element line needs [* and *]"));

        const NumberFormat fmt = s_.numberFormat;
        // `at` marks the line being parsed, so a bad number is reported on that line; it returns
        // to 0 once the time frame is read.
        at = 1;
        const double start = userNumber(afterFirstEquals(l(0)), fmt);
        at = 2;
        const double end = userNumber(afterFirstEquals(l(1)), fmt);
        at = 3;
        const double step = userNumber(afterFirstEquals(l(2)), fmt);
        const auto steps = stepCount(start, end, step);
        if (!steps) throw ReadFailure("the time frame gives no number of steps from 0 to 4294967295");
        at = 0;

        // Each state takes two lines, a state line and a rate line, so 5 lines in the last section
        // give 2 states and the odd line is ignored.
        const std::uint64_t np = counts[0], nLF = counts[1], nv = counts[2], ns = counts[3] / 2;

        auto lineIs = [&](std::uint64_t oneBased, const char* word) {
            return oneBased >= 1 && oneBased <= m && l(oneBased - 1) == word;
        };
        const std::pair<std::uint64_t, const char*> sectionLines[3] = {
            {np + 5, "listed_elements"}, {np + nLF + 6, "intermediate_elements"}, {np + nLF + nv + 7, "state_elements"}};
        for (const auto& [line, word] : sectionLines)
            if (!lineIs(line, word))
                return refuse(kModelDeclarationError,
                              lineAt(line, "line " + std::to_string(line) + " should be " + word));

        // Checked before any store field is written; 65535 keeps each count within the uint16_t
        // fields below.
        if (np > 65535 || nLF > 65535 || nv > 65535 || ns > 65535) throw ReadFailure("more than 65535 elements of a kind");
        if (ModelStore::valueCount(np, nLF, nv, ns, *steps) > kMaxStoreValues)
            throw ReadFailure("the run would need more memory than allowed");

        s_.starttime = start;
        s_.endtime = end;
        s_.timestep = step;
        s_.ntime = static_cast<std::uint32_t>(*steps);
        s_.np = static_cast<std::uint16_t>(np);
        s_.nLF = static_cast<std::uint16_t>(nLF);
        s_.nv = static_cast<std::uint16_t>(nv);
        s_.ns = static_cast<std::uint16_t>(ns);
        // Sizing has to follow the counts just stored, because the fills below index these arrays
        // from 1 up to each count.
        s_.sizeArrays();

        // Records the 1-based line of each element name for error locations; sourceLine returns
        // the first match.
        auto remember = [&](const std::string& name, std::size_t oneBased) {
            sourceLines_.emplace_back(name, static_cast<std::uint32_t>(oneBased));
        };
        for (std::uint64_t k = 1; k <= np; ++k) {
            splitNameExpression(skipMarker(l(4 + k - 1), 3), s_.paramname[k], s_.paramex[k]);
            remember(s_.paramname[k], 4 + k);
        }

        // A listed line is "name=/CCCpoints". Example: rest "x=/abc/0=1/5=2" gives name "x", LFex
        // "/abc/0=1/5=2", LFCalc "abc" and points "/0=1/5=2".
        for (std::uint64_t k = 1; k <= nLF; ++k) {
            at = np + 5 + k;
            const std::string rest = skipMarker(l(at - 1), 3);
            const std::size_t eqSlash = rest.find("=/");
            if (eqSlash == npos) throw ReadFailure("a listed element needs =/ after its name");
            s_.LFName[k] = rest.substr(0, eqSlash);
            s_.LFex[k] = rest.substr(eqSlash + 1);
            remember(s_.LFName[k], at);
            const std::string& ex = s_.LFex[k];
            s_.LFCalc[k] = ex.substr(1, 3);
            std::string points = ex.substr(std::min<std::size_t>(4, ex.size()));
            auto& T = s_.LF_T[k - 1];
            auto& V = s_.LF_V[k - 1];
            // Each pass takes the time between the leading '/' and '=', then the value up to the
            // next '/'. For "/0=1/5=2" it reads (0,1) and then (5,2), and stops when no '/' is
            // left.
            do {
                const std::size_t eq = points.find('=');
                if (eq == npos) throw ReadFailure("a listed point needs time=value");
                // When '=' is the first character the time text is empty, and userNumber then
                // throws.
                const std::string t = points.substr(std::min<std::size_t>(1, eq), eq - std::min<std::size_t>(1, eq));
                const std::string after = points.substr(eq + 1);
                const std::size_t slash = after.find('/');
                const std::string v = after.substr(0, slash);
                T.push_back(userNumber(t, fmt));
                V.push_back(userNumber(v, fmt));
                points = slash == npos ? std::string() : after.substr(slash);
            } while (points.find('/') != npos);
        }

        // All listed elements are parsed before any of their values are filled in. Step s uses
        // time s*timestep+starttime, and step 0 uses starttime directly.
        for (std::uint64_t k = 1; k <= nLF; ++k) {
            at = np + 5 + k;
            auto& values = *s_.LFValue[k];
            for (std::uint64_t s = 0; s <= s_.ntime; ++s) {
                const double t = s == 0 ? s_.starttime : static_cast<double>(s) * s_.timestep + s_.starttime;
                values[s] = TinhLFValue1(s_.LFCalc[k], s_.LF_T[k - 1], s_.LF_V[k - 1], t);
            }
        }
        at = 0;

        // Intermediate element k sits on line np+nLF+6+k.
        for (std::uint64_t k = 1; k <= nv; ++k) {
            splitNameExpression(skipMarker(l(np + nLF + 6 + k - 1), 3), s_.varparamname[k], s_.varparamex[k]);
            remember(s_.varparamname[k], np + nLF + 6 + k);
        }

        // State k's line is firstState+2(k-1)+1 (1-based), and its rate line follows directly; the
        // rate line drops four units of prefix instead of three.
        const std::size_t firstState = np + nLF + nv + 7;
        for (std::uint64_t k = 1; k <= ns; ++k) {
            splitNameExpression(skipMarker(l(firstState + 2 * (k - 1)), 3), s_.statename[k], s_.stateex[k]);
            splitNameExpression(skipMarker(l(firstState + 2 * (k - 1) + 1), 4), s_.ratename[k], s_.rateex[k]);
            remember(s_.statename[k], firstState + 2 * (k - 1) + 1);
            remember(s_.ratename[k], firstState + 2 * (k - 1) + 2);
        }
    } catch (const ReadFailure& f) {
        readFailed(np0, nv0, ns0, lineAt(at, f.what()));
        return;
    } catch (const std::exception&) {
        readFailed(np0, nv0, ns0, lineAt(at));
        return;
    }

    // Unknown names are reported with their lines, but the read still goes on to the run.
    if (auto unknown = unknownNames(s_); !unknown.empty()) {
        for (UnknownName& u : unknown) u.line = sourceLine(u.element);
        host_.reportUnknownNames(unknown);
    }
    // Cleared before the run, so resultsReady is called only when the run itself did not set
    // exitRUN.
    s_.exitRUN = false;
    tinhtoanmohinh();
    if (!s_.exitRUN) host_.resultsReady();
}

void EngineHost::showError(const EngineError& error) { showMessage(error.message); }

// Builds up to three parts joined by newlines: the element (with step and time when atStep is set)
// and its formula, then "line N: text", then the note. Each part is left out when its field is
// empty or zero.
std::string EngineError::detail() const {
    std::string text;
    if (!where.element.empty()) {
        text = "element '" + where.element + "'";
        if (where.atStep)
            text += " at step " + std::to_string(where.step) + " (time " + shortestRoundTrip(where.time) + ")";
        text += ": " + where.formula;
    }
    if (where.line != 0) text += (text.empty() ? "" : "\n") + ("line " + std::to_string(where.line) + ": " + where.lineText);
    if (!where.note.empty()) text += (text.empty() ? "" : "\n") + where.note;
    return text;
}

Engine::Engine(ModelStore& store, EngineHost& host) : s_(store), host_(host) {}
Engine::~Engine() = default;

// What a kept preparation holds between runs: the compiled programs and where
// their values go. They point into the store's arrays, which must stay the ones
// they were compiled against (the fingerprint).
struct Engine::Prepared {
    std::vector<const double*> fingerprint;
    // The formula group of each ordered entry, an index into sameFormula_ and targets.
    std::vector<std::uint32_t> entryGroup;
    // Keyed by formula text; a null program means the literal evaluator keeps that formula.
    std::unordered_map<std::string, std::unique_ptr<CompiledExpression>> programs;
    std::vector<const CompiledExpression*> paramProgram, stateProgram, entryProgram;
    CompiledSequence sequence;
    // For each group, the data pointers of every array that receives the group's value.
    std::vector<std::vector<double*>> targets;
    // How many times each entry's program has bailed; the count is checked against
    // kHandOversBeforeLiteral.
    std::vector<std::uint32_t> handedOver;
    // Distinct formula texts that compiled, and those left to the literal evaluator.
    std::uint32_t compiledFormulas = 0, literalFormulas = 0;
};

namespace {

// Array data pointers, plus ntime and arithmetic packed into pointer slots, with nullptr for a
// missing row. Any reallocation, change of step count or change of arithmetic makes the
// fingerprint differ, which forces a new preparation.
std::vector<const double*> storeFingerprint(const ModelStore& s) {
    std::vector<const double*> f;
    f.push_back(s.paramvalue ? s.paramvalue->data() : nullptr);
    f.push_back(s.time ? s.time->data() : nullptr);
    f.push_back(reinterpret_cast<const double*>(static_cast<std::uintptr_t>(s.ntime)));
    // The programs write values back in the arithmetic they were compiled for.
    f.push_back(reinterpret_cast<const double*>(static_cast<std::uintptr_t>(s.arithmetic)));
    for (const AofTRealArray* a : {&s.statevalue, &s.ratevalue, &s.varparamvalue, &s.LFValue})
        for (const auto& row : *a) f.push_back(row ? row->data() : nullptr);
    return f;
}

}  // namespace

// Turning it off drops any kept preparation at once.
void Engine::keepPreparation(bool on) {
    keepPreparation_ = on;
    if (!on) prepared_.reset();
}

// Linear search with the first match winning; 0 means no line is known.
std::uint32_t Engine::sourceLine(const std::string& name) const {
    for (const auto& [n, line] : sourceLines_)
        if (n == name) return line;
    return 0;
}

// Fills in a line only when the error names an element but has no line yet, and only if that line
// still exists in the current text.
void Engine::locate(EngineError& error) const {
    if (error.where.line != 0 || error.where.element.empty()) return;
    if (const std::uint32_t line = sourceLine(error.where.element); line != 0 && line <= sourceText_.size()) {
        error.where.line = line;
        error.where.lineText = sourceText_[line - 1];
    }
}

// evaluating_ selects the arrays: 1 constants, 2 initial states, 3 ordered entries, 4 the state
// update. Any other value gives a location without an element or step.
ErrorLocation Engine::currentLocation() const {
    ErrorLocation where;
    const std::size_t k = evaluatingIndex_;
    auto named = [&](const ArrayOfStr& names, const ArrayOfStr& formulas) {
        if (k < names.size()) where.element = names[k];
        if (k < formulas.size()) where.formula = formulas[k];
    };
    switch (evaluating_) {
        case 1: named(s_.paramname, s_.paramex); break;
        case 2: named(s_.statename, s_.stateex); break;
        case 3: named(s_.varratename, s_.varrateex); break;
        case 4:
            named(s_.statename, s_.rateex);
            // The update formula is shown as rate*timestep+state: state "S" with rate "R" reads
            // "R*timestep+S".
            if (k < s_.ratename.size()) where.formula = s_.ratename[k] + "*timestep+" + where.element;
            break;
        default: return where;
    }
    where.atStep = true;
    where.step = s_.runstep;
    if (s_.time && s_.runstep < s_.time->size()) where.time = (*s_.time)[s_.runstep];
    if (const std::uint32_t line = sourceLine(where.element); line != 0 && line <= sourceText_.size()) {
        where.line = line;
        where.lineText = sourceText_[line - 1];
    }
    return where;
}

// Dropping the preparation means the next run compiles again; a sensitivity run in progress is
// also ended and reported.
void Engine::fail(const std::string& message, ErrorLocation where) {
    lastError_ = EngineError{message, std::move(where)};
    host_.showError(*lastError_);
    s_.exitRUN = true;
    s_.SFBusy = false;
    s_.finalizearrays();
    prepared_.reset();
    if (s_.sensisimulating) {
        s_.BFBusy = false;
        s_.sensisimulating = false;
        host_.sensitivityRunFailed();
    }
    host_.runEnded(RunEnd::Failed);
    host_.setOperationText("");
}

void Engine::evaluationFailed(const std::string& message) { fail(message, currentLocation()); }

void Engine::runFailed(const std::string& message) { evaluationFailed(message); }

// Evaluates s_.sendstr. An EvalFailure shows its own message, and any other exception shows the
// generic expression error.
void Engine::evalexpression(double& result) {
    try {
        result = LiteralEvaluator(s_, names_).evaluate(s_.sendstr);
    } catch (const EvalFailure& f) {
        evaluationFailed(f.message);
    } catch (const std::exception&) {
        evaluationFailed(kExpressionError);
    }
}

// On success varratename and varrateex are rewritten in the same permutation, so each name keeps
// its formula.
bool Engine::orderEvaluation() {
    std::vector<std::vector<std::uint32_t>> mentions;
    try {
        mentions = mentionLists(s_.varratename, s_.varrateex);
    } catch (const TooManyMentions&) {
        ErrorLocation where;
        where.note = "the formulas name one another too often to be ordered";
        fail(kModelFileError, where);
        return false;
    }

    // A cycle would make the reordering below endless: refuse the model.
    const std::vector<std::uint32_t> cycle = firstCycle(mentions);
    // The error text lists the cycle as names joined by " -> ", and the location points at the
    // cycle's first element.
    if (!cycle.empty()) {
        std::string text = kCircularDefinition;
        for (std::size_t k = 0; k < cycle.size(); ++k) text += (k ? " -> " : "") + s_.varratename[cycle[k]];
        ErrorLocation where;
        where.element = s_.varratename[cycle.front()];
        where.formula = s_.varrateex[cycle.front()];
        if (const std::uint32_t line = sourceLine(where.element); line != 0 && line <= sourceText_.size()) {
            where.line = line;
            where.lineText = sourceText_[line - 1];
        }
        fail(text, where);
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

// Success is judged by exitRUN, which a failed evaluation sets through fail.
bool Engine::evaluateLiteral(const std::string& expression, double& value) {
    s_.exitRUN = false;
    s_.sendstr = expression;
    evalexpression(value);
    return !s_.exitRUN;
}

// Stats and the last error are reset for each run; evaluating_ is cleared before and after, so a
// location taken outside the steps names no element.
void Engine::tinhtoanmohinh() {
    const auto started = std::chrono::steady_clock::now();
    stats_ = RunStats{};
    lastError_.reset();
    evaluating_ = 0;
    runSteps();
    evaluating_ = 0;
    stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The evaluation order, the step count check and the programs: everything a
// run needs before its first step. False when the run ended there.
bool Engine::prepareRun() {
    // The list to be ordered is every intermediate formula followed by every rate formula, in the
    // order they were read.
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
    if (!orderEvaluation()) return false;

    // A zero timestep ends the run as refused, with a message, instead of going through fail.
    if (s_.timestep == 0) {
        host_.showMessage(kDivisionByZero);
        host_.setOperationText("");
        s_.SFBusy = false;
        host_.runEnded(RunEnd::Refused);
        return false;
    }
    const auto steps = stepCount(s_.starttime, s_.endtime, s_.timestep);
    // The time array must hold ntime+1 values, one for each step from 0 to ntime.
    if (!steps || !s_.time || *steps + 1 > s_.time->size()) {
        runFailed(kExpressionError);
        return false;
    }
    s_.ntime = static_cast<std::uint32_t>(*steps);

    auto p = std::make_unique<Prepared>();
    // Entries with the same formula text all receive each evaluation of it:
    // one list of those elements per distinct text, shared by its entries.
    std::unordered_map<std::string, std::uint32_t> formulaGroup;
    // A positive member k is intermediate k and a negative member -k is the rate of state k. If
    // intermediate 2 and rate 1 are both "a*b", their group is {2, -1}.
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
    p->entryGroup.resize(entries);
    // Every entry text is a copy of one of the texts grouped above, so this only looks up an
    // existing group.
    for (std::size_t e = 0; e < entries; ++e) p->entryGroup[e] = groupOf(s_.varrateex[e]);
    names_.build(s_);

    // One program per distinct formula text; none where the literal evaluator
    // keeps the formula (or when it is chosen for the whole run).
    auto programFor = [&](const std::string& text) -> const CompiledExpression* {
        // With any evaluator other than Compiled, every program slot stays null and every formula
        // goes to the literal evaluator.
        if (evaluator_ != EvaluatorKind::Compiled) return nullptr;
        auto [it, inserted] = p->programs.try_emplace(text);
        if (inserted) {
            it->second = compileExpression(text, s_, names_);
            // Counted once per distinct text, when the text is first met.
            ++(it->second ? p->compiledFormulas : p->literalFormulas);
        }
        return it->second.get();
    };
    // Slot 0 stays unused, since constants and states are numbered from 1.
    p->paramProgram.assign(s_.np + 1u, nullptr);
    p->stateProgram.assign(s_.ns + 1u, nullptr);
    p->entryProgram.assign(entries, nullptr);
    for (std::size_t k = 1; k <= s_.np; ++k) p->paramProgram[k] = programFor(s_.paramex[k]);
    for (std::size_t k = 1; k <= s_.ns; ++k) p->stateProgram[k] = programFor(s_.stateex[k]);
    for (std::size_t e = 0; e < entries; ++e) p->entryProgram[e] = programFor(s_.varrateex[e]);

    // The evaluation order as one program; where an entry's value goes is
    // resolved once. Entries without a program stop it for the literal evaluator.
    p->targets.resize(sameFormula_.size());
    std::vector<std::size_t> targetList(sameFormula_.size());
    for (std::size_t g = 0; g < sameFormula_.size(); ++g) {
        for (const std::int32_t target : sameFormula_[g])
            p->targets[g].push_back(target > 0 ? s_.varparamvalue[target]->data() : s_.ratevalue[-target]->data());
        targetList[g] = p->sequence.addTargets(p->targets[g]);
    }
    // Entries join the sequence in evaluation order, each pointing at its group's target list.
    for (std::size_t e = 0; e < entries; ++e) p->sequence.add(p->entryProgram[e], targetList[p->entryGroup[e]]);
    p->handedOver.assign(entries, 0);
    // Taken after ntime is set and targets are resolved, so the next run's comparison sees the
    // same state.
    p->fingerprint = storeFingerprint(s_);
    prepared_ = std::move(p);
    return true;
}

void Engine::runSteps() {
    s_.SFBusy = true;
    s_.runstep = 0;  // the host may show how far the run has come from here on
    host_.runStarted();
    host_.setOperationText("Simulation calculation...");
    host_.processMessages();

    auto normalEnd = [&] {
        host_.setOperationText("");
        s_.SFBusy = false;
        host_.runEnded(RunEnd::Finished);
    };

    // A kept preparation is reused only if keeping is on and the store still has the same arrays,
    // step count and arithmetic.
    const bool reuse = keepPreparation_ && prepared_ && prepared_->fingerprint == storeFingerprint(s_);
    if (!reuse) {
        prepared_.reset();
        if (!prepareRun()) return;
    }
    Prepared& p = *prepared_;
    stats_.compiledFormulas = p.compiledFormulas;
    stats_.literalFormulas = p.literalFormulas;
    const std::size_t entries = s_.varrateex.size();

    // Values that replace expressions at step 0 (a multi-run analysis).
    std::vector<const StartValue*> paramStart(s_.np + 1u, nullptr), stateStart(s_.ns + 1u, nullptr);
    for (const StartValue& v : startValues_) {
        auto& slot = v.state ? stateStart : paramStart;
        if (v.index >= 1 && v.index < slot.size()) slot[v.index] = &v;
    }

    // A compiled program that meets a value it cannot write identically hands
    // that one evaluation to the literal evaluator. `sendstr` ends as the literal
    // run leaves it: the last expression evaluated.
    const std::string* lastCompiled = nullptr;
    // After a compiled program did not give a value (status), or for a formula
    // without one: the failure, or the literal evaluator.
    auto orElse = [&](EvalStatus status, const char* message, const std::string& expression, double& value) {
        // Failed stops the run with the program's message; Bail, or no program at all, hands this
        // one evaluation to the literal evaluator.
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
        // A missing program counts as Bail, so the formula goes straight to the literal evaluator.
        const EvalStatus status = program ? program->run(s_.runstep, value, message) : EvalStatus::Bail;
        if (status != EvalStatus::Ok) return orElse(status, message, expression, value);
        lastCompiled = &expression;
        return true;
    };
    constexpr std::uint32_t kHandOversBeforeLiteral = 16;
    // Evaluations clear exitRUN first; a compiled one that goes through leaves it so.
    if (s_.np + s_.ns + entries > 0) s_.exitRUN = false;

    // Two values per state per step (state and rate) plus one per intermediate element.
    const std::uint64_t perStep = 2u * s_.ns + s_.nv;
    std::vector<double*> stateValues(s_.ns + 1u), rateValues(s_.ns + 1u);
    for (std::size_t k = 1; k <= s_.ns; ++k) {
        stateValues[k] = s_.statevalue[k]->data();
        rateValues[k] = s_.ratevalue[k]->data();
    }
    for (std::uint64_t s = 0; s <= s_.ntime; ++s) {
        host_.processMessages();
        // Time is computed from the step number each step, so it does not depend on earlier steps'
        // times.
        const double t = static_cast<double>(s) * s_.timestep + s_.starttime;
        (*s_.time)[s] = t;
        s_.runstep = static_cast<std::uint32_t>(s);
        (*s_.runstepvalue)[s] = static_cast<double>(s);
        // Step 0 evaluates constants and initial states; later steps derive states from the
        // previous step.
        if (s == 0) {
            evaluating_ = 1;
            for (std::size_t k = 1; k <= s_.np; ++k) {
                evaluatingIndex_ = k;
                if (paramStart[k])
                    (*s_.paramvalue)[k] = paramStart[k]->value;
                else if (!evaluate(p.paramProgram[k], s_.paramex[k], (*s_.paramvalue)[k]))
                    return;
            }
            evaluating_ = 2;
            for (std::size_t k = 1; k <= s_.ns; ++k) {
                evaluatingIndex_ = k;
                if (stateStart[k])
                    (*s_.statevalue[k])[0] = stateStart[k]->value;
                else if (!evaluate(p.stateProgram[k], s_.stateex[k], (*s_.statevalue[k])[0]))
                    return;
            }
            stats_.evaluations += s_.np + s_.ns;
            stats_.elementSteps += s_.np;
        } else {
            for (std::size_t k = 1; k <= s_.ns; ++k) {
                double* v = stateValues[k];
                // Next state = previous rate * timestep + previous state. A value that is not
                // finite stops the run, reported as the state update of that state.
                const double next = rateValues[k][s - 1] * s_.timestep + v[s - 1];
                if (!std::isfinite(next)) {
                    if (lastCompiled) s_.sendstr = *lastCompiled;
                    evaluating_ = 4;
                    evaluatingIndex_ = k;
                    runFailed(kExpressionError);
                    return;
                }
                v[s] = next;
            }
        }
        evaluating_ = 3;
        // The sequence runs from entry e. Ok means every remaining entry is done; otherwise `at`
        // is the entry it stopped on, whose value comes from orElse and is written to all of its
        // group's targets before the sequence resumes at at+1.
        for (std::size_t e = 0; e < entries;) {
            std::size_t at = e;
            const char* message = nullptr;
            const EvalStatus status = p.sequence.run(static_cast<std::uint32_t>(s), e, at, message);
            if (status == EvalStatus::Ok) {
                lastCompiled = &s_.varrateex[entries - 1];
                break;
            }
            evaluatingIndex_ = at;
            // A formula whose values keep taking the exponent form stays with
            // the literal evaluator for the rest of the run.
            if (status == EvalStatus::Bail && p.entryProgram[at] && ++p.handedOver[at] == kHandOversBeforeLiteral) {
                p.entryProgram[at] = nullptr;
                p.sequence.leaveToLiteral(at);
            }
            double value = 0;
            if (!orElse(status, message, s_.varrateex[at], value)) return;
            for (double* target : p.targets[p.entryGroup[at]]) target[s] = value;
            e = at + 1;
        }
        stats_.evaluations += entries;
        stats_.elementSteps += perStep;
        // Applied after all of step 0's entries were evaluated, so those entries used the formula
        // values; only the stored constant and initial state change to sensimin.
        if (s == 0 && s_.sensisimulating) {
            for (std::size_t k = 1; k <= s_.np; ++k)
                if (s_.paramname[k] == s_.sensiname) (*s_.paramvalue)[k] = s_.sensimin;
            for (std::size_t k = 1; k <= s_.ns; ++k)
                if (s_.statename[k] == s_.sensiname) (*s_.statevalue[k])[0] = s_.sensimin;
        }
    }
    // `sendstr` ends holding the last expression evaluated, whichever evaluator handled it.
    if (lastCompiled) s_.sendstr = *lastCompiled;
    // Without keeping, each run prepares afresh.
    if (!keepPreparation_) prepared_.reset();
    normalEnd();
}

}  // namespace quelta::engine
