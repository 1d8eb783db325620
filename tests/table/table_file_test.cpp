/*
 * Tests the table file format: four counts (rows, columns, fixed rows, fixed columns), then every
 * cell's text row by row. Tables are encoded and decoded in memory, damaged byte sequences are fed
 * to the decoder, and file writes run under the shared write-failure fixture. The last test
 * measures heap growth while decoding two million empty cells. It also checks that tables compare
 * by their texts alone.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "failing_write.h"
#include "heap_use.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"
#include "table/table_file.h"

using namespace quelta;
using namespace quelta::table;

namespace {

// Cells hold row:column, with 4 fixed rows and 1 fixed column, plus one empty cell and one
// non-ASCII text.
TableData sampleTable(int rows, int cols) {
    TableData t;
    t.resize(rows, cols);
    t.fixedRows = 4;
    t.fixedCols = 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) t.at(r, c) = std::to_string(r) + ":" + std::to_string(c);
    t.at(1, 1) = "";
    t.at(2, 1) = "t\xE1\xBB\x87p";
    return t;
}

// The four leading counts, written through the same value writer the format uses.
std::vector<std::uint8_t> header(std::int32_t r, std::int32_t c, std::int32_t fr, std::int32_t fc) {
    stream::ValueWriter w;
    w.writeInteger(r);
    w.writeInteger(c);
    w.writeInteger(fr);
    w.writeInteger(fc);
    return w.take();
}

}  // namespace

TEST(TableFile, CountsThenCellsRowByRow) {
    const TableData t = sampleTable(14, 7);
    const auto bytes = encodeTableFile(t);
    stream::ValueReader r(bytes);
    EXPECT_EQ(r.readInteger(), 14);
    EXPECT_EQ(r.readInteger(), 7);
    EXPECT_EQ(r.readInteger(), 4);
    EXPECT_EQ(r.readInteger(), 1);
    // 14*7=98 texts follow the counts in row-major order, with nothing after them.
    for (int i = 0; i < 98; ++i) EXPECT_EQ(r.readString(), t.cell(i));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(decodeTableFile(bytes), t);
}

TEST(TableFile, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto good = encodeTableFile(sampleTable(5, 3));
    // Appends the given number of one-letter cells, using the same bytes the last test uses for
    // its cell holding z.
    auto withCells = [](std::vector<std::uint8_t> h, int cells) {
        for (int i = 0; i < cells; ++i) h.insert(h.end(), {6, 1, 'x'});
        return h;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"fixed rows not below rows", withCells(header(4, 2, 4, 1), 8)},
        {"fixed columns not below columns", withCells(header(5, 1, 4, 1), 5)},
        {"no rows", header(0, 3, 0, 0)},
        {"negative columns", header(5, -3, 4, 1)},
        {"billions of cells", withCells(header(65536, 65536, 4, 1), 3)},
        {"a number for a cell", [&] {
             auto b = header(5, 2, 4, 1);
             // Ten cells, as 5 by 2 needs, but the first holds a value that is not a text.
             b.insert(b.end(), {2, 7});
             return withCells(b, 9);
         }()},
    };
    for (const auto& c : cases) EXPECT_ANY_THROW(decodeTableFile(c.bytes)) << c.what;
}

TEST(TableFile, ExtensionRule) {
    EXPECT_EQ(withTableExtension("run1"), "run1.tbl");
    // An existing .tbl ending is kept in any case, but only when it ends the last path component.
    // Any other extension gets .tbl added after it.
    EXPECT_EQ(withTableExtension("run1.TBL"), "run1.TBL");
    EXPECT_EQ(withTableExtension("/tmp/a.tbl"), "/tmp/a.tbl");
    EXPECT_EQ(withTableExtension("out.txt"), "out.txt.tbl");
    EXPECT_EQ(withTableExtension("dir.tbl/x"), "dir.tbl/x.tbl");
}

TEST(TableFile, WriteFailureKeepsTheEarlierFile) {
    const TableData earlier = sampleTable(5, 2);
    const auto bytes = encodeTableFile(earlier);
    for (const auto how : test::kWriteFailures) {
        test::FailingWrite f(how, "keep.tbl", std::string(bytes.begin(), bytes.end()));
        // Writing a 600 by 7 table must throw under each failure kind. The earlier file reads back
        // unchanged except where a file stands in for the folder.
        EXPECT_ANY_THROW(f.run([&] { writeTableFile(f.target, sampleTable(600, 7)); })) << describe(how);
        if (how != test::WriteFailure::FileForFolder) {
            EXPECT_EQ(readTableFile(f.target), earlier) << describe(how);
        }
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
    }
}

// Empty cells cost nothing: a file of two million of them (two bytes each)
// reads into next to no memory, and a table compares by its texts alone,
// whichever of its cells were ever written.
TEST(TableFile, EmptyCellsCostNothing) {
    const std::int32_t rows = 20'000, cols = 100;
    stream::ValueWriter w;
    for (std::int32_t v : {rows, cols, 4, 1}) w.writeInteger(v);
    std::vector<std::uint8_t> bytes = w.take();
    // 20000*100 = 2,000,000 empty cells of two bytes each, about 4 MB after the counts.
    for (std::int64_t i = 0; i < std::int64_t{rows} * cols; ++i) bytes.insert(bytes.end(), {6, 0});
    // The last cell's length byte becomes 1 and its letter is appended after it.
    bytes[bytes.size() - 2] = 6;
    bytes.back() = 1;
    bytes.push_back('z');  // the last cell holds "z"
    const auto before = quelta::testing::heapInUse();
    const TableData t = decodeTableFile(bytes);
    const auto after = quelta::testing::heapInUse();
    EXPECT_EQ(t.at(rows - 1, cols - 1), "z");
    EXPECT_EQ(t.at(0, 0), "");
    // heapInUse may give no value. When both readings exist, decoding must grow the heap by less
    // than a quarter of the input, about 1 MB.
    if (before && after) EXPECT_LT(*after - *before, bytes.size() / 4);

    TableData written, untouched;
    written.resize(300, 2);
    untouched.resize(300, 2);
    written.at(299, 1) = "x";
    EXPECT_NE(written, untouched);
    written.at(299, 1).clear();
    // Clearing a written cell and setting another to empty leave a table equal to one never
    // touched.
    written.set(0, 0, "");
    EXPECT_EQ(written, untouched);
    untouched.set(150, 0, "y");
    EXPECT_EQ(untouched.at(150, 0), "y");
    // A table with one set cell encodes the same after a decode and a second encode.
    EXPECT_EQ(encodeTableFile(decodeTableFile(encodeTableFile(untouched))), encodeTableFile(untouched));
}
