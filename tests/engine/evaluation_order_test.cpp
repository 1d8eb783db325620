// The fast evaluation order against the whole-name test and the reordering
// done the plain way, on random names and formulas.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/evaluation_order.h"
#include "engine_fixture.h"

using namespace quelta::engine;

namespace {

// The plain way: every name searched in every formula.
std::vector<std::vector<bool>> mentionMatrix(const std::vector<std::string>& names,
                                             const std::vector<std::string>& formulas) {
    const std::size_t n = formulas.size();
    std::vector<std::vector<bool>> m(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j) m[i][j] = mentionsname(names[j], formulas[i]);
    return m;
}

// The reordering pass by pass, position by position.
std::vector<std::uint32_t> plainReorder(const std::vector<std::vector<bool>>& m) {
    const std::size_t n = m.size();
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    for (std::size_t r = n; r-- > 1;) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (std::size_t s = 0; s < r; ++s) {
                if (m[order[s]][order[r]]) {
                    std::swap(order[s], order[r]);
                    swapped = true;
                }
            }
        }
    }
    return order;
}

struct Case {
    std::vector<std::string> names, formulas;
};

// Names that clash, hold delimiters or comparison characters, or are empty;
// formulas built from pieces of names and every delimiter.
Case randomCase(std::mt19937_64& rng, bool acyclic) {
    static const char* pool[] = {"a",  "b",   "ab",  "a>",  "a<", "x-y", "f(x)", "",    "k",   "k2",
                                 "v1", "v10", "=",   "a=b", "ba", "aa",  "b>=",  "c<c", "(",   "q"};
    static const char* glue[] = {"+", "-", "*", "/", "=", "(", ")", ">=", "<=", ">", "<", "", "1", "x", "if("};
    Case c;
    const std::size_t n = 2 + rng() % 9;
    for (std::size_t i = 0; i < n; ++i) c.names.push_back(pool[rng() % std::size(pool)]);
    for (std::size_t i = 0; i < n; ++i) {
        std::string f;
        const int pieces = static_cast<int>(rng() % 6);
        for (int p = 0; p < pieces; ++p) {
            f += glue[rng() % std::size(glue)];
            // Acyclic cases only name entries that come later.
            if (!acyclic) {
                f += c.names[rng() % n];
            } else if (i + 1 < n) {
                f += c.names[i + 1 + rng() % (n - i - 1)];
            }
        }
        c.formulas.push_back(f);
    }
    return c;
}

}  // namespace

TEST(EvaluationOrder, MentionsAgreeWithTheWholeNameTest) {
    std::mt19937_64 rng(3);
    for (int t = 0; t < 20000; ++t) {
        const Case c = randomCase(rng, false);
        const auto lists = mentionLists(c.names, c.formulas);
        const auto matrix = mentionMatrix(c.names, c.formulas);
        for (std::size_t i = 0; i < c.formulas.size(); ++i) {
            std::vector<std::uint32_t> expected;
            for (std::size_t j = 0; j < c.formulas.size(); ++j)
                if (matrix[i][j]) expected.push_back(static_cast<std::uint32_t>(j));
            ASSERT_EQ(lists[i], expected) << "formula '" << c.formulas[i] << "'";
        }
    }
}

TEST(EvaluationOrder, ReorderingMatchesThePlainPasses) {
    std::mt19937_64 rng(5);
    int acyclicSeen = 0;
    for (int t = 0; t < 20000; ++t) {
        const Case c = randomCase(rng, t % 2 == 0);
        const auto lists = mentionLists(c.names, c.formulas);
        if (!firstCycle(lists).empty()) continue;
        ++acyclicSeen;
        ASSERT_EQ(reorderByMentions(lists), plainReorder(mentionMatrix(c.names, c.formulas)));
    }
    EXPECT_GT(acyclicSeen, 5000);
}

TEST(EvaluationOrder, FirstCycleFollowsTheSearchOrder) {
    // 0 -> 2 -> 1 -> 2: the search reaches 2 first, then 1, which leads back to 2.
    EXPECT_EQ(firstCycle({{2}, {2}, {1}}), (std::vector<std::uint32_t>{2, 1, 2}));
    EXPECT_EQ(firstCycle({{1}, {}, {0}}), std::vector<std::uint32_t>{});
    EXPECT_EQ(firstCycle({{1, 2}, {2}, {0}}), (std::vector<std::uint32_t>{0, 1, 2, 0}));
}

// Thousands of entries sharing one name mention each other by the millions: a
// run that cannot be ordered in reasonable memory is refused by the reader's
// catch-all message, before it holds them all.
TEST(EvaluationOrder, SharedNamesBeyondTheLimitAreRefused) {
    const std::size_t n = 9000;  // n * n mentions are beyond kMaxMentions
    EXPECT_THROW(mentionLists(std::vector<std::string>(n, ""), std::vector<std::string>(n, "(1)")),
                 TooManyMentions);
    EXPECT_THROW(mentionLists(std::vector<std::string>(n, "a"), std::vector<std::string>(n, "a+1")),
                 TooManyMentions);

    std::vector<std::string> lines = {"[*]starttime=0", "[*]endtime=1", "[*]timestep=1", "constant_elements",
                                      "listed_elements", "intermediate_elements"};
    lines.insert(lines.end(), n, "[*]=(1)");
    lines.push_back("state_elements");
    ModelStore store;
    quelta::test::RecordingHost host;
    Engine eng(store, host);
    eng.readtextmodelLines(lines);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Model file error!"});
    EXPECT_TRUE(store.exitRUN);
}
