/*
 * Parses short texts such as normal(10,2) into a Distribution and turns a number u in (0,1) into a
 * sample value through the inverse of that distribution's cumulative function. Parsing drops
 * spaces and tabs, lowercases the text, splits what lies between the parentheses on commas, and
 * checks the count and order of the numbers for each kind. The normal kinds rely on normalCdf,
 * built on erfc, and on normalQuantile, which inverts it. text() writes the parameters back in
 * shortest round-trip form, so parsing that output gives the same numbers again.
 */
#include "analysis/distribution.h"
#include "stream/ascii.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"

namespace quelta::analysis {

namespace {

std::string lowered(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Dropping every space and tab means that "Normal( 10 , 2 )" is read as "normal(10,2)".
        if (c == ' ' || c == '\t') continue;
        out += stream::lowerAscii(c);
    }
    return out;
}

std::optional<double> number(const std::string& text) {
    const auto v = engine::parseUserNumber(text, engine::NumberFormat{});
    // Infinite and NaN values are rejected along with text that is not a number.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace

// This is Φ(x) = ½·erfc(−x/√2); for example, x = 0 gives 0.5.
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Acklam's rational approximation, refined by one Halley step on erfc: close
// to full double precision over the whole open interval.
double normalQuantile(double p) {
    // Writing the tests as !(p > 0) and !(p < 1) also sends NaN to −∞.
    if (!(p > 0)) return -INFINITY;
    if (!(p < 1)) return INFINITY;
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                   1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01,  -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    constexpr double low = 0.02425;
    double x;
    // The three branches cover the lower tail, the centre and the upper tail. The upper tail uses
    // the lower-tail formula with its sign flipped and computes log(1 − p) through log1p to keep
    // precision when p is near 1.
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - low) {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        const double q = std::sqrt(-2 * std::log1p(-p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // e is the error in Φ(x). Dividing it by the normal density at x, as u does, gives a Newton
    // correction, and the denominator turns that into a Halley step.
    const double e = normalCdf(x) - p;
    const double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

double Distribution::quantile(double u) const {
    switch (kind) {
        // Example: uniform(80,120) with u = 0.25 gives 80 + 0.25·40 = 90.
        case Kind::Uniform: return p[0] + u * (p[1] - p[0]);
        case Kind::Normal: {
            double q = u;
            // In the truncated case, u is squeezed into [Φ(min), Φ(max)] before it is inverted, so
            // every sample falls inside the range. The clamp afterwards only absorbs rounding at
            // the edges.
            if (truncated) {
                const double lo = normalCdf((p[2] - p[0]) / p[1]), hi = normalCdf((p[3] - p[0]) / p[1]);
                q = lo + u * (hi - lo);
            }
            const double x = p[0] + p[1] * normalQuantile(q);
            return truncated ? std::clamp(x, p[2], p[3]) : x;
        }
        case Kind::Triangular: {
            const double a = p[0], m = p[1], b = p[2];
            // split is the cumulative probability at the mode. For triangular(0,1,4), split =
            // 0.25, and u = 0.25 gives 0 + √(0.25·4·1) = 1, the mode itself.
            const double split = (m - a) / (b - a);
            if (u < split) return a + std::sqrt(u * (b - a) * (m - a));
            return b - std::sqrt((1 - u) * (b - a) * (b - m));
        }
        case Kind::List: {
            const auto n = p.size();
            // The index is floor(u·n), capped at n − 1. For list(1,2,3,4), u = 0.6 gives index 2
            // and the value 3.
            const auto i = std::min(n - 1, static_cast<std::size_t>(u * static_cast<double>(n)));
            return p[i];
        }
    }
    // This is reached only for a kind that is none of the four.
    return 0;
}

std::string Distribution::text() const {
    const char* name = kind == Kind::Uniform ? "uniform" : kind == Kind::Normal ? "normal"
                       : kind == Kind::Triangular ? "triangular" : "list";
    std::string out = std::string(name) + "(";
    for (std::size_t i = 0; i < p.size(); ++i) out += (i ? "," : "") + engine::shortestRoundTrip(p[i]);
    return out + ")";
}

std::variant<Distribution, std::string> parseDistribution(const std::string& written) {
    const std::string t = lowered(written);
    const std::size_t open = t.find('(');
    // The text must contain a '(' and end with ')'. A name before the parenthesis is checked
    // later.
    if (open == std::string::npos || t.empty() || t.back() != ')')
        return "'" + written + "' is not a distribution: uniform(a,b), normal(mean,sd[,min,max]), "
                              "triangular(a,mode,b) or list(v1,v2,...)";
    const std::string name = t.substr(0, open);
    std::vector<double> v;
    const std::string inside = t.substr(open + 1, t.size() - open - 2);
    std::size_t from = 0;
    // Using <= also reads the piece after the last comma. An empty piece, as in "list(1,)", is
    // reported as not a number.
    while (from <= inside.size()) {
        const std::size_t comma = std::min(inside.find(',', from), inside.size());
        const std::string piece = inside.substr(from, comma - from);
        const auto x = number(piece);
        if (!x) return "'" + piece + "' is not a number in " + written;
        v.push_back(*x);
        from = comma + 1;
    }
    Distribution d;
    d.p = v;
    // The kind is set before the count checks, but any failed check returns a message and discards
    // d.
    if (name == "uniform") {
        d.kind = Distribution::Kind::Uniform;
        if (v.size() != 2) return "uniform takes two numbers: uniform(a,b)";
        // a == b is allowed, which makes every sample that single value.
        if (v[0] > v[1]) return "uniform(a,b) needs a <= b";
    } else if (name == "normal") {
        d.kind = Distribution::Kind::Normal;
        if (v.size() != 2 && v.size() != 4) return "normal takes two or four numbers: normal(mean,sd[,min,max])";
        if (!(v[1] > 0)) return "normal(mean,sd) needs sd > 0";
        d.truncated = v.size() == 4;
        if (d.truncated) {
            if (!(v[2] < v[3])) return "a truncated normal needs min < max";
            // If both bounds lie so far out in one tail that Φ cannot tell them apart, quantile
            // would have no probability range to map u into.
            if (!(normalCdf((v[3] - v[0]) / v[1]) > normalCdf((v[2] - v[0]) / v[1])))
                return "the range of the truncated normal lies too far in its tail";
        }
    } else if (name == "triangular") {
        d.kind = Distribution::Kind::Triangular;
        if (v.size() != 3) return "triangular takes three numbers: triangular(a,mode,b)";
        if (!(v[0] <= v[1] && v[1] <= v[2] && v[0] < v[2])) return "triangular(a,mode,b) needs a <= mode <= b and a < b";
    } else if (name == "list") {
        // A list accepts any count of numbers, in any order and with repeats.
        d.kind = Distribution::Kind::List;
    } else {
        return "'" + name + "' is no distribution: uniform, normal, triangular or list";
    }
    return d;
}

}  // namespace quelta::analysis
