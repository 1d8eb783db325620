/*
 * Tests running a read model: Euler steps for states, the order of intermediates and rates from
 * whole-name mentions, and constants in file order. It also covers sensitivity replacement,
 * refusal of cycles before any step, and the messages and released state when a run fails.
 * mentionsname is also checked on its own.
 */
#include <gtest/gtest.h>

#include "engine/literal_evaluator.h"
#include "engine_fixture.h"

using namespace quelta;
using namespace quelta::engine;
using test::modelLines;
using test::valuesOf;

namespace {

class Run : public ::testing::Test, public test::EngineFixture {
protected:
    std::string firstMessage() const { return host.messages.empty() ? "" : host.messages.front(); }
};

}  // namespace

TEST_F(Run, EulerIntegration) {
    // With a step of 1, stock loses a tenth each step, 100 to 90 to 81. The rate stored at each
    // step is the one computed from that step's stock.
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {}, {"stock=100", "rate=-0.1*stock"})));
    EXPECT_EQ(valuesOf(store, "stock"), (std::vector<double>{100, 90, 81}));
    EXPECT_EQ(valuesOf(store, "rate"), (std::vector<double>{-10, -9, -8.1}));
    EXPECT_EQ(*store.runstepvalue, (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(store.SFBusy);
    EXPECT_EQ(host.operation, "");
}

TEST_F(Run, OrderFollowsWholeNameMentions) {
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {"b=a*2", "a=3"}, {})));
    EXPECT_EQ(valuesOf(store, "b"), (std::vector<double>{6, 6, 6}));
    EXPECT_EQ(store.varratename, (std::vector<std::string>{"a", "b"}));

    // A lone ">" does not count as a mention: b is evaluated first and reads a's
    // entry of the current step before it is computed.
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {"b=if(a>1)then(1)else(0)", "a=2"}, {})));
    EXPECT_EQ(valuesOf(store, "b"), (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {"b=if(a>=1)then(1)else(0)", "a=2"}, {})));
    EXPECT_EQ(valuesOf(store, "b"), (std::vector<double>{1, 1, 1}));

    // Rates take part in the order with the intermediates.
    ASSERT_TRUE(runLines(modelLines("0", "1", "1", {}, {}, {"x=r*2"}, {"s=1", "r=s+1"})));
    EXPECT_EQ(valuesOf(store, "x"), (std::vector<double>{4, 8}));
}

TEST_F(Run, ConstantsAreComputedInFileOrder) {
    ASSERT_TRUE(runLines(modelLines("0", "1", "1", {"p=q+1", "q=5"}, {}, {}, {})));
    EXPECT_EQ((*store.paramvalue)[1], 1);  // q is still 0 when p is computed
    EXPECT_EQ((*store.paramvalue)[2], 5);
}

TEST_F(Run, SameFormulaEntriesShareEachEvaluation) {
    // p names itself, q names p: each evaluation of "p+1" is stored into both.
    ASSERT_TRUE(runLines(modelLines("0", "0", "1", {}, {}, {"p=p+1", "q=p+1"}, {})));
    // Traced: p goes first and computes 0+1 = 1, stored into p and q. q's evaluation then gives
    // 1+1 = 2, stored into both.
    EXPECT_EQ(valuesOf(store, "p"), (std::vector<double>{2}));
    EXPECT_EQ(valuesOf(store, "q"), (std::vector<double>{2}));
}

TEST_F(Run, SingleStepAndListedValues) {
    ASSERT_TRUE(runLines(modelLines("0", "0", "1", {}, {}, {}, {"s=7", "r=1"})));
    EXPECT_EQ(store.ntime, 0u);
    EXPECT_EQ(valuesOf(store, "s"), (std::vector<double>{7}));
    ASSERT_TRUE(runLines(modelLines("0", "3", "1", {}, {"f=/-+-/0=0/2=4", "g=/---/0.5=1"}, {"y=f*2"}, {})));
    // At time 1 the interpolation gives 2. Time 3 lies past the last point, so f is 0 there.
    EXPECT_EQ(valuesOf(store, "f"), (std::vector<double>{0, 2, 4, 0}));
    EXPECT_EQ(valuesOf(store, "g"), (std::vector<double>{0, 0, 0, 0}));  // no step hits 0.5
    EXPECT_EQ(valuesOf(store, "y"), (std::vector<double>{0, 4, 8, 0}));
}

TEST_F(Run, SensitivityReplacesAfterStepZero) {
    store.sensisimulating = true;
    store.sensiname = "k";
    store.sensimin = 10;
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {"k=2"}, {}, {"y=k*1"}, {"s=1", "r=0"})));
    // At step 0, y uses the file value 2. From step 1 on, k holds sensimin, which also stays in
    // paramvalue after the run.
    EXPECT_EQ(valuesOf(store, "y"), (std::vector<double>{2, 10, 10}));
    EXPECT_EQ((*store.paramvalue)[1], 10);

    store.sensiname = "s";
    store.sensimin = 50;
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {"y=s*1"}, {"s=1", "r=1"})));
    // s is replaced after step 0: its stored values start at 50, but y at step 0 read the file
    // value 1.
    EXPECT_EQ(valuesOf(store, "s"), (std::vector<double>{50, 51, 52}));
    EXPECT_EQ(valuesOf(store, "y"), (std::vector<double>{1, 51, 52}));
}

TEST_F(Run, CyclesAreRefusedBeforeAnyStep) {
    struct Case {
        std::vector<std::string> intermediates;
        std::vector<std::string> states;
        std::string message;
    };
    const Case cases[] = {
        {{"a=b+1", "b=a+1"}, {}, "Circular definition: a -> b -> a"},
        {{"x=1", "a=c*2", "b=a", "c=b-x"}, {}, "Circular definition: a -> c -> b -> a"},
        {{"a=r"}, {"s=1", "r=a"}, "Circular definition: a -> r -> a"},
    };
    // Each cycle is refused with its chain of names back to the start, and the busy flag and time
    // vector are released.
    for (const auto& c : cases) {
        host.messages.clear();
        EXPECT_FALSE(runLines(modelLines("0", "1000", "1", {}, {}, c.intermediates, c.states)));
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(store.SFBusy);
        EXPECT_FALSE(store.time);
    }
    // A formula that names itself is no cycle: it reads its own entry of the step.
    ASSERT_TRUE(runLines(modelLines("0", "1", "1", {}, {}, {"x=x+1"}, {})));
    EXPECT_EQ(valuesOf(store, "x"), (std::vector<double>{1, 1}));
}

TEST_F(Run, FailuresStopTheRun) {
    EXPECT_FALSE(runLines(modelLines("0", "5", "1", {}, {}, {"y=if(time>2)then(1/0)else(1)"}, {})));
    EXPECT_EQ(host.messages, std::vector<std::string>{kAlgebraicError});
    EXPECT_EQ(host.transfers, 0);
    EXPECT_FALSE(store.time);

    host.messages.clear();
    // s = 1e300 with a rate of 2e300 over a step of 1e10 overflows the first Euler step.
    EXPECT_FALSE(runLines(modelLines("0", "1e10", "1e10", {}, {}, {}, {"s=1e300", "r=s+s"})));
    EXPECT_EQ(host.messages, std::vector<std::string>{kExpressionError});  // Euler overflow

    host.messages.clear();
    EXPECT_FALSE(runLines(modelLines("0", "1", "1", {"k="}, {}, {}, {})));
    EXPECT_EQ(host.messages, std::vector<std::string>{kAlgebraicError});
}

TEST_F(Run, ZeroTimeStepInTheRunIsADivisionByZero) {
    // setUpRun bypasses the reader, whose checks would refuse a zero step, so the division by zero
    // is reached inside tinhtoanmohinh.
    store.setUpRun({.ns = 1, .starttime = 0, .endtime = 1, .timestep = 0, .ntime = 1});
    store.statename[1] = "s";
    store.stateex[1] = "1";
    store.ratename[1] = "r";
    store.rateex[1] = "1";
    store.exitRUN = false;
    eng.tinhtoanmohinh();
    EXPECT_FALSE(store.exitRUN);  // ends as a normal end
    EXPECT_EQ(host.messages, std::vector<std::string>{kDivisionByZero});
    EXPECT_FALSE(store.SFBusy);
    EXPECT_TRUE(host.spinsEnabled);
}

TEST(Mentions, WholeNamesOnly) {
    struct Case {
        const char* name;
        const char* expression;
        bool mentioned;
    };
    const Case cases[] = {
        {"a", "a", true},        {"a", "a+1", true},      {"a", "2*a", true},      {"a", "(a)", true},
        {"a", "ab+1", false},    {"a", "ba", false},      {"a", "if(a>1)", false}, {"a", "if(a>=1)", true},
        {"a", "if(a<=1)", true}, {"a", "if(1<a)", false}, {"a", "if(1<=a)", true}, {"a", "x=a", true},
        {"a", "aa+a", true},     {"k", "abs(k)", true},   {"a", "", false},
    };
    // A name touching a lone '<' or '>' is not a mention, while "<=" and ">=" count. A name inside
    // a longer name, as in "ab", does not count either.
    for (const auto& c : cases) EXPECT_EQ(mentionsname(c.name, c.expression), c.mentioned) << c.name << " in " << c.expression;
}
