#pragma once
// A grid of cell texts, as a table window shows it and a .tbl file stores it.
#include <cstdint>
#include <string>
#include <vector>

namespace quelta::table {

struct TableData {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t fixedRows = 0;
    std::int32_t fixedCols = 0;
    std::vector<std::string> cells;  // row by row

    void resize(std::int32_t r, std::int32_t c) {
        rows = r;
        cols = c;
        cells.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), {});
    }
    std::string& at(std::int32_t r, std::int32_t c) {
        return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    }
    const std::string& at(std::int32_t r, std::int32_t c) const {
        return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    }
    bool operator==(const TableData&) const = default;
};

}  // namespace quelta::table
