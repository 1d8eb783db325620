// The routing of the frame's commands to the active child window: Open, the
// create commands, Save, edit commands, Find and Replace, Font, Colour, Print,
// Help and closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTextBrowser>

#include "controls.h"
#include "scheme/scheme.h"
#include "shell/browser_pane.h"
#include "shell/find_dialog.h"
#include "shell_fixture.h"

namespace quelta::shell {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;
using test::ShellTest;

// Each Open is answered with a cancel, so only the recorded request is checked: the preselected
// filter follows the active child window's kind, and with no child window open it falls back to
// all file types.
TEST_F(ShellTest, OpenPreselectsTheTypeOfTheActiveWindow) {
    ui.openAnswers.push_back(std::nullopt);
    w->openbuttonclick();
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "All file types (*.*)");
    EXPECT_EQ(ui.openRequests.back().title, "Open file");
    EXPECT_EQ(ui.openRequests.back().filters, w->openFilters());
    test::trigger(*w, "newtextwindow");
    ui.openAnswers.push_back(std::nullopt);
    w->openbuttonclick();
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Plain text all (*.ptm; *.txt)");
    test::trigger(*w, "newtablewindow");
    ui.openAnswers.push_back(std::nullopt);
    w->openbuttonclick();
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta table (*.tbl)");
}

// A table file opens into the active table window, or a new one when a text
// window is active; the Open command keeps its last file name.
TEST_F(ShellTest, OpenFindsTheWindowOfTheFilesKind) {
    // A 6 by 3 table with 4 fixed rows and 1 fixed column; its one filled cell at (5,2) lies past
    // the fixed part, so reading it back shows the file's content reached the window.
    table::TableData t;
    t.resize(6, 3);
    t.fixedRows = 4;
    t.fixedCols = 1;
    t.at(5, 2) = "cell";
    table::writeTableFile(path("t.tbl").toStdString(), t);
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());

    // With a table window active, opening a .tbl reuses that window instead of adding one, so the
    // count stays at 1.
    test::trigger(*w, "newtablewindow");
    ui.openAnswers.push_back(FileChoice{path("t.tbl"), 3});
    w->openbuttonclick();
    ASSERT_EQ(w->childWindows().size(), 1);  // replaced in place
    EXPECT_EQ(windowsOf<table::TResultsForm>().front()->cell(5, 2), "cell");

    // A text window is active now, so the table file needs a new table window: one text window
    // plus two table windows.
    test::trigger(*w, "newtextwindow");
    ui.openAnswers.push_back(FileChoice{path("t.tbl"), 3});
    w->openbuttonclick();
    EXPECT_EQ(ui.openRequests.back().fileName, path("t.tbl"));  // the last name is offered again
    EXPECT_EQ(windowsOf<table::TResultsForm>().size(), 2);

    // A text model into the active text window.
    test::trigger(*w, "newtextwindow");
    // The .ptm goes into the text window just made, which is the active one, so the text window
    // count stays at two and the newer window takes the file.
    ui.openAnswers.push_back(FileChoice{model, 8});
    w->openbuttonclick();
    EXPECT_EQ(windowsOf<editor::TEditForm>().size(), 2);
    EXPECT_EQ(windowsOf<editor::TEditForm>().back()->PathName, model);

    // A scheme into a new scheme window while a text window is active.
    ASSERT_TRUE(scheme::Scheme().save(path("s.vec").toStdString(), {}).ok);
    // An empty scheme saved to s.vec gets a new scheme window while a text window is active,
    // bringing the count to five: two text, two table, one scheme.
    ui.openAnswers.push_back(FileChoice{path("s.vec"), 1});
    w->openbuttonclick();
    ASSERT_EQ(w->childWindows().size(), 5);
    EXPECT_EQ(w->childWindows().back()->kind(), "scheme");
    EXPECT_TRUE(ui.messages.empty());
}

// Unknown kinds show in the browser pane once every child window has closed.
TEST_F(ShellTest, OtherFilesShowInTheBrowserPane) {
    // No child window takes RTF, so Open sends it to the browser pane, which first needs every
    // child window closed.
    QFile rtf(path("doc.rtf"));
    rtf.open(QIODevice::WriteOnly);
    rtf.write("{\\rtf1 shown in the pane}");
    rtf.close();
    test::trigger(*w, "newtextwindow");
    windowsOf<editor::TEditForm>().front()->RichEdit1->setPlainText("unsaved");
    windowsOf<editor::TEditForm>().front()->RichEdit1->document()->setModified(true);

    auto* pane = test::control<shell::BrowserPane>(*w, "WebBrowser1");
    ui.openAnswers.push_back(FileChoice{path("doc.rtf"), 11});
    // The text is marked modified, so closing its window asks first; Cancel keeps it open, the
    // pane refuses the file with a message and loads nothing.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));  // keep the text
    w->openbuttonclick();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Please close all the child windows and reopen!"});
    EXPECT_FALSE(pane->hasDocument());

    // Answering No discards the unsaved text, the window closes and the pane loads the RTF,
    // showing its plain text.
    ui.openAnswers.push_back(FileChoice{path("doc.rtf"), 11});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    w->openbuttonclick();
    EXPECT_TRUE(w->childWindows().isEmpty());
    EXPECT_EQ(pane->currentFile(), path("doc.rtf"));
    EXPECT_EQ(pane->textView()->toPlainText(), "shown in the pane");
    EXPECT_TRUE(pane->isVisible());  // on screen, in place of the child windows' area
    // The central widget is a stack holding the MDI area and the pane; the pane shows by becoming
    // the current page, and a new child window switches the stack back to the MDI area.
    auto* client = qobject_cast<QStackedWidget*>(w->centralWidget());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->currentWidget(), pane);
    test::trigger(*w, "newtextwindow");  // a child window hides the pane
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(client->currentWidget(), test::control<QMdiArea>(*w, "mdiArea"));
}

// The PDF printed from the frame with no child window is opened again; the pane shows it in a
// QPdfView rather than its text view.
TEST_F(ShellTest, PdfDocumentsShowInTheBrowserPane) {
    ui.printAnswers.push_back(path("frame.pdf"));
    w->printbuttonclick();
    ui.openAnswers.push_back(FileChoice{path("frame.pdf"), 12});
    w->openbuttonclick();
    EXPECT_EQ(test::control<shell::BrowserPane>(*w, "WebBrowser1")->currentFile(), path("frame.pdf"));
    EXPECT_TRUE(test::control<shell::BrowserPane>(*w, "WebBrowser1")->currentWidget()->inherits("QPdfView"));
    EXPECT_TRUE(ui.messages.empty());
}

// A .tbl without table content makes the create-and-open command report an error; the window it
// made goes away only once posted events are sent, hence the sendPostedEvents call before
// counting.
TEST_F(ShellTest, CreateOpenClosesAWindowWhoseFileFailed) {
    QFile bad(path("bad.tbl"));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a table");
    bad.close();
    ui.openAnswers.push_back(FileChoice{path("bad.tbl"), 3});
    test::trigger(*w, "newopentablewindow");
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w->childWindows().isEmpty());
    EXPECT_EQ(ui.openRequests.back().fileName, "");  // the create commands clear the name

    // Cancelling the text create-and-open command's dialog leaves no window, and that dialog
    // preselects the plain text model type.
    ui.openAnswers.push_back(std::nullopt);
    test::trigger(*w, "newopentextwindow");
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta plain text model (*.ptm)");
    EXPECT_TRUE(w->childWindows().isEmpty());
}

// Each edit command acts on the active text window's editor, and the order matters: Copy fills the
// clipboard before Delete empties the editor, Undo brings the text back, and Paste inserts the
// copied text at the cursor, doubling it.
TEST_F(ShellTest, EditCommandsReachTheActiveTextWindow) {
    test::trigger(*w, "newtextwindow");
    auto* text = windowsOf<editor::TEditForm>().front();
    text->RichEdit1->setPlainText("alpha beta");
    w->selectallbuttonclick();
    EXPECT_EQ(text->RichEdit1->textCursor().selectedText(), "alpha beta");
    w->copybuttonclick();
    EXPECT_EQ(ui.clipboard()->text(), "alpha beta");
    w->deletebuttonclick();
    EXPECT_EQ(text->RichEdit1->toPlainText(), "");
    w->undobuttonclick();
    EXPECT_EQ(text->RichEdit1->toPlainText(), "alpha beta");
    w->pastebuttonclick();
    EXPECT_EQ(text->RichEdit1->toPlainText(), "alpha betaalpha beta");
    // Clear empties the editor through an edit the document counts as a modification.
    w->clearbuttonclick();
    EXPECT_EQ(text->RichEdit1->toPlainText(), "");
    EXPECT_TRUE(text->RichEdit1->document()->isModified());

    // Find and Replace through the frame's dialogs.
    text->RichEdit1->setPlainText("x+y+x");
    // The Find dialog opens at (200,300); finding "y" in "x+y+x" records its offset, 2, in
    // FoundAt.
    w->findbuttonclick();
    EXPECT_TRUE(w->FindDialog1->isVisible());
    EXPECT_EQ(w->FindDialog1->pos(), QPoint(200, 300));
    w->FindDialog1->FindText->setText("y");
    w->FindDialog1->FindNextButton->click();
    EXPECT_EQ(text->FoundAt, 2);
    // Replace All from the start turns both x into z; the one message left is a not-found report
    // for x.
    w->replacebuttonclick();
    text->RichEdit1->moveCursor(QTextCursor::Start);  // Replace All goes downwards from the selection
    w->ReplaceDialog1->FindText->setText("x");
    w->ReplaceDialog1->ReplaceText->setText("z");
    w->ReplaceDialog1->ReplaceAllButton->click();
    EXPECT_EQ(text->RichEdit1->toPlainText(), "z+y+z");
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not find string: x"});
}

// With no child window the chosen font goes to the whole application: the menu and message box
// fonts and the frame itself.
TEST_F(ShellTest, FontGoesToTheActiveWindowOrTheWholeApplication) {
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(14);
    ui.fontAnswers.push_back(chosen);
    w->fontbuttonclick();
    EXPECT_EQ(QApplication::font("QMenu").family(), "DejaVu Sans Mono");
    EXPECT_EQ(QApplication::font("QMessageBox").pointSize(), 14);
    EXPECT_EQ(w->font().family(), "DejaVu Sans Mono");

    // With a text window active the font reaches only its editor; the application's menu font
    // keeps the earlier choice.
    test::trigger(*w, "newtextwindow");
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSize(11);
    ui.fontAnswers.push_back(serif);
    w->fontbuttonclick();
    EXPECT_EQ(windowsOf<editor::TEditForm>().front()->RichEdit1->font().family(), "DejaVu Serif");
    EXPECT_EQ(QApplication::font("QMenu").family(), "DejaVu Sans Mono");

    test::trigger(*w, "newtablewindow");
    // A cancelled font dialog changes nothing, so the next choice still reaches the active table
    // window's grid.
    ui.fontAnswers.push_back(std::nullopt);  // cancelled
    w->fontbuttonclick();
    ui.fontAnswers.push_back(serif);
    w->fontbuttonclick();
    EXPECT_EQ(windowsOf<table::TResultsForm>().front()->StringGrid1->font().family(), "DejaVu Serif");
    // Application fonts are process-wide, so the ones set above are reset before the next test
    // runs.
    QApplication::setFont(QFont(), "QMenu");
    QApplication::setFont(QFont(), "QMessageBox");
}

// With no child window the colour paints the MDI area's background and becomes the drawing colour.
TEST_F(ShellTest, ColourChangesTheFrameOrOnlyTheTableText) {
    ui.colorAnswers.push_back(QColor(Qt::darkCyan));
    w->colorbuttonclick();
    EXPECT_EQ(test::control<QMdiArea>(*w, "mdiArea")->background().color(), QColor(Qt::darkCyan));
    EXPECT_EQ(w->drawingColor(), QColor(Qt::darkCyan));

    // With a table window active only the grid's text colour changes; the background keeps dark
    // cyan, while the drawing colour still follows the new choice.
    test::trigger(*w, "newtablewindow");
    ui.colorAnswers.push_back(QColor(Qt::red));
    w->colorbuttonclick();
    auto* t = windowsOf<table::TResultsForm>().front();
    EXPECT_EQ(t->StringGrid1->textColor(), QColor(Qt::red));
    EXPECT_EQ(test::control<QMdiArea>(*w, "mdiArea")->background().color(), QColor(Qt::darkCyan));
    EXPECT_EQ(w->drawingColor(), QColor(Qt::red));
}

// A help page is written into the test folder's help directory; Contents asks to close the child
// windows before the pane can show it.
TEST_F(ShellTest, HelpContentClosesTheChildWindowsToShowTheHelp) {
    QDir(dir.path()).mkpath("help");
    QFile help(path("help/index.html"));
    help.open(QIODevice::WriteOnly);
    help.write("<html><body><h1>Quelta Studio help</h1></body></html>");
    help.close();

    test::trigger(*w, "newtextwindow");
    auto* text = windowsOf<editor::TEditForm>().front();
    text->RichEdit1->setPlainText("unsaved");
    text->RichEdit1->document()->setModified(true);
    test::trigger(*w, "newtablewindow");
    // Cancel on the unsaved text keeps that window while the table window closes; the pane loads
    // the help file but stays behind the MDI area while a window is open.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    w->Contents1Click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->childWindows().size(), 1);  // the text window stays
    EXPECT_EQ(test::control<shell::BrowserPane>(*w, "WebBrowser1")->currentFile(), w->helpDocumentPath());
    auto* client = qobject_cast<QStackedWidget*>(w->centralWidget());
    EXPECT_EQ(client->currentWidget(), test::control<QMdiArea>(*w, "mdiArea"));  // hidden while a window is open

    // No discards the text, every window closes and the pane comes to the front showing the help
    // page.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    w->Contents1Click();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w->childWindows().isEmpty());
    EXPECT_EQ(client->currentWidget(), test::control<shell::BrowserPane>(*w, "WebBrowser1"));
    EXPECT_TRUE(test::control<shell::BrowserPane>(*w, "WebBrowser1")->textView()->toPlainText().contains("Quelta Studio help"));
}

// Cancel on "Save file?" keeps the frame open; Yes then saves through the save dialog, which adds
// .ptm to the chosen name "kept", and the frame closes.
TEST_F(ShellTest, ClosingTheFrameAsksAboutUnsavedWork) {
    test::trigger(*w, "newtextwindow");
    auto* text = windowsOf<editor::TEditForm>().front();
    text->RichEdit1->setPlainText("unsaved");
    text->RichEdit1->document()->setModified(true);
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    w->exit2click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->CoKhongThoibo->Question->text(), "Save file?");

    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Yes")));
    ui.saveAnswers.push_back(FileChoice{path("kept"), 1});
    w->exit2click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QFile::exists(path("kept.ptm")));
}

// Print goes to the frame with no child window, then to the active table window, each writing a
// non-empty PDF; printer setup answered with a cancel uses up the last scripted answer.
TEST_F(ShellTest, PrintGoesToTheActiveWindowOrPrintsTheFrame) {
    ui.printAnswers.push_back(path("frame.pdf"));
    w->printbuttonclick();
    EXPECT_GT(QFileInfo(path("frame.pdf")).size(), 0);
    test::trigger(*w, "newtablewindow");
    ui.printAnswers.push_back(path("table.pdf"));
    w->printbuttonclick();
    EXPECT_GT(QFileInfo(path("table.pdf")).size(), 0);
    ui.printAnswers.push_back(std::nullopt);
    w->printersetupbuttonclick();
    EXPECT_TRUE(ui.allAnswersUsed());
}

// The table menu items follow the active window's kind: enabled for a table window, disabled once
// a text window is on top.
TEST_F(ShellTest, TableMenuItemsFollowTheActiveTableWindow) {
    test::trigger(*w, "newtablewindow");
    EXPECT_TRUE(test::action(*w, "exporttotext")->isEnabled());
    EXPECT_TRUE(test::action(*w, "saotoanbo")->isEnabled());
    test::trigger(*w, "newtextwindow");
    EXPECT_FALSE(test::action(*w, "exporttotext")->isEnabled());
    EXPECT_FALSE(test::action(*w, "Exporttoexcel")->isEnabled());
    // subWindowList defaults to creation order, so front() is the table window; activating it
    // enables the items again and the status bar shows its 30 rows.
    test::control<QMdiArea>(*w, "mdiArea")->setActiveSubWindow(test::control<QMdiArea>(*w, "mdiArea")->subWindowList().front());
    EXPECT_TRUE(test::action(*w, "Exporttoexcel")->isEnabled());
    EXPECT_EQ(w->statusText(1), "Row count: 30");
    // Closing the active table window finishes only once posted events are sent, after which Copy
    // All is disabled again.
    w->close2click();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(test::action(*w, "saotoanbo")->isEnabled());
}

// The Table menu's exports and the Copy button reach the active table window;
// Copy All to Clipboard works even while the program is busy.
TEST_F(ShellTest, TableCommandsExportTheActiveTable) {
    test::trigger(*w, "newtablewindow");  // numbered: 30 rows, 20 columns
    struct Case {
        const char* command;  // the Table menu's item
        const char* file;
    };
    // Each export is answered with the bare name "t", and the file appears with that export's own
    // extension, so the command adds it.
    const Case cases[] = {{"exporttotext", "t.rtf"}, {"Exporttoexcel", "t.xlsx"}, {"exporttocsv", "t.csv"}};
    for (const Case& c : cases) {
        ui.saveAnswers.push_back(FileChoice{path("t"), 1});
        test::trigger(*w, c.command);
        EXPECT_GT(QFileInfo(path(c.file)).size(), 0) << c.file;
    }
    // The first CSV line is row 0 of the numbered table, the column numbers 0 to 19, ended with CR
    // LF.
    QFile csv(path("t.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readLine(), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\r\n");
    csv.close();

    // Every export over an earlier file asks "Đã có tệp: ..."; "Không" keeps it byte for byte.
    auto bytes = [this](const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Changing a cell makes a second export differ from the first, so unchanged bytes prove the
    // answer "Không" kept each file.
    windowsOf<table::TResultsForm>().front()->setCell(5, 5, QStringLiteral("changed"));
    for (const Case& c : cases) {
        const QByteArray earlier = bytes(c.file);
        ui.saveAnswers.push_back(FileChoice{path("t"), 1});
        ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Không")));
        test::trigger(*w, c.command);
        // The question comes from the TCoKhong dialog, whose name field holds the file's full path
        // with native separators.
        EXPECT_EQ(ui.dialogsShown.back(), "TCoKhong") << c.file;
        EXPECT_EQ(w->CoKhong->edit_ten->text(), QDir::toNativeSeparators(path(c.file)));
        EXPECT_EQ(bytes(c.file), earlier) << c.file;
    }

    auto* table = windowsOf<table::TResultsForm>().front();
    table->setCell(4, 1, QStringLiteral("first"));
    w->copybuttonclick();  // no cell chosen yet: the first cell below and right of the fixed ones
    EXPECT_EQ(ui.clipboard()->text(), "first");
    // With RFBusy set, Copy All to Clipboard still runs: 30 rows joined by CR LF split into
    // exactly 30 parts, so no separator follows the last row; the flag is left set.
    w->store_.RFBusy = true;
    test::trigger(*w, "saotoanbo");
    EXPECT_EQ(ui.clipboard()->text().split(QStringLiteral("\r\n")).size(), 30);
    EXPECT_TRUE(w->store_.RFBusy);
    w->store_.RFBusy = false;

    // Another kind of window: the table commands do nothing.
    test::trigger(*w, "newtextwindow");
    // With a text window active none of the exports asks for a file, so the save request count
    // does not change.
    const auto requests = ui.saveRequests.size();
    for (const Case& c : cases) test::trigger(*w, c.command);
    EXPECT_EQ(ui.saveRequests.size(), requests);
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
}

// New windows of every kind get a useful size inside the visible frame, and
// Cascade gives them that size back.
TEST_F(ShellTest, ChildWindowsOpenAtAUsefulSizeInsideTheFrame) {
    // Resizing and then processing events gives the MDI viewport its final size before its
    // rectangle is taken.
    w->resize(1280, 800);
    QCoreApplication::processEvents();
    const QRect area = test::control<QMdiArea>(*w, "mdiArea")->viewport()->rect();
    test::trigger(*w, "newtextwindow");
    test::trigger(*w, "newtablewindow");
    test::trigger(*w, "NewSchemaWindow");
    test::trigger(*w, "newgraphwindow");
    // Each of the four windows must lie wholly inside the viewport and be at least half its width
    // and height; checked after opening and again after Cascade.
    auto check = [&](const char* when) {
        const auto subs = test::control<QMdiArea>(*w, "mdiArea")->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(subs.size(), 4) << when;
        for (QMdiSubWindow* sub : subs) {
            const QString name = sub->widget()->metaObject()->className();
            EXPECT_TRUE(area.contains(sub->geometry())) << when << " " << name.toStdString();
            EXPECT_GE(sub->width(), area.width() / 2) << when << " " << name.toStdString();
            EXPECT_GE(sub->height(), area.height() / 2) << when << " " << name.toStdString();
        }
    };
    check("opened");
    w->cascade2click();
    check("cascaded");
}

TEST_F(ShellTest, ChildWindowArrangement) {
    test::trigger(*w, "newtextwindow");
    test::trigger(*w, "newtablewindow");
    // Minimize-all and then restore-all must reach every sub window; Arrange Icons, Tile and
    // Cascade run in between without checks.
    w->dangbieutuongClick();
    for (auto* sub : test::control<QMdiArea>(*w, "mdiArea")->subWindowList()) EXPECT_TRUE(sub->isMinimized());
    w->arrangeicons2click();
    w->dangcuasoClick();
    for (auto* sub : test::control<QMdiArea>(*w, "mdiArea")->subWindowList()) EXPECT_FALSE(sub->isMinimized());
    w->tile2click();
    w->cascade2click();
    auto* first = w->activechild();
    // With two windows, Next moves to the other one and Previous returns to the first.
    w->next2click();
    EXPECT_NE(w->activechild(), first);
    w->previous1click();
    EXPECT_EQ(w->activechild(), first);
}

}  // namespace
}  // namespace quelta::shell
