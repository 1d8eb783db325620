// The fast four-decimal rounding against the text route it replaces.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/compiled_rounding.h"
#include "engine/number_text.h"

using namespace quelta::engine;

namespace {

// What the literal evaluator reads back, or nothing for the exponent form.
std::optional<double> viaText(double v) {
    const std::string text = fourDecimal(v);
    if (text.find('E') != std::string::npos) return std::nullopt;
    return parseExprNumber(text);
}

void expectSame(double v) {
    double fast = 0;
    const bool fixed = roundFour(v, fast);
    const auto reference = viaText(v);
    ASSERT_EQ(fixed, reference.has_value()) << std::hexfloat << v;
    if (fixed) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(*reference))
            << std::hexfloat << v << " gave " << fast << " instead of " << *reference;
    }
}

}  // namespace

TEST(RoundFour, EdgesOfTheFixedForm) {
    const double cases[] = {0.0, -0.0, 1e-35, std::nextafter(1e-35, 0.0), -1e-35, 0x1p119,
                            std::nextafter(0x1p119, 1e300), 0x1p38, std::nextafter(0x1p38, 0.0), 0x1p52,
                            std::nextafter(0x1p52, 0.0), 0x1p53 + 2, 0.00005, -0.00005, 0.00004999999999999999,
                            0.03125, -0.03125, 1.15625, 549755813884.03125, 274877906943.96875, 1e-5, 4.9e-5};
    for (const double v : cases) expectSame(v);
}

TEST(RoundFour, TiesAndTheirNeighboursAtEveryMagnitude) {
    // Odd multiples of 1/32 are the only exact ties; the doubles beside them
    // lie just off the tie and must round to the nearer side.
    std::mt19937_64 rng(7);
    for (int bits = 0; bits < 120; ++bits) {
        for (int i = 0; i < 400; ++i) {
            const double whole = std::ldexp(static_cast<double>(rng() >> 11), bits - 53);
            const double tie = std::floor(whole) + static_cast<double>(2 * (rng() % 16) + 1) / 32;
            for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300), -tie})
                expectSame(v);
        }
    }
}

TEST(RoundFour, RandomDoublesAcrossTheRange) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 400000; ++i) {
        // Uniform in the exponent, so every magnitude from 1e-40 to 1e40 is met.
        const double magnitude = std::exp2(std::uniform_real_distribution<double>(-135, 135)(rng));
        const double v = (rng() & 1 ? -1 : 1) * magnitude;
        expectSame(v);
        // Values with few decimals, as models produce them.
        expectSame(static_cast<double>(static_cast<std::int64_t>(rng() % 20000000) - 10000000) / 100000.0);
    }
}
