/*
 * Encodes and decodes the .tbl form of a TableData through the stream value writer and reader.
 * encodeTableFile builds the bytes in memory, while writeTableFile streams the same sequence into
 * an AtomicFileWriter through the writer's sink and commits only at the end. decodeTableFile and
 * readTableFile share readTable, which checks the header with readTableHeader before it sizes the
 * grid.
 */
#include "table/table_file.h"
#include "stream/ascii.h"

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
    // cell(i) runs row by row, the same order as writeTableFile's nested loops, so the two writers
    // give equal bytes.
    for (std::size_t i = 0; i < t.cellCount(); ++i) w.writeString(t.cell(i));
    return w.take();
}

TableHeader readTableHeader(stream::ValueReader& r) {
    TableHeader h;
    h.rows = r.readInteger();
    h.cols = r.readInteger();
    h.fixedRows = r.readInteger();
    h.fixedCols = r.readInteger();
    // The fixed counts must be below the totals, so a 1 by 1 table can only have 0 fixed rows and
    // 0 fixed columns.
    if (h.rows < 1 || h.cols < 1 || h.fixedRows < 0 || h.fixedCols < 0 || h.fixedRows >= h.rows ||
        h.fixedCols >= h.cols)
        throw std::runtime_error("table counts out of range");
    // Every cell takes at least two bytes (a tag and a length).
    const std::uint64_t cellCount = static_cast<std::uint64_t>(h.rows) * static_cast<std::uint64_t>(h.cols);
    // Dividing the remaining bytes instead of multiplying the cell count avoids overflow. A 1000
    // by 1000 table needs at least 2,000,000 bytes left.
    if (cellCount > r.remaining() / 2) throw stream::StreamError(stream::kStreamReadError);
    return h;
}

namespace {

TableData readTable(stream::ValueReader& r) {
    TableData t;
    const TableHeader h = readTableHeader(r);
    t.resize(h.rows, h.cols);
    t.fixedRows = h.fixedRows;
    t.fixedCols = h.fixedCols;
    for (std::int32_t row = 0; row < t.rows; ++row)
        for (std::int32_t col = 0; col < t.cols; ++col) t.set(row, col, r.readString());
    return t;
}

}  // namespace

TableData decodeTableFile(const std::vector<std::uint8_t>& bytes) {
    stream::ValueReader r(bytes);
    return readTable(r);
}

void writeTableFile(const std::string& path, const TableData& t, const std::function<void()>& row) {
    stream::AtomicFileWriter file(path);
    stream::ValueWriter w;
    // Each encoded piece goes straight to the file, so the whole table is never held as bytes; the
    // flush at the end pushes out what is still buffered before the commit.
    w.setSink([&file](const std::uint8_t* data, std::size_t size) { file.write(data, size); });
    w.writeInteger(t.rows);
    w.writeInteger(t.cols);
    w.writeInteger(t.fixedRows);
    w.writeInteger(t.fixedCols);
    for (std::int32_t r = 0; r < t.rows; ++r) {
        // Called before the row's cells are written.
        if (row) row();
        for (std::int32_t c = 0; c < t.cols; ++c) w.writeString(t.at(r, c));
    }
    w.flush();
    file.commit();
}

TableData readTableFile(const std::string& path) {
    stream::InputFile file(path);
    stream::ValueReader r(file);
    return readTable(r);
}

std::string withTableExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name shorter than four characters always gets ".tbl". "x.TBL" stays as it is, "x.tb"
    // becomes "x.tb.tbl", and for "a.tbl/" the name is empty, so ".tbl" is appended.
    if (name.size() >= 4) {
        if (stream::lowerAscii(name.substr(name.size() - 4)) == ".tbl") return path;
    }
    return path + ".tbl";
}

}  // namespace quelta::table
