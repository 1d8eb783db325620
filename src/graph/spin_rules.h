#pragma once
// The rules of the main window's two size spins ("y": height increment, "x":
// width increment), shared by the table, scheme and graph windows.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelta::graph {

inline constexpr std::int32_t kSpinMin = -200;
inline constexpr std::int32_t kSpinMax = 10000;
inline constexpr std::int64_t kSpinProductLimit = 2000000;

// The spin's text as an integer (optional sign and digits); empty when the
// text is not one, and the spin's text then becomes "0".
std::optional<std::int32_t> spinTextValue(std::string_view text);

// The value a spin takes after a change: clamped to -200..10000, then, when the
// product with the other spin's value exceeds 2,000,000 in size, 2,000,000
// divided by the other value (nearest, halves to even), with the changed
// value's own sign.
std::int32_t spinValue(std::int32_t changed, std::int32_t other);

// Both increments of a graph file as the spins make them once set: height
// first, then width against the height.
struct Increments {
    std::int32_t lastspinv = 0, lastspinh = 0;
};
Increments incrementsFromFile(std::int32_t lastspinv, std::int32_t lastspinh);

// A table window's row height and column width for a spin value.
std::int32_t tableRowHeight(std::int32_t spin1);     // value clamped to 0..30, plus 24
std::int32_t tableColumnWidth(std::int32_t spin2);   // value clamped to 0..800, plus 90

}  // namespace quelta::graph
