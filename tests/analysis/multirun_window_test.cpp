// Execute > Multi-run Analysis in the main window: the dialog, the progress
// window and its Cancel, the band graphs and the statistics table.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <fstream>

#include "analysis/gui/TMultiRunForm.h"
#include "analysis/gui/analysis_pictures.h"
#include "analysis/gui/multirun_commands.h"
#include "analysis/statistics_table.h"
#include "graph/gui/tsimbitmapform.h"
#include "controls.h"
#include "shell_fixture.h"

namespace quelta::analysis {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;

// Reads the example model line by line; a missing file gives an empty vector, not an error,
// because the first getline simply fails.
std::vector<std::string> epidemic() {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/epidemic.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class MultiRunWindowTest : public test::ShellTest {
protected:
    // Queues one scripted answer for the next modal TMultiRunForm: the platform runs `fill` on the
    // dialog, then clicks the named button, "Run" unless another is given. Each trigger that opens
    // the dialog uses up one queued answer.
    void scriptDialog(std::function<void(TMultiRunForm&)> fill, const QString& button = QStringLiteral("Run")) {
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TMultiRunForm>(std::move(fill), button));
    }
    // Varies contactrate uniformly between 0.2 and 0.4 over 50 runs, with the Latin sampling
    // button chosen.
    static void fiftyRuns(TMultiRunForm& d) {
        d.setVaried(QStringLiteral("contactrate"), QStringLiteral("uniform(0.2,0.4)"));
        d.RunsEdit->setValue(50);
        d.LatinBttn->setChecked(true);
    }
    // Counts pixels whose rgb() value equals c's exactly, so alpha plays no part in the match.
    int countColour(const QImage& p, QColor c) {
        int n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) n += p.pixelColor(x, y).rgb() == c.rgb();
        return n;
    }
};

TEST_F(MultiRunWindowTest, BandGraphsAndATableOfTheStatistics) {
    // The action is enabled even before a model is loaded; triggering it then only shows
    // kNoModelToAnalyse.
    ASSERT_TRUE(test::action(*w, "Multirun1")->isEnabled());
    test::trigger(*w, "Multirun1");
    EXPECT_EQ(ui.messages, std::vector<QString>{kNoModelToAnalyse});
    ui.messages.clear();

    run(writeModel(QStringLiteral("epidemic.ptm"), epidemic()));
    ASSERT_TRUE(ui.messages.empty());
    bool busyMeanwhile = false;
    // The hook captures a local by reference, so it is cleared right after the trigger to keep
    // later event pumps from touching it.
    ui.onProcessEvents = [&] { busyMeanwhile = busyMeanwhile || w->store_.SFBusy; };
    scriptDialog(fiftyRuns);
    test::trigger(*w, "Multirun1");
    ui.onProcessEvents = nullptr;
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    EXPECT_FALSE(w->store_.SFBusy);
    EXPECT_TRUE(w->Ready());

    // The states are recorded unless chosen otherwise: a band graph each.
    const auto graphs = windowsOf<graph::tsimbitmapform>();
    // One band graph per recorded state, three in all; the title check below confirms that index 1
    // is infected.
    ASSERT_EQ(graphs.size(), 3);
    graph::tsimbitmapform* g = graphs[1];
    EXPECT_EQ(g->windowTitle(), "Multi-run Analysis - infected");
    EXPECT_EQ(g->childcanberesized, 0);
    // The thresholds of 500 band pixels and 100 median pixels show that both were drawn, without
    // fixing their exact shape.
    EXPECT_GT(countColour(g->bitmap.bitmap, bandColor(3)), 500);
    EXPECT_GT(countColour(g->bitmap.bitmap, medianColor()), 100);
    std::vector<QString> texts;
    for (const auto& t : g->texts) texts.push_back(t.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "infected - 50 runs"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "median"), texts.end());

    // The same statistics as the analysis gives on its own.
    MultiRunSettings s;
    // Rebuilds the dialog's settings and runs the analysis directly; the grid comparison below
    // holds only if Latin hypercube runs repeat exactly for the same settings.
    s.vary = {{"contactrate", std::get<Distribution>(parseDistribution("uniform(0.2,0.4)"))}};
    s.elements = {"susceptible", "infected", "recovered"};
    s.runs = 50;
    s.sampling = Sampling::LatinHypercube;
    const MultiRunResult r = runMultiRun(w->store_, s);
    // Beside the run's own results table.
    const auto tables = windowsOf<table::TResultsForm>();
    // The plain run's results table comes first and the statistics table last.
    ASSERT_EQ(tables.size(), 2);
    table::TResultsForm* t = tables.back();
    EXPECT_EQ(t->grid(), statisticsTable(r, w->numberFormat()));
    // Two spot-checked cells pin the table's layout beyond the equality above.
    EXPECT_EQ(t->grid().at(1, 12), "infected");
    EXPECT_EQ(t->grid().at(2, 17), "p50");
    // Modified is set because the new statistics table has not yet been saved.
    EXPECT_TRUE(t->Modified);

    // Saved and exported as any table.
    ui.saveAnswers.push_back(FileChoice{path("stats.tbl"), 1});
    t->Save();
    // A saved .tbl file reads back to the very same grid.
    EXPECT_EQ(table::readTableFile(path("stats.tbl").toStdString()), t->grid());
    ui.saveAnswers.push_back(FileChoice{path("stats.csv"), 4});
    t->exporttocsv();
    EXPECT_TRUE(QFile::exists(path("stats.csv")));
    // The band graph as a picture.
    ui.saveAnswers.push_back(FileChoice{path("band.bmp"), 2});
    g->saveas();
    EXPECT_FALSE(QImage(path("band.bmp")).isNull());
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST_F(MultiRunWindowTest, CancelKeepsWhatWasComputed) {
    run(writeModel(QStringLiteral("epidemic.ptm"), epidemic()));
    scriptDialog([](TMultiRunForm& d) {
        d.setVaried(QStringLiteral("recoveryrate"), QStringLiteral("triangular(0.05,0.1,0.2)"));
        d.setRecorded(QStringLiteral("susceptible"), false);
        d.setRecorded(QStringLiteral("recovered"), false);
        // Ten million runs cannot finish within the test, so completion depends on the Cancel
        // below.
        d.RunsEdit->setValue(10000000);
    });
    int pumps = 0;
    // On each pump, once the progress window is visible and its label no longer reads zero
    // finished runs, the second such pump clicks Cancel, so at least one run is kept.
    ui.onProcessEvents = [&] {
        auto& p = MultiRunCommands::of(*w).ProgressForm();
        const bool someDone = !p.Label1->text().startsWith(QStringLiteral("Runs finished: 0 "));
        if (p.isVisible() && someDone && ++pumps == 2) p.CancelButton->click();
    };
    test::trigger(*w, "Multirun1");
    ui.onProcessEvents = nullptr;
    EXPECT_TRUE(ui.messages.empty());
    // Cancel hides the progress window and shows no message.
    EXPECT_FALSE(MultiRunCommands::of(*w).ProgressForm().isVisible());
    const auto graphs = windowsOf<graph::tsimbitmapform>();
    // Only infected is recorded, so a single graph appears; its caption reads "N of 10000000
    // runs", showing that partial results were kept.
    ASSERT_EQ(graphs.size(), 1);
    bool partial = false;
    for (const auto& text : graphs.front()->texts) partial = partial || text.text.endsWith(" of 10000000 runs");
    EXPECT_TRUE(partial);
    // The statistics table still appears beside the run's own table.
    EXPECT_EQ(windowsOf<table::TResultsForm>().size(), 2);
    EXPECT_FALSE(w->store_.SFBusy);
}

TEST_F(MultiRunWindowTest, WrongChoicesAreNamedAndAFailingRunIsLocated) {
    run(writeModel(QStringLiteral("epidemic.ptm"), epidemic()));
    // uniform(2,1) has reversed bounds; the message names the parameter and no graph is drawn.
    scriptDialog([](TMultiRunForm& d) { d.setVaried(QStringLiteral("contactrate"), QStringLiteral("uniform(2,1)")); });
    test::trigger(*w, "Multirun1");
    EXPECT_EQ(ui.messages, std::vector<QString>{"contactrate: uniform(a,b) needs a <= b"});
    EXPECT_TRUE(windowsOf<graph::tsimbitmapform>().isEmpty());

    ui.messages.clear();
    ui.details.clear();
    scriptDialog([](TMultiRunForm& d) {
        // An empty text clears contactrate's variation; total is set to 0 for all three runs, so
        // the infection formula divides by zero at step 0.
        d.setVaried(QStringLiteral("contactrate"), QString());
        d.setVaried(QStringLiteral("total"), QStringLiteral("list(0)"));
        d.RunsEdit->setValue(3);
    });
    test::trigger(*w, "Multirun1");
    EXPECT_EQ(ui.messages, std::vector<QString>{"Algebraic expression error!"});
    ASSERT_EQ(ui.details.size(), 1u);
    // The details locate the failure: element, step and time, the formula, and its source line
    // with the element marked; they end with the value that caused it.
    EXPECT_TRUE(ui.details[0].startsWith("element 'infection' at step 0 (time 0): contactrate*susceptible*infected/total\n"
                                         "line 10: [*]infection=contactrate*susceptible*infected/total"))
        << ui.details[0].toStdString();
    EXPECT_TRUE(ui.details[0].endsWith(" with total=0")) << ui.details[0].toStdString();
    // The window is ready again after the failed run.
    EXPECT_TRUE(w->Ready());
}

}  // namespace
}  // namespace quelta::analysis
