#pragma once
// The layout of a run's results table: one row per step below four header
// rows, one column per element (states each followed by their rate, then
// intermediates, constants and listed elements).
#include "engine/model_store.h"
#include "engine/number_text.h"
#include "table/table_data.h"

namespace quelta::stream {
class ValueWriter;
}

namespace quelta::table {

std::int32_t resultRows(const engine::ModelStore& s);
std::int32_t resultCols(const engine::ModelStore& s);
// The fixed header rows of the table: 4, or 3 for a run of a single step.
std::int32_t resultFixedRows(const engine::ModelStore& s);

// Header rows 0 to 3 (column numbers, names, expressions, initial values label).
void fillResultHeader(const engine::ModelStore& s, engine::NumberFormat fmt, TableData& t);
// The row of step `step` (row step + 3).
void fillResultRow(const engine::ModelStore& s, engine::NumberFormat fmt, std::uint32_t step, TableData& t);

TableData buildResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt);

// The .tbl file of the results table, written straight from the store: the
// same bytes as encodeTableFile(buildResultsTable(s, fmt)).
std::vector<std::uint8_t> encodeResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt);
// The same into `w`, cell by cell (a writer with a sink never holds it whole).
void writeResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt, stream::ValueWriter& w);
// The same written to `path` as it is formatted, atomically (stream::AtomicFileWriter).
void saveResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt, const std::string& path);

}  // namespace quelta::table
