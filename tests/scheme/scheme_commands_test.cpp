// The scheme window's Run and Export buttons against the main window: the
// time frame dialog and its messages, results in new table windows, the
// Draw Graph commands, and an exported text model that runs to the same table.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "controls.h"
#include "engine/listed_lookup.h"
#include "engine/model_store.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_forms.h"
#include "scheme/gui/list_function_form.h"
#include "scheme/gui/scheme_commands.h"
#include "scheme/model_export.h"
#include "scheme/scheme_run.h"
#include "scheme_fixture.h"
#include "shell_fixture.h"

namespace quelta::scheme {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;

// k -> x -> y <- f: a decaying stock, an output that adds a listed element.
class SchemeCommandTest : public quelta::test::ShellTest {
protected:
    SchemeCommandTest() {
        // Element indexes are k 0, x 1, y 2, f 3. The completeness check runs here so each test
        // starts with a checked scheme; RunschemaClick refuses one whose SchemaGood is false.
        const auto k = test::add(s, kConstKind, 50, 50, "k", "", "0.5");
        const auto x = test::add(s, kStateKind, 150, 50, "x", "-k*x", "100");
        const auto y = test::add(s, kVarKind, 250, 50, "y", "x*0.1+f");
        const auto f = test::add(s, kListedKind, 250, 150, "f");
        s.Elements[f].LFtime = {0, 4, 10};
        s.Elements[f].LFvalue = {1, 3, 2};
        s.Elements[f].LFCalc = "-+-";
        test::link(s, k, x);
        test::link(s, x, y);
        test::link(s, f, y);
        s.completenessCheck();
    }

    // The time frame dialog answered with these texts (or cancelled).
    void timeFrame(const QString& start, const QString& end, const QString& step,
                   const QString& button = QStringLiteral("Continue")) {
        // Queues the reply for the next TSetTime dialog and checks on the way that its fields open
        // empty, so no time frame is carried between runs.
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<shell::TSetTime>(
            [=](shell::TSetTime& d) {
                EXPECT_TRUE(d.StartT->text().isEmpty()) << "the fields start empty";
                d.StartT->setText(start);
                d.EndT->setText(end);
                d.StepT->setText(step);
            },
            button));
    }

    Scheme s;
};

TEST_F(SchemeCommandTest, RunRefusesAnUncheckedSchemeBeforeAskingForTime) {
    // The refusal comes before the time frame dialog: a message and no dialog shown.
    s.SchemaGood = false;
    EXPECT_FALSE(RunschemaClick(s, *w));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Simulation scheme is not complete"});
    EXPECT_TRUE(ui.dialogsShown.empty());

    // Cancel in the time frame dialog: nothing at all.
    s.SchemaGood = true;
    ui.messages.clear();
    // Cancel in the time frame stops the run silently, with no message and no table window.
    timeFrame("0", "1", "1", QStringLiteral("Cancel"));
    EXPECT_FALSE(RunschemaClick(s, *w));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(windowsOf<table::TResultsForm>().empty());
}

TEST_F(SchemeCommandTest, EachTimeFrameMessageInItsOrder) {
    struct Case {
        const char* start;
        const char* end;
        const char* step;
        const char* message;
    };
    // Together the cases fix the order of the checks: text that is not a number (an empty step
    // included), then a zero step ("5","1","0" is a zero step, not backwards), then backwards
    // ("-1","-5" is backwards, not negative), then a negative start or step.
    const Case cases[] = {
        {"x", "10", "1", "Time values are not correct"},
        {"0", "10", "", "Time values are not correct"},
        {"0", "10", "0", "Error: Timestep is zero!"},
        {"5", "1", "0", "Error: Timestep is zero!"},
        {"5", "1", "1", "Can not calculate simulation backwards"},
        {"-1", "-5", "1", "Can not calculate simulation backwards"},
        {"-1", "10", "1", "Error: Negative time!"},
        {"0", "10", "-1", "Error: Negative time!"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        timeFrame(c.start, c.end, c.step);
        EXPECT_FALSE(RunschemaClick(s, *w)) << c.message;
        EXPECT_EQ(ui.messages, std::vector<QString>{c.message}) << c.start << " " << c.end << " " << c.step;
    }
    // No refused frame runs: the store stays unrun and both graph actions stay disabled.
    EXPECT_TRUE(windowsOf<table::TResultsForm>().empty());
    EXPECT_FALSE(w->store_.run);
    EXPECT_FALSE(quelta::test::action(*w, "Graph1")->isEnabled());
    EXPECT_FALSE(quelta::test::action(*w, "GraphBttn")->isEnabled());

    // The times converted before a bad one stay in the store.
    timeFrame("2", "zz", "1");
    RunschemaClick(s, *w);
    EXPECT_EQ(w->store_.starttime, 2);
}

// A failing formula: the system's message, where it failed below it, and its
// element selected in the scheme window.
TEST_F(SchemeCommandTest, AFailingRunSelectsTheElement) {
    quelta::test::trigger(*w, "NewSchemaWindow");
    auto* window = qobject_cast<TSchemaWindow*>(w->activechild());
    ASSERT_NE(window, nullptr);
    // With step 3 the third step, step 2, reaches time 6, where the formula divides by zero.
    // Selected is set to -1 so the check at the end shows the failed run selected element 2.
    s.Elements[2].Equation = "x*0.1/(time-6)+f";
    window->scheme = s;
    window->scheme.Selected = -1;
    timeFrame("0", "10", "3");
    window->RunschemaClick();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Algebraic expression error!"});
    ASSERT_EQ(ui.details.size(), 1u);
    EXPECT_EQ(ui.details[0], "element 'y' at step 2 (time 6): x*0.1/(time-6)+f");
    EXPECT_EQ(window->scheme.Selected, 2);
    // Store column names map back to element indexes without regard to case, a rate name to its
    // state, and an unknown name to -1.
    EXPECT_EQ(elementOfStoreName(s, "changerateof_x"), 1);
    EXPECT_EQ(elementOfStoreName(s, "K"), 0);
    EXPECT_EQ(elementOfStoreName(s, "nothing"), -1);
}

TEST_F(SchemeCommandTest, TwoRunsGiveTwoTableWindows) {
    timeFrame("0", "10", "3");
    ASSERT_TRUE(RunschemaClick(s, *w));
    ASSERT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
    EXPECT_TRUE(w->store_.run);
    EXPECT_TRUE(quelta::test::action(*w, "Graph1")->isEnabled());
    EXPECT_TRUE(quelta::test::action(*w, "GraphBttn")->isEnabled());
    // 10 / 3 = 3.33 steps round up to 4, and the table has 3 + 4 + 1 rows. Row 1 holds the column
    // names, with x in column 2.
    EXPECT_EQ(w->store_.ntime, 4u);  // 10 / 3 rounded up
    auto tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 1);
    const table::TableData& first = tables.front()->grid();
    EXPECT_EQ(first.rows, 3 + 4 + 1);
    EXPECT_EQ(first.at(1, 2), "x");

    // With step 2.5 the frame divides exactly into 4 steps. Each run opens its own table window.
    timeFrame("0", "10", "2.5");
    ASSERT_TRUE(RunschemaClick(s, *w));
    tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(w->store_.ntime, 4u);
    // The listed element is its lookup at every step of the new frame.
    const engine::ModelStore& store = w->store_;
    ASSERT_EQ(store.nLF, 1);
    const TElement& f = s.Elements[3];
    for (std::uint32_t l = 0; l <= store.ntime; ++l)
        EXPECT_EQ((*store.LFValue[1])[l], engine::TinhLFValue1(f.LFCalc, f.LFtime, f.LFvalue, 2.5 * l)) << l;
    // Row 3 is the first step, so row 5 is step 2, and its time column, column 1, reads 2 × 2.5 =
    // 5.
    EXPECT_EQ(tables.back()->grid().at(3 + 2, 1), "5");
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// No run saves its results before Execute was pressed in the Run command's
// file dialog; afterwards a scheme run saves to the same results file, but
// never replaces one without the "File exists" question.
TEST_F(SchemeCommandTest, SchemeRunSavesOnlyWhatATextRunAskedForAndAsksFirst) {
    const QString before = QDir::currentPath();
    // The run happens in the temporary folder so that anything written to the working folder would
    // show. The old folder is restored before the ASSERT, so a failed run does not leave it
    // changed.
    QDir::setCurrent(dir.path());
    timeFrame("0", "10", "1");
    const bool ran = RunschemaClick(s, *w);
    QDir::setCurrent(before);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "nothing written in the working folder";
    EXPECT_EQ(windowsOf<table::TResultsForm>().back()->PathName, "Noname");
    EXPECT_TRUE(ui.questions.empty());

    const QString results = path("results.tbl");
    // A text run with Execute sets the results file; from then on a scheme run saves there too, so
    // each later scheme run meets the existing file.
    scriptRunFiles(writeModel(QStringLiteral("m.ptm"), quelta::test::smallModel()), results, true);
    w->runmodel1click();
    const QByteArray textRun = fileBytes(results);
    ASSERT_FALSE(textRun.isEmpty());
    const QString question = QStringLiteral("File exists: \"%1\"! Replace?").arg(results);

    timeFrame("0", "10", "1");
    // No keeps the file as the text run wrote it, and the table window stays "Noname".
    ui.questionAnswers.push_back(QMessageBox::No);
    ASSERT_TRUE(RunschemaClick(s, *w));
    EXPECT_EQ(ui.questions, std::vector<QString>{question});
    EXPECT_EQ(windowsOf<table::TResultsForm>().back()->PathName, "Noname");
    EXPECT_EQ(fileBytes(results), textRun);

    timeFrame("0", "10", "1");
    // Yes replaces it: the window takes the file's path, and the file reads back equal to the
    // window's grid.
    ui.questionAnswers.push_back(QMessageBox::Yes);
    ASSERT_TRUE(RunschemaClick(s, *w));
    EXPECT_EQ(ui.questions.size(), 2u);
    auto* table = windowsOf<table::TResultsForm>().back();
    EXPECT_EQ(table->PathName, results);
    EXPECT_EQ(table::readTableFile(results.toStdString()), table->grid());
    EXPECT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
}

// Every results file the workbench writes opens again in a table window, cell
// for cell: runs of one step (four rows, three of them fixed) and of many.
TEST_F(SchemeCommandTest, ResultsFilesOfOneAndManyStepsReopen) {
    struct Case {
        const char* name;
        bool scheme;
        const char* end;
        int rows;
    };
    // Each scheme run is preceded by a text run that sets the results file, which is then removed
    // so the scheme run saves without the replace question. Scheme rows follow 3 + steps + 1: from
    // 5 to 9 that is 8.
    const Case cases[] = {{"scheme one step", true, "5", 4},
                          {"scheme many steps", true, "9", 8},
                          {"text one step", false, "0", 4},
                          {"text many steps", false, "3", 34}};
    int n = 0;
    for (const Case& c : cases) {
        const QString results = path(QStringLiteral("r%1.tbl").arg(++n));
        std::vector<std::string> lines = quelta::test::smallModel();
        // The second line of the small model sets the text run's end time.
        lines[1] = std::string("[*]ENDTIME=") + c.end;
        // The file dialog's Execute asks for the results file; a scheme run then saves there too.
        scriptRunFiles(writeModel(QStringLiteral("m%1.ptm").arg(n), lines), results, true);
        w->runmodel1click();
        if (c.scheme) {
            QFile::remove(results);
            timeFrame("5", c.end, "1");
            ASSERT_TRUE(RunschemaClick(s, *w)) << c.name;
        }
        ASSERT_TRUE(ui.messages.empty()) << c.name << quelta::test::joined(ui.messages);
        const table::TableData& written = windowsOf<table::TResultsForm>().back()->grid();
        EXPECT_EQ(written.rows, c.rows) << c.name;
        // A four-row table has three fixed rows; longer tables have four.
        EXPECT_EQ(written.fixedRows, std::min(4, c.rows - 1)) << c.name;

        ui.openAnswers.push_back(FileChoice{results, 3});
        quelta::test::trigger(*w, "newopentablewindow");
        ASSERT_TRUE(ui.messages.empty()) << c.name << quelta::test::joined(ui.messages);
        auto* reopened = windowsOf<table::TResultsForm>().back();
        EXPECT_EQ(reopened->PathName, results) << c.name;
        EXPECT_EQ(reopened->grid(), written) << c.name;
        // Closing every window and delivering posted events between cases keeps each case's table
        // windows from counting in the next one.
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(SchemeCommandTest, AValueThatIsNoNumberIsNamedAndReleasesTheStore) {
    // A number written with a comma plus other text: the message quotes the text, the detail names
    // the element, and the store's names are released.
    s.Elements[0].InitialValue = "0,5x";
    timeFrame("0", "1", "1");
    EXPECT_FALSE(RunschemaClick(s, *w));
    EXPECT_EQ(ui.messages, std::vector<QString>{"'0,5x' is not a valid number"});
    EXPECT_EQ(ui.details, std::vector<QString>{"element 'k': 0,5x"});
    EXPECT_TRUE(w->store_.paramname.empty());
    EXPECT_FALSE(w->store_.run);
    EXPECT_FALSE(quelta::test::action(*w, "GraphBttn")->isEnabled());
    EXPECT_TRUE(windowsOf<table::TResultsForm>().empty());

    // After a good run, a bad initial value leaves `run` and Draw Graph as they were.
    s.Elements[0].InitialValue = "0.5";
    timeFrame("0", "1", "1");
    ASSERT_TRUE(RunschemaClick(s, *w));
    // A failed second run leaves the first run's state in place: run stays true, Draw Graph stays
    // enabled, and no second table opens.
    s.Elements[1].InitialValue = "lots";
    ui.messages.clear();
    timeFrame("0", "1", "1");
    EXPECT_FALSE(RunschemaClick(s, *w));
    EXPECT_EQ(ui.messages, std::vector<QString>{"'lots' is not a valid number"});
    EXPECT_TRUE(w->store_.run);
    EXPECT_TRUE(quelta::test::action(*w, "GraphBttn")->isEnabled());
    EXPECT_EQ(windowsOf<table::TResultsForm>().size(), 1);
}

TEST_F(SchemeCommandTest, ExportAsksForTheFileAndTheTimeAndWritesTheTextModel) {
    s.SchemaGood = false;
    // The completeness refusal comes before any save dialog.
    ExportModelClick(s, *w, dir.path());
    EXPECT_EQ(ui.messages, std::vector<QString>{"Simulation scheme is not completed"});
    EXPECT_TRUE(ui.saveRequests.empty());
    s.SchemaGood = true;
    ui.messages.clear();

    // A ".txt" name is written as ".ptm".
    ui.saveAnswers.push_back(FileChoice{path("model.txt"), 3});
    timeFrame("0", "10", "0.5");
    ExportModelClick(s, *w, dir.path());
    // The save dialog comes first and the time frame after it; the name field opens empty.
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    const platform::FileDialogRequest& r = ui.saveRequests.front();
    EXPECT_EQ(r.title, "Export the integrated model to a text model");
    EXPECT_EQ(platform::selectedFilter(r), "Quelta plain text model (*.ptm)");
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
    EXPECT_FALSE(QFile::exists(path("model.txt")));
    const auto written = engine::readModelFileLines(path("model.ptm").toStdString());
    // The file holds exactly what exportLines gives for the same frame: one line per element plus
    // eight more.
    EXPECT_EQ(written, exportLines(s, "0", "10", "0.5", {}));
    EXPECT_EQ(written.size(), s.Elements.size() + 1 + 7);

    // An existing file: "Không" keeps it, Cancel in the time frame writes nothing.
    QFile::resize(path("model.ptm"), 3);
    ui.saveAnswers.push_back(FileChoice{path("model"), 3});
    // No time frame answer is queued for the "Không" case, so the export must stop at that
    // question; the check that all answers were used then confirms that the "Có" case did reach
    // the time frame.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Không")));
    ExportModelClick(s, *w, dir.path());
    ui.saveAnswers.push_back(FileChoice{path("model.ptm"), 3});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Có")));
    timeFrame("0", "1", "1", QStringLiteral("Cancel"));
    ExportModelClick(s, *w, dir.path());
    EXPECT_EQ(QFileInfo(path("model.ptm")).size(), 3);

    // A file that cannot be created: its message.
    const QString missing = path("no such folder/model.ptm");
    ui.saveAnswers.push_back(FileChoice{missing, 3});
    timeFrame("0", "1", "1");
    ExportModelClick(s, *w, dir.path());
    // A path in a folder that does not exist cannot be created, and the message quotes it as
    // chosen.
    EXPECT_EQ(ui.messages, std::vector<QString>{QStringLiteral("Cannot create file \"%1\".").arg(missing)});
    EXPECT_TRUE(ui.allAnswersUsed());
}

// The exported model, run as a text model, gives the scheme run's table.
TEST_F(SchemeCommandTest, ExportedModelRunsToTheSameTable) {
    timeFrame("0", "10", "0.5");
    ASSERT_TRUE(RunschemaClick(s, *w));
    ui.saveAnswers.push_back(FileChoice{path("exported"), 3});
    timeFrame("0", "10", "0.5");
    ExportModelClick(s, *w, dir.path());
    run(path("exported.ptm"));
    ASSERT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
    const auto tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 2);
    const table::TableData &a = tables[0]->grid(), &b = tables[1]->grid();
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.cols, b.cols);
    // The names agree but for case: the text model reader lowers "ChangeRateOf_".
    for (int c = 0; c < a.cols; ++c)
        EXPECT_EQ(QString::fromStdString(a.at(1, c)).toLower(), QString::fromStdString(b.at(1, c)).toLower()) << c;
    for (int r = 0; r < a.rows; ++r) {
        if (r == 1) continue;
        for (int c = 0; c < a.cols; ++c) EXPECT_EQ(a.at(r, c), b.at(r, c)) << "row " << r << " column " << c;
    }
    // 10 / 0.5 = 20 steps, so 3 + 20 + 1 rows.
    EXPECT_EQ(tables[0]->grid().rows, 3 + 20 + 1);
}

// A refused name costs no other entry: the listed element's dialog, with its
// grid filled, comes back as typed until the variable name is free. A new
// element's default names skip those taken after a deletion.
TEST_F(SchemeCommandTest, RefusedElementDialogKeepsTheEntries) {
    quelta::test::trigger(*w, "NewSchemaWindow");
    auto* sw = qobject_cast<TSchemaWindow*>(w->activechild());
    ASSERT_NE(sw, nullptr);
    QWidget* box = sw->PaintBox1;
    // Two variables are placed and the first one deleted; the listed element added after that gets
    // "Element 2" and "Var2", skipping "Var1", which the remaining element holds.
    const QPoint a(80, 80), b(260, 80), c(80, 230);
    for (auto [button, at] : {std::pair{sw->VarButton, a}, std::pair{sw->VarButton, b}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
    }
    QTest::mouseClick(sw->XoaButton, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton, {}, a);
    QTest::mouseClick(sw->ListFunction, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton, {}, c);
    ASSERT_EQ(sw->scheme.Elements.size(), 2u);
    EXPECT_EQ(sw->scheme.Elements[0].VarName, "Var1");
    EXPECT_EQ(sw->scheme.Elements[1].Name, "Element 2");
    EXPECT_EQ(sw->scheme.Elements[1].VarName, "Var2");

    auto fill = [](TListFunctionForm& d) {
        d.FlistLength->setValue(2);
        const char* cells[2][2] = {{"0", "10"}, {"1", "4"}};
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                d.gridModel()->setData(d.gridModel()->index(r, col), QString::fromLatin1(cells[r][col]));
        d.TrongKB->click();
        d.TenYeuTo->setText("Price list");
        // "VAR1" is refused because element 0 already has this variable name in other case; the
        // message names index 0.
        d.TenBien->setText("VAR1");
    };
    // The second opening of the dialog must show every entry from the first one; only the variable
    // name is then changed, to a free one.
    auto kept = [](TListFunctionForm& d) {
        EXPECT_EQ(d.TenYeuTo->text(), "Price list");
        EXPECT_EQ(d.TenBien->text(), "VAR1");
        EXPECT_EQ(d.FlistLength->value(), 2);
        EXPECT_EQ(d.gridModel()->index(0, 1).data().toString(), "10");
        EXPECT_EQ(d.gridModel()->index(1, 1).data().toString(), "4");
        EXPECT_TRUE(d.TrongKB->isChecked());
        d.TenBien->setText("price");
    };
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TListFunctionForm>(fill, "Close"));
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TListFunctionForm>(kept, "Close"));
    // A click, a double click and a release on the element open its dialog; both queued dialog
    // replies are used by this single opening.
    QTest::mouseClick(box, Qt::LeftButton, {}, c);
    QTest::mouseDClick(box, Qt::LeftButton, {}, c);
    QTest::mouseRelease(box, Qt::LeftButton, {}, c);
    EXPECT_EQ(ui.messages, std::vector<QString>{"The variable name is the same like: 0"});
    EXPECT_EQ(ui.dialogsShown, (std::vector<QString>(2, QStringLiteral("TListFunctionForm"))));
    const TElement& e = sw->scheme.Elements[1];
    EXPECT_EQ(e.Name, "Price list");
    EXPECT_EQ(e.VarName, "price");
    EXPECT_EQ(e.LFtime, (std::vector<double>{0, 10}));
    EXPECT_EQ(e.LFvalue, (std::vector<double>{1, 4}));
    // With two values only the middle flag was set, so LFCalc is "-+-".
    EXPECT_EQ(e.LFCalc, "-+-");
    EXPECT_TRUE(ui.allAnswersUsed());
}

// The table of a run, with the rate columns' names in the reader's lower case.
table::TableData lowered(table::TableData t) {
    // Only row 1 holds names, so it is the only row changed.
    for (int c = 0; c < t.cols; ++c) t.at(1, c) = QString::fromStdString(t.at(1, c)).toLower().toStdString();
    return t;
}

// A scheme drawn in its window and filled in through the dialogs, as a user
// does it: checked, run into a table, and exported; the runner gives the
// exported model the same table.
TEST_F(SchemeCommandTest, DrawnSchemeFilledThroughTheDialogsRunsAndExports) {
    quelta::test::trigger(*w, "NewSchemaWindow");
    auto* sw = qobject_cast<TSchemaWindow*>(w->activechild());
    ASSERT_NE(sw, nullptr);
    QWidget* box = sw->PaintBox1;
    const QPoint k(80, 80), x(260, 80), f(80, 230), y(260, 230);
    for (auto [button, at] : {std::pair{sw->ConstButton, k}, std::pair{sw->Statebutton, x},
                              std::pair{sw->ListFunction, f}, std::pair{sw->VarButton, y}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
    }
    // A link is drawn by pressing on one element and moving in eleven even steps to the end point.
    // The callers end 10 pixels short of the target's centre, inside its shape.
    auto drawLink = [&](QPoint from, QPoint to) {
        QTest::mouseClick(sw->Conection, Qt::LeftButton);
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        for (int i = 0; i <= 10; ++i) QTest::mouseMove(box, from + (to - from) * i / 10);
        QTest::mouseRelease(box, Qt::LeftButton, {}, to);
    };
    drawLink(k, x - QPoint(10, 0));
    drawLink(x, y - QPoint(0, 10));
    drawLink(f, y - QPoint(10, 0));
    ASSERT_EQ(sw->scheme.Conections.size(), 3u);
    auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        QTest::mouseDClick(box, Qt::LeftButton, {}, at);
        QTest::mouseRelease(box, Qt::LeftButton, {}, at);
    };

    // Each dialog reply is queued before the double click that opens that element's dialog.
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TConstForm>(
        [](TConstForm& d) {
            d.TenYeuTo->setText("Death rate");
            d.TenHang->setText("k");
            d.Value->setText("0.2");
        },
        "Close"));
    doubleClick(k);
    // The state's change rate written with the keypad and the influence list.
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TstateForm>(
        [](TstateForm& d) {
            d.TenYeuTo->setText("Stock");
            d.TenBien->setText("stock");
            d.Giatribandau->setText("100");
            d.Congthuc->clear();
            // The formula is built from the keypad and the influence list: "-" from Tru, row 0 of
            // the list gives k, the only element linked into the state, "*" from Nhan, and then
            // typed text.
            QTest::mouseClick(d.Congthuc, Qt::LeftButton);
            quelta::test::control<QPushButton>(d, "Tru")->click();
            d.BiTDboiBox->setCurrentRow(0);
            d.BiTDboiBoxDblClick();
            quelta::test::control<QPushButton>(d, "Nhan")->click();
            QTest::keyClicks(d.Congthuc, "stock");
            EXPECT_EQ(d.Congthuc->text(), "-k*stock");
        },
        "Close"));
    doubleClick(x);
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TListFunctionForm>(
        [](TListFunctionForm& d) {
            d.TenYeuTo->setText("Inflow");
            d.TenBien->setText("f");
            d.FlistLength->setValue(3);
            ValueGridModel& m = *d.gridModel();
            const char* cells[2][3] = {{"0", "4", "10"}, {"1", "3", "2"}};
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) m.setData(m.index(r, c), cells[r][c]);
            d.TrongKB->click();
        },
        "Close"));
    doubleClick(f);
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TVarForm>(
        [](TVarForm& d) {
            d.TenYeuTo->setText("Output");
            d.TenBien->setText("out");
            d.CongThuc->setText("stock*0.1+f");
        },
        "Close"));
    doubleClick(y);
    ASSERT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
    EXPECT_EQ(sw->scheme.Elements[2].LFCalc, "-+-");
    EXPECT_EQ(sw->scheme.Elements[2].LFtime, (std::vector<double>{0, 4, 10}));

    // SpeedButton1Click checks the scheme; the run below needs SchemaGood set.
    sw->SpeedButton1Click();
    ASSERT_TRUE(sw->scheme.SchemaGood);
    timeFrame("0", "10", "0.5");
    QTest::mouseClick(sw->Runschema, Qt::LeftButton);
    ASSERT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
    const auto tables = windowsOf<table::TResultsForm>();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_TRUE(quelta::test::action(*w, "GraphBttn")->isEnabled());

    ui.saveAnswers.push_back(FileChoice{path("drawn"), 3});
    timeFrame("0", "10", "0.5");
    QTest::mouseClick(sw->ExportModel, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path("drawn.ptm")));

    QProcess runner;
    // The exported model runs in a separate quelta-run process, with up to 30 seconds to finish,
    // and writes its own table file.
    runner.start(QStringLiteral(QUELTA_RUN), {"run", path("drawn.ptm"), "--tbl", path("drawn.tbl")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    // Both tables are compared with row 1 lower-cased because the text reader lowers rate names.
    EXPECT_EQ(lowered(table::readTableFile(path("drawn.tbl").toStdString())), lowered(tables.front()->grid()));
    EXPECT_TRUE(ui.allAnswersUsed());
}

}  // namespace
}  // namespace quelta::scheme
