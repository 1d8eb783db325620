// quelta-run's table command, run as a user runs it.
#include <gtest/gtest.h>
#include <sstream>

#include "run_process.h"

#include "export_fixture.h"
#include "table/table_export.h"
#include "table/table_file.h"

#include "editor/rtf.h"

using namespace quelta::table;
using namespace quelta::table::test;

namespace {

using RunResult = quelta::testing::CombinedResult;

// Runs quelta-run with the given words and returns its exit status and combined output.
RunResult runner(const std::string& args) { return quelta::testing::runWords(QUELTA_RUN, args); }

}  // namespace

TEST(TableRunner, WritesByTheExtension) {
    TempDir dir;
    const TableData t = namedCells(14, 30);
    const std::string in = dir.file("wide.tbl");
    writeTableFile(in, t);

    // The --to file's extension picks the format, and success prints nothing. Cell names are not
    // numbers, so AD14 holds text.
    RunResult r = runner("table " + in + " --to " + dir.file("wide.xlsx"));
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(r.out, "");
    const Sheet sheet = readSheet(dir.file("wide.xlsx"));
    EXPECT_EQ(sheet.dimension, "A1:AD14");
    EXPECT_EQ(sheet.cells.at("AD14"), (SheetCell{false, "r13c29"}));

    // The extension matches in any case: .CSV writes the same text csvText gives.
    r = runner("table " + in + " --to " + dir.file("wide.CSV"));
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(slurp(dir.file("wide.CSV")), csvText(t));

    r = runner("table " + in + " --to " + dir.file("wide.rtf"));
    EXPECT_EQ(r.exit, 0) << r.out;
    std::string text = quelta::editor::readRtf(slurp(dir.file("wide.rtf")));
    // The RTF reader's text may end in one newline. Without it, the text must equal the rows'
    // paragraphs joined by newlines.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::string expected;
    for (const auto& p : tableParagraphs(t)) expected += (expected.empty() ? "" : "\n") + p;
    EXPECT_EQ(text, expected);
}

TEST(TableRunner, FailuresAndUsage) {
    TempDir dir;
    const std::string in = dir.file("t.tbl");
    writeTableFile(in, namedCells(3, 3));
    const std::string plain = dir.file("plain");
    std::ofstream(plain) << "x";

    struct Case {
        std::string args;
        int exit;
        std::string firstLine;
    };
    // Exit 1 for a file that cannot be read or written, with that format's error message. Exit 2
    // for a wrong extension or missing arguments, with a usage line.
    const Case cases[] = {
        {"table " + dir.file("missing.tbl") + " --to " + dir.file("t.csv"), 1, "Error while opening file!"},
        {"table " + plain + " --to " + dir.file("t.csv"), 1, "Error while opening file!"},
        {"table " + in + " --to " + plain + "/t.xlsx", 1, "Error while saving in EXCEL format!"},
        {"table " + in + " --to " + plain + "/t.csv", 1, "Error while saving in CSV format!"},
        {"table " + in + " --to " + dir.file("t.txt"), 2, "quelta-run: --to writes .xlsx, .rtf or .csv"},
        {"table " + in, 2, "quelta-run: --to is required"},
        {"table --to " + dir.file("t.csv"), 2, "quelta-run: table needs one IN.tbl"},
    };
    for (const auto& c : cases) {
        const RunResult r = runner(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args;
        // Only the first line of the output is compared.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine) << c.args;
    }
    // No case leaves an output file: the folder still holds only its two starting files.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"plain", "t.tbl"}));
}
