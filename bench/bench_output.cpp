// Writing the results of the medium model (10,001 steps, 505 columns): the
// runner's CSV and the .tbl results table.
#include <benchmark/benchmark.h>

#include "bench_model.h"
#include "engine/engine.h"
#include "run_model.h"
#include "table/results_layout.h"
#include "table/table_file.h"

namespace {

using namespace quelta;

const engine::ModelStore& mediumRun() {
    static engine::ModelStore store;
    static bool done = false;
    if (!done) {
        const auto& size = bench::kSizes[1];
        engine::EngineHost host;
        engine::Engine eng(store, host);
        eng.readtextmodelLines(bench::generatedModel(size.states, size.intermediates, size.steps).lines);
        done = true;
    }
    return store;
}

void BM_ResultsCsv(benchmark::State& state) {
    const auto& store = mediumRun();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = runner::resultsCsv(store);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ResultsCsv)->Unit(benchmark::kMillisecond);

void BM_ResultsTbl(benchmark::State& state) {
    const auto& store = mediumRun();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto tbl = table::encodeResultsTable(store, engine::NumberFormat{});
        bytes = tbl.size();
        benchmark::DoNotOptimize(tbl.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ResultsTbl)->Unit(benchmark::kMillisecond);

// The table a results window shows, built cell by cell.
void BM_ResultsTable(benchmark::State& state) {
    const auto& store = mediumRun();
    for (auto _ : state) {
        const auto table = table::buildResultsTable(store, engine::NumberFormat{});
        benchmark::DoNotOptimize(&table.at(0, 0));
    }
}
BENCHMARK(BM_ResultsTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
