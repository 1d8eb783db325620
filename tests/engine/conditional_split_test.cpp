// The split of a conditional against the search exactly as the language
// defines it (masking complete inner triples and searching again from just
// after the outer "then"), on random keyword soup and on deep nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tuple>

#include "engine/literal_evaluator.h"
#include "engine_fixture.h"

using namespace quelta;
using namespace quelta::engine;

namespace {

constexpr std::size_t npos = std::string::npos;

using Split = std::tuple<std::string, std::string, std::string>;

// The definition, step by step, with no shortcut.
Split definedSplit(std::string_view text) {
    // The first "then" ends the condition; at position 0 no "if" can come before it, and thenPos -
    // 1 is not computed.
    const std::size_t thenPos = text.find("then");
    if (thenPos == npos || thenPos == 0) throw EvalFailure{kLogicalError};
    // The nearest "if" starting before that "then" opens the condition.
    const std::size_t ifPos = text.rfind("if", thenPos - 1);
    if (ifPos == npos) throw EvalFailure{kLogicalError};
    const std::size_t after = thenPos + 4;
    std::size_t partner = npos;
    const std::size_t firstElse = text.find("else", after);
    const std::size_t firstIf = text.find("if", after);
    // Shortcut of the definition: when an "else" comes before any later "if", it is the partner.
    if (firstElse != npos && (firstIf == npos || firstElse < firstIf)) {
        partner = firstElse;
    } else {
        // Inner triples are masked with '$' of the same length, so positions in masked and text
        // stay equal and slices are still cut from text.
        std::string masked(text);
        std::size_t start = after;
        while (true) {
            const std::size_t fi = masked.find("if", start);
            const std::size_t ft = masked.find("then", start);
            const std::size_t fe = masked.find("else", start);
            // With no "if" and no "then" left, the first remaining "else" is the partner, or none,
            // which is a failure.
            if (fi == npos && ft == npos) {
                partner = fe;
                break;
            }
            // A triple is masked only when "if" < "then" < "else" with no "if" or "then" between
            // its "then" and "else"; the search then restarts from just after the outer "then",
            // because masking can expose a new complete triple.
            if (fi != npos && ft != npos && fe != npos && fi < ft && ft < fe) {
                const std::string_view between = std::string_view(masked).substr(ft + 4, fe - ft - 4);
                if (between.find("if") == npos && between.find("then") == npos) {
                    masked.replace(fi, 2, "$$");
                    masked.replace(ft, 4, "$$$$");
                    masked.replace(fe, 4, "$$$$");
                    start = after;
                    continue;
                }
            }
            // Otherwise the search moves past the earliest keyword: one character past an "if",
            // three past a "then" or "else", so the final 'e' of "else" can start the overlapping
            // "else" in "elselse".
            const std::size_t earliest = std::min({fi, ft, fe});
            start = earliest == fi ? fi + 1 : earliest + 3;
        }
    }
    if (partner == npos) throw EvalFailure{kLogicalError};
    auto strip = [](std::string_view part) {
        // One enclosing pair is removed when the part starts with '(' and ends with ')', so "(x)"
        // becomes "x"; the condition is never stripped and keeps its parentheses.
        if (part.size() >= 2 && part.front() == '(' && part.back() == ')') part = part.substr(1, part.size() - 2);
        return std::string(part);
    };
    return {std::string(text.substr(ifPos + 2, thenPos - ifPos - 2)), strip(text.substr(after, partner - after)),
            strip(text.substr(partner + 4))};
}

// Turns a split or its failure into one string, so both routes can be compared with a single
// equality, failure messages included.
std::string outcome(const std::function<Split()>& split) {
    try {
        const auto [c, t, e] = split();
        return c + "|" + t + "|" + e;
    } catch (const EvalFailure& f) {
        return "failure: " + f.message;
    }
}

class ConditionalSplit : public ::testing::Test, public test::EngineFixture {
protected:
    // Builds a LiteralEvaluator from the fixture's store and the engine's names on each call and
    // splits with its splitcondition.
    std::string ours(const std::string& text) {
        const LiteralEvaluator ev(store, eng.names());
        return outcome([&] { return ev.splitcondition(text); });
    }
    static std::string defined(const std::string& text) {
        return outcome([&] { return definedSplit(text); });
    }
    // if(c)then(if(c)then( ... (x) ... )else(1))else(1), `depth` conditionals.
    static std::string nested(int depth) {
        std::string text;
        // i % 7 keeps every condition to a single digit.
        for (int i = 0; i < depth; ++i) text += "if(a>" + std::to_string(i % 7) + ")then(";
        text += "x";
        for (int i = 0; i < depth; ++i) text += ")else(" + std::to_string(i) + ")";
        return text;
    }
};

}  // namespace

TEST_F(ConditionalSplit, AgreesWithTheDefinitionOnKeywordSoup) {
    // Pieces that make words meet, overlap ("elselse") and break apart; the
    // second set, after an "if" in the then-part, makes the search mask
    // triples (up to five in a text).
    const std::vector<std::string> loose = {"if", "then", "else", "else", "lse", "(", ")", "x", "i", "f", "e",
                                            "th", "en", "if(", ")then(", ")else(", "elselse", "$"};
    const std::vector<std::string> dense = {"if", "then", "else", "if", "then", "else", "elselse",
                                            "x",  "(",    ")",    "i",  "e",    "lse"};
    // A fixed seed keeps the texts the same on every run; ASSERT_EQ stops at the first
    // disagreement and prints its text.
    std::mt19937 rng(20240611);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    for (int round = 0; round < 200000; ++round) {
        // Dense rounds start with "if" right after the "then", so an "if" comes before any "else"
        // and the masking search always runs unless the start is cut off.
        const bool isDense = round % 2 == 1;
        std::string text = isDense ? "if(x)thenif" : "if(x)then";
        const int n = std::uniform_int_distribution<int>(0, isDense ? 40 : 18)(rng);
        for (int i = 0; i < n; ++i) text += pick(isDense ? dense : loose);
        // Every sixth round drops up to six leading characters, which can cut the opening "if" or
        // "then" and so exercises the failure paths.
        if (round % 6 == 0) text = text.substr(std::uniform_int_distribution<std::size_t>(0, 6)(rng));
        ASSERT_EQ(ours(text), defined(text)) << text;
    }
}

TEST_F(ConditionalSplit, AgreesWithTheDefinitionOnNesting) {
    for (const int depth : {1, 2, 3, 5, 17, 60}) {
        const std::string text = nested(depth);
        EXPECT_EQ(ours(text), defined(text)) << depth;
        // Nesting in then-parts and else-parts at once, and broken by a missing keyword.
        const std::string both = "if(a>1)then(" + nested(depth) + ")else(" + nested(depth) + ")";
        EXPECT_EQ(ours(both), defined(both)) << depth;
        std::string broken = text;
        // Removing the last "else", the outermost one, leaves the outer conditional without its
        // partner keyword.
        broken.erase(broken.rfind("else"), 4);
        EXPECT_EQ(ours(broken), defined(broken)) << depth;
    }
}

// Two thousand conditionals nested in then-parts split at once.
TEST_F(ConditionalSplit, DeepNestingSplitsAtOnce) {
    const LiteralEvaluator ev(store, eng.names());
    const std::string text = nested(2000);
    const std::string prefix = "if(a>0)then(", suffix = ")else(1999)";
    const auto [condition, thenPart, elsePart] = ev.splitcondition(text);
    EXPECT_EQ(condition, "(a>0)");
    // The then-part is everything between "if(a>0)then(" and ")else(1999)", the outer parentheses
    // removed by the split.
    EXPECT_EQ(thenPart, text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
    EXPECT_EQ(elsePart, "1999");
}
