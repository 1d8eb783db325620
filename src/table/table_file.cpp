#include "table/table_file.h"

#include <stdexcept>

#include "stream/file_io.h"
#include "stream/value_stream.h"

namespace quelta::table {

std::vector<std::uint8_t> encodeTableFile(const TableData& t) {
    stream::ValueWriter w;
    w.writeInteger(t.rows);
    w.writeInteger(t.cols);
    w.writeInteger(t.fixedRows);
    w.writeInteger(t.fixedCols);
    for (const auto& cell : t.cells) w.writeString(cell);
    return w.take();
}

TableData decodeTableFile(const std::vector<std::uint8_t>& bytes) {
    stream::ValueReader r(bytes);
    TableData t;
    t.rows = r.readInteger();
    t.cols = r.readInteger();
    t.fixedRows = r.readInteger();
    t.fixedCols = r.readInteger();
    if (t.rows < 1 || t.cols < 1 || t.fixedRows < 0 || t.fixedCols < 0 || t.fixedRows >= t.rows ||
        t.fixedCols >= t.cols)
        throw std::runtime_error("table counts out of range");
    // Every cell takes at least two bytes (a tag and a length).
    const std::uint64_t cellCount = static_cast<std::uint64_t>(t.rows) * static_cast<std::uint64_t>(t.cols);
    if (cellCount > r.remaining() / 2) throw stream::StreamError(stream::kStreamReadError);
    t.cells.reserve(cellCount);
    for (std::uint64_t i = 0; i < cellCount; ++i) t.cells.push_back(r.readString());
    return t;
}

void writeTableFile(const std::string& path, const TableData& t) {
    stream::writeFileAtomic(path, encodeTableFile(t));
}

TableData readTableFile(const std::string& path) { return decodeTableFile(stream::readFileBytes(path)); }

std::string withTableExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tail == ".tbl") return path;
    }
    return path + ".tbl";
}

}  // namespace quelta::table
