// Failures located: the message the user has always seen, unchanged, and where
// it happened (the line for the reader; the element, its formula, the step and
// the time for a run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace quelta::engine {
namespace {

// showError records the structured error and then calls the base EngineHost::showError. The test
// below expects the last plain message to be that error's message.
struct LocatingHost : EngineHost {
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const EngineError& e) override {
        errors.push_back(e);
        EngineHost::showError(e);
    }
    // Notes how many plain messages were shown when unknown names were reported. The start value
    // of 99 makes a missing call visible, since the test expects 0.
    void reportUnknownNames(const std::vector<UnknownName>& names) override {
        for (const auto& n : names) unknown.push_back(n.text() + " @" + std::to_string(n.line));
        messagesBeforeRun = messages.size();
    }
    std::vector<std::string> messages;
    std::vector<EngineError> errors;
    std::vector<std::string> unknown;
    std::size_t messagesBeforeRun = 99;
};

// Lines follow the order the reader expects: the three time-frame lines, then the four sections.
// Each section's entries are inserted as given, so the cases can place malformed lines anywhere.
std::vector<std::string> model(std::vector<std::string> constants, std::vector<std::string> listed,
                               std::vector<std::string> intermediates, std::vector<std::string> states,
                               std::string step = "[*]timestep=1") {
    std::vector<std::string> l{"[*]starttime=0", "[*]endtime=5", step, "constant_elements"};
    l.insert(l.end(), constants.begin(), constants.end());
    l.push_back("listed_elements");
    l.insert(l.end(), listed.begin(), listed.end());
    l.push_back("intermediate_elements");
    l.insert(l.end(), intermediates.begin(), intermediates.end());
    l.push_back("state_elements");
    l.insert(l.end(), states.begin(), states.end());
    return l;
}

struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    // Counts from 1, so the line's text is c.lines[line - 1].
    std::uint32_t line;  // 0: none
    std::string element;  // "" for reader failures
    std::uint32_t step;
};

TEST(LocatedErrors, EveryFailureKeepsItsMessageAndSaysWhere) {
    auto without = [](std::vector<std::string> l, std::size_t at) {
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(at));
        return l;
    };
    auto with = [](std::vector<std::string> l, std::size_t at, std::string text) {
        l[at] = std::move(text);
        return l;
    };
    auto inserted = [](std::vector<std::string> l, std::size_t at, std::string text) {
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
        return l;
    };
    const auto good = model({"[*]k=2"}, {"[*]f=/-+-/0=1/5=2"}, {"[*]x=k*f"}, {"[*]s=1", "[**]r=x"});
    // Each case breaks one thing. Reported elements are lower case even when written otherwise, as
    // in "[*] X = 1/(Time-3)", while lineText keeps the line as written. With start 0 and step 1,
    // time-3 is zero at step 3, where the quotient fails.
    const Case cases[] = {
        {"listed + code, one point", model({}, {"[*]f=/+--/0=1"}, {}, {}), "Error in listed element: [*]f=/+--/0=1", 6, "", 0},
        {"time frame", with(good, 1, "[*]end=5"), "Time frame error!", 2, "", 0},
        {"section missing", without(good, 9), "Model format error!", 0, "", 0},
        {"line 4", inserted(good, 3, "[*]c=1"), "Model format error!", 4, "", 0},
        {"declaration", with(good, 4, "k=2"), "Elements declaration error!", 5, "", 0},
        {"order", model({"[*]k=2", "listed_elements"}, {}, {}, {}), "Model declaration error!", 7, "", 0},
        {"bad number", with(good, 2, "[*]timestep=abc"), "Model file error!", 3, "", 0},
        {"zero step", with(good, 2, "[*]timestep=0"), "Model file error!", 3, "", 0},
        {"listed point", with(good, 6, "[*]f=/---/0"), "Model file error!", 7, "", 0},
        {"constant", model({"[*]k=1/0"}, {}, {}, {}), "Algebraic expression error!", 5, "k", 0},
        {"initial value", model({}, {}, {}, {"[*]s=sqrt(0-1)", "[**]r=1"}), "Function calculation error!", 8, "s", 0},
        {"quotient at step 3", model({}, {}, {"[*]x=1/(time-3)"}, {}), "Algebraic expression error!", 7, "x", 3},
        {"line as written", model({}, {}, {"[*] X = 1/(Time-3)"}, {}), "Algebraic expression error!", 7, "x", 3},
        {"reader line as written", with(good, 2, "[*] TimeStep = abc"), "Model file error!", 3, "", 0},
        {"function at step 3", model({}, {}, {}, {"[*]s=1", "[**]r=sqrt(2.5-time)"}), "Function calculation error!", 9,
         "r", 3},
        {"brackets", model({}, {}, {"[*]x=(time+1"}, {}), "Error in expression between brackets!", 7, "x", 0},
        {"remainder", model({}, {}, {"[*]x=(7)mod(time-2)"}, {}), "Expression error!", 7, "x", 2},
        {"logic", model({}, {}, {"[*]x=if(time>1)then(1)"}, {}), "Logical expression error!", 7, "x", 0},
        {"relation", model({}, {}, {"[*]x=if(time>abc)then(1)else(0)"}, {}), "Relational expression error!", 7, "x", 0},
        {"euler step", model({}, {}, {}, {"[*]s=1e308", "[**]r=1e308"}), "Expression error!", 8, "s", 1},
        {"cycle", model({}, {}, {"[*]a=b+1", "[*]b=a+1"}, {}), "Circular definition: a -> b -> a", 7, "a", 0},
    };
    // A fresh store, host and engine per case keeps one failure from affecting the next.
    for (const Case& c : cases) {
        ModelStore store;
        LocatingHost host;
        Engine eng(store, host);
        store.exitRUN = false;
        eng.readtextmodelLines(c.lines);
        EXPECT_TRUE(store.exitRUN) << c.what;
        // Each failing model yields exactly one structured error, alongside its plain message.
        ASSERT_EQ(host.errors.size(), 1u) << c.what;
        ASSERT_FALSE(host.messages.empty()) << c.what;
        EXPECT_EQ(host.messages.back(), c.message) << c.what;
        const EngineError& e = host.errors.front();
        ASSERT_TRUE(eng.lastError()) << c.what;
        EXPECT_EQ(eng.lastError()->message, c.message) << c.what;
        EXPECT_EQ(e.message, c.message) << c.what;
        EXPECT_EQ(e.where.line, c.line) << c.what;
        if (c.line) {
            EXPECT_EQ(e.where.lineText, c.lines[c.line - 1]) << c.what;
        }
        EXPECT_EQ(e.where.element, c.element) << c.what;
        // The cycle case names an element but is checked without a step. Elsewhere, start 0 and
        // step 1 make the time equal to the step number.
        if (!c.element.empty() && c.what != std::string("cycle")) {
            EXPECT_TRUE(e.where.atStep) << c.what;
            EXPECT_EQ(e.where.step, c.step) << c.what;
            EXPECT_EQ(e.where.time, static_cast<double>(c.step)) << c.what;
        }
        EXPECT_TRUE(e.located() || c.what == std::string("section missing")) << c.what;
        EXPECT_FALSE(e.detail().empty()) << c.what;
    }
}

TEST(LocatedErrors, DetailNamesTheElementStepTimeAndLine) {
    // An element failure shows the element, its step and time and its formula on one line, then
    // "line N:" with the text. A reader failure shows its line, then the note.
    EngineError e{"Algebraic expression error!", {}};
    e.where.element = "x";
    e.where.formula = "1/(time-3)";
    e.where.atStep = true;
    e.where.step = 6;
    e.where.time = 1.5;
    e.where.line = 7;
    e.where.lineText = "[*]x = 1/(time-3)";
    EXPECT_EQ(e.detail(), "element 'x' at step 6 (time 1.5): 1/(time-3)\nline 7: [*]x = 1/(time-3)");
    EngineError r{"Model file error!", {}};
    r.where.line = 3;
    r.where.lineText = "[*]timestep=abc";
    r.where.note = "'abc' is not a number";
    EXPECT_EQ(r.detail(), "line 3: [*]timestep=abc\n'abc' is not a number");
}

TEST(LocatedErrors, UnknownNamesAreNamedBeforeTheRun) {
    const auto lines = model({"[*]recoveryrate=0.1", "[*]big=1e-5*2"}, {"[*]f=/-+-/0=1/5=2"},
                             {"[*]recovering=recoveryrate*infectd+f", "[*]y=if((a-b>1)and(true))then(abs(2))else(e5)",
                              "[*]z=ksin(time)+2sin(1)+(7)mod(2)+lg(100)"},
                             {"[*]infected=10", "[**]changerateof_infected=-recovering+runstep*timestep"});
    ModelStore store;
    LocatingHost host;
    Engine eng(store, host);
    store.exitRUN = false;
    eng.readtextmodelLines(lines);
    EXPECT_EQ(host.unknown, (std::vector<std::string>{"unknown name 'infectd' in the formula of 'recovering' @10",
                                                      "unknown name 'a' in the formula of 'y' @11",
                                                      "unknown name 'b' in the formula of 'y' @11",
                                                      "unknown name 'ksin' in the formula of 'z' @12",
                                                      "unknown name 'lg' in the formula of 'z' @12"}));
    // Zero means the unknown names were reported before any plain message was shown.
    EXPECT_EQ(host.messagesBeforeRun, 0u);
    // The run then goes on, and fails where a name has no value.
    EXPECT_TRUE(store.exitRUN);
    // The run fails once, at the first name without a value.
    EXPECT_EQ(host.errors.size(), 1u);
}

TEST(LocatedErrors, NamesHoldingOperatorsAreKnown) {
    ModelStore store;
    LocatingHost host;
    Engine eng(store, host);
    store.exitRUN = false;
    // "a-b" is declared as a constant, so "c*a-b" reads it as one known name, and neither a nor b
    // is reported.
    eng.readtextmodelLines(model({"[*]a-b=1", "[*]c=2"}, {}, {"[*]x=c*a-b"}, {}));
    EXPECT_TRUE(host.unknown.empty()) << host.unknown.front();
}

}  // namespace
}  // namespace quelta::engine
