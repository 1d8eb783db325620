// The main window's shared services: start, busy check, tool buttons,
// child-window menu, working time, command line, size spins, question dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

#include "controls.h"
#include "window_kinds.h"
#include "scheme/scheme.h"
#include "shell/find_dialog.h"
#include "shell/info_windows.h"
#include "modal_watchdog.h"
#include "named_pipes.h"
#include "shell_fixture.h"

namespace quelta::shell {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;
using test::ShellTest;

// Turns a menu's actions into their captions, with "-" for each separator, so a whole menu can be
// compared as one list.
QStringList captions(const QList<QAction*>& actions) {
    QStringList l;
    for (auto* a : actions) l << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
}

TEST_F(ShellTest, StartsWithTheMenusAndToolBarOfTheFrame) {
    EXPECT_EQ(w->windowTitle(), "Quelta Studio");
    EXPECT_EQ(captions(w->menuBar()->actions()),
              (QStringList{"Child Windows", "File", "Text Model", "Graph", "Simulation Scheme", "Table", "Execute",
                           "Help"}));
    EXPECT_EQ(captions(test::control<QMenu>(*w, "Childwindows2")->actions()),
              (QStringList{"Cascade", "Tile", "Arrange Icons", "-", "Bring All to Icon", "Bring All to Window", "-",
                           "Next", "Previous", "-", "Close Active Child Window", "Close All Child Windows", "-",
                           "Exit"}));
    // The sixth menu-bar entry, counting from 0 at "Child Windows", is "Table".
    EXPECT_EQ(captions(w->menuBar()->actions().at(5)->menu()->actions()),
              (QStringList{"Create New Window", "Create New Window/Open", "Save in Text Format", "Save in Excel Format",
                           "Save in CSV Format", "Copy All to Clipboard"}));
    EXPECT_EQ(test::action(*w, "Open1")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(test::action(*w, "Save1")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(test::action(*w, "Luvotp1")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(test::action(*w, "Contents1")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(test::action(*w, "sysinfo1")->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(test::action(*w, "about1")->shortcut(), QKeySequence(Qt::Key_F12));

    // With no child window open, the window, save, export, copy-all and graph commands start
    // disabled, while exit, open, run, help and the two new-window commands start enabled.
    for (QAction* a : test::actions(*w, {"cascade2", "tile2", "arrangeicons2", "dangbieutuong", "dangcuaso", "next2",
                                         "previous1", "close2", "closeall2", "Save1", "Luvotp1", "exporttotext",
                                         "Exporttoexcel", "exporttocsv", "saotoanbo", "Graph1"}))
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QAction* a :
         test::actions(*w, {"exit2", "Open1", "Runmodel1", "Contents1", "newtextwindow", "newtablewindow"}))
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // The tips are gathered in button order, and each button's icon, drawn at 24 by 24, must have
    // at least one pixel that is not fully transparent.
    QStringList hints;
    const QList<QAction*> buttons =
        test::actions(*w, {"OpenButton", "SaveButton", "SelectallButton", "FindButton", "ReplaceButton", "FontButton",
                           "ColorButton", "PrintButton", "PrinterSetupButton", "CutButton", "DeleteButton",
                           "PasteButton", "UndoButton", "CopyButton", "ClearButton", "RunButton", "GraphBttn"});
    for (QAction* a : buttons) {
        hints << a->toolTip();
        // Each button shows its picture.
        const QImage picture = a->icon().pixmap(24, 24).toImage();
        bool painted = false;
        for (int y = 0; y < picture.height() && !painted; ++y)
            for (int x = 0; x < picture.width() && !painted; ++x) painted = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << a->objectName().toStdString();
    }
    EXPECT_EQ(hints, (QStringList{"Open a file", "Save file", "Select all", "Find", "Find and Replace", "Font",
                                  "Color", "Print active child window", "Setup printer", "Cut", "Delete", "Paste",
                                  "Undo", "Copy", "Erase without undo", "Run a saved text format model",
                                  "Draw a graph"}));
    EXPECT_EQ(test::control<QSlider>(*w, "TrackBar1")->toolTip(), "Change the graph drawing speed");
    EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit1")->toolTip(), "Change the graph height");
    EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit2")->toolTip(), "Change the graph width");
    EXPECT_EQ(test::control<QSlider>(*w, "TrackBar1")->value(), 10);
    EXPECT_FALSE(test::control<QSlider>(*w, "TrackBar1")->isEnabled());
    EXPECT_FALSE(test::action(*w, "GraphBttn")->isEnabled());
    EXPECT_FALSE(w->spinsShown());
    // Status panels 0 to 3 have these minimum widths in pixels.
    const int widths[4] = {180, 120, 120, 120};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(test::control<QLabel>(*w, QStringLiteral("StatusPanel%1").arg(i))->minimumWidth(), widths[i]);
}

// A tool button's tip shows as a tool tip: the status bar keeps its panels
// (working time included) while the pointer rests on a button and afterwards.
TEST_F(ShellTest, ToolTipsLeaveTheStatusPanelsInView) {
    // One timer tick first, so panel 0 has a working time to check after the tip.
    w->timer1timer();
    // The event carries the button's status tip, or its tool tip when the status tip is empty, and
    // is sent to the toolbar widget that shows the button, as hovering would do.
    QStatusTipEvent tip(test::action(*w, "OpenButton")->statusTip().isEmpty() ? test::action(*w, "OpenButton")->toolTip() : test::action(*w, "OpenButton")->statusTip());
    QCoreApplication::sendEvent(test::control<QToolBar>(*w, "Panel2")->widgetForAction(test::action(*w, "OpenButton")), &tip);
    // No temporary message appears, so every panel whose object name begins with "StatusPanel"
    // stays visible.
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
    for (QLabel* panel : w->statusBar()->findChildren<QLabel*>(QRegularExpression("^StatusPanel"))) EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_EQ(w->statusText(0), "Working time: 00:00:01");
    EXPECT_EQ(test::action(*w, "OpenButton")->toolTip(), "Open a file");
}

// The Find and Replace labels lead to their fields (Alt+N, Alt+P), so their "&" is a mnemonic, not shown.
TEST_F(ShellTest, FindAndReplaceLabelsHaveTheirFields) {
    // Both labels are found by object name inside the replace dialog and must name its fields as
    // their buddies; the find dialog's label is checked the same way.
    auto* find = w->ReplaceDialog1->findChild<QLabel*>("FindLabel");
    auto* replace = w->ReplaceDialog1->findChild<QLabel*>("ReplaceLabel");
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(find->buddy(), w->ReplaceDialog1->FindText);
    EXPECT_EQ(replace->buddy(), w->ReplaceDialog1->ReplaceText);
    EXPECT_EQ(w->FindDialog1->findChild<QLabel*>("FindLabel")->buddy(), w->FindDialog1->FindText);
}

// File dialogs start beside the active window's file, else in the folder of
// the file last chosen, else in the user's documents folder.
TEST_F(ShellTest, FileDialogsStartBesideTheWorkAtHand) {
    // Two folders, with a model file in a. The expected starting folder falls back to home when
    // the documents location is not an existing folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
    QFile model(path("a/m.txt"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("[*]STARTTIME=0\n");
    model.close();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir()) documents = QDir::homePath();

    // The first open has no active window and no earlier choice, so it starts in documents.
    // Choosing a/m.txt then makes the save dialog start in a.
    ui.openAnswers.push_back(FileChoice{path("a/m.txt"), 8});
    w->openbuttonclick();
    EXPECT_EQ(ui.openRequests.back().directory, documents);
    ui.saveAnswers.push_back(std::nullopt);
    w->Luvotp1Click();
    EXPECT_EQ(ui.saveRequests.back().directory, path("a"));

    // A new text window with some text, saved as b/n through a dialog that still starts in a, the
    // folder last used.
    test::trigger(*w, "newtextwindow");
    windowsOf<editor::TEditForm>().back()->RichEdit1->setPlainText("x");
    ui.saveAnswers.push_back(FileChoice{path("b/n"), 1});
    w->Luvotp1Click();
    EXPECT_EQ(ui.saveRequests.back().directory, path("a")) << "the folder last used";
    // The file-input search now starts in b, where the active text window's file lies.
    ui.openAnswers.push_back(std::nullopt);
    w->DefineFileIO->SearchClick();
    EXPECT_EQ(ui.openRequests.back().directory, path("b")) << "the active window's folder";
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
}

// A fresh main window is built from options whose arguments hold the model path, and its posted
// events are delivered so the start-up requests run. The About window comes first and is answered
// OK, then the file opens as the only child window.
TEST_F(ShellTest, StartUpRequestsShowTheAboutWindowThenOpenTheCommandLineFile) {
    const QString model = writeModel(QStringLiteral("Start.PTM"), test::smallModel());
    tsimform::Options o;
    o.arguments = {QStringLiteral("/opt/quelta/quelta"), model};
    o.rootPath = dir.path();
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("OK")));
    tsimform started(o, test::workbenchKinds());
    QCoreApplication::sendPostedEvents(&started);
    EXPECT_EQ(ui.dialogsShown, std::vector<QString>{"AboutWindow"});
    EXPECT_EQ(started.CMStr, model);
    ASSERT_EQ(started.childWindows().size(), 1);
    auto* text = qobject_cast<editor::TEditForm*>(started.childWindows().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->PathName, model);  // the path keeps its letter case
    EXPECT_EQ(text->windowTitle(), "Text model window - Start.PTM");
    EXPECT_TRUE(text->RichEdit1->toPlainText().startsWith("[*]STARTTIME=0"));
}

// The command line opens a file in the window of its kind, by the extension
// in any letter case; anything else opens nothing and says nothing.
TEST_F(ShellTest, CommandLineOpensByExtension) {
    // One file of each openable kind is written: a table with four fixed rows and one fixed
    // column, a text model, an empty saved scheme and a small rich-text file.
    table::TableData t;
    t.resize(5, 3);
    t.fixedRows = 4;
    t.fixedCols = 1;
    table::writeTableFile(path("T.TBL").toStdString(), t);
    writeModel(QStringLiteral("m.ptm"), test::smallModel());
    ASSERT_TRUE(scheme::Scheme().save(path("Scheme.Vec").toStdString(), {}).ok);
    QFile rtf(path("Notes.Rtf"));
    rtf.open(QIODevice::WriteOnly);
    rtf.write("{\\rtf1 rich}");
    rtf.close();
    struct Case {
        QString argument;
        const char* kind;  // nullptr: nothing opens
    } cases[] = {
        {path("T.TBL"), "table"},
        {path("m.ptm"), "text"},
        {path("Notes.Rtf"), "text"},
        {QStringLiteral("\"") + path("m.ptm") + QStringLiteral("\""), nullptr},  // quotes are kept
        {path("Scheme.Vec"), "scheme"},
        {path("m.xyz"), nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        // Closing happens through posted events, so they are delivered before checking that no
        // child window is left.
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(w->childWindows().isEmpty());
        // An empty argument means the program name alone; both requests then run directly on the
        // new arguments.
        w->arguments_ = c.argument.isEmpty() ? QStringList{"quelta"} : QStringList{"quelta", c.argument};
        w->docreatingrequest();
        w->doopenrequest();
        if (!c.kind) {
            EXPECT_TRUE(w->childWindows().isEmpty()) << c.argument.toStdString();
            continue;
        }
        ASSERT_EQ(w->childWindows().size(), 1) << c.argument.toStdString();
        EXPECT_EQ(w->childWindows().front()->kind(), c.kind);
    }
    EXPECT_TRUE(ui.messages.empty());
    // Up to four leading blanks are dropped, so six blanks leave two.
    EXPECT_EQ(commandLineFileName({"quelta", "    Two Words.ptm"}), "Two Words.ptm");
    EXPECT_EQ(commandLineFileName({"quelta", "      six.ptm"}), "  six.ptm");  // at most four blanks go
    // Only the file name's own dot counts, so a dot in a folder name gives no extension.
    EXPECT_EQ(lowerExtension("/Data/Model.PTM"), ".ptm");
    EXPECT_EQ(lowerExtension("/Data.d/noext"), "");
}

// Pairs a flag's name with a pointer to that member of ModelStore, so the test can set each flag
// in turn through one loop.
struct BusyCase {
    const char* flag;
    bool engine::ModelStore::*member;
};

// While a long operation runs, commands show the busy window: "Wait" returns
// to it, "Exit anyway" ends the program at once.
TEST_F(ShellTest, BusyCheckRefusesCommandsWhileAFlagIsSet) {
    const BusyCase flags[] = {{"SFBusy", &engine::ModelStore::SFBusy},
                              {"RFBusy", &engine::ModelStore::RFBusy},
                              {"BFBusy", &engine::ModelStore::BFBusy}};
    // handler wraps a main-window slot given as a member pointer, and item triggers an action by
    // its object name.
    auto handler = [this](void (tsimform::*slot)()) { return [this, slot] { (w.get()->*slot)(); }; };
    auto item = [this](const char* name) { return [this, name] { test::trigger(*w, name); }; };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"newtextwindowclick", item("newtextwindow")},
        {"newtablewindowclick", item("newtablewindow")},
        {"openbuttonclick", handler(&tsimform::openbuttonclick)},
        {"runmodel1click", handler(&tsimform::runmodel1click)},
        {"runbuttonclick", handler(&tsimform::runbuttonclick)},
        {"savebuttonclick", handler(&tsimform::savebuttonclick)},
        {"fontbuttonclick", handler(&tsimform::fontbuttonclick)},
        {"colorbuttonclick", handler(&tsimform::colorbuttonclick)},
        {"findbuttonclick", handler(&tsimform::findbuttonclick)},
        {"closeall2click", handler(&tsimform::closeall2click)},
        {"exit2click", handler(&tsimform::exit2click)},
        {"printbuttonclick", handler(&tsimform::printbuttonclick)},
        {"copybuttonclick", handler(&tsimform::copybuttonclick)},
        {"exporttotextClick", item("exporttotext")},
        {"ExporttoexcelClick", item("Exporttoexcel")},
        {"exporttocsvClick", item("exporttocsv")},
        {"printersetupbuttonclick", handler(&tsimform::printersetupbuttonclick)},
    };
    for (const auto& f : flags) {
        // With one flag set, every command shows only the busy window, answered "Wait", and leaves
        // no child window open and the main window visible.
        w->store_.*(f.member) = true;
        for (const auto& [name, command] : commands) {
            ui.dialogsShown.clear();
            ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Wait")));
            command();
            EXPECT_EQ(ui.dialogsShown, std::vector<QString>{"TCloseQuelta"}) << f.flag << " " << name;
            EXPECT_TRUE(w->childWindows().isEmpty()) << name;
            EXPECT_TRUE(w->isVisible()) << name;
        }
        // Answering "Exit anyway" ends the program once. The counter is reset and the flag cleared
        // before the next flag is tried.
        ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Exit anyway (All unsaved data will be lost)")));
        test::trigger(*w, "newtextwindow");
        EXPECT_EQ(ui.terminateCalls, 1) << f.flag;
        ui.terminateCalls = 0;
        w->store_.*(f.member) = false;
    }
    // Commands without a busy check.
    w->store_.SFBusy = true;
    ui.dialogsShown.clear();
    w->cascade2click();
    w->next2click();
    EXPECT_TRUE(ui.dialogsShown.empty());
    w->store_.SFBusy = false;
}

// A command given while a run is in progress meets the busy window; the run
// goes on and finishes.
TEST_F(ShellTest, CommandsDuringARunMeetTheBusyWindow) {
    // The hook runs on each event processing during the run and acts once, on its fourth call,
    // when a busy flag must be set. It queues "Wait" and asks for a new text window.
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());
    int tries = 0;
    ui.onProcessEvents = [&] {
        if (tries++ == 3) {
            EXPECT_TRUE(w->store_.SFBusy || w->store_.RFBusy);
            ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Wait")));
            test::trigger(*w, "newtextwindow");
        }
    };
    run(model);
    ui.onProcessEvents = nullptr;
    // The run shows its file-input dialog, then the busy window for the refused command. It ends
    // with one results window, no text window and both flags cleared.
    EXPECT_EQ(ui.dialogsShown, (std::vector<QString>{"TDefineFileIO", "TCloseQuelta"}));
    EXPECT_EQ(windowsOf<editor::TEditForm>().size(), 0);
    EXPECT_EQ(windowsOf<table::TResultsForm>().size(), 1);
    EXPECT_FALSE(w->store_.SFBusy);
    EXPECT_FALSE(w->store_.RFBusy);
}

struct ButtonCase {
    const char* list;
    std::vector<const char*> enabled;
    bool spins;
};

TEST_F(ShellTest, ButtonvisibleEnablesExactlyTheNamedButtons) {
    const std::pair<const char*, const char*> buttons[] = {
        {"save", "SaveButton"},   {"selectall", "SelectallButton"}, {"find", "FindButton"},
        {"replace", "ReplaceButton"}, {"cut", "CutButton"},         {"copy", "CopyButton"},
        {"paste", "PasteButton"}, {"delete", "DeleteButton"},       {"clear", "ClearButton"},
        {"undo", "UndoButton"},
    };
    // buttonvisible takes a comma list of words and enables each button whose word occurs in it.
    // Because the test is on substrings, "sel" enables Select all. Either "spin1" or "spin2" shows
    // the spins with their "y" and "x" labels.
    const ButtonCase cases[] = {
        {"", {}, false},
        {"copy", {"copy"}, false},
        {"selectall", {"selectall"}, false},
        {"sel", {"selectall"}, false},  // a plain substring test
        {"save,undo,cut,copy,delete,selectall,find,replace,clear,paste",
         {"save", "undo", "cut", "copy", "delete", "selectall", "find", "replace", "clear", "paste"},
         false},
        {"spin1,spin2,copy", {"copy"}, true},
        {"spin1,spin2,save,copy", {"save", "copy"}, true},
        {"copy,paste,spin2", {"copy", "paste"}, true},
    };
    for (const auto& c : cases) {
        w->buttonvisible(QString::fromLatin1(c.list));
        for (const auto& [word, member] : buttons) {
            // A button should be enabled exactly when its word is among the case's enabled words.
            const bool expected = std::find_if(c.enabled.begin(), c.enabled.end(), [&](const char* e) {
                                      return std::string(e) == word;
                                  }) != c.enabled.end();
            EXPECT_EQ(test::action(*w, member)->isEnabled(), expected) << c.list << ": " << word;
        }
        // File > Save always follows the Save button.
        EXPECT_EQ(test::action(*w, "Save1")->isEnabled(), test::action(*w, "SaveButton")->isEnabled()) << c.list;
        EXPECT_EQ(w->spinsShown(), c.spins) << c.list;
        EXPECT_EQ(test::control<QLabel>(*w, "YScale")->text(), c.spins ? "y" : "") << c.list;
        EXPECT_EQ(test::control<QLabel>(*w, "XScale")->text(), c.spins ? "x" : "") << c.list;
        EXPECT_FALSE(test::control<QSlider>(*w, "TrackBar1")->isEnabled());  // no graph window
        EXPECT_EQ(test::control<QSlider>(*w, "TrackBar1")->value(), 10);
        // Open, font, color, print, printer setup and run stay enabled whatever the list.
        for (QAction* never : test::actions(*w, {"OpenButton", "FontButton", "ColorButton", "PrintButton", "PrinterSetupButton", "RunButton"}))
            EXPECT_TRUE(never->isEnabled());
    }
}

TEST_F(ShellTest, ChildWindowMenuFollowsTheNumberOfWindows) {
    // (File > Save also follows the active window's "save" word.)
    auto single =
        test::actions(*w, {"cascade2", "tile2", "arrangeicons2", "dangbieutuong", "dangcuaso", "close2", "Luvotp1"});
    // The first group needs at least one child window and this group at least two, while Exit is
    // always enabled.
    auto several = test::actions(*w, {"closeall2", "next2", "previous1"});
    auto check = [&](int n) {
        for (QAction* a : single) EXPECT_EQ(a->isEnabled(), n > 0) << n << " " << a->text().toStdString();
        for (QAction* a : several) EXPECT_EQ(a->isEnabled(), n > 1) << n << " " << a->text().toStdString();
        EXPECT_TRUE(test::action(*w, "exit2")->isEnabled());
    };
    check(0);
    test::trigger(*w, "newtextwindow");
    check(1);
    test::trigger(*w, "newtablewindow");
    check(2);
    // close2click closes through a posted event, so the events are delivered before counting.
    w->close2click();
    QCoreApplication::sendPostedEvents();
    check(1);
    w->close2click();
    QCoreApplication::sendPostedEvents();
    check(0);
    EXPECT_TRUE(w->childWindows().isEmpty());

    // Closed by its own close box: no request follows, the window's own update counts.
    test::trigger(*w, "newtextwindow");
    test::trigger(*w, "newtablewindow");
    // Closing a window's own frame updates the menu at once, with no posted events to deliver.
    test::control<QMdiArea>(*w, "mdiArea")->subWindowList().back()->close();
    check(1);
    test::control<QMdiArea>(*w, "mdiArea")->subWindowList().back()->close();
    check(0);
}

TEST_F(ShellTest, WorkingTimeRollsOver) {
    struct Case {
        int h, m, s;
        const char* next;
    } cases[] = {{0, 0, 0, "Working time: 00:00:01"},
                 {0, 0, 58, "Working time: 00:00:59"},
                 {0, 0, 59, "Working time: 00:01:00"},
                 {0, 9, 59, "Working time: 00:10:00"},
                 {0, 59, 59, "Working time: 01:00:00"},
                 {99, 59, 59, "Working time: 100:00:00"}};
    // Each tick adds one second and carries into minutes and hours, and hours are not capped:
    // 99:59:59 becomes 100:00:00.
    for (const auto& c : cases) {
        w->hours = c.h;
        w->minutes = c.m;
        w->seconds = c.s;
        w->timer1timer();
        EXPECT_EQ(w->statusText(0), c.next);
    }
}

// 5000 with 1000 becomes 2000, with -500 becomes 4000; 20000 is held to 10000 first.
TEST_F(ShellTest, SizeSpinsHoldTheirCommonLimits) {
    struct Case {
        int other, value, result;
    } cases[] = {{1000, 5000, 2000}, {-500, 5000, 4000}, {0, 20000, 10000}, {100, 20000, 10000},
                 {0, -300, -200},    {1000, 1999, 1999}, {-3, 9000, 9000}};
    for (const auto& c : cases) {
        // Signals are blocked so that setting SpinEdit2 does not apply its own limits, which
        // leaves only SpinEdit1's change to be checked.
        test::control<QSpinBox>(*w, "SpinEdit2")->blockSignals(true);
        test::control<QSpinBox>(*w, "SpinEdit2")->setValue(c.other);
        test::control<QSpinBox>(*w, "SpinEdit2")->blockSignals(false);
        test::control<QSpinBox>(*w, "SpinEdit1")->setValue(c.value);
        EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit1")->value(), c.result) << c.value << " with " << c.other;
    }
    // The value reaches the active table window.
    test::trigger(*w, "newtablewindow");
    auto* t = windowsOf<table::TResultsForm>().front();
    test::control<QSpinBox>(*w, "SpinEdit2")->setValue(0);
    test::control<QSpinBox>(*w, "SpinEdit1")->setValue(6);
    EXPECT_EQ(t->lastspinv, 6);
    EXPECT_EQ(t->StringGrid1->defaultRowHeight(), 30);
}

TEST_F(ShellTest, QuestionDialogsOnlyEndThroughTheirButtons) {
    {
        // Shown off screen, the dialog ignores both Escape and the close box and stays visible.
        // Only its No button hides it, and the result is then No.
        w->CoKhong->setAttribute(Qt::WA_DontShowOnScreen);
        w->CoKhong->show();
        EXPECT_FALSE(w->CoKhong->click);
        w->CoKhong->reject();  // Escape
        w->CoKhong->close();  // the close box
        EXPECT_TRUE(w->CoKhong->isVisible());
        w->CoKhong->KhongButton->click();
        EXPECT_FALSE(w->CoKhong->isVisible());
        EXPECT_EQ(w->CoKhong->result(), QMessageBox::No);
    }
    // confirmOverwrite shows the path in the dialog and returns true for "Có" and false for
    // "Không".
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Có")));
    EXPECT_TRUE(w->confirmOverwrite(path("x.tbl")));
    EXPECT_EQ(w->CoKhong->edit_ten->text(), path("x.tbl"));
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Không")));
    EXPECT_FALSE(w->confirmOverwrite(path("x.tbl")));

    // Each button of the three-way dialog gives its matching answer, and the question text is
    // shown in the dialog.
    for (auto [button, answer] : {std::pair{"Yes", QMessageBox::Yes}, std::pair{"No", QMessageBox::No},
                                  std::pair{"Cancel", QMessageBox::Cancel}}) {
        ui.dialogAnswers.push_back(ScriptedPlatform::click(QString::fromLatin1(button)));
        EXPECT_EQ(w->askYesNoCancel(QStringLiteral("Save File?")), answer);
        EXPECT_EQ(w->CoKhongThoibo->Question->text(), "Save File?");
    }
    EXPECT_EQ(w->CoKhongThoibo->windowTitle(), "Quelta");
    EXPECT_EQ(w->CoKhong->windowTitle(), "Quelta Studio");
}

TEST_F(ShellTest, TimeFrameDialogOpensEmptyEveryTime) {
    // The time-frame fields are empty on every opening, even after an earlier fill. Continue
    // returns the start, end and step texts in that order.
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TSetTime>(
        [](TSetTime& d) {
            EXPECT_TRUE(d.StartT->text().isEmpty());
            d.StartT->setText("0");
            d.EndT->setText("10");
            d.StepT->setText("0.5");
        },
        QStringLiteral("Continue")));
    const auto frame = w->askTimeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)[0], "0");
    EXPECT_EQ((*frame)[1], "10");
    EXPECT_EQ((*frame)[2], "0.5");
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TSetTime>(
        [](TSetTime& d) { EXPECT_TRUE(d.EndT->text().isEmpty()); }, QStringLiteral("Cancel")));
    // Cancel returns no frame.
    EXPECT_FALSE(w->askTimeFrame());
    EXPECT_EQ(w->SetTime->windowTitle(), "Quelta - Set Time Frame of the Model");
}

TEST_F(ShellTest, InformationWindows) {
    // The About text must mention a version before it is closed with OK.
    ui.dialogAnswers.push_back([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>("AboutText")->text().contains("Version"));
        return ScriptedPlatform::click(QStringLiteral("OK"))(d);
    });
    w->about1click();
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("OK")));
    // System information opens even while busy.
    w->store_.SFBusy = true;  // no busy check
    w->sysinfo1click();
    w->store_.SFBusy = false;
    EXPECT_EQ(ui.dialogsShown, (std::vector<QString>{"AboutWindow", "ComputerInfoWindow"}));
    QStringList groups;
    // The groups come in this fixed order; Folders always has three items and Drives at least one.
    for (const auto& [group, items] : ComputerInfoWindow::collect()) {
        groups << group;
        if (group == "Folders") {
            EXPECT_EQ(items.size(), 3);
        }
        if (group == "Drives") {
            EXPECT_FALSE(items.isEmpty());
        }
    }
    EXPECT_EQ(groups, (QStringList{"Memory", "System", "Program", "Folders", "Drives"}));
}

// A named pipe given as a file of any kind, on the command line or through
// File > Open, is refused with the kind's message, and the program goes on.
// Should a window open the pipe after all, the rescue frees it and the test fails.
TEST_F(ShellTest, NamedPipesOpenNothingAndSaySo) {
    const struct {
        const char* name;
        const char* kind;
        QString message;
    } cases[] = {
        {"pipe.ptm", "text", "Cannot open file \"" + path("pipe.ptm") + "\". Not a regular file"},
        {"pipe.txt", "text", "Cannot open file \"" + path("pipe.txt") + "\". Not a regular file"},
        {"pipe.tbl", "table", "Error while opening file!"},
        {"pipe.vec", "scheme", "Error while opening file!"},
        {"pipe.stm", "graph", "Error while opening file!"},
        {"pipe.bmp", "graph", "Error while opening file!"},
    };
    // A pipe is made for every case name, with the rescue holding the paths.
    std::vector<std::string> pipes;
    for (const auto& c : cases) pipes.push_back(path(c.name).toStdString());
    quelta::testing::ModalWatchdog watchdog;
    quelta::testing::PipeRescue rescue(pipes);
    ASSERT_TRUE(rescue.made());
    // Every pipe is opened twice, once from the command line and once through File > Open.
    for (const bool commandLine : {true, false}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.name) + (commandLine ? " on the command line" : " through Open");
            w->closeall2click();
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(w->childWindows().isEmpty()) << what;
            ui.messages.clear();
            if (commandLine) {
                w->arguments_ = QStringList{"quelta", path(c.name)};
                w->docreatingrequest();
                w->doopenrequest();
            } else {
                ui.openAnswers.push_back(platform::FileChoice{path(c.name), 1});
                w->openbuttonclick();
            }
            // Each attempt gives exactly its kind's message, still leaves one window of that kind
            // open, and leaves no busy flag set.
            EXPECT_EQ(ui.messages, std::vector<QString>{c.message}) << what << ": " << test::joined(ui.messages);
            ASSERT_EQ(w->childWindows().size(), 1) << what;
            EXPECT_EQ(w->childWindows().front()->kind(), c.kind) << what;
            EXPECT_FALSE(w->store().RFBusy || w->store().BFBusy || w->store().SFBusy) << what;
        }
    }
    EXPECT_FALSE(rescue.rescued()) << "a window opened a named pipe and waited for a writer";
    // Every scripted answer must have been used.
    EXPECT_TRUE(ui.allAnswersUsed());
}

}  // namespace
}  // namespace quelta::shell
