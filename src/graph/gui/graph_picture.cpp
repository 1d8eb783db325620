/*
 * Builds the blank picture every graph is drawn on, plus small helpers the drawings share: grid
 * colour, font size in points, legend width, default font and series colours. createbmp sizes a
 * white RGB32 image from the legend width and the two increments. It draws nine dotted grid lines
 * each way and a black frame from (30, 30) to (W + 310, H + 310). It returns the image with a copy
 * of the window's font, which later drawings use to size their text rows.
 */
#include "graph/gui/graph_picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace quelta::graph {

QColor buttonFaceColor() {
    // Without a QGuiApplication there is no palette to ask, so a fixed light grey is used.
    if (qGuiApp) return QGuiApplication::palette().color(QPalette::Button);
    return QColor(240, 240, 240);
}

GraphPicture createbmp(int extraWidth, int W, int H, const QFont& windowFont, const QColor& gridColor) {
    GraphPicture p;
    p.font = windowFont;
    p.W = W;
    p.H = H;
    // The spins keep W and H within -200..10000, so the size stays positive.
    p.bitmap = QImage(std::max(1, extraWidth + W + 600), std::max(1, H + 400), QImage::Format_RGB32);
    p.bitmap.fill(Qt::white);

    QPainter g(&p.bitmap);
    QPen grid(gridColor, 1);
    grid.setDashPattern({1, 1});
    g.setPen(grid);
    for (int i = 1; i <= 9; ++i) {
        // The 280 + W pixels inside the frame are split into tenths. Example: W = 0 gives x =
        // round(28 i + 30), so lines at 58, 86, ..., 282, with the frame at 30 and 310.
        const int x = static_cast<int>(std::nearbyint(i * (W + 280.0) / 10 + 30));
        g.drawLine(x, 30, x, H + 310);
        const int y = static_cast<int>(std::nearbyint(i * (H + 280.0) / 10 + 30));
        g.drawLine(30, y, W + 310, y);
    }
    g.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint frame[] = {{30, 30}, {W + 310, 30}, {W + 310, H + 310}, {30, H + 310}, {30, 30}};
    g.drawPolyline(frame, 5);
    return p;
}

int fontPoints(const QFont& font) {
    if (font.pointSize() > 0) return font.pointSize();
    // A pixel-sized font is converted at 96 pixels per inch, so 16 px gives 12 points. A font with
    // neither size set counts as 12 points.
    if (font.pixelSize() > 0) return static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    return 12;
}

int rebuiltLegendWidth(const QFont& font) { return 20 * fontPoints(font) + 50; }

QFont defaultGraphFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(12);
    return f;
}

QColor paletteColor(int index) {
    static const QRgb palette[10] = {qRgb(0x00, 0x00, 0x00), qRgb(0xFF, 0x00, 0x00), qRgb(0xFF, 0x00, 0xFF),
                                     qRgb(0x80, 0x40, 0x40), qRgb(0x00, 0x00, 0xFF), qRgb(0x00, 0x80, 0xC0),
                                     qRgb(0x80, 0x00, 0xFF), qRgb(0x80, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
                                     qRgb(0x00, 0xFF, 0x40)};
    // Indices out of range are clamped: -1 gives entry 0 (black) and 12 gives entry 9.
    return QColor(palette[std::clamp(index, 0, 9)]);
}

QColor highlightColor(const QColor& pen) {
    // QColor::rgb() reports alpha as opaque, so only the red, green and blue parts decide the
    // choice.
    return pen.rgb() == qRgb(0xFF, 0, 0) ? QColor(0, 0, 0xF0) : QColor(Qt::red);
}

}  // namespace quelta::graph
