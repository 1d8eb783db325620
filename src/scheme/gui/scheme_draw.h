#pragma once
// Drawing of a scheme onto its off-screen image `BMP` (and the feedback copy
// `bmp1` while a press lasts) with QPainter: double-outlined symbols, numbers
// and labels, link nodes, straight and arced links with their red tail and
// arrowhead. QtGui only; the window shows the images.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

#include "scheme/geometry.h"
#include "scheme/scheme.h"
#include "scheme/scheme_editor.h"

namespace quelta::scheme {

inline const QColor kSchemeRed{255, 0, 0};
inline const QColor kSchemeBlue{0, 0, 255};
inline const QColor kSchemeWhite{255, 255, 255};
inline const QColor kShiftLineGreen{0, 128, 0};

// The window's font and its colour, which the Font and Colour commands change.
struct SchemeStyle {
    QFont font;
    QColor textColor;
    // Times New Roman, 16 pixels high, in the window-text colour.
    static SchemeStyle initial(const QColor& windowText = Qt::black);
};

// A new white drawing: screen height + lastspinv high, screen width + lastspinh wide.
QImage NewBMP(QSize screen, std::int32_t lastspinv, std::int32_t lastspinh);

// The painter of one image, holding the pen and brush state that the symbol
// painters hand on to one another (texts stand on the brush the symbol left).
class SchemeCanvas {
public:
    SchemeCanvas(QImage& image, const Scheme& scheme, const SchemeStyle& style);

    // Everything: elements in index order, then each link with its nodes.
    void PaintBox1Paint();
    void PaintElement(std::int32_t i);
    void PaintState(std::int32_t cx, std::int32_t cy, bool selected);
    void paintvar(std::int32_t cx, std::int32_t cy, bool selected);
    void PaintConst(std::int32_t cx, std::int32_t cy, bool selected);
    void PaintListFunction(const std::string& LFCalc, std::int32_t cx, std::int32_t cy, bool selected);
    // A node circle of radius CrD in the current pen colour.
    void PaintCrossPoint(std::int32_t x, std::int32_t y);
    void PaintConection(SchemePoint from, SchemePoint begin, SchemePoint end);
    // One arc of the circle (x0, y0, r) between two points on its upper or lower
    // half, red near the link's end node `end`, with the arrowhead when it passes it.
    void PaintCurve(std::int32_t x0, std::int32_t y0, SchemePoint q1, SchemePoint q2, std::int32_t r, bool upper,
                    SchemePoint end);
    // A feedback item of the mouse editing.
    void paintOverlay(const Overlay& o);

    void PreparePenBrushForNoSel();
    void PreparePenBrushForSel();
    void setPenColor(const QColor& c) { penColor_ = c; }
    void setDotted(bool on) { dotted_ = on; }

private:
    enum class Shape { Rectangle, Rhombus, Ellipse };
    void shape(Shape kind, std::int32_t cx, std::int32_t cy, std::int32_t inset);
    void symbol(Shape kind, std::int32_t cx, std::int32_t cy, bool selected);
    void text(std::int32_t x, std::int32_t y, const std::string& s, bool opaque = true);
    void applyPen(int width = 1);
    void drawStrokes(const std::vector<Stroke>& strokes);
    // Whether any pixel of element i, or of a text at (x, y), can fall on the
    // surface: a scheme of millions of elements draws only the few that show.
    bool elementShows(std::int32_t i) const;
    bool textShows(std::int64_t x, std::int64_t y, const std::string& s) const;

    QPainter p_;
    const Scheme& s_;
    SchemeStyle style_;
    QColor penColor_ = kSchemeRed;
    bool dotted_ = false;
    QColor brushColor_ = kSchemeWhite;
    bool brushClear_ = false;
    ColumnWindow columns_;
    QRect surface_;
    QFontMetrics metrics_;
};

// `BMP` as the repaint leaves it: a new white image with the whole scheme drawn.
QImage renderScheme(const Scheme& scheme, QSize screen, const SchemeStyle& style);
// `bmp1`: a copy of `BMP` with the feedback items drawn on it.
QImage renderFeedback(const QImage& BMP, const Scheme& scheme, const std::vector<Overlay>& overlays,
                      const SchemeStyle& style);

}  // namespace quelta::scheme
