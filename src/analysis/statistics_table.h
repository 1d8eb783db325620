#pragma once
// The statistics of a multi-run analysis laid out as a results table, for a
// table window: row 0 the column numbers, row 1 the element names, row 2 the
// statistic of each column, then one row per step (the step, its time, and per
// element: mean, min, the seven percentiles, max).
#include "analysis/multirun.h"
#include "engine/number_text.h"
#include "table/table_data.h"

namespace quelta::analysis {

inline constexpr int kStatisticsPerElement = 10;

table::TableData statisticsTable(const MultiRunResult& r, engine::NumberFormat fmt);

}  // namespace quelta::analysis
