#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "draw_helpers.h"
#include "graph/gui/draw_support.h"

using namespace quelta;
using namespace quelta::graph;
using namespace quelta::test;

namespace {

Drawn drawTime(const GraphData& data, DrawSettings settings = {}, DrawPacer* pacer = nullptr) {
    Drawn d{createbmp(kFreshLegendWidth, 0, 0, defaultGraphFont(), kGrid), nullptr, {}};
    d.drawing = timegraph(d.picture, data, settings);
    if (pacer)
        d.result = drawAll(*d.drawing, *pacer);
    else
        d.result = drawAll(*d.drawing);
    return d;
}

// Where point u of a series running 0, 1, 2, ... over 401 points stands.
QPoint linearPoint(int u) {
    return {30 + static_cast<int>(std::trunc(280.0 / 400 * u)), 310 - static_cast<int>(std::trunc(280.0 / 400 * u))};
}

// The series numbers written in the plot (not the axis text "0" below it).
std::vector<QPoint> labelsOf(const GraphDrawing& d, const QString& text) {
    std::vector<QPoint> at;
    for (const auto& t : d.texts())
        if (t.text == text && t.topLeft.y() < 325) at.push_back(t.topLeft);
    return at;
}

double ramp(std::size_t u) { return static_cast<double>(u); }

}  // namespace

TEST(TimeGraph, ConstantFirstSeriesRunsThroughTheMiddle) {
    GraphData data = timeData({constant(11, 5)});
    data._timegrname = {"stock"};
    const Drawn d = drawTime(data);
    ASSERT_EQ(d.result.status, DrawResult::Drawn);
    for (const int x : {40, 100, 200, 300}) EXPECT_EQ(at(d.picture.bitmap, x, 170), kBlack) << x;
    EXPECT_EQ(count(d.picture.bitmap, QRect(40, 40, 260, 120), kBlack), 0);
    const DrawnText* legend = findText(*d.drawing, "<0>stock: 5.000");
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->topLeft, QPoint(390, 30));
    EXPECT_EQ(rgb(legend->color), kBlack);
}

TEST(TimeGraph, LegendRowsAndLines) {
    const Drawn d = drawTime(timeData({series(11, ramp), series(11, [](std::size_t u) { return -0.5 * u; }),
                                       constant(11, 12.5)}));
    EXPECT_EQ(d.drawing->texts()[0].text, "0");  // the label of series 0 comes before its legend
    ASSERT_TRUE(findText(*d.drawing, "<0>e0: 0.000<->10.000"));
    EXPECT_EQ(findText(*d.drawing, "<0>e0: 0.000<->10.000")->topLeft, QPoint(390, 30));
    ASSERT_TRUE(findText(*d.drawing, "<1>e1: -5.000<->0.000"));
    EXPECT_EQ(findText(*d.drawing, "<1>e1: -5.000<->0.000")->topLeft, QPoint(390, 50));
    ASSERT_TRUE(findText(*d.drawing, "<2>e2: 12.500"));
    EXPECT_EQ(findText(*d.drawing, "<2>e2: 12.500")->topLeft, QPoint(390, 70));
    // Sample lines from x = 330 to 380, 8 pixels below each text's top.
    EXPECT_GE(count(d.picture.bitmap, QRect(330, 38, 51, 1), kBlack), 50);
    EXPECT_GE(count(d.picture.bitmap, QRect(330, 58, 51, 1), kRed), 50);
    EXPECT_GE(count(d.picture.bitmap, QRect(330, 78, 51, 1), rgb(paletteColor(2))), 50);
}

TEST(TimeGraph, IndividualAndCommonScale) {
    const GraphData data = timeData({series(11, [](std::size_t u) { return u / 10.0; }),
                                     series(11, [](std::size_t u) { return 1000 - 100.0 * u; })});
    const QRect inside(35, 35, 215, 255);
    DrawSettings individual;
    const Drawn a = drawTime(data, individual);
    EXPECT_EQ(at(a.picture.bitmap, 86, 254), kBlack);  // point 2 of the first series
    EXPECT_GT(count(a.picture.bitmap, inside, kBlack), 100);

    DrawSettings common;
    common.radioscale = false;
    const Drawn c = drawTime(data, common);
    // On the common scale the first series lies along the bottom edge.
    EXPECT_EQ(count(c.picture.bitmap, inside, kBlack), 0);
    EXPECT_GT(count(c.picture.bitmap, inside, kRed), 100);
}

TEST(TimeGraph, SeriesNumbersStandAboveThePointBefore) {
    struct Case {
        int speed;
        std::vector<int> series0, series1;  // the points labelled; the label stands at the point before
    };
    const Case cases[] = {{10, {10, 120, 200}, {30, 140, 220}}, {4, {10, 120, 240}, {30, 140, 260}}};
    for (const Case& c : cases) {
        DrawSettings s;
        s.speed = c.speed;
        const Drawn d = drawTime(timeData({series(401, ramp), series(401, ramp)}), s);
        ASSERT_EQ(d.result.status, DrawResult::Drawn);
        std::vector<QPoint> want0, want1;
        for (const int u : c.series0) want0.push_back(linearPoint(u - 1) + QPoint(0, -8));
        for (const int u : c.series1) want1.push_back(linearPoint(u - 1) + QPoint(0, -8));
        EXPECT_EQ(labelsOf(*d.drawing, "0"), want0) << "speed " << c.speed;
        EXPECT_EQ(labelsOf(*d.drawing, "1"), want1) << "speed " << c.speed;
    }
}

TEST(TimeGraph, UsersColourAndPalette) {
    std::vector<TRealArrayRef> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(series(11, ramp));
    DrawSettings red;
    red.userColor = Qt::red;
    const Drawn d = drawTime(timeData(twelve), red);
    auto legendColour = [&](int o) {
        const QString prefix = "<" + QString::number(o) + ">";
        for (const auto& t : d.drawing->texts())
            if (t.text.startsWith(prefix)) return rgb(t.color);
        return QRgb(0x123456);
    };
    EXPECT_EQ(legendColour(0), kRed);
    EXPECT_EQ(legendColour(1), kBlack);  // the user's red makes series 1 black
    for (int o = 2; o <= 9; ++o) EXPECT_EQ(legendColour(o), rgb(paletteColor(o))) << o;
    EXPECT_EQ(legendColour(10), kRed);
    EXPECT_EQ(legendColour(11), rgb(paletteColor(2)));

    // Series 0 to 9 solid, the eleventh (number 10) on red and dotted.
    EXPECT_GE(count(d.picture.bitmap, QRect(330, 218, 51, 1), rgb(paletteColor(9))), 50);
    const int dots = count(d.picture.bitmap, QRect(330, 238, 51, 1), kRed);
    EXPECT_GE(dots, 20);
    EXPECT_LE(dots, 31);
    EXPECT_EQ(dots + count(d.picture.bitmap, QRect(330, 238, 51, 1), kWhite), 51);
}

TEST(TimeGraph, AxisTextsFrameAndSensitivityLabel) {
    const GraphPicture blank = createbmp(kFreshLegendWidth, 0, 0, defaultGraphFont(), kGrid);
    DrawSettings s;
    s.sensitivityLabel = "k=1.5";
    const Drawn d = drawTime(timeData({series(11, ramp)}), s);
    struct Want {
        QString text;
        QPoint topLeft;
        QRgb colour;
    };
    const Want wants[] = {{"k=1.5", {30, 5}, kRed},
                          {"10", {300, 325}, kBlack},
                          {"0", {25, 325}, kBlack},
                          {"-Calculation step-", {145, 325}, kBlack}};
    for (const Want& w : wants) {
        bool found = false;
        for (const auto& t : d.drawing->texts())
            found = found || (t.text == w.text && t.topLeft == w.topLeft && rgb(t.color) == w.colour);
        EXPECT_TRUE(found) << w.text.toStdString();
    }
    // The frame is drawn again one pixel further in.
    EXPECT_EQ(at(blank.bitmap, 308, 100), kWhite);
    EXPECT_EQ(at(d.picture.bitmap, 308, 100), kBlack);
    EXPECT_EQ(at(d.picture.bitmap, 100, 308), kBlack);
}

TEST(TimeGraph, NothingToDrawShowsTheTimeGraphError) {
    const GraphPicture blank = createbmp(kFreshLegendWidth, 0, 0, defaultGraphFont(), kGrid);
    const GraphData cases[] = {timeData({constant(1, 3)}), timeData({}), timeData({nullptr}),
                               timeData({series(5, ramp), constant(5, std::nan(""))})};
    for (const GraphData& data : cases) {
        const Drawn d = drawTime(data);
        EXPECT_EQ(d.result.status, DrawResult::Failed);
        EXPECT_EQ(d.result.message, "Lỗi vẽ đồ thị thời gian!");
    }
    // A single time point fails before anything is drawn.
    EXPECT_EQ(drawTime(cases[0]).picture.bitmap, blank.bitmap);
}

TEST(TimeGraph, AnimationHighlightsEachSegmentAndWaitsWhilePaused) {
    struct Pacer : DrawPacer {
        QImage* image = nullptr;
        TRealArrayRef values;
        int shows = 0, pausedWaits = 0, pausesLeft = 2;
        std::vector<int> waits;
        std::vector<QRgb> highlighted;
        void showPicture() override { ++shows; }
        bool paused() override { return pausesLeft > 0; }
        void waitWhilePaused() override {
            ++pausedWaits;
            --pausesLeft;
        }
        void wait(int units) override {
            waits.push_back(units);
            // The newest segment ends at the point just drawn; sample its end.
            const int u = static_cast<int>(waits.size() % 10 == 0 ? 10 : waits.size() % 10);
            highlighted.push_back(at(*image, 30 + 28 * u, 310 - 28 * u));
        }
    };
    DrawSettings s;
    s.speed = 7;
    Drawn d{createbmp(kFreshLegendWidth, 0, 0, defaultGraphFont(), kGrid), nullptr, {}};
    d.drawing = timegraph(d.picture, timeData({series(11, ramp), series(11, ramp)}), s);
    Pacer pacer;
    pacer.image = &d.picture.bitmap;
    ASSERT_EQ(drawAll(*d.drawing, pacer).status, DrawResult::Drawn);
    EXPECT_EQ(pacer.waits, std::vector<int>(20, 3));
    EXPECT_EQ(pacer.shows, 21);  // every segment, then the finished picture
    EXPECT_EQ(pacer.pausedWaits, 2);
    // A black series is highlighted in red, a red one in blue (0, 0, F0).
    EXPECT_EQ(std::vector<QRgb>(pacer.highlighted.begin(), pacer.highlighted.begin() + 10),
              std::vector<QRgb>(10, kRed));
    EXPECT_EQ(std::vector<QRgb>(pacer.highlighted.begin() + 10, pacer.highlighted.end()),
              std::vector<QRgb>(10, 0x0000F0));
    EXPECT_EQ(count(d.picture.bitmap, QRect(0, 0, 800, 400), 0x0000F0), 0);
}

// The workbench's axis additions: model time under the x axis in round ticks,
// round values along the y axis of a common scale; without them (or without
// the times) the specified picture.
TEST(TimeGraph, ModelTimeAxisAndCommonScaleTicks) {
    GraphData data = timeData({series(21, ramp), constant(21, 4)});  // values 0 to 20
    auto times = std::make_shared<engine::TRealArray>(21);
    for (std::size_t u = 0; u < 21; ++u) (*times)[u] = 1990 + 2.0 * static_cast<double>(u);  // 1990 to 2030
    auto textsOf = [](const Drawn& d) {
        std::vector<QString> t;
        for (const auto& x : d.drawing->texts()) t.push_back(x.text);
        return t;
    };
    auto has = [&](const Drawn& d, const QString& text) {
        const auto t = textsOf(d);
        return std::find(t.begin(), t.end(), text) != t.end();
    };

    DrawSettings s;
    s.modelTimeAxis = true;
    s.times = times;
    s.valueTicks = true;
    s.radioscale = false;
    const Drawn d = drawTime(data, s);
    ASSERT_EQ(d.result.status, DrawResult::Drawn);
    EXPECT_FALSE(has(d, "-Calculation step-"));
    EXPECT_TRUE(has(d, "-Time-"));
    // Ticks every ten years, centred under their place on the axis: 2000 is step 5 of 20.
    for (const char* year : {"1990", "2000", "2010", "2020", "2030"}) EXPECT_TRUE(has(d, year)) << year;
    const DrawnText* tick = findText(*d.drawing, "2000");
    ASSERT_TRUE(tick);
    const int x2000 = 30 + static_cast<int>(280.0 * 10 / 40);
    EXPECT_NEAR(tick->topLeft.x() + QFontMetrics(detail::pictureFont(d.picture.font)).horizontalAdvance("2000") / 2, x2000, 1);
    EXPECT_EQ(tick->topLeft.y(), 310 + 7);
    EXPECT_EQ(at(d.picture.bitmap, x2000, 313), kBlack) << "the tick's mark below the frame";
    // The common scale runs 0 to 20: values 0, 5, ..., 20 along the y axis.
    for (const char* v : {"0", "5", "10", "15", "20"}) EXPECT_TRUE(has(d, v)) << v;
    const DrawnText* ten = findText(*d.drawing, "10");
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->topLeft.x(), 37);

    // The individual scale has no common values to show; without the times the axis stays in steps.
    s.radioscale = true;
    s.times = nullptr;
    const Drawn plain = drawTime(data, s);
    EXPECT_TRUE(has(plain, "-Calculation step-"));
    EXPECT_FALSE(has(plain, "-Time-"));
    EXPECT_FALSE(has(plain, "15"));
    EXPECT_EQ(plain.picture.bitmap, drawTime(data).picture.bitmap) << "the specified picture";
}
