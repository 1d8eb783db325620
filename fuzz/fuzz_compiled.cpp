// The compiled evaluator against the literal one on arbitrary text: any
// difference in value or message, at any step, is a crash.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/compiled_evaluator.h"
#include "engine/literal_evaluator.h"

namespace {

using namespace quelta::engine;

// The outcome of one evaluation: an empty message means it succeeded, and only then is the value
// compared.
struct Outcome {
    double value = 0;
    std::string message;
};

// Catching both exception kinds turns the literal evaluator's failures into outcomes that compare
// with the compiled one's: an EvalFailure keeps its message, any other exception becomes
// kExpressionError, and the value is 0 either way.
Outcome literal(const ModelStore& store, const NameTable& names, const std::string& text) {
    try {
        return {LiteralEvaluator(store, names).evaluate(text), {}};
    } catch (const EvalFailure& f) {
        return {0, f.message};
    } catch (const std::exception&) {
        return {0, kExpressionError};
    }
}

// Names that clash between kinds and values on the edges of the four-decimal form.
ModelStore& fuzzStore() {
    // Built once, on the first call, and shared by every input; the loop below sets runstep on it
    // before each step.
    static ModelStore store = [] {
        ModelStore s;
        s.setUpRun({.np = 3, .nLF = 1, .nv = 2, .ns = 1, .starttime = 0, .endtime = 2, .timestep = 1, .ntime = 2});
        s.paramname = {"", "k", "a", "-"};
        *s.paramvalue = {0, 5, -2.5, 0.03125};
        // "k" is both a constant and a varying parameter, so name lookup meets a clash.
        s.varparamname = {"", "v", "k"};
        s.statename = {"", "s"};
        s.ratename = {"", "r"};
        s.LFName = {"", "f"};
        // Rows are times 0, 1 and 2; columns feed v, k, s, r and f in that order.
        const double values[3][5] = {{0.1, 7, 100, -1e300, 3}, {-0.00005, -1.15625, 1e-36, 2, 0},
                                     {1e12 + 0.5, 0, -0.0, 6e35, -9.99995}};
        for (int t = 0; t <= 2; ++t) {
            (*s.time)[t] = t;
            (*s.varparamvalue[1])[t] = values[t][0];
            (*s.varparamvalue[2])[t] = values[t][1];
            (*s.statevalue[1])[t] = values[t][2];
            (*s.ratevalue[1])[t] = values[t][3];
            (*s.LFValue[1])[t] = values[t][4];
        }
        return s;
    }();
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs longer than 4096 bytes are skipped.
    if (size > 4096) return 0;
    ModelStore& store = fuzzStore();
    static const NameTable names = [&] {
        NameTable n;
        n.build(store);
        return n;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Only text that compiles is compared; the rest returns at once.
    const auto program = compileExpression(text, store, names);
    if (!program) return 0;
    for (std::uint32_t step = 0; step <= 2; ++step) {
        store.runstep = step;
        const Outcome reference = literal(store, names, text);
        Outcome fast;
        const char* message = nullptr;
        // On Failed, run leaves its message in `message`; on Ok the value is in fast.value.
        switch (program->run(step, fast.value, message)) {
            case EvalStatus::Ok: break;
            case EvalStatus::Failed: fast.message = message; break;
            // Bail skips the comparison for this step only.
            case EvalStatus::Bail: continue;  // the literal evaluator takes it
        }
        if (fast.message != reference.message) std::abort();
        // Values are compared by bit pattern, so 0.0 against -0.0, or two different NaNs, count as
        // a difference.
        if (fast.message.empty() &&
            std::bit_cast<std::uint64_t>(fast.value) != std::bit_cast<std::uint64_t>(reference.value))
            std::abort();
    }
    return 0;
}
