#include <gtest/gtest.h>

#include <cmath>

#include "engine/number_text.h"

using namespace quelta::engine;

TEST(FourDecimal, FixedFormRoundsHalfAwayOnTheExactValue) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0000"},
        {-0.0, "0.0000"},
        {1.0 / 3.0, "0.3333"},
        {-6.0, "-6.0000"},
        {0.03125, "0.0313"},     // exact tie: away from zero
        {-0.03125, "-0.0313"},
        {0.09375, "0.0938"},     // 3/32
        {1.15625, "1.1563"},     // 37/32, an even last digit would keep 1.1562
        {0.00015, "0.0001"},     // the double lies below the tie
        {0.99995, "1.0000"},     // the double lies above it
        {-0.00001, "-0.0000"},
        {0.00005, "0.0001"},     // the double lies above the tie
        {12345.67891, "12345.6789"},
        {1e-35, "0.0000"},
        {0x1p119, "664613997892457936451903530140172288.0000"},
        {1e30, "1000000000000000019884624838656.0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fourDecimal(c.value), c.text) << c.value;
}

TEST(FourDecimal, ExponentFormOutsideTheFixedRange) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1e40, " 1.0E+0040"},
        {-1.2345e40, "-1.2E+0040"},
        {std::nextafter(0x1p119, 1e300), " 6.6E+0035"},
        {9.9e-36, " 9.9E-0036"},
        {-3e-300, "-3.0E-0300"},
        {9.96e100, " 1.0E+0101"},
    };
    for (const auto& c : cases) EXPECT_EQ(fourDecimal(c.value), c.text) << c.value;
}

TEST(ParseExprNumber, TheLanguagesNumbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12},        {"-3.5", -3.5},   {"+3", 3},           {".5", 0.5},
        {"5.", 5},         {".", 0},         {"e5", 0},           {"1e-5", 1e-5},
        {"2.5E+3", 2500},  {" 1.2E+0040", 1.2e40}, {"-0.0000", -0.0}, {"1e-999", 0},
        {"", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e999", std::nullopt}, {"a1", std::nullopt}, {"1,5", std::nullopt}, {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = parseExprNumber(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_EQ(*v, *c.value) << c.text;
        }
    }
    EXPECT_EQ(parseUserNumber("2,5", NumberFormat{','}), 2.5);
    EXPECT_FALSE(parseUserNumber("2.5", NumberFormat{','}).has_value());
}

TEST(FormatGeneral, TableValuesAndTimes) {
    const NumberFormat dot{'.'}, comma{','};
    EXPECT_EQ(formatValue(1.0 / 3.0, dot), "0.3333333");
    EXPECT_EQ(formatValue(100, dot), "100");
    EXPECT_EQ(formatValue(-2.5, dot), "-2.5");
    EXPECT_EQ(formatValue(1234567, dot), "1234567");
    EXPECT_EQ(formatValue(12345678, dot), "1.234568E+0007");
    EXPECT_EQ(formatValue(9999999.6, dot), "1E+0007");
    EXPECT_EQ(formatValue(0.000001, dot), "1E-0006");
    EXPECT_EQ(formatValue(0.00001, dot), "0.00001");
    EXPECT_EQ(formatValue(81.00000000001, dot), "81");
    EXPECT_EQ(formatValue(-0.0, dot), "0");
    EXPECT_EQ(formatValue(2.5, comma), "2,5");
    EXPECT_EQ(formatTime(0.1 + 0.2, dot), "0.3");
    EXPECT_EQ(formatTime(12, dot), "12");
    EXPECT_EQ(formatTime(1e15, dot), "1E+15");
    EXPECT_EQ(formatTime(123456789012345.0, dot), "123456789012345");
    EXPECT_EQ(shortestRoundTrip(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestRoundTrip(-0.0), "0");
}
