// A full run of a generated model with the reference evaluator.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using namespace quelta::engine;

// States s1..sN with rates; intermediates v1..vM each naming a state, a constant
// and an earlier intermediate, so the order has real work to do.
std::vector<std::string> generatedModel(int states, int intermediates, int steps) {
    std::mt19937 rng(42);
    std::vector<std::string> l{"[*]starttime=0", "[*]endtime=" + std::to_string(steps), "[*]timestep=1",
                               "constant_elements", "[*]c1=0.5", "[*]c2=0.01", "listed_elements",
                               "[*]f=/-+-/0=1/" + std::to_string(steps) + "=2", "intermediate_elements"};
    for (int i = 1; i <= intermediates; ++i) {
        const int s = 1 + static_cast<int>(rng() % states);
        std::string f = "[*]v" + std::to_string(i) + "=s" + std::to_string(s) + "*c2+f";
        if (i > 1) f += "+v" + std::to_string(1 + rng() % (i - 1)) + "/10";
        if (i % 7 == 0) f = "[*]v" + std::to_string(i) + "=if(s" + std::to_string(s) + ">1)then(c1)else(abs(c2))";
        l.push_back(f);
    }
    l.push_back("state_elements");
    for (int s = 1; s <= states; ++s) {
        l.push_back("[*]s" + std::to_string(s) + "=" + std::to_string(1 + s % 5));
        l.push_back("[**]r" + std::to_string(s) + "=v" + std::to_string(1 + rng() % intermediates) + "*0.001-s" +
                    std::to_string(s) + "*c2");
    }
    return l;
}

void BM_LiteralRun(benchmark::State& state) {
    const int states = static_cast<int>(state.range(0));
    const int intermediates = static_cast<int>(state.range(1));
    const int steps = static_cast<int>(state.range(2));
    const auto lines = generatedModel(states, intermediates, steps);
    for (auto _ : state) {
        ModelStore store;
        EngineHost host;
        Engine eng(store, host);
        eng.readtextmodelLines(lines);
        if (store.exitRUN) state.SkipWithError("the generated model failed");
        benchmark::DoNotOptimize(store.statevalue);
    }
    const double elementSteps = static_cast<double>(2 * states + intermediates) * (steps + 1);
    state.counters["element_steps_per_s"] =
        benchmark::Counter(elementSteps * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LiteralRun)->Args({100, 300, 1000})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
