// Exports of a long results table: the workbook, CSV and the clipboard text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "table/table_export.h"

namespace {

// Fills rows × 20 cells: the first four rows hold "name0" to "name19", later rows std::to_string(r
// * 0.37 + c) with six decimals, e.g. r = 10, c = 2 gives "5.700000".
quelta::table::TableData longTable(std::int32_t rows) {
    quelta::table::TableData t;
    t.resize(rows, 20);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < 20; ++c)
            t.at(r, c) = r < 4 ? "name" + std::to_string(c) : std::to_string(r * 0.37 + c);
    return t;
}

void BM_Workbook(benchmark::State& state) {
    const auto t = longTable(static_cast<std::int32_t>(state.range(0)));
    // Every iteration overwrites the same file in the temporary directory; it is removed once
    // after the loop.
    const std::string path = (std::filesystem::temp_directory_path() / "quelta-bench.xlsx").string();
    for (auto _ : state) benchmark::DoNotOptimize(quelta::table::gridtoexcel(t, path, {}).ok);
    std::remove(path.c_str());
    // Items are cells: iterations × rows × 20 columns.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_Workbook)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State& state) {
    const auto t = longTable(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quelta::table::csvText(t));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_Csv)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyAll(benchmark::State& state) {
    const auto t = longTable(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quelta::table::copyAllText(t));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_CopyAll)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
