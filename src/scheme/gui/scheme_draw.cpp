/*
 * SchemeCanvas keeps pen colour, dotted flag and brush as plain members, and turns them into a
 * QPen and brush only in applyPen, just before each draw. This is how one painter hands its look
 * to the next. PaintBox1Paint draws elements in index order, then each link's nodes and path.
 * Elements and texts that cannot reach the surface are skipped but still leave the same pen state.
 * Every position passes the kFar test before any arithmetic on it. renderScheme builds BMP from
 * scratch; renderFeedback draws overlays on a copy.
 */
#include "scheme/gui/scheme_draw.h"

#include <QFontMetrics>
#include <QPen>
#include <QPolygon>
#include <algorithm>

namespace quelta::scheme {

namespace {

// Outlines follow the convention that right and bottom lie just outside the
// shape: a box (l, t)-(r, b) covers the pixels l..r-1 and t..b-1.
QRect outlineBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    // With the one-pixel non-antialiased pen, a stroked QRect covers its size plus the pen width:
    // (10, 10)-(20, 20) gives QRect(10, 10, 9, 9), which paints pixels 10..19.
    return QRect(l, t, r - l - 1, b - t - 1);
}

QPoint qp(SchemePoint p) { return {p.x, p.y}; }

// Positions of a damaged file may lie anywhere; what is this far off the
// surface is not drawn, so no position arithmetic can overflow.
constexpr std::int64_t kFar = std::int64_t{1} << 24;
// Bounds are strict at 2^24 either way, so a centre plus or minus a half size, or an offset, stays
// far inside int32.
bool near(std::int64_t v) { return v > -kFar && v < kFar; }

// Margin around the surface within which curve columns are stepped: enough
// for an arrowhead whose end node lies on the edge.
constexpr std::int64_t kColumnMargin = 16;

}  // namespace

SchemeStyle SchemeStyle::initial(const QColor& windowText) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    return {f, windowText};
}

QImage NewBMP(QSize screen, std::int32_t lastspinv, std::int32_t lastspinh) {
    // max(1, …) keeps the image at least 1×1 even when negative spin offsets cancel the screen
    // size.
    const int w = std::max(1, screen.width() + lastspinh);
    const int h = std::max(1, screen.height() + lastspinv);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kSchemeWhite);
    return image;
}

SchemeCanvas::SchemeCanvas(QImage& image, const Scheme& scheme, const SchemeStyle& style)
    : p_(&image), s_(scheme), style_(style), surface_(image.rect()), metrics_(style.font) {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setFont(style_.font);
    // The curve column window reaches kColumnMargin past each side of the image, computed in 64
    // bits.
    columns_ = {-kColumnMargin, std::int64_t(image.width()) + kColumnMargin};
}

// brushClear_ overrides brushColor_. Flat caps and miter joins make line ends stop exactly at
// their points.
void SchemeCanvas::applyPen(int width) {
    QPen pen(penColor_);
    pen.setWidth(width);
    pen.setStyle(dotted_ ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
    if (brushClear_)
        p_.setBrush(Qt::NoBrush);
    else
        p_.setBrush(brushColor_);
}

void SchemeCanvas::PreparePenBrushForNoSel() {
    penColor_ = kSchemeRed;
    dotted_ = false;
    brushColor_ = kSchemeWhite;
    brushClear_ = false;
}

void SchemeCanvas::PreparePenBrushForSel() {
    penColor_ = kSchemeBlue;
    dotted_ = true;
    brushColor_ = kSchemeBlue;
    brushClear_ = false;
}

// The pen is applied before the range test, so the painter holds it even when nothing is drawn.
// The inset shrinks both half sizes: HalfX 20 with inset 3 gives an outline from cx-17 to cx+17.
void SchemeCanvas::shape(Shape kind, std::int32_t cx, std::int32_t cy, std::int32_t inset) {
    applyPen();
    if (!near(cx) || !near(cy) || !near(s_.HalfX) || !near(s_.HalfY)) return;
    const std::int32_t h = s_.HalfX - inset, v = s_.HalfY - inset;
    switch (kind) {
        case Shape::Rectangle: p_.drawRect(outlineBox(cx - h, cy - v, cx + h, cy + v)); break;
        case Shape::Ellipse: p_.drawEllipse(outlineBox(cx - h, cy - v, cx + h, cy + v)); break;
        case Shape::Rhombus: {
            const QPoint corners[4] = {{cx - h, cy}, {cx, cy + v}, {cx + h, cy}, {cx, cy - v}};
            p_.drawPolygon(corners, 4);
            break;
        }
    }
}

// The outer outline is always solid red on white. The inner one, inset 3 (5 for the rhombus),
// repeats that look, or is blue, dotted and blue-filled when selected. Only the dotted flag is
// reset, so the texts drawn next stand on white or blue.
void SchemeCanvas::symbol(Shape kind, std::int32_t cx, std::int32_t cy, bool selected) {
    PreparePenBrushForNoSel();
    shape(kind, cx, cy, 0);
    if (selected) PreparePenBrushForSel();
    shape(kind, cx, cy, kind == Shape::Rhombus ? 5 : 3);
    dotted_ = false;
}

void SchemeCanvas::PaintState(std::int32_t cx, std::int32_t cy, bool selected) {
    symbol(Shape::Rectangle, cx, cy, selected);
}
void SchemeCanvas::paintvar(std::int32_t cx, std::int32_t cy, bool selected) {
    symbol(Shape::Rhombus, cx, cy, selected);
}
void SchemeCanvas::PaintConst(std::int32_t cx, std::int32_t cy, bool selected) {
    symbol(Shape::Ellipse, cx, cy, selected);
}

void SchemeCanvas::PaintListFunction(const std::string& LFCalc, std::int32_t cx, std::int32_t cy, bool selected) {
    symbol(Shape::Ellipse, cx, cy, selected);
    // Only '+' signs among the first three characters count, each moving the code one pixel left:
    // "++x" is written at cx-12.
    const auto plus = std::count(LFCalc.begin(), LFCalc.begin() + std::min<std::size_t>(3, LFCalc.size()), '+');
    text(cx - 10 - static_cast<std::int32_t>(plus), cy - s_.HalfY + 10, LFCalc);
}

void SchemeCanvas::text(std::int32_t x, std::int32_t y, const std::string& s, bool opaque) {
    if (!near(x) || !near(y)) return;
    const QString t = QString::fromStdString(s);
    const QFontMetrics fm(style_.font);
    // The background under an opaque text takes the brush colour the last symbol left, or white
    // when the brush is clear.
    if (opaque) p_.fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), brushClear_ ? kSchemeWhite : brushColor_);
    // The text colour replaces the pen on the painter; the next applyPen sets the pen back.
    p_.setPen(style_.textColor);
    p_.drawText(QPoint(x, y + fm.ascent()), t);
}

// The test is made in 64 bits. A text starting left of the surface shows only if its advance
// carries it past x = 0.
bool SchemeCanvas::textShows(std::int64_t x, std::int64_t y, const std::string& s) const {
    if (x >= surface_.width() || y >= surface_.height() || y + metrics_.height() <= 0) return false;
    return x >= 0 || x + metrics_.horizontalAdvance(QString::fromStdString(s)) > 0;
}

bool SchemeCanvas::elementShows(std::int32_t i) const {
    const TElement& e = s_.Elements[i];
    const std::int64_t cx = e.CenterX, cy = e.CenterY, hx = s_.HalfX, hy = s_.HalfY;
    // The symbol with its pen, and the listed element's code written inside it.
    const std::int64_t l = cx - hx - 2, t = cy - hy - 2, r = cx + hx + 2, b = cy + hy + 2;
    if (r >= 0 && b >= 0 && l < surface_.width() && t < surface_.height()) return true;
    // PaintListFunction writes at cx-10 less up to three '+' signs, so cx-13 is the leftmost the
    // code can start.
    if (e.kind() == ElementKind::Listed && textShows(cx - 13, cy - hy + 10, e.LFCalc)) return true;
    if (s_.Sothutu && textShows(cx - 2, cy - 4, std::to_string(i))) return true;
    return textShows(cx + e.nameDX, cy + e.nameDY, s_.tenbien ? e.VarName : e.Name);
}

void SchemeCanvas::PaintElement(std::int32_t i) {
    if (!s_.validElement(i)) return;
    const TElement& e = s_.Elements[i];
    const std::int64_t cx = e.CenterX, cy = e.CenterY;
    if (!near(cx) || !near(cy)) return;
    const bool selected = s_.Selected == i;
    if (!elementShows(i)) {
        // Nothing of it would reach the surface: only the pen and brush it
        // would leave for the next element are set.
        if (e.kind() == ElementKind::Unknown) return;
        PreparePenBrushForNoSel();
        if (selected) PreparePenBrushForSel();
        dotted_ = false;
        return;
    }
    switch (e.kind()) {
        case ElementKind::State: PaintState(e.CenterX, e.CenterY, selected); break;
        case ElementKind::Intermediate: paintvar(e.CenterX, e.CenterY, selected); break;
        case ElementKind::Constant: PaintConst(e.CenterX, e.CenterY, selected); break;
        case ElementKind::Listed: PaintListFunction(e.LFCalc, e.CenterX, e.CenterY, selected); break;
        case ElementKind::Unknown: break;
    }
    // The element number is written on the brush the symbol left.
    if (s_.Sothutu) text(static_cast<std::int32_t>(cx - 2), static_cast<std::int32_t>(cy - 4), std::to_string(i));
    // The label offsets are added in 64 bits and checked before narrowing.
    const std::int64_t lx = cx + e.nameDX, ly = cy + e.nameDY;
    if (near(lx) && near(ly))
        text(static_cast<std::int32_t>(lx), static_cast<std::int32_t>(ly), s_.tenbien ? e.VarName : e.Name);
}

// The circle is hollow, and brushClear_ stays set for whatever is drawn next.
void SchemeCanvas::PaintCrossPoint(std::int32_t x, std::int32_t y) {
    brushClear_ = true;
    applyPen();
    if (!near(x) || !near(y) || !near(s_.CrD)) return;
    p_.drawEllipse(outlineBox(x - s_.CrD, y - s_.CrD, x + s_.CrD, y + s_.CrD));
}

void SchemeCanvas::drawStrokes(const std::vector<Stroke>& strokes) {
    // Runs of lines in one colour go out as one polyline, so a dotted pattern
    // runs on along a stepped curve.
    const QColor entry = penColor_;
    QPolygon run;
    QColor runColor = entry;
    auto flush = [&] {
        if (run.size() >= 2) {
            penColor_ = runColor;
            brushClear_ = true;
            applyPen();
            p_.drawPolyline(run);
        }
        run.clear();
    };
    QPoint pos;
    for (const Stroke& st : strokes) {
        if (st.move) {
            flush();
            pos = qp(st.p);
            continue;
        }
        // Strokes of any other ink take the pen colour held on entry.
        const QColor c = st.ink == Ink::Red ? kSchemeRed : st.ink == Ink::Blue ? kSchemeBlue : entry;
        if (run.isEmpty() || c != runColor) {
            flush();
            runColor = c;
            // A new run starts at the current position, so a colour change continues the line
            // without a gap.
            run << pos;
        }
        pos = qp(st.p);
        run << pos;
    }
    flush();
    // The pen is left blue whatever colour it had on entry.
    penColor_ = kSchemeBlue;
}

void SchemeCanvas::PaintConection(SchemePoint from, SchemePoint begin, SchemePoint end) {
    drawStrokes(linkPath(from, begin, end, columns_).strokes);
}

void SchemeCanvas::PaintCurve(std::int32_t x0, std::int32_t y0, SchemePoint q1, SchemePoint q2, std::int32_t r,
                              bool upper, SchemePoint end) {
    std::vector<Stroke> strokes;
    arcStrokes(x0, y0, q1, q2, r, upper, end, strokes, columns_);
    drawStrokes(strokes);
}

// An empty scheme draws nothing at all. Each link resets the dotted flag. The end node is drawn in
// red only when DiemNoiCuoi is set; the begin node and the path are blue.
void SchemeCanvas::PaintBox1Paint() {
    if (s_.Elements.empty()) return;
    penColor_ = kSchemeRed;
    for (std::size_t i = 0; i < s_.Elements.size(); ++i) PaintElement(static_cast<std::int32_t>(i));
    for (const TConection& c : s_.Conections) {
        dotted_ = false;
        if (s_.DiemNoiCuoi) {
            penColor_ = kSchemeRed;
            PaintCrossPoint(c.EndX, c.EndY);
        }
        penColor_ = kSchemeBlue;
        PaintCrossPoint(c.BeginX, c.BeginY);
        PaintConection({c.FromCenterX, c.FromCenterY}, {c.BeginX, c.BeginY}, {c.EndX, c.EndY});
    }
}

// An overlay's dotted flag holds for that item only and is cleared at the end.
void SchemeCanvas::paintOverlay(const Overlay& o) {
    dotted_ = o.dotted;
    switch (o.kind) {
        case Overlay::Kind::Node:
            penColor_ = kSchemeBlue;
            PaintCrossPoint(o.a.x, o.a.y);
            break;
        case Overlay::Kind::Link:
            penColor_ = kSchemeBlue;
            PaintConection(o.a, o.b, o.c);
            break;
        case Overlay::Kind::Outline: {
            if (!s_.validElement(o.element)) break;
            const TElement& e = s_.Elements[o.element];
            // The outline is drawn at the element's centre moved by o.a, with a clear brush and a
            // transparent "LE" text for a listed element.
            const std::int64_t x = std::int64_t(e.CenterX) + o.a.x, y = std::int64_t(e.CenterY) + o.a.y;
            if (!near(x) || !near(y)) break;
            const auto cx = static_cast<std::int32_t>(x), cy = static_cast<std::int32_t>(y);
            penColor_ = kSchemeRed;
            brushClear_ = true;
            switch (e.kind()) {
                case ElementKind::State: shape(Shape::Rectangle, cx, cy, 0); break;
                case ElementKind::Intermediate: shape(Shape::Rhombus, cx, cy, 0); break;
                case ElementKind::Constant: shape(Shape::Ellipse, cx, cy, 0); break;
                case ElementKind::Listed:
                    shape(Shape::Ellipse, cx, cy, 0);
                    text(cx - 6, cy - s_.HalfY + 12, "LE", false);
                    break;
                case ElementKind::Unknown: break;
            }
            break;
        }
        case Overlay::Kind::ShiftLine:
            penColor_ = kShiftLineGreen;
            // A three-pixel green line; the brush state has no effect on a line.
            applyPen(3);
            p_.drawLine(qp(o.a), qp(o.b));
            break;
    }
    dotted_ = false;
}

// Each call starts from a new white image, so nothing from an earlier drawing remains.
QImage renderScheme(const Scheme& scheme, QSize screen, const SchemeStyle& style) {
    QImage BMP = NewBMP(screen, scheme.lastspinv, scheme.lastspinh);
    SchemeCanvas canvas(BMP, scheme, style);
    canvas.PaintBox1Paint();
    return BMP;
}

QImage renderFeedback(const QImage& BMP, const Scheme& scheme, const std::vector<Overlay>& overlays,
                      const SchemeStyle& style) {
    // BMP stays untouched. Overlays are painted in the order given, so later items cover earlier
    // ones.
    QImage bmp1 = BMP.copy();
    SchemeCanvas canvas(bmp1, scheme, style);
    for (const Overlay& o : overlays) canvas.paintOverlay(o);
    return bmp1;
}

}  // namespace quelta::scheme
