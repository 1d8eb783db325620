/*
 * Lays out a multi-run result as a table with three fixed header rows. The headers are the column
 * numbers, the element names repeated over each element's columns, and the statistic names. After
 * them comes one row per step: the step index, its formatted time and each element's statistics.
 */
#include "analysis/statistics_table.h"

namespace quelta::analysis {

table::TableData statisticsTable(const MultiRunResult& r, engine::NumberFormat fmt) {
    table::TableData t;
    const auto steps = static_cast<std::int32_t>(r.time.size());
    // Two leading columns (step and time), then kStatisticsPerElement columns per element.
    // Example: 3 elements give 2 + 30 = 32 columns.
    const auto cols = 2 + kStatisticsPerElement * static_cast<std::int32_t>(r.elements.size());
    t.resize(steps + 3, cols);
    t.fixedRows = 3;
    t.fixedCols = 0;
    for (std::int32_t c = 0; c < cols; ++c) t.at(0, c) = std::to_string(c);
    t.at(1, 0) = "Calculation step";
    t.at(1, 1) = "Time";
    t.at(2, 0) = "Statistic =>";
    const char* names[kStatisticsPerElement] = {"mean", "min", "p2.5", "p12.5", "p25", "p50", "p75", "p87.5", "p97.5",
                                                "max"};
    for (std::size_t e = 0; e < r.elements.size(); ++e)
        for (int k = 0; k < kStatisticsPerElement; ++k) {
            const auto c = 2 + kStatisticsPerElement * static_cast<std::int32_t>(e) + k;
            t.at(1, c) = r.elements[e].name;
            t.at(2, c) = names[k];
        }
    for (std::int32_t s = 0; s < steps; ++s) {
        const std::int32_t row = s + 3;
        t.at(row, 0) = std::to_string(s);
        t.at(row, 1) = engine::formatTime(r.time[static_cast<std::size_t>(s)], fmt);
        for (std::size_t e = 0; e < r.elements.size(); ++e) {
            // Each element needs a statistics entry for every time step in r.time.
            const StepStatistics& st = r.elements[e].steps[static_cast<std::size_t>(s)];
            // Must follow the order of names: mean, min, the seven percentiles in kPercentiles
            // order, then max.
            const double values[kStatisticsPerElement] = {st.mean,          st.min,          st.percentile[0],
                                                          st.percentile[1], st.percentile[2], st.percentile[3],
                                                          st.percentile[4], st.percentile[5], st.percentile[6],
                                                          st.max};
            for (int k = 0; k < kStatisticsPerElement; ++k)
                t.at(row, 2 + kStatisticsPerElement * static_cast<std::int32_t>(e) + k) =
                    engine::formatValue(values[k], fmt);
        }
    }
    return t;
}

}  // namespace quelta::analysis
