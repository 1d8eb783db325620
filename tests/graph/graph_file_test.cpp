/*
 * Checks the graph-file codec: encodeGraphFile turns time or phase GraphData plus two spin
 * increments into a stream of tagged values, and decodeGraphFile reads such bytes back into a
 * GraphFile. Small helpers build GraphData by hand and join byte blocks, so expected files can be
 * written field by field. The tests fix the exact layout of both kinds, round trips, and the
 * refusal of truncated, damaged or unwritable data. They also check tolerance of other numeric
 * forms, the pump callback count, how a failed write leaves the target and its folder, and the
 * rule for save-name extensions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "failing_write.h"
#include "graph/graph_file.h"
#include "stream/value_stream.h"

using namespace quelta;
using namespace quelta::graph;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the values in a new shared array, the reference type GraphData holds for each series; each
// call makes its own array, so two calls never share storage.
TRealArrayRef values(std::initializer_list<double> v) { return std::make_shared<engine::TRealArray>(v); }

// Sets only the kind string and the parallel name and series vectors, leaving every phase field at
// its default; names and series pair up by index.
GraphData timeData(std::vector<std::string> names, std::vector<TRealArrayRef> series) {
    GraphData d;
    d._phaseortime = "time";
    d._timegrname = std::move(names);
    d._timegrvalue = std::move(series);
    return d;
}

// Takes y before x and stores them as parameter 1 and parameter 2, the order the phase layout
// writes its axes in.
GraphData phaseData(const std::string& y, TRealArrayRef yv, const std::string& x, TRealArrayRef xv) {
    GraphData d;
    d._phaseortime = "phase";
    d._param1name = y;
    d._param2name = x;
    d._param1value = std::move(yv);
    d._param2value = std::move(xv);
    return d;
}

// The 10-byte extended forms written out by hand.
const Bytes kOne = {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
const Bytes kTwoAndHalf = {5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0x40};
const Bytes kZero = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kMinusOne = {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF};

// Joins the blocks in the order given, so an expected file reads as its fields one after another.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// The time layout is the kind string, the series count, the point count, each series' name
// followed by its values, then the height and width increments: here 2 series of 2 points give a
// with 1 and 2.5, then rate with 0 and -1.
TEST(GraphFile, TimeLayoutByteForByte) {
    const GraphData d = timeData({"a", "rate"}, {values({1, 2.5}), values({0, -1})});
    const Bytes expected = cat({{6, 4, 't', 'i', 'm', 'e'},
                                {2, 1},  // S: two series
                                {2, 1},  // P: two points
                                {6, 1, 'a'}, kOne, kTwoAndHalf,
                                {6, 4, 'r', 'a', 't', 'e'}, kZero, kMinusOne,
                                {2, 20},        // height increment
                                {3, 0x2C, 0x01}});  // width increment 300
    EXPECT_EQ(encodeGraphFile(d, 20, 300), expected);
}

// Each phase axis carries its own count before its name, and index 0 is dropped: three-value
// arrays write a count of 2 and only 1, 2.5 and 0, -1, so the 99s never reach the bytes.
TEST(GraphFile, PhaseLayoutByteForByteWithoutEntryZero) {
    const GraphData d = phaseData("y", values({99, 1, 2.5}), "x", values({99, 0, -1}));
    const Bytes expected = cat({{6, 5, 'p', 'h', 'a', 's', 'e'},
                                {2, 2}, {6, 1, 'y'}, kOne, kTwoAndHalf,
                                {2, 2}, {6, 1, 'x'}, kZero, kMinusOne,
                                {2, 0xFB},  // -5
                                {2, 0}});
    EXPECT_EQ(encodeGraphFile(d, -5, 0), expected);
}

// Values equal to the last bit after decoding show no precision is lost, even for 0.1, 1/3 and
// -1e300; the name bytes above 0x7F come back unchanged, and negative increments survive.
TEST(GraphFile, ReopenGivesTheSameSeriesAndIncrements) {
    const GraphData t = timeData({"stock", "t\xE1\xBB\x87p"}, {values({0.1, -1e300, 1.0 / 3}), values({5, 5, 5})});
    const GraphFile ft = decodeGraphFile(encodeGraphFile(t, 120, -40));
    EXPECT_EQ(ft.data._phaseortime, "time");
    EXPECT_EQ(ft.data._timegrname, t._timegrname);
    ASSERT_EQ(ft.data._timegrvalue.size(), 2u);
    EXPECT_EQ(*ft.data._timegrvalue[0], *t._timegrvalue[0]);
    EXPECT_EQ(*ft.data._timegrvalue[1], *t._timegrvalue[1]);
    EXPECT_EQ(ft.lastspinv, 120);
    EXPECT_EQ(ft.lastspinh, -40);

    // The 7 in entry 0 is the value that must not survive the round trip, and runstep is stored
    // like any other axis name.
    const GraphData p = phaseData("stock", values({7, 1, 2, 3}), "runstep", values({0, 1, 2, 3}));
    const GraphFile fp = decodeGraphFile(encodeGraphFile(p, 0, 1000));
    EXPECT_EQ(fp.data._param1name, "stock");
    EXPECT_EQ(fp.data._param2name, "runstep");
    // Entry 0 is not stored: it reads back as 0.
    EXPECT_EQ(*fp.data._param1value, (engine::TRealArray{0, 1, 2, 3}));
    EXPECT_EQ(*fp.data._param2value, (engine::TRealArray{0, 1, 2, 3}));
    EXPECT_EQ(fp.lastspinh, 1000);
}

// A first string naming neither kind gives an empty GraphFile with no series and no axes instead
// of an exception, even when more bytes follow.
TEST(GraphFile, OtherFirstStringOpensBlank) {
    for (const Bytes& bytes : {Bytes{6, 3, 'f', 'o', 'o'}, Bytes{6, 3, 'b', 'm', 'p', 2, 7, 9}, Bytes{18, 0, 0, 0, 0}}) {
        const GraphFile f = decodeGraphFile(bytes);
        EXPECT_FALSE(f.data.isTime() || f.data.isPhase());
        EXPECT_TRUE(f.data._timegrvalue.empty());
        EXPECT_FALSE(f.data._param1value);
    }
}

// Every proper prefix, from zero bytes to one short of the whole, must throw while the full file
// decodes, so no field may be defaulted when the bytes run out.
TEST(GraphFile, TruncatedFilesFail) {
    const Bytes files[] = {
        encodeGraphFile(timeData({"a", "b"}, {values({1, 2, 3}), values({4, 5, 6})}), 1, 2),
        encodeGraphFile(phaseData("y", values({0, 1, 2}), "x", values({0, 3, 4})), 1, 2),
    };
    for (const Bytes& full : files) {
        for (std::size_t n = 0; n < full.size(); ++n) {
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_ANY_THROW(decodeGraphFile(cut)) << "prefix of " << n << " bytes";
        }
        EXPECT_NO_THROW(decodeGraphFile(full));
    }
}

// Each case contradicts the layout: counts that are negative or far beyond the bytes present,
// phase axes of different lengths, a value of the wrong kind where a name or increment belongs,
// and an empty file; all must throw.
TEST(GraphFile, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Bytes phaseHead = {6, 5, 'p', 'h', 'a', 's', 'e'};
    const Bytes timeHead = {6, 4, 't', 'i', 'm', 'e'};
    const Case cases[] = {
        {"axes of different lengths",
         cat({phaseHead, {2, 2, 6, 1, 'y'}, kOne, kOne, {2, 1, 6, 1, 'x'}, kOne, {2, 0, 2, 0}})},
        {"negative axis length", cat({phaseHead, {2, 0xFE, 6, 1, 'y'}, {2, 0xFE, 6, 1, 'x'}, {2, 0, 2, 0}})},
        {"huge axis length", cat({phaseHead, {4, 0xFF, 0xFF, 0xFF, 0x7F, 6, 1, 'y'}, kOne})},
        {"huge series count", cat({timeHead, {4, 0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 6, 1, 'a'}, kOne})},
        {"huge point count", cat({timeHead, {2, 0, 4, 0xFF, 0xFF, 0xFF, 0x7F, 6, 1, 'a'}, kOne})},
        {"negative series count", cat({timeHead, {2, 0xFF, 2, 0, 2, 0, 2, 0}})},
        {"a float where a name belongs", cat({timeHead, {2, 0, 2, 0}, kOne, kOne, {2, 0, 2, 0}})},
        {"a name where the increments belong", cat({timeHead, {2, 0, 2, 0, 6, 1, 'a'}, kOne, {6, 1, 'a', 2, 0}})},
        {"empty file", {}},
    };
    for (const Case& c : cases) EXPECT_ANY_THROW(decodeGraphFile(c.bytes)) << c.what;
}

// The series a reads 1.5 from the double and 7 from the small integer, so the decoder converts
// either form into a series value.
TEST(GraphFile, FloatsInOtherFormsAreRead) {
    // A hand-made file may hold doubles or integers where Floats belong.
    const Bytes bytes = cat({{6, 4, 't', 'i', 'm', 'e', 2, 0, 2, 1, 6, 1, 'a'},
                             {21, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},  // 1.5 as a double
                             {2, 7},
                             {2, 0, 2, 0}});
    const GraphFile f = decodeGraphFile(bytes);
    EXPECT_EQ(*f.data._timegrvalue[0], (engine::TRealArray{1.5, 7}));
}

// Encoding refuses what decoding could not rebuild: no series, series of unequal length, phase
// axes of unequal length, a missing axis array, or a kind other than time or phase.
TEST(GraphFile, WhatCannotBeReadBackIsNotWritten) {
    EXPECT_ANY_THROW(encodeGraphFile(timeData({}, {}), 0, 0));
    EXPECT_ANY_THROW(encodeGraphFile(timeData({"a", "b"}, {values({1, 2}), values({1})}), 0, 0));
    EXPECT_ANY_THROW(encodeGraphFile(phaseData("y", values({0, 1, 2}), "x", values({0, 1})), 0, 0));
    EXPECT_ANY_THROW(encodeGraphFile(phaseData("y", nullptr, "x", values({0, 1})), 0, 0));
    GraphData other;
    other._phaseortime = "foo";
    EXPECT_ANY_THROW(encodeGraphFile(other, 0, 0));
}

// A graph file that cannot be written leaves the earlier one byte for byte
// and no temporary file, whatever stops the write.
TEST(GraphFile, FailedWriteKeepsTheEarlierFile) {
    auto many = std::make_shared<engine::TRealArray>(1000, 2.5);  // beyond the size limit
    const GraphData big = timeData({"a", "b"}, {many, many});
    const Bytes earlierBytes = encodeGraphFile(phaseData("y", values({0, 1}), "x", values({0, 2})), 3, 4);
    const std::string earlier(earlierBytes.begin(), earlierBytes.end());
    // Each failure mode starts from a target holding a valid phase file; after the write throws,
    // the earlier bytes must remain and the folder must list the same entries, so no temporary
    // file is left.
    for (const auto how : quelta::test::kWriteFailures) {
        quelta::test::FailingWrite f(how, "graph.stm", earlier);
        EXPECT_ANY_THROW(f.run([&] { writeGraphFile(f.target, big, 0, 0); })) << describe(how);
        // With FileForFolder the target reads as empty instead of the earlier bytes.
        EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : earlier) << describe(how);
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
    }
}

// The pump runs once per series value read: two series of three points give 6 calls, while names,
// counts and increments add none.
TEST(GraphFile, PumpRunsBeforeEveryFloat) {
    int pumps = 0;
    decodeGraphFile(encodeGraphFile(timeData({"a", "b"}, {values({1, 2, 3}), values({4, 5, 6})}), 0, 0),
                    [&] { ++pumps; });
    EXPECT_EQ(pumps, 6);
}

// In these cases a kept .stm or .bmp of any case wins, the graph and all-files filters otherwise
// give .stm, the bitmap filter .bmp, replacing another extension; a dot in a folder is no
// extension, and without a drawn graph the result is .bmp.
TEST(GraphFile, SaveNameExtensionRule) {
    struct Case {
        const char* chosen;
        int filter;
        bool drawnGraph;
        const char* expected;
    };
    const Case cases[] = {
        {"a", kGraphFilter, true, "a.stm"},
        {"a.txt", kGraphFilter, true, "a.stm"},
        {"a.BMP", kGraphFilter, true, "a.BMP"},
        {"a.Stm", kGraphFilter, true, "a.Stm"},
        {"a", kBitmapFilter, true, "a.bmp"},
        {"a.png", kBitmapFilter, true, "a.bmp"},
        {"a.stm", kBitmapFilter, true, "a.stm"},  // a graph file still
        {"a.txt", kAllFilesFilter, true, "a.stm"},
        {"dir.v2/a", kGraphFilter, true, "dir.v2/a.stm"},
        {"a.stm", kGraphFilter, false, "a.bmp"},  // a plain picture is always a bitmap
        {"a", kAllFilesFilter, false, "a.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphSaveName(c.chosen, c.filter, c.drawnGraph), c.expected) << c.chosen << " " << c.filter;
}
