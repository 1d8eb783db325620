#pragma once
// Round tick values for a graph's axes: a model-time x axis and the value axis
// of a common-scale time graph.
#include <string>
#include <vector>

namespace quelta::graph {

// Values 1, 2 or 5 times a power of ten apart, from the first such multiple at
// or above `lo` to the last at or below `hi`; at most `most` + 1 of them (and at
// least 2 where the range holds two). Empty for an empty or non-finite range.
std::vector<double> roundTicks(double lo, double hi, int most = 6);

// A tick value written shortly ("0.25", "1500", "3e+12"), without the float
// noise of its arithmetic.
std::string tickText(double value);

}  // namespace quelta::graph
