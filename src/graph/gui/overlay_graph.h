#pragma once
// All runs of a sensitivity analysis drawn over one another on the blank graph
// picture: one common scale, a colour per run, a legend of the varied values
// beside the plot and the red label of the analysis.
#include <QColor>
#include <QString>
#include <vector>

#include "graph/gui/graph_drawing.h"
#include "graph/gui/graph_picture.h"

namespace quelta::graph {

struct OverlayCurve {
    std::vector<double> x, y;
    QString legend;  // "k=1.5"; empty: no legend line of its own
    int run = 0;     // curves of one run share its colour
};

struct OverlayPicture {
    GraphPicture picture;
    std::vector<DrawnText> texts;
    int right = 310, bottom = 310;  // of the plot, whose top left is (30, 30)
    double low = 0, high = 0;       // the values at the bottom and the top of the plot
};

// The colour of run i: the time graph's palette (brown for its yellow), then
// further hues.
QColor overlayColor(int run);

// `xIsSteps`: the x values are calculation steps and the axis reads like the
// time graph's. `labelAt`: where the red label stands ((30, 5) over a time
// graph, (180, 5) over a phase graph).
OverlayPicture drawOverlay(const std::vector<OverlayCurve>& curves, const QString& redLabel, QPoint labelAt,
                           bool xIsSteps, const QFont& font, int W = 0, int H = 0);

}  // namespace quelta::graph
