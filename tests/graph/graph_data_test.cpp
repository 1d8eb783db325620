#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "graph/graph_data.h"

using namespace quelta;
using namespace quelta::graph;

namespace {

// Two states (with their rates), two intermediates and two constants.
struct TwoOfEach : ::testing::Test, test::EngineFixture {
    TwoOfEach() {
        const bool ok = runLines(test::modelLines("0", "4", "1", {"c1=2", "c2=3"}, {}, {"v1=s1*c1", "v2=v1+1"},
                                                  {"s1=1", "r1=c2", "s2=10", "r2=-1"}));
        EXPECT_TRUE(ok);
    }
};

using Names = ArrayOfStr;

}  // namespace

TEST_F(TwoOfEach, DialogListsInTheirOrder) {
    const DialogLists l = graphdlgLists(store);
    EXPECT_EQ(l.DSTimeList, (Names{"s1", "r1", "s2", "r2", "v1", "v2"}));
    EXPECT_EQ(l.DSPhaseList, (Names{"s1", "r1", "s2", "r2", "v1", "v2", "runstep", "time"}));
    EXPECT_EQ(l.DSSensiList, (Names{"s1", "s2", "c1", "c2"}));
}

TEST(MoveNames, RightLeftAndBothWays) {
    Names left{"a", "b", "c", "d", "e"}, right;
    moveNames(left, right, {"b", "c", "e"});
    EXPECT_EQ(left, (Names{"a", "d"}));
    EXPECT_EQ(right, (Names{"b", "c", "e"}));
    // One back: the left list keeps its order, the returned name at its end.
    moveNames(right, left, {"c"});
    EXPECT_EQ(left, (Names{"a", "d", "c"}));
    EXPECT_EQ(right, (Names{"b", "e"}));
    // Both ways: first the move right, then the move left.
    const Names toPass{"a"}, pass21{"e"};
    moveNames(left, right, toPass);
    moveNames(right, left, pass21);
    EXPECT_EQ(left, (Names{"d", "c", "e"}));
    EXPECT_EQ(right, (Names{"b", "a"}));
}

TEST_F(TwoOfEach, TimeSeriesShareTheRunsArrays) {
    store.timegrname = {"r2", "v1", "nothing", "s1"};
    ASSERT_TRUE(timegrparamValues(store));
    EXPECT_EQ(store.timegrvalue[0], store.ratevalue[2]);
    EXPECT_EQ(store.timegrvalue[1], store.varparamvalue[1]);
    EXPECT_FALSE(store.timegrvalue[2]);
    EXPECT_EQ(store.timegrvalue[3], store.statevalue[1]);

    store.timegrname = {"S1", "time"};  // names are exact; "time" is no series
    EXPECT_FALSE(timegrparamValues(store));
}

TEST_F(TwoOfEach, PhaseAxesResolveEveryKindOfName) {
    EXPECT_EQ(phaseAxisValues(store, "runstep"), store.runstepvalue);
    EXPECT_EQ(phaseAxisValues(store, "time"), store.time);
    EXPECT_EQ(phaseAxisValues(store, "s2"), store.statevalue[2]);
    EXPECT_EQ(phaseAxisValues(store, "r1"), store.ratevalue[1]);
    EXPECT_EQ(phaseAxisValues(store, "v2"), store.varparamvalue[2]);
    EXPECT_FALSE(phaseAxisValues(store, "c1"));  // constants have no series
    // A typed axis name is lowered first, so capitals find the element.
    EXPECT_TRUE(phasegrparamValues(store, lowerAscii("S1"), lowerAscii("TIME")));
    EXPECT_FALSE(phasegrparamValues(store, "s1", "nothing"));
}

TEST_F(TwoOfEach, AWindowsDataOutlivesTheStoreAndFollowsLaterRuns) {
    store.timegrname = {"s1"};
    ASSERT_TRUE(timegrparamValues(store));
    const GraphData window = timeGraphData(store);
    EXPECT_EQ(*window._timegrvalue[0], (engine::TRealArray{1, 4, 7, 10, 13}));

    // A later run writes into the very arrays the window holds.
    store.sensisimulating = true;
    store.sensiname = "c2";
    store.sensimin = 1;
    store.exitRUN = false;
    eng.tinhtoanmohinh();
    store.sensisimulating = false;
    ASSERT_FALSE(store.exitRUN);
    EXPECT_EQ(*window._timegrvalue[0], (engine::TRealArray{1, 4, 5, 6, 7}));

    store.finalizearrays();
    EXPECT_EQ(*window._timegrvalue[0], (engine::TRealArray{1, 4, 5, 6, 7}));
    EXPECT_EQ(window._runstepvalue->size(), 5u);
}
