// Writing the results of the medium model (10,001 steps, 505 columns): the
// runner's CSV and the .tbl results table, each handed on a piece at a time as
// the runner writes them (to a sink that only counts), and the table a results
// window shows.
#include <benchmark/benchmark.h>

#include "bench_model.h"
#include "engine/engine.h"
#include "runner/run_model.h"
#include "stream/value_stream.h"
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
        bytes = 0;
        runner::writeResultsCsv(store, [&bytes](std::string_view piece) { bytes += piece.size(); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ResultsCsv)->Unit(benchmark::kMillisecond);

void BM_ResultsTbl(benchmark::State& state) {
    const auto& store = mediumRun();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        stream::ValueWriter w;
        w.setSink([&bytes](const std::uint8_t*, std::size_t size) { bytes += size; });
        table::writeResultsTable(store, engine::NumberFormat{}, w);
        w.flush();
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
