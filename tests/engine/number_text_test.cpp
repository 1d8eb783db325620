/*
 * Tests the engine's number text: fourDecimal's fixed and exponent forms, parsing of expression
 * and user numbers, the general formats for values and times, and the shortest round-trip text.
 * String-built reference formatters define the expected texts. Seeded random checks then compare
 * the allocation-free formatters against them and against std::to_chars.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/number_text.h"

using namespace quelta::engine;

TEST(FourDecimal, FixedFormRoundsHalfAwayOnTheExactValue) {
    struct Case {
        double value;
        const char* text;
    };
    // An exact tie at the fifth decimal is an odd number over 20000 = 32*625, so as a double it
    // can only be an odd multiple of 1/32. The doubles for 0.00015 and 0.00005 are not ties.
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
    // Outside 1e-35 to 2^119 the text is a sign or space, a two-digit mantissa and a signed
    // four-digit exponent. 9.96e100 rounds up to 1.0 and raises the exponent to 101.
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
    // "." and "e5" read as 0, and "1e-999" underflows to 0, but "1e999" overflows and is refused.
    // The space-led exponent text that fourDecimal writes reads back.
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
    // formatValue keeps seven significant digits and formatTime fifteen. At 12345678 the decimal
    // exponent reaches the precision, so the exponent form is used; values pad that exponent to
    // four digits, times not at all.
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

namespace {

// The first, string-built forms of the formatters, kept as the reference for
// the allocation-free ones.
std::string referenceFourDecimal(double v) {
    // Zero would otherwise fall below 1e-35 into the exponent form, and returning first also drops
    // the sign of -0.0.
    const double a = std::fabs(v);
    if (a == 0) return "0.0000";
    char buf[64];
    if (!(a <= 0x1p119) || a < 1e-35) {
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 1);
        const std::string s(buf, r.ptr);
        const auto e = s.find('e');
        const int exponent = std::atoi(s.c_str() + e + 1);
        std::string digits = std::to_string(std::abs(exponent));
        while (digits.size() < 4) digits.insert(digits.begin(), '0');
        return (v < 0 ? "-" : " ") + s.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + digits;
    }
    std::string s;
    // t = a*32 is an odd whole number exactly when a is a fifth-decimal tie, and (t*625+1)/2 then
    // rounds it up. For 1.15625, t = 37, 37*625 = 23125 and (23125+1)/2 = 11563, giving "1.1563".
    const double t = a * 32.0;
    if (t < 0x1p53 && t == std::floor(t) && std::fmod(t, 2.0) == 1.0) {
        const unsigned __int128 units = (static_cast<unsigned __int128>(t) * 625 + 1) / 2;
        char frac[8];
        // The remainder gives the four decimals, zero-padded: for 0.03125, units = 313, so the
        // text is "0" + "." + "0313".
        std::snprintf(frac, sizeof frac, "%04u", static_cast<unsigned>(units % 10000));
        s = std::to_string(static_cast<std::uint64_t>(units / 10000)) + "." + frac;
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 4);
        s.assign(buf, r.ptr);
    }
    return (v < 0 ? "-" : "") + s;
}

// The value is rounded to precision significant digits in scientific form and trailing zeros are
// stripped. The digits are laid out in fixed form when |v| >= 0.00001 and the exponent is below
// precision. Otherwise they are written as mantissa, 'E', sign and an exponent padded to
// expDigits.
std::string referenceFormatGeneral(double v, int precision, int expDigits, char sep) {
    if (v == 0 || !std::isfinite(v)) {
        if (std::isnan(v)) return "NAN";
        if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
        return "0";
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    std::string sci(buf, r.ptr);
    const auto e = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string mantissa = sci.substr(0, e);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (const char c : mantissa)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (std::fabs(v) >= 0.00001 && exponent < precision) {
        if (exponent >= 0) {
            const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            std::string intPart = digits.substr(0, std::min(intLen, digits.size()));
            while (intPart.size() < intLen) intPart += '0';
            out += intPart;
            if (digits.size() > intLen) out += sep + digits.substr(intLen);
        } else {
            // A negative exponent writes "0", the separator, -exponent-1 zeros and the digits:
            // 0.00001 has exponent -5, so four zeros and then "1".
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += sep + digits.substr(1);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    std::string ed = std::to_string(std::abs(exponent));
    while (static_cast<int>(ed.size()) < expDigits) ed.insert(ed.begin(), '0');
    return out + ed;
}

}  // namespace

TEST(Formatters, AllocationFreeFormsWriteTheSameTexts) {
    std::mt19937_64 rng(13);
    // The fixed values sit on the borders: 0.00001 and just below it, seven-digit rounding that
    // carries into an eighth digit, exact ties such as 0.03125, and the fifteen-digit edge of
    // times.
    const double fixedValues[] = {0.0, -0.0, 1e-5, 0.00001, 0.0000099999, 1234567, 12345678, 9999999.5, 0.03125,
                                  1e15, 1e16, 123456789012345.6, -2.5e-300, 1e308, std::nan(""), -1.0 / 0.0,
                                  1234567.5, 1234568.5, 9999999.5, 9999999.4, 999999.95, 1234.5625, 0.1, 1e-4,
                                  0.001, 0.00999999995, 12.345675, 0.00001234565};
    auto check = [](double v) {
        for (const char sep : {'.', ','}) {
            ASSERT_EQ(formatValue(v, NumberFormat{sep}), referenceFormatGeneral(v, 7, 4, sep)) << v;
            ASSERT_EQ(formatTime(v, NumberFormat{sep}), referenceFormatGeneral(v, 15, 0, sep)) << v;
        }
        if (std::isfinite(v)) {
            ASSERT_EQ(fourDecimal(v), referenceFourDecimal(v)) << v;
        }
    };
    for (const double v : fixedValues) check(v);
    for (int i = 0; i < 100000; ++i) {
        // Magnitudes from 2^-140 to 2^140 reach past both ends of fourDecimal's fixed range. The
        // second value, a whole number over 32, is an exact tie whenever its numerator is odd.
        const double magnitude = std::exp2(std::uniform_real_distribution<double>(-140, 140)(rng));
        check((rng() & 1 ? -1 : 1) * magnitude);
        check(static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) / 32.0);
    }
}

// The CSV's shortest form takes a short way for four-decimal values; it must
// give std::to_chars's text for every value.
TEST(Formatters, ShortestFormIsToCharsText) {
    std::mt19937_64 rng(17);
    auto check = [](double v) {
        char expected[64], got[kShortestMax];
        // Zero of either sign is expected as "0", where to_chars would write "-0" for -0.0.
        const std::string want =
            v == 0 ? "0" : std::string(expected, std::to_chars(expected, expected + sizeof expected, v).ptr);
        ASSERT_EQ(std::string(got, shortestRoundTripChars(v, got)), want) << v;
    };
    const double edges[] = {1e-4, 5e-4, 1e-3, 0.00012, 0.0012, 1e5, 100001, 1e10, 99999999999.9999, 1e11,
                            123456789012.3456, 0.5, 1, 10, 2.5e-5, 1e15, 1e16, 0.1 + 0.2, -0.0};
    for (const double v : edges) check(v), check(-v);
    for (int i = 0; i < 200000; ++i) {
        // Whole numbers of ten-thousandths at every size, and whole numbers with trailing zeros.
        const int digits = static_cast<int>(rng() % 16);
        // n/1e4 gives values with up to four decimals at every size up to about 1e11. A quarter of
        // the draws become up to three digits followed by as many as eleven zeros.
        std::uint64_t n = rng() % static_cast<std::uint64_t>(std::pow(10.0, digits) + 1);
        if (rng() % 4 == 0) n = (n % 1000) * static_cast<std::uint64_t>(std::pow(10.0, rng() % 12));
        check((rng() & 1 ? -1.0 : 1.0) * (static_cast<double>(n) / 1e4));
        // exp2 of a random real spreads values from 2^-30 to 2^60 that have long digit strings.
        check(std::exp2(std::uniform_real_distribution<double>(-30, 60)(rng)));
    }
}
