/*
 * Tests roundTicks, which picks round tick values between the ends of a range, and tickText, which
 * prints them. Steps such as 50, 0.2 or 10 land on values inside the range, and an empty,
 * reversed, NaN or infinite range gives no ticks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph/axis_ticks.h"

using quelta::graph::roundTicks;
using quelta::graph::tickText;

TEST(AxisTicks, RoundValuesInsideTheRange) {
    struct Case {
        double lo, hi;
        std::vector<const char*> ticks;
    };
    const Case cases[] = {
        {0, 200, {"0", "50", "100", "150", "200"}},
        {0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {0.1, 0.7, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
        {-150, 150, {"-150", "-100", "-50", "0", "50", "100", "150"}},
        {1995, 2031, {"2000", "2010", "2020", "2030"}},
        {3.7, 3.71, {"3.7", "3.702", "3.704", "3.706", "3.708", "3.71"}},
        {0, 3e6, {"0", "500000", "1000000", "1500000", "2000000", "2500000", "3000000"}},
        {0, 3e12, {"0", "5e+11", "1e+12", "1.5e+12", "2e+12", "2.5e+12", "3e+12"}},
    };
    // From 1995 to 2031 the ticks start at 2000, the first multiple of the step inside the range.
    // 3e6 prints in full, while 3e12 takes the exponent text.
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const double v : roundTicks(c.lo, c.hi)) got.push_back(tickText(v));
        EXPECT_EQ(got, std::vector<std::string>(c.ticks.begin(), c.ticks.end())) << c.lo << " to " << c.hi;
    }
}

TEST(AxisTicks, NoTicksForEmptyOrBrokenRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [lo, hi] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{nan, 1.0}, std::pair{0.0, inf}})
        EXPECT_TRUE(roundTicks(lo, hi).empty()) << lo << " to " << hi;
}
