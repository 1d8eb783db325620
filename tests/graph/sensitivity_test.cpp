/*
 * Drives SensitivityAnalysis over a small model through a recording host that does the graph
 * window's part. Each run is handed to drawRun, which records its label and last-run flag and
 * copies the y series out of the shared ModelStore. waitBeforeRun and waitWhilePaused count their
 * calls and let a test set the analysis's sensipause or sensicancel flag at a chosen call. After
 * every ending, the store's simulating and busy flags must be clear.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "graph/graph_data.h"
#include "graph/sensitivity.h"

using namespace quelta;
using namespace quelta::graph;

namespace {

// Draws every run as the graph window would: the hand-over of the run's own
// arrays, copied here because the next run overwrites them.
struct RecordingDrawer : SensitivityHost {
    explicit RecordingDrawer(engine::ModelStore& s) : store(s) {}
    void waitBeforeRun(int units) override {
        waits.push_back(units);
        // onWait gets the running count of waits, which is never reset, so the count spans every
        // analysis run on the same drawer.
        if (onWait) onWait(static_cast<int>(waits.size()));
    }
    void waitWhilePaused() override {
        ++pausedWaits;
        if (onPaused) onPaused(pausedWaits);
    }
    int speed() override { return speedValue; }
    // Selects y as the only time graph series, fills its values and copies the first series,
    // because the next run overwrites the store's arrays.
    void drawRun(const SensitivityRun& run) override {
        labels.push_back(sensitivityLabel(store.sensiname, run.value, engine::NumberFormat{}));
        lastRuns.push_back(run.lastRun);
        store.timegrname = {"y"};
        timegrparamValues(store);
        windowData = timeGraphData(store);
        series.push_back(*windowData._timegrvalue[0]);
        if (onDraw) onDraw(run);
    }

    engine::ModelStore& store;
    int speedValue = 10;
    std::vector<int> waits;
    int pausedWaits = 0;
    std::vector<std::string> labels;
    std::vector<bool> lastRuns;
    std::vector<engine::TRealArray> series;
    GraphData windowData;
    std::function<void(int)> onWait, onPaused;
    std::function<void(const SensitivityRun&)> onDraw;
};

// The drawer is declared before the analysis because the analysis is built with a reference to it,
// and members are initialised in declaration order.
struct Sensitivity : ::testing::Test, test::EngineFixture {
    RecordingDrawer drawer{store};
    SensitivityAnalysis analysis{eng, drawer};

    void model(const std::string& y) {
        // Constant k=10, algebraic y and a state s from 0 with rate k; the recorded series have
        // three entries, steps 0 to 2.
        ASSERT_TRUE(runLines(test::modelLines("0", "2", "1", {"k=10"}, {}, {"y=" + y}, {"s=0", "ds=k"})));
    }
    SensitivityOutcome run(double min, double max, double step, const std::string& name = "k") {
        return analysis.run(SensitivitySettings{name, min, max, step});
    }
    void expectReady() {
        EXPECT_FALSE(store.sensisimulating);
        EXPECT_FALSE(store.SFBusy);
        EXPECT_FALSE(store.BFBusy);
        EXPECT_FALSE(store.RFBusy);
    }
};

}  // namespace

TEST_F(Sensitivity, OneRunPerValueFromMinimumToMaximum) {
    model("k");
    const SensitivityOutcome out = run(1, 2, 0.5);
    EXPECT_EQ(out.end, SensitivityEnd::Finished);
    EXPECT_EQ(out.runs, 3);
    EXPECT_EQ(drawer.labels, (std::vector<std::string>{"k=1", "k=1.5", "k=2"}));
    EXPECT_EQ(drawer.lastRuns, (std::vector<bool>{false, false, true}));
    expectReady();
}

TEST_F(Sensitivity, ADecimalStepReachesTheMaximum) {
    model("k");
    // Repeated decimal steps carry rounding in doubles, yet the run at 0.12 is still made; 0 to 1
    // by 0.1 gives eleven runs, and 0 to 0.95 stops at 0.9 with ten.
    EXPECT_EQ(run(0.08, 0.12, 0.02).runs, 3);
    EXPECT_EQ(drawer.labels.back(), "k=0.12");
    EXPECT_EQ(drawer.lastRuns, (std::vector<bool>{false, false, true}));
    drawer.labels.clear();
    EXPECT_EQ(run(0, 1, 0.1).runs, 11);
    EXPECT_EQ(run(0, 0.95, 0.1).runs, 10);
}

TEST_F(Sensitivity, TheVariedValueActsFromStepOne) {
    model("k");
    run(1, 2, 0.5);
    // Step 0 of each run uses the model's own k; the varied value follows.
    EXPECT_EQ(drawer.series, (std::vector<engine::TRealArray>{{10, 1, 1}, {10, 1.5, 1.5}, {10, 2, 2}}));
    // The state's rate follows k too: s grows by 10 in step 1, then by k.
    EXPECT_EQ(*store.statevalue[1], (engine::TRealArray{0, 10, 12}));
}

TEST_F(Sensitivity, AStateStartsEveryRunAtTheVariedValue) {
    model("s");
    run(-1, 1, 1, "s");
    // As with k, entry 0 keeps the model's own s = 0; from step 1 the varied start plus 10 per
    // step shows, so s = -1 gives -1 + 10 = 9, then 19.
    EXPECT_EQ(drawer.series, (std::vector<engine::TRealArray>{{0, 9, 19}, {0, 10, 20}, {0, 11, 21}}));
}

TEST_F(Sensitivity, AFailingRunEndsTheAnalysisAndLeavesTheProgramReady) {
    model("1/(k-1.5)");
    // k = 1 runs; k = 1.5 makes the divisor zero, so the second run fails and only the first is
    // drawn.
    const SensitivityOutcome out = run(1, 2, 0.5);
    EXPECT_EQ(out.end, SensitivityEnd::RunFailed);
    EXPECT_EQ(out.runs, 1);
    EXPECT_EQ(drawer.labels, (std::vector<std::string>{"k=1"}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Algebraic expression error!"}));
    EXPECT_EQ(host.sensitivityCleanups, 1);
    expectReady();
    // The store is released; the graph drawn last keeps its arrays.
    EXPECT_FALSE(store.time);
    EXPECT_EQ(drawer.windowData._timegrvalue[0]->size(), 3u);
    // The next model reads and runs as usual.
    host.messages.clear();
    model("k");
    EXPECT_EQ(run(1, 1, 1).runs, 1);
}

TEST_F(Sensitivity, StepsThatNeverReachTheMaximumAreRefusedBeforeAnyRun) {
    struct Case {
        double min, max, step;
        bool refused;
        int runs;
    };
    // For each case, whether the settings are refused with kStepMustLead and how many runs are
    // drawn; a refused case draws none.
    const Case cases[] = {
        {1, 2, 0, true, 0},
        {1, 2, -0.5, true, 0},
        {1e16, 2e16, 1, true, 0},  // the step is lost in rounding
        {1, 1, 0, true, 0},
        {3, 2, 0, false, 1},  // a minimum above the maximum makes one run
        {3, 2, -0.5, false, 1},
        {3, 2, -1, true, 0},  // back below the maximum, then downwards for ever
        {1, 1, 1, false, 1},
    };
    model("k");
    for (const Case& c : cases) {
        drawer.labels.clear();
        const SensitivityOutcome out = run(c.min, c.max, c.step);
        EXPECT_EQ(out.end == SensitivityEnd::Refused, c.refused) << c.min << " " << c.max << " " << c.step;
        if (c.refused) {
            EXPECT_EQ(out.message, kStepMustLead);
        }
        EXPECT_EQ(static_cast<int>(drawer.labels.size()), c.runs);
        expectReady();
    }
}

TEST_F(Sensitivity, PauseHoldsBetweenRunsAndCancelStops) {
    model("k");
    // A click during the first drawing pauses the analysis before the second run.
    drawer.onDraw = [&](const SensitivityRun& r) {
        // Setting sensipause while the first run is drawn makes the analysis call waitWhilePaused
        // before the second run until the flag is cleared.
        if (r.index == 0) analysis.sensipause = true;
    };
    drawer.onPaused = [&](int calls) {
        EXPECT_EQ(drawer.labels.size(), 1u);
        // Clearing the flag on the third call ends the pause; one label throughout shows that no
        // run happens meanwhile.
        if (calls == 3) analysis.sensipause = false;
    };
    EXPECT_EQ(run(1, 2, 0.5).runs, 3);
    EXPECT_EQ(drawer.pausedWaits, 3);

    // Closing the graph window during the wait before the second run.
    drawer.onDraw = nullptr;
    drawer.labels.clear();
    drawer.onWait = [&](int call) {
        // waits still holds the three entries from the first analysis, so call 4 is the wait
        // before this analysis's first run and call 5 the wait before its second.
        if (call == 5) analysis.sensicancel = true;
    };
    const SensitivityOutcome out = run(1, 2, 0.5);
    EXPECT_EQ(out.end, SensitivityEnd::Cancelled);
    EXPECT_EQ(out.runs, 1);
    expectReady();
}

TEST_F(Sensitivity, TheWaitBeforeEveryRunFollowsTheSpeedBar) {
    model("k");
    drawer.speedValue = 0;
    run(1, 2, 1);
    drawer.speedValue = 10;
    run(1, 1, 1);
    // Two runs at speed 0 wait 200 units each, and one run at speed 10 waits 100.
    EXPECT_EQ(drawer.waits, (std::vector<int>{200, 200, 100}));
}

TEST(SensitivitySettingsText, NumbersInTheUsersFormat) {
    // With ',' as the decimal separator, "1,5" and "0,25" read as 1.5 and 0.25.
    const auto ok = parseSensitivitySettings("k", "1,5", "2", "0,25", engine::NumberFormat{','});
    ASSERT_TRUE(std::holds_alternative<SensitivitySettings>(ok));
    EXPECT_EQ(std::get<SensitivitySettings>(ok).sensimin, 1.5);
    EXPECT_EQ(std::get<SensitivitySettings>(ok).sensistep, 0.25);

    const auto bad = parseSensitivitySettings("k", "1", "x2", "1", engine::NumberFormat{});
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_EQ(std::get<std::string>(bad), "'x2' is not a valid floating point value");

    EXPECT_EQ(sensitivityLabel("k", 1.5, engine::NumberFormat{','}), "k=1,5");
    EXPECT_EQ(sensitivityLabel("k", 1.0 / 3, engine::NumberFormat{}), "k=0.3333333");
}
