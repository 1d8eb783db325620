#include "table/table_export.h"

#include <algorithm>
#include <exception>

#include "stream/file_io.h"

namespace quelta::table {

namespace {

void appendRow(std::string& out, const TableData& t, std::int32_t row, std::int32_t left, std::int32_t right) {
    for (std::int32_t c = left; c <= right; ++c) {
        if (c > left) out += '\t';
        out += t.at(row, c);
    }
}

void pumpRow(const RowPump& pump) {
    if (pump) pump();
}

bool needsQuotes(const std::string& field) { return field.find_first_of(",\"\r\n") != std::string::npos; }

void appendCsvField(std::string& out, const std::string& field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

ExportResult saveText(const std::string& path, const std::string& bytes, const char* error) {
    try {
        stream::writeFileAtomic(path, bytes);
    } catch (const stream::WriteRefused& e) {
        return {false, e.what()};
    } catch (const std::exception&) {
        return {false, error};
    }
    return {};
}

}  // namespace

std::string blockText(const TableData& t, CellBlock b, const RowPump& pump) {
    const std::int32_t top = std::max(b.top, 0);
    const std::int32_t left = std::max(b.left, 0);
    const std::int32_t bottom = std::min(b.bottom, t.rows - 1);
    const std::int32_t right = std::min(b.right, t.cols - 1);
    std::string out;
    if (top > bottom || left > right) return out;
    for (std::int32_t r = top; r <= bottom; ++r) {
        if (r > top) out += "\r\n";
        appendRow(out, t, r, left, right);
        pumpRow(pump);
    }
    return out;
}

std::string copyAllText(const TableData& t, const RowPump& pump) {
    return blockText(t, CellBlock{0, 0, t.rows - 1, t.cols - 1}, pump);
}

TableData withColumnOrder(const TableData& t, const std::vector<std::int32_t>& order) {
    if (order.size() != static_cast<std::size_t>(std::max(t.cols, 0))) return t;
    std::vector<bool> seen(order.size(), false);
    for (const std::int32_t c : order) {
        if (c < 0 || c >= t.cols || seen[static_cast<std::size_t>(c)]) return t;
        seen[static_cast<std::size_t>(c)] = true;
    }
    TableData out;
    out.resize(t.rows, t.cols);
    out.fixedRows = t.fixedRows;
    out.fixedCols = t.fixedCols;
    for (std::int32_t r = 0; r < t.rows; ++r)
        for (std::int32_t c = 0; c < t.cols; ++c) out.at(r, c) = t.at(r, order[static_cast<std::size_t>(c)]);
    return out;
}

std::vector<std::string> tableParagraphs(const TableData& t, const RowPump& pump) {
    std::vector<std::string> paragraphs;
    paragraphs.reserve(static_cast<std::size_t>(std::max(t.rows, 0)));
    for (std::int32_t r = 0; r < t.rows; ++r) {
        std::string line;
        appendRow(line, t, r, 0, t.cols - 1);
        paragraphs.push_back(std::move(line));
        pumpRow(pump);
    }
    return paragraphs;
}

std::string columnName(std::int32_t column) {
    std::string name;
    // Bijective base 26: there is no zero digit, so Z is followed by AA.
    for (std::int64_t m = column; m > 0; m = (m - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (m - 1) % 26));
    return name;
}

std::string cellname(std::int32_t n, std::int32_t m) { return columnName(m) + std::to_string(n); }

std::optional<double> spreadsheetNumber(const std::string& text, engine::NumberFormat fmt) {
    const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
    if (mantissa.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return engine::parseUserNumber(text, fmt);
}

std::string csvText(const TableData& t, const RowPump& pump) {
    std::string out;
    for (std::int32_t r = 0; r < t.rows; ++r) {
        for (std::int32_t c = 0; c < t.cols; ++c) {
            if (c > 0) out += ',';
            appendCsvField(out, t.at(r, c));
        }
        out += "\r\n";
        pumpRow(pump);
    }
    return out;
}

ExportResult saveCsv(const TableData& t, const std::string& path, const RowPump& pump) {
    return saveText(path, csvText(t, pump), kCsvError);
}

ExportResult saveRichText(const TableData& t, const std::string& path, const RichTextWriter& write,
                          const RowPump& pump) {
    std::string document;
    try {
        document = write(tableParagraphs(t, pump));
    } catch (const std::exception&) {
        return {false, kRichTextError};
    }
    return saveText(path, document, kRichTextError);
}

std::string withExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A name's leading dot (a hidden file) is not an extension.
    if (dot == std::string::npos || dot <= nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace quelta::table
