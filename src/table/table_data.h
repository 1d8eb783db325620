#pragma once
// A grid of cell texts, as a table window shows it and a .tbl file stores it.
// Cells are kept in blocks that exist only once one of their cells has been
// written: a large table of empty cells costs next to nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace quelta::table {

struct TableData {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t fixedRows = 0;
    std::int32_t fixedCols = 0;

    // Every cell empty.
    void resize(std::int32_t r, std::int32_t c) {
        rows = r;
        cols = c;
        blocks_.clear();
        blocks_.resize((cellCount() + kBlock - 1) / kBlock);
    }
    std::size_t cellCount() const {
        return rows <= 0 || cols <= 0 ? 0 : static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    }

    // Cells by their place row by row.
    std::string& cell(std::size_t i) {
        std::vector<std::string>& b = blocks_[i / kBlock];
        if (b.empty()) b.resize(kBlock);
        return b[i % kBlock];
    }
    const std::string& cell(std::size_t i) const {
        const std::vector<std::string>& b = blocks_[i / kBlock];
        return b.empty() ? empty() : b[i % kBlock];
    }
    std::string& at(std::int32_t r, std::int32_t c) { return cell(index(r, c)); }
    const std::string& at(std::int32_t r, std::int32_t c) const { return cell(index(r, c)); }
    // Writes a cell; an empty text into a block not yet made makes none.
    void set(std::int32_t r, std::int32_t c, std::string text) {
        const std::size_t i = index(r, c);
        if (text.empty() && blocks_[i / kBlock].empty()) return;
        cell(i) = std::move(text);
    }

    bool operator==(const TableData& o) const {
        if (rows != o.rows || cols != o.cols || fixedRows != o.fixedRows || fixedCols != o.fixedCols) return false;
        for (std::size_t i = 0; i < cellCount(); ++i)
            if (cell(i) != o.cell(i)) return false;
        return true;
    }

private:
    static constexpr std::size_t kBlock = 256;
    static const std::string& empty() {
        static const std::string none;
        return none;
    }
    std::size_t index(std::int32_t r, std::int32_t c) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
    }
    std::vector<std::vector<std::string>> blocks_;  // kBlock cells each, or none yet
};

}  // namespace quelta::table
