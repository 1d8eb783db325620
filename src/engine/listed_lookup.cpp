/*
 * Looks up a time in paired time and value lists. It extrapolates linearly before the first or
 * after the last point, takes an exact time match, or interpolates between neighbours, each gated
 * by its code character. Anything else gives 0.
 */
#include "engine/listed_lookup.h"

#include <algorithm>

namespace quelta::engine {

namespace {

using Ext = long double;  // the lookup's arithmetic is extended precision

Ext slope(Ext v0, Ext v1, Ext t0, Ext t1) {
    const Ext dt = t1 - t0;
    if (dt == 0) throw LookupError("division by zero");
    return (v1 - v0) / dt;
}

bool calc(std::string_view code, std::size_t i) { return code.size() > i && code[i] == '+'; }

}  // namespace

double listedValue(std::string_view code, const std::vector<double>& T, const std::vector<double>& V,
                   double currTime) {
    const std::size_t n = std::min(T.size(), V.size());
    if (n == 0) return 0;
    const Ext t = currTime;
    // With T = {0, 10}, V = {0, 5} and code "+--", time -2 gives 0 - 0.5*2 = -1.
    if (n >= 2 && currTime < T[0] && calc(code, 0))
        return static_cast<double>(V[0] - slope(V[0], V[1], T[0], T[1]) * (T[0] - t));
    if (n >= 2 && currTime > T[n - 1] && calc(code, 2))
        return static_cast<double>(V[n - 1] + slope(V[n - 2], V[n - 1], T[n - 2], T[n - 1]) * (t - T[n - 1]));
    // When times repeat, the first matching time wins.
    for (std::size_t j = 0; j < n; ++j)
        if (currTime == T[j]) return V[j];
    if (calc(code, 1)) {
        for (std::size_t j = 0; j + 1 < n; ++j)
            if (T[j] < currTime && currTime < T[j + 1])
                return static_cast<double>(V[j] + slope(V[j], V[j + 1], T[j], T[j + 1]) * (t - T[j]));
    }
    return 0;
}

}  // namespace quelta::engine
