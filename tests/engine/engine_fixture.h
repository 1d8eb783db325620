#pragma once
// A model store with an engine and a host that records what the user would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "differential.h"
#include "engine/engine.h"

namespace quelta::test {

struct RecordingHost : engine::EngineHost {
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setOperationText(const std::string& text) override { operation = text; }
    // The workbench's controls as the events leave them.
    void runStarted() override { spinsEnabled = false, busyCursor = true; }
    void runEnded(engine::RunEnd end) override {
        if (end == engine::RunEnd::Failed) drawGraphEnabled = false;
        spinsEnabled = true, busyCursor = false;
    }
    void sensitivityRunFailed() override { ++sensitivityCleanups; }
    void resultsReady() override { ++transfers; }
    std::vector<std::string> messages;
    std::string operation = "untouched";
    bool spinsEnabled = true;
    bool drawGraphEnabled = true;
    bool busyCursor = false;
    int sensitivityCleanups = 0;
    int transfers = 0;
};

struct EngineFixture {
    engine::ModelStore store;
    RecordingHost host;
    engine::Engine eng{store, host};

    // Reads and runs a model given as its lines (compiled evaluator), and checks
    // that the literal evaluator leaves the same store and says the same.
    bool runLines(const std::vector<std::string>& lines) {
        const engine::ModelStore before = store;
        const std::size_t said = host.messages.size();
        store.exitRUN = false;
        eng.readtextmodelLines(lines);

        engine::ModelStore literalStore = before;
        RecordingHost literalHost;
        engine::Engine literal(literalStore, literalHost);
        literal.setEvaluator(engine::EvaluatorKind::Literal);
        literalStore.exitRUN = false;
        literal.readtextmodelLines(lines);
        EXPECT_EQ(storeDifference(literalStore, store), "") << "literal vs compiled, model line 5: "
                                                             << (lines.size() > 4 ? lines[4] : "");
        EXPECT_EQ(std::vector<std::string>(host.messages.begin() + static_cast<std::ptrdiff_t>(said), host.messages.end()),
                  literalHost.messages);
        return !store.exitRUN;
    }

    // An empty model with the frame 0..0 step 1, ready for evaluations.
    void emptyModel() {
        store.setUpRun({.starttime = 0, .endtime = 0, .timestep = 1, .ntime = 0});
        eng.prepareNames();
    }

    // Evaluates at the store's current step. Empty message on success. The
    // compiled program of the expression must give the same.
    std::string eval(const std::string& expr, double& value) {
        const auto program = engine::compileExpression(expr, store, eng.names());
        const auto compiled = compiledOutcome(program.get(), store, eng.names(), expr);
        const std::string message = evalLiteral(expr, value);
        if (compiled) {
            EXPECT_EQ(describe(*compiled), describe(Outcome{value, message})) << expr;
        }
        return message;
    }

    std::string evalLiteral(const std::string& expr, double& value) {
        host.messages.clear();
        store.exitRUN = false;
        store.sendstr = expr;
        value = 0;
        eng.evalexpression(value);
        if (!store.exitRUN) return {};
        return host.messages.empty() ? "(no message)" : host.messages.front();
    }
};

// Column values of a finished run by element name (state, rate, intermediate, listed, constant).
inline std::vector<double> valuesOf(const engine::ModelStore& s, const std::string& name) {
    for (int k = 1; k <= s.ns; ++k) {
        if (s.statename[k] == name) return *s.statevalue[k];
        if (s.ratename[k] == name) return *s.ratevalue[k];
    }
    for (int k = 1; k <= s.nv; ++k)
        if (s.varparamname[k] == name) return *s.varparamvalue[k];
    for (int k = 1; k <= s.nLF; ++k)
        if (s.LFName[k] == name) return *s.LFValue[k];
    for (int k = 1; k <= s.np; ++k)
        if (s.paramname[k] == name) return std::vector<double>(s.ntime + 1, (*s.paramvalue)[k]);
    return {};
}

// A model's lines from its parts, with the time frame and section lines filled in.
inline std::vector<std::string> modelLines(const std::string& start, const std::string& end,
                                           const std::string& step, const std::vector<std::string>& constants,
                                           const std::vector<std::string>& listed,
                                           const std::vector<std::string>& intermediates,
                                           const std::vector<std::string>& states) {
    std::vector<std::string> l{"[*]STARTTIME=" + start, "[*]ENDTIME=" + end, "[*]TIMESTEP=" + step,
                               "CONSTANT_ELEMENTS"};
    for (const auto& c : constants) l.push_back("[*]" + c);
    l.push_back("LISTED_ELEMENTS");
    for (const auto& c : listed) l.push_back("[*]" + c);
    l.push_back("INTERMEDIATE_ELEMENTS");
    for (const auto& c : intermediates) l.push_back("[*]" + c);
    l.push_back("STATE_ELEMENTS");
    for (std::size_t i = 0; i < states.size(); ++i) l.push_back((i % 2 ? "[**]" : "[*]") + states[i]);
    return l;
}

}  // namespace quelta::test
