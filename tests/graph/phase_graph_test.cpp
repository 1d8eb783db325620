/*
 * Checks the phase graph drawer. phasegraph plots the Y series against the X series, from entry 1
 * on, inside a 280-pixel plot square whose top-left corner is (30, 30), and drawAll runs the whole
 * drawing at once. The tests read back pixels of the picture and the texts the drawing records,
 * each with its top-left corner and colour: axis maxima, the origin pair, start and end markers
 * and a sensitivity label. Inputs that leave nothing to plot end with a ConstantElement or Failed
 * status and a fixed message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw_helpers.h"

using namespace quelta;
using namespace quelta::graph;
using namespace quelta::test;

namespace {

// Starts from the same blank picture that the refusal tests build, so an unchanged bitmap shows
// that nothing was drawn; drawAll draws into d.picture, which is why the picture is read after it.
Drawn drawPhase(const GraphData& data, DrawSettings settings = {}) {
    Drawn d{createbmp(0, 0, 0, defaultGraphFont(), kGrid), nullptr, {}};
    d.drawing = phasegraph(d.picture, data, settings);
    d.result = drawAll(*d.drawing);
    return d;
}

// Entry u holds u, so when both axes use ramp, entry n sits at n on both.
double ramp(std::size_t u) { return static_cast<double>(u); }

// True only when one recorded text matches the string, its top-left corner and its colour exactly.
bool hasText(const GraphDrawing& d, const QString& text, QPoint topLeft, QRgb colour) {
    for (const auto& t : d.texts())
        if (t.text == text && t.topLeft == topLeft && rgb(t.color) == colour) return true;
    return false;
}

}  // namespace

TEST(PhaseGraph, CurveFromEntryOneWithAxisTexts) {
    // Y = X = entry, so the curve is the diagonal from entry 1 to entry 10.
    const Drawn d = drawPhase(phaseData(series(11, ramp), series(11, ramp)));
    ASSERT_EQ(d.result.status, DrawResult::Drawn);
    EXPECT_EQ(at(d.picture.bitmap, 154, 186), kBlack);  // entry 5: 30 + round(280 / 9 x 4)
    EXPECT_TRUE(hasText(*d.drawing, "y(10.0000)", {0, 5}, kBlack));
    EXPECT_TRUE(hasText(*d.drawing, "x(10.0000)", {300, 325}, kBlack));
    EXPECT_TRUE(hasText(*d.drawing, "1.0000,1.0000", {0, 325}, kBlack));

    // X = "runstep": whole numbers, the last step and 1 at the origin.
    const Drawn r = drawPhase(phaseData(series(401, ramp), series(401, ramp), "runstep"));
    EXPECT_TRUE(hasText(*r.drawing, "runstep(400)", {300, 325}, kBlack));
    EXPECT_TRUE(hasText(*r.drawing, "1.0000,1", {0, 325}, kBlack));
}

TEST(PhaseGraph, StartAndEndMarkersAgainstTheCurvesColour) {
    struct Case {
        QColor user;
        QRgb marker;
    };
    // The marker colour depends on the curve's colour: red markers against a black curve, the
    // other value against a red curve.
    for (const Case& c : {Case{Qt::black, kRed}, Case{Qt::red, 0x0000F0}}) {
        DrawSettings s;
        s.userColor = c.user;
        const Drawn d = drawPhase(phaseData(series(11, ramp), series(11, [](std::size_t u) { return -2.0 * u; })), s);
        // Entry 1 (X largest, Y smallest) is the bottom right corner, entry 10 the top left.
        const QPoint start(310, 310), end(30, 30);
        int starts = 0;
        for (const auto& t : d.drawing->texts()) {
            if (t.text == "+") {
                ++starts;
                EXPECT_EQ(t.topLeft, start);
                EXPECT_EQ(rgb(t.color), c.marker);
            }
        }
        EXPECT_EQ(starts, 2);  // written before the curve and again after it
        EXPECT_TRUE(hasText(*d.drawing, "1", end, c.marker));
        // The 12 by 18 boxes at each marker's top-left corner must hold marker-coloured pixels,
        // and the middle of the square must hold the curve's own colour.
        EXPECT_GT(count(d.picture.bitmap, QRect(start, QSize(12, 18)), c.marker), 0);
        EXPECT_GT(count(d.picture.bitmap, QRect(end, QSize(12, 18)), c.marker), 0);
        EXPECT_GT(count(d.picture.bitmap, QRect(100, 100, 150, 150), rgb(c.user)), 100);
    }
}

TEST(PhaseGraph, ConstantElementIsRefusedWithoutDrawing) {
    const GraphPicture blank = createbmp(0, 0, 0, defaultGraphFont(), kGrid);
    // Two entries leave a single drawn point, constant on both axes.
    for (const GraphData& data : {phaseData(series(11, ramp), constant(11, 4)),
                                  phaseData(constant(11, 4), series(11, ramp)), phaseData(series(2, ramp), series(2, ramp))}) {
        const Drawn d = drawPhase(data);
        EXPECT_EQ(d.result.status, DrawResult::ConstantElement);
        EXPECT_EQ(d.result.message, "Can not draw phase graph because one element is constant!");
        // Compared with a fresh blank picture, so the refusal leaves every pixel as createbmp made
        // it.
        EXPECT_EQ(d.picture.bitmap, blank.bitmap);
    }
}

TEST(PhaseGraph, NothingToPairIsAnError) {
    const GraphPicture blank = createbmp(0, 0, 0, defaultGraphFont(), kGrid);
    const GraphData cases[] = {
        phaseData(constant(1, 1), constant(1, 1)),         // a run of a single time point
        phaseData(series(11, ramp), series(10, ramp)),     // axes of different lengths
        phaseData(nullptr, series(10, ramp)),
        phaseData(series(5, ramp), series(5, [](std::size_t u) { return u == 3 ? INFINITY : 1.0 * u; })),
    };
    for (const GraphData& data : cases) {
        const Drawn d = drawPhase(data);
        EXPECT_EQ(d.result.status, DrawResult::Failed);
        EXPECT_EQ(d.result.message, "Error while drawing phase graph!");
    }
    // Only the single-point case and the unequal-length case are checked for an untouched picture.
    EXPECT_EQ(drawPhase(cases[0]).picture.bitmap, blank.bitmap);
    EXPECT_EQ(drawPhase(cases[1]).picture.bitmap, blank.bitmap);
}

TEST(PhaseGraph, SensitivityLabelAndSlowerAnimation) {
    DrawSettings s;
    s.sensitivityLabel = "k=2";
    s.speed = 7;
    const Drawn d = drawPhase(phaseData(series(11, ramp), series(11, ramp)), s);
    EXPECT_TRUE(hasText(*d.drawing, "k=2", {180, 5}, kRed));
    // Ten times the time graph's wait per unit.
    EXPECT_EQ(d.drawing->waitUnits(), 30);
    // The rectangle lies inside the plot square, away from the corner markers and the label above
    // it, and must hold no red at all.
    EXPECT_EQ(count(d.picture.bitmap, QRect(40, 40, 250, 250), kRed), 0);
}
