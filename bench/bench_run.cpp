// Whole runs of generated models: the reference (literal) evaluator, the
// compiled one, and the same model written as plain C++ that keeps every value
// (the twin), over the same arithmetic: four-decimal rounding where the model
// language rounds, or plain doubles.
//
// BM_Target runs the engine and the twin by turns in one process and reports
// their ratio (pairing keeps it meaningful while the machine's speed drifts).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_model.h"
#include "engine/compiled_rounding.h"
#include "engine/engine.h"

namespace {

using namespace quelta::engine;
using quelta::bench::GeneratedModel;
using quelta::bench::generatedModel;
using quelta::bench::kSizes;

// Reads the model (store allocated and listed values computed) and runs it.
void engineRun(const GeneratedModel& model, EvaluatorKind kind, Arithmetic arithmetic, ModelStore& store,
               Engine& eng) {
    store.arithmetic = arithmetic;
    eng.setEvaluator(kind);
    eng.readtextmodelLines(model.lines);
}

// The twin's values: one array per element, allocated with the run as the
// store is.
struct PlainValues {
    std::vector<std::vector<double>> s, r, v;
    std::vector<double> time, f;
};

// The model as plain C++. With `round`, every product, quotient and function
// value is rounded to four decimals as the model language does, by the
// engine's own rounding; sums are exact.
template <bool round>
void plainRun(const GeneratedModel& m, PlainValues& out) {
    const std::size_t n = static_cast<std::size_t>(m.steps) + 1;
    const double c1 = 0.5, c2 = 0.01;
    auto fix = [](double x) {
        if constexpr (round) {
            double y;
            roundFour(x, y);
            return y;
        } else {
            return x;
        }
    };
    auto& [s, r, v, time, f] = out;
    s.assign(m.states, {});
    r.assign(m.states, {});
    v.assign(m.intermediates, {});
    for (auto* group : {&s, &r, &v})
        for (auto& a : *group) a.assign(n, 0.0);
    time.assign(n, 0.0);
    f.assign(n, 0.0);
    for (int k = 0; k < m.states; ++k) s[k][0] = 1 + (k + 1) % 5;
    const double absC2 = fix(std::fabs(c2));
    for (std::size_t t = 0; t < n; ++t) {
        time[t] = static_cast<double>(t);
        // The listed element, interpolated in extended precision as the lookup does.
        f[t] = t == 0 ? 1.0 : t + 1 == n ? 2.0 : static_cast<double>(1.0L + 1.0L / m.steps * static_cast<long double>(t));
        if (t > 0)
            for (int k = 0; k < m.states; ++k) s[k][t] = r[k][t - 1] * 1 + s[k][t - 1];
        for (int i = 0; i < m.intermediates; ++i) {
            const double st = s[m.varState[i]][t];
            if (m.varConditional[i]) {
                v[i][t] = st > 1 ? c1 : absC2;
            } else {
                double x = fix(st * c2) + f[t];
                if (m.varPrevious[i] >= 0) x += fix(v[m.varPrevious[i]][t] / 10);
                v[i][t] = x;
            }
        }
        for (int k = 0; k < m.states; ++k) r[k][t] = fix(v[m.rateVar[k]][t] * 0.001) - fix(s[k][t] * c2);
    }
}

void plainRunOf(const GeneratedModel& m, Arithmetic arithmetic, PlainValues& out) {
    if (arithmetic == Arithmetic::FourDecimal)
        plainRun<true>(m, out);
    else
        plainRun<false>(m, out);
}

// The twin computes what the engine does: the same value at every step.
bool sameValues(const ModelStore& store, const PlainValues& p) {
    for (std::size_t k = 0; k < p.s.size(); ++k)
        if (*store.statevalue[k + 1] != p.s[k] || *store.ratevalue[k + 1] != p.r[k]) return false;
    for (std::size_t i = 0; i < p.v.size(); ++i)
        if (*store.varparamvalue[i + 1] != p.v[i]) return false;
    return *store.LFValue[1] == p.f;
}

const char* arithmeticName(Arithmetic a) { return a == Arithmetic::FourDecimal ? "four-decimal" : "double"; }

void BM_Run(benchmark::State& state) {
    const auto& size = kSizes[state.range(1)];
    const auto kind = state.range(0) == 0 ? EvaluatorKind::Literal : EvaluatorKind::Compiled;
    const auto arithmetic = state.range(2) == 0 ? Arithmetic::FourDecimal : Arithmetic::Double;
    state.SetLabel(std::string(kind == EvaluatorKind::Literal ? "literal " : "compiled ") + arithmeticName(arithmetic) +
                   " " + size.name);
    const auto model = generatedModel(size.states, size.intermediates, size.steps);
    double runSeconds = 0;
    for (auto _ : state) {
        ModelStore store;
        EngineHost host;
        Engine eng(store, host);
        engineRun(model, kind, arithmetic, store, eng);
        if (store.exitRUN) state.SkipWithError("the generated model failed");
        runSeconds += eng.lastRunStats().seconds;
        benchmark::DoNotOptimize(store.statevalue);
    }
    const double elementSteps = static_cast<double>(2 * size.states + size.intermediates) * (size.steps + 1);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["element_steps_per_s"] = benchmark::Counter(elementSteps * iterations, benchmark::Counter::kIsRate);
    state.counters["run_s"] = runSeconds / iterations;
}
// The reference benchmark as it always was (literal, 100 states, 300
// intermediates, 1,000 steps) is the small literal one scaled; literal runs
// of the larger models take seconds to minutes: once is enough.
BENCHMARK(BM_Run)->Args({0, 0, 0})->Args({1, 0, 0})->Args({1, 0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run)->Args({0, 1, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Run)->Args({1, 1, 0})->Args({1, 1, 1})->Args({1, 2, 0})->Args({1, 2, 1})->Unit(benchmark::kMillisecond);

void BM_PlainCpp(benchmark::State& state) {
    const auto& size = kSizes[state.range(0)];
    const auto arithmetic = state.range(1) == 0 ? Arithmetic::FourDecimal : Arithmetic::Double;
    state.SetLabel(std::string("plain C++ ") + arithmeticName(arithmetic) + " " + size.name);
    const auto m = generatedModel(size.states, size.intermediates, size.steps);
    for (auto _ : state) {
        PlainValues values;
        plainRunOf(m, arithmetic, values);
        benchmark::DoNotOptimize(values.s.data());
        benchmark::ClobberMemory();
    }
    const double elementSteps = static_cast<double>(2 * m.states + m.intermediates) * (m.steps + 1);
    state.counters["element_steps_per_s"] =
        benchmark::Counter(elementSteps * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCpp)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The targets: the compiled run (reading, allocating and running) against its
// twin (allocating and running), by turns, CPU and wall. Counters: each side's
// mean time and the ratios (target: four-decimal medium 2, large 1.5; double
// medium 1.3). The twin's values are checked against the engine's first.
void BM_Target(benchmark::State& state) {
    const auto& size = kSizes[state.range(0)];
    const auto arithmetic = state.range(1) == 0 ? Arithmetic::FourDecimal : Arithmetic::Double;
    state.SetLabel(std::string("compiled / plain C++, ") + arithmeticName(arithmetic) + " " + size.name);
    const auto model = generatedModel(size.states, size.intermediates, size.steps);
    double engineCpu = 0, engineWall = 0, plainCpu = 0, plainWall = 0;
    bool checked = false;
    for (auto _ : state) {
        ModelStore store;
        EngineHost host;
        Engine eng(store, host);
        double c0 = threadSeconds(), w0 = wallSeconds();
        engineRun(model, EvaluatorKind::Compiled, arithmetic, store, eng);
        engineCpu += threadSeconds() - c0;
        engineWall += wallSeconds() - w0;
        if (store.exitRUN) state.SkipWithError("the generated model failed");

        PlainValues values;
        c0 = threadSeconds(), w0 = wallSeconds();
        plainRunOf(model, arithmetic, values);
        plainCpu += threadSeconds() - c0;
        plainWall += wallSeconds() - w0;
        benchmark::DoNotOptimize(values.s.data());
        if (!checked && !sameValues(store, values)) state.SkipWithError("the twin computes other values");
        checked = true;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["compiled_ms"] = engineWall / n * 1e3;
    state.counters["plain_ms"] = plainWall / n * 1e3;
    state.counters["ratio_cpu"] = engineCpu / plainCpu;
    state.counters["ratio_wall"] = engineWall / plainWall;
}
BENCHMARK(BM_Target)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
