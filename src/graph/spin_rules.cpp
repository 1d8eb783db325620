/*
 * Turns spin texts and values into checked numbers: each value is clamped to its range, then
 * shrunk so its product with the other spin stays within a limit.
 */
#include "graph/spin_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quelta::graph {

std::optional<std::int32_t> spinTextValue(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A partly numeric text such as "12x", or one outside the 32-bit range, gives no value.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::int32_t spinValue(std::int32_t changed, std::int32_t other) {
    std::int64_t v = std::clamp(changed, kSpinMin, kSpinMax);
    // An other of 0 never limits; otherwise the value becomes the limit divided by other, rounded,
    // keeping the changed value's sign.
    if (std::llabs(v * other) > kSpinProductLimit) {
        // The default rounding mode rounds halves to even.
        const double limited = std::fabs(std::nearbyint(static_cast<double>(kSpinProductLimit) / other));
        v = (v < 0 ? -1 : 1) * static_cast<std::int64_t>(limited);
    }
    return static_cast<std::int32_t>(v);
}

Increments incrementsFromFile(std::int32_t lastspinv, std::int32_t lastspinh) {
    Increments i;
    // Checked against 0, so only clamped; lastspinh then yields to it.
    i.lastspinv = spinValue(lastspinv, 0);
    i.lastspinh = spinValue(lastspinh, i.lastspinv);
    return i;
}

// For example 40 gives 54 and -5 gives 24.
std::int32_t tableRowHeight(std::int32_t spin1) { return std::clamp(spin1, 0, 30) + 24; }
std::int32_t tableColumnWidth(std::int32_t spin2) { return std::clamp(spin2, 0, 800) + 90; }

}  // namespace quelta::graph
