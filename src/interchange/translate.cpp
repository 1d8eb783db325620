// The translation of a model description into the model language.
//
// The model language evaluates a conditional only as a whole formula (or a
// whole branch), reads constants once before the states' initial values, and
// those before any intermediate element. So the translation works in steps:
// every equation is rewritten into the language's own forms (builtins become
// conditionals, functions and state elements of their own); constants are
// found; initial values get the formulas they depend on written into them;
// conditionals that stand inside formulas move into helper elements; and the
// elements are written in an order in which each comes after what it names.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <cstring>

#include "interchange/import.h"
#include "stream/ascii.h"

namespace quelta::interchange {

namespace {

// The four operators of a value known before the run; false for any other
// operator and for a division by zero.
bool arithmetic(const std::string& op, double a, double b, double& out) {
    // A division by zero returns false, so the callers treat the value as not known before the
    // run. Example: "/" with 6 and 0 gives false, not infinity.
    if (op == "+") out = a + b;
    else if (op == "-") out = a - b;
    else if (op == "*") out = a * b;
    else if (op == "/" && b != 0) out = a / b;
    else return false;
    return true;
}

using Kind = Expr::Kind;

// Reserved keys of the builtin variables (never a source name's key: those
// hold no '@').
const std::string kTime = "@time", kDt = "@timestep", kStart = "@starttime", kStop = "@endtime";

// Thrown by refuse() and by the later steps. run() catches it per variable while rewriting, and
// once around the later steps, and turns each one into a "Refused:" line.
struct Refused {
    std::string construct;
    std::string text;
};

// One element of the output: a source variable or a helper added by the translation. A state uses
// init and rate, a listed element uses table, and any other uses expr. key is the source name's
// key or a helper key; name and rateName are set later by nameElements().
struct Node {
    std::string key;
    std::string display;
    std::string origin;    // the source variable it belongs to (display)
    std::string location;
    bool state = false;
    bool listed = false;
    bool helper = false;
    bool initHelper = false;  // computed once at the start, from an initial value
    bool constant = false;
    ExprPtr expr;          // value (intermediate / constant)
    ExprPtr init, rate;    // state
    ExprPtr activeInit;    // ACTIVE INITIAL: the value used while initialising
    GraphicalFunction table;  // listed
    std::optional<Point> position;
    std::string name, rateName;
};

// Example "if then  else" becomes "IF_THEN__ELSE" and then "IF_THEN_ELSE". Only blanks become '_';
// other characters are upper-cased.
std::string upperKey(const std::string& f) {
    std::string out;
    for (char c : f) out += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Runs of '_' as one (names such as "IF THEN  ELSE").
    std::string r;
    for (char c : out)
        if (!(c == '_' && !r.empty() && r.back() == '_')) r += c;
    return r;
}

// Declared early because rewriteCall() prints an order's start value with it.
std::string numberText(double v);
ExprPtr num(double v) { return Expr::number_(v); }
ExprPtr nameRef(const std::string& key) { return Expr::name(key); }
ExprPtr bin(const char* op, ExprPtr a, ExprPtr b) { return Expr::binary(op, std::move(a), std::move(b)); }
ExprPtr neg(ExprPtr a) { return Expr::unary("-", std::move(a)); }
ExprPtr fn(const char* f, ExprPtr a) { return Expr::call(f, {std::move(a)}); }
ExprPtr iff(ExprPtr c, ExprPtr a, ExprPtr b) { return Expr::ifThenElse(std::move(c), std::move(a), std::move(b)); }

// Comparisons, "and", "or" and "not" already are truth values. Anything else is a number, and
// condition() compares it with 0.
bool isBoolean(const ExprPtr& e) {
    if (e->kind == Kind::Unary) return e->text == "not";
    if (e->kind != Kind::Binary) return false;
    static const std::set<std::string> ops{"=", "<>", "<", ">", "<=", ">=", "and", "or"};
    return ops.count(e->text) > 0;
}

// One translation per object. run() fills nodes_ from the description and then passes through
// rewriting, classification, inlining of initial values, hoisting, naming, ordering and writing.
// The member state carries from each step to the next.
class Translator {
public:
    explicit Translator(const ModelDescription& m) : m_(m) {}

    ImportResult run();

private:
    // --- report
    void note(const std::string& kind, const std::string& text) { findings_.push_back(kind + ": " + text); }

    // --- nodes
    Node& addNode(const std::string& key) {
        // push_back may move the vector, so any Node& or Node* held across this call becomes
        // invalid. That is why helper() and the rewrite loop fetch the current node again.
        index_[key] = nodes_.size();
        nodes_.push_back(Node{});
        nodes_.back().key = key;
        return nodes_.back();
    }
    Node* find(const std::string& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &nodes_[it->second];
    }
    // Example: if "x_smooth" is taken, this tries "x_smooth_2", then "x_smooth_3". Source keys are
    // avoided too, so a helper never takes the key of a lookup or of a variable whose node comes
    // later.
    std::string freshKey(const std::string& base) {
        std::string k = base;
        for (int i = 2; index_.count(k) || sourceKeys_.count(k); ++i) k = base + "_" + std::to_string(i);
        return k;
    }
    // A helper element that belongs to the variable being rewritten.
    std::string helper(const std::string& suffix, ExprPtr expr, bool state = false) {
        // The helper's key derives from the variable being rewritten, so current_ and currentKey_
        // must be set before any rewrite.
        const std::string key = freshKey(current_->key + "_" + suffix);
        const std::string origin = current_->display, location = current_->location;
        Node& n = addNode(key);
        n.display = key;
        n.origin = origin;
        n.location = location;
        n.helper = true;
        n.state = state;
        n.expr = std::move(expr);
        current_ = &nodes_[index_[currentKey_]];  // the vector may have moved
        return key;
    }

    [[noreturn]] void refuse(const std::string& construct, const std::string& text) {
        throw Refused{construct, text};
    }

    // --- rewriting into the language's forms
    ExprPtr rewrite(const ExprPtr& e);
    ExprPtr rewriteCall(const ExprPtr& e);
    ExprPtr rewriteName(const std::string& name);
    ExprPtr applyTable(const GraphicalFunction& gf, ExprPtr input, const std::string& what);
    ExprPtr piecewise(const GraphicalFunction& gf, const ExprPtr& x);
    ExprPtr floorOf(ExprPtr x);
    ExprPtr power(ExprPtr a, ExprPtr b);
    ExprPtr stateOf(const std::string& suffix, ExprPtr init, ExprPtr rate);
    ExprPtr smooth(ExprPtr input, ExprPtr delay, ExprPtr init, int order);
    ExprPtr delay(ExprPtr input, ExprPtr delay, ExprPtr init, int order);
    ExprPtr condition(const ExprPtr& e);  // a value used as a truth value
    bool valueAtStart(const ExprPtr& e, double& out, int depth, bool timed = true) const;

    // --- later steps
    void classify();
    ExprPtr inlineInit(const ExprPtr& e, std::set<std::string>& visiting);
    ExprPtr hoist(const ExprPtr& e, bool root, const std::string& owner, bool init);
    ExprPtr hoistCondition(const ExprPtr& e, const std::string& owner, bool init);
    void nameElements();
    std::string write(const ExprPtr& e);
    std::string writeCondition(const ExprPtr& e);
    std::vector<std::size_t> order(std::vector<std::size_t> items, const std::function<ExprPtr(const Node&)>& of,
                                   const char* what);
    void mentions(const ExprPtr& e, std::set<std::string>& out) const;

    // sourceKeys_ holds the key of every source variable, lookups included. tables_ holds each
    // variable with a graphical function, and lookups_ holds those that have no node. expansions_
    // counts each kind of rewrite for the report. guards_ is the stack of enclosing branch
    // conditions during hoist().
    const ModelDescription& m_;
    std::vector<Node> nodes_;
    std::map<std::string, std::size_t> index_;
    std::set<std::string> sourceKeys_;
    std::map<std::string, const Variable*> lookups_;  // lookup tables that are no variables
    std::map<std::string, const Variable*> tables_;   // every graphical function, called by name
    Node* current_ = nullptr;
    std::string currentKey_;
    std::vector<std::string> findings_;
    std::map<std::string, int> expansions_;
    std::vector<ExprPtr> guards_;
    double start_ = 0, dt_ = 1;  // the time frame, for values at the start  // conditions of the branches hoist() is in
};

// ---------------------------------------------------------------- rewriting

ExprPtr Translator::rewriteName(const std::string& name) {
    // "time" always means the builtin, even if a variable has that key. Any other model variable
    // comes before the builtins, so a .mdl control variable such as "TIME STEP" is read as its own
    // element. The builtins apply only to names the model does not define.
    const std::string key = nameKey(name);
    if (key == "time") return nameRef(kTime);
    if (find(key) && !lookups_.count(key)) return nameRef(key);
    if (key == "dt" || key == "time_step") return nameRef(kDt);
    if (key == "starttime" || key == "initial_time") return nameRef(kStart);
    if (key == "stoptime" || key == "final_time") return nameRef(kStop);
    if (key == "pi") return num(3.14159265358979323846);
    if (lookups_.count(key)) refuse("lookups", "the lookup '" + displayName(name) + "' is used without an input");
    refuse("unknown names", "the name '" + displayName(name) + "' is not a variable of the model");
}

// Example: x = -2.5 gives int -2; since -2.5 < -2, the result is -3. For x = 2.5 the result is
// int, which is 2. The argument is written three times.
ExprPtr Translator::floorOf(ExprPtr x) {
    // int() cuts toward zero; one below it for negative fractions.
    ++expansions_["INT (floor) as a conditional"];
    return iff(bin("<", x, fn("int", x)), bin("-", fn("int", x), num(1)), fn("int", x));
}

ExprPtr Translator::power(ExprPtr a, ExprPtr b) {
    // A negated number exponent is folded into a number, so x^-2 takes the whole-exponent path.
    if (b->kind == Kind::Unary && b->text == "-" && b->args[0]->kind == Kind::Number) b = num(-b->args[0]->number);
    if (b->kind == Kind::Number) {
        const double n = b->number;
        // Example: a^3 becomes a*a*a, a^-2 becomes 1/sqr(a), and a^0 becomes 1.
        if (n == std::floor(n) && std::fabs(n) <= 16) {
            const int k = static_cast<int>(std::fabs(n));
            ExprPtr p;
            if (k == 0) p = num(1);
            else if (k == 2) p = fn("sqr", a);
            else {
                p = a;
                for (int i = 1; i < k; ++i) p = bin("*", p, a);
            }
            ++expansions_["^ with a whole exponent as products"];
            return n < 0 ? bin("/", num(1), p) : p;
        }
        if (n == 0.5) {
            ++expansions_["^ 0.5 as sqrt"];
            return fn("sqrt", a);
        }
    }
    // Whole exponents up to 1e15 in size are taken through exp and ln of |a|. The sign is set by
    // whether the exponent is odd. Example: a = -2, b = 17 gives magnitude exp(17·ln 2) = 131072,
    // and then -131072.
    if (b->kind == Kind::Number && b->number == std::floor(b->number) && std::fabs(b->number) < 1e15) {
        // A large whole exponent: through the magnitude, the sign kept for odd powers.
        ++expansions_["^ with a large whole exponent as exp(b*ln(|a|))"];
        // The base goes into a helper element, because it is written several times below.
        if (a->kind != Kind::Name && a->kind != Kind::Number) a = nameRef(helper("base", a));
        ExprPtr mag = fn("exp", bin("*", b, fn("ln", fn("abs", a))));
        if (std::fmod(b->number, 2.0) != 0) mag = iff(bin("<", a, num(0)), bin("-", num(0), mag), mag);
        return iff(bin("=", a, num(0)), b->number > 0 ? num(0) : bin("/", num(1), a), mag);
    }
    // A fractional constant exponent gives 0 for a zero base and exp(b·ln a) otherwise.
    if (b->kind == Kind::Number) {
        ++expansions_["^ as exp(b*ln(a)) (a conditional for a = 0)"];
        return iff(bin("=", a, num(0)), num(0), fn("exp", bin("*", b, fn("ln", a))));
    }
    // An exponent known only when the model runs: a negative base is taken
    // to a whole power through its magnitude, as pow() does.
    ++expansions_["^ as exp(b*ln(a)) (conditionals for a <= 0)"];
    // Both operands become names through helper elements, because each is repeated several times
    // in the conditionals below.
    if (a->kind != Kind::Name && a->kind != Kind::Number) a = nameRef(helper("base", a));
    if (b->kind != Kind::Name) b = nameRef(helper("exponent", b));
    // 0-x rather than -x: the evaluator reads no sign before a function's argument or a conditional's branch.
    ExprPtr byMagnitude = fn("exp", bin("*", b, fn("ln", bin("-", num(0), a))));
    // For a negative base with a whole exponent, the exponent is tested for evenness as int(b/2)*2
    // = b. Example: a = -2, b = 3 gives int(1.5)*2 = 2 ≠ 3, so the result is -exp(3·ln 2) = -8.
    ExprPtr negative = iff(bin("=", fn("int", b), b),
                           iff(bin("=", bin("*", fn("int", bin("/", b, num(2))), num(2)), b), byMagnitude,
                               bin("-", num(0), byMagnitude)),
                           fn("exp", bin("*", b, fn("ln", a))));
    // A zero base gives 1 for exponent 0 and 0 otherwise.
    return iff(bin(">", a, num(0)), fn("exp", bin("*", b, fn("ln", a))),
               iff(bin("=", a, num(0)), iff(bin("=", b, num(0)), num(1), num(0)), negative));
}

// Adds a state helper with the given initial value and rate. INITIAL passes rate 0, so the state
// holds its start value.
ExprPtr Translator::stateOf(const std::string& suffix, ExprPtr init, ExprPtr rate) {
    const std::string key = helper(suffix, nullptr, true);
    Node& n = *find(key);
    n.init = std::move(init);
    n.rate = std::move(rate);
    return nameRef(key);
}

// A chain of `order` first-order stages, each with time delay/order, all starting at init.
// Example: SMOOTH3(x, 6) makes three stages with time 2. Each stage's rate is (input − stage)/2,
// and each feeds the next; the last stage is the result.
ExprPtr Translator::smooth(ExprPtr input, ExprPtr delay, ExprPtr init, int order) {
    if (!init) init = input;
    ExprPtr stage = order == 1 ? delay : bin("/", delay, num(order));
    ExprPtr in = input;
    ExprPtr last;
    for (int i = 1; i <= order; ++i) {
        // The stage's key is known before its rate, which names the stage itself.
        const std::string key = helper(order == 1 ? "smooth" : "smooth" + std::to_string(i), nullptr, true);
        Node& n = *find(key);
        n.init = init;
        n.rate = bin("/", bin("-", in, nameRef(key)), stage);
        in = nameRef(key);
        last = in;
    }
    return last;
}

// Each stage holds material, starting at init·stageTime, so its outflow stage/stageTime equals
// init at the start. Example: DELAY3(x, 6, 10) gives stage time 2, stages starting at 20 and
// outflows of 10. Each rate is inflow minus outflow, and the last outflow is the result.
ExprPtr Translator::delay(ExprPtr input, ExprPtr delayTime, ExprPtr init, int order) {
    if (!init) init = input;
    ExprPtr stage = order == 1 ? delayTime : bin("/", delayTime, num(order));
    ExprPtr in = input;
    ExprPtr out;
    for (int i = 1; i <= order; ++i) {
        const std::string key = helper(order == 1 ? "delay" : "delay" + std::to_string(i), nullptr, true);
        Node& n = *find(key);
        n.init = bin("*", init, stage);
        out = bin("/", nameRef(key), stage);
        n.rate = bin("-", in, out);
        in = out;
    }
    return out;
}

// Reads the source tree, not the rewritten one. It accepts numbers, start-time names (only when
// timed is set), unsubscripted auxiliaries without a table, unary minus, the four operators, and
// STEP, MIN and MAX of two values. Depth 50 stops cycles between auxiliaries. With timed false,
// time and STEP count as unknown.
bool Translator::valueAtStart(const ExprPtr& e, double& out, int depth, bool timed) const {
    if (!e || depth > 50) return false;
    double a = 0, b = 0;
    switch (e->kind) {
        case Kind::Number: out = e->number; return true;
        case Kind::Name: {
            const std::string key = nameKey(e->text);
            if (timed && (key == "time" || key == "initial_time" || key == "starttime")) {
                out = start_;
                return true;
            }
            for (const auto& v : m_.variables)
                if (nameKey(v.name) == key && v.kind == VariableKind::Aux && !v.gf && e->args.empty())
                    return valueAtStart(v.eqn, out, depth + 1, timed);
            return false;
        }
        case Kind::Unary:
            if (e->text != "-" || !valueAtStart(e->args[0], a, depth + 1, timed)) return false;
            out = -a;
            return true;
        case Kind::Binary:
            if (!valueAtStart(e->args[0], a, depth + 1, timed) || !valueAtStart(e->args[1], b, depth + 1, timed)) return false;
            return arithmetic(e->text, a, b, out);
        case Kind::Call: {
            const std::string f = upperKey(e->text);
            if (e->args.size() != 2 || !valueAtStart(e->args[0], a, depth + 1, timed) || !valueAtStart(e->args[1], b, depth + 1, timed))
                return false;
            if (f == "STEP" && !timed) return false;
            // Example: start 0, dt 1, STEP(5, 0): since 0 + 0.5 > 0, the value is 5.
            if (f == "STEP") out = start_ + dt_ / 2 > b ? a : 0;  // as the translated STEP reads it
            else if (f == "MIN") out = std::min(a, b);
            else if (f == "MAX") out = std::max(a, b);
            else return false;
            return true;
        }
        default: return false;
    }
}

ExprPtr Translator::condition(const ExprPtr& e) {
    return isBoolean(e) ? e : bin("<>", e, num(0));
}

// Builds nested conditionals from the last segment back to the first. Continuous holds the end
// values outside the points, and Extrapolate extends the first and last lines. Example with points
// (0,0) and (10,100): x = 4 gives 0 + 4·100/10 = 40, and x = 15 gives 100.
ExprPtr Translator::piecewise(const GraphicalFunction& gf, const ExprPtr& x) {
    const auto& p = gf.points;
    // A single point is a constant.
    if (p.size() == 1) return num(p[0].y);
    auto segment = [&](std::size_t i) {  // the line through points i and i+1
        if (p[i + 1].x == p[i].x) return num(p[i + 1].y);
        return bin("+", num(p[i].y),
                   bin("/", bin("*", bin("-", x, num(p[i].x)), num(p[i + 1].y - p[i].y)), num(p[i + 1].x - p[i].x)));
    };
    const bool extrapolate = gf.type == GraphicalFunction::Type::Extrapolate;
    // Discrete gives a step: y[i] while x is below x[i+1]. Example with points (0,1), (5,2),
    // (10,3): x = 7 gives 2, and x = 12 gives 3.
    if (gf.type == GraphicalFunction::Type::Discrete) {
        ExprPtr e = num(p.back().y);
        for (std::size_t i = p.size() - 1; i-- > 0;) e = iff(bin("<", x, num(p[i + 1].x)), num(p[i].y), e);
        return e;
    }
    ExprPtr e = extrapolate ? segment(p.size() - 2) : num(p.back().y);
    for (std::size_t i = p.size() - 1; i-- > 0;) {
        // Points with equal x (a vertical jump) add no segment; segment() returns the right-hand y
        // for them.
        if (p[i + 1].x == p[i].x) continue;
        e = iff(bin("<=", x, num(p[i + 1].x)), segment(i), e);
    }
    return iff(bin("<=", x, num(p[0].x)), extrapolate ? segment(0) : num(p[0].y), e);
}

// Equal x values are allowed, but falling x values are refused. The table is copied so the
// caller's stays as it is.
ExprPtr Translator::applyTable(const GraphicalFunction& gfIn, ExprPtr input, const std::string& what) {
    GraphicalFunction gf = gfIn;
    if (gf.points.empty()) refuse("lookups", "the lookup '" + what + "' has no points");
    for (std::size_t i = 1; i < gf.points.size(); ++i)
        if (gf.points[i].x < gf.points[i - 1].x) refuse("lookups", "the points of '" + what + "' are not in order");
    // A continuous or extrapolating table of time with at least two points becomes a listed
    // element of its own, not a conditional.
    if (input->kind == Kind::Name && input->text == kTime && gf.type != GraphicalFunction::Type::Discrete &&
        gf.points.size() >= 2) {
        ++expansions_["graphical function of time as a listed element"];
        const std::string key = helper("table", nullptr);
        Node& n = *find(key);
        n.listed = true;
        n.table = gf;
        return nameRef(key);
    }
    // A compound input goes into a helper, because piecewise() repeats it in every condition.
    if (input->kind != Kind::Name && input->kind != Kind::Number) input = nameRef(helper("input", input));
    ++expansions_["graphical function as a piecewise-linear conditional"];
    return piecewise(gf, input);
}

// Maps a source tree into the language's forms. Names resolve to keys, "not", "and" and "or" get
// truth-valued operands, and "^" and "mod" are expanded. Any other binary operator is kept as it
// is.
ExprPtr Translator::rewrite(const ExprPtr& e) {
    // A damaged file can leave a variable or an operand without an equation.
    if (!e) refuse("empty equation", "a value is missing");
    switch (e->kind) {
        case Kind::Number: return e;
        case Kind::Name: return rewriteName(e->text);
        case Kind::Lookup: refuse("lookups", "a lookup table stands where a value is expected");
        case Kind::If: return iff(condition(rewrite(e->args[0])), rewrite(e->args[1]), rewrite(e->args[2]));
        case Kind::Unary: {
            ExprPtr a = rewrite(e->args[0]);
            if (e->text == "not") return Expr::unary("not", condition(a));
            return neg(a);
        }
        case Kind::Binary: {
            ExprPtr a = rewrite(e->args[0]), b = rewrite(e->args[1]);
            const std::string& op = e->text;
            if (op == "and" || op == "or") return Expr::binary(op, condition(a), condition(b));
            if (op == "^") return power(a, b);
            if (op == "mod") {
                ++expansions_["MOD as a floored remainder"];
                // Example: a = -7, b = 3 gives floor(-2.33) = -3, and -7 - 3·(-3) = 2.
                return bin("-", a, bin("*", b, floorOf(bin("/", a, b))));
            }
            return Expr::binary(op, a, b);
        }
        case Kind::Call: return rewriteCall(e);
    }
    return e;
}

ExprPtr Translator::rewriteCall(const ExprPtr& e) {
    // Graphical functions called by name are tried before the builtins, so a table whose key
    // matches a builtin name is read as the table.
    const std::string f = upperKey(e->text);
    const std::size_t n = e->args.size();
    auto arg = [&](std::size_t i) { return rewrite(e->args[i]); };
    auto want = [&](std::size_t lo, std::size_t hi) {
        // Example message: "LOG takes 1 to 2 arguments, not 3".
        if (n < lo || n > hi)
            refuse("function arguments", f + " takes " + std::to_string(lo) + (hi != lo ? " to " + std::to_string(hi) : "") +
                                             " arguments, not " + std::to_string(n));
    };
    // A lookup called by name.
    if (const auto it = tables_.find(nameKey(e->text)); it != tables_.end()) {
        want(1, 1);
        return applyTable(*it->second->gf, arg(0), displayName(it->second->name));
    }
    // Functions with a direct counterpart, written under the language's own names ("log" for
    // LOG10, "tg" for TAN, "int" for INTEGER).
    static const std::map<std::string, const char*> direct{
        {"ABS", "abs"},       {"SQRT", "sqrt"},     {"EXP", "exp"},       {"LN", "ln"},       {"LOG10", "log"},
        {"SIN", "sin"},       {"COS", "cos"},       {"TAN", "tg"},        {"ARCTAN", "arctan"}, {"ARCSIN", "arcsin"},
        {"ARCCOS", "arccos"}, {"INTEGER", "int"}};
    if (const auto it = direct.find(f); it != direct.end()) {
        want(1, 1);
        ExprPtr a = arg(0);
        if (f == "ARCSIN" || f == "ARCCOS") {
            // The language's forms fail at the ends of the range; there they are exact values.
            ++expansions_[f + " with its range ends as conditionals"];
            // π/2. At ±1 ARCSIN gives ±π/2 exactly; for a negative input to ARCCOS, π is added to
            // the language's arccos.
            const double half = 1.5707963267948966;
            if (f == "ARCSIN") return iff(bin("=", a, num(1)), num(half), iff(bin("=", a, num(-1)), num(-half), fn("arcsin", a)));
            // arccos through atan gives the wrong branch below 0.
            return iff(bin("=", a, num(0)), num(half),
                       iff(bin("<", a, num(0)), bin("+", num(2 * half), fn("arccos", a)), fn("arccos", a)));
        }
        return fn(it->second, a);
    }
    // INT floors, while INTEGER maps straight to int, which cuts toward zero.
    if (f == "INT") {  // XMILE: the largest whole number not above x
        want(1, 1);
        return floorOf(arg(0));
    }
    if (f == "LOG") {  // LOG(x, base)
        want(1, 2);
        if (n == 1) return fn("log", arg(0));
        // Example: LOG(8, 2) = ln 8 / ln 2 = 3.
        return bin("/", fn("ln", arg(0)), fn("ln", arg(1)));
    }
    if (f == "SINH" || f == "COSH" || f == "TANH") {
        want(1, 1);
        ExprPtr x = arg(0);
        // x is written into each exp, so it appears two or four times in the result.
        ExprPtr ep = fn("exp", x), em = fn("exp", neg(x));
        ++expansions_[f + " through exp"];
        if (f == "SINH") return bin("/", bin("-", ep, em), num(2));
        if (f == "COSH") return bin("/", bin("+", ep, em), num(2));
        return bin("/", bin("-", ep, em), bin("+", ep, em));
    }
    if (f == "MIN" || f == "MAX") {
        // Any count but two is refused, and so is the one-argument array form.
        if (n != 2) refuse("arrays", f + " of one argument works on arrays, which are not supported");
        ExprPtr a = arg(0), b = arg(1);
        // Each operand is written twice: a formula in an element of its own, so that nested MINs stay small.
        if (a->kind != Kind::Name && a->kind != Kind::Number) a = nameRef(helper(f == "MIN" ? "min" : "max", a));
        if (b->kind != Kind::Name && b->kind != Kind::Number) b = nameRef(helper(f == "MIN" ? "min" : "max", b));
        ++expansions_["MIN and MAX as conditionals"];
        return iff(bin(f == "MIN" ? "<" : ">", a, b), a, b);
    }
    if (f == "IF_THEN_ELSE") {
        want(3, 3);
        return iff(condition(arg(0)), arg(1), arg(2));
    }
    // Example: MODULO(-7, 3) = -7 - 3·int(-2.33) = -7 + 6 = -1, where MOD gives 2.
    if (f == "MODULO") {
        // The remainder with the sign of the dividend.
        want(2, 2);
        ExprPtr a = arg(0), b = arg(1);
        ++expansions_["MODULO as a - b*int(a/b)"];
        return bin("-", a, bin("*", b, fn("int", bin("/", a, b))));
    }
    if (f == "MOD") {
        want(2, 2);
        ExprPtr a = arg(0), b = arg(1);
        ++expansions_["MOD as a floored remainder"];
        return bin("-", a, bin("*", b, floorOf(bin("/", a, b))));
    }
    if (f == "QUANTUM") {
        want(2, 2);
        ExprPtr a = arg(0), b = arg(1);
        // Example: QUANTUM(7.5, 2) = 2·int(3.75) = 6. A step of 0 or less returns the value
        // unchanged.
        return iff(bin("<=", b, num(0)), a, bin("*", b, fn("int", bin("/", a, b))));
    }
    if (f == "POWER") {
        want(2, 2);
        return power(arg(0), arg(1));
    }
    if (f == "XIDZ" || f == "SAFEDIV") {
        // XIDZ takes exactly three arguments; SAFEDIV takes two or three. A zero divisor gives the
        // third argument, or 0 when there is none.
        want(f == "XIDZ" ? 3 : 2, 3);
        ExprPtr a = arg(0), b = arg(1);
        ++expansions_[f + " as a conditional"];
        return iff(bin("=", b, num(0)), n == 3 ? arg(2) : num(0), bin("/", a, b));
    }
    if (f == "ZIDZ") {
        want(2, 2);
        ExprPtr a = arg(0), b = arg(1);
        ++expansions_["ZIDZ as a conditional"];
        return iff(bin("=", b, num(0)), num(0), bin("/", a, b));
    }
    if (f == "STEP") {
        want(2, 2);
        ++expansions_["STEP as a conditional"];
        // Half a step is added to time. Example: dt 1, STEP(5, 3): at time 3, 3.5 > 3, so the
        // value is 5; at time 2, 2.5 > 3 fails, so it is 0.
        return iff(bin(">", bin("+", nameRef(kTime), bin("/", nameRef(kDt), num(2))), arg(1)), arg(0), num(0));
    }
    if (f == "RAMP") {
        want(2, 3);
        ExprPtr slope = arg(0), start = arg(1);
        ++expansions_["RAMP as a conditional"];
        // Example: RAMP(2, 5, 8) at time 10: since 10 > 8, the value is held at 2·(8-5) = 6. At
        // time 7 it is 2·2 = 4.
        ExprPtr rising = bin("*", slope, bin("-", nameRef(kTime), start));
        ExprPtr after = rising;
        if (n == 3) {
            ExprPtr end = arg(2);
            after = iff(bin(">", nameRef(kTime), end), bin("*", slope, bin("-", end, start)), rising);
        }
        return iff(bin(">", nameRef(kTime), start), after, num(0));
    }
    if (f == "PULSE") {
        want(2, 3);
        ExprPtr half = bin("/", nameRef(kDt), num(2));
        // XMILE's pulse delivers magnitude/dt during the one step within half a step of each pulse
        // time.
        if (m_.format == "XMILE") {  // PULSE(magnitude, first[, interval])
            ExprPtr mag = arg(0), first = arg(1);
            ++expansions_["PULSE as a conditional"];
            ExprPtr since = bin("-", nameRef(kTime), first);
            ExprPtr hit = bin("<", fn("abs", since), half);
            // An interval of 0 or less (as a number): one pulse.
            if (n == 3 && !(e->args[2]->kind == Kind::Number && e->args[2]->number <= 0)) {
                ExprPtr interval = arg(2);
                // Counted only for a positive interval (0 or less: one pulse).
                ExprPtr k = nameRef(helper("pulse_count", iff(bin(">", interval, num(0)),
                                                             floorOf(bin("+", bin("/", since, interval), num(0.5))), num(0))));
                ExprPtr near = bin("<", fn("abs", bin("-", since, bin("*", interval, k))), half);
                hit = Expr::binary("or", hit, Expr::binary("and", bin(">", since, neg(half)),
                                                           Expr::binary("and", bin(">", interval, num(0)), near)));
            }
            return iff(hit, bin("/", mag, nameRef(kDt)), num(0));
        }
        // Example: PULSE(3, 2) with dt 1 is 1 at times 3 and 4 (3.5 and 4.5 lie in (3, 5)) and 0
        // at time 5. A width of 0 or less lasts one step.
        ExprPtr start = arg(0), width = arg(1);  // PULSE(start, width)
        ++expansions_["PULSE as a conditional"];
        ExprPtr t = bin("+", nameRef(kTime), half);
        ExprPtr w = iff(bin(">", width, num(0)), width, nameRef(kDt));
        ExprPtr wk = nameRef(helper("pulse_width", w));
        return iff(Expr::binary("and", bin(">", t, start), bin("<", t, bin("+", start, wk))), num(1), num(0));
    }
    if (f == "PULSE_TRAIN") {
        want(4, 4);
        ExprPtr start = arg(0), width = arg(1), between = arg(2), end = arg(3);
        ++expansions_["PULSE TRAIN as a conditional"];
        ExprPtr t = bin("+", nameRef(kTime), bin("/", nameRef(kDt), num(2)));
        ExprPtr since = bin("-", nameRef(kTime), start);
        // The phase is the time since start less the whole intervals passed. Example: start 2,
        // width 1, interval 4, end 20, dt 1: at time 6 the phase is 0 and 0.5 < 1, so the value is
        // 1; at time 7 the phase is 1 and the value is 0.
        ExprPtr phase = bin("-", since, bin("*", between, nameRef(helper("pulse_count", floorOf(bin("/", since, between))))));
        ExprPtr on = Expr::binary("and", bin(">", t, start), bin("<", bin("+", phase, bin("/", nameRef(kDt), num(2))), width));
        on = Expr::binary("and", on, bin("<", nameRef(kTime), bin("+", end, bin("/", nameRef(kDt), num(2)))));
        return iff(on, num(1), num(0));
    }
    if (f == "SMOOTH" || f == "SMTH1" || f == "SMOOTHI" || f == "SMOOTH3" || f == "SMTH3" || f == "SMOOTH3I") {
        // The order comes from a '3' in the name, and a trailing 'I' makes the initial value
        // required. SMOOTH and SMTH1 accept an optional third argument.
        const bool third = f.find('3') != std::string::npos;
        const bool withInit = f.back() == 'I';
        want(withInit ? 3 : 2, 3);
        ++expansions_[f + " as state elements"];
        return smooth(arg(0), arg(1), n == 3 ? arg(2) : nullptr, third ? 3 : 1);
    }
    if (f == "DELAY1" || f == "DELAY1I" || f == "DELAY3" || f == "DELAY3I") {
        const bool withInit = f.back() == 'I';
        want(withInit ? 3 : 2, 3);
        ++expansions_[f + " as state elements"];
        // Position 5 holds the order digit: "DELAY3" gives '3' and "DELAY1I" gives '1'.
        return delay(arg(0), arg(1), n == 3 ? arg(2) : nullptr, f[5] == '3' ? 3 : 1);
    }
    if (f == "SMOOTH_N" || f == "DELAY_N" || f == "SMTHN" || f == "DELAYN") {
        // SMOOTH N / DELAY N (input, time, initial, order); XMILE: (input, time, n[, initial]).
        want(3, 4);
        const bool xmile = f == "SMTHN" || f == "DELAYN";
        // A .mdl call with three arguments has no order and is refused below. Time and STEP count
        // as known only for smoothing.
        const ExprPtr orderArg = xmile ? e->args[2] : (n == 4 ? e->args[3] : nullptr);
        // The order is fixed when the run starts: its value then.
        double orderValue = 0;
        // A delay whose order changes during the run is not a chain of fixed stages.
        const bool smoothing = f == "SMOOTH_N" || f == "SMTHN";
        if (!orderArg || !valueAtStart(orderArg, orderValue, 0, smoothing) || orderValue < 1 || orderValue > 50 ||
            orderValue != std::floor(orderValue))
            refuse("n-th order delays", f + " needs a whole number from 1 to 50 as its order when the run starts");
        // An order given by a formula is frozen at its start value, and the report says so.
        if (orderArg->kind != Kind::Number)
            findings_.push_back("Warning: the order of " + f + " in '" + current_->display + "' is its value at the start, " +
                                numberText(orderValue));
        const int order = static_cast<int>(orderValue);
        ExprPtr init = xmile ? (n == 4 ? arg(3) : nullptr) : arg(2);
        ++expansions_[f + " as state elements"];
        if (f == "SMOOTH_N" || f == "SMTHN") return smooth(arg(0), arg(1), init, order);
        return delay(arg(0), arg(1), init, order);
    }
    if (f == "TREND") {
        want(2, 3);
        // The average starts at input/(1+init·avg), so with init 0 it starts at the input and the
        // trend starts at 0. A zero denominator gives a trend of 0.
        ExprPtr input = arg(0), avg = arg(1), init = n == 3 ? arg(2) : num(0);
        ++expansions_["TREND as a state element"];
        ExprPtr start = bin("/", input, bin("+", num(1), bin("*", init, avg)));
        ExprPtr average = nameRef(helper("average", smooth(input, avg, start, 1)));
        ExprPtr denom = bin("*", avg, fn("abs", average));
        return iff(bin("=", denom, num(0)), num(0), bin("/", bin("-", input, average), denom));
    }
    if (f == "FORECAST") {
        want(3, 4);
        ExprPtr input = arg(0), avg = arg(1), horizon = arg(2);
        ++expansions_["FORECAST as a state element"];
        // The average starts at the fourth argument when given, otherwise at the input. The
        // forecast is input·(1 + trend·horizon).
        ExprPtr average = nameRef(helper("average", smooth(input, avg, n == 4 ? arg(3) : input, 1)));
        ExprPtr denom = bin("*", avg, fn("abs", average));
        ExprPtr trend = nameRef(helper("trend", iff(bin("=", denom, num(0)), num(0), bin("/", bin("-", input, average), denom))));
        return bin("*", input, bin("+", num(1), bin("*", trend, horizon)));
    }
    if (f == "INITIAL" || f == "INIT") {
        want(1, 1);
        ++expansions_[f + " as a state element"];
        // A state with rate 0 holds the value its argument has at the start.
        return stateOf("initial", arg(0), num(0));
    }
    if (f == "ACTIVE_INITIAL") {
        want(2, 2);
        ++expansions_["ACTIVE INITIAL: its initial value used in initial values"];
        // The second argument is kept on the node. inlineInit() puts it in place of the variable
        // when a state's initial value names it; the first argument is the value during the run.
        current_->activeInit = arg(1);
        return arg(0);
    }
    if (f == "PREVIOUS") {
        want(1, 2);
        ExprPtr x = arg(0);
        ++expansions_["PREVIOUS as a state element"];
        const std::string key = helper("previous", nullptr, true);
        Node& s = *find(key);
        s.init = n == 2 ? arg(1) : x;
        // After one Euler step the state equals x's value from the step before. Example: x 5,
        // state 3, dt 0.5: the rate is 4, so the state becomes 3 + 4·0.5 = 5.
        s.rate = bin("/", bin("-", x, nameRef(key)), nameRef(kDt));
        return nameRef(key);
    }
    if (f == "SAMPLE_IF_TRUE") {
        want(3, 3);
        ExprPtr c = condition(arg(0)), input = arg(1), init = arg(2);
        ++expansions_["SAMPLE IF TRUE as a state element"];
        // The held state is made first, since the sampled value names it. Each step the state
        // moves to the sampled value by (sampled − held)/dt.
        const std::string held = helper("sample", nullptr, true);
        ExprPtr value = iff(c, input, nameRef(held));
        const std::string now = helper("sampled", value);
        Node& s = *find(held);
        s.init = init;
        s.rate = bin("/", bin("-", nameRef(now), nameRef(held)), nameRef(kDt));
        // At the start the sample is the initial value unless the condition holds then.
        return nameRef(now);
    }
    if (f == "GAME") {
        want(1, 1);
        return arg(0);
    }
    // These forms take no argument, and their argument count is not checked.
    if (f == "PI") return num(3.14159265358979323846);
    if (f == "TIME") return nameRef(kTime);
    if (f == "DT") return nameRef(kDt);
    if (f == "STARTTIME") return nameRef(kStart);
    if (f == "STOPTIME") return nameRef(kStop);
    if (f == "LOOKUP") {
        want(2, 2);
        // The first argument must be the bare name of a graphical function; its input is the
        // second.
        const std::string key = e->args[0]->kind == Kind::Name ? nameKey(e->args[0]->text) : std::string();
        const auto it = tables_.find(key);
        if (it == tables_.end()) refuse("lookups", "LOOKUP names no graphical function");
        return applyTable(*it->second->gf, arg(1), displayName(it->second->name));
    }
    if (f == "WITH_LOOKUP") {
        want(2, 2);
        if (e->args[1]->kind != Kind::Lookup) refuse("lookups", "WITH LOOKUP without a table");
        // The inline table from the parser's Lookup node is applied to the first argument.
        return applyTable(e->args[1]->table, arg(0), current_->display);
    }
    // What the language cannot say.
    static const std::vector<std::pair<std::string, std::string>> refusals{
        {"DELAY_FIXED", "pipeline delays"}, {"DELAY", "pipeline delays"},
        {"RANDOM", "random functions"},     {"NORMAL", "random functions"}, {"UNIFORM", "random functions"},
        {"EXPRND", "random functions"},     {"LOGNORMAL", "random functions"}, {"POISSON", "random functions"},
        {"GET", "data functions"},          {"TABBED_ARRAY", "data functions"}, {"VECTOR", "arrays"},
        {"SUM", "arrays"},                  {"PROD", "arrays"},              {"VMIN", "arrays"},
        {"VMAX", "arrays"},                 {"ELMCOUNT", "arrays"},          {"ALLOCATE", "arrays"},
        {"INVERT_MATRIX", "arrays"},        {"QUEUE", "queues"},             {"CONVEYOR", "conveyors"},
        {"TIME_BASE", "data functions"},    {"LOOKUP_", "lookup functions"}};
    // A name matches an entry exactly, or as the entry followed by "_" and more. An entry ending
    // in "_" matches any name that starts with it. Example: "RANDOM_UNIFORM" matches "RANDOM", and
    // "LOOKUP_INVERT" matches "LOOKUP_".
    for (const auto& [prefix, construct] : refusals)
        if (f == prefix || (f.rfind(prefix + "_", 0) == 0) || (prefix.back() == '_' && f.rfind(prefix, 0) == 0))
            refuse(construct, f + " (" + construct + ") is not supported");
    if (f.rfind("RANDOM", 0) == 0) refuse("random functions", f + " (random functions) is not supported");
    refuse("unknown functions", "the function " + f + " is not supported");
}

// ---------------------------------------------------------------- later steps

void Translator::mentions(const ExprPtr& e, std::set<std::string>& out) const {
    // Collects Name texts: element keys after rewriting, and also the '@' builtin keys.
    if (!e) return;
    if (e->kind == Kind::Name) out.insert(e->text);
    for (const auto& a : e->args) mentions(a, out);
}

// A fixed point: a node becomes constant once every name it uses is dt, start, stop or an
// already-constant node. Time makes a node non-constant. Passes repeat until one changes nothing,
// so the order of nodes_ affects only the number of passes. Example: b = a·3 and a = 2 turn
// constant in turn. States, listed nodes and nodes without a formula never do.
void Translator::classify() {
    // Constants: formulas over numbers, the time frame and other constants.
    bool changed = true;
    for (auto& n : nodes_) n.constant = false;
    while (changed) {
        changed = false;
        for (auto& n : nodes_) {
            if (n.constant || n.state || n.listed || !n.expr) continue;
            std::set<std::string> deps;
            mentions(n.expr, deps);
            bool all = true;
            for (const auto& d : deps) {
                if (d == kDt || d == kStart || d == kStop) continue;
                const Node* o = d[0] == '@' ? nullptr : find(d);
                if (!o || !o->constant) {
                    all = false;
                    break;
                }
            }
            if (all) n.constant = changed = true;
        }
    }
}

// Replaces each name of an intermediate element with its formula (or its ACTIVE INITIAL value),
// recursively. The initial value then names only constants, states, listed elements and builtins.
// Example: init x with x = y + 1 and y = x·2 revisits x and is refused. Trees are copied, never
// changed in place.
ExprPtr Translator::inlineInit(const ExprPtr& e, std::set<std::string>& visiting) {
    if (e->kind == Kind::Name) {
        if (e->text[0] == '@') return e;
        Node* n = find(e->text);
        if (!n || n->state || n->listed || n->constant) return e;
        if (visiting.count(n->key)) refuse("circular definitions", "the initial value of '" + current_->display +
                                                                         "' depends on itself through '" + n->display + "'");
        visiting.insert(n->key);
        ExprPtr body = n->activeInit ? n->activeInit : n->expr;
        ExprPtr r = inlineInit(body, visiting);
        visiting.erase(n->key);
        return r;
    }
    if (e->args.empty()) return e;
    auto c = std::make_shared<Expr>(*e);
    for (auto& a : c->args) a = inlineInit(a, visiting);
    return c;
}

// With root set, e is a whole formula or a whole branch, where the language reads a conditional.
// An If or truth value anywhere else moves into a helper "<owner>_if", and a bare truth value
// becomes if(..)then 1 else 0. Example: x = if b>0 then a/b·(if c then 1 else 2) else 0 gives x_if
// = if b>0 then (if c then 1 else 2) else 0, and x = if b>0 then a/b·x_if else 0.
ExprPtr Translator::hoist(const ExprPtr& e, bool root, const std::string& owner, bool init) {
    if (!e) return e;
    if (e->kind == Kind::If || isBoolean(e)) {
        ExprPtr node = e->kind == Kind::If ? e : iff(e, num(1), num(0));
        if (!root) {
            // The conditional becomes an element of its own.
            const std::string key = freshKey(owner + "_if");
            const Node& o = nodes_[index_[owner]];
            // A helper of a helper reports the source variable as its origin.
            const std::string origin = o.origin.empty() ? o.display : o.origin, location = o.location;
            Node& h = addNode(key);
            h.display = key;
            h.helper = true;
            h.initHelper = init;
            h.origin = origin;
            h.location = location;
            ExprPtr body = hoist(node, true, key, init);
            // Out of a branch, it is computed only where the branch would be, so
            // that what the branch's condition guards against (a division by
            // zero, a logarithm of 0) stays guarded.
            // Nested rather than joined with "and", which reads both sides.
            for (std::size_t i = guards_.size(); i-- > 0;) body = iff(guards_[i], body, num(0));
            // The recursion may add nodes and move the vector, so the reference h is no longer
            // used; the node is found again by key.
            nodes_[index_[key]].expr = body;
            ++expansions_["conditionals inside formulas as elements of their own"];
            return nameRef(key);
        }
        auto c = std::make_shared<Expr>(*node);
        c->args[0] = hoistCondition(c->args[0], owner, init);
        // The then-branch is guarded by the condition, and the else-branch by its negation.
        guards_.push_back(c->args[0]);
        c->args[1] = hoist(c->args[1], true, owner, init);
        guards_.back() = Expr::unary("not", c->args[0]);
        c->args[2] = hoist(c->args[2], true, owner, init);
        guards_.pop_back();
        return c;
    }
    if (e->args.empty()) return e;
    auto c = std::make_shared<Expr>(*e);
    for (auto& a : c->args) a = hoist(a, false, owner, init);
    return c;
}

// Keeps the and/or/not structure of a condition and hoists only inside the operands of its
// comparisons.
ExprPtr Translator::hoistCondition(const ExprPtr& e, const std::string& owner, bool init) {
    auto c = std::make_shared<Expr>(*e);
    if ((e->kind == Kind::Binary && (e->text == "and" || e->text == "or")) || (e->kind == Kind::Unary && e->text == "not")) {
        for (auto& a : c->args) a = hoistCondition(a, owner, init);
        return c;
    }
    if (!isBoolean(e)) return hoist(bin("<>", e, num(0)), false, owner, init);  // not reached: conditions are made boolean
    for (auto& a : c->args) a = hoist(a, false, owner, init);
    return c;
}

// ---------------------------------------------------------------- names and text

bool parsesAsNumber(const std::string& s) {
    // The evaluator's grammar: digits, ".", digits, optional exponent. "e5" is a number.
    std::size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && s[i] == '.') ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // An 'e' must be followed by digits. "e5" and "1e5" read as numbers, while "e" alone or "x1"
    // do not.
    if (i < s.size() && s[i] == 'e') {
        ++i;
        const std::size_t d = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == d) return false;
    }
    return i == s.size();
}

// A valid, readable element name: letters, digits and "_", no word the
// evaluator takes as a keyword, no reserved name, not read as a number.
std::string elementName(const std::string& source, bool inCondition) {
    // Example: "Birth Rate (per year)" becomes "birth_rate_per_year". Runs of other characters
    // become one "_", and leading and trailing "_" are dropped.
    std::string n;
    for (const char s : source) {
        const auto c = static_cast<unsigned char>(stream::lowerAscii(s));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) n += static_cast<char>(c);
        else if (!n.empty() && n.back() != '_') n += '_';
    }
    while (!n.empty() && n.back() == '_') n.pop_back();
    if (n.empty()) n = "v";
    // Keywords are found as letter sequences anywhere: break each with a "_"
    // ("and", "or" and "xor" only matter in the conditions that use the name).
    static const std::pair<const char*, const char*> breaks[] = {
        {"if", "i_f"}, {"then", "the_n"}, {"else", "els_e"}, {"and", "an_d"}, {"or", "o_r"}};
    // Repeated until no keyword is left. Example: "sheriff" becomes "sheri_ff". The replacements
    // hold no keyword, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (const auto& [word, into] : breaks) {
            // "and" and "or" are broken only in names read inside conditions. Example: "order"
            // becomes "o_rder" there and stays "order" elsewhere.
            if (!inCondition && (std::strcmp(word, "and") == 0 || std::strcmp(word, "or") == 0)) continue;
            const auto at = n.find(word);
            if (at != std::string::npos) {
                n.replace(at, std::strlen(word), into);
                again = true;
            }
        }
    }
    static const std::set<std::string> reserved{"time", "runstep", "starttime", "endtime", "timestep", "true", "false"};
    // Example: "e5" becomes "v_e5", "2nd" becomes "v_2nd", and "time" becomes "v_time".
    if (reserved.count(n) || std::isdigit(static_cast<unsigned char>(n[0])) || parsesAsNumber(n)) n = "v_" + n;
    return n;
}

// Fixed notation is used when it takes at most 24 characters; otherwise the shortest form with an
// exponent, in parentheses. Example: 0.1 gives "0.1", and 1e30 gives "(1e+30)".
std::string numberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr - buf <= 24) return std::string(buf, r.ptr);
    const auto s = std::to_chars(buf, buf + sizeof buf, v);  // shortest, with an exponent
    return "(" + std::string(buf, s.ptr) + ")";
}

void Translator::nameElements() {
    // Names read inside the conditions of conditionals.
    std::set<std::string> inCondition;
    // Descends only through the conditions and branches of Ifs. After hoist() those stand only at
    // the root or in branches.
    std::function<void(const ExprPtr&)> walk = [&](const ExprPtr& e) {
        if (!e) return;
        if (e->kind == Kind::If) {
            mentions(e->args[0], inCondition);
            walk(e->args[1]);
            walk(e->args[2]);
        }
    };
    for (const auto& n : nodes_) {
        walk(n.expr);
        walk(n.init);
        walk(n.rate);
    }
    std::set<std::string> used;
    auto unique = [&](std::string base) {
        std::string n = base;
        for (int i = 2; used.count(n); ++i) n = base + "_" + std::to_string(i);
        used.insert(n);
        return n;
    };
    // Source variables first, so they keep the plainest names.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& n : nodes_) {
            // Source variables are named from their display name and helpers from their key.
            // Duplicates get "_2", "_3" and so on.
            if (n.helper != (pass == 1)) continue;
            n.name = unique(elementName(n.helper ? n.key : n.display, inCondition.count(n.key) > 0));
        }
    // Change rates last: their names never take a variable's.
    for (auto& n : nodes_)
        if (n.state) n.rateName = unique("d_" + n.name);
}

// Negations moved where the evaluator reads them: out of products (a*-b is
// -(a*b) exactly) and into the operator of a sum (a+-b is a-b exactly), since
// a product operand or a term may be a signed number but not a signed name.
ExprPtr canonical(const ExprPtr& e) {
    // Examples: a·-b becomes -(a·b), --x becomes x, a+-b becomes a-b, and a - -b becomes a+b.
    // Children are made canonical first.
    if (!e || e->args.empty()) return e;
    auto c = std::make_shared<Expr>(*e);
    for (auto& a : c->args) a = canonical(a);
    auto isNeg = [](const ExprPtr& x) { return x->kind == Kind::Unary && x->text == "-"; };
    if (c->kind == Kind::Unary && c->text == "-" && isNeg(c->args[0])) return c->args[0]->args[0];
    if (c->kind == Kind::Binary && (c->text == "*" || c->text == "/")) {
        bool flip = false;
        for (auto& a : c->args)
            if (isNeg(a)) {
                a = a->args[0];
                flip = !flip;
            }
        return flip ? Expr::unary("-", c) : c;
    }
    if (c->kind == Kind::Binary && (c->text == "+" || c->text == "-") && isNeg(c->args[1])) {
        c->text = c->text == "+" ? "-" : "+";
        c->args[1] = c->args[1]->args[0];
    }
    return c;
}

std::string Translator::write(const ExprPtr& e) {
    switch (e->kind) {
        case Kind::Number:
            // A negative number is written as "(-3)".
            return e->number < 0 ? "(-" + numberText(-e->number) + ")" : numberText(e->number);
        case Kind::Name: {
            if (e->text == kTime) return "time";
            if (e->text == kDt) return "timestep";
            if (e->text == kStart) return "starttime";
            if (e->text == kStop) return "endtime";
            // Each key written here belongs to a node named by nameElements().
            return find(e->text)->name;
        }
        case Kind::Unary: {
            const ExprPtr& a = e->args[0];
            const bool plain = a->kind == Kind::Number || a->kind == Kind::Name || a->kind == Kind::Call ||
                               (a->kind == Kind::Binary && (a->text == "*" || a->text == "/"));
            // A negated sum is parenthesised; a name, number, call or product is not.
            return plain ? "-" + write(a) : "-(" + write(a) + ")";
        }
        case Kind::Binary: {
            const ExprPtr& l = e->args[0];
            const ExprPtr& r = e->args[1];
            const bool lSum = l->kind == Kind::Binary && (l->text == "+" || l->text == "-");
            const bool rSum = r->kind == Kind::Binary && (r->text == "+" || r->text == "-");
            const bool rProd = r->kind == Kind::Binary && (r->text == "*" || r->text == "/");
            // Only a right-hand sum needs parentheses, as in a-(b+c).
            if (e->text == "+" || e->text == "-") return write(l) + e->text + (rSum ? "(" + write(r) + ")" : write(r));
            std::string left = lSum || (l->kind == Kind::Unary && !(l->args[0]->kind == Kind::Name ||
                                                                     l->args[0]->kind == Kind::Number))
                                   ? "(" + write(l) + ")"
                                   : write(l);
            std::string right;
            // A right-hand sum or product is parenthesised, as in a/(b·c); a left-hand sum is too,
            // as in (a+b)·c.
            if (rSum || rProd) right = "(" + write(r) + ")";
            else if (r->kind == Kind::Unary)
                right = (r->args[0]->kind == Kind::Name || r->args[0]->kind == Kind::Number) ? write(r) : "(" + write(r) + ")";
            else right = write(r);
            return left + e->text + right;
        }
        // Every call built by the rewriting comes from fn() and has one argument.
        case Kind::Call: return e->text + "(" + write(e->args[0]) + ")";
        case Kind::If:
            return "if(" + writeCondition(e->args[0]) + ")then(" + write(e->args[1]) + ")else(" + write(e->args[2]) + ")";
        case Kind::Lookup: break;
    }
    return "0";
}

std::string Translator::writeCondition(const ExprPtr& e) {
    if (e->kind == Kind::Unary && e->text == "not") return "not(" + writeCondition(e->args[0]) + ")";
    if (e->kind == Kind::Binary && (e->text == "and" || e->text == "or"))
        return "(" + writeCondition(e->args[0]) + ")" + e->text + "(" + writeCondition(e->args[1]) + ")";
    // A comparison's operands are written without parentheses of their own.
    return write(e->args[0]) + e->text + write(e->args[1]);
}

// A depth-first order inside one group: each node comes after the group members it names. Names
// outside the group are ignored, since other groups are read earlier or later. Example: b = a + 1
// and a = 2·c give a, then b. Reaching a node that is still being visited is a cycle and is
// refused.
std::vector<std::size_t> Translator::order(std::vector<std::size_t> items, const std::function<ExprPtr(const Node&)>& of,
                                           const char* what) {
    std::set<std::string> members;
    for (auto i : items) members.insert(nodes_[i].key);
    std::vector<std::size_t> out;
    std::map<std::string, int> mark;  // 1 visiting, 2 done
    std::function<void(std::size_t)> visit = [&](std::size_t i) {
        const Node& n = nodes_[i];
        if (mark[n.key] == 2) return;
        if (mark[n.key] == 1)
            throw Refused{"circular definitions", std::string("the ") + what + " of '" +
                                                      (n.helper ? n.origin : n.display) + "' depends on itself"};
        mark[n.key] = 1;
        std::set<std::string> deps;
        mentions(of(n), deps);
        for (const auto& d : deps)
            if (members.count(d)) visit(index_[d]);
        mark[n.key] = 2;
        out.push_back(i);
    };
    for (auto i : items) visit(i);
    return out;
}

// ---------------------------------------------------------------- the whole run

ImportResult Translator::run() {
    ImportResult r;
    // The version is shown only for XMILE.
    r.format = m_.format + (m_.version.empty() || m_.format != "XMILE" ? "" : " " + m_.version);
    std::ostringstream rep;
    rep << "Source: " << m_.source << " (" << r.format << ")\n";
    // The readers' refusals stop the translation later, while their warnings only go into the
    // report.
    for (const auto& p : m_.problems) {
        if (p.severity == Problem::Severity::Refusal) {
            const std::string msg = "Refused: " + p.text + " (" + p.construct + (p.variable.empty() ? "" : ", variable '" + p.variable + "'") +
                                    ", " + p.location + ")";
            r.refusals.push_back(msg);
        } else {
            findings_.push_back("Warning: " + p.text + " (" + p.location + ")");
        }
    }
    // Index the variables.
    for (const auto& v : m_.variables) {
        const std::string key = nameKey(v.name);
        // A second definition of a name is refused, and the first one is kept.
        if (sourceKeys_.count(key)) {
            r.refusals.push_back("Refused: the name '" + displayName(v.name) + "' is defined twice (duplicate definitions, " +
                                 v.location + ")");
            continue;
        }
        sourceKeys_.insert(key);
        if (v.gf) tables_[key] = &v;
        // Lookups, and tables without an input equation, get no node. They are reached only by
        // calls through tables_.
        if (v.kind == VariableKind::Lookup || (v.gf && !v.eqn)) {
            lookups_[key] = &v;
            continue;
        }
        Node& n = addNode(key);
        n.display = displayName(v.name);
        n.location = v.location;
        n.position = v.position;
        n.state = v.kind == VariableKind::Stock;
    }
    // Sim specs: the .mdl control variables are constants of the model.
    SimSpecs specs = m_.specs;
    // A control variable's equation: numbers, other such variables and arithmetic.
    std::function<bool(const ExprPtr&, double&, int)> evaluate = [&](const ExprPtr& e, double& out, int depth) {
        if (!e || depth > 50) return false;
        switch (e->kind) {
            case Kind::Number: out = e->number; return true;
            case Kind::Name:
                for (const auto& v : m_.variables)
                    if (nameKey(v.name) == nameKey(e->text) && v.kind == VariableKind::Aux && !v.gf)
                        return evaluate(v.eqn, out, depth + 1);
                return false;
            case Kind::Unary: {
                double a = 0;
                if (e->text != "-" || !evaluate(e->args[0], a, depth + 1)) return false;
                out = -a;
                return true;
            }
            case Kind::Binary: {
                double a = 0, b = 0;
                if (!evaluate(e->args[0], a, depth + 1) || !evaluate(e->args[1], b, depth + 1)) return false;
                return arithmetic(e->text, a, b, out);
            }
            default: return false;
        }
    };
    auto constantValue = [&](const std::string& name, double& out) {
        // With no name the spec's own value stays. Every variable with the name's key and an
        // equation is evaluated, and one that is not a number is refused.
        if (name.empty()) return;
        for (const auto& v : m_.variables)
            if (nameKey(v.name) == nameKey(name) && v.eqn) {
                if (!evaluate(v.eqn, out, 0)) {
                    r.refusals.push_back("Refused: the control variable '" + displayName(name) +
                                         "' is not a number (control variables, " + v.location + ")");
                }
            }
    };
    constantValue(specs.startName, specs.start);
    constantValue(specs.stopName, specs.stop);
    constantValue(specs.dtName, specs.dt);
    r.start = start_ = specs.start;
    r.stop = specs.stop;
    r.dt = dt_ = specs.dt;
    rep << "Sim specs: start " << numberText(specs.start) << ", stop " << numberText(specs.stop) << ", dt "
        << numberText(specs.dt) << ", method " << specs.method << "\n";
    // Written negated, so a NaN dt, start or stop is refused too.
    if (!(specs.dt > 0) || !(specs.stop >= specs.start))
        r.refusals.push_back("Refused: the time frame is not usable (sim specs)");
    {
        std::string method = specs.method;
        for (auto& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (method != "euler")
            findings_.push_back("Warning: the integration method " + specs.method +
                                " is run with Euler's rule, the only one of the model language (sim_specs)");
    }

    // Rewrite every equation.
    for (const auto& v : m_.variables) {
        const std::string key = nameKey(v.name);
        if (lookups_.count(key) || !find(key)) continue;
        currentKey_ = key;
        current_ = find(key);
        // A refusal ends only this variable, so the report lists every variable that cannot be
        // translated.
        try {
            if (v.kind == VariableKind::Stock) {
                ExprPtr rate;
                if (v.rate) {
                    rate = rewrite(v.rate);
                } else {
                    // Example: inflows a and b with outflow c give a+b-c. Only outflows give -c-d,
                    // and no flows give 0.
                    rate = num(0);
                    bool first = true;
                    for (const auto& f : v.inflows) {
                        ExprPtr x = rewriteName(f);
                        rate = first ? x : bin("+", rate, x);
                        first = false;
                    }
                    for (const auto& f : v.outflows) {
                        ExprPtr x = rewriteName(f);
                        rate = first ? neg(x) : bin("-", rate, x);
                        first = false;
                    }
                }
                if (!v.eqn) refuse("empty equation", "the stock has no initial value");
                ExprPtr init = rewrite(v.eqn);
                if (v.gf) init = applyTable(*v.gf, init, current_->display);
                // Rewriting may have added helpers and moved the vector.
                current_ = find(key);
                if (v.nonNegative) {
                    // The rate is cut so that one step does not take the stock below zero.
                    ++expansions_["non-negative stocks as conditionals"];
                    // Example: stock 5, rate -20, dt 0.5: the next value would be -5, so the rate
                    // becomes -5/0.5 = -10, and the stock ends the step at exactly 0.
                    ExprPtr next = bin("+", nameRef(key), bin("*", rate, nameRef(kDt)));
                    rate = iff(bin("<", next, num(0)), neg(bin("/", nameRef(key), nameRef(kDt))), rate);
                }
                current_->init = init;
                current_->rate = rate;
            } else {
                ExprPtr value = rewrite(v.eqn);
                if (v.gf) value = applyTable(*v.gf, value, current_->display);
                current_ = find(key);
                // Only flows are cut; non-negative auxiliaries are left as they are.
                if (v.nonNegative && v.kind == VariableKind::Flow) {
                    ++expansions_["non-negative flows as conditionals"];
                    value = iff(bin(">", value, num(0)), value, num(0));
                }
                // A graphical function of time may be the variable itself.
                if (value->kind == Kind::Name && find(value->text) && find(value->text)->listed &&
                    find(value->text)->helper) {
                    Node* h = find(value->text);
                    current_->listed = true;
                    current_->table = h->table;
                    h->listed = false;
                    h->expr = num(0);
                    h->key = "@dropped" + h->key;
                } else {
                    current_->expr = value;
                }
            }
        } catch (const Refused& x) {
            r.refusals.push_back("Refused: " + x.text + " (" + x.construct + ", variable '" + displayName(v.name) + "', " +
                                 v.location + ")");
        }
    }
    // Dropped helpers leave the model.
    {
        // Removal shifts positions, so the index is rebuilt.
        std::vector<Node> kept;
        for (auto& n : nodes_)
            if (n.key.rfind("@dropped", 0) != 0) kept.push_back(std::move(n));
        nodes_ = std::move(kept);
        index_.clear();
        for (std::size_t i = 0; i < nodes_.size(); ++i) index_[nodes_[i].key] = i;
    }
    // Any refusal ends the run here, before the later steps.
    if (!r.refusals.empty()) {
        r.refused = true;
        for (const auto& f : r.refusals) rep << f << "\n";
        rep << "Nothing was written: the model uses what the model language cannot express.\n";
        r.report = rep.str();
        return r;
    }
    try {
        // Constants must be known before inlining, which keeps their names.
        classify();
        // Initial values: what they name is written into them.
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (!nodes_[i].state) continue;
            currentKey_ = nodes_[i].key;
            current_ = &nodes_[i];
            std::set<std::string> visiting;
            nodes_[i].init = inlineInit(nodes_[i].init, visiting);
        }
        // Conditionals out of the middle of formulas.
        const std::size_t before = nodes_.size();
        for (std::size_t i = 0; i < before; ++i) {
            const std::string key = nodes_[i].key;
            if (nodes_[i].state) {
                ExprPtr init = hoist(nodes_[i].init, true, key, true);
                nodes_[index_[key]].init = init;
                ExprPtr rate = hoist(nodes_[index_[key]].rate, true, key, false);
                nodes_[index_[key]].rate = rate;
            } else if (!nodes_[i].listed) {
                // A constant's formula counts as an initial-value computation, so its helpers are
                // computed once at the start.
                ExprPtr expr = hoist(nodes_[i].expr, true, key, nodes_[i].constant);
                nodes_[index_[key]].expr = expr;
            }
        }
        for (auto& n : nodes_)
            if (n.initHelper) n.constant = true;
        // Helpers made from constants' formulas are constants too.
        classify();
        // A helper computed at the start may name only constants, listed elements and builtins.
        for (auto& n : nodes_)
            if (n.initHelper) {
                std::set<std::string> deps;
                mentions(n.expr, deps);
                for (const auto& d : deps) {
                    const Node* o = d[0] == '@' ? nullptr : find(d);
                    if (o && !o->constant && !o->listed)
                        throw Refused{"initial values", "the initial value of '" + n.origin +
                                                            "' needs a conditional over values not known at the start"};
                }
                n.constant = true;
            }
        nameElements();
    } catch (const Refused& x) {
        r.refused = true;
        r.refusals.push_back("Refused: " + x.text + " (" + x.construct + ")");
        for (const auto& f : r.refusals) rep << f << "\n";
        rep << "Nothing was written.\n";
        r.report = rep.str();
        return r;
    }

    // A state goes to states, a listed node to listed, a constant to consts, and anything else to
    // inters.
    std::vector<std::size_t> consts, listed, inters, states;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (n.state) states.push_back(i);
        else if (n.listed) listed.push_back(i);
        else if (n.constant) consts.push_back(i);
        else inters.push_back(i);
    }
    try {
        consts = order(consts, [](const Node& n) { return n.expr; }, "value");
        inters = order(inters, [](const Node& n) { return n.expr; }, "equation");
        // States are ordered by their initial values only; their rates are not ordered.
        states = order(states, [](const Node& n) { return n.init; }, "initial value");
    } catch (const Refused& x) {
        r.refused = true;
        r.refusals.push_back("Refused: " + x.text + " (" + x.construct + ")");
        for (const auto& f : r.refusals) rep << f << "\n";
        rep << "Nothing was written.\n";
        r.report = rep.str();
        return r;
    }

    // Element mentions are output names; '@' builtins are left out.
    auto element = [&](const Node& n, ImportedElement::Kind kind) {
        ImportedElement el;
        el.kind = kind;
        el.name = n.name;
        el.display = n.helper ? n.name : n.display;
        el.helper = n.helper;
        el.position = n.position;
        std::set<std::string> deps;
        mentions(n.expr, deps);
        mentions(n.init, deps);
        mentions(n.rate, deps);
        for (const auto& d : deps)
            if (d[0] != '@') el.mentions.push_back(find(d)->name);
        r.displayNames[n.name] = el.display;
        return el;
    };
    // The fixed layout: time frame, then constants, listed, intermediate and state sections. Each
    // entry is "[*]name=formula", and a state's rate adds "[**]rate=formula".
    r.lines.push_back("[*]STARTTIME=" + numberText(specs.start));
    r.lines.push_back("[*]ENDTIME=" + numberText(specs.stop));
    r.lines.push_back("[*]TIMESTEP=" + numberText(specs.dt));
    r.lines.push_back("CONSTANT_ELEMENTS");
    for (auto i : consts) {
        ImportedElement el = element(nodes_[i], ImportedElement::Kind::Constant);
        el.formula = write(canonical(nodes_[i].expr));
        r.lines.push_back("[*]" + el.name + "=" + el.formula);
        r.elements.push_back(el);
    }
    r.lines.push_back("LISTED_ELEMENTS");
    for (auto i : listed) {
        ImportedElement el = element(nodes_[i], ImportedElement::Kind::Listed);
        GraphicalFunction gf = nodes_[i].table;
        // "+++" is written for an extrapolating table, and "-+-" otherwise, with end points added.
        // Example: points (2,5) and (8,9), start 0, stop 10, dt 1 give "/-+-/0=5/2=5/8=9/12=9".
        std::string code = "-+-";
        if (gf.type == GraphicalFunction::Type::Extrapolate) {
            code = "+++";
        } else {
            // Held at the end values outside the points: points added at the frame's ends.
            if (specs.start < gf.points.front().x) gf.points.insert(gf.points.begin(), {specs.start, gf.points.front().y});
            const double last = specs.stop + 2 * specs.dt;
            if (last > gf.points.back().x) gf.points.push_back({last, gf.points.back().y});
        }
        el.listed = "/" + code;
        for (const auto& p : gf.points) {
            char a[32], b[32];
            el.listed += "/" + std::string(a, std::to_chars(a, a + 32, p.x).ptr) + "=" +
                         std::string(b, std::to_chars(b, b + 32, p.y).ptr);
        }
        r.lines.push_back("[*]" + el.name + "=" + el.listed);
        r.elements.push_back(el);
    }
    r.lines.push_back("INTERMEDIATE_ELEMENTS");
    for (auto i : inters) {
        ImportedElement el = element(nodes_[i], ImportedElement::Kind::Intermediate);
        el.formula = write(canonical(nodes_[i].expr));
        r.lines.push_back("[*]" + el.name + "=" + el.formula);
        r.elements.push_back(el);
    }
    r.lines.push_back("STATE_ELEMENTS");
    for (auto i : states) {
        ImportedElement el = element(nodes_[i], ImportedElement::Kind::State);
        el.initial = write(canonical(nodes_[i].init));
        el.formula = write(canonical(nodes_[i].rate));
        el.rateName = nodes_[i].rateName;
        r.displayNames[el.rateName] = "d(" + el.display + ")/dt";
        r.lines.push_back("[*]" + el.name + "=" + el.initial);
        r.lines.push_back("[**]" + el.rateName + "=" + el.formula);
        r.elements.push_back(el);
    }

    // The report.
    rep << "Arithmetic: double precision (imported models run so unless told otherwise)\n";
    rep << "Variables:\n";
    static const char* kinds[] = {"constant", "listed", "intermediate", "state"};
    for (const auto& el : r.elements) {
        if (el.helper) continue;
        std::string line = "  " + el.display + ": " + kinds[static_cast<int>(el.kind)] + " element " + el.name;
        std::string plain;
        // A source variable counts as renamed when its element name differs from its name's key.
        // Example: "If" becomes "i_f".
        for (char c : nameKey(el.display)) plain += c;
        if (plain != el.name) line += " (renamed)";
        rep << line << "\n";
    }
    bool anyHelper = false;
    for (const auto& n : nodes_)
        if (n.helper) {
            if (!anyHelper) rep << "Elements added by the translation:\n";
            anyHelper = true;
            const char* kind = n.state ? "state" : n.listed ? "listed" : n.constant ? "constant" : "intermediate";
            rep << "  " << n.name << ": " << kind << " element for '" << n.origin << "' (" << n.location << ")\n";
        }
    // Every kind of expansion is reported with how often it was made.
    for (const auto& [what, count] : expansions_) rep << "Expanded: " << what << " (" << count << ")\n";
    for (const auto& f : findings_) rep << f << "\n";
    r.report = rep.str();
    return r;
}

}  // namespace

// A new Translator for each model, since its members hold state across the run.
ImportResult translate(const ModelDescription& model) { return Translator(model).run(); }

}  // namespace quelta::interchange
