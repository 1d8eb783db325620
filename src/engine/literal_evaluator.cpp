#include "engine/literal_evaluator.h"
#include "engine/lexical.h"
#include "stream/ascii.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "engine/functions.h"
#include "engine/number_text.h"

namespace quelta::engine {

namespace {

constexpr std::size_t npos = std::string::npos;

bool isSign(char c) { return c == '+' || c == '-'; }
bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

[[noreturn]] void fail(const char* message) { throw EvalFailure{message}; }


std::int64_t wholeTowardZero(double x) {
    if (!(std::fabs(x) < 0x1p63)) fail(kExpressionError);
    return static_cast<std::int64_t>(x);
}

const char* word(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string normalForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out += stream::lowerAscii(c);
    }
    return out;
}

double functionValue(std::string_view name, double x) {
    const Function* f = findFunction(name);
    double r = 0;
    if (!f || !f->value(x, r)) fail(kFunctionError);
    return r;
}

std::string_view functionBefore(std::string_view text, std::size_t p) {
    const int f = functionEndingAt(text, p);
    return f < 0 ? std::string_view() : kFunctions[static_cast<std::size_t>(f)].name;
}

bool LiteralEvaluator::applyfunction(std::size_t p, std::string& text, double x) const {
    const std::string_view name = functionBefore(text, p);
    if (name.empty()) return false;
    const double value = functionValue(name, x);
    text.replace(p - name.size(), name.size(), writeBack(value));
    return true;
}

double LiteralEvaluator::operandValue(std::string_view operand) const {
    if (const auto n = parseExprNumber(operand)) return *n;
    if (const NameRef* ref = names_.forProduct(operand)) return nameValue(store_, *ref);
    fail(kAlgebraicError);
}

double LiteralEvaluator::evalarithmetic(std::string_view text) const {
    // 1. Products and quotients, strictly left to right. Everything left of the
    // current operator is already rewritten, so the text is built as it goes.
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (true) {
        const std::size_t i = text.find_first_of("*/", pos);
        if (i == npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, i - pos));
        const std::size_t j = out.find_last_of("+-");
        std::size_t left = 0;
        if (j != npos) left = (out[j] == '-' && j > 0 && isSign(out[j - 1])) ? j : j + 1;
        std::size_t k = i + 1;
        if (k < n) ++k;  // the character right after the operator belongs to the operand
        while (k < n && !isOperator(text[k])) ++k;
        const double l = operandValue(std::string_view(out).substr(left));
        const double r = operandValue(text.substr(i + 1, k - i - 1));
        double v;
        if (text[i] == '*') {
            v = l * r;
        } else {
            if (r == 0) fail(kAlgebraicError);
            v = l / r;
        }
        if (!std::isfinite(v)) fail(kAlgebraicError);
        out.resize(left);
        out += writeBack(v);
        pos = k;
    }

    // 2. Signs: "+-" and "-+" become "-", "--" becomes "+", leftmost pair first.
    std::string t;
    t.reserve(out.size());
    for (const char c : out) {
        t += c;
        while (t.size() >= 2 && isSign(t[t.size() - 1]) && isSign(t[t.size() - 2]) &&
               !(t[t.size() - 1] == '+' && t[t.size() - 2] == '+')) {
            const char merged = t[t.size() - 1] == t[t.size() - 2] ? '+' : '-';
            t.pop_back();
            t.back() = merged;
        }
    }

    // 3. A leading sign belongs to the first term.
    std::size_t start = 0;
    char sign = '+';
    if (!t.empty() && isSign(t[0])) {
        sign = t[0];
        start = 1;
    }

    // 4. Terms, cut at every sign; a piece that is no number and no name is joined
    // with the next sign and piece (so 1e-5 reads whole).
    const std::string_view s(t);
    double result = 0;
    std::size_t termStart = start;
    while (true) {
        std::size_t end = s.find_first_of("+-", termStart);
        double value = 0;
        while (true) {
            const std::string_view term = s.substr(termStart, end == npos ? npos : end - termStart);
            if (const auto num = parseExprNumber(term)) {
                value = *num;
                break;
            }
            if (const NameRef* ref = names_.forSum(term)) {
                value = nameValue(store_, *ref);
                break;
            }
            // Joining can only end in a number after nothing (the sign leads) or
            // after a mantissa with "e", or in a name that holds a sign.
            if (end == npos || (!canLeadToNumber(term) && term.size() + 1 > names_.longestSignedName()))
                fail(kAlgebraicError);
            end = s.find_first_of("+-", end + 1);
        }
        result = sign == '-' ? result - value : result + value;
        if (!std::isfinite(result)) fail(kAlgebraicError);
        if (end == npos) break;
        sign = s[end];
        termStart = end + 1;
    }
    return result;
}

std::pair<std::size_t, std::size_t> LiteralEvaluator::innerbrackets(std::string_view text) const {
    for (std::size_t i = text.find('('); i != npos; i = text.find('(', i + 1)) {
        const std::size_t j = text.find_first_of("()", i + 1);
        if (j == npos) fail(kBracketError);
        if (text[j] == ')') return {i, j};
    }
    fail(kBracketError);
}

std::string LiteralEvaluator::evalmod(std::string_view text) const {
    // The whole "(a)mod(b)" becomes the remainder; nothing left of it changes,
    // so the search goes on from there.
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t m = text.find(")mod(", pos);
        if (m == npos) break;
        out.append(text.substr(pos, m - pos));
        const std::size_t l = out.rfind('(');
        if (l == npos) fail(kExpressionError);
        const std::size_t rs = m + 5;
        const std::size_t r = text.find(')', rs);
        if (r == npos) fail(kExpressionError);
        const std::int64_t a = wholeTowardZero(evalarithmetic(std::string_view(out).substr(l + 1)));
        const std::int64_t b = wholeTowardZero(evalarithmetic(text.substr(rs, r - rs)));
        if (b == 0) fail(kExpressionError);
        const std::int64_t rem = b == -1 ? 0 : a % b;
        out.resize(l);
        out += std::to_string(rem);
        pos = r + 1;
    }
    out.append(text.substr(pos));
    return out;
}

std::string LiteralEvaluator::evalBrackets(std::string_view text) const {
    // Innermost groups, leftmost first, is the order in which their closing
    // brackets come; a stack over the rewritten text follows it exactly.
    std::string out;
    out.reserve(text.size());
    std::vector<std::size_t> opens;
    for (const char c : text) {
        if (c == '(') {
            opens.push_back(out.size());
            out += c;
        } else if (c == ')' && !opens.empty()) {
            const std::size_t a = opens.back();
            opens.pop_back();
            const double x = evalarithmetic(std::string_view(out).substr(a + 1));
            out.resize(a);
            if (!applyfunction(a, out, x)) out += writeBack(x);
        } else {
            out += c;
        }
    }
    if (!opens.empty()) fail(kBracketError);
    return out;
}

namespace {

// Where the words "if", "then" and "else" stand in a text, each list in
// ascending order. Words of different kinds never overlap; two "else" may
// ("elselse").
struct Keywords {
    std::vector<std::size_t> at[3];  // if, then, else

    explicit Keywords(std::string_view text) {
        static constexpr std::string_view kWords[3] = {"if", "then", "else"};
        for (int k = 0; k < 3; ++k)
            for (std::size_t p = text.find(kWords[k]); p != npos; p = text.find(kWords[k], p + 1)) at[k].push_back(p);
    }
};

// The "else" that partners a condition whose then-part holds further
// conditionals. The language defines it by a search over a working copy in
// which complete inner "if ... then ... else" triples are masked one at a time
// (see splitcondition): from just after the outer "then" the search finds the
// first "if", "then" and "else"; when they stand in that order with no "if" or
// "then" between that "then" and "else", it masks them and starts again from
// just after the outer "then"; otherwise it starts again past the earliest word
// found. Done literally that costs the depth squared times the length for a
// conditional nested in its then-parts.
//
// Seen as a sequence of words, a search starting at a run of "if"s succeeds
// exactly when the first word after the run is a "then" directly followed by an
// "else", and then masks the first "if" of the run with them; a search starting
// at a "then" or an "else" moves on by one word; and one with no "if" and no
// "then" after its start ends everything. So each round masks the earliest such
// run, and once there is none, the partner is the first "else" after the last
// "if" or "then" left. This follows that over a list of the words, keeping the
// "then"s that end such a run in a heap.
class PartnerSearch {
public:
    // The words of whole[after, end), from the words of the whole text.
    PartnerSearch(const Keywords& kw, std::size_t after, std::size_t end) {
        // The three lists merged by position.
        static constexpr std::size_t kLength[3] = {2, 4, 4};
        std::vector<std::size_t>::const_iterator at[3], stop[3];
        for (int k = 0; k < 3; ++k) {
            const auto& all = kw.at[k];
            at[k] = std::lower_bound(all.begin(), all.end(), after);
            stop[k] = end < kLength[k] ? at[k] : std::upper_bound(at[k], all.end(), end - kLength[k]);
        }
        std::vector<std::pair<std::size_t, std::uint8_t>> words;
        words.reserve(static_cast<std::size_t>((stop[0] - at[0]) + (stop[1] - at[1]) + (stop[2] - at[2])));
        while (true) {
            int k = -1;
            for (int c = 0; c < 3; ++c)
                if (at[c] != stop[c] && (k < 0 || *at[c] < *at[k])) k = c;
            if (k < 0) break;
            words.emplace_back(*at[k]++, static_cast<std::uint8_t>(k));
        }
        const int n = static_cast<int>(words.size());
        pos_.resize(n);
        kind_.resize(n);
        next_.resize(n);
        prev_.resize(n);
        for (int i = 0; i < n; ++i) {
            pos_[i] = words[i].first;
            kind_[i] = words[i].second;
            next_[i] = i + 1 < n ? i + 1 : -1;
            prev_[i] = i - 1;
        }
        head_ = n > 0 ? 0 : -1;
        tail_ = n - 1;
        for (int i = 0; i < n; ++i) consider(i);
    }

    std::size_t run() {
        while (!ready_.empty()) {
            const int t = ready_.top();
            ready_.pop();
            if (!endsRun(t)) continue;  // no longer so since it was noted
            int first = prev_[t];
            while (prev_[first] >= 0 && kind_[prev_[first]] == kIf) first = prev_[first];
            const int e = next_[t];
            const int sharing = next_[e];  // an "else" sharing the masked one's last letter
            remove(first);
            remove(t);
            remove(e);
            if (sharing >= 0 && kind_[sharing] == kElse && pos_[sharing] == pos_[e] + 3) remove(sharing);
        }
        int lastWord = tail_;
        while (lastWord >= 0 && kind_[lastWord] == kElse) lastWord = prev_[lastWord];
        for (int i = lastWord >= 0 ? next_[lastWord] : head_; i >= 0; i = next_[i])
            if (kind_[i] == kElse) return pos_[i];
        return npos;
    }

private:
    static constexpr std::uint8_t kIf = 0, kThen = 1, kElse = 2;

    // A "then" right after an "if" and right before an "else".
    bool endsRun(int t) const {
        return t >= 0 && kind_[t] == kThen && alive(t) && prev_[t] >= 0 && kind_[prev_[t]] == kIf && next_[t] >= 0 &&
               kind_[next_[t]] == kElse;
    }
    bool alive(int i) const { return prev_[i] != kRemoved; }
    void consider(int i) {
        if (endsRun(i)) ready_.push(i);
    }
    void remove(int i) {
        const int p = prev_[i], n = next_[i];
        (p >= 0 ? next_[p] : head_) = n;
        (n >= 0 ? prev_[n] : tail_) = p;
        prev_[i] = kRemoved;
        // Only the words next to a gap can start or stop ending a run.
        if (p >= 0) consider(p);
        if (n >= 0) consider(n);
    }

    static constexpr int kRemoved = -2;
    std::vector<std::size_t> pos_;
    std::vector<std::uint8_t> kind_;
    std::vector<int> next_, prev_;
    int head_ = -1, tail_ = -1;
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready_;
};

using SplitViews = std::tuple<std::string_view, std::string_view, std::string_view>;

// splitcondition without copying, on a text that stands at `offset` in the
// text whose words `kw` holds.
SplitViews splitConditionIn(std::size_t offset, std::string_view text, const Keywords& kw) {
    // 1. The condition's "if" is the last one before the first "then".
    const std::size_t thenPos = text.find("then");
    if (thenPos == npos || thenPos == 0) fail(kLogicalError);
    const std::size_t ifPos = text.rfind("if", thenPos - 1);
    if (ifPos == npos) fail(kLogicalError);
    const std::size_t after = thenPos + 4;

    // 2. An "else" before any "if" after that "then" is the partner. (An "else"
    // never overlaps an "if", so it is looked for only up to that "if".)
    // 3. Otherwise the then-part holds nested conditionals: from just after the
    // outer "then", find the first "if", "then" and "else"; when they stand in
    // that order with neither "if" nor "then" between that "then" and "else",
    // the triple is masked and the search starts again from just after the
    // outer "then"; otherwise it starts again one character past the earliest
    // word found when that is an "if", three past it otherwise. Once no "if"
    // and no "then" are left, the first "else" is the partner.
    std::size_t partner = npos;
    const std::size_t firstIf = text.find("if", after);
    const std::size_t firstElse = text.substr(0, firstIf).find("else", after);
    if (firstElse != npos) {
        partner = firstElse;
    } else if (firstIf != npos) {
        const std::size_t p = PartnerSearch(kw, offset + after, offset + text.size()).run();
        if (p != npos) partner = p - offset;
    }
    if (partner == npos) fail(kLogicalError);

    // 4. The parts are cut from the unmasked text, one outer pair of brackets removed.
    auto strip = [](std::string_view part) {
        if (part.size() >= 2 && part.front() == '(' && part.back() == ')') part = part.substr(1, part.size() - 2);
        return part;
    };
    return {text.substr(ifPos + 2, thenPos - ifPos - 2), strip(text.substr(after, partner - after)),
            strip(text.substr(partner + 4))};
}

}  // namespace

std::size_t conditionalWords(std::string_view text) {
    const Keywords kw(text);
    return kw.at[0].size() + kw.at[1].size() + kw.at[2].size();
}

std::tuple<std::string, std::string, std::string> LiteralEvaluator::splitcondition(
    std::string_view text) const {
    const Keywords kw(text);
    const auto [condition, thenPart, elsePart] = splitConditionIn(0, text, kw);
    return {std::string(condition), std::string(thenPart), std::string(elsePart)};
}

int LiteralEvaluator::haslogic(std::string_view text) const {
    int count = 0;
    for (const std::string_view k : {"and", "or", "xor"})
        for (std::size_t p = text.find(k); p != npos; p = text.find(k, p + 1)) ++count;
    return count;
}

bool LiteralEvaluator::evallogic(std::string_view text) const {
    bool result = false;
    bool first = true;
    std::string_view pending;  // the keyword before the current operand
    auto combine = [&](bool operand) {
        if (first) {
            result = operand;
            first = false;
        } else if (pending == "and") {
            result = result && operand;
        } else if (pending == "or") {
            result = result || operand;
        } else {
            result = result != operand;
        }
    };
    std::string_view rest = text;
    while (true) {
        std::size_t at = npos;
        std::string_view keyword;
        for (std::size_t i = 0; i < rest.size() && at == npos; ++i) {
            for (const std::string_view k : {"or", "and", "xor"}) {
                if (rest.substr(i, k.size()) == k) {
                    at = i;
                    keyword = k;
                    break;
                }
            }
        }
        if (at == npos) {
            combine(rest == "true");
            return result;
        }
        combine(rest.substr(0, at) == "true");
        pending = keyword;
        rest = rest.substr(at + keyword.size());
    }
}

bool LiteralEvaluator::evalrelation(std::string_view text) const {
    const std::size_t i = text.find_first_of("=<>");
    if (i == npos) fail(kRelationalError);
    std::size_t len = 1;
    if (i + 1 < text.size() && (text[i + 1] == '=' || text[i + 1] == '>')) len = 2;
    const std::string_view op = text.substr(i, len);
    const std::string_view left = text.substr(0, i);
    const std::string_view right = text.substr(i + len);
    if (left == "true" || left == "false") {
        if (op == "=") return left == right;
        if (op == "<>") return left != right;
        return false;
    }
    double l = 0, r = 0;
    try {
        l = evalarithmetic(left);
        r = evalarithmetic(right);
    } catch (const EvalFailure&) {
        fail(kRelationalError);
    }
    if (op == "=") return l == r;
    if (op == "<>") return l != r;
    if (op == "<") return l < r;
    if (op == ">") return l > r;
    if (op == "<=") return l <= r;
    if (op == ">=") return l >= r;
    return false;
}

bool LiteralEvaluator::decidecondition(std::string_view condition) const {
    const std::string text = evalmod(condition);
    std::string out;
    out.reserve(text.size());
    std::vector<std::size_t> opens;
    for (const char c : text) {
        if (c == '(') {
            opens.push_back(out.size());
            out += c;
            continue;
        }
        if (c != ')' || opens.empty()) {
            out += c;
            continue;
        }
        const std::size_t a = opens.back();
        opens.pop_back();
        const std::string inside = out.substr(a + 1);
        const bool negated = a >= 3 && out.compare(a - 3, 3, "not") == 0;
        out.resize(a);
        bool truth;
        if (haslogic(inside) > 0) {
            truth = evallogic(inside);
        } else if (inside == "true" || inside == "false") {
            truth = inside == "true";
        } else if (inside.find_first_of("=<>") != npos) {
            truth = evalrelation(inside);
        } else {
            const double x = evalarithmetic(inside);
            if (!applyfunction(a, out, x)) out += writeBack(x);
            continue;
        }
        if (negated) {
            out.resize(a - 3);
            out += word(!truth);
        } else {
            out += word(truth);
        }
    }
    if (!opens.empty()) fail(kBracketError);
    if (haslogic(out) > 0) out = word(evallogic(out));
    if (out.find_first_of("=<>") != npos) out = word(evalrelation(out));
    return out == "true";
}

double LiteralEvaluator::evaluate(std::string_view expression) const {
    const std::string whole = normalForm(expression);
    // Each part chosen is a piece of the whole text, so the conditionals are
    // taken apart without copying it.
    std::string_view text = whole;
    if (text.find("if(") != npos) {
        const Keywords kw(whole);
        if (kw.at[0].size() + kw.at[1].size() + kw.at[2].size() > kMaxConditionalWords) fail(kLogicalError);
        while (text.find("if(") != npos) {
            const std::size_t offset = static_cast<std::size_t>(text.data() - whole.data());
            const auto [condition, thenPart, elsePart] = splitConditionIn(offset, text, kw);
            text = decidecondition(condition) ? thenPart : elsePart;
        }
    }
    const std::string rest = evalBrackets(evalmod(text));
    return evalarithmetic(rest);
}

}  // namespace quelta::engine
