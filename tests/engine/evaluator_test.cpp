/*
 * Tests the expression evaluator through EngineFixture::eval, which evaluates with the literal
 * evaluator and, when the compiled program of the same expression gives an outcome, expects the
 * two to agree. The Evaluator fixture fills a store with four constants, one intermediate, one
 * state with its rate and one listed element over a four-step frame, and places the run at step 3.
 * Each case evaluates one expression and compares either the value or the first message shown. A
 * failed evaluation releases the store, so the case helpers call SetUp again before the next
 * expression.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "engine/literal_evaluator.h"
#include "engine_fixture.h"

using namespace quelta;
using namespace quelta::engine;

namespace {

// Constants k=5, a=2, b=1, c=3; intermediate k=7; state stock=100 with rate
// changerateof_stock=-10; listed inflow=3. Frame 0..1.5 step 0.5, at step 3.
class Evaluator : public ::testing::Test, public test::EngineFixture {
protected:
    void SetUp() override {
        // The counts given here match what is filled below: four constants, one listed element,
        // one intermediate and one state. ntime=3 with step 0.5 gives steps 0 to 3 and times 0 to
        // 1.5. Element arrays are filled from index 1.
        store.setUpRun(
            {.np = 4, .nLF = 1, .nv = 1, .ns = 1, .starttime = 0, .endtime = 1.5, .timestep = 0.5, .ntime = 3});
        const char* constants[] = {"k", "a", "b", "c"};
        const double constantValues[] = {5, 2, 1, 3};
        for (int i = 0; i < 4; ++i) {
            store.paramname[i + 1] = constants[i];
            (*store.paramvalue)[i + 1] = constantValues[i];
        }
        store.varparamname[1] = "k";
        store.statename[1] = "stock";
        store.ratename[1] = "changerateof_stock";
        store.LFName[1] = "inflow";
        // Each of the four steps holds the same element values, so results do not depend on the
        // step read. Time at step s is s*0.5, so at step 3 it is 1.5.
        for (int s = 0; s <= 3; ++s) {
            (*store.time)[s] = s * 0.5;
            (*store.varparamvalue[1])[s] = 7;
            (*store.statevalue[1])[s] = 100;
            (*store.ratevalue[1])[s] = -10;
            (*store.LFValue[1])[s] = 3;
        }
        // Runs only after every name is in place. eng.names() is later handed to compileExpression
        // and to LiteralEvaluator.
        eng.prepareNames();
        // Step 3 is the last step of the frame, so "time" reads 1.5 and "runstep" reads 3.
        store.runstep = 3;
    }

    struct Result {
        double value;
        std::string message;
    };
    // Runs SetUp whatever the outcome, so each case starts from the same filled store even when a
    // failure emptied it.
    Result run(const std::string& expr) {
        double v = 0;
        std::string m = eval(expr, v);
        SetUp();  // a failure releases the store
        return {v, m};
    }
};

struct EqnCase {
    const char* expression;
    double expected;
};

struct ThrowCase {
    const char* expression;
    const char* message;
};

}  // namespace

TEST_F(Evaluator, Arithmetic) {
    // The expected values show that the default arithmetic rounds quotients and products to four
    // decimals. 1/3 gives 0.3333, times 3 gives 0.9999 rather than 1, and 0.00004*1 rounds to 0.
    const EqnCase cases[] = {
        {"1/3", 0.3333},
        {"1/3*3", 0.9999},            // the quotient is rounded before the product
        {"0.00001+0.00002", 0.00001 + 0.00002},  // sums are not rounded
        {"0.00004*1", 0},
        {"2*-3", -6},
        {"-2*3", -6},
        {"3-(0-1)", 4},
        {"-(0-2)*3", 6},
        {"10/4*2", 5},
        {"2+-3*4", -10},
        {"3--2*3", 9},
        {"1++2", 3},
        {"1--2", 3},
        {" 2 * 3 ", 6},
        {"1e-5+2", 2.00001},
        {"e5+1", 1},
        {"2(3)", 23},                 // the group's value is written in its place
        {"0.03125*1", 0.0313},        // an exact tie rounds away from zero
        {"12345678912*1", 12345678912},
        {"1e20*1e20", 1e40},          // written back in exponent form and read again
        {"(((((((((((1)))))))))))", 1},
    };
    for (const auto& c : cases) {
        const Result r = run(c.expression);
        EXPECT_EQ(r.message, "") << c.expression;
        EXPECT_EQ(r.value, c.expected) << c.expression;
    }
}

TEST_F(Evaluator, DoublePrecisionWritesExactValuesBack) {
    // Under Arithmetic::Double the results match plain C++ double arithmetic. For example, 1/3*3
    // equals 1.0/3*3, and the condition 1/3*3=1 holds.
    const EqnCase cases[] = {
        {"1/3", 1.0 / 3},
        {"1/3*3", 1.0 / 3 * 3},
        {"0.00004*1", 0.00004},
        {"0.0000001*3+1", 1e-7 * 3 + 1},   // the product written back in fixed notation stays one term
        {"2*-3", -6},
        {"3-(0-1/3)", 3 + 1.0 / 3},
        {"2(3)", 23},
        {"sqrt(2)*sqrt(2)", std::sqrt(2.0) * std::sqrt(2.0)},
        {"1e20*1e20", 1e40},
        {"1/3e300", 1 / 3e300},
        {"(7.9)mod(2)", 1},                // remainders stay whole
        {"if(1/3*3=1)then(1)else(0)", 1},
    };
    for (const auto& c : cases) {
        // Set inside the loop, before each eval, because SetUp runs at the end of every pass and
        // rebuilds the store.
        store.arithmetic = Arithmetic::Double;
        double v = 0;
        const std::string m = eval(c.expression, v);
        EXPECT_EQ(m, "") << c.expression;
        EXPECT_EQ(v, c.expected) << c.expression;
        SetUp();
    }
}

TEST_F(Evaluator, FunctionsAndRemainders) {
    // Function results come back at four decimals, for example exp(1) gives 2.7183. As the cases
    // show, mod drops the fraction of its left operand and keeps its sign: (7.9)mod(2) gives 1 and
    // (0-7)mod(3) gives -1.
    const EqnCase cases[] = {
        {"abs(0-2)", 2},      {"sqr(3)", 9},         {"log(100)", 2},          {"cotg(1)", 0.6421},
        {"arcsin(0.5)", 0.5236}, {"arccos(0.5)", 1.0472}, {"arccos(0-0.5)", -1.0472}, {"arctan(1)", 0.7854},
        {"sin(0)", 0},        {"cos(0)", 1},         {"tg(1)", 1.5574},        {"exp(1)", 2.7183},
        {"ln(exp(2))", 2},    // exp(2) is written as 7.3891 first
        {"int(2.7)", 2},      {"int(0-2.7)", -2},    {"trunc(0-2.7)", -2},     {"sqrt(2)", 1.4142},
        {"2*sqrt(4)", 4},     {"(7)mod(3)", 1},      {"(7.9)mod(2)", 1},       {"(0-7)mod(3)", -1},
        {"(5)mod(3)+(9)mod(4)", 3}, {"10-(7)mod(4)", 7},
    };
    for (const auto& c : cases) {
        const Result r = run(c.expression);
        EXPECT_EQ(r.message, "") << c.expression;
        EXPECT_EQ(r.value, c.expected) << c.expression;
    }
}

TEST_F(Evaluator, NamesFollowTheirSearchOrders) {
    // k is 5 as a constant and 7 as an intermediate. k+1 gives 6, so a sum's term finds the
    // constant. k*1 gives 7, so a product's operand finds the intermediate.
    // starttime+endtime+timestep is 0+1.5+0.5=2.
    const EqnCase cases[] = {
        {"Time*2", 3},                  // names are read in lower case
        {"time", 1.5},
        {"runstep", 3},
        {"starttime+endtime+timestep", 2},
        {"k+1", 6},                     // a sum's terms: the constant wins
        {"k*1", 7},                     // a product's operands: the intermediate wins
        {"stock+changerateof_stock", 90},
        {"inflow*2", 6},
        {"a*b-c", -1},
    };
    for (const auto& c : cases) {
        const Result r = run(c.expression);
        EXPECT_EQ(r.message, "") << c.expression;
        EXPECT_EQ(r.value, c.expected) << c.expression;
    }
}

TEST_F(Evaluator, Failures) {
    // Each expected message is one of the engine's message constants. A failure is read as the
    // first message the host received.
    const ThrowCase cases[] = {
        {"5/0", kAlgebraicError},
        {"0/0", kAlgebraicError},
        {"", kAlgebraicError},
        {"lg(100)", kAlgebraicError},  // not a function: 100.0000 follows the letters
        {"nosuchname+1", kAlgebraicError},
        {"2*nosuchname", kAlgebraicError},
        {"2**3", kAlgebraicError},
        {"1)+2", kAlgebraicError},
        {"5-", kAlgebraicError},
        {"1e300*1e300", kAlgebraicError},
        {"1e308+1e308", kAlgebraicError},
        {"2*1e-5", kAlgebraicError},       // the operand ends at the exponent's sign
        {"1e20*1e20*2", kAlgebraicError},  // so does a value written in exponent form
        {"(1", kBracketError},
        {"((1)", kBracketError},
        {"(1/0)+(", kAlgebraicError},      // the closed group is computed first
        {"sqrt(0-1)", kFunctionError},
        {"ln(0)", kFunctionError},
        {"log(0-1)", kFunctionError},
        {"arcsin(1)", kFunctionError},
        {"arcsin(2)", kFunctionError},
        {"arccos(0)", kFunctionError},
        {"cotg(0)", kFunctionError},
        {"exp(1000)", kFunctionError},
        {"sqr(1e200)", kFunctionError},
        {"trunc(1e19)", kFunctionError},
        {"(7)mod(0)", kExpressionError},
        {"7)mod(2)", kExpressionError},
        {"(7)mod(2", kExpressionError},
        {"(1e19)mod(2)", kExpressionError},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.expression).message, c.message) << c.expression;
}

TEST_F(Evaluator, Conditionals) {
    // With a=2, b=1 and c=3, the case if(a+1>b*2) compares 3>2, which is true, so the result is
    // a*10=20. Logic words apply left to right with no precedence: (true or false) and false gives
    // 0.
    const EqnCase cases[] = {
        {"if(a>1)then(10)else(20)", 10},
        {"if(a<>2)then(10)else(20)", 20},
        {"if(a>=2)then(1)else(0)", 1},
        {"if(a<=1)then(1)else(0)", 0},
        {"if(a=2)then(1)else(0)", 1},
        {"if(a<3)then(1)else(0)", 1},
        {"if((a>1)and(b<2))then(1)else(0)", 1},
        {"if((a>1)and(c<2))then(1)else(0)", 0},
        {"if((a>1)xor(b<2))then(1)else(0)", 0},
        {"if((a>5)or(b<2))then(1)else(0)", 1},
        {"if(not(a>1))then(1)else(0)", 0},
        {"if(not(a>5))then(1)else(0)", 1},
        {"if((true)or(false)and(false))then(1)else(0)", 0},  // left to right
        {"if(a>1andb<2)then(1)else(0)", 0},  // an unbracketed comparison is never "true"
        {"if(a)then(1)else(0)", 0},          // only the word true is true
        {"if(true)then(1)else(0)", 1},
        {"if(true=true)then(1)else(0)", 1},
        {"if(true<>false)then(1)else(0)", 1},
        {"if(true<false)then(1)else(0)", 0},
        {"if(a==2)then(1)else(0)", 0},
        {"if(a=>2)then(1)else(0)", 0},
        {"if(abs(0-a)>1)then(1)else(0)", 1},
        {"if((7)mod(4)=3)then(1)else(0)", 1},
        {"if(a+1>b*2)then(a*10)else(b*10)", 20},
        {"if(a>1)then(if(b>1)then(4)else(5))else(if(c>1)then(6)else(7))", 5},
        {"if(a>5)then(if(b>1)then(4)else(5))else(if(c>1)then(6)else(7))", 6},
        {"if(a>1)then(if(b>0)then(if(c>2)then(8)else(9))else(5))else(3)", 8},
        {"2*if(a>1)then(1)else(0)", 1},      // text in front of "if" is dropped
        {"if(a>5)then(1)else(2)+3", 5},      // text after the else-part belongs to it
        {"IF (A > 1) THEN (10) ELSE (20)", 10},
    };
    for (const auto& c : cases) {
        const Result r = run(c.expression);
        EXPECT_EQ(r.message, "") << c.expression;
        EXPECT_EQ(r.value, c.expected) << c.expression;
    }
    // Missing or misplaced then/else parts give the logical error. A bad comparison operator, or a
    // failing right-hand side, gives the relational error. A failing bracketed left side reports
    // the algebraic error of its group instead.
    const ThrowCase failures[] = {
        {"if(a>1)(10)else(20)", kLogicalError},
        {"if(a>1)then(10)", kLogicalError},
        {"if(a<<2)then(1)else(0)", kRelationalError},
        {"if(a>1/0)then(1)else(0)", kRelationalError},
        {"if((1/0)>1)then(1)else(0)", kAlgebraicError},
        {"if((a>1)then(1)else(0)", kBracketError},
    };
    for (const auto& c : failures) EXPECT_EQ(run(c.expression).message, c.message) << c.expression;
}

TEST_F(Evaluator, ConditionPartsAndLogic) {
    // Built directly over the fixture's store and names to reach the helpers. splitcondition keeps
    // the condition's brackets and strips the outer brackets of the then- and else-parts.
    const LiteralEvaluator ev(store, eng.names());
    const auto [condition, thenPart, elsePart] =
        ev.splitcondition("if(a>1)then(if(b>1)then(4)else(5))else(3)");
    EXPECT_EQ(condition, "(a>1)");
    EXPECT_EQ(thenPart, "if(b>1)then(4)else(5)");
    EXPECT_EQ(elsePart, "3");
    // Read left to right, (true or false) is true, and then "and false" makes it false.
    EXPECT_FALSE(ev.evallogic("trueorfalseandfalse"));
    EXPECT_TRUE(ev.evallogic("falsexortrue"));
    EXPECT_TRUE(ev.evallogic("trueandtrue"));
    // Positive because the text "order" contains "or".
    EXPECT_GT(ev.haslogic("order"), 0);  // names holding "or" read as keywords
    EXPECT_EQ(ev.haslogic("a>1"), 0);
}

TEST_F(Evaluator, FailureCleansUp) {
    double v = 0;
    // Each flag starts in its busy state, so the checks below show what one failing evaluation
    // resets. The host ends up as runEnded(Failed) leaves it, sensitivityRunFailed is called once,
    // the operation text is cleared and the store is released.
    host.spinsEnabled = false;
    host.drawGraphEnabled = true;
    host.busyCursor = true;
    store.SFBusy = true;
    store.sensisimulating = true;
    store.BFBusy = true;
    EXPECT_EQ(eval("5/0", v), kAlgebraicError);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(store.exitRUN);
    EXPECT_FALSE(store.SFBusy);
    EXPECT_FALSE(store.BFBusy);
    EXPECT_FALSE(store.sensisimulating);
    EXPECT_EQ(host.sensitivityCleanups, 1);
    EXPECT_FALSE(host.drawGraphEnabled);
    EXPECT_TRUE(host.spinsEnabled);
    EXPECT_FALSE(host.busyCursor);
    EXPECT_EQ(host.operation, "");
    EXPECT_FALSE(store.time);  // the store is released
    EXPECT_TRUE(store.paramname.empty());
}

TEST_F(Evaluator, LongAndDeepExpressions) {
    // 1 plus 999 additions of 1 gives 1000. The next expression nests 5000 brackets.
    std::string sum = "1";
    for (int i = 0; i < 999; ++i) sum += "+1";
    EXPECT_EQ(run(sum).value, 1000);

    std::string deep(5000, '(');
    deep += "2";
    deep += std::string(5000, ')');
    EXPECT_EQ(run(deep).value, 2);

    std::string products = "1";
    for (int i = 0; i < 20000; ++i) products += "*1";
    EXPECT_EQ(run(products).value, 1);

    // A megabyte of arithmetic, and brackets half a million deep.
    std::string mega = "0";
    while (mega.size() < 1'000'000) mega += "+(a)mod(c)*sin(b)-k/4";
    // Only the absence of a message is checked for the megabyte expression; its value is not.
    EXPECT_EQ(run(mega).message, "");
    // b is 1, so the value shows half a million brackets unwrap to the bare name.
    EXPECT_EQ(run(std::string(500'000, '(') + "b" + std::string(500'000, ')')).value, 1);
}

// Conditionals nested two thousand deep in their then-parts or their
// else-parts evaluate; beyond the limit on the words if, then and else a
// conditional expression is refused, however the words stand.
TEST_F(Evaluator, DeepConditionals) {
    // Builds depth conditionals. With inThen, each next one sits in the then-part with else(3);
    // otherwise it sits in the else-part after then(7). The innermost value is b=1. For depth 2,
    // inThen, a>1 the text is if(a>1)then(if(a>1)then(b)else(3))else(3), giving 1. With a<1 it
    // gives 3.
    auto nested = [](int depth, const std::string& condition, bool inThen) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "if(" + condition + (inThen ? ")then(" : ")then(7)else(");
        text += "b";
        for (int i = 0; i < depth; ++i) text += inThen ? ")else(3)" : ")";
        return text;
    };
    EXPECT_EQ(run(nested(2000, "a>1", true)).value, 1);
    EXPECT_EQ(run(nested(2000, "a<1", true)).value, 3);
    EXPECT_EQ(run(nested(2000, "a<1", false)).value, 1);
    EXPECT_EQ(run(nested(2000, "a>1", false)).value, 7);

    std::string flat = "if(a>1)then(1)else(0)";
    while (conditionalWords(flat) <= kMaxConditionalWords) flat += "+diff";
    // The loop above ends only because each "+diff" raises conditionalWords. So the count includes
    // the letters "if" inside a name, and the expression is refused before evaluation.
    EXPECT_EQ(run(flat).message, kLogicalError);
    // One level past the 2000 that evaluate above is refused with the logical error.
    EXPECT_EQ(run(nested(2001, "a>1", true)).message, kLogicalError);
    EXPECT_EQ(run(nested(40'000, "a>1", true)).message, kLogicalError);  // a megabyte
    // Without "if(" the words make no conditional.
    std::string words = "b";
    for (int i = 0; i < 7000; ++i) words += "+0*b";
    // No "if(" appears, so "ifthenelse" makes no conditional. The expression fails as arithmetic
    // with the algebraic error, not the logical one.
    EXPECT_EQ(run(words + "+0*ifthenelse").message, kAlgebraicError);
}
