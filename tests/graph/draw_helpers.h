#pragma once
// Small helpers of the drawing tests: series, a drawing run to its end, and
// looks at the picture's pixels.
#include <QImage>
#include <memory>
#include <vector>

#include "graph/gui/graph_drawing.h"

namespace quelta::test {

inline graph::TRealArrayRef series(std::size_t points, double (*f)(std::size_t)) {
    auto v = std::make_shared<engine::TRealArray>(points);
    for (std::size_t i = 0; i < points; ++i) (*v)[i] = f(i);
    return v;
}

inline graph::TRealArrayRef constant(std::size_t points, double value) {
    return std::make_shared<engine::TRealArray>(points, value);
}

inline graph::GraphData timeData(std::vector<graph::TRealArrayRef> values) {
    graph::GraphData d;
    d._phaseortime = "time";
    for (std::size_t i = 0; i < values.size(); ++i) d._timegrname.push_back("e" + std::to_string(i));
    d._timegrvalue = std::move(values);
    return d;
}

inline graph::GraphData phaseData(graph::TRealArrayRef y, graph::TRealArrayRef x, const std::string& xname = "x") {
    graph::GraphData d;
    d._phaseortime = "phase";
    d._param1name = "y";
    d._param2name = xname;
    d._param1value = std::move(y);
    d._param2value = std::move(x);
    return d;
}

// A picture with the drawing made on it and how the drawing ended.
struct Drawn {
    graph::GraphPicture picture;
    std::unique_ptr<graph::GraphDrawing> drawing;
    graph::DrawResult result;
};

// A fixed grid colour, so that the tests do not depend on the style's palette.
inline const QColor kGrid(200, 200, 200);

inline QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
inline QRgb rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }
constexpr QRgb kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

// How many pixels of the colour stand in the rectangle.
inline int count(const QImage& img, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += at(img, x, y) == colour;
    return n;
}

inline const graph::DrawnText* findText(const graph::GraphDrawing& d, const QString& text) {
    for (const auto& t : d.texts())
        if (t.text == text) return &t;
    return nullptr;
}

}  // namespace quelta::test
