/*
 * Draws every run of an analysis onto one createbmp picture with a common scale. drawOverlay first
 * scans every finite point of every curve for the shared x and y ranges. It then maps each curve
 * into the plot from (30, 30) to (right, bottom) as one path in its run's colour. Curves with a
 * legend get a row beside the plot until the rows run out. The frame, the optional red label, the
 * x end values and the y range are written after all curves.
 */
#include "graph/gui/overlay_graph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "graph/gui/draw_support.h"

namespace quelta::graph {

namespace {

constexpr int kLegendWidth = 260;

QString number(double v) { return QString::fromStdString(engine::formatValue(v, engine::NumberFormat{})); }

}  // namespace

QColor overlayColor(int run) {
    // Runs 0 to 9 reuse the palette, with run 8 given entry 3 in place of entry 8. Later runs step
    // the hue by 67 degrees, so run 10 gets hue 310.
    if (run >= 0 && run <= 9) return paletteColor(run == 8 ? 3 : run);
    return QColor::fromHsv((run * 67) % 360, 220, 190);
}

OverlayPicture drawOverlay(const std::vector<OverlayCurve>& curves, const QString& redLabel, QPoint labelAt,
                           bool xIsSteps, const QFont& font, int W, int H) {
    OverlayPicture b;
    b.picture = createbmp(kLegendWidth, W, H, font);
    b.right = W + 310;
    b.bottom = H + 310;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const OverlayCurve& c : curves)
        for (std::size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
            if (!std::isfinite(c.x[i]) || !std::isfinite(c.y[i])) continue;
            x0 = std::min(x0, c.x[i]), x1 = std::max(x1, c.x[i]);
            y0 = std::min(y0, c.y[i]), y1 = std::max(y1, c.y[i]);
        }
    // With no finite point at all, x0 is still infinite and the blank picture is returned with low
    // and high left at zero.
    if (!(x0 <= x1)) return b;
    // A flat y range is widened by 150 either way so py never divides by zero. A flat x range is
    // handled in px instead, which puts every point at the horizontal middle.
    if (y0 == y1) y0 -= 150, y1 += 150;
    b.low = y0;
    b.high = y1;
    const double width = b.right - 30, height = b.bottom - 30;
    auto px = [&](double x) { return 30 + (x1 > x0 ? (x - x0) / (x1 - x0) : 0.5) * width; };
    auto py = [&](double y) { return b.bottom - (y - y0) / (y1 - y0) * height; };

    QPainter g(&b.picture.bitmap);
    g.setFont(detail::pictureFont(b.picture.font));
    const int rowHeight = fontPoints(b.picture.font) + 8;
    // The number of legend rows that fit beside the plot, at least one. Example: a 12-point font
    // and H = 0 give rowHeight 20 and (310 - 30) / 20 = 14 rows.
    const int rows = std::max(1, (b.bottom - 30) / rowHeight);
    int legendRows = 0;
    int legends = 0;
    for (const OverlayCurve& c : curves) legends += !c.legend.isEmpty();
    for (const OverlayCurve& c : curves) {
        const QPen pen(overlayColor(c.run), 1);
        QPainterPath path;
        bool started = false;
        for (std::size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
            if (!std::isfinite(c.x[i]) || !std::isfinite(c.y[i])) continue;
            const QPointF p(px(c.x[i]), py(c.y[i]));
            started ? path.lineTo(p) : path.moveTo(p);
            started = true;
        }
        g.setPen(pen);
        g.drawPath(path);
        if (c.legend.isEmpty() || legendRows >= rows) continue;
        // The legend runs down beside the plot; its last line counts what did not fit.
        const bool last = legendRows == rows - 1 && legends > rows;
        const int y = rowHeight * legendRows + 30;
        g.drawLine(b.right + 20, y + rowHeight / 2 - 2, b.right + 70, y + rowHeight / 2 - 2);
        detail::writeText(g, b.texts, QPoint(b.right + 80, y),
                          last ? QStringLiteral("... %1 runs in all").arg(legends) : c.legend, Qt::black);
        ++legendRows;
    }
    g.setPen(QPen(Qt::black, 2));
    g.drawRect(QRect(QPoint(30, 30), QPoint(b.right - 1, b.bottom - 1)));
    if (!redLabel.isEmpty()) detail::writeText(g, b.texts, labelAt, redLabel, Qt::red);
    const int textY = b.bottom + 15;
    // With step x values the left end always reads 0 instead of x0, and the right end is x1 with
    // no decimals.
    detail::writeText(g, b.texts, QPoint(25, textY), xIsSteps ? QStringLiteral("0") : number(x0), Qt::black);
    detail::writeText(g, b.texts, QPoint(b.right - 10, textY), xIsSteps ? QString::number(x1, 'f', 0) : number(x1),
                      Qt::black);
    if (xIsSteps)
        detail::writeText(g, b.texts, QPoint((b.right - 30) / 2 + 5, textY), QStringLiteral("-Calculation step-"),
                          Qt::black);
    detail::writeText(g, b.texts, QPoint(0, textY + rowHeight), number(y0) + QStringLiteral(" - ") + number(y1),
                      Qt::black);
    return b;
}

}  // namespace quelta::graph
