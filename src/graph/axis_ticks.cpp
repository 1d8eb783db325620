/*
 * Picks round axis tick values one, two or five times a power of ten apart, and writes each value
 * with ten significant digits.
 */
#include "graph/axis_ticks.h"

#include <cmath>
#include <cstdio>

namespace quelta::graph {

std::vector<double> roundTicks(double lo, double hi, int most) {
    std::vector<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || most < 1) return ticks;
    const double rough = (hi - lo) / most;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // Stays ten times the magnitude when even five times it is below the rough step.
    double step = magnitude * 10;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= rough) {
            step = m * magnitude;
            break;
        }
    if (!std::isfinite(step) || step <= 0) return ticks;
    // The 1e-9 slack keeps bounds that division misses by float noise: 0.3 / 0.1 gives
    // 2.9999999999999996, and the floor of that plus 1e-9 is 3.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    for (double k = first; k <= last && ticks.size() <= static_cast<std::size_t>(most) + 1; ++k) {
        const double v = k * step;
        ticks.push_back(v == 0 ? 0.0 : v);  // no negative zero
    }
    return ticks;
}

std::string tickText(double value) {
    // Ten digits drop the float noise of k * step ("0.3", not "0.30000000000000004").
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

}  // namespace quelta::graph
