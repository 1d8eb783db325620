/*
 * Turns a text model into an XMILE document. The lines are normalised (blanks removed, lower case)
 * and split by their section headings into the time frame, constants, listed, intermediate and
 * state elements. Each formula is parsed into an expression tree by a recursive-descent parser and
 * printed back in XMILE syntax by EquationWriter. A state element becomes a stock whose change
 * rate is split into inflows and outflows when it is a plain sum of intermediate elements, and a
 * single flow otherwise. Approximations are collected as notes, any ParseError ends the run with a
 * message and ok left false, and positions, when given, add a view.
 */
#include "interchange/xmile_writer.h"
#include "stream/ascii.h"

#include <charconv>
#include <functional>
#include <cstring>
#include <set>

#include "interchange/expression_parser.h"
#include "engine/literal_evaluator.h"
#include "scheme/model_export.h"
#include "scheme/scheme.h"

namespace quelta::interchange {

namespace {

using Kind = Expr::Kind;

// Removes every blank and lowers ASCII letters, so headings, names and formulas compare in one
// form; e.g. "If (A > 0)" becomes "if(a>0)".
std::string normal(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c != ' ') out += stream::lowerAscii(c);
    }
    return out;
}

// These characters end a word in FormulaParser::primary; '.' and letters are not among them, so
// "x1.5" stays one word.
bool isOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')' || c == '=' || c == '<' || c == '>';
}

// The index of the bracket closing the one at `open`, or npos.
std::size_t closing(const std::string& s, std::size_t open) {
    // Counts brackets from `open`, which is expected to hold '('; for "(a(b))c" and open 0 it
    // returns 5.
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

std::string stripOuter(std::string s) {
    // Drops the outer pair only when its partner is the last character: "(a)+(b)" is kept as it
    // is, since the first ')' closes at index 2.
    if (s.size() >= 2 && s.front() == '(' && closing(s, 0) == s.size() - 1) return s.substr(1, s.size() - 2);
    return s;
}

// These are the only words FormulaParser accepts directly before '('; any other word followed by a
// bracket is a ParseError.
const std::set<std::string>& functionNames() {
    static const std::set<std::string> names{"abs", "arccos", "arcsin", "arctan", "cos",  "cotg", "exp", "int",
                                             "ln",  "log",    "sin",    "sqr",    "sqrt", "tg",   "trunc"};
    return names;
}

// Recursive descent over normalised formula text, binding loosest to tightest as sum, product,
// factor, primary. Bracket groups and function arguments are parsed by a fresh parser on the inner
// substring, so every nested parser must consume its whole text.
class FormulaParser {
public:
    explicit FormulaParser(std::string s) : s_(std::move(s)) {}

    // The whole string must be one sum, so leftover text such as the ')' in "a)" raises a
    // ParseError naming the first unread character.
    ExprPtr arithmetic() {
        ExprPtr e = sum();
        if (p_ != s_.size()) throw ParseError("unexpected '" + s_.substr(p_, 1) + "'");
        return e;
    }

private:
    bool at(char c) const { return p_ < s_.size() && s_[p_] == c; }

    ExprPtr sum() {
        ExprPtr e;
        // A leading sign wraps the first product, not just its first factor: "-a*b" becomes
        // -(a*b).
        if (at('-') || at('+')) {
            const char sign = s_[p_++];
            e = product();
            if (sign == '-') e = Expr::unary("-", e);
        } else {
            e = product();
        }
        // Left-associative: "a-b+c" builds ((a-b)+c), the shape flowTerms reads terms from in
        // order.
        while (at('+') || at('-')) {
            const std::string op(1, s_[p_++]);
            // "a+-b" and "a--b": the sign belongs to the next term.
            if (at('-') || at('+')) {
                const char sign = s_[p_++];
                ExprPtr t = product();
                e = Expr::binary(op, e, sign == '-' ? Expr::unary("-", t) : t);
                continue;
            }
            e = Expr::binary(op, e, product());
        }
        return e;
    }
    // Left-associative '*' and '/' over factors: "a/b*c" is ((a/b)*c).
    ExprPtr product() {
        ExprPtr e = factor();
        while (at('*') || at('/')) {
            const std::string op(1, s_[p_++]);
            e = Expr::binary(op, e, factor());
        }
        return e;
    }
    // Handles a sign in front of a factor, as in "a*-b": a minus becomes a unary node and a plus
    // is dropped.
    ExprPtr factor() {
        if (at('-')) {
            ++p_;
            return Expr::unary("-", primary());
        }
        if (at('+')) ++p_;
        return primary();
    }
    ExprPtr primary() {
        // A bracket group is parsed on its own, then checked for the "(a)mod(b)" form, whose
        // second group starts three characters after p_ ("mod" then '(').
        if (at('(')) {
            const std::size_t close = closing(s_, p_);
            if (close == std::string::npos) throw ParseError("unclosed bracket");
            ExprPtr inner = FormulaParser(s_.substr(p_ + 1, close - p_ - 1)).arithmetic();
            p_ = close + 1;
            if (s_.compare(p_, 4, "mod(") == 0) {
                // c2 is the partner of the '(' at p_+3, the one after "mod".
                const std::size_t c2 = closing(s_, p_ + 3);
                if (c2 == std::string::npos) throw ParseError("unclosed bracket");
                ExprPtr right = FormulaParser(s_.substr(p_ + 4, c2 - p_ - 4)).arithmetic();
                p_ = c2 + 1;
                return Expr::binary("mod", inner, right);
            }
            // Two groups side by side, as in "(a)(b)", have no operator between them.
            if (at('(')) throw ParseError("a bracket group directly after another");
            return inner;
        }
        // A word runs up to the next operator character and is a name, a number or a function
        // name.
        std::size_t e = p_;
        while (e < s_.size() && !isOperatorChar(s_[e])) ++e;
        std::string word = s_.substr(p_, e - p_);
        // A mantissa with "e" and a signed exponent: one number.
        const bool mantissa = !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.');
        // E.g. "1.5e-3": the scan stops at '-' with word "1.5e", then the digits after the sign
        // are taken in and e moves past them. Without digits the word stays "1.5e" and fails as a
        // number below.
        if (mantissa && word.back() == 'e' && e < s_.size() && (s_[e] == '+' || s_[e] == '-')) {
            std::size_t f = e + 1;
            while (f < s_.size() && std::isdigit(static_cast<unsigned char>(s_[f]))) ++f;
            if (f > e + 1) {
                word = s_.substr(p_, f - p_);
                e = f;
            }
        }
        if (word.empty()) throw ParseError("an operand is missing");
        p_ = e;
        // A word directly followed by '(' is a call with one argument, parsed by its own parser.
        if (at('(')) {
            if (!functionNames().count(word)) throw ParseError("unknown function '" + word + "'");
            const std::size_t close = closing(s_, p_);
            if (close == std::string::npos) throw ParseError("unclosed bracket");
            ExprPtr arg = FormulaParser(s_.substr(p_ + 1, close - p_ - 1)).arithmetic();
            p_ = close + 1;
            return Expr::call(word, {arg});
        }
        // Numbers go through std::from_chars and must use the whole word, so "2x" is a bad number,
        // not 2 times x.
        if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.') {
            double v = 0;
            std::string t = word[0] == '.' ? "0" + word : word;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) throw ParseError("bad number '" + word + "'");
            return Expr::number_(v);
        }
        // Anything else is a name, left in normal form; EquationWriter maps the time names.
        return Expr::name(word);
    }

    // s_ is the text this parser owns, and p_ is the index of the next unread character.
    std::string s_;
    std::size_t p_ = 0;
};

// Parses a conditional's condition, trying in order: logical words, then not(...), then a bracket
// pair around everything, then one comparison.
ExprPtr parseCondition(const std::string& text) {
    const std::string s = text;
    // Logical words at bracket depth 0, applied from left to right.
    int depth = 0;
    // Scans from the right and splits at the last logical word at depth 0, so the left part holds
    // the earlier ones: "(a>1)or(b>2)and(c>3)" becomes ((a>1 or b>2) and c>3). A word counts only
    // between ')' and '('.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == ')') ++depth;
        if (s[i] == '(') --depth;
        if (depth != 0) continue;
        for (const char* w : {"xor", "and", "or"}) {
            const std::size_t n = std::strlen(w);
            if (s.compare(i, n, w) == 0 && i > 0 && s[i - 1] == ')' && i + n < s.size() && s[i + n] == '(') {
                if (std::strcmp(w, "or") == 0 && i > 0 && s[i - 1] == 'x') continue;
                ExprPtr l = parseCondition(s.substr(0, i)), r = parseCondition(s.substr(i + n));
                // xor is rebuilt as (l or r) and not (l and r).
                if (std::strcmp(w, "xor") == 0)
                    return Expr::binary("and", Expr::binary("or", l, r), Expr::unary("not", Expr::binary("and", l, r)));
                return Expr::binary(w, l, r);
            }
        }
    }
    // not(...) applies only when its bracket closes at the very end; "not(a>1)and(b>2)" has
    // already been split above.
    if (s.rfind("not(", 0) == 0 && closing(s, 3) == s.size() - 1) return Expr::unary("not", parseCondition(s.substr(4, s.size() - 5)));
    if (!s.empty() && s[0] == '(' && closing(s, 0) == s.size() - 1) return parseCondition(s.substr(1, s.size() - 2));
    depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
        // The first '=', '<' or '>' at depth 0 is the comparison.
        if (depth != 0 || (s[i] != '=' && s[i] != '<' && s[i] != '>')) continue;
        std::string op(1, s[i]);
        // A second '=' or '>' joins it, giving "<=", ">=" or "<>"; "==", "=>" and ">>" are
        // refused, and a lone "=" stays an equality test.
        if (i + 1 < s.size() && (s[i + 1] == '=' || s[i + 1] == '>')) op += s[i + 1];
        if (op == "==" || op == "=>" || op == ">>") throw ParseError("the comparison " + op);
        return Expr::binary(op, FormulaParser(s.substr(0, i)).arithmetic(), FormulaParser(s.substr(i + op.size())).arithmetic());
    }
    // Reached for e.g. "a" alone, or a bracketed side "(a)" of a logical word.
    throw ParseError("a condition without a comparison");
}

// The "else" that partners the conditional's "then", from `from` on.
std::size_t partnerElse(const std::string& s, std::size_t from) {
    // pending counts the unbracketed conditionals opened after `from`; each takes the next else
    // before ours does.
    int depth = 0, pending = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
        if (depth != 0) continue;
        // At the 'i' of "if(" the depth has not changed yet, so only conditionals at depth 0 are
        // counted.
        if (s.compare(i, 3, "if(") == 0) ++pending;
        if (s.compare(i, 4, "else") == 0) {
            if (pending == 0) return i;
            --pending;
        }
    }
    return std::string::npos;
}

// A conditional is recognised only at the very start. E.g. for "if(a>0)then(1)else(2)", closing(s,
// 2) is 6, "then" fills 7 to 10, the condition is "a>0", partnerElse from 11 returns 14, and the
// branches "(1)" and "(2)" lose their brackets.
ExprPtr parseFormulaText(const std::string& s) {
    if (s.rfind("if(", 0) == 0) {
        const std::size_t close = closing(s, 2);
        if (close == std::string::npos || s.compare(close + 1, 4, "then") != 0) throw ParseError("a conditional without then");
        ExprPtr c = parseCondition(s.substr(3, close - 3));
        const std::size_t e = partnerElse(s, close + 5);
        if (e == std::string::npos) throw ParseError("a conditional without else");
        // stripOuter lets a bracketed branch that is itself a conditional start with "if(" again.
        ExprPtr a = parseFormulaText(stripOuter(s.substr(close + 5, e - close - 5)));
        ExprPtr b = parseFormulaText(stripOuter(s.substr(e + 4)));
        return Expr::ifThenElse(c, a, b);
    }
    // A conditional anywhere else, such as "1+if(...)", is refused.
    if (s.find("if(") != std::string::npos) throw ParseError("a conditional inside a formula");
    return FormulaParser(s).arithmetic();
}

// ---------------------------------------------------------------- XMILE text

std::string numberText(double v) {
    // std::to_chars without a format gives the shortest text that reads back as the same double,
    // e.g. "0.1" for 0.1 and "1e-07" for 1e-7.
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Escapes <, >, & and double quotes, enough for element text and the double-quoted attributes
// written here; apostrophes pass through.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Prints an expression tree in XMILE syntax, adding brackets only where the precedence levels
// require them. It pushes a note into *notes for each approximated form, and only when notes is
// set.
class EquationWriter {
public:
    std::vector<std::string>* notes = nullptr;

    // `parent` is the level of the enclosing operator and `right` marks its right operand. A child
    // at a lower level is bracketed; at an equal arithmetic level (5 and up) only a right child
    // is, so a-(b-c) keeps its brackets while (a-b)-c prints as a - b - c.
    std::string write(const ExprPtr& e, int parent = 0, bool right = false) {
        const int p = prec(e);
        std::string t = body(e);
        if (p < parent || (right && p == parent && p >= 5)) return "(" + t + ")";
        return t;
    }

private:
    // Higher binds tighter: conditionals 0, or 1, and 2, not 3, comparisons 4, + and - 5, *, / and
    // mod 6, unary minus 7, ^ 8, and numbers, names and calls 9.
    static int prec(const ExprPtr& e) {
        switch (e->kind) {
            case Kind::If: return 0;
            case Kind::Binary:
                if (e->text == "or") return 1;
                if (e->text == "and") return 2;
                if (e->text == "+" || e->text == "-") return 5;
                if (e->text == "*" || e->text == "/" || e->text == "mod") return 6;
                if (e->text == "^") return 8;
                return 4;
            case Kind::Unary: return e->text == "not" ? 3 : 7;
            default: return 9;
        }
    }

    std::string body(const ExprPtr& e) {
        switch (e->kind) {
            case Kind::Number: return numberText(e->number);
            case Kind::Name: {
                const std::string& n = e->text;
                if (n == "time") return "TIME";
                if (n == "timestep") return "DT";
                if (n == "starttime") return "STARTTIME";
                if (n == "endtime") return "STOPTIME";
                // runstep is rebuilt from the clock names and adds one note per occurrence.
                if (n == "runstep") {
                    if (notes) notes->push_back("runstep is written as (TIME - STARTTIME) / DT");
                    return "((TIME - STARTTIME) / DT)";
                }
                // Names that XMILE reads as words are quoted.
                static const std::set<std::string> words{"if", "then", "else", "and", "or", "not", "mod"};
                return words.count(n) ? "\"" + n + "\"" : n;
            }
            case Kind::Unary:
                // NOT's operand is written at level 3, so a comparison after it stays bare while
                // and/or is bracketed; unary minus brackets anything below ^, e.g. -(a + b).
                if (e->text == "not") return "NOT " + write(e->args[0], 3);
                return "-" + write(e->args[0], 8);
            case Kind::Binary: {
                const int p = prec(e);
                // mod prints as a function whose arguments are written at level 0, inside MOD's
                // own brackets.
                if (e->text == "mod") {
                    if (notes) notes->push_back("(a)mod(b) cuts its operands to whole numbers; it is written as MOD(a, b)");
                    return "MOD(" + write(e->args[0]) + ", " + write(e->args[1]) + ")";
                }
                std::string op = e->text;
                if (op == "and") op = "AND";
                if (op == "or") op = "OR";
                // Both sides of a comparison are written as if under + and -, so a nested
                // comparison gets brackets. On the right the equal-level rule also brackets a sum,
                // e.g. "a < (b + c)".
                const int lp = p == 4 ? 5 : p;  // comparisons: arithmetic on both sides
                return write(e->args[0], lp) + " " + op + " " + write(e->args[1], p == 4 ? 5 : p, true);
            }
            case Kind::Call: {
                const std::string& f = e->text;
                // x is the argument at level 0, for forms that put it inside a function's own
                // brackets.
                const std::string x = write(e->args[0]);
                // The base is written at level 9, so anything but a number, name or call is
                // bracketed: (a + b)^2.
                if (f == "sqr") return write(e->args[0], 9) + "^2";
                if (f == "tg") return "TAN(" + x + ")";
                if (f == "cotg") return "(COS(" + x + ") / SIN(" + x + "))";
                if (f == "log") return "LOG10(" + x + ")";
                // The language's own forms, which differ from ARCSIN and ARCCOS below 0 and at the ends.
                if (f == "arccos") return "ARCTAN(SQRT(1 - " + write(e->args[0], 6) + "*" + write(e->args[0], 6, true) + ") / " + write(e->args[0], 6, true) + ")";
                if (f == "arcsin") return "ARCTAN(" + write(e->args[0], 6) + " / SQRT(1 - " + write(e->args[0], 6) + "*" + write(e->args[0], 6, true) + "))";
                if (f == "int" || f == "trunc") {
                    if (notes) notes->push_back(f + " cuts toward zero; it is written with INT, which rounds down");
                    // Truncation toward zero is built from INT: for -2.5 the THEN branch gives
                    // -INT(2.5) = -2, and for 2.5 the ELSE branch gives 2.
                    return "(IF " + x + " < 0 THEN -INT(-(" + x + ")) ELSE INT(" + x + "))";
                }
                std::string u;
                // The remaining calls keep their name in upper case, e.g. sqrt(x) as SQRT(x) and
                // ln as LN.
                for (char c : f) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return u + "(" + x + ")";
            }
            case Kind::If:
                // The condition is written at level 0 and the branches at level 1, so a nested IF
                // in a branch is bracketed while an or is not.
                return "IF " + write(e->args[0]) + " THEN " + write(e->args[1], 1) + " ELSE " + write(e->args[2], 1);
            case Kind::Lookup: break;
        }
        return "0";
    }
};

// Holds the text model split into its parts, with formulas still as normalised text. It keeps the
// time frame, name/formula pairs per section, listed elements with their point text from the '/'
// on, and each state's initial value, rate name and rate formula.
struct ParsedModel {
    std::string start, stop, step;
    std::vector<std::pair<std::string, std::string>> constants, intermediates;
    std::vector<std::pair<std::string, std::string>> listed;
    struct State {
        std::string name, init, rateName, rate;
    };
    std::vector<State> states;
};

// Returns the text after the first '=', or an empty string when there is none.
std::string afterEquals(const std::string& l) {
    const auto eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

// The first three lines carry start, stop and step after '=', and the rest is read by section
// headings. At least 7 lines are required, and element lines lose their first three characters
// before name and formula are split.
ParsedModel parseLines(const std::vector<std::string>& raw) {
    std::vector<std::string> lines;
    for (const auto& l : raw) lines.push_back(normal(l));
    if (lines.size() < 7) throw ParseError("the text model is too short");
    ParsedModel m;
    m.start = afterEquals(lines[0]);
    m.stop = afterEquals(lines[1]);
    m.step = afterEquals(lines[2]);
    int section = -1;
    std::vector<std::string> stateLines;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "constant_elements") { section = 0; continue; }
        if (l == "listed_elements") { section = 1; continue; }
        if (l == "intermediate_elements") { section = 2; continue; }
        if (l == "state_elements") { section = 3; continue; }
        // State lines are collected here and read in pairs after the loop.
        if (section == 3) {
            stateLines.push_back(l);
            continue;
        }
        if (l.size() < 3) throw ParseError("a short element line");
        const std::string body = l.substr(3);
        if (section == 1) {
            // A listed element is split at "=/", keeping the text from the '/' on, e.g.
            // "/+++/0=1/5=2".
            const auto at = body.find("=/");
            if (at == std::string::npos) throw ParseError("a listed element without points");
            m.listed.push_back({body.substr(0, at), body.substr(at + 1)});
            continue;
        }
        const auto eq = body.find('=');
        if (eq == std::string::npos) throw ParseError("an element line without '='");
        (section == 0 ? m.constants : m.intermediates).push_back({body.substr(0, eq), body.substr(eq + 1)});
    }
    // Each state takes two lines: the first (3 characters dropped) as name=initial value, the
    // second (4 dropped) as rate name=rate. An unpaired last line is ignored.
    for (std::size_t k = 0; k + 1 < stateLines.size(); k += 2) {
        const std::string a = stateLines[k].size() >= 3 ? stateLines[k].substr(3) : "";
        const std::string b = stateLines[k + 1].size() >= 4 ? stateLines[k + 1].substr(4) : "";
        const auto ea = a.find('='), eb = b.find('=');
        if (ea == std::string::npos || eb == std::string::npos) throw ParseError("a state element line without '='");
        m.states.push_back({a.substr(0, ea), a.substr(ea + 1), b.substr(0, eb), b.substr(eb + 1)});
    }
    return m;
}

// The terms of a rate that is a plain sum of names: (name, +1/-1) in order.
bool flowTerms(const ExprPtr& e, std::vector<std::pair<std::string, int>>& out, int sign = 1) {
    // Accepts a name, a negated name as the first term only, or a left-nested chain of + and -
    // whose right operands are names. E.g. "-a+b-c" gives (a,-1), (b,+1), (c,-1), while "a-(b+c)"
    // fails because its right operand is a sum.
    if (e->kind == Kind::Name) {
        out.push_back({e->text, sign});
        return true;
    }
    if (e->kind == Kind::Unary && e->text == "-" && e->args[0]->kind == Kind::Name && out.empty()) {
        out.push_back({e->args[0]->text, -sign});
        return true;
    }
    if (e->kind == Kind::Binary && (e->text == "+" || e->text == "-")) {
        if (!flowTerms(e->args[0], out, sign)) return false;
        const ExprPtr& r = e->args[1];
        if (r->kind != Kind::Name) return false;
        out.push_back({r->text, e->text == "-" ? -sign : sign});
        return true;
    }
    return false;
}

}  // namespace

// The formula is normalised before parsing, so blanks and letter case do not matter.
ExprPtr parseModelFormula(const std::string& formula) { return parseFormulaText(normal(formula)); }

XmileOutput writeXmile(const std::vector<std::string>& lines, const std::map<std::string, Point>& positions,
                       const std::string& modelName) {
    // ok stays false and xml stays empty unless every step succeeds; notes gathered before a
    // failure remain in the result.
    XmileOutput out;
    ParsedModel m;
    try {
        m = parseLines(lines);
    } catch (const ParseError& e) {
        out.message = std::string("The model cannot be written as XMILE: ") + e.what();
        return out;
    }
    EquationWriter w;
    // The writer pushes its notes straight into the result.
    w.notes = &out.notes;
    std::set<std::string> intermediates;
    for (const auto& [n, f] : m.intermediates) intermediates.insert(n);
    std::string vars;
    std::string view;
    std::set<std::string> flows;  // intermediates written as flows
    struct Stock {
        std::string name, init;
        std::vector<std::string> in, out;
    };
    std::vector<Stock> stocks;
    std::vector<std::pair<std::string, std::string>> extraFlows;  // rate name, equation
    // Parses and prints one formula, prefixing any ParseError with the element it belongs to.
    auto eqn = [&](const std::string& owner, const std::string& formula) {
        try {
            return w.write(parseModelFormula(formula));
        } catch (const ParseError& e) {
            throw ParseError("the formula of " + owner + ": " + e.what());
        }
    };
    try {
        for (const auto& s : m.states) {
            Stock st{s.name, eqn(s.name, s.init), {}, {}};
            std::vector<std::pair<std::string, int>> terms;
            // The rate is parsed here without eqn, so an error in it carries no element name.
            const ExprPtr rate = parseModelFormula(s.rate);
            // Inflows first, then outflows, as XMILE sums them; otherwise one flow.
            bool split = flowTerms(rate, terms);
            bool seenOut = false;
            std::set<std::string> seen;
            for (const auto& [n, sign] : terms) {
                // The split holds only if every term names an intermediate element, none repeats,
                // and no inflow follows an outflow. "a+c-b" gives inflows a and c and outflow b,
                // while "a-b+c" stays one flow.
                if (!intermediates.count(n) || seen.count(n) || (sign > 0 && seenOut)) split = false;
                seen.insert(n);
                seenOut = seenOut || sign < 0;
            }
            if (split) {
                for (const auto& [n, sign] : terms) {
                    (sign > 0 ? st.in : st.out).push_back(n);
                    flows.insert(n);
                }
            } else {
                // Otherwise the whole rate becomes one flow named after the rate, attached as an
                // inflow, with the rate formula as its equation.
                extraFlows.push_back({s.rateName, eqn(s.rateName, s.rate)});
                st.in.push_back(s.rateName);
            }
            stocks.push_back(st);
        }
        // Adds one view entry for a name present in positions; names without a position are left
        // out of the view.
        auto position = [&](const std::string& name, const char* kind) {
            const auto it = positions.find(name);
            if (it == positions.end()) return;
            view += std::string("            <") + kind + " name=\"" + xmlEscape(name) + "\" x=\"" + numberText(it->second.x) +
                    "\" y=\"" + numberText(it->second.y) + "\"/>\n";
        };
        // Variables are written in a fixed order: stocks, rate flows, intermediates, constants,
        // then listed elements. The view follows the same order, and the rate flows from
        // extraFlows get no view entry.
        for (const auto& st : stocks) {
            vars += "            <stock name=\"" + xmlEscape(st.name) + "\">\n                <eqn>" + xmlEscape(st.init) + "</eqn>\n";
            for (const auto& f : st.in) vars += "                <inflow>" + xmlEscape(f) + "</inflow>\n";
            for (const auto& f : st.out) vars += "                <outflow>" + xmlEscape(f) + "</outflow>\n";
            vars += "            </stock>\n";
            position(st.name, "stock");
        }
        for (const auto& [n, f] : extraFlows)
            vars += "            <flow name=\"" + xmlEscape(n) + "\">\n                <eqn>" + xmlEscape(f) + "</eqn>\n            </flow>\n";
        for (const auto& [n, f] : m.intermediates) {
            // An intermediate used as a split flow is written as a flow, and the others as
            // auxiliaries.
            const char* kind = flows.count(n) ? "flow" : "aux";
            vars += std::string("            <") + kind + " name=\"" + xmlEscape(n) + "\">\n                <eqn>" +
                    xmlEscape(eqn(n, f)) + "</eqn>\n            </" + kind + ">\n";
            position(n, kind);
        }
        std::set<std::string> listedNames;
        for (const auto& [n, text] : m.listed) listedNames.insert(n);
        for (const auto& [n, f] : m.constants) {
            // A constant is computed once, at the start: one that reads the time
            // or a listed element is the value of its formula at the start.
            std::set<std::string> names;
            std::function<void(const ExprPtr&)> walk = [&](const ExprPtr& e) {
                if (e->kind == Kind::Name) names.insert(e->text);
                for (const auto& a : e->args) walk(a);
            };
            walk(parseModelFormula(f));
            // E.g. a constant "2*time" is written as INIT(2 * TIME).
            bool atStart = names.count("time") > 0;
            for (const auto& l : listedNames) atStart = atStart || names.count(l) > 0;
            const std::string body = eqn(n, f);
            vars += "            <aux name=\"" + xmlEscape(n) + "\">\n                <eqn>" +
                    xmlEscape(atStart ? "INIT(" + body + ")" : body) + "</eqn>\n            </aux>\n";
            position(n, "aux");
        }
        for (const auto& [n, text] : m.listed) {
            // "/+-+/t=v/t=v..."
            if (text.size() < 4) throw ParseError("the listed element " + n + " has no points");
            // The three characters after the first '/' choose the graphical function's type, and
            // each later "/x=y" adds one point.
            const std::string code = text.substr(1, 3);
            std::string xs, ys;
            std::size_t p = 4;
            while (p < text.size() && text[p] == '/') {
                const auto eq = text.find('=', p);
                const auto next = text.find('/', p + 1);
                // Each point's '=' must come before the next '/'.
                if (eq == std::string::npos || (next != std::string::npos && eq > next)) throw ParseError("a bad point of " + n);
                xs += (xs.empty() ? "" : ",") + text.substr(p + 1, eq - p - 1);
                ys += (ys.empty() ? "" : ",") + text.substr(eq + 1, (next == std::string::npos ? text.size() : next) - eq - 1);
                p = next == std::string::npos ? text.size() : next;
            }
            // Only "+++" is written as extrapolate, and every other code as continuous, with a
            // note that differs for "-+-".
            const char* type = code == "+++" ? "extrapolate" : "continuous";
            if (code != "+++" && code != "-+-")
                out.notes.push_back("the listed element " + n + " with the switches " + code +
                                    " is written as a continuous graphical function");
            else if (code == "-+-")
                out.notes.push_back("the listed element " + n +
                                    " is 0 outside its points; as a graphical function it keeps its end values there");
            // The graphical function is looked up with TIME as its input.
            vars += "            <aux name=\"" + xmlEscape(n) + "\">\n                <eqn>TIME</eqn>\n                <gf type=\"" +
                    type + "\">\n                    <xpts>" + xs + "</xpts>\n                    <ypts>" + ys +
                    "</ypts>\n                </gf>\n            </aux>\n";
            position(n, "aux");
        }
    } catch (const ParseError& e) {
        out.message = std::string("The model cannot be written as XMILE: ") + e.what();
        return out;
    }
    // The time frame is copied in its normal form, and the simulation method is Euler.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<xmile version=\"1.0\" xmlns=\"http://docs.oasis-open.org/xmile/ns/XMILE/v1.0\">\n"
                      "    <header>\n        <vendor>Quelta Studio</vendor>\n        <name>" +
                      xmlEscape(modelName) +
                      "</name>\n        <product version=\"0.1\">Quelta Studio</product>\n    </header>\n"
                      "    <sim_specs method=\"Euler\">\n        <start>" +
                      xmlEscape(m.start) + "</start>\n        <stop>" + xmlEscape(m.stop) + "</stop>\n        <dt>" +
                      xmlEscape(m.step) + "</dt>\n    </sim_specs>\n    <model>\n        <variables>\n" + vars +
                      "        </variables>\n";
    // The views block appears only when at least one element had a position.
    if (!view.empty()) xml += "        <views>\n            <view>\n" + view + "            </view>\n        </views>\n";
    xml += "    </model>\n</xmile>\n";
    out.xml = xml;
    out.ok = true;
    return out;
}

XmileOutput writeSchemeXmile(const scheme::Scheme& s, const std::string& start, const std::string& end,
                             const std::string& step, const std::string& modelName) {
    // Positions are keyed by the normal form of each element's name; for duplicate names the last
    // element wins.
    std::map<std::string, Point> positions;
    for (const auto& e : s.Elements)
        positions[engine::normalForm(e.VarName)] = Point{static_cast<double>(e.CenterX), static_cast<double>(e.CenterY)};
    // The scheme's exported lines are read back through writeXmile with the default number format.
    return writeXmile(scheme::exportLines(s, start, end, step, engine::NumberFormat{}), positions, modelName);
}

}  // namespace quelta::interchange
