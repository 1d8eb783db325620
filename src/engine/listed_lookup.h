#pragma once
// Value of a listed element (a table function of time) at a given time.
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quelta::engine {

// Two points with the same time make a slope that cannot be computed.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one lookup behind both entry points. `code` is the three-character
// calculation code (before / between / after, "+" = calculate). A "+" over a
// single point acts as "-". Never reads beyond the points.
double listedValue(std::string_view code, const std::vector<double>& times,
                   const std::vector<double>& values, double currTime);

// TinhLFValue1 ("compute the listed value"): listedValue by the names the run uses.
inline double TinhLFValue1(std::string_view LFCalc1, const std::vector<double>& LFtime1,
                           const std::vector<double>& LFValue1, double currTime) {
    return listedValue(LFCalc1, LFtime1, LFValue1, currTime);
}

}  // namespace quelta::engine
