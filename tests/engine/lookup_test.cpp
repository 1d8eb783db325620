/*
 * Checks TinhLFValue1 with a three-character code and parallel time and value lists. An exact time
 * match returns its value. A middle '+' interpolates between neighbouring points, and a first or
 * last '+' extends the end segment before or after. Any other time gives 0.
 */
#include <gtest/gtest.h>

#include "engine/listed_lookup.h"

using namespace quelta::engine;

TEST(ListedLookup, RulesInOrder) {
    const std::vector<double> T{0, 5, 10}, V{1, 3, 2};
    struct Case {
        const char* code;
        double time;
        double value;
    };
    // "+-+" at -1 extends the first segment, whose slope is (3-1)/5 = 0.4, so 1 - 0.4 = 0.6. At 12
    // the last slope of -0.2 gives 2 - 0.4 = 1.6.
    const Case cases[] = {
        {"-+-", 2.5, 2},  {"-+-", 7.5, 2.5}, {"-+-", 5, 3},   {"-+-", 12, 0},   {"-+-", -1, 0},
        {"+-+", -1, 0.6}, {"+-+", 12, 1.6},  {"+-+", 2.5, 0}, {"+-+", 10, 2},   {"---", 0, 1},
        {"+++", 0, 1},    {"+++", 5, 3},     {"---", 4.999, 0}, {"+++", -10, -3}, {"-x-", 2.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TinhLFValue1(c.code, T, V, c.time), c.value) << c.code << " at " << c.time;
}

TEST(ListedLookup, SinglePointAndUnorderedPoints) {
    const std::vector<double> T{4}, V{7};
    for (const char* code : {"---", "+++", "+-+"}) {
        EXPECT_EQ(TinhLFValue1(code, T, V, 4), 7) << code;
        EXPECT_EQ(TinhLFValue1(code, T, V, 3), 0) << code;
        EXPECT_EQ(TinhLFValue1(code, T, V, 5), 0) << code;
    }
    // The first matching pair in the given order decides.
    EXPECT_DOUBLE_EQ(TinhLFValue1("-+-", {0, 10, 5}, {0, 10, 0}, 7), 7);
    EXPECT_EQ(TinhLFValue1("---", {}, {}, 1), 0);
}

TEST(ListedLookup, EqualTimesMakeADivisionByZero) {
    EXPECT_THROW(TinhLFValue1("+--", {5, 5}, {1, 2}, 0), LookupError);
    EXPECT_THROW(TinhLFValue1("--+", {1, 5, 5}, {1, 2, 2}, 9), LookupError);
    EXPECT_EQ(TinhLFValue1("-+-", {5, 5}, {1, 2}, 5), 1);  // at a point the first match wins
}
