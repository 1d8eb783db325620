/*
 * Draws the band graph of one recorded element from a multi-run result onto a blank graph picture.
 * The value range over all steps sets the vertical scale, and the first and last time set the
 * horizontal one. Bands are filled widest first, so each narrower, darker band lies over the wider
 * one. The median and mean lines go on top, then the frame, the legend and the labels. Every text
 * goes through writeText, which also collects it in the picture's texts.
 */
#include "analysis/gui/analysis_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "graph/gui/draw_support.h"

namespace quelta::analysis {

namespace {

using graph::detail::writeText;

// Handed to createbmp along with the requested size; the legend itself is drawn from b.right + 20.
constexpr int kLegendWidth = 260;

QString number(double v) { return QString::fromStdString(engine::formatValue(v, engine::NumberFormat{})); }

// Maps data coordinates to pixels inside the plot rectangle; y grows downwards, so py counts from
// the bottom. An empty range (x1 <= x0) puts every point in the middle: with left 30 and width
// 280, px gives 170.
struct Scale {
    double left, top, width, height, x0, x1, y0, y1;
    double px(double x) const { return left + (x1 > x0 ? (x - x0) / (x1 - x0) : 0.5) * width; }
    double py(double y) const { return top + height - (y1 > y0 ? (y - y0) / (y1 - y0) : 0.5) * height; }
};

// The plot rectangle grows with the requested size: with W and H of 0 it spans 30 to 310 both
// ways, and with W of 200 it runs to 510.
BandPicture blank(const QFont& font, int W, int H) {
    BandPicture b;
    b.picture = graph::createbmp(kLegendWidth, W, H, font);
    b.right = W + 310;
    b.bottom = H + 310;
    return b;
}

// Legend rows are one font height plus 8 pixels apart, starting at y 30; at 10 points, row 2
// starts at 66. A valid fill draws a swatch for a band, and an invalid one draws a 50 pixel line
// in the pen, for the median and the mean.
void legendLine(QPainter& g, BandPicture& b, int row, const QString& text, const QPen& pen, const QColor& fill) {
    const int step = graph::fontPoints(b.picture.font) + 8;
    const int y = step * row + 30;
    if (fill.isValid())
        g.fillRect(QRect(b.right + 20, y + 2, 50, step - 6), fill);
    else {
        g.setPen(pen);
        g.drawLine(b.right + 20, y + step / 2 - 2, b.right + 70, y + step / 2 - 2);
    }
    writeText(g, b.texts, QPoint(b.right + 80, y), text, Qt::black);
}

void frame(QPainter& g, const BandPicture& b) {
    g.setPen(QPen(Qt::black, 2));
    g.setBrush(Qt::NoBrush);
    // A QRect built from two points includes both corners, hence the -1 to end the frame on the
    // plot's last pixel.
    g.drawRect(QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1)));
}

}  // namespace

// Out-of-range band numbers are clamped: -1 gives the lightest fill and 7 the darkest.
QColor bandColor(int band) {
    static const QColor colors[4] = {QColor(0xDD, 0xE8, 0xF5), QColor(0xB5, 0xCE, 0xEA), QColor(0x85, 0xAE, 0xDB),
                                     QColor(0x55, 0x8C, 0xC8)};
    return colors[std::clamp(band, 0, 3)];
}

QColor medianColor() { return QColor(0x0B, 0x2E, 0x6B); }

BandPicture drawBandGraph(const MultiRunResult& r, const std::string& element, const QFont& font, int W, int H) {
    BandPicture b = blank(font, W, H);
    const auto it = std::find_if(r.elements.begin(), r.elements.end(),
                                 [&](const ElementStatistics& e) { return e.name == element; });
    // With no matching element, no steps or no completed run, the blank picture is returned with
    // low and high left at 0.
    if (it == r.elements.end() || it->steps.empty() || r.completedRuns == 0) return b;
    const auto& steps = it->steps;
    double lo = steps.front().min, hi = steps.front().max;
    for (const StepStatistics& s : steps) {
        lo = std::min(lo, s.min);
        hi = std::max(hi, s.max);
    }
    // A constant series would give a zero vertical range; widening it by 1 each way centres it, so
    // values that are all 5 plot from 4 to 6.
    if (lo == hi) lo -= 1, hi += 1;
    b.low = lo;
    b.high = hi;
    // The time axis reads r.time by step index, so r.time must hold at least as many entries as
    // there are steps.
    const double t0 = r.time.front(), t1 = r.time.back();
    const Scale sc{static_cast<double>(b.left), static_cast<double>(b.top), static_cast<double>(b.right - b.left),
                   static_cast<double>(b.bottom - b.top), t0, t1, lo, hi};

    QPainter g(&b.picture.bitmap);
    g.setFont(graph::detail::pictureFont(b.picture.font));
    g.setRenderHint(QPainter::Antialiasing, true);
    // Each band is one closed path: along the upper values from left to right, then back along the
    // lower values from right to left.
    auto band = [&](auto lower, auto upper, const QColor& fill) {
        QPainterPath path;
        path.moveTo(sc.px(r.time[0]), sc.py(upper(steps[0])));
        for (std::size_t s = 1; s < steps.size(); ++s) path.lineTo(sc.px(r.time[s]), sc.py(upper(steps[s])));
        for (std::size_t s = steps.size(); s-- > 0;) path.lineTo(sc.px(r.time[s]), sc.py(lower(steps[s])));
        path.closeSubpath();
        g.setPen(Qt::NoPen);
        g.fillPath(path, fill);
    };
    band([](const StepStatistics& s) { return s.min; }, [](const StepStatistics& s) { return s.max; }, bandColor(0));
    // Percentiles pair outward from the middle: i with 6 - i gives 0 and 6, then 1 and 5, then 2
    // and 4, drawn in that order over the min-max band. Index 3 is left for the median line.
    for (int i = 0; i < 3; ++i)
        band([i](const StepStatistics& s) { return s.percentile[static_cast<std::size_t>(i)]; },
             [i](const StepStatistics& s) { return s.percentile[static_cast<std::size_t>(6 - i)]; }, bandColor(i + 1));
    auto line = [&](auto value, const QPen& pen) {
        QPainterPath path;
        path.moveTo(sc.px(r.time[0]), sc.py(value(steps[0])));
        for (std::size_t s = 1; s < steps.size(); ++s) path.lineTo(sc.px(r.time[s]), sc.py(value(steps[s])));
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        g.drawPath(path);
    };
    const QPen medianPen(medianColor(), 2);
    QPen meanPen(Qt::black, 1);
    meanPen.setStyle(Qt::DashLine);
    line([](const StepStatistics& s) { return s.percentile[3]; }, medianPen);
    line([](const StepStatistics& s) { return s.mean; }, meanPen);
    // Antialiasing goes off before the frame so that its straight edges stay sharp.
    g.setRenderHint(QPainter::Antialiasing, false);
    frame(g, b);

    // The title says "k of N runs" when fewer runs finished than were asked for, as after a cancel
    // or a failure.
    const QString runs = r.completedRuns == r.requestedRuns
                             ? QStringLiteral("%1 runs").arg(r.completedRuns)
                             : QStringLiteral("%1 of %2 runs").arg(r.completedRuns).arg(r.requestedRuns);
    writeText(g, b.texts, QPoint(30, 5), QString::fromStdString(element) + QStringLiteral(" - ") + runs, Qt::black);
    legendLine(g, b, 0, QStringLiteral("100 % (min - max)"), {}, bandColor(0));
    legendLine(g, b, 1, QStringLiteral("95 % (2.5 - 97.5)"), {}, bandColor(1));
    legendLine(g, b, 2, QStringLiteral("75 % (12.5 - 87.5)"), {}, bandColor(2));
    legendLine(g, b, 3, QStringLiteral("50 % (25 - 75)"), {}, bandColor(3));
    legendLine(g, b, 4, QStringLiteral("median"), medianPen, QColor());
    legendLine(g, b, 5, QStringLiteral("mean"), meanPen, QColor());
    const int textY = b.bottom + 15;
    writeText(g, b.texts, QPoint(25, textY), number(t0), Qt::black);
    writeText(g, b.texts, QPoint(b.right - 10, textY), number(t1), Qt::black);
    writeText(g, b.texts, QPoint((b.left + b.right) / 2 - 15, textY), QStringLiteral("-Time-"), Qt::black);
    writeText(g, b.texts, QPoint(b.right + 20, b.bottom - 20), QStringLiteral("bottom: ") + number(lo), Qt::black);
    // The top value is written just below the six legend rows, which end 6 steps plus 30 pixels
    // down.
    writeText(g, b.texts, QPoint(b.right + 20, b.top + 6 * (graph::fontPoints(b.picture.font) + 8) + 20),
              QStringLiteral("top: ") + number(hi), Qt::black);
    return b;
}

}  // namespace quelta::analysis
