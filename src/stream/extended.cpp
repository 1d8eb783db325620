/*
 * Converts between IEEE doubles and the 10-byte x87 layout: eight little-endian significand bytes
 * with an explicit integer bit, then a 16-bit word that holds the sign and a 15-bit exponent
 * biased by 16383. Encoding only widens the fields, normalising double subnormals on the way.
 * Decoding finds the top set bit, rounds the 64-bit significand to 53 bits, or to the subnormal
 * grid, through shiftRightRounded, and rebuilds the double's bits directly.
 */
#include "stream/extended.h"

#include <bit>
#include <cstring>
#include <limits>

namespace quelta::stream {

ExtendedBytes encodeExtended(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    // These are the raw biased exponent and the 52 stored fraction bits. The double's hidden bit
    // becomes the extended format's explicit bit 63.
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    std::uint64_t significand = 0;
    int extExponent = 0;
    if (exponent == 0x7FF) {  // infinity or NaN
        extExponent = 0x7FFF;
        // The fraction is kept under the set integer bit, so a NaN payload survives and infinity
        // keeps a zero fraction.
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (exponent == 0) {
        if (fraction != 0) {  // subnormal double: normalise
            const int shift = std::countl_zero(fraction);  // >= 12
            significand = fraction << shift;
            // The smallest subnormal, fraction 1, gives shift 63, so the significand is 2^63 and
            // extExponent is 16383 - 1022 - 52 = 15309, which is 2^-1074 as an extended value.
            extExponent = 16383 - 1022 - (shift - 11);
        }
    } else {
        // For example, 1.0 has exponent field 1023, so it becomes extExponent 16383 with
        // significand exactly 2^63.
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
        extExponent = exponent - 1023 + 16383;
    }

    ExtendedBytes out{};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    // The sign goes into bit 15 of the last two bytes, which are stored low byte first like the
    // significand.
    const std::uint16_t top = static_cast<std::uint16_t>(extExponent | (negative ? 0x8000 : 0));
    out[8] = static_cast<std::uint8_t>(top & 0xFF);
    out[9] = static_cast<std::uint8_t>(top >> 8);
    return out;
}

namespace {

// Shift right by n with round-to-nearest-even on the bits shifted out.
std::uint64_t shiftRightRounded(std::uint64_t v, int n) {
    // For example, v = 0b1011 with n = 2 keeps 0b10; the rest, 3, is above the half, 2, so the
    // result is 3. For v = 0b1010, the rest equals the half and the kept value 2 is even, so the
    // result stays 2.
    if (n <= 0) return v;
    if (n >= 64) {
        // With n of 64 the whole value is the dropped part, so its half is 2^63 and only values
        // above it round up to 1.
        if (n == 64) {
            const std::uint64_t half = std::uint64_t{1} << 63;
            return (v > half) ? 1 : 0;  // exact half rounds to even (0)
        }
        return 0;
    }
    const std::uint64_t kept = v >> n;
    const std::uint64_t rest = v & ((std::uint64_t{1} << n) - 1);
    const std::uint64_t half = std::uint64_t{1} << (n - 1);
    if (rest > half || (rest == half && (kept & 1))) return kept + 1;
    return kept;
}

}  // namespace

std::optional<double> decodeExtended(const std::uint8_t* bytes) {
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
    const std::uint16_t top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & 0x7FFF;
    const double sign = negative ? -1.0 : 1.0;

    if (exponent == 0x7FFF) {
        // Shifting left drops the integer bit, so infinity is recognised whether or not that bit
        // is set.
        if ((significand << 1) == 0) return sign * std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();
    }
    // A zero significand gives a signed zero for any exponent field other than all ones.
    if (significand == 0) return negative ? -0.0 : 0.0;
    if (exponent != 0 && (significand >> 63) == 0) return std::nullopt;  // unnormal

    // value = significand * 2^(e - 16383 - 63), with e = 1 for denormals.
    const int e = exponent == 0 ? 1 : exponent;
    const int lead = 63 - std::countl_zero(significand);  // index of top set bit
    const int unbiased = e - 16383 - 63 + lead;           // exponent of the top bit

    if (unbiased > 1023) return std::nullopt;
    std::uint64_t mant;
    int doubleExp;
    if (unbiased >= -1022) {
        // Normal double: keep 53 bits.
        mant = shiftRightRounded(significand, lead - 52);
        if (lead < 52) mant = significand << (52 - lead);
        doubleExp = unbiased;
        // For example, a significand with all 64 bits set rounds up to 2^53, so it is halved and
        // the exponent grows by one.
        if (mant >> 53) {  // rounding carried into a new bit
            mant >>= 1;
            ++doubleExp;
        }
        if (doubleExp > 1023) return std::nullopt;
        const std::uint64_t bits = (static_cast<std::uint64_t>(doubleExp + 1023) << 52) |
                                   (mant & ((std::uint64_t{1} << 52) - 1));
        const double magnitude = std::bit_cast<double>(bits);
        return negative ? -magnitude : magnitude;
    }
    // Subnormal double: the unit is 2^-1074.
    const int shift = (-1074) - (e - 16383 - 63);  // bits to drop from significand
    mant = shift >= 0 ? shiftRightRounded(significand, shift) : (significand << -shift);
    const std::uint64_t bits = mant;  // may round up into the smallest normal, which is fine
    const double magnitude = std::bit_cast<double>(bits);
    (void)sign;
    return negative ? -magnitude : magnitude;
}

}  // namespace quelta::stream
