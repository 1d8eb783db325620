#pragma once
// The 10-byte x87 double-extended format, converted with integer arithmetic so
// that it does not depend on what `long double` is on the build machine.
#include <array>
#include <cstdint>
#include <optional>

namespace quelta::stream {

using ExtendedBytes = std::array<std::uint8_t, 10>;

// Every double is exactly representable, so this never rounds.
ExtendedBytes encodeExtended(double value);

// Rounds to the nearest double (ties to even). Values beyond the double range
// give no value; unnormal encodings (integer bit clear with a non-zero
// exponent) are invalid on x87 and also give no value.
std::optional<double> decodeExtended(const std::uint8_t* bytes);

}  // namespace quelta::stream
