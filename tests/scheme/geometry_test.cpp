#include <gtest/gtest.h>

#include "scheme/geometry.h"

using namespace quelta::scheme;

namespace {

TElement at(const char* kind, std::int32_t x, std::int32_t y) {
    TElement e;
    e.VarKind = kind;
    e.CenterX = x;
    e.CenterY = y;
    return e;
}

SchemePoint cross(const char* kind, std::int32_t xm, std::int32_t ym) {
    SchemePoint p{-99, -99};
    FindCrossPoint(at(kind, 100, 100), 20, 20, xm, ym, p.x, p.y);
    return p;
}

std::vector<SchemePoint> moves(const LinkPath& path) {
    std::vector<SchemePoint> out;
    for (const auto& s : path.strokes)
        if (s.move) out.push_back(s.p);
    return out;
}

}  // namespace

TEST(SchemeGeometry, RoundingSendsHalvesToEven) {
    EXPECT_EQ(roundPixel(2.5), 2);
    EXPECT_EQ(roundPixel(3.5), 4);
    EXPECT_EQ(roundPixel(-2.5), -2);
    EXPECT_EQ(roundPixel(2.51), 3);
    EXPECT_EQ(squarepart(0, 0, 5, -5), 1);
    EXPECT_EQ(squarepart(0, 0, -5, -5), 2);
    EXPECT_EQ(squarepart(0, 0, -5, 5), 3);
    EXPECT_EQ(squarepart(0, 0, 5, 5), 4);
    EXPECT_EQ(squarepart(0, 0, 0, 5), 0);
    EXPECT_EQ(squarepart(0, 0, 5, 0), 0);
}

TEST(SchemeGeometry, CrossPointsOfTheThreeShapes) {
    struct Case {
        const char* kind;
        std::int32_t xm, ym;
        SchemePoint expected;
    };
    const Case cases[] = {
        // Axis cases, shared by all shapes.
        {kStateKind, 100, 100, {100, 80}},  {kVarKind, 100, 40, {100, 80}},  {kConstKind, 100, 300, {100, 120}},
        {kListedKind, 10, 100, {80, 100}},  {kStateKind, 500, 100, {120, 100}},
        // Circle: radius 20 along the ray.
        {kConstKind, 200, 200, {114, 114}}, {kListedKind, 70, 60, {88, 84}},
        // Square: through the top or bottom edge inside the box, else the side.
        {kStateKind, 130, 50, {112, 80}},   {kStateKind, 200, 90, {120, 98}},   {kStateKind, 80, 40, {93, 80}},
        {kStateKind, 0, 80, {80, 96}},      {kStateKind, 90, 200, {98, 120}},   {kStateKind, 300, 120, {120, 102}},
        // Rhombus: the edge of the target's quarter; 113.33 -> 113, 93.5 -> 94.
        {kVarKind, 200, 50, {113, 94}},     {kVarKind, 0, 150, {87, 106}},      {kVarKind, 110, 110, {110, 110}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cross(c.kind, c.xm, c.ym), c.expected) << c.kind << " towards " << c.xm << "," << c.ym;
    // No known kind: the output is left as it was.
    EXPECT_EQ(cross("other_", 200, 200), (SchemePoint{-99, -99}));
}

TEST(SchemeGeometry, CircleThroughThreePoints) {
    Circle c;
    ASSERT_TRUE(circleThrough({0, 0}, {10, 10}, {20, 0}, c));
    EXPECT_EQ(c.X, 10);
    EXPECT_EQ(c.Y, 0);
    EXPECT_EQ(c.R, 10);
    ASSERT_TRUE(circleThrough({50, 100}, {130, 60}, {70, 140}, c));
    EXPECT_EQ(c.X, 100);
    EXPECT_EQ(c.Y, 100);
    EXPECT_EQ(c.R, 50);
    EXPECT_FALSE(circleThrough({0, 0}, {10, 5}, {10, 5}, c));
}

TEST(SchemeGeometry, VerticalAndHorizontalLinks) {
    using I = Ink;
    const LinkPath down = linkPath({100, 100}, {100, 120}, {100, 180});
    EXPECT_EQ(down.shape, LinkShape::Vertical);
    const std::vector<Stroke> expectedDown{{true, {100, 120}, I::Entry}, {false, {100, 170}, I::Entry},
                                           {false, {100, 180}, I::Red},  {false, {97, 172}, I::Red},
                                           {false, {103, 172}, I::Red},  {false, {100, 180}, I::Red}};
    EXPECT_EQ(down.strokes, expectedDown);
    const LinkPath up = linkPath({100, 200}, {100, 180}, {100, 120});
    EXPECT_EQ(up.strokes[1].p, (SchemePoint{100, 130}));
    EXPECT_EQ(up.strokes[3].p, (SchemePoint{97, 128}));

    const LinkPath left = linkPath({200, 50}, {180, 50}, {120, 50});
    EXPECT_EQ(left.shape, LinkShape::Horizontal);
    const std::vector<Stroke> expectedLeft{{true, {180, 50}, I::Entry}, {false, {130, 50}, I::Entry},
                                           {false, {120, 50}, I::Red},  {false, {128, 47}, I::Red},
                                           {false, {128, 53}, I::Red},  {false, {120, 50}, I::Red}};
    EXPECT_EQ(left.strokes, expectedLeft);
}

TEST(SchemeGeometry, SlantedStraightLinkIsSteppedWithTailAndArrowhead) {
    const LinkPath p = linkPath({0, 0}, {10, 10}, {50, 50});
    EXPECT_EQ(p.shape, LinkShape::Straight);
    ASSERT_EQ(p.strokes.front(), (Stroke{true, {10, 10}, Ink::Entry}));
    // Columns 10..50, red within 10 pixels of the end node.
    for (std::int32_t x = 10; x <= 50; ++x) {
        const Stroke& s = p.strokes[std::size_t(x - 10 + 1)];
        EXPECT_EQ(s.p, (SchemePoint{x, x}));
        EXPECT_EQ(s.ink, x >= 43 ? Ink::Red : Ink::Blue) << x;
    }
    // The anchor is the first column 8 or 9 pixels away: (44, 44); the base runs across.
    const std::vector<Stroke> head(p.strokes.end() - 4, p.strokes.end());
    const std::vector<Stroke> expected{{true, {50, 50}, Ink::Red},
                                       {false, {41, 44}, Ink::Red},
                                       {false, {47, 44}, Ink::Red},
                                       {false, {50, 50}, Ink::Red}};
    EXPECT_EQ(head, expected);
    // Coinciding nodes and three points without a circle draw nothing.
    EXPECT_TRUE(linkPath({0, 0}, {10, 5}, {10, 5}).strokes.empty());
}

TEST(SchemeGeometry, ArcsByQuadrants) {
    // Both nodes above the centre: one upper arc.
    const LinkPath one = linkPath({50, 100}, {70, 60}, {130, 60});
    EXPECT_EQ(one.shape, LinkShape::Arc);
    EXPECT_EQ(moves(one).front(), (SchemePoint{70, 60}));
    for (const auto& s : one.strokes) {
        if (!s.move && s.ink == Ink::Blue) {
            EXPECT_LT(s.p.y, 100);
        }
    }

    // Begin above right, end below left: upper arc to the rightmost point, lower arc from there.
    const LinkPath two = linkPath({50, 100}, {130, 60}, {70, 140});
    ASSERT_EQ(two.circle.R, 50);
    const auto m = moves(two);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], (SchemePoint{130, 60}));
    EXPECT_EQ(m[1], (SchemePoint{70, 140}));
    bool reachedRight = false, arrow = false;
    for (const auto& s : two.strokes) {
        reachedRight |= !s.move && s.p == SchemePoint{150, 100};
        arrow |= s.move && s.p == SchemePoint{70, 140} && s.ink == Ink::Red;
    }
    EXPECT_TRUE(reachedRight);
    EXPECT_TRUE(arrow);  // the lower arc passes 8 or 9 pixels from the end node

    // Begin on the vertical line through the centre, end on its horizontal line:
    // both join the quadrant towards the other end, so the link is still drawn.
    const LinkPath axis = linkPath({0, 0}, {10, -10}, {20, 0});
    EXPECT_EQ(axis.shape, LinkShape::Arc);
    ASSERT_FALSE(axis.strokes.empty());
    for (const auto& s : axis.strokes) {
        if (!s.move && s.ink == Ink::Blue) {
            EXPECT_LE(s.p.y, 0);
        }
    }
}

TEST(SchemeGeometry, FarAwayLinksAreSteppedOnlyWhereVisible) {
    ColumnWindow window{-16, 816};
    const LinkPath p = linkPath({0, 0}, {10, 1}, {2000000000, 200000000}, window);
    EXPECT_LE(p.strokes.size(), 840u);
}
