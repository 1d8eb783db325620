// Execute > Run: the file dialog (TDefineFileIO), the run, the results transfer
// into a table window, the results file and every failure with its clean-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "controls.h"
#include "named_pipes.h"
#include "shell_fixture.h"

namespace quelta::shell {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;
using test::ShellTest;

// A model written in a text window, saved as .ptm, run through the
// Run command's file dialog: a table window with the results layout.
TEST_F(ShellTest, TextWindowToResultsTable) {
    test::trigger(*w, "newtextwindow");
    auto* text = windowsOf<editor::TEditForm>().front();
    QStringList lines;
    for (const auto& l : test::smallModel()) lines << QString::fromStdString(l);
    text->RichEdit1->setPlainText(lines.join('\n'));
    ui.saveAnswers.push_back(FileChoice{path("small"), 1});
    w->Luvotp1Click();
    ASSERT_EQ(text->PathName, path("small.ptm"));

    scriptRunFiles(path("small.ptm"), path("results"), true);
    test::action(*w, "RunButton")->trigger();
    ASSERT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    EXPECT_TRUE(w->store_.run);
    EXPECT_TRUE(test::action(*w, "Graph1")->isEnabled());
    EXPECT_TRUE(test::action(*w, "GraphBttn")->isEnabled());

    const auto tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 1);
    table::TResultsForm* t = tables.front();
    const table::TableData& g = t->grid();
    ASSERT_EQ(g.rows, 14);
    ASSERT_EQ(g.cols, 7);
    EXPECT_EQ(g.fixedRows, 4);
    EXPECT_EQ(g.fixedCols, 1);
    auto row = [&](int r) {
        std::vector<std::string> v;
        for (int c = 0; c < 7; ++c) v.push_back(g.at(r, c));
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(row(0), (V{"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(row(1), (V{"Calculation step", "Time", "stock", "changerateof_stock", "outflow", "inflow", "k"}));
    EXPECT_EQ(row(2), (V{"Expression =>", "0", "100", "inflow-outflow", "k*stock", "2", "0.5"}));
    EXPECT_EQ(row(3), (V{"Initial values =>", "0", "100", "-48", "50", "2", "0.5"}));
    EXPECT_EQ(row(4), (V{"1", "0.1", "95.2", "-45.6", "47.6", "2", "0.5"}));
    EXPECT_EQ(g.at(6, 1), "0.3");  // times in their shortest form
    EXPECT_EQ(g.at(13, 0), "10");
    EXPECT_EQ(g.at(13, 1), "1");
    EXPECT_EQ(t->StringGrid1->colWidth(0), 80);

    // Saved at once as the results file, which reopens cell for cell.
    EXPECT_EQ(t->PathName, path("results.tbl"));
    EXPECT_EQ(t->windowTitle(), "Table child window - results.tbl");
    EXPECT_FALSE(t->Modified);
    EXPECT_TRUE(t->saved);
    EXPECT_EQ(table::readTableFile(path("results.tbl").toStdString()), g);
    EXPECT_EQ(w->statusText(1), "Row count: 14");
    EXPECT_EQ(w->statusText(2), "Column count 7");
    EXPECT_EQ(w->statusText(3), "");
    EXPECT_FALSE(w->store_.RFBusy);
    EXPECT_TRUE(w->spinsEnabled());
    EXPECT_FALSE(ui.cursorBusy);

    ui.openAnswers.push_back(FileChoice{path("results.tbl"), 3});
    test::trigger(*w, "newopentablewindow");
    const auto reopened = windowsOf<table::TResultsForm>();
    ASSERT_EQ(reopened.size(), 2);
    EXPECT_EQ(reopened.back()->grid(), g);
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta table (*.tbl)");
    EXPECT_EQ(ui.openRequests.back().title, "Open file");
}

TEST_F(ShellTest, ResultsWithoutAFileStayNonameAndAskOnClose) {
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());
    scriptRunFiles(model, path("results.tbl"), false);
    w->runmodel1click();
    auto* t = windowsOf<table::TResultsForm>().front();
    EXPECT_EQ(t->PathName, "Noname");
    EXPECT_TRUE(t->Modified);
    EXPECT_FALSE(t->empty);
    EXPECT_EQ(test::action(*w, "SaveButton")->isEnabled(), true);
    EXPECT_FALSE(QFile::exists(path("results.tbl")));
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    w->close2click();
    EXPECT_EQ(w->CoKhongThoibo->Question->text(), "Save file?");
    EXPECT_EQ(windowsOf<table::TResultsForm>().size(), 1);
}

// A long run shows how far it has come in the status bar and handles events at
// every step; the bar goes when the run ends, normally or by a failure.
TEST_F(ShellTest, LongRunShowsItsProgress) {
    auto* bar = w->findChild<QProgressBar*>(QStringLiteral("RunProgress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    struct Case {
        const char* stateRate;
        bool fails;
    } cases[] = {{"[**]r=0.001", false}, {"[**]r=if(time<1999)then(1)else(sqrt(0-1))", true}};
    for (const auto& c : cases) {
        const QString model = writeModel(QStringLiteral("long.ptm"),
                                         {"[*]starttime=0", "[*]endtime=2000", "[*]timestep=1", "constant_elements",
                                          "listed_elements", "intermediate_elements", "state_elements", "[*]s=1",
                                          c.stateRate});
        std::vector<int> seen;
        int busyCalls = 0;
        ui.onProcessEvents = [&] {
            if (!w->store_.SFBusy) return;
            ++busyCalls;
            if (bar->isVisible() && (seen.empty() || seen.back() != bar->value())) seen.push_back(bar->value());
        };
        scriptRunFiles(model, path("long"), false);
        w->runmodel1click();
        ui.onProcessEvents = nullptr;
        if (c.fails) {
            ASSERT_EQ(ui.messages.size(), 1u);
            ui.messages.clear();
        }
        EXPECT_GE(busyCalls, 2000) << c.stateRate;
        ASSERT_GE(seen.size(), 100u) << c.stateRate;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(seen.back(), c.fails ? 990 : 999);
        EXPECT_FALSE(bar->isVisible()) << c.stateRate;
    }
}

// "File exists: ..." answered No: the run goes on, the table stays "Noname"
// and the file is left alone; answered Yes, the file is replaced.
TEST_F(ShellTest, ExistingResultsFileIsReplacedOnlyOnYes) {
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());
    QFile old(path("results.tbl"));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    scriptRunFiles(model, path("results.tbl"), true);
    ui.questionAnswers.push_back(QMessageBox::No);
    w->runmodel1click();
    EXPECT_EQ(ui.questions, std::vector<QString>{QStringLiteral("File exists: \"%1\"! Replace?").arg(path("results.tbl"))});
    EXPECT_EQ(windowsOf<table::TResultsForm>().front()->PathName, "Noname");
    QFile check(path("results.tbl"));
    check.open(QIODevice::ReadOnly);
    EXPECT_EQ(check.readAll(), "old");
    check.close();

    // The question names the file that would really be written.
    scriptRunFiles(model, path("results"), true);
    ui.questionAnswers.push_back(QMessageBox::Yes);
    w->runmodel1click();
    EXPECT_EQ(ui.questions.back(), QStringLiteral("File exists: \"%1\"! Replace?").arg(path("results.tbl")));
    EXPECT_EQ(windowsOf<table::TResultsForm>().back()->PathName, path("results.tbl"));
    EXPECT_EQ(table::readTableFile(path("results.tbl").toStdString()).rows, 14);
    EXPECT_FALSE(w->files.saveresults == false);
}

TEST_F(ShellTest, RunCommandEdgeCases) {
    // The untouched pattern "*.ptm" is no file.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Execute")));
    w->runmodel1click();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not read model file!"});
    EXPECT_TRUE(w->childWindows().isEmpty());
    EXPECT_FALSE(w->store_.run);
    EXPECT_EQ(w->files.modelfile, "*.ptm");
    EXPECT_EQ(w->files.storefile, "Results.tbl");
    // Cancel does nothing; the dialog keeps what was typed for the next time.
    scriptRunFiles(path("m.ptm"), path("r.tbl"), true, QStringLiteral("Cancel"));
    w->runmodel1click();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(w->DefineFileIO->Edit1->text(), path("m.ptm"));
    EXPECT_EQ(w->files.modelfile, "*.ptm");

    // Find buttons of the dialog use the main window's file dialogs.
    ui.openAnswers.push_back(FileChoice{path("chosen.ptm"), 7});
    w->DefineFileIO->SearchClick();
    EXPECT_EQ(w->DefineFileIO->Edit1->text(), path("chosen.ptm"));
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta plain text model (*.ptm)");
    EXPECT_EQ(ui.openRequests.back().title, "Select a text format model file");
    EXPECT_EQ(ui.openRequests.back().filters.at(6), "Quelta plain text model (*.ptm)");
    ui.saveAnswers.push_back(FileChoice{path("chosen.tbl"), 3});
    w->DefineFileIO->StoreClick();
    EXPECT_EQ(w->DefineFileIO->Edit2->text(), path("chosen.tbl"));
    EXPECT_EQ(ui.saveRequests.back().title, "Define file to save results");
    EXPECT_EQ(ui.saveRequests.back().filters.at(2), "Quelta table (*.tbl)");
    EXPECT_EQ(ui.saveRequests.back().filters.at(8), "Plain text (*.txt)");
}

// A model written in any editor as plain text: opened, changed and saved in a
// text window it stays plain text byte for byte (byte order mark and CR LF
// kept), and Execute > Run reads it as the runner does: the same table as its
// .ptm twin.
TEST_F(ShellTest, PlainTextModelsStayPlainAndRun) {
    std::vector<std::string> lines = test::smallModel();
    auto plain = [](const std::vector<std::string>& l) {
        QByteArray bytes("\xEF\xBB\xBF");
        for (const auto& line : l) bytes += QByteArray::fromStdString(line) + "\r\n";
        return bytes;
    };
    QFile file(path("model.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plain(lines));
    file.close();

    ui.openAnswers.push_back(FileChoice{path("model.txt"), 8});
    w->openbuttonclick();
    auto* text = windowsOf<editor::TEditForm>().front();
    QTextCursor at = text->RichEdit1->document()->find(QStringLiteral("=0.5"));
    ASSERT_FALSE(at.isNull());
    at.setPosition(at.selectionStart());
    at.insertText(QStringLiteral(" "));
    lines[4] = "[*]k =0.5";
    w->savebuttonclick();
    ASSERT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), plain(lines));
    file.close();

    scriptRunFiles(path("model.txt"), path("unused.tbl"), false);
    test::action(*w, "RunButton")->trigger();
    ASSERT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    EXPECT_TRUE(w->store_.run);
    run(writeModel(QStringLiteral("twin.ptm"), lines));
    const auto tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0]->grid(), tables[1]->grid());
    EXPECT_EQ(tables[0]->grid().at(2, 6), "0.5");

    // Under a .ptm name the same text is no text model file: "Model file error!".
    QFile::copy(path("model.txt"), path("plain.ptm"));
    run(path("plain.ptm"));
    EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromLatin1(engine::kModelFileError)});
}

// A named pipe as the model file is no file to run, and one as the results
// file is refused by the writer: neither is opened, so nothing waits.
TEST_F(ShellTest, RunWithNamedPipesEndsWithAMessage) {
    quelta::testing::PipeRescue rescue({path("pipe.ptm").toStdString(), path("pipe.tbl").toStdString()});
    ASSERT_TRUE(rescue.made());
    scriptRunFiles(path("pipe.ptm"), path("r.tbl"), true);
    w->runmodel1click();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not read model file!"});
    ui.messages.clear();
    scriptRunFiles(writeModel(QStringLiteral("m.ptm"), test::smallModel()), path("pipe.tbl"), true);
    ui.questionAnswers.push_back(QMessageBox::Yes);
    w->runmodel1click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Cannot create file \"" + path("pipe.tbl") + "\". It is not a regular file.");
    EXPECT_FALSE(rescue.rescued()) << "the Run command opened a named pipe";
}

TEST_F(ShellTest, RelativeResultsFileIsSavedInTheWorkingFolder) {
    const QString model = writeModel(QStringLiteral("m.ptm"), test::smallModel());
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    scriptRunFiles(model, QStringLiteral("Results.tbl"), true);
    w->runmodel1click();
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(path("Results.tbl")));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> lines;
    std::string message;
    bool storeReleased;  // the catch-all and the evaluator release the store
};

std::vector<std::string> withLines(std::vector<std::string> lines, std::size_t at, const std::string& line) {
    lines[at] = line;
    return lines;
}

// Every failure shows its message once and leaves the workbench ready, with
// the clean-up the engine's Parts fix; no table window appears.
TEST_F(ShellTest, RunFailuresReportOnceAndCleanUp) {
    const auto good = test::smallModel();
    auto listed = good;
    listed.insert(listed.begin() + 6, "[*]f=/+--/0=1");
    auto swapped = good;
    std::swap(swapped[5], swapped[6]);
    const FailureCase cases[] = {
        {"listed", listed, "Error in listed element: [*]f=/+--/0=1", false},
        {"time frame", withLines(good, 0, "[*]START=0"), "Time frame error!", false},
        {"format", withLines(good, 5, "[*]x=1"), "Model format error!", false},
        {"declaration", withLines(good, 4, "k=0.5"), "Elements declaration error!", false},
        {"order", swapped, "Model declaration error!", false},
        {"zero step", withLines(good, 2, "[*]TIMESTEP=0"), "Model file error!", false},
        {"division", withLines(good, 4, "[*]k=5/0"), "Algebraic expression error!", true},
        {"brackets", withLines(good, 4, "[*]k=(1+2"), "Error in expression between brackets!", true},
        {"function", withLines(good, 4, "[*]k=sqrt(0-1)"), "Function calculation error!", true},
        {"remainder", withLines(good, 4, "[*]k=(7)mod(0)"), "Expression error!", true},
        {"logic", withLines(good, 4, "[*]k=if(1>0)then(1)"), "Logical expression error!", true},
        {"relation", withLines(good, 4, "[*]k=if(1>)then(1)else(0)"), "Relational expression error!", true},
        {"cycle", withLines(withLines(good, 7, "[*]outflow=k*inflow"), 8, "[*]inflow=outflow"), "Circular definition: outflow -> inflow -> outflow", true},
    };
    const QString okModel = writeModel(QStringLiteral("ok.ptm"), good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
        ui.messages.clear();
        run(okModel);  // a good run first: Draw Graph enabled, the store full
        ASSERT_TRUE(ui.messages.empty());
        ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));  // the unsaved results
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(w->childWindows().isEmpty());

        run(writeModel(QStringLiteral("bad.ptm"), c.lines));
        EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(c.message)});
        // A mistake on a line opens the model in a text window there; nothing else.
        const auto& error = w->engine_.lastError();
        ASSERT_TRUE(error);
        EXPECT_EQ(w->childWindows().size(), error->where.line ? 1 : 0);
        for (const auto* cw : w->childWindows()) EXPECT_EQ(cw->kind(), QStringLiteral("text"));
        EXPECT_TRUE(w->store_.exitRUN);
        EXPECT_FALSE(w->store_.SFBusy);
        EXPECT_FALSE(w->store_.RFBusy);
        EXPECT_FALSE(ui.cursorBusy);
        EXPECT_TRUE(w->spinsEnabled());
        EXPECT_EQ(w->statusText(3), "");
        EXPECT_TRUE(w->store_.run);  // the earlier run's state is kept
        EXPECT_TRUE(test::action(*w, "Graph1")->isEnabled());
        const bool released = c.storeReleased || c.message == "Model file error!";
        EXPECT_EQ(test::action(*w, "GraphBttn")->isEnabled(), !released);
        EXPECT_EQ(w->store_.statename.empty(), released);
        EXPECT_TRUE(w->Ready());
    }
}

// The message stays as it is; the box adds where, and the text window opens
// on the line (or takes the cursor there when it already shows the file).
TEST_F(ShellTest, RunMistakeShowsItsLineInTheTextWindow) {
    auto lines = test::smallModel();
    lines[7] = "[*]outflow=k*stock/(time-0.5)";
    const QString model = writeModel(QStringLiteral("mistake.ptm"), lines);
    for (const bool alreadyOpen : {false, true}) {
        SCOPED_TRACE(alreadyOpen ? "open before" : "opened by the run");
        ui.messages.clear();
        ui.details.clear();
        run(model);
        EXPECT_EQ(ui.messages, std::vector<QString>{"Algebraic expression error!"});
        ASSERT_EQ(ui.details.size(), 1u);
        EXPECT_EQ(ui.details[0], "element 'outflow' at step 5 (time 0.5): k*stock/(time-0.5)\nline 8: "
                                 "[*]outflow=k*stock/(time-0.5)");
        const auto texts = windowsOf<editor::TEditForm>();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.front()->PathName, model);
        EXPECT_EQ(texts.front()->RichEdit1->textCursor().blockNumber(), 7);
        texts.front()->RichEdit1->moveCursor(QTextCursor::Start);
    }
}

TEST_F(ShellTest, UnknownNamesAreNamedBeforeTheRun) {
    auto lines = test::smallModel();
    lines[7] = "[*]outflow=k*stok";
    run(writeModel(QStringLiteral("unknown.ptm"), lines));
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front(), "unknown name 'stok' in the formula of 'outflow'");
}

TEST_F(ShellTest, DamagedModelFilesAreModelFileErrors) {
    QFile f(path("cut.ptm"));
    f.open(QIODevice::WriteOnly);
    f.write("\x02\x0c\x06\x0e[*]STARTTIME");  // cut short
    f.close();
    run(path("cut.ptm"));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Model file error!"});
    EXPECT_TRUE(w->childWindows().isEmpty());
}

}  // namespace
}  // namespace quelta::shell
