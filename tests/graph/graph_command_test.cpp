// Execute > Draw Graph in the main window: the dialog's choice drawn in a graph
// window, the sensitivity analysis started from the dialog, and the graph
// rows of the main window's menus and tool buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "controls.h"
#include "graph/graph_file.h"
#include "graph/gui/TGraphForm.h"
#include "graph/gui/graph_commands.h"
#include "graph/gui/overlay_graph.h"
#include "graph/gui/tsimbitmapform.h"
#include "shell_fixture.h"

namespace quelta::test {
namespace {

using graph::TGraphForm;
using graph::tsimbitmapform;
using platform::FileChoice;
using platform::ScriptedPlatform;

class DrawGraphTest : public ShellTest {
protected:
    // The dialog filled by `fill`, then left with `button`.
    void scriptDialog(std::function<void(TGraphForm&)> fill, const QString& button = QStringLiteral("Draw")) {
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TGraphForm>(std::move(fill), button));
    }
    static void chooseTime(TGraphForm& d, std::initializer_list<int> rows) {
        d.PageControl1->setCurrentWidget(d.TimeGr);
        for (int r : rows) d.DSTimeList->item(r)->setSelected(true);
        d.pass12BttnClick();
    }
    static void choosePhase(TGraphForm& d, const QString& y, const QString& x) {
        d.PageControl1->setCurrentWidget(d.PhaseGr);
        d.EditY->setText(y);
        d.EditX->setText(x);
    }
    static void chooseSensitivity(TGraphForm& d, const QString& name, const QString& min, const QString& max,
                                  const QString& step) {
        d.SelName->setText(name);
        d.SelMin->setText(min);
        d.SelMax->setText(max);
        d.SelStep->setText(step);
        d.SensiYes->click();
    }
    // A time graph of these rows of the time list.
    void drawTime(std::initializer_list<int> rows) {
        scriptDialog([rows](TGraphForm& d) { chooseTime(d, rows); });
        test::trigger(*w, "Graph1");
    }
    tsimbitmapform* graphWindow() {
        const auto l = windowsOf<tsimbitmapform>();
        return l.isEmpty() ? nullptr : l.back();
    }
    bool noBusyFlag() const {
        return !w->store_.SFBusy && !w->store_.BFBusy && !w->store_.RFBusy && !w->store_.sensisimulating;
    }
    // The red label of each run's graph, in the order the runs drew them.
    void recordSensitivityLabels() {
        ui.onProcessEvents = [this] { recordLabel(); };
    }
    void recordLabel() {
        tsimbitmapform* g = graphWindow();
        if (!g) return;
        for (const auto& t : g->texts) {
            const bool label = t.topLeft == QPoint(30, 5) || t.topLeft == QPoint(180, 5);
            if (label && (labels.empty() || labels.back() != t.text)) labels.push_back(t.text);
        }
    }
    // The last run's label, drawn after the last message was handled.
    void stopRecording() {
        ui.onProcessEvents = nullptr;
        recordLabel();
    }
    std::vector<QString> labels;
};

// The model's k acts in outflow from step 1 on; y fails once k is 1.5.
std::vector<std::string> failingModel() {
    return {"[*]STARTTIME=0",        "[*]ENDTIME=4",        "[*]TIMESTEP=1",
            "CONSTANT_ELEMENTS",     "[*]k=1",              "LISTED_ELEMENTS",
            "INTERMEDIATE_ELEMENTS", "[*]y=1/(k-1.5)",      "STATE_ELEMENTS",
            "[*]stock=1",            "[**]ChangeRateOf_stock=y"};
}

TEST_F(DrawGraphTest, ChosenElementsAreDrawnAsATimeGraphOfTheRunsOwnArrays) {
    run(writeModel("m.ptm", smallModel()));
    ASSERT_TRUE(test::action(*w, "Graph1")->isEnabled());
    scriptDialog([](TGraphForm& d) {
        EXPECT_EQ(TGraphForm::names(d.DSTimeList), (QStringList{"stock", "changerateof_stock", "outflow", "inflow"}));
        EXPECT_EQ(TGraphForm::names(d.DSSensiList), (QStringList{"stock", "k"}));
        chooseTime(d, {2, 0});
    });
    test::trigger(*w, "Graph1");
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(w->activechild(), g);
    EXPECT_EQ(g->data._timegrname, (engine::ArrayOfStr{"stock", "outflow"}));
    // The very arrays of the run, not copies.
    EXPECT_EQ(g->data._timegrvalue[0], w->store_.statevalue[1]);
    EXPECT_EQ(g->data._timegrvalue[1], w->store_.varparamvalue[1]);
    EXPECT_EQ(w->phaseortime(), "time");
    EXPECT_EQ(g->windowTitle(), "Graph Child Window - Noname");
    EXPECT_EQ(g->bitmap.bitmap.width(), 800);
    EXPECT_TRUE(g->graphmodified);
    EXPECT_TRUE(w->spinsShown());
    EXPECT_TRUE(test::control<QSlider>(*w, "TrackBar1")->isEnabled());
    EXPECT_TRUE(test::action(*w, "SaveButton")->isEnabled());
    EXPECT_TRUE(test::action(*w, "CopyButton")->isEnabled());
    EXPECT_TRUE(noBusyFlag());
    EXPECT_TRUE(ui.messages.empty());

    // Drawn again while the graph window is active: its save question first,
    // then the same window shows the new graph.
    scriptDialog([](TGraphForm& d) {
        chooseTime(d, {1});
        d.CommonScaleBttn->setChecked(true);
    });
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    test::trigger(*w, "Graph1");
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 1);
    EXPECT_EQ(ui.dialogsShown.back(), "TCoKhongThoibo");
    EXPECT_EQ(g->data._timegrname, (engine::ArrayOfStr{"changerateof_stock"}));
    EXPECT_FALSE(graph::GraphCommands::of(*w).radioscale);
    EXPECT_EQ(g->pathname, "Noname");
}

// A double-click on a name moves it between the time page's lists, as the
// arrow buttons do; the x axis choice draws the axis in model time.
TEST_F(DrawGraphTest, DoubleClickedNamesMoveAndTheAxisCanShowModelTime) {
    run(writeModel("m.ptm", smallModel()));
    auto doubleClick = [](QListWidget* l, const QString& name) {
        const auto items = l->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        const QPoint at = l->visualItemRect(items.front()).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    };
    scriptDialog([&](TGraphForm& d) {
        d.PageControl1->setCurrentWidget(d.TimeGr);
        EXPECT_TRUE(d.XStepsBttn->isChecked()) << "steps are the default";
        doubleClick(d.DSTimeList, "outflow");
        doubleClick(d.DSTimeList, "stock");
        EXPECT_EQ(TGraphForm::names(d.VeList), (QStringList{"outflow", "stock"}));
        doubleClick(d.VeList, "outflow");
        EXPECT_EQ(TGraphForm::names(d.VeList), QStringList{"stock"});
        EXPECT_EQ(TGraphForm::names(d.DSTimeList), (QStringList{"changerateof_stock", "inflow", "outflow"}));
        doubleClick(d.DSTimeList, "inflow");
        d.CommonScaleBttn->setChecked(true);
        d.XTimeBttn->setChecked(true);
    });
    test::trigger(*w, "Graph1");
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->data._timegrname, (engine::ArrayOfStr{"stock", "inflow"}));
    auto has = [g](const QString& text) {
        return std::any_of(g->texts.begin(), g->texts.end(), [&](const graph::DrawnText& t) { return t.text == text; });
    };
    // The run goes from time 0 to 1: ticks every 0.2 under the axis, values along the common scale.
    EXPECT_TRUE(has("-Time-"));
    EXPECT_FALSE(has("-Calculation step-"));
    for (const char* t : {"0.2", "0.4", "0.6", "0.8"}) EXPECT_TRUE(has(t)) << t;
    EXPECT_TRUE(has("40")) << "a value of the common scale";
    // Redrawn at another size, it keeps its axis.
    test::control<QSpinBox>(*w, "SpinEdit2")->setValue(100);
    EXPECT_TRUE(has("-Time-"));
    EXPECT_TRUE(ui.messages.empty()) << joined(ui.messages);
}

TEST_F(DrawGraphTest, PhaseAxesTypedInCapitalsAreFound) {
    run(writeModel("m.ptm", smallModel()));
    scriptDialog([](TGraphForm& d) { choosePhase(d, QStringLiteral("STOCK"), QStringLiteral("Time")); });
    test::trigger(*w, "Graph1");
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->data._param1name, "stock");
    EXPECT_EQ(g->data._param2name, "time");
    EXPECT_EQ(g->data._param2value, w->store_.time);
    EXPECT_EQ(g->bitmap.bitmap.width(), 600);
    EXPECT_TRUE(ui.messages.empty());

    // Reused for the next phase graph, with its own caption.
    scriptDialog([](TGraphForm& d) { choosePhase(d, QStringLiteral("outflow"), QStringLiteral("runstep")); });
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    test::trigger(*w, "Graph1");
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 1);
    EXPECT_EQ(g->windowTitle(), "Graph - Noname");
    EXPECT_EQ(g->data._param2name, "runstep");
}

TEST_F(DrawGraphTest, ChoicesThatDrawNothing) {
    run(writeModel("m.ptm", smallModel()));
    struct Case {
        const char* what;
        std::function<void(TGraphForm&)> fill;
        const char* button;
    } cases[] = {
        {"cancelled", [](TGraphForm& d) { chooseTime(d, {0}); }, "Cancel"},
        {"no time series", [](TGraphForm& d) { d.PageControl1->setCurrentWidget(d.TimeGr); }, "Draw"},
        {"no X axis", [](TGraphForm& d) { choosePhase(d, QStringLiteral("stock"), QString()); }, "Draw"},
        {"unknown axis", [](TGraphForm& d) { choosePhase(d, QStringLiteral("stock"), QStringLiteral("nope")); },
         "Draw"},
        {"sensitivity page",
         [](TGraphForm& d) {
             chooseSensitivity(d, QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"));
             d.PageControl1->setCurrentWidget(d.Sensitivity);
         },
         "Draw"},
    };
    for (const auto& c : cases) {
        scriptDialog(c.fill, QString::fromLatin1(c.button));
        test::trigger(*w, "Graph1");
        EXPECT_EQ(graphWindow(), nullptr) << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what;
        EXPECT_TRUE(noBusyFlag()) << c.what;
    }
}

TEST_F(DrawGraphTest, AStoreReleasedByAFailedRunIsNotRead) {
    run(writeModel("m.ptm", smallModel()));
    auto broken = smallModel();
    broken[8] = "[*]inflow=1/(time-0.5)";
    run(writeModel("bad.ptm", broken));  // fails at step 5 and releases the store
    ASSERT_TRUE(w->store_.run);
    ASSERT_FALSE(test::action(*w, "GraphBttn")->isEnabled());
    ASSERT_TRUE(test::action(*w, "Graph1")->isEnabled());  // the menu item stays
    ui.messages.clear();
    test::trigger(*w, "Graph1");
    EXPECT_TRUE(std::find(ui.dialogsShown.begin(), ui.dialogsShown.end(), "TGraphForm") == ui.dialogsShown.end());
    EXPECT_EQ(graphWindow(), nullptr);
}

TEST_F(DrawGraphTest, SensitivityAnalysisDrawsOneRunPerValueInOneWindow) {
    run(writeModel("m.ptm", smallModel()));
    recordSensitivityLabels();
    scriptDialog([](TGraphForm& d) {
        chooseTime(d, {2});
        chooseSensitivity(d, QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.5"));
    });
    test::trigger(*w, "Graph1");
    stopRecording();
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 1);
    EXPECT_EQ(labels, (std::vector<QString>{"k=1", "k=1.5", "k=2"}));
    // Before every run a wait of (20 - speed) x 10 units.
    EXPECT_EQ(std::count(ui.waits.begin(), ui.waits.end(), 200), 3);
    // The varied constant acts from step 1 on: outflow = k x stock.
    const auto& outflow = *g->data._timegrvalue[0];
    const auto& stock = *w->store_.statevalue[1];
    EXPECT_DOUBLE_EQ(outflow[0], 0.5 * stock[0]);
    EXPECT_DOUBLE_EQ(outflow[1], 2 * stock[1]);
    EXPECT_TRUE(noBusyFlag());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.dialogsShown.back(), "TGraphForm");  // no busy window: the program is ready
    EXPECT_TRUE(w->Ready());
}

// "Draw every run on one graph": one picture when the analysis ends, a colour
// per run, the legend of the values and the last run's red label.
TEST_F(DrawGraphTest, SensitivityRunsDrawnTogetherOnOneGraph) {
    run(writeModel("m.ptm", smallModel()));
    scriptDialog([](TGraphForm& d) {
        chooseTime(d, {0});
        chooseSensitivity(d, QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.5"));
        d.SensiOverlay->setChecked(true);
    });
    test::trigger(*w, "Graph1");
    const auto graphs = windowsOf<tsimbitmapform>();
    ASSERT_EQ(graphs.size(), 1);
    tsimbitmapform* g = graphs.front();
    EXPECT_EQ(g->childcanberesized, 0);  // a picture, saved as one
    EXPECT_TRUE(g->graphmodified);
    const QImage& p = g->bitmap.bitmap;
    auto count = [&](QRect r, QColor c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += p.pixelColor(x, y).rgb() == c.rgb();
        return n;
    };
    const QRect plot(32, 32, 276, 276);
    EXPECT_GT(count(plot, graph::overlayColor(1)), 50);  // k=1.5
    EXPECT_GT(count(plot, graph::overlayColor(2)), 50);  // k=2
    EXPECT_GT(count(QRect(30, 5, 60, 14), Qt::red), 5);  // the red label
    EXPECT_TRUE(noBusyFlag());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(w->Ready());

    // The drawing: the legend lists the values, the label names the last one.
    std::vector<graph::OverlayCurve> curves{{{0, 1, 2}, {1, 2, 3}, "k=1", 0}, {{0, 1, 2}, {3, 2, 1}, "k=2", 1}};
    const graph::OverlayPicture o = graph::drawOverlay(curves, "k=2", QPoint(30, 5), true, graph::defaultGraphFont());
    std::vector<QString> texts;
    for (const auto& t : o.texts) texts.push_back(t.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "k=1"), texts.end());
    EXPECT_EQ(o.texts.front().topLeft, QPoint(o.right + 80, 30));
    EXPECT_EQ(o.low, 1);
    EXPECT_EQ(o.high, 3);
}

TEST_F(DrawGraphTest, SensitivityOfAPhaseGraphAndOfAStateInitialValue) {
    run(writeModel("m.ptm", smallModel()));
    recordSensitivityLabels();
    scriptDialog([](TGraphForm& d) {
        choosePhase(d, QStringLiteral("stock"), QStringLiteral("time"));
        chooseSensitivity(d, QStringLiteral("stock"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("1"));
    });
    test::trigger(*w, "Graph1");
    stopRecording();
    // A minimum above the maximum makes one run; the state starts at the value.
    EXPECT_EQ(labels, std::vector<QString>{"stock=10"});
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ((*g->data._param1value)[0], 10);
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(DrawGraphTest, AFailingRunEndsTheAnalysisAndLeavesTheProgramReady) {
    run(writeModel("m.ptm", failingModel()));
    ASSERT_TRUE(ui.messages.empty());
    recordSensitivityLabels();
    scriptDialog([](TGraphForm& d) {
        chooseTime(d, {0});
        chooseSensitivity(d, QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.5"));
    });
    test::trigger(*w, "Graph1");
    stopRecording();
    EXPECT_EQ(labels, std::vector<QString>{"k=1"});
    EXPECT_EQ(ui.messages, std::vector<QString>{"Algebraic expression error!"});
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->childcanberesized, 0);
    EXPECT_FALSE(w->spinsShown());
    EXPECT_EQ(test::control<QSlider>(*w, "TrackBar1")->value(), 10);
    EXPECT_FALSE(test::control<QSlider>(*w, "TrackBar1")->isEnabled());
    EXPECT_TRUE(noBusyFlag());
    const auto shown = ui.dialogsShown.size();
    EXPECT_TRUE(w->Ready());
    EXPECT_EQ(ui.dialogsShown.size(), shown);  // no busy window
    // The window holds the first run's graph and can be closed.
    g->graphmodified = false;
    EXPECT_TRUE(g->FormCloseQuery());
}

TEST_F(DrawGraphTest, AClickHoldsTheAnalysisBetweenRuns) {
    run(writeModel("m.ptm", smallModel()));
    std::vector<QString> hints;
    bool paused = false;
    ui.onProcessEvents = [&] {
        tsimbitmapform* g = graphWindow();
        if (!g) return;
        const auto slices = std::count(ui.waits.begin(), ui.waits.end(), graph::kPauseSliceMilliseconds);
        if (!paused && !labels.empty()) {
            paused = true;
            g->PaintBox1Click();
            hints.push_back(g->PaintBox1->Hint);
        } else if (slices == 2 && graph::GraphCommands::of(*w).analysis().sensipause) {
            g->PaintBox1MouseMove();
            hints.push_back(g->PaintBox1->Hint);
            g->PaintBox1Click();
            hints.push_back(g->PaintBox1->Hint);
        }
        recordLabel();
    };
    scriptDialog([](TGraphForm& d) {
        chooseTime(d, {0});
        chooseSensitivity(d, QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"));
    });
    test::trigger(*w, "Graph1");
    stopRecording();
    EXPECT_EQ(hints, (std::vector<QString>{"Click mouse to continue simulation process",
                                           "Click mouse to continue simulation process",
                                           "Click mouse to stop simulation process"}));
    EXPECT_EQ(labels, (std::vector<QString>{"k=1", "k=2", "k=3"}));
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(DrawGraphTest, SensitivitySettingsThatDoNotRun) {
    run(writeModel("m.ptm", smallModel()));
    struct Case {
        const char *min, *max, *step, *message;
    } cases[] = {
        {"abc", "2", "1", "'abc' is not a valid floating point value"},
        {"1", "2", "0", "The step must lead from the minimum to the maximum!"},
        {"1", "2", "-1", "The step must lead from the minimum to the maximum!"},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        scriptDialog([&c](TGraphForm& d) {
            chooseTime(d, {0});
            chooseSensitivity(d, QStringLiteral("k"), QString::fromLatin1(c.min), QString::fromLatin1(c.max),
                              QString::fromLatin1(c.step));
        });
        test::trigger(*w, "Graph1");
        EXPECT_EQ(ui.messages, std::vector<QString>{c.message}) << c.step;
        EXPECT_EQ(graphWindow(), nullptr) << c.step;
        EXPECT_TRUE(noBusyFlag()) << c.step;
    }
}

TEST_F(DrawGraphTest, SpeedBarAnimatesTheDrawing) {
    run(writeModel("m.ptm", smallModel()));
    drawTime({0});
    ASSERT_TRUE(ui.waits.empty());  // at its top position the bar draws at once
    // The bar is set while the graph window is active; the next drawing there is animated.
    ASSERT_TRUE(test::control<QSlider>(*w, "TrackBar1")->isEnabled());
    test::control<QSlider>(*w, "TrackBar1")->setValue(5);
    scriptDialog([](TGraphForm& d) { chooseTime(d, {1}); });
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    test::trigger(*w, "Graph1");
    // Ten segments, each waiting (10 - 5) units of 2 ms.
    EXPECT_EQ(ui.waits, std::vector<int>(10, 10));
    EXPECT_TRUE(noBusyFlag());
}

// The tool bar's keyboard, as a user works it with a text, a table and a graph
// window open and the graph window active: keys go to the focus widget.
class ToolBarKeysTest : public DrawGraphTest {
protected:
    ToolBarKeysTest() {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        test::trigger(*w, "newtextwindow");
        text = windowsOf<editor::TEditForm>().front();
        text->RichEdit1->setPlainText(QStringLiteral("[*]k=0.5"));
        run(writeModel("m.ptm", smallModel()));
        table = windowsOf<table::TResultsForm>().front();
        drawTime({0});
        graph = graphWindow();
        QCoreApplication::processEvents();  // the tool bar lays out the size boxes it shows
    }
    // Each key to whatever widget has the focus at that moment.
    void keys(const QString& typed) {
        for (const QChar c : typed) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "no focus before " << QString(c).toStdString();
            QTest::keyClick(focus, c.toLatin1());
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, modifiers);
    }
    // A click into a size box's text, then everything in it selected.
    void clickInto(QSpinBox* spin) {
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        ASSERT_TRUE(spin->hasFocus());
        key(Qt::Key_A, Qt::ControlModifier);
    }
    bool focusIn(QWidget* w) const {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == w || w->isAncestorOf(focus));
    }

    editor::TEditForm* text = nullptr;
    table::TResultsForm* table = nullptr;
    tsimbitmapform* graph = nullptr;
};

TEST_F(ToolBarKeysTest, WholeNumbersTypedIntoTheSizeBoxesResizeTheGraph) {
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(w->activechild(), graph);
    const int rowHeight = table->StringGrid1->defaultRowHeight();
    const QModelIndex current = table->StringGrid1->currentIndex();

    clickInto(test::control<QSpinBox>(*w, "SpinEdit1"));
    keys(QStringLiteral("100"));
    EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit1")->value(), 100);
    EXPECT_TRUE(test::control<QSpinBox>(*w, "SpinEdit1")->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(test::control<QSpinBox>(*w, "SpinEdit2")->hasFocus());
    keys(QStringLiteral("250"));
    EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit2")->value(), 250);
    EXPECT_TRUE(test::control<QSpinBox>(*w, "SpinEdit2")->hasFocus());

    EXPECT_EQ(w->activechild(), graph);
    EXPECT_EQ(graph->lastspinv, 100);
    EXPECT_EQ(graph->lastspinh, 250);
    EXPECT_EQ(graph->bitmap.bitmap.height(), 100 + 400);
    EXPECT_EQ(w->statusText(2), QStringLiteral("y:500"));
    EXPECT_EQ(table->StringGrid1->defaultRowHeight(), rowHeight);
    EXPECT_EQ(table->StringGrid1->currentIndex(), current);
    EXPECT_EQ(text->RichEdit1->toPlainText(), "[*]k=0.5");
    EXPECT_TRUE(w->spinsEnabled());
    EXPECT_TRUE(ui.messages.empty()) << joined(ui.messages);
}

TEST_F(ToolBarKeysTest, TabLeavesTheToolBarOnlyForTheActiveChildWindow) {
    ASSERT_NE(graph, nullptr);
    clickInto(test::control<QSpinBox>(*w, "SpinEdit1"));
    key(Qt::Key_Backtab);
    EXPECT_TRUE(test::control<QSlider>(*w, "TrackBar1")->hasFocus());
    for (int round = 0; round < 3; ++round) {
        key(Qt::Key_Tab);  // the speed bar, y, x, then the graph window
        key(Qt::Key_Tab);
        EXPECT_TRUE(test::control<QSpinBox>(*w, "SpinEdit2")->hasFocus()) << round;
        key(Qt::Key_Tab);
        EXPECT_TRUE(focusIn(graph)) << round;
        EXPECT_EQ(w->activechild(), graph) << round;
        clickInto(test::control<QSpinBox>(*w, "SpinEdit2"));
        key(Qt::Key_Backtab);
        key(Qt::Key_Backtab);
        key(Qt::Key_Backtab);
        EXPECT_TRUE(focusIn(graph)) << round;
        EXPECT_EQ(w->activechild(), graph) << round;
        test::control<QSlider>(*w, "TrackBar1")->setFocus(Qt::OtherFocusReason);
    }
    keys(QStringLiteral("x1"));
    EXPECT_EQ(text->RichEdit1->toPlainText(), "[*]k=0.5");
    EXPECT_EQ(w->activechild(), graph);

    // With the table window active, Tab from the tool bar goes back to the table.
    test::control<QMdiArea>(*w, "mdiArea")->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(table->parentWidget()));
    ASSERT_EQ(w->activechild(), table);
    clickInto(test::control<QSpinBox>(*w, "SpinEdit2"));
    key(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(table));
    EXPECT_EQ(w->activechild(), table);
}

// A drawing at the slowest speed: moving the speed bar changes the wait of the
// very next segment, and Esc draws the rest at once and leaves the program ready.
TEST_F(ToolBarKeysTest, SpeedBarActsAtOnceAndEscFinishesADrawing) {
    std::vector<std::string> lines = smallModel();
    lines[1] = "[*]ENDTIME=300";  // 3000 segments, a minute at the slowest speed
    run(writeModel("long.ptm", lines));
    test::control<QMdiArea>(*w, "mdiArea")->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(graph->parentWidget()));
    ASSERT_EQ(w->activechild(), graph);
    test::control<QSlider>(*w, "TrackBar1")->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Home);
    ASSERT_EQ(test::control<QSlider>(*w, "TrackBar1")->value(), 0);
    ui.waits.clear();
    bool busyDuringDrawing = false;
    ui.onProcessEvents = [&] {
        if (ui.waits.size() == 3 && test::control<QSlider>(*w, "TrackBar1")->value() == 0) QTest::keyClick(test::control<QSlider>(*w, "TrackBar1"), Qt::Key_Right);
        if (ui.waits.size() == 6 && graph->painting) {
            busyDuringDrawing = w->store_.BFBusy;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    };
    scriptDialog([](TGraphForm& d) { chooseTime(d, {0, 2}); });
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    test::trigger(*w, "Graph1");
    ui.onProcessEvents = nullptr;

    EXPECT_TRUE(busyDuringDrawing);
    EXPECT_EQ(ui.waits, (std::vector<int>{20, 20, 20, 18, 18, 18}));
    EXPECT_FALSE(graph->painting);
    EXPECT_TRUE(noBusyFlag());
    EXPECT_EQ(test::control<QSlider>(*w, "TrackBar1")->value(), 1);
    EXPECT_TRUE(std::any_of(graph->texts.begin(), graph->texts.end(),
                            [](const graph::DrawnText& t) { return t.text == "-Calculation step-"; }))
        << "the drawing went to its end";
    EXPECT_TRUE(w->Ready());
    EXPECT_EQ(std::count(ui.dialogsShown.begin(), ui.dialogsShown.end(), QStringLiteral("TCloseQuelta")), 0);

    // The next drawing at the same speed is animated again.
    scriptDialog([](TGraphForm& d) { chooseTime(d, {1}); });
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    ui.waits.clear();
    ui.onProcessEvents = [&] {
        if (ui.waits.size() == 2) QTest::keyClick(test::control<QSlider>(*w, "TrackBar1"), Qt::Key_End);
    };
    test::trigger(*w, "Graph1");
    ui.onProcessEvents = nullptr;
    EXPECT_EQ(ui.waits, (std::vector<int>{18, 18}));
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(DrawGraphTest, GraphRowsOfTheMenusAndToolButtons) {
    run(writeModel("m.ptm", smallModel()));
    drawTime({0, 2});
    tsimbitmapform* g = graphWindow();
    ASSERT_NE(g, nullptr);

    // Size spins rebuild the active graph, with the values their common rules leave.
    test::control<QSpinBox>(*w, "SpinEdit2")->setValue(1000);
    test::control<QSpinBox>(*w, "SpinEdit1")->setValue(5000);
    EXPECT_EQ(test::control<QSpinBox>(*w, "SpinEdit1")->value(), 2000);
    EXPECT_EQ(g->lastspinv, 2000);
    EXPECT_EQ(g->lastspinh, 1000);
    EXPECT_EQ(g->bitmap.bitmap.size(), QSize(290 + 1000 + 600, 2000 + 400));
    test::control<QSpinBox>(*w, "SpinEdit1")->setValue(60);
    test::control<QSpinBox>(*w, "SpinEdit2")->setValue(40);
    EXPECT_EQ(g->bitmap.bitmap.size(), QSize(290 + 40 + 600, 60 + 400));
    // Colour: the first curve in the chosen colour.
    ui.colorAnswers.push_back(QColor(Qt::red));
    w->colorbuttonclick();
    ASSERT_FALSE(g->texts.empty());
    EXPECT_EQ(g->texts.front().color, QColor(Qt::red));
    // Font: the window's font, the picture rebuilt.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(16);
    ui.fontAnswers.push_back(f);
    w->fontbuttonclick();
    EXPECT_EQ(g->windowFont.pointSize(), 16);
    // Copy, then Save as a graph file.
    w->copybuttonclick();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    ui.saveAnswers.push_back(FileChoice{path("g.stm"), 1});
    w->Luvotp1Click();
    EXPECT_TRUE(g->saved);
    EXPECT_EQ(graph::readGraphFile(path("g.stm").toStdString()).lastspinv, 60);

    // Open offers the graph type while a graph window is active and opens into it.
    ui.openAnswers.push_back(FileChoice{path("g.stm"), 2});
    w->openbuttonclick();
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta graph (*.stm)");
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 1);
    EXPECT_EQ(g->windowTitle(), "Graph Child Window - g.stm");

    // Paste makes it a plain picture.
    w->pastebuttonclick();
    EXPECT_EQ(g->childcanberesized, 0);
    EXPECT_FALSE(w->spinsShown());

    // Graph > Create New Window/Open with a damaged file: the new window goes.
    QFile bad(path("bad.stm"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x06\x04time", 6);
    bad.close();
    ui.openAnswers.push_back(FileChoice{path("bad.stm"), 2});
    test::trigger(*w, "newopengraphwindow");
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 1);
    // ... and with a good file it stays, drawn.
    ui.openAnswers.push_back(FileChoice{path("g.stm"), 2});
    test::trigger(*w, "newopengraphwindow");
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 2);
    EXPECT_EQ(graphWindow()->data._timegrname, (engine::ArrayOfStr{"stock", "outflow"}));
    EXPECT_TRUE(noBusyFlag());

    // Graph > Create New Window: a blank graph window.
    test::trigger(*w, "newgraphwindow");
    EXPECT_EQ(windowsOf<tsimbitmapform>().size(), 3);
    EXPECT_EQ(graphWindow()->bitmap.bitmap.width(), 600);
}

}  // namespace
}  // namespace quelta::test
