/*
 * Evaluates the model language's one-argument functions and lists them in a table of formula name,
 * dialog label and evaluator. Each evaluator first returns false for inputs outside its domain.
 * Otherwise it hands its result to finite, which stores it and reports whether it is finite, so
 * overflow and NaN also give false. findFunction scans the table in order for an exact,
 * case-sensitive name match.
 */
#include "engine/functions.h"

#include <cmath>
#include <cstdint>

namespace quelta::engine {

namespace {

// Writes out even when r is infinite or NaN, so callers must check the returned flag before using
// it.
bool finite(double r, double& out) {
    out = r;
    return std::isfinite(r);
}

bool abs_(double x, double& out) { return finite(std::fabs(x), out); }

// Computed as atan(sqrt(1-x*x)/x), so |x| > 1 and x = 0 give false; x = 0.5 gives atan(1.732...) ≈
// 1.047.
bool arccos_(double x, double& out) {
    const double d = 1 - x * x;
    if (d < 0 || x == 0) return false;
    return finite(std::atan(std::sqrt(d) / x), out);
}

bool arcsin_(double x, double& out) {
    const double d = 1 - x * x;
    if (d < 0) return false;
    const double root = std::sqrt(d);
    // x = ±1 makes the root zero, and those inputs give false instead of dividing by it.
    if (root == 0) return false;
    return finite(std::atan(x / root), out);
}

bool arctan_(double x, double& out) { return finite(std::atan(x), out); }
bool cos_(double x, double& out) { return finite(std::cos(x), out); }

bool cotg_(double x, double& out) {
    const double s = std::sin(x);
    if (s == 0) return false;
    return finite(std::cos(x) / s, out);
}

bool exp_(double x, double& out) { return finite(std::exp(x), out); }
bool int_(double x, double& out) { return finite(std::trunc(x), out); }

bool ln_(double x, double& out) {
    // The negated test also rejects NaN, which a plain x <= 0 check would let through.
    if (!(x > 0)) return false;
    return finite(std::log(x), out);
}

bool log_(double x, double& out) {
    if (!(x > 0)) return false;
    return finite(std::log(x) / std::log(10.0), out);
}

bool sin_(double x, double& out) { return finite(std::sin(x), out); }
bool sqr_(double x, double& out) { return finite(x * x, out); }

bool sqrt_(double x, double& out) {
    if (x < 0) return false;
    return finite(std::sqrt(x), out);
}

bool tg_(double x, double& out) {
    const double c = std::cos(x);
    if (c == 0) return false;
    return finite(std::sin(x) / c, out);
}

// Through a 64-bit integer, so a value beyond its range cannot be cut.
bool trunc_(double x, double& out) {
    // The negated comparison also rejects NaN; magnitudes of 2^63 or more return false before the
    // cast is reached.
    if (!(std::fabs(x) < 0x1p63)) return false;
    out = static_cast<double>(static_cast<std::int64_t>(x));
    return true;
}

// In the order of the element dialogs' list (the logarithm to base 10 is listed as "Lg").
constexpr Function kTable[] = {
    {"abs", "Abs", abs_},
    {"arccos", "Arccos", arccos_},
    {"arcsin", "Arcsin", arcsin_},
    {"arctan", "Arctan", arctan_},
    {"cos", "Cos", cos_},
    {"cotg", "Cotg", cotg_},
    {"exp", "Exp", exp_},
    {"int", "Int", int_},
    {"log", "Lg", log_},
    {"ln", "Ln", ln_},
    {"sin", "Sin", sin_},
    {"sqr", "Sqr", sqr_},
    {"sqrt", "Sqrt", sqrt_},
    {"tg", "Tg", tg_},
    {"trunc", "Trunc", trunc_},
};

}  // namespace

const std::span<const Function> kFunctions{kTable};

const Function* findFunction(std::string_view name) {
    for (const Function& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace quelta::engine
