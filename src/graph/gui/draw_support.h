#pragma once
// Helpers shared by the time and phase graph drawings.
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "graph/gui/graph_drawing.h"

namespace quelta::graph::detail {

// The stages of a time or phase drawing; a step runs the one it is at.
enum class Stage { Begin, Points, Finish, Done };

template <class Begin, class Point, class Finish>
DrawStep stageStep(Stage stage, Begin begin, Point point, Finish finish) {
    switch (stage) {
        case Stage::Begin: return begin();
        case Stage::Points: return point();
        case Stage::Finish: return finish();
        case Stage::Done: break;
    }
    return DrawStep::Done;
}

// A plot coordinate from the drawing's arithmetic; empty when it is no number
// or lies far outside any picture (the drawing then fails with its message).
inline std::optional<int> pixel(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e8) return std::nullopt;
    return static_cast<int>(v);
}

// Fixed notation with a point: the legend's three decimals, the axis texts' four.
inline QString fixed(double v, int decimals) {
    if (v == 0) v = 0;  // no "-0.000" for a negative zero
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return QString::fromLatin1(buf);
}

// Writes text with its top left at `at` on the picture's white, as a canvas
// with a solid white brush does, and keeps a note of it.
inline void writeText(QPainter& g, std::vector<DrawnText>& log, QPoint at, const QString& text, const QColor& color) {
    g.save();
    g.setPen(color);
    g.setBackgroundMode(Qt::OpaqueMode);
    g.setBackground(Qt::white);
    g.drawText(at + QPoint(0, g.fontMetrics().ascent()), text);
    g.restore();
    log.push_back({at, text, color});
}

// Texts are drawn without smoothing, so that they stand in exactly their colour.
inline QFont pictureFont(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline QPen seriesPen(const QColor& c, bool dotted) {
    QPen p(c, 1);
    if (dotted) p.setDashPattern({1, 1});
    return p;
}

}  // namespace quelta::graph::detail
