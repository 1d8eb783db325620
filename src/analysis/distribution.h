#pragma once
// Distributions of the values a multi-run analysis gives a constant (or a
// state's initial value), written as the runner and the dialog take them:
//   uniform(a,b)   normal(mean,sd)   normal(mean,sd,min,max)   triangular(a,mode,b)
//   list(v1,v2,...)
// Numbers use "." as the decimal separator. Each distribution turns a number u
// in (0, 1) into a value through its inverse distribution function, so Monte
// Carlo and Latin hypercube sampling differ only in how u is drawn.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quelta::analysis {

struct Distribution {
    enum class Kind { Uniform, Normal, Triangular, List };
    Kind kind = Kind::Uniform;
    // Uniform: a, b. Normal: mean, sd, and for a truncated one min, max.
    // Triangular: a, mode, b. List: the values.
    std::vector<double> p;
    bool truncated = false;

    // The value for u in (0, 1).
    double quantile(double u) const;
    // The text it was written as, in a normal form ("normal(10,2)").
    std::string text() const;
};

// The distribution, or the reason the text is not one.
std::variant<Distribution, std::string> parseDistribution(const std::string& text);

// The standard normal distribution function and its inverse.
double normalCdf(double x);
double normalQuantile(double p);

}  // namespace quelta::analysis
