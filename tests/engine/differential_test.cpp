// The compiled evaluator against the literal one: the example models, random
// expressions over stores with awkward names and values, and random models.
// Seeded: QUELTA_DIFF_SEED and QUELTA_DIFF_CASES change the seed and the count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "differential.h"
#include "engine_fixture.h"
#include "engine/engine.h"

using namespace quelta;
using namespace quelta::engine;
using test::Outcome;

namespace {

// An unset or empty variable gives the fallback. Otherwise strtoull reads leading decimal digits,
// so a value such as "abc" gives 0.
std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Values that sit on the edges of the four-decimal form: exact ties (odd/32),
// doubles just beside a tie, negative zero, magnitudes that take the exponent
// form when written back, and large values past the fast rounding.
const double kValues[] = {0.0,      -0.0,      1,          -1,          2,           0.5,          -2.5,
                          0.03125,  -0.09375,  1.15625,    0.00005,     -0.00015,    12345.6789,   1e-5,
                          1e12,     -9.99995,  0x1p40 + 0.5, 3,         0.1,         -0.3,         123.45675,
                          -0.00004999, 7,      0x1p52 + 2, 4.5,         -17.25,      0.7,          250};
// Magnitudes far beyond kValues; fillStore draws from here about one time in sixteen.
const double kExtremeValues[] = {3e-36, -7e35, 6e35, 1e300, -1e-300};

// Names per element kind, in the order the store is filled. plain is what the expression generator
// uses when an expression is not wild.
struct NameSet {
    std::vector<std::string> constants, listed, intermediates, states, rates;
    std::vector<std::string> plain;  // names that read as names wherever they stand
};

// Plain names with clashes between kinds, and names only the language's
// corners reach: signs, a written-back text, keywords, truth words, brackets.
const NameSet kNameSets[] = {
    {{"k", "a", "b", "c2"}, {"inflow", "x2.0000"}, {"k", "v1", "a-b", "order"}, {"stock", "s2"},
     {"changerateof_stock", "r2"}, {"k", "a", "b", "c2", "inflow", "v1", "stock", "s2", "r2", "time", "runstep"}},
    {{"-", "true", "e", "k"}, {"f(x)", "1e"}, {"", "a+", "x*y", "k"}, {"stock", "not"}, {"a", "time"},
     {"k", "e", "stock", "a", "time", "timestep"}},
};

// A store with every kind of element at four steps; runstep is set by the caller.
void fillStore(ModelStore& s, const NameSet& n, std::mt19937_64& rng) {
    // ntime 3 with a 0.5 step from 0 to 1.5 gives four steps, runstep 0 to 3. No rate count is
    // passed, and each name set has as many rates as states.
    s.setUpRun({.np = static_cast<std::uint16_t>(n.constants.size()),
                .nLF = static_cast<std::uint16_t>(n.listed.size()),
                .nv = static_cast<std::uint16_t>(n.intermediates.size()),
                .ns = static_cast<std::uint16_t>(n.states.size()),
                .starttime = 0,
                .endtime = 1.5,
                .timestep = 0.5,
                .ntime = 3});
    // One draw in sixteen comes from kExtremeValues, the rest from kValues.
    auto value = [&] {
        if (rng() % 16 == 0) return kExtremeValues[rng() % std::size(kExtremeValues)];
        return kValues[rng() % std::size(kValues)];
    };
    // Element slots are 1-based: slot k takes from[k-1], and every step of row k gets its own
    // draw. This relies on setUpRun having allocated the rows.
    auto fill = [&](ArrayOfStr& names, AofTRealArray& values, const std::vector<std::string>& from) {
        for (std::size_t k = 1; k <= from.size(); ++k) {
            names[k] = from[k - 1];
            for (auto& v : *values[k]) v = value();
        }
    };
    // Constants hold one value each, not a row per step.
    for (std::size_t k = 1; k <= n.constants.size(); ++k) {
        s.paramname[k] = n.constants[k - 1];
        (*s.paramvalue)[k] = value();
    }
    fill(s.LFName, s.LFValue, n.listed);
    fill(s.varparamname, s.varparamvalue, n.intermediates);
    fill(s.statename, s.statevalue, n.states);
    fill(s.ratename, s.ratevalue, n.rates);
    // time[i] = 0.5*i gives 0, 0.5, 1 and 1.5, matching the start and step passed to setUpRun.
    for (std::size_t i = 0; i < s.time->size(); ++i) (*s.time)[i] = 0.5 * static_cast<double>(i);
}

// Random texts of the model language, well-formed and not.
class ExpressionGenerator {
public:
    // Holds the caller's generator by reference, so its draws interleave with the caller's and it
    // must outlive this object.
    ExpressionGenerator(std::mt19937_64& rng, std::vector<std::string> names, std::vector<std::string> plain)
        : rng_(rng), names_(std::move(names)), plain_(std::move(plain)) {}

    // Wild mode is decided once per expression, two times in five. Two in ten expressions are
    // plain conditionals, one in ten is a conditional with an operand attached, and the rest are
    // sums.
    std::string expression() {
        wild_ = pick(5) < 2;
        std::string e;
        const int kind = pick(10);
        if (kind < 2)
            e = conditional(3);
        else if (kind < 3)
            e = pick(2) ? "2*" + conditional(2) : conditional(2) + "+3";
        else
            e = sum(2);
        // Only wild expressions are edited, one in three of them; dressing applies to any
        // expression, one in ten.
        if (wild_ && pick(3) == 0) e = mutate(e);
        if (pick(10) == 0) e = dress(e);
        return e;
    }

    // A leading sign one time in four, then one to three products. Between terms, one time in six
    // two signs stand together, e.g. "a+-b".
    std::string sum(int depth) {
        std::string e = pick(4) == 0 ? sign() : "";
        const int terms = 1 + pick(3);
        for (int t = 0; t < terms; ++t) {
            if (t) e += pick(6) == 0 ? sign() + sign() : sign();
            e += product(depth);
        }
        return e;
    }

    // At depth 0 only cases 0 to 2 can be drawn, and none of them recurse, so depth - 1 is reached
    // only from a positive depth.
    std::string condition(int depth) {
        switch (pick(depth > 0 ? 8 : 3)) {
            case 0: return pick(2) ? "true" : "false";
            case 1:
            case 2: return sum(0) + relation() + sum(0);
            case 3: return "(" + condition(depth - 1) + ")" + logic() + "(" + condition(depth - 1) + ")";
            case 4: return "not(" + condition(depth - 1) + ")";
            case 5: return "(" + condition(depth - 1) + ")";
            // Two comparisons joined by a logic word without brackets, so the evaluator's own
            // precedence decides.
            case 6: return sum(1) + relation() + sum(1) + logic() + sum(0) + relation() + sum(0);
            default:
                return "(" + condition(depth - 1) + ")" + logic() + "(" + condition(depth - 1) + ")" + logic() +
                       "(" + condition(depth - 1) + ")";
        }
    }

    // The condition is always built at depth 2. The depth argument only limits conditionals nested
    // inside the branches, which appear one time in four while it is positive.
    std::string conditional(int depth) {
        auto part = [&] {
            if (depth > 0 && pick(4) == 0) return "(" + conditional(depth - 1) + ")";
            return pick(5) == 0 ? sum(1) : "(" + sum(2) + ")";
        };
        return "if(" + condition(2) + ")then" + part() + "else" + part();
    }

private:
    // Modulo of a 64-bit draw; n must be positive.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::string sign() {
        static const char* signs[] = {"+", "-"};
        return signs[pick(2)];
    }
    std::string relation() {
        static const char* ops[] = {"=", "<>", "<", ">", "<=", ">=", "==", "=>", ">>"};
        // Six in nine draws pick among the first six operators and three in nine among the last
        // three, which works out to 1/9 for each.
        return ops[pick(9) < 6 ? pick(6) : 6 + pick(3)];
    }
    std::string logic() {
        static const char* ops[] = {"and", "or", "xor"};
        return ops[pick(3)];
    }

    std::string number() {
        static const char* special[] = {"0.03125", "1.15625", "0.00005", "0.00015", "1e-5",  "2.5E+3", "1e20",
                                        "1e300",   "1e-40",   "3e35",    "7e35",    ".5",    "5.",     "e5",
                                        ".",       "0",       "1e",      "1.2.3",   "99999.99995", "4503599627370497"};
        switch (pick(4)) {
            // Case 0 is a whole number from 0 to 20. Case 1 is a digit from 1 to 9 unless wild,
            // and otherwise a text from special, some of which are not well-formed numbers.
            case 0: return std::to_string(pick(21));
            case 1:
                if (!wild_) return std::to_string(1 + pick(9));
                return special[pick(static_cast<int>(std::size(special)))];
            case 2: {
                // An odd number of 32nds: a tie at the fifth decimal.
                const double v = (2.0 * pick(400) + 1) / 32.0;
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.5f", v);
                return buf;
            }
            default: {
                char buf[32];
                // A uniform value in [0, 50) written with one to six decimals, e.g. 12.34567 at
                // three decimals gives "12.346".
                std::snprintf(buf, sizeof buf, "%.*f", 1 + pick(6), std::uniform_real_distribution<double>(0, 50)(rng_));
                return buf;
            }
        }
    }

    std::string name() {
        if (!wild_) return plain_[static_cast<std::size_t>(pick(static_cast<int>(plain_.size())))];
        // Only wild expressions reach names of any kind or the fixed reserved list, which comes up
        // one time in twelve.
        if (pick(12) == 0) {
            static const char* reserved[] = {"time", "runstep", "starttime", "endtime", "timestep", "nosuch"};
            return reserved[pick(6)];
        }
        return names_[static_cast<std::size_t>(pick(static_cast<int>(names_.size())))];
    }

    std::string atom(int depth) {
        static const char* functions[] = {"abs", "arccos", "arcsin", "arctan", "cos", "cotg", "exp", "int",
                                          "ln",  "log",    "sin",    "sqr",    "sqrt", "tg", "trunc", "lg"};
        // At depth 0 only kinds 0 to 4 are drawn, numbers and names, which ends the recursion. The
        // glued forms in kinds 10 and up are built only when wild.
        const int kind = pick(depth > 0 ? 12 : 5);
        switch (kind) {
            case 0:
            case 1: return number();
            case 2:
            case 3:
            case 4: return name();
            case 5:
            case 6: return "(" + sum(depth - 1) + ")";
            case 7:
            // pick(15) leaves out the last function name unless the expression is wild.
            case 8: return std::string(functions[pick(wild_ ? 16 : 15)]) + "(" + sum(depth - 1) + ")";
            // The operands of mod are depth-0 sums, so they hold only numbers and names.
            case 9: return "(" + sum(0) + ")mod(" + sum(0) + ")";
            case 10:
                if (!wild_) return name();
                // A name or number directly followed by a bracket: text glued in a way a plain
                // expression never is.
                return pick(2) ? name() + "(" + sum(depth - 1) + ")" : number() + "(" + sum(depth - 1) + ")";
            default:
                if (!wild_) return number();
                return "(" + sum(depth - 1) + ")(" + sum(0) + ")";
        }
    }

    // An atom followed by zero to three factors, each after * or /. In wild mode one factor in
    // five takes a sign before any atom, e.g. "a*-sin(b)".
    std::string product(int depth) {
        std::string e = atom(depth);
        const int factors = pick(3);
        for (int f = 0; f < factors; ++f) {
            e += pick(2) ? "*" : "/";
            if (wild_ && pick(5) == 0) {
                e += sign() + atom(depth);
            } else if (pick(5) == 0) {
                // A signed number or group reads whole after the operator.
                e += sign() + (pick(2) ? number() : "(" + sum(depth - 1) + ")");
            } else {
                e += atom(depth);
            }
        }
        return e;
    }

    // One to three single-character edits at random places: insert, delete or replace with a
    // character from alphabet. On an empty text only an insertion at 0 takes effect.
    std::string mutate(std::string e) {
        static const std::string alphabet = "()+-*/=<>.e0123456789 abcdefkmnorstux$";
        const int edits = 1 + pick(3);
        for (int i = 0; i < edits; ++i) {
            // at is always below the size of a non-empty text, so erase and indexing stay inside
            // it.
            const std::size_t at = e.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(e.size())));
            const char c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
            switch (pick(3)) {
                case 0: e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                case 1: if (!e.empty()) e.erase(at, 1); break;
                default: if (!e.empty()) e[at] = c; break;
            }
        }
        return e;
    }

    // Capitals and blanks: the evaluator lowers and removes them first.
    std::string dress(std::string e) {
        std::string out;
        for (char c : e) {
            // About one letter in three becomes a capital, and a blank follows about one character
            // in six.
            if (c >= 'a' && c <= 'z' && pick(3) == 0) c = static_cast<char>(c - 'a' + 'A');
            out += c;
            if (pick(6) == 0) out += ' ';
        }
        return out;
    }

    std::mt19937_64& rng_;
    std::vector<std::string> names_, plain_;
    bool wild_ = true;  // every name, odd numbers, glued texts, edits
};

// Whether the two evaluators disagree on the expression at the store's step.
bool disagree(const ModelStore& store, const NameTable& names, const std::string& expr) {
    // Compiles afresh on each call, so shrink sees the compiled form of every shorter text. A text
    // that does not compile never counts as a disagreement.
    const auto program = compileExpression(expr, store, names);
    const auto fast = test::compiledOutcome(program.get(), store, names, expr);
    return fast && !(*fast == test::literalOutcome(store, names, expr));
}

// A shorter expression with the same disagreement: characters and runs of them
// are dropped while it lasts.
std::string shrink(const ModelStore& store, const NameTable& names, std::string expr) {
    // Run lengths halve from half the text down to 1, e.g. a 20-character text tries runs of 10,
    // 5, 2 and 1. Texts shorter than 2 are returned unchanged.
    for (std::size_t run = expr.size() / 2; run >= 1; run /= 2) {
        // After a successful cut, at stays where it is, so the characters that slid into place are
        // tried next.
        for (std::size_t at = 0; at + run <= expr.size();) {
            std::string shorter = expr;
            shorter.erase(at, run);
            if (disagree(store, names, shorter))
                expr = std::move(shorter);
            else
                ++at;
        }
    }
    return expr;
}

// The store's values at its step, for the report.
std::string valuesAtStep(const ModelStore& s) {
    std::ostringstream o;
    // Seventeen significant digits, so each printed double reads back as the same value.
    o.precision(17);
    // Constants have one value; every other row is read at runstep, which must be inside the row.
    const std::size_t step = s.runstep;
    for (int k = 1; k <= s.np; ++k) o << " const " << s.paramname[k] << "=" << (*s.paramvalue)[k];
    for (int k = 1; k <= s.nLF; ++k) o << " listed " << s.LFName[k] << "=" << (*s.LFValue[k])[step];
    for (int k = 1; k <= s.nv; ++k) o << " var " << s.varparamname[k] << "=" << (*s.varparamvalue[k])[step];
    for (int k = 1; k <= s.ns; ++k)
        o << " state " << s.statename[k] << "=" << (*s.statevalue[k])[step] << " rate " << s.ratename[k] << "="
          << (*s.ratevalue[k])[step];
    return o.str();
}

std::vector<std::string> allNames(const NameSet& n) {
    std::vector<std::string> names;
    // All five kinds in order. A name found in two kinds, like k in constants and intermediates,
    // appears twice and is drawn more often.
    for (const auto* list : {&n.constants, &n.listed, &n.intermediates, &n.states, &n.rates})
        names.insert(names.end(), list->begin(), list->end());
    return names;
}

}  // namespace

// Each .ptm file in EXAMPLES_DIR must give identical messages and stores under both the default
// four-decimal arithmetic and double.
TEST(Differential, ExampleModelsGiveTheSameStore) {
    std::vector<std::filesystem::path> models;
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR))
        if (entry.path().extension() == ".ptm") models.push_back(entry.path());
    // An empty or wrong directory fails here instead of passing with nothing compared.
    ASSERT_FALSE(models.empty()) << EXAMPLES_DIR;
    for (const auto& path : models) {
        const auto lines = readModelFileLines(path.string());
        EXPECT_EQ(test::differenceBetweenEvaluators(lines), "") << path;
        EXPECT_EQ(test::differenceBetweenEvaluators(lines, Arithmetic::Double), "") << path << " in double precision";
    }
}

TEST(Differential, RandomExpressions) {
    // The seed and count can be set from the environment to replay a reported failure.
    const std::uint64_t seed = envNumber("QUELTA_DIFF_SEED", 20240611);
    const std::uint64_t wanted = envNumber("QUELTA_DIFF_CASES", 120000);
    std::mt19937_64 rng(seed);
    std::uint64_t cases = 0, compiled = 0, bailed = 0, expressions = 0, values = 0;
    // cases counts step evaluations, two per expression, so the default 120000 cases take about
    // 60000 expressions.
    while (cases < wanted) {
        // A fresh store every so often, so values and names keep changing.
        const NameSet& set = kNameSets[expressions / 500 % std::size(kNameSets)];
        ModelStore store;
        // Every other thousand expressions in double-precision arithmetic.
        store.arithmetic = expressions / 1000 % 2 ? Arithmetic::Double : Arithmetic::FourDecimal;
        fillStore(store, set, rng);
        NameTable names;
        // Built after fillStore, so the table sees the filled names.
        names.build(store);
        // The generator shares rng with fillStore and the step draws, so one seed fixes the whole
        // sequence of stores, expressions and steps.
        ExpressionGenerator gen(rng, allNames(set), set.plain);
        for (int i = 0; i < 500 && cases < wanted; ++i, ++expressions) {
            const std::string expr = gen.expression();
            const auto program = compileExpression(expr, store, names);
            // compiled counts expressions, not cases.
            compiled += program != nullptr;
            // Two of the four steps, so the same program meets other values.
            for (const std::uint32_t step : {static_cast<std::uint32_t>(rng() % 4), 3u - static_cast<std::uint32_t>(rng() % 2)}) {
                store.runstep = step;
                ++cases;
                bool handedOver = false;
                const auto fast = test::compiledOutcome(program.get(), store, names, expr, &handedOver);
                bailed += handedOver;
                // An expression that does not compile still counts as a case but compares nothing.
                if (!fast) continue;
                const Outcome reference = test::literalOutcome(store, names, expr);
                // values counts compared cases in which the literal evaluator gave a value rather
                // than a message.
                values += reference.message.empty();
                if (*fast == reference) continue;
                const std::string small = shrink(store, names, expr);
                // FAIL ends the test at the first difference. The report gives the seed and case
                // number, the shrunk text under both evaluators and the store's values at that
                // step.
                FAIL() << "first difference (seed " << seed << ", case " << cases << ", step " << step
                       << "): " << expr << "\n  compiled: " << test::describe(*fast)
                       << "\n  literal:  " << test::describe(reference) << "\n  shrunk to: " << small
                       << "\n  compiled: " << test::describe(*test::compiledOutcome(compileExpression(small, store, names).get(), store, names, small))
                       << "\n  literal:  " << test::describe(test::literalOutcome(store, names, small))
                       << "\n  values:" << valuesAtStep(store);
            }
        }
    }
    // The generator must keep the compiled path busy, or the comparison says little.
    EXPECT_GT(compiled * 10, expressions * 6) << compiled << " of " << expressions << " compiled";
    // Reported next to the check above so that a weak generator shows in the numbers.
    std::cout << "[ INFO     ] " << cases << " cases, " << expressions << " expressions, " << compiled
              << " compiled, " << values << " compiled cases with a value, " << bailed << " handed over\n";
}

namespace {

// Formulas as modellers write them: sums and products of names and numbers,
// a few functions and conditionals, divisors that stay away from zero.
class ModelFormulaGenerator {
public:
    // Holds the caller's generator by reference, like ExpressionGenerator. names is the list this
    // formula may draw from.
    ModelFormulaGenerator(std::mt19937_64& rng, std::vector<std::string> names) : rng_(rng), names_(std::move(names)) {}

    // A leading minus one time in six, a term, then zero to three more operators.
    std::string formula(int depth) {
        std::string e = pick(6) == 0 ? "-" : "";
        e += term(depth);
        for (int n = pick(4); n > 0; --n) {
            const int op = pick(4);
            e += "+-*/"[op];
            // A / is always followed by a divisor from the fixed list rather than by a term.
            e += op == 3 ? divisor() : term(depth);
        }
        return e;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::string name() { return names_[static_cast<std::size_t>(pick(static_cast<int>(names_.size())))]; }
    std::string number() {
        static const char* numbers[] = {"2", "0.5", "0.03125", "1.15625", "0.1", "3", "0.00005", "12.5", "0.7", "100"};
        return numbers[pick(10)];
    }
    std::string divisor() {
        // With the values RandomModels sets up, each of these stays above zero: k is at least 1,
        // time starts at 1, and 1+abs(stock) is at least 1.
        static const char* safe[] = {"k", "f", "time", "4", "0.25", "(1+abs(stock))"};
        return safe[pick(6)];
    }
    std::string comparison(int depth) {
        static const char* ops[] = {">", "<", ">=", "<=", "=", "<>"};
        // The two formulas are at depth - 1, which may reach 0 or below, where term gives only
        // numbers and names.
        const std::string c = formula(depth - 1) + ops[pick(6)] + formula(depth - 1);
        switch (pick(5)) {
            // The and-case recurses one time in five, so chains of comparisons stay short.
            case 0: return "(" + c + ")and(" + comparison(depth - 1) + ")";
            case 1: return "not(" + c + ")";
            case 2: return "(" + c + ")or(" + formula(0) + ">" + number() + ")";
            default: return c;
        }
    }
    std::string term(int depth) {
        static const char* functions[] = {"abs", "sin", "cos", "arctan", "sqr", "int", "trunc"};
        // At depth 0 or below only a number or a name is drawn. Above it, four draws in ten are
        // names.
        switch (depth > 0 ? pick(10) : pick(2)) {
            case 0: return number();
            case 1: case 2: case 3: case 4: return name();
            case 5: return "(" + formula(depth - 1) + ")";
            case 6: return std::string(functions[pick(7)]) + "(" + formula(depth - 1) + ")";
            // mod of a name by a whole number from 2 to 10.
            case 7: return "(" + name() + ")mod(" + std::to_string(2 + pick(9)) + ")";
            // abs keeps the argument of sqrt from being negative.
            case 8: return "sqrt(abs(" + formula(depth - 1) + "))";
            default:
                return "(if(" + comparison(depth) + ")then(" + formula(depth - 1) + ")else(" + formula(depth - 1) + "))";
        }
    }

    std::mt19937_64& rng_;
    std::vector<std::string> names_;
};

}  // namespace

TEST(Differential, RandomModels) {
    // Adding 1 keeps this test's draws apart from RandomExpressions under the same variable. The
    // default 120000 cases give 2000 models.
    const std::uint64_t seed = envNumber("QUELTA_DIFF_SEED", 20240611) + 1;
    const std::uint64_t models = envNumber("QUELTA_DIFF_CASES", 120000) / 60;
    std::mt19937_64 rng(seed);
    // Each formula names only what comes before it, so no model has a cycle:
    // constants, the listed element, states, time, earlier intermediates; rates
    // name all. Time starts at 1 and the listed element stays above 0.
    std::vector<std::string> known{"k", "a", "f", "stock", "s2", "time"};
    std::vector<ModelFormulaGenerator> generators;
    // Each generator copies known before the next name is added, so generators[0] names only the
    // base names, generators[1] may add v1, and generators[4] sees all four.
    for (const char* v : {"v1", "v2", "v3", "v4"}) {
        generators.emplace_back(rng, known);
        known.push_back(v);
    }
    generators.emplace_back(rng, known);  // the rates
    // One copy of known serves as both the full and the plain name list, so any name may appear
    // whether or not the expression is wild.
    ExpressionGenerator wild(rng, known, known);
    auto formula = [&](ModelFormulaGenerator& gen) {
        // Now and then anything the expression generator writes.
        return rng() % 16 == 0 ? wild.expression() : gen.formula(1 + static_cast<int>(rng() % 2));
    };
    // A digit from 1 to 9, a point, then rng()%100000 without leading zeros, e.g. 3 and 42 give
    // "3.42".
    auto number = [&] { return std::to_string(1 + rng() % 9) + "." + std::to_string(rng() % 100000); };
    std::uint64_t completed = 0, handedOver = 0, evaluations = 0;
    for (std::uint64_t m = 0; m < models; ++m) {
        // Start time 1, end time 2 to 31, a step of 1 or 0.25, and a derived from k.
        std::vector<std::string> lines{"[*]starttime=1", "[*]endtime=" + std::to_string(2 + rng() % 30),
                                       "[*]timestep=" + std::string(rng() % 2 ? "1" : "0.25"), "constant_elements",
                                       "[*]k=" + number(), "[*]a=k*" + number(), "listed_elements",
                                       "[*]f=/-+-/0=1/20=3/40=0.5", "intermediate_elements"};
        // v1 to v4 are written in order, each from its own generator.
        for (int v = 0; v < 4; ++v) lines.push_back("[*]v" + std::to_string(v + 1) + "=" + formula(generators[v]));
        lines.push_back("state_elements");
        lines.push_back("[*]stock=" + number());
        // r1 and r2, written on the [**] lines after each state, both come from the rate
        // generator, which may name every intermediate.
        lines.push_back("[**]r1=" + formula(generators[4]));
        lines.push_back("[*]s2=" + number());
        lines.push_back("[**]r2=" + formula(generators[4]));
        const test::Comparison c =
            test::compareEvaluators(lines, m % 2 ? Arithmetic::Double : Arithmetic::FourDecimal);
        completed += c.completed;
        handedOver += c.compiled.literalEvaluations;
        evaluations += c.compiled.evaluations;
        // ASSERT_EQ stops at the first differing model and prints its whole text through the
        // lambda, which is called immediately.
        ASSERT_EQ(c.difference, "") << "first difference (seed " << seed << ", model " << m << "): " << [&] {
            std::string all;
            for (const auto& l : lines) all += "\n  " + l;
            return all;
        }();
    }
    std::cout << "[ INFO     ] " << models << " models, " << completed << " ran through, " << evaluations
              << " evaluations in the compiled runs, " << handedOver << " of them by the literal evaluator\n";
    // At least one model in four must run to the end, e.g. more than 500 of 2000.
    EXPECT_GT(completed * 4, models) << "too few models ran through to compare whole runs";
}

TEST(Differential, ValuesInExponentFormGoToTheLiteralEvaluator) {
    // Products too small or too large for the fixed form, at every step or from
    // some step on, and one that fails after such a value.
    const std::vector<std::string> lines = test::modelLines(
        "0", "60", "1", {"k=3", "tiny=1e-40", "huge=1e30"}, {},
        {"v=s*tiny+1", "w=if(time>20)then(k*huge*huge)else(k)", "x=time*tiny+time", "y=v*k"},
        {"s=1", "r=0.01*s"});
    // Both evaluators must agree on the whole run before the statistics are examined.
    EXPECT_EQ(test::differenceBetweenEvaluators(lines), "");

    ModelStore store;
    test::MessageHost host;
    Engine eng(store, host);
    // A separate run on one engine gives access to lastRunStats. No evaluator is chosen here, so
    // the engine's own default applies.
    eng.readtextmodelLines(lines);
    ASSERT_FALSE(store.exitRUN) << (host.messages.empty() ? "" : host.messages.front());
    // More than 100 single evaluations must go to the literal evaluator, while literalFormulas
    // stays 0.
    EXPECT_GT(eng.lastRunStats().literalEvaluations, 100u);
    EXPECT_EQ(eng.lastRunStats().literalFormulas, 0u);

    // From step 21 on the divisor is 0.
    auto failing = lines;
    // After time 20, w is k*huge*huge, about 3e60, which the 1e60*k term cancels. With time
    // starting at 0 and a step of 1, that first happens at step 21.
    failing[12] = "[*]y=v*k/(w-1e60*k)";
    EXPECT_EQ(test::differenceBetweenEvaluators(failing), "");
    // The same engine and store are reused, so the stop flag and the earlier messages are cleared
    // first.
    store.exitRUN = false;
    host.messages.clear();
    eng.readtextmodelLines(failing);
    // The run must stop with exactly one message, kAlgebraicError.
    EXPECT_EQ(host.messages, std::vector<std::string>{kAlgebraicError});
}

TEST(Differential, DeeplyNestedConditionsStayWithTheLiteralEvaluator) {
    ModelStore store;
    std::mt19937_64 rng(1);
    fillStore(store, kNameSets[0], rng);
    NameTable names;
    names.build(store);
    // Conditions nested in the else-parts (splitting them stays cheap) and in
    // the then-parts.
    auto inElse = [](int depth) {
        std::string e = "1";
        // inElse(2) gives "if(stock>1)then(1)else(if(stock>0)then(0)else(1))".
        for (int i = 0; i < depth; ++i) e = "if(stock>" + std::to_string(i) + ")then(" + std::to_string(i) + ")else(" + e + ")";
        return e;
    };
    auto inThen = [](int depth) {
        std::string e = "1";
        // inThen(1) gives "if(stock>a)then(1)else(0)"; each further level wraps the then-part.
        for (int i = 0; i < depth; ++i) e = "if(stock>a)then(" + e + ")else(" + std::to_string(i) + ")";
        return e;
    };
    // A thousand levels in the else-parts must not compile, while 300 in the else-parts and 20 in
    // the then-parts must.
    EXPECT_EQ(compileExpression(inElse(1000), store, names), nullptr);
    for (const std::string& e : {inElse(300), inThen(20)}) {
        const auto program = compileExpression(e, store, names);
        ASSERT_NE(program, nullptr);
        // Every step of the four-step store is compared. describe turns each outcome into text, so
        // values must match bit for bit and failures by message.
        for (const std::uint32_t step : {0u, 1u, 2u, 3u}) {
            store.runstep = step;
            EXPECT_EQ(test::describe(*test::compiledOutcome(program.get(), store, names, e)),
                      test::describe(test::literalOutcome(store, names, e)));
        }
    }
}
