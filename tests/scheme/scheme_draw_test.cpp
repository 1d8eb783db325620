// The drawing checked on the image at the positions and colours it fixes.
#include <gtest/gtest.h>

#include <QImage>

#include "scheme/gui/scheme_draw.h"
#include "scheme/scheme_editor.h"
#include "scheme_fixture.h"

using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

const QSize kScreen{400, 400};
const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);

QRgb px(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000; }

QImage render(const Scheme& s) { return renderScheme(s, kScreen, SchemeStyle::initial()); }

// Two state elements one above the other, linked along the vertical centre line.
Scheme verticalPair() {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kStateKind, 100, 200, "b");
    s.Selected = -1;
    s.Conections.push_back({100, 100, 100, 120, 100, 180, 0, 1});
    s.rebuildInfluenceLists();
    return s;
}

bool anyPixel(const QImage& img, QRect r, QRgb colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (px(img, x, y) == colour) return true;
    return false;
}

}  // namespace

TEST(SchemeDraw, SurfaceIsScreenPlusTheSizeBoxes) {
    Scheme s;
    s.lastspinv = 50;
    s.lastspinh = 30;
    const QImage img = render(s);
    EXPECT_EQ(img.width(), 430);
    EXPECT_EQ(img.height(), 450);
    // Without elements nothing is drawn, even when links are stored.
    s.Conections.push_back({10, 10, 20, 20, 200, 200, 0, 0});
    const QImage blank = render(s);
    EXPECT_FALSE(anyPixel(blank, blank.rect(), kRed));
    EXPECT_FALSE(anyPixel(blank, blank.rect(), kBlue));
}

TEST(SchemeDraw, VerticalLinkHasARedTailAndArrowhead) {
    const QImage img = render(verticalPair());
    for (int y = 124; y < 170; ++y) EXPECT_EQ(px(img, 100, y), kBlue) << y;
    for (int y = 170; y <= 180; ++y) EXPECT_EQ(px(img, 100, y), kRed) << y;
    // Arrowhead: base 8 pixels before the end node, 3 to each side.
    for (int x = 97; x <= 103; ++x) EXPECT_EQ(px(img, x, 172), kRed) << x;
    EXPECT_EQ(px(img, 96, 172), kWhite);
    EXPECT_EQ(px(img, 104, 172), kWhite);
    EXPECT_EQ(px(img, 97, 171), kWhite);
    EXPECT_EQ(px(img, 97, 173), kRed);    // a side of the head
    EXPECT_EQ(px(img, 99, 174), kWhite);  // inside the head, unfilled
}

TEST(SchemeDraw, HorizontalLink) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kStateKind, 300, 100, "b");
    s.Selected = -1;
    s.Conections.push_back({100, 100, 120, 100, 280, 100, 0, 1});
    const QImage img = render(s);
    for (int x = 124; x < 270; ++x) EXPECT_EQ(px(img, x, 100), kBlue) << x;
    for (int x = 270; x <= 280; ++x) EXPECT_EQ(px(img, x, 100), kRed) << x;
    for (int y = 97; y <= 103; ++y) EXPECT_EQ(px(img, 272, y), kRed) << y;
    EXPECT_EQ(px(img, 272, 96), kWhite);
}

TEST(SchemeDraw, NodeRadiusFollowsTheSwitch) {
    Scheme s = verticalPair();
    SchemeEditor ed(s);
    // Begin node at (100, 120): blue circle in the box (97..102, 117..122).
    QImage img = render(s);
    EXPECT_EQ(px(img, 97, 120), kBlue);
    EXPECT_EQ(px(img, 102, 120), kBlue);
    EXPECT_EQ(px(img, 103, 120), kWhite);
    EXPECT_EQ(px(img, 95, 120), kWhite);
    ed.SpeedButton3Click();
    img = render(s);
    EXPECT_EQ(px(img, 95, 120), kBlue);
    EXPECT_EQ(px(img, 104, 120), kBlue);
    EXPECT_EQ(px(img, 105, 120), kWhite);
    // End nodes appear in red with their switch.
    const QRect leftOfEnd(94, 176, 3, 4);
    EXPECT_FALSE(anyPixel(img, leftOfEnd, kRed));
    ed.DiemNoiCuoiButtonClick();
    EXPECT_TRUE(anyPixel(render(s), leftOfEnd, kRed));
}

TEST(SchemeDraw, SymbolsWithDoubleOutlinesAndTheSelectionInBlue) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kConstKind, 200, 100, "k");
    add(s, kVarKind, 300, 100, "v");
    s.Selected = 0;
    const QImage img = render(s);
    // Square: outer outline at 80 and 119 (right lies just outside), inner filled blue.
    EXPECT_EQ(px(img, 80, 90), kRed);
    EXPECT_EQ(px(img, 119, 90), kRed);
    EXPECT_EQ(px(img, 120, 90), kWhite);
    EXPECT_EQ(px(img, 81, 90), kWhite);
    EXPECT_EQ(px(img, 110, 90), kBlue);
    // Circle: outer and inner red outlines on white.
    EXPECT_EQ(px(img, 180, 100), kRed);
    EXPECT_EQ(px(img, 183, 100), kRed);
    EXPECT_EQ(px(img, 182, 100), kWhite);
    EXPECT_EQ(px(img, 190, 96), kWhite);
    // Rhombus: corners at 280 and (inner) 285.
    EXPECT_EQ(px(img, 280, 100), kRed);
    EXPECT_EQ(px(img, 285, 100), kRed);
    EXPECT_EQ(px(img, 283, 100), kWhite);
    EXPECT_EQ(px(img, 279, 100), kWhite);
}

TEST(SchemeDraw, NumbersAndLabelsFollowTheirSwitches) {
    Scheme s;
    add(s, kStateKind, 100, 100, "pop");  // name "POP", variable "pop"
    s.Selected = -1;
    const QRect numberArea(98, 96, 12, 14);
    EXPECT_FALSE(anyPixel(render(s), numberArea, qRgb(0, 0, 0)));
    s.Sothutu = true;
    EXPECT_TRUE(anyPixel(render(s), numberArea, qRgb(0, 0, 0)));
    s.Sothutu = false;

    // The label shows the variable name exactly as an element named so would.
    s.tenbien = true;
    const QImage byVariable = render(s);
    s.tenbien = false;
    const QImage byName = render(s);
    EXPECT_NE(byVariable, byName);
    s.Elements[0].Name = "pop";
    EXPECT_EQ(render(s), byVariable);
    // The label's top-left corner is at the centre plus its offset.
    EXPECT_TRUE(anyPixel(byName, QRect(80, 120, 40, 16), qRgb(0, 0, 0)));
    EXPECT_FALSE(anyPixel(byName, QRect(60, 120, 19, 16), qRgb(0, 0, 0)));

    // An element of no known kind: only its label.
    Scheme other;
    other.InsertElement("other_", 100, 100);
    other.Selected = -1;
    const QImage img = render(other);
    EXPECT_FALSE(anyPixel(img, img.rect(), kRed));
    EXPECT_TRUE(anyPixel(img, QRect(80, 120, 60, 16), qRgb(0, 0, 0)));
}

TEST(SchemeDraw, ArcLinkIsDrawnWithItsArrowhead) {
    Scheme s;
    add(s, kStateKind, 50, 100, "a");
    add(s, kVarKind, 70, 160, "b");
    s.Selected = -1;
    // Circle (100, 100) radius 50: begin above right, end below left: two arcs via the right.
    s.Conections.push_back({50, 100, 130, 60, 70, 140, 0, 1});
    const QImage img = render(s);
    EXPECT_EQ(px(img, 150, 100), kBlue);  // the rightmost point of the circle
    EXPECT_EQ(px(img, 100, 150), kBlue);  // the bottom
    EXPECT_EQ(px(img, 70, 140), kRed);    // end of the red tail
    EXPECT_EQ(px(img, 100, 50), kWhite);  // the top is not on the way
}

TEST(SchemeDraw, FeedbackIsDrawnOnACopy) {
    Scheme s = verticalPair();
    const SchemeStyle style = SchemeStyle::initial();
    const QImage BMP = render(s);
    const QImage bmp1 = renderFeedback(BMP, s, {Overlay::shiftLine({10, 300}, {200, 300})}, style);
    EXPECT_EQ(px(bmp1, 10, 300), qRgb(0, 128, 0));
    EXPECT_EQ(px(bmp1, 10, 301), qRgb(0, 128, 0));  // 3 pixels wide
    EXPECT_EQ(px(BMP, 10, 300), kWhite);
    const QImage outline = renderFeedback(BMP, s, {Overlay::outline(0, {200, 0})}, style);
    EXPECT_TRUE(anyPixel(outline, QRect(280, 80, 1, 40), kRed));
    EXPECT_FALSE(anyPixel(outline, QRect(285, 85, 30, 30), kRed));  // not filled
}

TEST(SchemeDraw, FarOffPositionsOfADamagedFileAreLeftOut) {
    Scheme s;
    add(s, kListedKind, 2147483647, -2147483647 - 1, "far");
    add(s, kStateKind, 100, 100, "a");
    s.Elements[1].nameDX = 2147483647;
    s.CrD = 2147483647;
    s.Conections.push_back({-2147483647 - 1, 5, 2147483647, 7, 100, 80, 0, 1});
    s.Conections.push_back({0, 0, 10, 1, 2147483647, 2147483600, 1, 0});
    const QImage img = render(s);
    EXPECT_EQ(px(img, 80, 100), kRed);  // the near element is still drawn
}
