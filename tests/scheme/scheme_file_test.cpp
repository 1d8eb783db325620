/*
 * Tests the scheme file format written by encodeScheme and read by decodeScheme: a header of seven
 * values, then links and elements as stream values, with numbers kept as texts in the chosen
 * number format. Round trips must keep every field and give the same bytes again, and typed
 * initial values must come back in shortest form. A damaged or over-large file must fail without
 * changing the target scheme or allocating what its counts claim. The tests also check the flags
 * that Scheme::open and Scheme::save set, and that a failed save, of the scheme file or of the
 * exported model, keeps the earlier file and leaves no temporary file. ElementIO and ConectionIO
 * copies are checked last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "failing_write.h"
#include "scheme/model_export.h"
#include "scheme/scheme_file.h"
#include "scheme_fixture.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"

using namespace quelta;
using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

// The decimal point of a number format is the only field these tests set; the file texts depend on
// it.
const engine::NumberFormat kPoint{'.'};
const engine::NumberFormat kComma{','};

// True when `part` occurs as a contiguous run inside `bytes`; an empty `part` always matches.
bool contains(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The bytes a ValueWriter produces for one string, so a test can look for a stored text inside an
// encoded file.
std::vector<std::uint8_t> shortString(const std::string& s) {
    stream::ValueWriter w;
    w.writeString(s);
    return w.take();
}

// Three elements of every value-carrying kind, two links, switches set.
Scheme sample() {
    // Element order is x 0, k 1, listed y 2; the switches and CrD are set away from their defaults
    // so the round trip shows they are stored.
    Scheme s;
    const auto x = add(s, kStateKind, 100, 100, "x", "k*x", "100");
    const auto k = add(s, kConstKind, 200, 100, "k", "0", "0.5");
    const auto y = s.InsertElement(kListedKind, 300, 200);
    s.Elements[y].LFCalc = "+-+";
    s.Elements[y].LFtime = {0, 10};
    s.Elements[y].LFvalue = {1, 2.5};
    s.Elements[y].nameDX = -150;
    link(s, k, x);
    link(s, y, x);
    s.tenbien = true;
    s.Sothutu = true;
    s.CrD = 5;
    s.Selected = 1;
    return s;
}

}  // namespace

// The false switch, then the integers 3, -1, -1, -1 and the zero link and element counts, each
// integer as a tag byte and one value byte. Decoding must also clear the three elements the target
// held before.
TEST(SchemeFile, EmptySchemeIsItsSevenHeaderValues) {
    Scheme s;
    const auto bytes = encodeScheme(s, kPoint);
    const std::vector<std::uint8_t> expected{stream::vaFalse, 2, 3, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 0, 2, 0};
    EXPECT_EQ(bytes, expected);
    Scheme back;
    back.Elements.resize(3);
    ASSERT_TRUE(decodeScheme(bytes, back, kPoint));
    EXPECT_TRUE(back.Elements.empty());
    EXPECT_TRUE(back.Conections.empty());
    EXPECT_EQ(back.CrD, 3);
    EXPECT_EQ(back.Selected, -1);
}

// DiemNoiCuoi is left at its default, so reading it back false shows the default survives.
TEST(SchemeFile, RoundTripKeepsEveryField) {
    const Scheme s = sample();
    Scheme back;
    ASSERT_TRUE(decodeScheme(encodeScheme(s, kPoint), back, kPoint));
    EXPECT_EQ(back.Elements, s.Elements);
    EXPECT_EQ(back.Conections, s.Conections);
    EXPECT_EQ(back.tenbien, true);
    EXPECT_EQ(back.Sothutu, true);
    EXPECT_EQ(back.DiemNoiCuoi, false);
    EXPECT_EQ(back.CrD, 5);
    EXPECT_EQ(back.Selected, 1);
    // The same file again, byte for byte.
    EXPECT_EQ(encodeScheme(back, kPoint), encodeScheme(s, kPoint));
}

// The text is stored as typed; on reading, a text that parses as a number is rewritten in shortest
// form ("2e3" gives "2000", " 7 " gives "7", ".5" gives "0.5"), while one that does not parse
// ("1.5.5", "e5", ".") is kept unchanged.
TEST(SchemeFile, InitialValuesReadBackInShortestForm) {
    struct Case {
        const char* stored;
        const char* read;
    };
    const Case cases[] = {{"0.50", "0.5"}, {"2e3", "2000"}, {"birthrate", "birthrate"}, {"", ""}, {"1.5.5", "1.5.5"},
                          {"e5", "e5"},     {".", "."},      {" 7 ", "7"},                 {".5", "0.5"}};
    for (const auto& c : cases) {
        Scheme s;
        add(s, kStateKind, 10, 10, "x", "0", c.stored);
        const auto bytes = encodeScheme(s, kPoint);
        // An empty text has no bytes to look for, so only non-empty ones are searched.
        EXPECT_TRUE(c.stored[0] == 0 || contains(bytes, shortString(c.stored))) << "stored as typed: " << c.stored;
        Scheme back;
        ASSERT_TRUE(decodeScheme(bytes, back, kPoint)) << c.stored;
        EXPECT_EQ(back.Elements[0].InitialValue, c.read) << c.stored;
    }
}

// Listed points are written with seven significant digits, switching to exponent form for large
// and small values. They read back rounded, so 123456789 returns as 123456800.
TEST(SchemeFile, ListedPointsAreSevenDigitTexts) {
    Scheme s;
    const auto y = s.InsertElement(kListedKind, 10, 10);
    s.Elements[y].LFtime = {0.123456789, 123456789.0};
    s.Elements[y].LFvalue = {0.000001, -2.5};
    const auto bytes = encodeScheme(s, kPoint);
    for (const char* text : {"0.1234568", "1.234568E+0008", "1E-0006", "-2.5"})
        EXPECT_TRUE(contains(bytes, shortString(text))) << text;
    Scheme back;
    ASSERT_TRUE(decodeScheme(bytes, back, kPoint));
    EXPECT_EQ(back.Elements[0].LFtime, (std::vector<double>{0.1234568, 123456800.0}));
    EXPECT_EQ(back.Elements[0].LFvalue, (std::vector<double>{0.000001, -2.5}));
}

// x = 200 needs the two-byte integer, low byte first, while y = 5 fits the one-byte form.
TEST(SchemeFile, SmallestIntegerEncoding) {
    Scheme s;
    s.InsertElement(kStateKind, 200, 5);
    const auto bytes = encodeScheme(s, kPoint);
    EXPECT_TRUE(contains(bytes, {stream::vaInt16, 200, 0, stream::vaInt8, 5}));
}

// With a comma format, 0.5 is stored as "0,5"; reading with a point format cannot parse it and the
// whole file is refused.
TEST(SchemeFile, DecimalSeparatorOfAnotherSettingFailsToOpen) {
    Scheme s;
    const auto y = s.InsertElement(kListedKind, 10, 10);
    s.Elements[y].LFtime = {0.5};
    const auto bytes = encodeScheme(s, kComma);
    EXPECT_TRUE(contains(bytes, shortString("0,5")));
    Scheme back;
    EXPECT_FALSE(decodeScheme(bytes, back, kPoint));
    Scheme same;
    EXPECT_TRUE(decodeScheme(bytes, same, kComma));
    EXPECT_EQ(same.Elements[0].LFtime, std::vector<double>{0.5});
}

TEST(SchemeFile, DamagedFileLeavesTheSchemeAsItWas) {
    TempDir dir;
    const Scheme full = sample();
    auto bytes = encodeScheme(full, kPoint);
    // Cut just after the links and the first element's name.
    stream::ValueWriter head;
    head.writeString(full.Elements[0].Name);
    const auto name = head.take();
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // Keeps one byte past the name, so the file ends partway through the next value.
    bytes.erase(at + static_cast<std::ptrdiff_t>(name.size()) + 1, bytes.end());
    const std::string path = dir.file("cut.vec");
    stream::writeFileAtomic(path, bytes);

    Scheme s;
    s.Modified = true;
    s.PathName = "own.vec";
    add(s, kStateKind, 1, 1, "old");
    s.prepareUndo();
    // A full copy, so the failed open can be compared against every field.
    const Scheme before = s;
    const FileResult r = s.open(path, kPoint);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error while opening file!");
    EXPECT_EQ(s.PathName, "own.vec");
    EXPECT_EQ(s.Elements, before.Elements);
    EXPECT_EQ(s.Conections, before.Conections);
    EXPECT_TRUE(s.Modified);
    EXPECT_FALSE(s.saved);
    EXPECT_TRUE(s.undoEnabled());
}

// `header` writes the false switch and the six header integers with a chosen link count nc and
// element count ne. Each file must be refused with the scheme untouched, Selected included.
TEST(SchemeFile, DamagedFilesAreRefusedWithoutHugeAllocations) {
    auto header = [](std::int32_t nc, std::int32_t ne) {
        stream::ValueWriter w;
        w.writeBoolean(false);
        for (std::int32_t v : {3, -1, -1, -1, nc, ne}) w.writeInteger(v);
        return w;
    };
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files;
    files.emplace_back("huge element count", header(0, 0x7FFFFFFF).take());
    files.emplace_back("negative link count", header(-1, 0).take());
    {
        auto w = header(0, 1);
        w.writeInteger(0x7FFFFFF0);  // InVar length
        w.writeInteger(0);
        w.writeString("0");
        files.emplace_back("huge list length", w.take());
    }
    {
        auto w = header(0, 1);
        // An element begins with two list lengths, then a text; the values after them fill the
        // rest of the block up to the point count.
        for (int v : {0, 0}) w.writeInteger(v);
        w.writeString("0");
        for (const char* t : {"A", "a", "listf_", "0"}) w.writeString(t);
        for (int v : {1, 2, 3, 4}) w.writeInteger(v);
        w.writeString("---");
        w.writeInteger(0x40000000);  // points
        files.emplace_back("huge point count", w.take());
    }
    {
        // A link naming an element that is not there.
        Scheme s;
        add(s, kStateKind, 10, 10, "a");
        add(s, kVarKind, 90, 10, "b", "a");
        link(s, 0, 1);
        s.Conections[0].ToE = 7;
        files.emplace_back("link to a missing element", encodeScheme(s, kPoint));
    }
    {
        // A count of a million elements that the file backs with their first
        // values only: the check of the whole file refuses it before a single
        // element is made.
        auto w = header(0, 1'000'000);
        for (int i = 0; i < 1'000'000; ++i) {
            for (int v : {0, 0}) w.writeInteger(v);
            w.writeString("");
        }
        files.emplace_back("a million elements cut after their first block", w.take());
    }
    // A file that starts with an integer where the boolean switch must come.
    files.emplace_back("wrong kind of value", std::vector<std::uint8_t>{stream::vaInt8, 1});
    files.emplace_back("empty file", std::vector<std::uint8_t>{});
    for (const auto& [what, bytes] : files) {
        Scheme s;
        s.Selected = 7;
        EXPECT_FALSE(decodeScheme(bytes, s, kPoint)) << what;
        EXPECT_TRUE(s.Elements.empty()) << what;
        EXPECT_TRUE(s.Conections.empty()) << what;
        EXPECT_EQ(s.Selected, 7) << what;
    }
}

// Saving clears Modified and sets saved. Opening does the same, takes the path, clears SchemaGood
// so the scheme must be checked again, and turns undo off even when a copy existed before.
TEST(SchemeFile, OpenAndSaveState) {
    TempDir dir;
    Scheme s = sample();
    const std::string path = dir.file("model.vec");
    ASSERT_TRUE(s.save(path, kPoint).ok);
    EXPECT_FALSE(s.Modified);
    EXPECT_TRUE(s.saved);

    Scheme opened;
    opened.SchemaGood = true;
    opened.Modified = true;
    opened.prepareUndo();
    ASSERT_TRUE(opened.open(path, kPoint).ok);
    EXPECT_EQ(opened.PathName, path);
    EXPECT_FALSE(opened.Modified);
    EXPECT_TRUE(opened.saved);
    EXPECT_FALSE(opened.SchemaGood);
    EXPECT_FALSE(opened.undoEnabled());
    EXPECT_EQ(opened.Elements, s.Elements);

    Scheme missing;
    const FileResult r = missing.open(dir.file("none.vec"), kPoint);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error while opening file!");
}

// The scheme file and the exported text model under every way of failing:
// the file-creation message, the earlier file byte for byte, the scheme still
// modified, no temporary file left.
TEST(SchemeFile, FailedSaveKeepsTheEarlierFileAndTheModifiedMark) {
    // SchemaGood is set so the model export reaches its write instead of refusing an unchecked
    // scheme.
    Scheme s = sample();
    for (int i = 0; i < 800; ++i) s.InsertElement(kConstKind, 10 * i, 400);  // beyond the size limit
    s.SchemaGood = true;
    struct Case {
        const char* name;
        std::function<FileResult(const std::string&)> save;
    } cases[] = {
        {"model.vec", [&](const std::string& p) { return s.save(p, kPoint); }},
        {"model.ptm",
         [&](const std::string& p) {
             const ExportResult r = exportModel(s, p, "0", "10", "1", kPoint);
             return FileResult{r.ok, r.message};
         }},
    };
    for (const auto& c : cases) {
        for (const auto how : quelta::test::kWriteFailures) {
            // FailingWrite prepares the target with the earlier contents and makes the write fail
            // in the chosen way; run executes the save under that failure.
            quelta::test::FailingWrite f(how, c.name, "the earlier file");
            s.Modified = true;
            s.saved = false;
            const FileResult r = f.run([&] { return c.save(f.target); });
            EXPECT_FALSE(r.ok) << c.name << ", " << describe(how);
            EXPECT_EQ(r.message, f.message("Cannot create file \"" + f.target + "\"."))
                << c.name << ", " << describe(how);
            EXPECT_TRUE(s.Modified) << c.name << ", " << describe(how);
            EXPECT_FALSE(s.saved) << c.name << ", " << describe(how);
            // When the target is a folder there is no earlier file content to keep, so an empty
            // string is expected.
            EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : "the earlier file")
                << c.name << ", " << describe(how);
            EXPECT_EQ(f.entries(), f.entriesBefore()) << c.name << ", " << describe(how);
        }
    }
}

// With argument 1, ElementIO yields two elements from this sample; changing the source afterwards
// does not reach the copy's lists or names. ConectionIO leaves a five-entry target at its size and
// sets entry 1 from the source.
TEST(SchemeFile, ElementCopiesAreIndependent) {
    Scheme s = sample();
    std::vector<TElement> copy;
    ElementIO(s.Elements, 1, copy);
    ASSERT_EQ(copy.size(), 2u);
    s.Elements[0].InVar.push_back(9);
    s.Elements[0].Name = "changed";
    EXPECT_NE(copy[0].InVar, s.Elements[0].InVar);
    EXPECT_EQ(copy[0].Name, "X");
    std::vector<TConection> links(5);
    ConectionIO(s.Conections, 1, links);
    EXPECT_EQ(links.size(), 5u);
    EXPECT_EQ(links[1], s.Conections[1]);
}
