/*
 * Tests the table exports: clipboard and paragraph texts, cell names, extensions, number
 * recognition, spreadsheet workbooks, CSV and rich text. Tables come from the export fixture, go
 * straight into the export functions, and are read back with readSheet, parseCsv, slurp or
 * expectRichTextRows. A counting row pump records how many rows each export walks. Failure tests
 * check three things: the returned message, that the earlier file keeps its bytes, and that no new
 * entry is left in the target folder or the process's temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "export_fixture.h"
#include "failing_write.h"
#include "stream/file_io.h"
#include "table/table_export.h"

#include "editor/rtf.h"

using namespace quelta;
using namespace quelta::table;
using namespace quelta::table::test;

namespace {


// Points the temporary files of the process at a folder of the test's own.
struct ScopedTmpdir {
    // The folder TMPDIR names while the object lives.
    TempDir dir;
    // The earlier TMPDIR value and whether one existed, so the destructor can restore it, or unset
    // it rather than leave an empty value behind.
    std::string before;
    bool had;
    // The old value is copied only when present, because a std::string cannot be built from the
    // null pointer getenv returns for an unset variable.
    ScopedTmpdir() : had(std::getenv("TMPDIR") != nullptr) {
        if (had) before = std::getenv("TMPDIR");
        ::setenv("TMPDIR", dir.path.c_str(), 1);
    }
    // This body runs before the member dir is destroyed, so TMPDIR no longer names the folder by
    // the time that object goes away.
    ~ScopedTmpdir() {
        if (had)
            ::setenv("TMPDIR", before.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
};

// Counter shared by countingPump across tests in one process. Each test that checks it sets it to
// zero first.
int pumpCount = 0;
const RowPump countingPump = [] { ++pumpCount; };

}  // namespace

// ---- Clipboard texts -------------------------------------------------------

TEST(TableClipboard, CopyOfATwoByThreeSelection) {
    const TableData t = namedCells(6, 6);
    pumpCount = 0;
    // CellBlock is top, left, bottom, right, all inclusive. Rows 1 to 2 and columns 2 to 4 give
    // two lines of three cells, with tabs between cells and CR LF between lines but none after the
    // last. The pump runs once per copied row.
    const std::string text = copyText(t, CellBlock{1, 2, 2, 4}, countingPump);
    EXPECT_EQ(text, "r1c2\tr1c3\tr1c4\r\nr2c2\tr2c3\tr2c4");
    EXPECT_EQ(pumpCount, 2);
}

TEST(TableClipboard, CopyAllOfAResultsTable) {
    const TableData t = resultsTable14x7();
    ASSERT_EQ(t.rows, 14);
    ASSERT_EQ(t.cols, 7);
    pumpCount = 0;
    // Copying all walks every row, so the pump runs 14 times and the text splits into 14 lines
    // that match the rows cell for cell.
    const std::string text = copyAllText(t, countingPump);
    EXPECT_EQ(pumpCount, 14);
    const auto lines = split(text, "\r\n");
    ASSERT_EQ(lines.size(), 14u);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(split(lines[r], "\t"), rowCells(t, r)) << "row " << r;
    EXPECT_EQ(lines[1], "Calculation step\tTime\ts\tr\ti1\ti2\tc");
}

TEST(TableClipboard, SelectionsAreClippedToTheTable) {
    const TableData t = namedCells(3, 3);
    struct Case {
        CellBlock block;
        const char* text;
    };
    // Blocks are clipped to the table: {2,2,9,9} on 3 by 3 keeps only cell 2,2, and {-3,-3,0,1}
    // keeps row 0, columns 0 to 1. A block that is inverted or lies wholly outside gives an empty
    // text.
    const Case cases[] = {
        {{0, 0, 0, 0}, "r0c0"},
        {{2, 2, 9, 9}, "r2c2"},
        {{-3, -3, 0, 1}, "r0c0\tr0c1"},
        {{1, 0, 0, 2}, ""},       // bottom above top
        {{0, 5, 2, 9}, ""},       // right of the last column
        {{0, 0, -1, -1}, ""},     // no selection
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyText(t, c.block), c.text)
            << c.block.top << "," << c.block.left << " to " << c.block.bottom << "," << c.block.right;
    // A default table has no cells, so copying all of it gives an empty text.
    EXPECT_EQ(copyAllText(TableData{}), "");
}

TEST(TableClipboard, ParagraphsAreTheRowsWithTabs) {
    const TableData t = namedCells(3, 2);
    // Each row becomes one paragraph with cells joined by tabs and no line ending of its own.
    EXPECT_EQ(tableParagraphs(t), (std::vector<std::string>{"r0c0\tr0c1", "r1c0\tr1c1", "r2c0\tr2c1"}));
}

// Columns moved by the user: the cells follow the order shown; an order that
// is not an arrangement of the columns leaves the table as it is.
TEST(TableClipboard, ColumnsInTheOrderShown) {
    const TableData t = namedCells(2, 4);
    // Each entry names the source column for that shown position, so {0,3,1,2} shows column 3
    // second.
    const TableData moved = withColumnOrder(t, {0, 3, 1, 2});
    EXPECT_EQ(copyAllText(moved), "r0c0\tr0c3\tr0c1\tr0c2\r\nr1c0\tr1c3\tr1c1\tr1c2");
    EXPECT_EQ(moved.fixedCols, t.fixedCols);
    // Empty, too short, holding a duplicate, past the last column or negative: none of these is a
    // permutation of 0 to 3, so each returns the table unchanged.
    const std::vector<std::int32_t> notArrangements[] = {{}, {0, 1, 2}, {0, 1, 2, 2}, {0, 1, 2, 4}, {-1, 1, 2, 3}};
    for (const auto& order : notArrangements) EXPECT_EQ(withColumnOrder(t, order), t);
}

// ---- Names -----------------------------------------------------------------

TEST(TableExportNames, CellNamesGoPastZ) {
    struct Case {
        std::int32_t row, column;
        const char* name;
    };
    // Columns are 1-based and counted in base 26 with no zero digit. So 27 = 1*26+1 is AA, 702 =
    // 26*26+26 is ZZ, and 703 = 676+26+1 is AAA. XFD1048576 is the largest column and row pair
    // checked.
    const Case cases[] = {{1, 1, "A1"},     {14, 7, "G14"},     {3, 26, "Z3"},         {1, 27, "AA1"},
                          {1, 52, "AZ1"},   {1, 53, "BA1"},     {9, 702, "ZZ9"},       {1, 703, "AAA1"},
                          {1048576, 16384, "XFD1048576"}};
    for (const auto& c : cases) EXPECT_EQ(cellname(c.row, c.column), c.name);
    // Column 0 lies before A and has no name.
    EXPECT_EQ(columnName(0), "");
}

TEST(TableExportNames, ExtensionTakesThePlaceOfAnyOther) {
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    };
    // Only the last path component's extension is replaced. A dot in a folder name is ignored, a
    // leading dot as in .hidden does not start an extension, and of several dots only the last
    // counts. The old extension is replaced whatever its case.
    const Case cases[] = {
        {"tab1", ".rtf", "tab1.rtf"},          {"/d/run1.tbl", ".rtf", "/d/run1.rtf"},
        {"Noname", ".xlsx", "Noname.xlsx"},    {"out.TBL", ".xlsx", "out.xlsx"},
        {"/a.b/c", ".csv", "/a.b/c.csv"},      {"/x/.hidden", ".rtf", "/x/.hidden.rtf"},
        {"a.b.c", ".xlsx", "a.b.xlsx"},
    };
    for (const auto& c : cases) EXPECT_EQ(withExtension(c.path, c.extension), c.result) << c.path;
}

TEST(TableExportNames, NumbersInTheTablesFormat) {
    struct Case {
        const char* text;
        char separator;
        std::optional<double> number;
    };
    // A text is a number only with the table's own separator: under '.' the text 1,5 is not a
    // number, and under ',' 1.5 is not. Surrounding spaces and exponent forms are accepted. A lone
    // exponent, a lone separator, an empty text, words, INF and a fraction are refused.
    const Case cases[] = {
        {"1.5", '.', 1.5},       {"1,5", ',', 1.5},       {"1,5", '.', std::nullopt}, {"1.5", ',', std::nullopt},
        {"-0.01", '.', -0.01},   {" 7 ", '.', 7.0},       {"1.234568E+0007", '.', 1.234568e7},
        {"e5", '.', std::nullopt}, {".", '.', std::nullopt}, {"", '.', std::nullopt},
        {"births", '.', std::nullopt}, {"INF", '.', std::nullopt}, {"1/3", '.', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spreadsheetNumber(c.text, engine::NumberFormat{c.separator}), c.number)
            << "'" << c.text << "' with '" << c.separator << "'";
}

// ---- Spreadsheet workbook --------------------------------------------------

TEST(TableWorkbook, ResultsTableFillsA1ToG14) {
    const TableData t = resultsTable14x7();
    TempDir dir;
    const std::string path = dir.file("results.xlsx");
    pumpCount = 0;
    // Export with the default format. The pump runs once for each of the 14 rows written.
    const ExportResult r = gridtoexcel(t, path, engine::NumberFormat{}, countingPump);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(pumpCount, 14);
    // Only the workbook is in the folder, so nothing temporary is left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"results.xlsx"});

    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.dimension, "A1:G14");
    // Every cell of the table is present: 14*7=98 of them.
    EXPECT_EQ(sheet.cells.size(), 14u * 7u);
    for (int row = 0; row < 14; ++row) {
        for (int col = 0; col < 7; ++col) {
            const std::string address = cellname(row + 1, col + 1);
            const auto it = sheet.cells.find(address);
            ASSERT_NE(it, sheet.cells.end()) << address;
            const std::string& text = t.at(row, col);
            // A cell the format reads as a number must be stored as a number with the same value.
            // Every other cell must be stored as the same text.
            if (const auto number = spreadsheetNumber(text, engine::NumberFormat{})) {
                EXPECT_TRUE(it->second.number) << address << " " << text;
                EXPECT_EQ(std::stod(it->second.text), *number) << address;
            } else {
                EXPECT_EQ(it->second, (SheetCell{false, text})) << address;
            }
        }
    }
    // Names and formulas stay texts; values are numbers.
    EXPECT_EQ(sheet.cells.at("B2"), (SheetCell{false, "Time"}));
    EXPECT_EQ(sheet.cells.at("E3"), (SheetCell{false, "s*c"}));
    EXPECT_TRUE(sheet.cells.at("C14").number);
}

TEST(TableWorkbook, ColumnsPastZ) {
    // 30 columns end at AD: after the 26 single letters come AA, AB, AC and AD.
    TableData t = namedCells(14, 30);
    // The one cell that reads as a number; every other cell is a name and stays text.
    t.at(13, 29) = "2.5";
    TempDir dir;
    const std::string path = dir.file("wide.xlsx");
    ASSERT_TRUE(gridtoexcel(t, path, engine::NumberFormat{}).ok);
    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.dimension, "A1:AD14");
    EXPECT_EQ(sheet.cells.size(), 14u * 30u);
    EXPECT_EQ(sheet.cells.at("Z1"), (SheetCell{false, "r0c25"}));
    EXPECT_EQ(sheet.cells.at("AA1"), (SheetCell{false, "r0c26"}));
    EXPECT_EQ(sheet.cells.at("AD13"), (SheetCell{false, "r12c29"}));
    EXPECT_EQ(sheet.cells.at("AD14"), (SheetCell{true, "2.5"}));
}

TEST(TableWorkbook, TextsAndNumbersByTheFormat) {
    TableData t;
    t.resize(2, 5);
    const char* texts[] = {"1,5", "1.5", "e5", "<a & \"b\">", "", "t\xE1\xBB\x87p", " 7 ", "-2,25E+0003", ".", "x"};
    // cell(i) counts row by row, so texts 0 to 4 fill A1 to E1 and texts 5 to 9 fill A2 to E2.
    for (int i = 0; i < 10; ++i) t.cell(i) = texts[i];
    TempDir dir;
    const std::string path = dir.file("comma.xlsx");
    ASSERT_TRUE(gridtoexcel(t, path, engine::NumberFormat{','}).ok);
    const Sheet sheet = readSheet(path);
    // A stored number reads back with '.' whatever the table's separator, so 1,5 under ',' becomes
    // 1.5. The text 1.5 is not a number under ',' and stays text.
    EXPECT_EQ(sheet.cells.at("A1"), (SheetCell{true, "1.5"}));
    EXPECT_EQ(sheet.cells.at("B1"), (SheetCell{false, "1.5"}));
    EXPECT_EQ(sheet.cells.at("C1"), (SheetCell{false, "e5"}));
    EXPECT_EQ(sheet.cells.at("D1"), (SheetCell{false, "<a & \"b\">"}));
    EXPECT_EQ(sheet.cells.count("E1"), 0u);  // an empty text leaves the cell empty
    EXPECT_EQ(sheet.cells.at("A2"), (SheetCell{false, "t\xE1\xBB\x87p"}));
    EXPECT_EQ(sheet.cells.at("B2"), (SheetCell{true, "7"}));
    EXPECT_EQ(std::stod(sheet.cells.at("C2").text), -2250.0);
    EXPECT_EQ(sheet.cells.at("D2"), (SheetCell{false, "."}));
}

// Every failure leaves the earlier file as it was and no temporary file behind.
TEST(TableWorkbook, FailuresKeepTheEarlierFile) {
    TempDir dir;
    const std::string earlier = "an earlier workbook";
    // Three starting entries: the earlier workbook every failing case must leave unchanged, a
    // plain file standing where a folder is needed, and a folder carrying a workbook's name.
    stream::writeFileAtomic(dir.file("out.xlsx"), earlier);
    stream::writeFileAtomic(dir.file("plain"), std::string("a file, not a folder"));
    std::filesystem::create_directory(dir.file("folder.xlsx"));

    TableData longCell = namedCells(3, 3);
    // 32768 bytes, one more than the length that the last step of this test writes successfully.
    longCell.at(2, 2) = std::string(32768, 'x');
    TableData tooWide;
    // 16385 columns, one past XFD, the last column name in the names test.
    tooWide.resize(1, 16385);

    struct Case {
        const char* what;
        TableData table;
        std::string path;
    };
    // Set before the exports so any temporary file they make lands in this folder, where the loop
    // checks for leftovers.
    const ScopedTmpdir tmp;
    const Case cases[] = {
        {"a file where the folder should be", namedCells(3, 3), dir.file("plain/out.xlsx")},
        {"a missing folder", namedCells(3, 3), dir.file("missing/out.xlsx")},
        {"a folder of the file's name", namedCells(3, 3), dir.file("folder.xlsx")},
        {"a cell longer than a sheet holds", longCell, dir.file("out.xlsx")},
        {"more columns than a sheet has", tooWide, dir.file("out.xlsx")},
    };
    for (const auto& c : cases) {
        const ExportResult r = gridtoexcel(c.table, c.path, engine::NumberFormat{});
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, "Error while saving in EXCEL format!") << c.what;
        // The earlier file keeps its bytes, the folder holds exactly its three starting entries,
        // and the folder with a workbook's name stays empty. No failure leaves anything behind.
        EXPECT_EQ(slurp(dir.file("out.xlsx")), earlier) << c.what;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.xlsx", "out.xlsx", "plain"})) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.xlsx"))) << c.what;
        EXPECT_EQ(tmp.dir.names(), std::vector<std::string>{}) << c.what;
    }
    // A cell of exactly the sheet's limit is written.
    longCell.at(2, 2).pop_back();
    EXPECT_TRUE(gridtoexcel(longCell, dir.file("out.xlsx"), engine::NumberFormat{}).ok);
}

TEST(TableWorkbook, ReadOnlyFolderKeepsTheEarlierFile) {
    TempDir dir;
    const std::string path = dir.file("out.xlsx");
    stream::writeFileAtomic(path, std::string("an earlier workbook"));
    ::chmod(path.c_str(), 0666);  // the folder refuses, not the file
    ::chmod(dir.path.c_str(), 0555);
    // The superuser writes into read-only folders: export as an ordinary user.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Child process only: a root process switches to user id 65534 and exits with 3 if it
        // cannot. Any other process keeps its own id.
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        // The exit code carries the result to the parent: 0 for the expected failure message, 1 if
        // the save succeeded, 2 for any other message.
        const ExportResult r = gridtoexcel(namedCells(2, 2), path, engine::NumberFormat{});
        ::_exit(r.ok ? 1 : r.message == "Error while saving in EXCEL format!" ? 0 : 2);
    }
    // The parent waits for the child. Only a normal exit with status 0 passes, and the folder must
    // still hold just the earlier file.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: another message, 3: no ordinary user";
    EXPECT_EQ(slurp(path), "an earlier workbook");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.xlsx"});
}

// ---- CSV -------------------------------------------------------------------

TEST(TableCsv, RoundTripsThroughACsvParse) {
    TableData t = resultsTable14x7();
    // Cells that test CSV quoting: a comma, quotes, a CR LF break, an empty text, spaces at both
    // ends, a tab with non-ASCII bytes, a decimal comma and a lone quote.
    t.at(4, 1) = "a,b";
    t.at(5, 2) = "say \"hi\"";
    t.at(6, 3) = "two\r\nlines";
    t.at(7, 4) = "";
    t.at(8, 5) = " spaced ";
    t.at(9, 6) = "t\xE1\xBB\x87p\tx";
    t.at(10, 0) = "1,5";
    t.at(11, 6) = "\"";
    pumpCount = 0;
    const std::string text = csvText(t, countingPump);
    EXPECT_EQ(pumpCount, 14);
    const auto records = parseCsv(text);
    ASSERT_EQ(records.size(), 14u);
    // Parsing the CSV text must give back every row cell for cell, so quoting neither loses nor
    // adds characters.
    for (int r = 0; r < 14; ++r) EXPECT_EQ(records[r], rowCells(t, r)) << "row " << r;
}

TEST(TableCsv, QuotesOnlyWhereNeeded) {
    TableData t;
    t.resize(2, 3);
    const char* texts[] = {"plain", "a,b", "say \"hi\"", "", "line\nbreak", "1.5"};
    for (int i = 0; i < 6; ++i) t.cell(i) = texts[i];
    // Only cells holding a comma, a quote or a line break are quoted, with inner quotes doubled.
    // Every record ends in CR LF, the last one included, unlike the clipboard text.
    EXPECT_EQ(csvText(t), "plain,\"a,b\",\"say \"\"hi\"\"\"\r\n,\"line\nbreak\",1.5\r\n");
}

TEST(TableCsv, SaveWritesTheTextOrFailsKeepingTheEarlierFile) {
    TempDir dir;
    const TableData t = namedCells(3, 4);
    // A successful save writes exactly csvText's output.
    ASSERT_TRUE(saveCsv(t, dir.file("t.csv")).ok);
    EXPECT_EQ(slurp(dir.file("t.csv")), csvText(t));

    stream::writeFileAtomic(dir.file("plain"), std::string("x"));
    // A path under a plain file cannot be created, and the folder keeps only its two earlier
    // entries.
    const ExportResult r = saveCsv(t, dir.file("plain/t.csv"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error while saving in CSV format!");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"plain", "t.csv"}));
}

// ---- Rich text -------------------------------------------------------------

TEST(TableRichText, WriterGetsOneParagraphPerRow) {
    TempDir dir;
    const TableData t = namedCells(4, 3);
    std::vector<std::string> received;
    // The writer has three parts: the document start, a per-row call that appends to the output
    // and is told whether the row is first, and the end. The file holds the start, then everything
    // the row calls appended, then the end.
    const RichTextWriter writer{[] { return std::string("{\\rtf1 document"); },
                                [&](std::string& out, std::string_view paragraph, bool first) {
                                    EXPECT_EQ(first, received.empty());
                                    received.emplace_back(paragraph);
                                    // A comma for every row but the first puts three commas in the
                                    // file for four rows, which shows where each call's output
                                    // lands.
                                    out += first ? "" : ",";
                                },
                                [] { return std::string("}"); }};
    ASSERT_TRUE(saveRichText(t, dir.file("tab1.rtf"), writer).ok);
    EXPECT_EQ(received, tableParagraphs(t));
    EXPECT_EQ(slurp(dir.file("tab1.rtf")), "{\\rtf1 document,,,}");
}

TEST(TableRichText, FailuresKeepTheEarlierFile) {
    TempDir dir;
    const std::string path = dir.file("tab1.rtf");
    stream::writeFileAtomic(path, std::string("earlier"));
    // A row writer that throws must come back as the rich text failure message, not escape the
    // save.
    const RichTextWriter failing{[] { return std::string("new"); },
                                 [](std::string&, std::string_view, bool) { throw std::runtime_error("writer failed"); },
                                 [] { return std::string(); }};
    const RichTextWriter fine{[] { return std::string("new"); }, [](std::string&, std::string_view, bool) {},
                              [] { return std::string(); }};
    const ExportResult a = saveRichText(namedCells(2, 2), path, failing);
    // A working writer still fails when the path runs through an existing file.
    const ExportResult b = saveRichText(namedCells(2, 2), dir.file("tab1.rtf/x.rtf"), fine);
    for (const ExportResult& r : {a, b}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Error while saving in rich text format!");
    }
    EXPECT_EQ(slurp(path), "earlier");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tab1.rtf"});
}

TEST(TableRichText, DocumentReadsBackAsTheRows) {
    TempDir dir;
    TableData t = resultsTable14x7();
    // Non-ASCII bytes plus braces and a backslash, which carry meaning in RTF, must still read
    // back as the same row text.
    t.at(5, 2) = "t\xE1\xBB\x87p {x}\\";
    const std::string path = dir.file("results.rtf");
    editor::RtfFont font;
    font.name = "DejaVu Sans";
    font.halfPoints = 20;
    // The editor's own RTF start, line and end functions. The font name and its size, 20 half
    // points written as \fs20, must appear in the document.
    const RichTextWriter writer{[&] { return editor::rtfBegin(font); }, editor::rtfLine, editor::rtfEnd};
    ASSERT_TRUE(saveRichText(t, path, writer).ok);
    const std::string document = slurp(path);
    EXPECT_NE(document.find("DejaVu Sans"), std::string::npos);
    EXPECT_NE(document.find("\\fs20"), std::string::npos);
    ASSERT_EQ(t.rows, 14);
    expectRichTextRows(document, t);
}

// ---- Failing saves -----------------------------------------------------------

// Every export of a table (and the table file) under every way of failing:
// the Part's message, the earlier file byte for byte, no temporary file left.
TEST(TableSaves, FailuresKeepTheEarlierFile) {
    const TableData big = namedCells(400, 8);  // beyond the size limit in every form
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> save;  // the message, "" when saved
    } cases[] = {
        {"t.csv", [&](const std::string& p) { return saveCsv(big, p).message; }},
        {"t.rtf",
         [&](const std::string& p) {
             const RichTextWriter writer{[] { return std::string("{\\rtf1 "); },
                                         [](std::string& out, std::string_view row, bool) {
                                             (out += row) += "\\par\n";
                                         },
                                         [] { return std::string("}"); }};
             return saveRichText(big, p, writer).message;
         }},
        {"t.xlsx", [&](const std::string& p) { return gridtoexcel(big, p, engine::NumberFormat{}).message; }},
    };
    const char* messages[] = {"Error while saving in CSV format!", "Error while saving in rich text format!",
                              "Error while saving in EXCEL format!"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each kind of write failure the shared fixture provides is run against each of the three
        // exports.
        for (const auto how : quelta::test::kWriteFailures) {
            // The fixture gets the failure kind, the file name and the earlier contents. f.target
            // is the path handed to the save.
            quelta::test::FailingWrite f(how, cases[i].name, "the earlier export");
            EXPECT_EQ(f.run([&] { return cases[i].save(f.target); }), f.message(messages[i]))
                << cases[i].name << ", " << describe(how);
            // For the FileForFolder kind the contents are expected empty. Every other kind must
            // keep the earlier export's text.
            EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : "the earlier export")
                << cases[i].name << ", " << describe(how);
            // The folder's entries must match those taken before the save, so no temporary file is
            // left.
            EXPECT_EQ(f.entries(), f.entriesBefore()) << cases[i].name << ", " << describe(how);
        }
    }
}
