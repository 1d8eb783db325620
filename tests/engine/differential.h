/*
 * Runs one model text twice, once with the literal evaluator and once with the compiled one, each
 * on its own store and message-collecting host, and reports the first place where the two runs
 * part. compareEvaluators compares the collected messages first and only then passes both stores
 * to storeDifference, which checks counts, flags, name lists and every stored value bit for bit.
 * For a single expression, literalOutcome and compiledOutcome turn either evaluator's value or
 * failure into an Outcome, so failures compare by text and values by bits.
 */
#pragma once
// Runs of one model under both evaluators, compared field by field and value
// by value (bit for bit), and single expressions compared the same way.
#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/compiled_evaluator.h"
#include "engine/engine.h"
#include "engine/literal_evaluator.h"

namespace quelta::test {

// Keeps each shown message in order, so two runs can be compared by their message lists as well as
// their stores.
struct MessageHost : engine::EngineHost {
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Compares raw bit patterns, so 0.0 and -0.0 differ where == would call them equal, and a NaN
// matches a NaN with the same pattern.
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline std::string hexBits(double v) {
    std::ostringstream o;
    o << v << " [" << std::hex << std::bit_cast<std::uint64_t>(v) << "]";
    return o.str();
}

// The first difference between two stores, or empty.
inline std::string storeDifference(const engine::ModelStore& a, const engine::ModelStore& b) {
    std::ostringstream d;
    auto values = [&](const char* what, const engine::TRealArrayRef& x, const engine::TRealArrayRef& y) {
        // Each lambda writes its note into d and yields false through the comma expression. One
        // null array against a non-null one is a difference, and two nulls agree.
        if (!x != !y) return d << what << ": one released", false;
        if (!x) return true;
        if (x->size() != y->size()) return d << what << ": sizes differ", false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameBits((*x)[i], (*y)[i]))
                return d << what << "[" << i << "]: " << hexBits((*x)[i]) << " vs " << hexBits((*y)[i]), false;
        return true;
    };
    // Rows are checked one by one under a composed label, so a mismatch reads like
    // "statevalue[2][5]: ..." for the sixth value of the second row. The temporary label lives
    // until values returns.
    auto rows = [&](const char* what, const engine::AofTRealArray& x, const engine::AofTRealArray& y) {
        if (x.size() != y.size()) return d << what << ": counts differ", false;
        for (std::size_t k = 0; k < x.size(); ++k)
            if (!values((std::string(what) + "[" + std::to_string(k) + "]").c_str(), x[k], y[k])) return false;
        return true;
    };
    auto texts = [&](const char* what, const engine::ArrayOfStr& x, const engine::ArrayOfStr& y) {
        // Name lists compare whole, so the note says only which list differs, not where.
        if (x != y) return d << what << " differ", false;
        return true;
    };
    if (a.np != b.np || a.nLF != b.nLF || a.nv != b.nv || a.ns != b.ns) return "counts differ";
    if (a.ntime != b.ntime || a.runstep != b.runstep) return "ntime or runstep differ";
    if (a.exitRUN != b.exitRUN || a.SFBusy != b.SFBusy || a.BFBusy != b.BFBusy ||
        a.sensisimulating != b.sensisimulating)
        return "flags differ";
    if (a.sendstr != b.sendstr) return "sendstr differs: '" + a.sendstr + "' vs '" + b.sendstr + "'";
    // The || chain stops at the first failing check, so d holds exactly one note, and this order
    // decides which difference is reported when several exist.
    if (!texts("varratename", a.varratename, b.varratename) || !texts("varrateex", a.varrateex, b.varrateex) ||
        !texts("paramname", a.paramname, b.paramname) || !texts("paramex", a.paramex, b.paramex) ||
        !texts("varparamname", a.varparamname, b.varparamname) ||
        !texts("statename", a.statename, b.statename) || !texts("ratename", a.ratename, b.ratename) ||
        !values("paramvalue", a.paramvalue, b.paramvalue) || !values("time", a.time, b.time) ||
        !values("runstepvalue", a.runstepvalue, b.runstepvalue) || !rows("LFValue", a.LFValue, b.LFValue) ||
        !rows("varparamvalue", a.varparamvalue, b.varparamvalue) ||
        !rows("statevalue", a.statevalue, b.statevalue) || !rows("ratevalue", a.ratevalue, b.ratevalue))
        return d.str();
    return {};
}

struct Comparison {
    std::string difference;  // the first difference of stores or messages, or empty
    bool completed = false;  // the run went through all steps
    engine::RunStats compiled;
};

// Reads and runs the lines under both evaluators.
inline Comparison compareEvaluators(const std::vector<std::string>& lines,
                                    engine::Arithmetic arithmetic = engine::Arithmetic::FourDecimal) {
    engine::ModelStore stores[2];
    for (auto& s : stores) s.arithmetic = arithmetic;
    MessageHost hosts[2];
    Comparison c;
    for (int i = 0; i < 2; ++i) {
        // Each engine lives for one pass and touches only its own store and host: index 0 is
        // literal, index 1 is compiled.
        engine::Engine eng(stores[i], hosts[i]);
        eng.setEvaluator(i == 0 ? engine::EvaluatorKind::Literal : engine::EvaluatorKind::Compiled);
        stores[i].exitRUN = false;
        eng.readtextmodelLines(lines);
        if (i == 1) c.compiled = eng.lastRunStats();
    }
    // completed looks only at the compiled store. A differing exitRUN still shows up below as
    // "flags differ".
    c.completed = !stores[1].exitRUN;
    // Messages are compared before stores. The note shows each host's first message, e.g.
    // "messages differ: [x] []" when only the literal run showed one.
    if (hosts[0].messages != hosts[1].messages) {
        c.difference = "messages differ:";
        for (const auto& h : hosts)
            c.difference += " [" + (h.messages.empty() ? std::string() : h.messages.front()) + "]";
        return c;
    }
    c.difference = storeDifference(stores[0], stores[1]);
    return c;
}

inline std::string differenceBetweenEvaluators(const std::vector<std::string>& lines,
                                               engine::Arithmetic arithmetic = engine::Arithmetic::FourDecimal) {
    return compareEvaluators(lines, arithmetic).difference;
}

// One evaluation's outcome: a value or a message.
struct Outcome {
    double value = 0;
    std::string message;
    // Two failures are equal when their messages match, whatever their values. Two values must
    // match bit for bit, so 0.0 against -0.0 is a difference.
    bool operator==(const Outcome& o) const { return message == o.message && (!message.empty() || sameBits(value, o.value)); }
};

inline std::string describe(const Outcome& o) { return o.message.empty() ? hexBits(o.value) : o.message; }

inline Outcome literalOutcome(const engine::ModelStore& store, const engine::NameTable& names, const std::string& expr) {
    try {
        return {engine::LiteralEvaluator(store, names).evaluate(expr), {}};
    } catch (const engine::EvalFailure& f) {
        return {0, f.message};
    } catch (const std::exception&) {
        return {0, engine::kExpressionError};
    }
}

// The compiled program's outcome at the store's runstep, as the run uses it (a
// bail-out hands the evaluation to the literal evaluator). Empty when the
// expression is not compiled; `bailed` tells whether it handed over.
inline std::optional<Outcome> compiledOutcome(const engine::CompiledExpression* program,
                                              const engine::ModelStore& store, const engine::NameTable& names,
                                              const std::string& expr, bool* bailed = nullptr) {
    if (!program) return std::nullopt;
    double v = 0;
    const char* message = nullptr;
    // run takes the step and answers through v and message. On Failed the Outcome keeps 0 as its
    // value, so only the text counts.
    switch (program->run(store.runstep, v, message)) {
        case engine::EvalStatus::Ok: return Outcome{v, {}};
        case engine::EvalStatus::Failed: return Outcome{0, message};
        case engine::EvalStatus::Bail: break;
    }
    // bailed is only ever set, never cleared, so the caller must start it at false.
    if (bailed) *bailed = true;
    return literalOutcome(store, names, expr);
}

}  // namespace quelta::test
