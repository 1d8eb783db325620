/*
 * Checks the spin rules through table-driven cases: spinValue clamps the changed spin and then
 * limits its product with the other one, spinTextValue accepts only plain integers in range,
 * incrementsFromFile applies the same rules to both increments, and the table sizing helpers turn
 * a setting into pixels.
 */
#include <gtest/gtest.h>

#include "graph/spin_rules.h"

using namespace quelta::graph;

TEST(SpinRules, ClampThenProductLimit) {
    struct Case {
        std::int32_t changed, other, expected;
    };
    // Clamping to -200..10000 comes first: 20000 with 0 gives 10000, and -3000 becomes -200 before
    // its product with -1000 is tested.
    const Case cases[] = {
        {5000, 1000, 2000},    // 2,000,000 / 1000
        {5000, -500, 4000},    // the changed spin keeps its own sign
        {-5000, 0, -200},      // clamped below
        {20000, 0, 10000},     // clamped before the product test
        {20000, 1000, 2000},
        {-200, 10000, -200},   // a product of exactly 2,000,000 is allowed
        {10000, 256, 7812},    // 7812.5: halves go to even
        {-3000, -1000, -200},  // clamped first, so the product stays small
        {0, 10000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spinValue(c.changed, c.other), c.expected) << c.changed << " with " << c.other;
}

TEST(SpinRules, TextThatIsNoIntegerBecomesZero) {
    EXPECT_EQ(spinTextValue("12"), 12);
    EXPECT_EQ(spinTextValue("-5"), -5);
    EXPECT_EQ(spinTextValue("+3"), 3);
    for (const char* bad : {"", "-", "abc", "1.5", " 3", "3 ", "99999999999"})
        EXPECT_FALSE(spinTextValue(bad).has_value()) << '"' << bad << '"';
}

TEST(SpinRules, IncrementsFromAFileObeyTheSpins) {
    const Increments ok = incrementsFromFile(120, -40);
    EXPECT_EQ(ok.lastspinv, 120);
    EXPECT_EQ(ok.lastspinh, -40);
    // 2,000,000,000 is clamped to 10000, and 10000 times 500 exceeds 2,000,000, so the horizontal
    // value drops to 2,000,000 / 10000 = 200.
    const Increments huge = incrementsFromFile(2000000000, 500);
    EXPECT_EQ(huge.lastspinv, 10000);
    EXPECT_EQ(huge.lastspinh, 200);
}

TEST(SpinRules, TableRowsAndColumns) {
    EXPECT_EQ(tableRowHeight(-5), 24);
    EXPECT_EQ(tableRowHeight(10), 34);
    EXPECT_EQ(tableRowHeight(40), 54);
    EXPECT_EQ(tableColumnWidth(-1), 90);
    EXPECT_EQ(tableColumnWidth(100), 190);
    EXPECT_EQ(tableColumnWidth(900), 890);
}
