// The table window's clipboard copies and exports, driven as a user drives
// them: a selection made with the mouse, columns moved in the header, the
// save dialogs answered through the scripted platform.
#include <functional>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include "editor/rtf.h"
#include "export_fixture.h"
#include "failing_write.h"
#include "fake_main_window.h"
#include "scripted_fixture.h"
#include "table/gui/TResultsForm.h"
#include "table/table_export.h"

namespace quelta::table {
namespace {

using platform::FileChoice;
using test::split;

using test::rowCells;

// What the frame and the platform show while an export runs and after it.
struct UiState {
    // Mirrors main.storeData.RFBusy, the flag that must be set while a copy or export runs and
    // clear once it ends.
    bool busy = false;
    bool spinsEnabled = true;
    bool cursor = false;
    // Text of the operation panel. The defaults (not busy, spins enabled, no busy cursor, empty
    // text) are the idle state, so comparing with UiState{} checks that an export left the frame
    // as it found it.
    QString operation;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of snapshots field by field.
    bool operator==(const UiState&) const = default;
};

// Lets gtest print a mismatched snapshot readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const UiState& s) {
    return os << "{busy " << s.busy << ", spins " << s.spinsEnabled << ", cursor " << s.cursor << ", \""
              << s.operation.toStdString() << "\"}";
}

class ResultsExportTest : public quelta::test::ScriptedTest {
protected:
    // Each test gets a shown, activated form on the fake main window, sized so that clicks land on
    // visible cells.
    ResultsExportTest() {
        w = new TResultsForm(main);
        w->FormCreate();
        w->resize(900, 500);
        w->show();
        w->FormActivate();
        // Records a snapshot every time the code under test pumps events through the platform, so
        // `during` holds one UiState per pump, in order.
        ui.onProcessEvents = [this] { during.push_back(state()); };
    }
    ~ResultsExportTest() override { delete w; }

    // Swaps in new data and rebuilds the view. Clearing `empty` and setting `Modified` makes the
    // window count as holding results.
    void load(const TableData& t) {
        w->grid() = t;
        w->gridReset();
        w->empty = false;
        w->Modified = true;
        QCoreApplication::processEvents();
    }
    // Collects the four observable pieces of frame state into one comparable value.
    UiState state() const {
        return {main.storeData.RFBusy, main.spinsEnabled, main.busyCursor, main.panels[platform::kOperationPanel]};
    }
    std::string clipboard() { return ui.clipboard()->text().toStdString(); }
    QHeaderView* columnHeader() const { return w->StringGrid1->horizontalHeader(); }
    // Moves the scrolling column shown at `from` to `to` (places from 0 after the fixed columns).
    void moveColumn(int from, int to) { columnHeader()->moveSection(from, to); }
    // A click on the cell of grid row and column, with Shift to extend the selection.
    void click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The model holds only the scrolling cells, so grid coordinates are shifted by the fixed
        // rows and columns. With 4 fixed rows and 1 fixed column, click(6, 2) hits model index (2,
        // 1).
        const TableData& t = w->grid();
        const QModelIndex index = w->StringGrid1->model().index(row - t.fixedRows, col - t.fixedCols);
        // Scrolled into view first, so that visualRect gives a point inside the viewport.
        w->StringGrid1->scrollTo(index);
        QTest::mouseClick(w->StringGrid1->viewport(), Qt::LeftButton, modifiers,
                          w->StringGrid1->visualRect(index).center());
    }

    quelta::test::FakeMainWindow main;
    TResultsForm* w;
    // Snapshots gathered by the onProcessEvents hook. Tests clear it when they want to count only
    // later pumps.
    std::vector<UiState> during;
};

// ---- Clipboard -------------------------------------------------------------

TEST_F(ResultsExportTest, CopyPutsTheSelectedBlockOnTheClipboard) {
    // namedCells fills each cell with "r<row>c<col>", so the clipboard text shows which cells were
    // copied.
    load(test::namedCells(14, 7));
    w->grid().fixedRows = 4;
    // The grid is reset again so that the view is rebuilt with 4 fixed rows before any clicking.
    w->gridReset();
    click(6, 2);
    click(7, 4, Qt::ShiftModifier);
    // Emptied first, so the expected text can only come from this copy.
    ui.clipboard()->clear();
    w->copy();
    // Two lines of three texts, one line break between them and none at the end.
    EXPECT_EQ(clipboard(), "r6c2\tr6c3\tr6c4\r\nr7c2\tr7c3\tr7c4");
    // One pump per row, with the table kept from other commands meanwhile.
    EXPECT_EQ(during, std::vector<UiState>(2, UiState{true, true, false, QString()}));
    // Besides the snapshots taken during the copy, the busy flag must also be clear once it
    // returns.
    EXPECT_FALSE(main.storeData.RFBusy);

    // Columns moved by the user: the block is the one on screen, in its order.
    moveColumn(0, 5);  // grid columns now read 0 | 2 3 4 5 6 1
    // After the move, grid column 6 is on screen just left of grid column 1. This drag therefore
    // spans two adjacent visual columns, whose grid numbers are not in order.
    click(6, 6);
    click(7, 1, Qt::ShiftModifier);
    w->copy();
    EXPECT_EQ(clipboard(), "r6c6\tr6c1\r\nr7c6\tr7c1");
    // A plain click starts a new selection, replacing the two-column block.
    click(8, 3);
    w->copy();  // a single cell
    EXPECT_EQ(clipboard(), "r8c3");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ResultsExportTest, CopyAllPutsEveryRowOnTheClipboard) {
    const TableData t = test::resultsTable14x7();
    load(t);
    // copyall ignores the selection and copies every row, the fixed ones included.
    w->copyall();
    const auto lines = split(clipboard(), "\r\n");
    ASSERT_EQ(lines.size(), 14u);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(split(lines[r], "\t"), rowCells(t, r)) << "row " << r;
    // One event pump per copied row and one progress call for the whole copy.
    EXPECT_EQ(ui.processEventsCalls, 14);
    EXPECT_EQ(main.progressCalls, 1);

    // Model column 5 is grid column 6. Moving it to visual position 0 gives the order 0 | 6 1 2 3
    // 4 5, which the next check expects.
    moveColumn(5, 0);  // the constant's column first
    w->copyall();
    EXPECT_EQ(split(split(clipboard(), "\r\n")[1], "\t"), rowCells(t, 1, {0, 6, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(main.storeData.RFBusy);
}

// ---- Files -----------------------------------------------------------------

TEST_F(ResultsExportTest, RichTextHoldsTheRowsInTheTablesFont) {
    const TableData t = test::resultsTable14x7();
    load(t);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    w->applyFont(font);
    // A name without an extension. The export writes tab1.rtf, as the later reads show.
    ui.saveAnswers.push_back(FileChoice{path("tab1"), 1});
    w->exporttotextfile();

    ASSERT_EQ(ui.saveRequests.size(), 1u);
    const auto& request = ui.saveRequests.front();
    EXPECT_EQ(request.title, "Save in rich text format");
    EXPECT_EQ(request.fileName, "Noname.rtf");
    EXPECT_EQ(platform::selectedFilter(request), "Rich text (*.rtf)");
    EXPECT_EQ(request.filters.at(1), "Rich text (*.rtf)");
    // Fourteen rows give fourteen pumps, each with the table busy, the spins disabled and the busy
    // cursor shown.
    EXPECT_EQ(during, std::vector<UiState>(14, UiState{true, false, true, "Exporting table to an RTF file..."}));
    EXPECT_EQ(state(), UiState{});
    EXPECT_EQ(main.progressCalls, 1);
    EXPECT_TRUE(ui.messages.empty());

    const std::string document = test::slurp(path("tab1.rtf").toStdString());
    EXPECT_NE(document.find("DejaVu Sans Mono"), std::string::npos);
    // RTF gives font sizes in half-points, so the 10-point font appears as \fs20.
    EXPECT_NE(document.find("\\fs20"), std::string::npos);
    ASSERT_EQ(t.rows, 14);
    test::expectRichTextRows(document, t);

    // An existing file is replaced only when the user agrees.
    const std::string before = test::slurp(path("tab1.rtf").toStdString());
    moveColumn(0, 5);
    // The .txt name still targets tab1.rtf, as the overwrite question below shows.
    ui.saveAnswers.push_back(FileChoice{path("tab1.txt"), 2});
    ui.questionAnswers.push_back(QMessageBox::No);
    w->exporttotextfile();
    EXPECT_EQ(main.overwriteQuestions, std::vector<QString>{path("tab1.rtf")});
    // Answering No leaves the earlier file untouched.
    EXPECT_EQ(test::slurp(path("tab1.rtf").toStdString()), before);
    ui.saveAnswers.push_back(FileChoice{path("tab1"), 2});
    ui.questionAnswers.push_back(QMessageBox::Ok);
    w->exporttotextfile();
    // readRtf recovers plain text with one line per row and tabs between cells. Row 1 must follow
    // the moved screen order 0 2 3 4 5 6 1.
    const auto moved = split(split(editor::readRtf(test::slurp(path("tab1.rtf").toStdString())), "\n")[1], "\t");
    EXPECT_EQ(moved, rowCells(t, 1, {0, 2, 3, 4, 5, 6, 1}));
}

TEST_F(ResultsExportTest, WorkbookHoldsEveryCell) {
    const TableData t = test::resultsTable14x7();
    load(t);
    // The suggested file name is built from the window's path with the extension swapped: run1.tbl
    // gives run1.xlsx.
    w->PathName = path("run1.tbl");
    ui.saveAnswers.push_back(FileChoice{path("out.txt"), 3});
    w->exporttoexel();
    const auto& request = ui.saveRequests.back();
    EXPECT_EQ(request.title, "Save in EXCEL format");
    EXPECT_EQ(request.fileName, path("run1.xlsx"));
    EXPECT_EQ(platform::selectedFilter(request), "MS excel (*.xlsx)");
    EXPECT_EQ(request.filters, TResultsForm::saveFilters());
    EXPECT_EQ(request.filters.at(2), "MS excel (*.xlsx)");
    EXPECT_EQ(during, std::vector<UiState>(14, UiState{true, false, true, "Exporting to an EXCEL file..."}));
    EXPECT_EQ(state(), UiState{});
    EXPECT_EQ(main.progressCalls, 1);
    EXPECT_TRUE(ui.messages.empty());

    const test::Sheet sheet = test::readSheet(path("out.xlsx").toStdString());
    // Sheet references are 1-based, so 14 rows by 7 columns span A1:G14. cellname(r + 1, c + 1)
    // applies the same shift.
    EXPECT_EQ(sheet.dimension, "A1:G14");
    ASSERT_EQ(sheet.cells.size(), 14u * 7u);
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(sheet.cells.count(cellname(r + 1, c + 1)), 1u) << r << "," << c;
    // B2 is grid row 1, column 1. It is stored as text, while G14 holds a number.
    EXPECT_EQ(sheet.cells.at("B2"), (test::SheetCell{false, "Time"}));
    EXPECT_TRUE(sheet.cells.at("G14").number);

    // Past column Z, over the earlier workbook: kept byte for byte unless the user agrees.
    const std::string earlier = test::slurp(path("out.xlsx").toStdString());
    // Thirty columns run past Z. Column 27 is AA, so r0c26 lands in AA1, and column 30 is AD,
    // giving the range A1:AD14.
    load(test::namedCells(14, 30));
    ui.saveAnswers.push_back(FileChoice{path("out.xlsx"), 3});
    ui.questionAnswers.push_back(QMessageBox::No);
    w->exporttoexel();
    EXPECT_EQ(main.overwriteQuestions, std::vector<QString>{path("out.xlsx")});
    EXPECT_EQ(test::slurp(path("out.xlsx").toStdString()), earlier);
    // A declined overwrite writes nothing, so the progress count stays at the earlier export's
    // one.
    EXPECT_EQ(main.progressCalls, 1);
    ui.saveAnswers.push_back(FileChoice{path("out.xlsx"), 3});
    ui.questionAnswers.push_back(QMessageBox::Ok);
    w->exporttoexel();
    const test::Sheet wide = test::readSheet(path("out.xlsx").toStdString());
    EXPECT_EQ(wide.dimension, "A1:AD14");
    EXPECT_EQ(wide.cells.size(), 14u * 30u);
    EXPECT_EQ(wide.cells.at("AA1"), (test::SheetCell{false, "r0c26"}));
    EXPECT_EQ(wide.cells.at("AD14"), (test::SheetCell{false, "r13c29"}));
    // One overwrite question for each of the two attempts on out.xlsx.
    EXPECT_EQ(main.overwriteQuestions.size(), 2u);
}

TEST_F(ResultsExportTest, CsvRoundTrips) {
    TableData t = test::resultsTable14x7();
    // Cells holding a comma, double quotes and non-ASCII bytes must come back unchanged after
    // parsing, so quoting and encoding are both exercised.
    t.at(4, 1) = "a,b";
    t.at(5, 2) = "say \"hi\"";
    t.at(6, 3) = "t\xE1\xBB\x87p";
    load(t);
    ui.saveAnswers.push_back(FileChoice{path("results"), 4});
    w->exporttocsv();
    const auto& request = ui.saveRequests.back();
    EXPECT_EQ(request.title, "Save in CSV format");
    EXPECT_EQ(platform::selectedFilter(request), "CSV text (*.csv)");
    EXPECT_EQ(during, std::vector<UiState>(14, UiState{true, false, true, "Exporting table to a CSV file..."}));
    EXPECT_EQ(state(), UiState{});
    EXPECT_EQ(main.progressCalls, 1);
    const auto records = test::parseCsv(test::slurp(path("results.csv").toStdString()));
    ASSERT_EQ(records.size(), 14u);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(records[r], rowCells(t, r)) << "row " << r;
}

// A file that cannot be written: the export's message, the frame cleaned up,
// no progress flash, nothing left behind.
TEST_F(ResultsExportTest, FailedExportsShowTheirMessageAndCleanUp) {
    load(test::namedCells(5, 5));
    struct Case {
        void (TResultsForm::*exportCommand)();
        int filterIndex;
        const char* message;
    };
    const Case cases[] = {
        {&TResultsForm::exporttoexel, 3, "Error while saving in EXCEL format!"},
        {&TResultsForm::exporttotextfile, 2, "Error while saving in rich text format!"},
        {&TResultsForm::exporttocsv, 4, "Error while saving in CSV format!"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        // A path inside a folder that does not exist, so the file cannot be created.
        ui.saveAnswers.push_back(FileChoice{path("missing/out"), c.filterIndex});
        // std::invoke calls the member-function pointer on *w, the same as
        // (w->*c.exportCommand)().
        std::invoke(c.exportCommand, *w);
        EXPECT_EQ(ui.messages, std::vector<QString>{c.message});
        EXPECT_EQ(state(), UiState{}) << c.message;
        // A failed export must not reach the progress call.
        EXPECT_EQ(main.progressCalls, 0) << c.message;
    }
    // No partial or temporary file is left in the test folder by any of the three failures.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});

    // A cancelled dialog does nothing at all.
    during.clear();
    for (const Case& c : cases) {
        // A nullopt answer plays a cancelled save dialog.
        ui.saveAnswers.push_back(std::nullopt);
        std::invoke(c.exportCommand, *w);
    }
    EXPECT_TRUE(during.empty());
    // The one message is what the last failing case left, since nothing is cleared here. A
    // cancelled export adds none.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.allAnswersUsed());
}

// Each export over an earlier file, under every way of failing: its message,
// the earlier file byte for byte, no temporary file left, the frame cleaned up.
TEST_F(ResultsExportTest, FailedExportsKeepTheEarlierFile) {
    // 2000 rows by 8 columns, large enough to pass the size limit in each of the three formats.
    load(test::namedCells(2000, 8));  // beyond the size limit in every form
    struct Case {
        void (TResultsForm::*exportCommand)();
        int filterIndex;
        const char* name;
        bool asksToReplace;
        const char* message;
    };
    const Case cases[] = {
        {&TResultsForm::exporttoexel, 3, "out.xlsx", true, "Error while saving in EXCEL format!"},
        {&TResultsForm::exporttotextfile, 2, "out.rtf", true, "Error while saving in rich text format!"},
        {&TResultsForm::exporttocsv, 4, "out.csv", true, "Error while saving in CSV format!"},
    };
    for (const Case& c : cases) {
        for (const auto how : quelta::test::kWriteFailures) {
            // Each FailingWrite sets up a target holding the earlier contents and makes the write
            // fail in its own way. f.message builds the expected text for that way.
            quelta::test::FailingWrite f(how, c.name, "the earlier export");
            ui.messages.clear();
            ui.saveAnswers.push_back(FileChoice{QString::fromStdString(f.target), c.filterIndex});
            // In the FileForFolder case no overwrite answer is queued, and the expected contents
            // afterwards are empty rather than the earlier text.
            if (c.asksToReplace && how != quelta::test::WriteFailure::FileForFolder)
                ui.questionAnswers.push_back(QMessageBox::Ok);
            f.run([&] { std::invoke(c.exportCommand, *w); });
            EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(f.message(c.message))})
                << c.name << ", " << describe(how);
            EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : "the earlier export")
                << c.name << ", " << describe(how);
            // The folder's entries must match those from before the run, so no temporary file is
            // left behind.
            EXPECT_EQ(f.entries(), f.entriesBefore()) << c.name << ", " << describe(how);
            EXPECT_EQ(state(), UiState{}) << c.name << ", " << describe(how);
        }
    }
    // Every queued dialog and question answer was consumed, so no case skipped or added a
    // question.
    EXPECT_TRUE(ui.allAnswersUsed());
}

}  // namespace
}  // namespace quelta::table
