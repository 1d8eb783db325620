#pragma once
// The table file (.tbl): Integers rows, columns, fixed rows, fixed columns, then
// every cell's String row by row.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "table/table_data.h"

namespace quelta::stream {
class ValueReader;
}

namespace quelta::table {

struct TableHeader {
    std::int32_t rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
};

// Reads and checks the four counts that open a table file, so that a reader
// going cell by cell refuses a damaged file before it allocates anything.
// Throws std::runtime_error or stream::StreamError.
TableHeader readTableHeader(stream::ValueReader& r);

std::vector<std::uint8_t> encodeTableFile(const TableData& t);
// Throws std::runtime_error (or stream::StreamError) for a damaged file: counts
// that a grid cannot hold (fixed rows not below the rows, and so on) or more
// cells than the file has bytes for are refused before anything is allocated.
TableData decodeTableFile(const std::vector<std::uint8_t>& bytes);

// Atomic; the bytes go to the file as they are encoded. `row` (if given) is
// called once per row, so a window can handle pending events.
void writeTableFile(const std::string& path, const TableData& t, const std::function<void()>& row = {});
TableData readTableFile(const std::string& path);

// The table window's file name rule: ".tbl" is appended unless the name's last
// four characters are ".tbl" in any letter case.
std::string withTableExtension(const std::string& path);

}  // namespace quelta::table
