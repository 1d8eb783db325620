#pragma once
// The blank picture every graph starts from: white, a dotted grid and a black
// frame around the plot. W and H are the window's width and height increments
// (`lastspinh`, `lastspinv`).
#include <QColor>
#include <QFont>
#include <QImage>

namespace quelta::graph {

// Extra width for the legend of a freshly prepared time graph.
inline constexpr int kFreshLegendWidth = 200;

struct GraphPicture {
    QImage bitmap;
    QFont font;  // a copy of the window's font; the legend spacing follows its size
    int W = 0;
    int H = 0;
};

// The system's button-face colour (a light grey) the grid is drawn in.
QColor buttonFaceColor();

// Width E + W + 600, height H + 400; grid lines at round(i (W + 280) / 10 + 30)
// and round(i (H + 280) / 10 + 30) for i = 1 to 9; frame (30, 30) to (W + 310, H + 310).
GraphPicture createbmp(int extraWidth, int W, int H, const QFont& windowFont,
                       const QColor& gridColor = buttonFaceColor());

// The font's size in points (a pixel-sized font converted at 96 dots per inch).
int fontPoints(const QFont& font);

// Extra width of a time graph's picture rebuilt at another size: 20 x points + 50.
int rebuiltLegendWidth(const QFont& font);

// The window's font until the user picks another: Times New Roman, 12 points.
QFont defaultGraphFont();

// The ten series colours, 0 to 9.
QColor paletteColor(int index);

// The highlight and marker colour against a pen colour: red, or blue (0, 0, F0)
// when the pen is exactly red.
QColor highlightColor(const QColor& pen);

}  // namespace quelta::graph
