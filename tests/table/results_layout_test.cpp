/*
 * Builds the results table from a model run through the engine fixture and checks its cells, then
 * checks that encoding the results straight from the store gives the same table-file bytes as
 * encoding the built table.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "table/results_layout.h"
#include "table/table_file.h"

using namespace quelta;
using namespace quelta::table;

TEST(ResultsLayout, ColumnsFollowTheKinds) {
    test::EngineFixture f;
    // Time runs from 0 to 10 in steps of 1. That gives 4 fixed rows (indices, names, expressions,
    // initial values) plus one row for each of the 10 steps, so 14 rows. The columns are step,
    // Time, s, r, i1, i2 and c.
    ASSERT_TRUE(f.runLines(test::modelLines("0", "10", "1", {"c=2"}, {}, {"i1=s*c", "i2=1/3"}, {"s=1", "r=0.5"})));
    const TableData t = buildResultsTable(f.store, engine::NumberFormat{});
    EXPECT_EQ(t.rows, 14);
    EXPECT_EQ(t.cols, 7);
    EXPECT_EQ(t.fixedRows, 4);
    EXPECT_EQ(t.fixedCols, 1);
    const std::vector<std::string> row0{"0", "1", "2", "3", "4", "5", "6"};
    const std::vector<std::string> row1{"Calculation step", "Time", "s", "r", "i1", "i2", "c"};
    const std::vector<std::string> row2{"Expression =>", "0", "1", "0.5", "s*c", "1/3", "2"};
    const std::vector<std::string> row3{"Initial values =>", "0", "1", "0.5", "2", "0.3333", "2"};
    const std::vector<std::string> row4{"1", "1", "1.5", "0.5", "3", "0.3333", "2"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(t.at(0, c), row0[c]);
        EXPECT_EQ(t.at(1, c), row1[c]);
        EXPECT_EQ(t.at(2, c), row2[c]);
        EXPECT_EQ(t.at(3, c), row3[c]);
        EXPECT_EQ(t.at(4, c), row4[c]);
    }
    // In these rows s rises by r=0.5 each step, so at step 10 and time 10 it is 1+10*0.5=6.
    EXPECT_EQ(t.at(13, 0), "10");
    EXPECT_EQ(t.at(13, 1), "10");
    EXPECT_EQ(t.at(13, 2), "6");
}

TEST(ResultsLayout, ListedColumnsAndNumberFormats) {
    test::EngineFixture f;
    // Times 0.5, 1 and 1.5 fill rows 3 to 5. v=k/7 stays plain as 1763668, while k itself turns to
    // exponent form with the comma separator.
    ASSERT_TRUE(f.runLines(test::modelLines("0.5", "1.5", "0.5", {"k=12345678"}, {"f=/-+-/0=0/2=1"}, {"v=k/7"}, {})));
    const TableData t = buildResultsTable(f.store, engine::NumberFormat{','});
    ASSERT_EQ(t.cols, 5);
    EXPECT_EQ(t.at(1, 4), "f");
    EXPECT_EQ(t.at(2, 4), "/-+-/0=0/2=1");
    EXPECT_EQ(t.at(2, 1), "0,5");
    EXPECT_EQ(t.at(3, 1), "0,5");
    EXPECT_EQ(t.at(4, 1), "1");
    EXPECT_EQ(t.at(3, 3), "1,234568E+0007");
    EXPECT_EQ(t.at(3, 2), "1763668");
    EXPECT_EQ(t.at(3, 4), "0,25");
    EXPECT_EQ(t.at(5, 4), "0,75");
}

TEST(ResultsLayout, TableFileWrittenStraightFromTheStore) {
    // A name that is not plain ASCII, one longer than 255 bytes, values of every size.
    test::EngineFixture f;
    ASSERT_TRUE(f.runLines(test::modelLines(
        "0", "300", "1", {"k=12345678", "größe=2"}, {"f=/-+-/0=0/300=1e-7"},
        {"v=k/7*time", "w" + std::string(300, 'x') + "=f*1e30"}, {"s=1", "r=0.5*s/(1+s/1000)"})));
    for (const char sep : {'.', ','}) {
        const engine::NumberFormat fmt{sep};
        EXPECT_EQ(encodeResultsTable(f.store, fmt), encodeTableFile(buildResultsTable(f.store, fmt)));
    }
}
