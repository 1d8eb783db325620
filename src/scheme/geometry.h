#pragma once
// Geometry of the scheme drawing: where a link meets an element's outline, and
// the path of a link (straight, or arcs of the circle through its three points)
// as the pen strokes that draw it. Rounding to whole pixels is to the nearest
// integer with halves going to the even neighbour.
#include <cstdint>
#include <limits>
#include <vector>

#include "scheme/scheme.h"

namespace quelta::scheme {

std::int32_t roundPixel(double v);
double khoangcach(double x1, double y1, double x2, double y2);

// Quadrant of (x, y) around (cx, cy): 1 right-above, 2 left-above, 3 left-below,
// 4 right-below (screen y grows downwards); 0 on either axis line.
int squarepart(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);

// The element box: left, top, right, bottom around the centre.
struct ElementBox {
    std::int32_t cx, cy, left, top, right, bottom;
};
ElementBox elementBox(const TElement& e, std::int32_t halfX, std::int32_t halfY);

// The three shape rules; each sets (crx, cry), or leaves it when undefined.
void CircleCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                      std::int32_t& cry);
void SquareCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                      std::int32_t& cry);
void RombCrossPoint(const ElementBox& b, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                    std::int32_t& cry);
void FindCrossPoint(const TElement& e, std::int32_t halfX, std::int32_t halfY, std::int32_t xm,
                    std::int32_t ym, std::int32_t& crx, std::int32_t& cry);

// The circle through three points, its centre rounded; absent when the points
// give no circle (D = 0).
struct Circle {
    std::int32_t X = 0, Y = 0, R = 0;
};
bool circleThrough(SchemePoint p0, SchemePoint p1, SchemePoint p2, Circle& out);

// The ink of one stroke: the pen colour found on entry, red or blue.
enum class Ink { Entry, Red, Blue };

// One pen operation: move to `p`, or draw a line to `p`.
struct Stroke {
    bool move = false;
    SchemePoint p;
    Ink ink = Ink::Entry;
    bool operator==(const Stroke&) const = default;
};

enum class LinkShape { None, Vertical, Horizontal, VerticalAndHorizontal, Straight, Arc };

struct LinkPath {
    LinkShape shape = LinkShape::None;
    Circle circle;                // for arcs
    std::vector<Stroke> strokes;  // in drawing order; the pen ends blue
};

// The pixel columns worth stepping: a curve is stepped column by column, and a
// damaged file may place a link millions of pixels away. A painter passes its
// surface with a margin wide enough for an arrowhead.
struct ColumnWindow {
    std::int64_t min = std::numeric_limits<std::int32_t>::min();
    std::int64_t max = std::numeric_limits<std::int32_t>::max();
};

// The strokes of a link from P0 (source centre) through P1 (begin node) to
// P2 (end node), arrowhead included.
LinkPath linkPath(SchemePoint p0, SchemePoint p1, SchemePoint p2, ColumnWindow window = {});

// An arc of the circle (x0, y0, r) between q1 and q2 on the upper or the lower
// half, stepped one pixel column at a time, with its red tail and arrowhead
// near `end`. Appends to `out`.
void arcStrokes(std::int32_t x0, std::int32_t y0, SchemePoint q1, SchemePoint q2, std::int32_t r, bool upper,
                SchemePoint end, std::vector<Stroke>& out, ColumnWindow window = {});

}  // namespace quelta::scheme
