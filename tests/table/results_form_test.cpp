// The table window driven through its operations, against a stand-in main
// window and the scripted platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>

#include "failing_write.h"
#include "fake_main_window.h"
#include "scripted_fixture.h"
#include "stream/value_stream.h"
#include "table/gui/TResultsForm.h"
#include "table/table_file.h"

namespace quelta::table {
namespace {

using platform::FileChoice;

class ResultsFormTest : public test::ScriptedTest {
protected:
    // Unlike the export fixture, the form is not shown. Tests that need layout or painting resize
    // and show it themselves.
    ResultsFormTest() {
        w = new TResultsForm(main);
        w->FormCreate();
        w->FormActivate();
    }
    ~ResultsFormTest() override { delete w; }

    // A results table of 14 rows and 7 columns, as a transfer leaves it.
    void fillResults() {
        w->setGridSize(14, 7);
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 7; ++c) w->setCell(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        w->gridChanged();
        w->Modified = true;
        w->empty = false;
    }
    // ASSERT_TRUE here aborts only this helper, not the calling test.
    void writeBytes(const QString& p, const std::vector<std::uint8_t>& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    QByteArray fileBytes(const QString& p) const {
        QFile f(p);
        // An unreadable file yields an empty array rather than a failure.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::FakeMainWindow main;
    TResultsForm* w;
};

TEST_F(ResultsFormTest, NewWindowIsAnEmptyThirtyByTwentyGrid) {
    EXPECT_EQ(w->windowTitle(), "Quelta - Table Child Window");
    EXPECT_EQ(w->PathName, "Noname");
    EXPECT_TRUE(w->empty);
    EXPECT_FALSE(w->saved);
    EXPECT_EQ(w->grid().rows, 30);
    EXPECT_EQ(w->grid().cols, 20);
    EXPECT_EQ(w->grid().fixedRows, 4);
    EXPECT_EQ(w->grid().fixedCols, 1);
    EXPECT_EQ(main.buttons, "spin1,spin2,copy");
    EXPECT_TRUE(main.menuCommands.value("table"));
    EXPECT_EQ(main.panels[1], "Row count: 30");
    EXPECT_EQ(main.panels[2], "Column count: 20");
    // The empty flag blocks the save before any dialog is requested.
    w->SaveAs();  // an empty table is not saved
    EXPECT_TRUE(ui.saveRequests.empty());
    // Deactivation withdraws the table's menu commands and blanks its status panels.
    w->FormDeactivate();
    EXPECT_FALSE(main.menuCommands.value("table"));
    EXPECT_EQ(main.panels[1], "");
}

TEST_F(ResultsFormTest, NumberedGridShowsRowAndColumnIndexes) {
    // Row 0 takes column indexes and column 0 takes row indexes. Other cells stay empty, as (5, 5)
    // shows.
    w->numberCells();
    EXPECT_EQ(w->cell(0, 0), "0");
    EXPECT_EQ(w->cell(0, 19), "19");
    EXPECT_EQ(w->cell(29, 0), "29");
    EXPECT_EQ(w->cell(5, 5), "");
}

TEST_F(ResultsFormTest, SavedTableIsStoredCellForCell) {
    fillResults();
    // A modified table adds the save button, which a successful save removes again.
    w->Toolbarmanagement();
    EXPECT_EQ(main.buttons, "spin1,spin2,copy,save");
    w->PathName = path("run1");
    // Save on a path without an extension writes run1.tbl and adopts that as the path.
    w->Save();
    EXPECT_EQ(w->PathName, path("run1.tbl"));
    EXPECT_EQ(w->windowTitle(), "Table child window - run1.tbl");
    EXPECT_FALSE(w->Modified);
    EXPECT_TRUE(w->saved);
    EXPECT_EQ(main.buttons, "spin1,spin2,copy");
    EXPECT_EQ(main.progressCalls, 1);
    EXPECT_FALSE(main.storeData.RFBusy);
    EXPECT_TRUE(main.spinsEnabled);
    EXPECT_FALSE(main.busyCursor);
    EXPECT_EQ(main.panels[3], "");

    // Four Integers 14, 7, 4, 1 and then 98 Strings.
    const QByteArray raw = fileBytes(path("run1.tbl"));
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    stream::ValueReader r(bytes);
    EXPECT_EQ(r.readInteger(), 14);
    EXPECT_EQ(r.readInteger(), 7);
    EXPECT_EQ(r.readInteger(), 4);
    EXPECT_EQ(r.readInteger(), 1);
    for (int i = 0; i < 98; ++i) EXPECT_EQ(r.readString(), "r" + std::to_string(i / 7) + "c" + std::to_string(i % 7));
    // Nothing may follow the last cell.
    EXPECT_TRUE(r.atEnd());

    // A second window opening the file must get an equal grid and the saved, unmodified state.
    TResultsForm other(main);
    other.FormCreate();
    other.Open(path("run1.tbl"));
    EXPECT_EQ(other.grid(), w->grid());
    EXPECT_EQ(other.windowTitle(), "Table child window - run1.tbl");
    EXPECT_FALSE(other.Modified);
    EXPECT_TRUE(other.saved);
    EXPECT_FALSE(other.empty);
}

TEST_F(ResultsFormTest, TableFileNamesGetTheirExtension) {
    struct Case {
        const char* path;
        bool saveAs;
        const char* written;
    } cases[] = {{"a", false, "a.tbl"}, {"b.TBL", false, "b.TBL"}, {"c.txt", false, "c.txt.tbl"},
                 {"out.txt", true, "out.tbl"}, {"plain", true, "plain.tbl"}};
    for (const auto& c : cases) {
        // Refilled on every pass so that each save starts from a modified table.
        fillResults();
        w->saved = false;
        if (c.saveAs) {
            ui.saveAnswers.push_back(FileChoice{path(c.path), 2});
            w->SaveAs();
            EXPECT_EQ(platform::selectedFilter(ui.saveRequests.back()), "Quelta table (*.tbl)");
            EXPECT_EQ(ui.saveRequests.back().title, "Save file");
        } else {
            w->PathName = path(c.path);
            w->Save();
        }
        EXPECT_EQ(w->PathName, path(c.written)) << c.path;
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.written;
    }
}

TEST_F(ResultsFormTest, DeclinedOverwriteSavesNothing) {
    writeBytes(path("busy.tbl"), {1, 2, 3});
    fillResults();
    ui.saveAnswers.push_back(FileChoice{path("busy.tbl"), 1});
    ui.questionAnswers.push_back(QMessageBox::No);
    // The path is still "Noname", so Save falls through to Save as. The No answer to the overwrite
    // question must cancel the save.
    w->Save();  // "Noname": Save as
    EXPECT_EQ(fileBytes(path("busy.tbl")), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(w->PathName, "Noname");
    EXPECT_TRUE(w->Modified);
    EXPECT_FALSE(main.storeData.RFBusy);
}

TEST_F(ResultsFormTest, DamagedFilesFailToOpen) {
    // Writes the four header Integers. It adds one "x" per cell only for small, positive cell
    // counts, so huge or negative headers come with no cells at all.
    auto header = [](std::int32_t rows, std::int32_t cols, std::int32_t fr, std::int32_t fc) {
        stream::ValueWriter v;
        v.writeInteger(rows);
        v.writeInteger(cols);
        v.writeInteger(fr);
        v.writeInteger(fc);
        // The product is computed in 64 bits. 2000000000 squared would overflow int32.
        const std::int64_t cells = std::int64_t{rows} * cols;
        for (std::int64_t i = 0; i < cells && cells < 100; ++i) v.writeString("x");
        return v.take();
    };
    const std::vector<std::vector<std::uint8_t>> damaged = {
        header(4, 3, 4, 1),  // fixed rows not below the rows
        header(5, 3, 1, 3),  // fixed columns not below the columns
        header(-1, 3, 0, 0),
        header(2000000000, 2000000000, 1, 1),  // a huge table promised by a tiny file
        {},
        {4, 1, 0, 0, 0},  // a wrong tag
    };
    int n = 0;
    for (const auto& bytes : damaged) {
        const QString p = path(QStringLiteral("bad%1.tbl").arg(n++));
        writeBytes(p, bytes);
        // Reset on every pass so that each file must raise openError by itself.
        main.openError = false;
        ui.messages.clear();
        w->Open(p);
        EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"}) << n;
        EXPECT_TRUE(main.openError) << n;
        EXPECT_FALSE(main.storeData.RFBusy);
        EXPECT_TRUE(main.spinsEnabled);
        EXPECT_EQ(main.panels[3], "");
    }
}

TEST_F(ResultsFormTest, CellsReadBeforeAFailureStay) {
    stream::ValueWriter v;
    // Header: 6 rows, 2 columns, 1 fixed row, 0 fixed columns.
    for (int i : {6, 2, 1, 0}) v.writeInteger(i);
    // Seven strings fill rows 0 to 2 (six cells) and then row 3, column 0, with "c6".
    for (int i = 0; i < 7; ++i) v.writeString("c" + std::to_string(i));
    v.writeInteger(5);  // a wrong tag in the middle of the cells
    for (int i = 0; i < 4; ++i) v.writeString("tail");
    writeBytes(path("cut.tbl"), v.take());
    w->Open(path("cut.tbl"));
    EXPECT_TRUE(main.openError);
    // The cells read before the bad tag are kept, and the next cell stays empty.
    EXPECT_EQ(w->cell(3, 0), "c6");
    EXPECT_EQ(w->cell(3, 1), "");
    // A failed open does not take over the file's path.
    EXPECT_EQ(w->PathName, "Noname");
}

// The save question: Yes and a cancelled name dialog keeps the window open.
TEST_F(ResultsFormTest, ClosingUnsavedResultsAsks) {
    // An unmodified window closes without asking.
    EXPECT_TRUE(w->CheckSaveFile());  // not modified: no question
    fillResults();
    ui.questionAnswers.push_back(QMessageBox::Yes);
    // Yes followed by a cancelled name dialog counts as not saved, so closing is refused.
    ui.saveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(w->CheckSaveFile());
    ui.questionAnswers.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(w->CheckSaveFile());
    ui.questionAnswers.push_back(QMessageBox::No);
    EXPECT_TRUE(w->CheckSaveFile());
    ui.questionAnswers.push_back(QMessageBox::Yes);
    ui.saveAnswers.push_back(FileChoice{path("closing"), 1});
    EXPECT_TRUE(w->CheckSaveFile());
    EXPECT_TRUE(QFile::exists(path("closing.tbl")));
    EXPECT_EQ(main.yesNoCancelQuestions.front(), "Save file?");
}

// A save that fails reports, keeps the flags and the earlier file byte for
// byte, however the write fails.
TEST_F(ResultsFormTest, FailedSaveKeepsTheEarlierFile) {
    // Only column 1 is filled, but the 500 by 20 size alone passes the limit.
    w->setGridSize(500, 20);  // beyond the size limit
    for (int r = 0; r < 500; ++r) w->setCell(r, 1, QStringLiteral("value %1").arg(r));
    w->empty = false;
    for (const auto how : test::kWriteFailures) {
        test::FailingWrite f(how, "keep.tbl", "the earlier table");
        w->PathName = QString::fromStdString(f.target);
        // The flags are reset on every pass so each failure is checked against an unsaved table.
        w->Modified = true;
        w->saved = false;
        ui.messages.clear();
        f.run([&] { w->Save(); });
        EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(f.message("Error while saving file!"))})
            << describe(how);
        EXPECT_EQ(f.contents(), how == test::WriteFailure::FileForFolder ? "" : "the earlier table") << describe(how);
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
        EXPECT_TRUE(w->Modified) << describe(how);
        EXPECT_FALSE(w->saved) << describe(how);
        EXPECT_FALSE(main.storeData.RFBusy) << describe(how);
        EXPECT_TRUE(main.spinsEnabled) << describe(how);
    }
}

TEST_F(ResultsFormTest, SizeSpinsSetRowHeightAndColumnWidth) {
    struct Case {
        int spin, value, remembered, size;
    } cases[] = {{1, 10, 10, 34}, {1, 50, 30, 54}, {1, -5, 0, 24}, {2, 10, 10, 100}, {2, 900, 800, 890}, {2, -1, 0, 90}};
    for (const auto& c : cases) {
        w->spinChanged(c.spin, c.value);
        if (c.spin == 1) {
            EXPECT_EQ(w->lastspinv, c.remembered);
            EXPECT_EQ(w->StringGrid1->defaultRowHeight(), c.size);
        } else {
            EXPECT_EQ(w->lastspinh, c.remembered);
            EXPECT_EQ(w->StringGrid1->defaultColWidth(), c.size);
            EXPECT_EQ(w->StringGrid1->colWidth(0), c.size);  // the fixed column too
        }
    }
    // The last cases left both remembered values at 0, which activation copies back into the
    // spins.
    w->FormActivate();  // the window's values go back into the spins
    EXPECT_EQ(main.spins[1], 0);
    EXPECT_EQ(main.spins[2], 0);
}

// A results table of 100,000 rows opens at once and its header rows and row
// labels stay in view while the values scroll.
TEST_F(ResultsFormTest, LargeTableKeepsItsFixedCellsInView) {
    TableData big;
    // 100004 rows, 4 of them fixed, leave exactly 100000 scrolling rows in the model. The 6
    // columns, 1 of them fixed, leave 5 model columns.
    big.resize(100004, 6);
    big.fixedRows = 4;
    big.fixedCols = 1;
    for (int c = 0; c < 6; ++c) big.at(1, c) = "name" + std::to_string(c);
    for (int r = 4; r < big.rows; ++r) {
        big.at(r, 0) = std::to_string(r - 3);
        big.at(r, 2) = std::to_string(r * 0.5);
    }
    writeTableFile(path("big.tbl").toStdString(), big);
    w->resize(600, 400);
    w->show();
    w->Open(path("big.tbl"));
    ASSERT_TRUE(ui.messages.empty());
    ResultsGrid* g = w->StringGrid1;
    EXPECT_EQ(g->model().rowCount(), 100000);
    EXPECT_EQ(g->model().columnCount(), 5);
    // Model index (0, 1) is grid row 4, column 2, which holds std::to_string(4 * 0.5).
    EXPECT_EQ(g->model().index(0, 1).data().toString(), QString::fromStdString(std::to_string(4 * 0.5)));

    g->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(g->verticalScrollBar()->value(), g->verticalScrollBar()->maximum());
    EXPECT_TRUE(g->horizontalHeader()->isVisible());
    // The horizontal header carries the 4 fixed rows, and the vertical header carries fixed column
    // 0 at its width.
    EXPECT_EQ(g->horizontalHeader()->height(), 4 * g->defaultRowHeight());
    EXPECT_TRUE(g->verticalHeader()->isVisible());
    EXPECT_EQ(g->verticalHeader()->width(), g->colWidth(0));
    // The header rows are painted at the top of the grid: grey fixed cells.
    const QImage shot = w->grab().toImage();
    const QPoint inHeader = g->horizontalHeader()->mapTo(w, QPoint(5, 5));
    // A point inside the header must be painted in the fixed cells' grey.
    EXPECT_EQ(shot.pixelColor(inHeader), QColor(0xE8, 0xE8, 0xE8));
}

// Header texts cut by their column read whole in a tool tip, and a
// double-click on a column's edge fits the column to them.
TEST_F(ResultsFormTest, CutHeadersShowInToolTipsAndColumnsFitTheirTexts) {
    const QString longName = QStringLiteral("changerateof_population_of_the_region");
    w->setGridSize(8, 4);
    w->setCell(1, 0, QStringLiteral("Calculation step"));
    w->setCell(1, 2, longName);
    w->setCell(2, 2, QStringLiteral("births-deaths"));
    w->setCell(5, 2, QStringLiteral("12"));
    w->gridChanged();
    w->resize(700, 400);
    w->show();
    QApplication::processEvents();
    ResultsGrid* g = w->StringGrid1;
    QHeaderView* header = g->horizontalHeader();
    const QFontMetrics fm(g->font());
    // The precondition is checked first: if the text already fit, neither the tool tip nor the
    // fitting below would be exercised.
    ASSERT_LT(g->colWidth(2), fm.horizontalAdvance(longName)) << "the name is cut at first";

    // Grid column 2 is the second scrolling column: section 1 of the header, row 1 of its fixed rows.
    const int x = header->sectionViewportPosition(1) + 10;
    const int rowHeight = g->defaultRowHeight();
    // Hides any earlier tip, sends a tool-tip help event at the point, and returns the tip's text,
    // or an empty string if none is shown.
    auto tipAt = [](QWidget* on, const QPoint& at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, on->mapToGlobal(at));
        QApplication::sendEvent(on, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The middle of the second header band is fixed row 1, and the third band is fixed row 2.
    EXPECT_EQ(tipAt(header->viewport(), QPoint(x, rowHeight + rowHeight / 2)), longName);
    EXPECT_EQ(tipAt(header->viewport(), QPoint(x, 2 * rowHeight + rowHeight / 2)), "births-deaths");
    // The corner button stands for the fixed column's header cells. Its tip shows row 1 of grid
    // column 0.
    auto* corner = g->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(tipAt(corner, QPoint(5, rowHeight + rowHeight / 2)), "Calculation step");

    // The last pixel of the section, where a double-click fits the column to its widest header
    // text.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge, rowHeight / 2));
    EXPECT_GE(g->colWidth(2), fm.horizontalAdvance(longName));
    QTest::mouseDClick(corner, Qt::LeftButton, {}, QPoint(g->colWidth(0) - 1, rowHeight / 2));
    EXPECT_GE(g->colWidth(0), fm.horizontalAdvance(QStringLiteral("Calculation step")));
}

TEST_F(ResultsFormTest, FontAndColourReachTheGrid) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(15);
    w->applyFont(f);
    EXPECT_EQ(w->StringGrid1->font().pointSize(), 15);
    w->applyColor(Qt::red);
    // The colour reaches the model's foreground role, so cell text is drawn in it.
    EXPECT_EQ(w->StringGrid1->model().index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(ResultsFormTest, PrintsTheWindowImage) {
    w->resize(300, 200);
    // The print dialog's scripted answer sends output to a PDF file, which must not be empty.
    ui.printAnswers.push_back(path("table.pdf"));
    w->printform();
    EXPECT_GT(QFileInfo(path("table.pdf")).size(), 0);
}

}  // namespace
}  // namespace quelta::table
