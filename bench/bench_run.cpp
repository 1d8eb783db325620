// Whole runs of generated models: the reference (literal) evaluator, the
// compiled one, and the same model written as plain C++ that keeps every value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_model.h"
#include "engine/engine.h"

namespace {

using namespace quelta::engine;
using quelta::bench::generatedModel;
using quelta::bench::kSizes;

// Reads the model (store allocated and listed values computed) and runs it.
// Counters: element-steps per second over the whole call, and the run alone.
void runModel(benchmark::State& state, EvaluatorKind kind, int states, int intermediates, int steps) {
    const auto model = generatedModel(states, intermediates, steps);
    double runSeconds = 0;
    for (auto _ : state) {
        ModelStore store;
        EngineHost host;
        Engine eng(store, host);
        eng.setEvaluator(kind);
        eng.readtextmodelLines(model.lines);
        if (store.exitRUN) state.SkipWithError("the generated model failed");
        runSeconds += eng.lastRunStats().seconds;
        benchmark::DoNotOptimize(store.statevalue);
    }
    const double elementSteps = static_cast<double>(2 * states + intermediates) * (steps + 1);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["element_steps_per_s"] = benchmark::Counter(elementSteps * iterations, benchmark::Counter::kIsRate);
    state.counters["run_s"] = runSeconds / iterations;
    state.counters["run_element_steps_per_s"] = elementSteps * iterations / runSeconds;
}

// The reference benchmark as it always was: the literal evaluator on 100 states,
// 300 intermediates, 1000 steps.
void BM_LiteralRun(benchmark::State& state) {
    runModel(state, EvaluatorKind::Literal, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
             static_cast<int>(state.range(2)));
}
BENCHMARK(BM_LiteralRun)->Args({100, 300, 1000})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Run(benchmark::State& state) {
    const auto& size = kSizes[state.range(1)];
    const auto kind = state.range(0) == 0 ? EvaluatorKind::Literal : EvaluatorKind::Compiled;
    state.SetLabel(std::string(kind == EvaluatorKind::Literal ? "literal " : "compiled ") + size.name);
    runModel(state, kind, size.states, size.intermediates, size.steps);
}
// Literal runs of the larger models take seconds to minutes: once is enough.
BENCHMARK(BM_Run)->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run)->Args({0, 1})->Args({0, 2})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Run)->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond)->MinTime(2);

// The same model as plain C++: exact double arithmetic, no rounding, every value
// kept in one array per element (allocated in the loop, as the store is).
void BM_PlainCpp(benchmark::State& state) {
    const auto& size = kSizes[state.range(0)];
    state.SetLabel(std::string("plain C++ ") + size.name);
    const auto m = generatedModel(size.states, size.intermediates, size.steps);
    const std::size_t n = static_cast<std::size_t>(m.steps) + 1;
    const double c1 = 0.5, c2 = 0.01;
    for (auto _ : state) {
        std::vector<std::vector<double>> s(m.states), r(m.states), v(m.intermediates);
        for (auto* group : {&s, &r, &v})
            for (auto& a : *group) a.assign(n, 0.0);
        std::vector<double> time(n), f(n);
        for (int k = 0; k < m.states; ++k) s[k][0] = 1 + (k + 1) % 5;
        for (std::size_t t = 0; t < n; ++t) {
            time[t] = static_cast<double>(t);
            f[t] = 1 + (2.0 - 1.0) / m.steps * time[t];
            if (t > 0)
                for (int k = 0; k < m.states; ++k) s[k][t] = r[k][t - 1] * 1 + s[k][t - 1];
            for (int i = 0; i < m.intermediates; ++i) {
                const double st = s[m.varState[i]][t];
                if (m.varConditional[i]) {
                    v[i][t] = st > 1 ? c1 : std::fabs(c2);
                } else {
                    double x = st * c2 + f[t];
                    if (m.varPrevious[i] >= 0) x += v[m.varPrevious[i]][t] / 10;
                    v[i][t] = x;
                }
            }
            for (int k = 0; k < m.states; ++k) r[k][t] = v[m.rateVar[k]][t] * 0.001 - s[k][t] * c2;
        }
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    const double elementSteps = static_cast<double>(2 * m.states + m.intermediates) * n;
    state.counters["element_steps_per_s"] =
        benchmark::Counter(elementSteps * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCpp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
