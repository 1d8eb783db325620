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
    EXPECT_EQ(captions(w->Childwindows2->actions()),
              (QStringList{"Cascade", "Tile", "Arrange Icons", "-", "Bring All to Icon", "Bring All to Window", "-",
                           "Next", "Previous", "-", "Close Active Child Window", "Close All Child Windows", "-",
                           "Exit"}));
    EXPECT_EQ(captions(w->menuBar()->actions().at(5)->menu()->actions()),
              (QStringList{"Create New Window", "Create New Window/Open", "Save in Text Format", "Save in Excel Format",
                           "Save in CSV Format", "Copy All to Clipboard"}));
    EXPECT_EQ(w->Open1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(w->Save1->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(w->Luvotp1->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(w->Contents1->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(w->sysinfo1->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(w->about1->shortcut(), QKeySequence(Qt::Key_F12));

    for (QAction* a : {w->cascade2, w->tile2, w->arrangeicons2, w->dangbieutuong, w->dangcuaso, w->next2,
                       w->previous1, w->close2, w->closeall2, w->Save1, w->Luvotp1, w->exporttotext,
                       w->Exporttoexcel, w->exporttocsv, w->saotoanbo, w->Graph1})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QAction* a : {w->exit2, w->Open1, w->Runmodel1, w->Contents1, w->newtextwindow, w->newtablewindow})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    QStringList hints;
    for (QAction* a : {w->OpenButton, w->SaveButton, w->SelectallButton, w->FindButton, w->ReplaceButton,
                       w->FontButton, w->ColorButton, w->PrintButton, w->PrinterSetupButton, w->CutButton,
                       w->DeleteButton, w->PasteButton, w->UndoButton, w->CopyButton, w->ClearButton, w->RunButton,
                       w->GraphBttn})
        hints << a->toolTip();
    EXPECT_EQ(hints, (QStringList{"Open a file", "Save file", "Select all", "Find", "Find and Replace", "Font",
                                  "Color", "Print active child window", "Setup printer", "Cut", "Delete", "Paste",
                                  "Undo", "Copy", "Erase without undo", "Run a saved text format model",
                                  "Draw a graph"}));
    EXPECT_EQ(w->TrackBar1->toolTip(), "Change the graph drawing speed");
    EXPECT_EQ(w->SpinEdit1->toolTip(), "Change the graph height");
    EXPECT_EQ(w->SpinEdit2->toolTip(), "Change the graph width");
    EXPECT_EQ(w->TrackBar1->value(), 10);
    EXPECT_FALSE(w->TrackBar1->isEnabled());
    EXPECT_FALSE(w->GraphBttn->isEnabled());
    EXPECT_FALSE(w->spinsShown());
    const int widths[4] = {180, 120, 120, 120};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->StatusPanels[i]->minimumWidth(), widths[i]);
}

// A tool button's tip shows as a tool tip: the status bar keeps its panels
// (working time included) while the pointer rests on a button and afterwards.
TEST_F(ShellTest, ToolTipsLeaveTheStatusPanelsInView) {
    w->timer1timer();
    QStatusTipEvent tip(w->OpenButton->statusTip().isEmpty() ? w->OpenButton->toolTip() : w->OpenButton->statusTip());
    QCoreApplication::sendEvent(w->Panel2->widgetForAction(w->OpenButton), &tip);
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
    for (QLabel* panel : w->StatusPanels) EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_EQ(w->statusText(0), "Working time: 00:00:01");
    EXPECT_EQ(w->OpenButton->toolTip(), "Open a file");
}

// The Find and Replace labels lead to their fields (Alt+N, Alt+P), so their "&" is a mnemonic, not shown.
TEST_F(ShellTest, FindAndReplaceLabelsHaveTheirFields) {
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
    ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
    QFile model(path("a/m.txt"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("[*]STARTTIME=0\n");
    model.close();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir()) documents = QDir::homePath();

    ui.openAnswers.push_back(FileChoice{path("a/m.txt"), 8});
    w->openbuttonclick();
    EXPECT_EQ(ui.openRequests.back().directory, documents);
    ui.saveAnswers.push_back(std::nullopt);
    w->Luvotp1Click();
    EXPECT_EQ(ui.saveRequests.back().directory, path("a"));

    w->newtextwindowclick();
    windowsOf<editor::TEditForm>().back()->RichEdit1->setPlainText("x");
    ui.saveAnswers.push_back(FileChoice{path("b/n"), 1});
    w->Luvotp1Click();
    EXPECT_EQ(ui.saveRequests.back().directory, path("a")) << "the folder last used";
    ui.openAnswers.push_back(std::nullopt);
    w->DefineFileIO->SearchClick();
    EXPECT_EQ(ui.openRequests.back().directory, path("b")) << "the active window's folder";
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
}

TEST_F(ShellTest, StartUpRequestsShowTheAboutWindowThenOpenTheCommandLineFile) {
    const QString model = writeModel(QStringLiteral("Start.PTM"), test::smallModel());
    tsimform::Options o;
    o.arguments = {QStringLiteral("/opt/quelta/quelta"), model};
    o.rootPath = dir.path();
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("OK")));
    tsimform started(o);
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
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(w->childWindows().isEmpty());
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
    EXPECT_EQ(commandLineFileName({"quelta", "    Two Words.ptm"}), "Two Words.ptm");
    EXPECT_EQ(commandLineFileName({"quelta", "      six.ptm"}), "  six.ptm");  // at most four blanks go
    EXPECT_EQ(lowerExtension("/Data/Model.PTM"), ".ptm");
    EXPECT_EQ(lowerExtension("/Data.d/noext"), "");
}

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
    const std::pair<const char*, void (tsimform::*)()> commands[] = {
        {"newtextwindowclick", &tsimform::newtextwindowclick}, {"newtablewindowclick", &tsimform::newtablewindowclick},
        {"openbuttonclick", &tsimform::openbuttonclick},       {"runmodel1click", &tsimform::runmodel1click},
        {"runbuttonclick", &tsimform::runbuttonclick},         {"savebuttonclick", &tsimform::savebuttonclick},
        {"fontbuttonclick", &tsimform::fontbuttonclick},       {"colorbuttonclick", &tsimform::colorbuttonclick},
        {"findbuttonclick", &tsimform::findbuttonclick},       {"closeall2click", &tsimform::closeall2click},
        {"exit2click", &tsimform::exit2click},                 {"printbuttonclick", &tsimform::printbuttonclick},
        {"copybuttonclick", &tsimform::copybuttonclick},       {"exporttotextClick", &tsimform::exporttotextClick},
        {"ExporttoexcelClick", &tsimform::ExporttoexcelClick}, {"exporttocsvClick", &tsimform::exporttocsvClick},
        {"printersetupbuttonclick", &tsimform::printersetupbuttonclick},
    };
    for (const auto& f : flags) {
        w->store_.*(f.member) = true;
        for (const auto& [name, command] : commands) {
            ui.dialogsShown.clear();
            ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Wait")));
            (w.get()->*command)();
            EXPECT_EQ(ui.dialogsShown, std::vector<QString>{"TCloseQuelta"}) << f.flag << " " << name;
            EXPECT_TRUE(w->childWindows().isEmpty()) << name;
            EXPECT_TRUE(w->isVisible()) << name;
        }
        ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Exit anyway (All unsaved data will be lost)")));
        w->newtextwindowclick();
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
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());
    int tries = 0;
    ui.onProcessEvents = [&] {
        if (tries++ == 3) {
            EXPECT_TRUE(w->store_.SFBusy || w->store_.RFBusy);
            ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Wait")));
            w->newtextwindowclick();
        }
    };
    run(model);
    ui.onProcessEvents = nullptr;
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
    const std::pair<const char*, QAction* tsimform::*> buttons[] = {
        {"save", &tsimform::SaveButton},    {"selectall", &tsimform::SelectallButton},
        {"find", &tsimform::FindButton},    {"replace", &tsimform::ReplaceButton},
        {"cut", &tsimform::CutButton},      {"copy", &tsimform::CopyButton},
        {"paste", &tsimform::PasteButton},  {"delete", &tsimform::DeleteButton},
        {"clear", &tsimform::ClearButton},  {"undo", &tsimform::UndoButton},
    };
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
            const bool expected = std::find_if(c.enabled.begin(), c.enabled.end(), [&](const char* e) {
                                      return std::string(e) == word;
                                  }) != c.enabled.end();
            EXPECT_EQ((w.get()->*member)->isEnabled(), expected) << c.list << ": " << word;
        }
        EXPECT_EQ(w->Save1->isEnabled(), w->SaveButton->isEnabled()) << c.list;
        EXPECT_EQ(w->spinsShown(), c.spins) << c.list;
        EXPECT_EQ(w->YScale->text(), c.spins ? "y" : "") << c.list;
        EXPECT_EQ(w->XScale->text(), c.spins ? "x" : "") << c.list;
        EXPECT_FALSE(w->TrackBar1->isEnabled());  // no graph window
        EXPECT_EQ(w->TrackBar1->value(), 10);
        for (QAction* never : {w->OpenButton, w->FontButton, w->ColorButton, w->PrintButton, w->PrinterSetupButton,
                               w->RunButton})
            EXPECT_TRUE(never->isEnabled());
    }
}

TEST_F(ShellTest, ChildWindowMenuFollowsTheNumberOfWindows) {
    // (File > Save also follows the active window's "save" word.)
    auto single = {w->cascade2, w->tile2, w->arrangeicons2, w->dangbieutuong, w->dangcuaso, w->close2, w->Luvotp1};
    auto several = {w->closeall2, w->next2, w->previous1};
    auto check = [&](int n) {
        for (QAction* a : single) EXPECT_EQ(a->isEnabled(), n > 0) << n << " " << a->text().toStdString();
        for (QAction* a : several) EXPECT_EQ(a->isEnabled(), n > 1) << n << " " << a->text().toStdString();
        EXPECT_TRUE(w->exit2->isEnabled());
    };
    check(0);
    w->newtextwindowclick();
    check(1);
    w->newtablewindowclick();
    check(2);
    w->close2click();
    QCoreApplication::sendPostedEvents();
    check(1);
    w->close2click();
    QCoreApplication::sendPostedEvents();
    check(0);
    EXPECT_TRUE(w->childWindows().isEmpty());

    // Closed by its own close box: no request follows, the window's own update counts.
    w->newtextwindowclick();
    w->newtablewindowclick();
    w->mdiArea->subWindowList().back()->close();
    check(1);
    w->mdiArea->subWindowList().back()->close();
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
        w->SpinEdit2->blockSignals(true);
        w->SpinEdit2->setValue(c.other);
        w->SpinEdit2->blockSignals(false);
        w->SpinEdit1->setValue(c.value);
        EXPECT_EQ(w->SpinEdit1->value(), c.result) << c.value << " with " << c.other;
    }
    // The value reaches the active table window.
    w->newtablewindowclick();
    auto* t = windowsOf<table::TResultsForm>().front();
    w->SpinEdit2->setValue(0);
    w->SpinEdit1->setValue(6);
    EXPECT_EQ(t->lastspinv, 6);
    EXPECT_EQ(t->StringGrid1->defaultRowHeight(), 30);
}

TEST_F(ShellTest, QuestionDialogsOnlyEndThroughTheirButtons) {
    {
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
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Có")));
    EXPECT_TRUE(w->confirmOverwrite(path("x.tbl")));
    EXPECT_EQ(w->CoKhong->edit_ten->text(), path("x.tbl"));
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Không")));
    EXPECT_FALSE(w->confirmOverwrite(path("x.tbl")));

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
    EXPECT_FALSE(w->askTimeFrame());
    EXPECT_EQ(w->SetTime->windowTitle(), "Quelta - Set Time Frame of the Model");
}

TEST_F(ShellTest, InformationWindows) {
    ui.dialogAnswers.push_back([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>("AboutText")->text().contains("Version"));
        return ScriptedPlatform::click(QStringLiteral("OK"))(d);
    });
    w->about1click();
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("OK")));
    w->store_.SFBusy = true;  // no busy check
    w->sysinfo1click();
    w->store_.SFBusy = false;
    EXPECT_EQ(ui.dialogsShown, (std::vector<QString>{"AboutWindow", "ComputerInfoWindow"}));
    QStringList groups;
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
    std::vector<std::string> pipes;
    for (const auto& c : cases) pipes.push_back(path(c.name).toStdString());
    quelta::testing::ModalWatchdog watchdog;
    quelta::testing::PipeRescue rescue(pipes);
    ASSERT_TRUE(rescue.made());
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
            EXPECT_EQ(ui.messages, std::vector<QString>{c.message}) << what << ": " << test::joined(ui.messages);
            ASSERT_EQ(w->childWindows().size(), 1) << what;
            EXPECT_EQ(w->childWindows().front()->kind(), c.kind) << what;
            EXPECT_FALSE(w->store().RFBusy || w->store().BFBusy || w->store().SFBusy) << what;
        }
    }
    EXPECT_FALSE(rescue.rescued()) << "a window opened a named pipe and waited for a writer";
    EXPECT_TRUE(ui.allAnswersUsed());
}

}  // namespace
}  // namespace quelta::shell
