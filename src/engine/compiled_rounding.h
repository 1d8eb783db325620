#pragma once
// The value the literal evaluator reads back after writing a computed value in
// four-decimal form, found without formatting text in the common case.
#include <cmath>

namespace quelta::engine {

// Values from 2^38 on take the exact decimal route (see roundFourSlow).
inline constexpr double kRoundFourFastLimit = 0x1p38;

// For |v| in [2^38, 2^119]: through the text itself, or v itself where v is whole.
// False when v would be written in the exponent form.
bool roundFourSlow(double v, double& out);

// `out` := the double the text fourDecimal(v) reads as (v finite). False when
// that text is the ten-character exponent form (|v| > 2^119 or 0 < |v| < 1e-35):
// its re-reading depends on where it stands, so the caller must not go on.
//
// Why this is exact: with a = |v| < 2^38, p = a*10^4 is below 2^52, so every
// half-integer up to p is a double, and the integer nearest p and p minus it
// are exact.
// The exact product x = a*10^4 rounds to p, so no half-integer lies strictly
// between x and p: x rounds to the same integer as p unless p is itself a
// half-integer. At p = n + 1/2 the sign of the product's error (exact with fma)
// decides, and an error of zero is a true tie (32*a odd), which goes away from
// zero. The digits N/10^4 then read back as the correctly rounded quotient,
// which IEEE division of two exact values gives.
inline bool roundFour(double v, double& out) {
    const double a = std::fabs(v);
    if (!(a < kRoundFourFastLimit)) return roundFourSlow(v, out);
    if (a < 1e-35) {
        if (a != 0) return false;
        out = 0.0;  // "0.0000", also for -0
        return true;
    }
    const double p = a * 1e4;
    // The nearest integer, ties to even (adding and taking away 2^52 leaves no
    // fraction); a tie of p is settled apart.
    double n = (p + 0x1p52) - 0x1p52;
    const double d = p - n;
    if (d == 0.5 || d == -0.5) [[unlikely]] {
        const double f = p - 0.5;  // exact: floor(p)
        n = std::fma(a, 1e4, -p) < 0 ? f : f + 1;
    }
    const double q = n / 1e4;
    out = v < 0 ? -q : q;  // "-0.0000" reads as -0
    return true;
}

// The value written back under the store's arithmetic: rounded to four
// decimals, or the double itself (its exact text reads back to it).
inline bool writeBackValue(double v, double& out, bool exact) {
    if (exact) {
        out = v;
        return true;
    }
    return roundFour(v, out);
}

}  // namespace quelta::engine
