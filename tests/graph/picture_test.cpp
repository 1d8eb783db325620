#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "graph/gui/graph_picture.h"

using namespace quelta;
using namespace quelta::graph;
using namespace quelta::test;

TEST(BlankPicture, SizeFollowsIncrementsAndLegendWidth) {
    struct Case {
        int E, W, H, width, height;
    };
    const Case cases[] = {{200, 0, 0, 800, 400}, {0, 0, 0, 600, 400}, {290, 50, -20, 940, 380}, {0, -200, -200, 400, 200}};
    for (const Case& c : cases) {
        const GraphPicture p = createbmp(c.E, c.W, c.H, defaultGraphFont(), kGrid);
        EXPECT_EQ(p.bitmap.size(), QSize(c.width, c.height)) << c.E << " " << c.W << " " << c.H;
    }
    // A 12-point font rebuilds a time graph 290 pixels wider than without a legend.
    EXPECT_EQ(rebuiltLegendWidth(defaultGraphFont()), 290);
    QFont pixels;
    pixels.setPixelSize(16);
    EXPECT_EQ(fontPoints(pixels), 12);
}

TEST(BlankPicture, FrameAndGridWhereTheyBelong) {
    for (const int W : {0, 5}) {
        const int H = 40;
        const QImage img = createbmp(0, W, H, defaultGraphFont(), kGrid).bitmap;
        // The black frame, two pixels wide, around (30, 30) - (W + 310, H + 310).
        for (const QPoint p : {QPoint(100, 30), QPoint(30, 100), QPoint(W + 310, 100), QPoint(100, H + 310)})
            EXPECT_EQ(at(img, p.x(), p.y()), kBlack) << W << ": " << p.x() << "," << p.y();
        EXPECT_EQ(at(img, 100, 33), kWhite);
        EXPECT_EQ(at(img, 100, 25), kWhite);

        // Grid columns at round(i (W + 280) / 10 + 30), halves to even: for W = 5
        // 58.5 gives 58 and 115.5 gives 116. A grid line is grey along much of
        // its length; other columns only where a dotted row crosses them.
        std::vector<int> columns, rows;
        for (int x = 32; x < W + 308; ++x)
            if (count(img, QRect(x, 32, 1, H + 276), rgb(kGrid)) > 50) columns.push_back(x);
        for (int y = 32; y < H + 308; ++y)
            if (count(img, QRect(32, y, W + 276, 1), rgb(kGrid)) > 50) rows.push_back(y);
        if (W == 0) {
            EXPECT_EQ(columns, (std::vector<int>{58, 86, 114, 142, 170, 198, 226, 254, 282}));
        } else {
            EXPECT_EQ(columns, (std::vector<int>{58, 87, 116, 144, 172, 201, 230, 258, 286}));
        }
        EXPECT_EQ(rows, (std::vector<int>{62, 94, 126, 158, 190, 222, 254, 286, 318}));
        // Dotted: along a grid line grey and white take turns.
        const int grey = count(img, QRect(58, 40, 1, 200), rgb(kGrid));
        EXPECT_GT(grey, 60);
        EXPECT_LT(grey, 140);
    }
}
