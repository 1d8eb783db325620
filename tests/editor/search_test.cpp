#include <gtest/gtest.h>

#include "editor/search.h"

namespace quelta::editor {
namespace {

struct FindCase {
    const char16_t* text;
    const char16_t* what;
    std::size_t from;
    bool matchCase;
    bool wholeWord;
    long expected;
};

TEST(FindText, CasesOfTheFindDialog) {
    const FindCase cases[] = {
        {u"stock = stock + inflow", u"stock", 0, false, false, 0},
        {u"stock = stock + inflow", u"stock", 1, false, false, 8},  // downwards from the start position
        {u"stock = stock + inflow", u"stock", 9, false, false, -1},
        {u"Stock and STOCK", u"stock", 0, false, false, 0},
        {u"Stock and STOCK", u"stock", 0, true, false, -1},
        {u"Stock and stock", u"stock", 0, true, false, 10},
        {u"stocks stock", u"stock", 0, false, true, 7},  // whole word skips "stocks"
        {u"restock stock_a stock", u"stock", 0, false, true, 16},
        {u"a+stock*2", u"stock", 0, false, true, 2},  // operators bound words
        {u"abc", u"", 0, false, false, -1},  // nothing to find
        {u"abc", u"abcd", 0, false, false, -1},
        {u"abc", u"c", 3, false, false, -1},
        {u"abc", u"c", 7, false, false, -1},  // beyond the text
        {u"ab c", u"c", 2, false, true, 3},  // a word at the very end
        {u"abc", u"c", 0, false, true, -1},  // part of a word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findText(c.text, c.what, c.from, {c.matchCase, c.wholeWord}), c.expected)
            << "find in text at " << c.from;
    }
}

TEST(FindText, StartsAtTheSelectionEndOrAtTheTop) {
    EXPECT_EQ(searchStart(false, 12, 0), 0u);  // caret only: from the top
    EXPECT_EQ(searchStart(false, 3, 4), 7u);  // a selection: after it
    EXPECT_EQ(searchStart(true, 12, 0), 12u);  // searching goes on from the caret
}

}  // namespace
}  // namespace quelta::editor
