/*
 * Computes the pixel geometry of a scheme drawing. Element outlines are modelled as a box around a
 * centre. CircleCrossPoint, SquareCrossPoint and RombCrossPoint find where the line from the
 * centre towards a target point leaves a circle, rectangle or rhombus, and FindCrossPoint picks
 * one of them by element kind. linkPath sorts a link's three points into straight, collinear or
 * arc cases; arcs come from circleThrough and are split at the circle's horizontal axis into upper
 * and lower halves. Curves are stepped by stepColumns, which appends move and draw strokes with a
 * red tail and arrowhead near the end point and skips columns outside the ColumnWindow.
 */
#include "scheme/geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quelta::scheme {

// Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and anything at or
// beyond the int32 limits, infinities included, is pinned to that limit before the cast, which
// would otherwise be undefined.
std::int32_t roundPixel(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);  // the default rounding mode sends halves to even
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Euclidean distance: (0,0) to (3,4) gives 5.
double khoangcach(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

int squarepart(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
    // Axis points are tested first, so a point with x == cx or y == cy is never in a quadrant.
    // Example: centre (10,10) and point (15,5) have y < cy and x > cx, giving 1.
    if (x == cx || y == cy) return 0;
    if (y < cy) return x > cx ? 1 : 2;
    return x < cx ? 3 : 4;
}

ElementBox elementBox(const TElement& e, std::int32_t halfX, std::int32_t halfY) {
    // Sums are formed in 64 bits before wrap32, so x ± half is not computed in int32. Example:
    // centre (100,50) with halves 20 and 20 gives left 80, top 30, right 120, bottom 70.
    const std::int64_t x = e.CenterX, y = e.CenterY;
    return {e.CenterX, e.CenterY, wrap32(x - halfX), wrap32(y - halfY), wrap32(x + halfX), wrap32(y + halfY)};
}

namespace {

// The axis cases shared by the three shapes; true when one applied.
bool axisCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                    std::int32_t& cry) {
    // A target on the vertical centre line at or above the centre, the centre itself included,
    // gets the top midpoint; below it, the bottom midpoint. Example: box centre (100,50) with
    // halves 20 and target (100,200) gives (100,70).
    if (xm == b.cx && ym <= b.cy) {
        crx = b.cx, cry = b.top;
    } else if (xm == b.cx) {
        crx = b.cx, cry = b.bottom;
    } else if (ym == b.cy && xm < b.cx) {
        crx = b.left, cry = b.cy;
    } else if (ym == b.cy) {
        crx = b.right, cry = b.cy;
    } else {
        // Off both centre lines, crx and cry are left untouched for the caller's own shape rule.
        return false;
    }
    return true;
}

}  // namespace

void CircleCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                      std::int32_t& cry) {
    if (axisCrossPoint(b, xm, ym, crx, cry)) return;
    // The radius is taken from the horizontal half only, so halfY does not change the circle.
    const double r = double(b.right) - b.cx;
    const double dx = double(xm) - b.cx, dy = double(ym) - b.cy;
    // The axis cases above have already handled dx == 0 and dy == 0, so len is positive here.
    // Example: centre (0,0), radius 20, target (30,40): len is 50, giving (12,16).
    const double len = std::sqrt(dx * dx + dy * dy);
    crx = roundPixel(b.cx + r * dx / len);
    cry = roundPixel(b.cy + r * dy / len);
}

void SquareCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                      std::int32_t& cry) {
    if (axisCrossPoint(b, xm, ym, crx, cry)) return;
    const double cx = b.cx, cy = b.cy, x = xm, y = ym;
    if (ym < b.cy && xm > b.cx) {  // above right
        // The line from the centre to the target is first met with the top edge's line; if that
        // meeting lies past the right edge, the line leaves through the right side instead.
        // Example: centre (100,100), halves 20, target (200,50): sx = 140 > 120, so the point is
        // (120,90); target (110,0) gives sx = 102 and the point (102,80).
        const std::int32_t sx = roundPixel(cx + (cy - b.top) * (x - cx) / (cy - y));
        if (sx > b.right)
            crx = b.right, cry = roundPixel(cy - (b.right - cx) * (cy - y) / (x - cx));
        else
            crx = sx, cry = b.top;
    } else if (ym < b.cy) {  // above left
        // This is the mirror of the case above for the left half; the divisors are non-zero
        // because the axis cases are gone.
        const std::int32_t sx = roundPixel(cx - (cy - b.top) * (cx - x) / (cy - y));
        if (sx < b.left)
            crx = b.left, cry = roundPixel(cy - (cx - b.left) * (cy - y) / (cx - x));
        else
            crx = sx, cry = b.top;
    } else if (xm < b.cx) {  // below left
        // The lower cases use the bottom edge and measure y - cy, which is positive here.
        const std::int32_t sx = roundPixel(cx - (b.bottom - cy) * (cx - x) / (y - cy));
        if (sx < b.left)
            crx = b.left, cry = roundPixel(cy + (cx - b.left) * (y - cy) / (cx - x));
        else
            crx = sx, cry = b.bottom;
    } else {  // below right
        const std::int32_t sx = roundPixel(cx + (x - cx) * (b.bottom - cy) / (y - cy));
        if (sx > b.right)
            crx = b.right, cry = roundPixel(cy + (y - cy) * (b.right - cx) / (x - cx));
        else
            crx = sx, cry = b.bottom;
    }
}

void RombCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                    std::int32_t& cry) {
    if (axisCrossPoint(b, xm, ym, crx, cry)) return;
    // The slope of the centre-to-target line is finite and non-zero, because both differences are
    // non-zero after the axis cases.
    const double f = (double(ym) - b.cy) / (double(xm) - b.cx);
    // The edge between the two corners of the target's quarter.
    const double xk = xm > b.cx ? b.right : b.left;
    const double yv = ym < b.cy ? b.top : b.bottom;
    // This is the slope of that edge, which joins the side vertex (xk, cy) to the top or bottom
    // vertex (cx, yv).
    const double g = (yv - b.cy) / (b.cx - xk);
    // Parallel lines have no crossing, so the outputs are left as they were.
    if (g == f) return;
    // This solves f(x - cx) = g(x - xk) for x. Example: centre (100,100), halves 20, target
    // (200,0): f = -1, xk = 120, yv = 80 and g = 1, so x = 220/2 = 110 and y = 100 - 10 = 90, the
    // middle of the edge from (120,100) to (100,80).
    const std::int32_t x = roundPixel((g * xk - f * b.cx) / (g - f));
    crx = x;
    // y is taken on the centre-to-target line at the already rounded x.
    cry = roundPixel(b.cy + f * (double(x) - b.cx));
}

void FindCrossPoint(const TElement& e, std::int32_t halfX, std::int32_t halfY, std::int32_t xm,
                    std::int32_t ym, std::int32_t& crx, std::int32_t& cry) {
    const ElementBox b = elementBox(e, halfX, halfY);
    // Constant and Listed share the circle rule; Unknown leaves crx and cry as passed in.
    switch (e.kind()) {
        case ElementKind::Constant:
        case ElementKind::Listed: CircleCrossPoint(b, xm, ym, crx, cry); break;
        case ElementKind::State: SquareCrossPoint(b, xm, ym, crx, cry); break;
        case ElementKind::Intermediate: RombCrossPoint(b, xm, ym, crx, cry); break;
        case ElementKind::Unknown: break;
    }
}

bool circleThrough(SchemePoint p0, SchemePoint p1, SchemePoint p2, Circle& out) {
    using I = __int128;  // exact even for coordinates far off the surface
    const I x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    // D is zero when the three points are collinear or two of them coincide; all products are
    // exact in 128 bits before the single division. Example: (0,0), (10,10), (20,0) give D = 400
    // and N = 4000, so X = 10; then num = 0 over den = 20 gives Y = 0, and R = 10.
    const I D = 2 * (y1 - y0) * (x2 - x1) + 2 * (x0 - x1) * (y2 - y1);
    if (D == 0) return false;
    const I N = (y1 - y0) * (x2 * x2 + y2 * y2 - x1 * x1 - y1 * y1) + (x1 * x1 - x0 * x0 + y1 * y1 - y0 * y0) * (y1 - y2);
    const std::int32_t X = roundPixel(static_cast<double>(static_cast<long double>(N) / static_cast<long double>(D)));
    const I Xi = X;
    I num, den;
    // Y comes from the perpendicular bisector of p0-p1 at the rounded X. When y1 == y0 that
    // bisector is vertical, so the bisector of p0-p2 is used instead.
    if (y1 != y0) {
        num = x1 * x1 - x0 * x0 + y1 * y1 - y0 * y0 - 2 * Xi * (x1 - x0);
        den = 2 * (y1 - y0);
    } else {
        num = x0 * x0 + y0 * y0 - x2 * x2 - y2 * y2 + 2 * Xi * (x2 - x0);
        den = 2 * (y0 - y2);
    }
    if (den == 0) return false;
    const std::int32_t Y = roundPixel(static_cast<double>(static_cast<long double>(num) / static_cast<long double>(den)));
    // The radius is measured from the rounded centre to p0, so it can differ by a pixel from the
    // distances to p1 and p2.
    const long double dx = static_cast<long double>(X) - p0.x, dy = static_cast<long double>(Y) - p0.y;
    out = {X, Y, roundPixel(static_cast<double>(std::sqrt(dx * dx + dy * dy)))};
    return true;
}

namespace {

// Steps the columns from the point with the smaller x to the other (q2 when
// equal), drawing in red within 10 pixels of `end` and in blue elsewhere; the
// first column 8 or 9 pixels from `end` anchors the arrowhead.
// Columns outside [minX, maxX] have no point of the curve; columns outside
// the window are not visible, so they are not stepped at all.
void stepColumns(SchemePoint q1, SchemePoint q2, SchemePoint end, std::int64_t minX, std::int64_t maxX,
                 ColumnWindow window, const std::function<bool(std::int32_t, std::int32_t&)>& columnY,
                 std::vector<Stroke>& out) {
    const SchemePoint s = q1.x < q2.x ? q1 : q2;
    const SchemePoint e = q1.x < q2.x ? q2 : q1;
    bool cut = s.x < window.min;  // the start lies left of the window: begin at the first visible column
    if (!cut) out.push_back({true, s, Ink::Entry});
    bool found = false;  // the drawing's `bool1`
    SchemePoint anchor;
    // Columns run over the overlap of the segment's x range, the curve's [minX, maxX] and the
    // window. The loop counter is 64-bit, so it does not overflow at the int32 maximum, and an
    // empty overlap steps nothing.
    const std::int64_t from = std::max<std::int64_t>({s.x, minX, window.min});
    const std::int64_t to = std::min<std::int64_t>({e.x, maxX, window.max});
    for (std::int64_t x = from; x <= to; ++x) {
        std::int32_t y = 0;
        // A column with no curve point is skipped, and a deferred opening move waits for the next
        // column that has one.
        if (!columnY(static_cast<std::int32_t>(x), y)) continue;
        if (cut) {
            out.push_back({true, {static_cast<std::int32_t>(x), y}, Ink::Entry});
            cut = false;
        }
        const double d = khoangcach(double(x), y, end.x, end.y);
        const SchemePoint p{static_cast<std::int32_t>(x), y};
        // Colour uses the unrounded distance, so a column 9.6 pixels from end is red.
        out.push_back({false, p, d < 10 ? Ink::Red : Ink::Blue});
        const std::int32_t rd = roundPixel(d);
        // Only the first column whose rounded distance is 8 or 9 becomes the anchor; with halves
        // going to even, 9.5 rounds to 10 and does not qualify.
        if (!found && (rd == 8 || rd == 9)) anchor = p, found = true;
    }
    // With no such column there is no arrowhead, and the curve stops at its last stepped column.
    if (!found) return;
    const std::int64_t dy = std::int64_t(anchor.y) - end.y;
    out.push_back({true, end, Ink::Red});
    // A vertical offset of 3 or more (its square is above 6) spreads the barbs sideways; otherwise
    // they spread up and down. Example: anchor (100,92) and end (100,100) give 64 > 6, so the head
    // runs end, (97,92), (103,92), end.
    if (dy * dy > 6) {
        out.push_back({false, {wrap32(std::int64_t(anchor.x) - 3), anchor.y}, Ink::Red});
        out.push_back({false, {wrap32(std::int64_t(anchor.x) + 3), anchor.y}, Ink::Red});
    } else {
        out.push_back({false, {anchor.x, wrap32(std::int64_t(anchor.y) - 3)}, Ink::Red});
        out.push_back({false, {anchor.x, wrap32(std::int64_t(anchor.y) + 3)}, Ink::Red});
    }
    out.push_back({false, end, Ink::Red});
}

// A point on an axis line through the centre joins the neighbouring quadrant
// on the side of the link's other end, so such a link is still drawn (along
// its shorter way round).
int arcQuadrant(const Circle& c, SchemePoint p, SchemePoint other) {
    // Off the axes, the plain quadrant is kept.
    if (const int q = squarepart(c.X, c.Y, p.x, p.y)) return q;
    // On an axis line, the side comes from the other end, and falls to the right or upper side
    // when the other end lies on that line too. Example: centre (10,0), p (10,-10), other (20,0):
    // p is above and other is to the right, so quadrant 1.
    const bool right = p.x != c.X ? p.x > c.X : (other.x != c.X ? other.x > c.X : true);
    const bool upper = p.y != c.Y ? p.y < c.Y : (other.y != c.Y ? other.y < c.Y : true);
    return upper ? (right ? 1 : 2) : (right ? 4 : 3);
}

void straightArrowLink(SchemePoint p1, SchemePoint p2, bool vertical, Ink first, std::vector<Stroke>& out) {
    // Along the link's axis: +1 when P2 lies below (vertical) or right of (horizontal) P1.
    const std::int32_t dir = vertical ? (p2.y > p1.y ? 1 : -1) : (p2.x > p1.x ? 1 : -1);
    // Points are placed relative to p2, along the link's axis and across it.
    auto at = [&](std::int32_t along, std::int32_t across) {
        const std::int64_t x = p2.x, y = p2.y;
        return vertical ? SchemePoint{wrap32(x + across), wrap32(y + along)}
                        : SchemePoint{wrap32(x + along), wrap32(y + across)};
    };
    // The pen moves to P1, draws to 10 pixels short of P2 in `first`, then draws red to P2, out to
    // barbs 8 back and 3 to each side, and back to P2. Example: vertical P1 (50,0) and P2 (50,100)
    // give red from (50,90) and barbs at (47,92) and (53,92).
    out.push_back({true, p1, Ink::Entry});
    out.push_back({false, at(-10 * dir, 0), first});
    out.push_back({false, p2, Ink::Red});
    out.push_back({false, at(-8 * dir, -3), Ink::Red});
    out.push_back({false, at(-8 * dir, 3), Ink::Red});
    out.push_back({false, p2, Ink::Red});
}

}  // namespace

void arcStrokes(std::int32_t x0, std::int32_t y0, SchemePoint q1, SchemePoint q2, std::int32_t r, bool upper,
                SchemePoint end, std::vector<Stroke>& out, ColumnWindow window) {
    // r squared is formed in 64 bits, so it fits even for r at the int32 limits.
    const std::int64_t rr = std::int64_t(r) * r;
    auto column = [&](std::int32_t x, std::int32_t& y) {
        const std::int64_t dx = std::int64_t(x) - x0;
        // A negative h means the column lies outside the circle, so the column has no point.
        // Example: centre (0,0), r = 10, x = 6: h = 64 and s = 8, and the upper half gives y = -8,
        // since screen y grows downwards.
        const std::int64_t h = rr - dx * dx;
        if (h < 0) return false;
        const std::int32_t s = roundPixel(std::sqrt(static_cast<double>(h)));
        y = wrap32(upper ? std::int64_t(y0) - s : std::int64_t(y0) + s);
        return true;
    };
    // The curve's column range is the centre ± |r|, so a negative r still bounds it.
    const std::int64_t ar = std::abs(std::int64_t(r));
    stepColumns(q1, q2, end, x0 - ar, x0 + ar, window, column, out);
}

LinkPath linkPath(SchemePoint p0, SchemePoint p1, SchemePoint p2, ColumnWindow window) {
    LinkPath path;
    // All three points coinciding makes both flags true, and then both straight arrows are drawn.
    const bool vertical = p0.x == p1.x && p1.x == p2.x;
    const bool horizontal = p0.y == p1.y && p1.y == p2.y;
    if (vertical || horizontal) {
        if (vertical) straightArrowLink(p1, p2, true, Ink::Entry, path.strokes);
        // After a vertical part the pen is already blue.
        if (horizontal) straightArrowLink(p1, p2, false, vertical ? Ink::Blue : Ink::Entry, path.strokes);
        path.shape = vertical && horizontal ? LinkShape::VerticalAndHorizontal
                     : vertical            ? LinkShape::Vertical
                                           : LinkShape::Horizontal;
        return path;
    }
    // The points count as collinear when the slopes from P0 to P1 and to P2 agree; e.g. (0,0),
    // (10,5), (20,10) both give 0.5. Collinear points that fail this test, where P1 or P2 equals
    // P0, reach circleThrough, whose D is zero, so the shape stays None.
    if (p1.x != p0.x && p2.x != p0.x &&
        (double(p2.y) - p0.y) / (double(p2.x) - p0.x) == (double(p1.y) - p0.y) / (double(p1.x) - p0.x)) {
        path.shape = LinkShape::Straight;
        if (p1 == p2) return path;  // no line to step along
        auto column = [&](std::int32_t x, std::int32_t& y) {
            // P1.x differs from P2.x here: equal slopes from P0 with equal x would force equal y,
            // which the check above has ruled out.
            y = roundPixel(p1.y + (double(p2.y) - p1.y) * (double(x) - p1.x) / (double(p2.x) - p1.x));
            return true;
        };
        // The line has no column bounds of its own, only the window's, and its arrowhead goes at
        // P2.
        stepColumns(p1, p2, p2, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                    window, column, path.strokes);
        return path;
    }
    Circle c;
    if (!circleThrough(p0, p1, p2, c)) return path;
    path.shape = LinkShape::Arc;
    path.circle = c;
    // Each end's quadrant is found with axis points resolved toward the other end.
    const int qa = arcQuadrant(c, p1, p2), qb = arcQuadrant(c, p2, p1);
    // L and Rt are the circle's leftmost and rightmost points, where its upper and lower halves
    // meet.
    const SchemePoint L{wrap32(std::int64_t(c.X) - c.R), c.Y}, Rt{wrap32(std::int64_t(c.X) + c.R), c.Y};
    auto arc = [&](SchemePoint a, SchemePoint b, bool upper) { arcStrokes(c.X, c.Y, a, b, c.R, upper, p2, path.strokes, window);
    };
    // An end above and an end below are joined through a side point: the upper half runs from a to
    // that point, then the lower half from it to b.
    auto via = [&](SchemePoint a, SchemePoint b, SchemePoint side) {
        arc(a, side, true);
        arc(side, b, false);
    };
    const bool upperA = qa <= 2, upperB = qb <= 2;
    if (upperA && upperB) {
        arc(p1, p2, true);
    } else if (!upperA && !upperB) {
        arc(p1, p2, false);
    } else {
        const SchemePoint A = upperA ? p1 : p2, B = upperA ? p2 : p1;  // A above, B below
        const int qA = upperA ? qa : qb, qB = upperA ? qb : qa;
        // Diagonal quadrants go round the side chosen by comparing A's distance right of the
        // centre with B's distance left of it. Example: centre (0,0), A (2,-9) in 1, B (-9,4) in
        // 3: 2 < 9, so the path goes via L. Quadrants on the same side, 1 with 4 or 2 with 3, go
        // round their own side.
        if (qA == 1 && qB == 3)
            via(A, B, A.x - c.X < c.X - B.x ? L : Rt);
        else if (qA == 2 && qB == 4)
            via(A, B, B.x - c.X < c.X - A.x ? L : Rt);
        else if (qA == 1)  // and 4
            via(A, B, Rt);
        else  // 2 and 3
            via(A, B, L);
    }
    return path;
}

}  // namespace quelta::scheme
