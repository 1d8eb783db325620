// The table file on arbitrary bytes, read both ways the program reads it: whole
// (the runner, the exports) and as the table window does, header first, then
// the grid sized from it and filled cell by cell. A table that reads is written
// again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "stream/value_stream.h"
#include "table/table_file.h"

namespace {

using namespace quelta;

// The window's way; what it holds when the read fails part way is kept too.
bool readLikeTheWindow(const std::vector<std::uint8_t>& bytes, table::TableData& grid) {
    try {
        stream::ValueReader reader(bytes);
        const table::TableHeader h = table::readTableHeader(reader);
        grid.resize(h.rows, h.cols);
        grid.fixedRows = h.fixedRows;
        grid.fixedCols = h.fixedCols;
        for (std::int32_t r = 0; r < h.rows; ++r)
            for (std::int32_t c = 0; c < h.cols; ++c) grid.at(r, c) = reader.readString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    table::TableData grid;
    const bool windowRead = readLikeTheWindow(bytes, grid);
    table::TableData whole;
    try {
        whole = table::decodeTableFile(bytes);
    } catch (const std::exception&) {
        if (windowRead) std::abort();  // the two ways must agree
        return 0;
    }
    if (!windowRead || !(grid == whole)) std::abort();
    try {
        if (!(table::decodeTableFile(table::encodeTableFile(whole)) == whole)) std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
