#pragma once
// The band graph of a multi-run analysis, on the blank graph picture of the
// graph windows (the same grid, frame and font).
#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "analysis/multirun.h"
#include "graph/gui/graph_drawing.h"
#include "graph/gui/graph_picture.h"

namespace quelta::analysis {

// The fills of the 100 %, 95 %, 75 % and 50 % bands, lightest first, and the
// median's line.
QColor bandColor(int band);
QColor medianColor();

struct BandPicture {
    graph::GraphPicture picture;
    std::vector<graph::DrawnText> texts;
    // Plot rectangle in picture pixels.
    int left = 30, top = 30, right = 310, bottom = 310;
    double low = 0, high = 0;  // the values at the bottom and the top of the plot
};

// The band graph of one recorded element: shaded bands between min and max,
// the 2.5 and 97.5, 12.5 and 87.5, 25 and 75 percentiles, the median as a
// line and the mean dashed, over the steps; a legend beside the plot and the
// element's name with the number of runs above it. Empty picture when the
// element is not in the result.
BandPicture drawBandGraph(const MultiRunResult& result, const std::string& element, const QFont& font, int W = 0,
                          int H = 0);

}  // namespace quelta::analysis
