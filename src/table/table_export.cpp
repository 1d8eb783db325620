/*
 * Turns a table's cells, read through a TableView that may put the columns in another order, into
 * clipboard text, rich text paragraphs, CSV and reordered copies, and gives the spreadsheet names
 * of columns and cells. The text forms are built as whole strings; the two file exports go through
 * saveStreamed, which opens an AtomicFileWriter, lets a lambda write one row at a time, and
 * commits only once every row is written. Each row loop calls the optional RowPump once, after
 * that row's text is made.
 */
#include "table/table_export.h"

#include <algorithm>
#include <exception>

#include "stream/file_io.h"

namespace quelta::table {

namespace {

// Joins the cells from left to right inclusive with tabs, with no tab after the last; the callers
// pass bounds already inside the table.
void appendRow(std::string& out, const TableView& t, std::int32_t row, std::int32_t left, std::int32_t right) {
    for (std::int32_t c = left; c <= right; ++c) {
        if (c > left) out += '\t';
        out += t.at(row, c);
    }
}

// The default pump is an empty std::function; it is skipped, because calling an empty one would
// throw std::bad_function_call.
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
    // Each quote is written twice: a"b,c becomes "a""b,c".
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Writes a file through `write(file)` and renames it into place; the earlier
// file stays whole when anything fails.
template <class Write>
ExportResult saveStreamed(const std::string& path, const char* error, Write write) {
    // The commit comes only after write returns; an exception from write or from commit skips it,
    // so no half-written file is renamed over the path.
    try {
        stream::AtomicFileWriter file(path);
        write(file);
        file.commit();
    } catch (const stream::WriteRefused& e) {
        return {false, e.what()};
    } catch (const std::exception&) {
        return {false, error};
    }
    // A default ExportResult: ok is true and the message is empty.
    return {};
}

// Every row ends with CR LF, the last one too, unlike blockText.
void appendCsvRow(std::string& out, const TableView& t, std::int32_t r) {
    for (std::int32_t c = 0; c < t.cols(); ++c) {
        if (c > 0) out += ',';
        appendCsvField(out, t.at(r, c));
    }
    out += "\r\n";
}

}  // namespace

// The order is kept only if it has exactly one entry per column, each in range and none twice;
// otherwise order_ stays empty and the table is shown as it is. With 3 columns, {2,0,1} is kept,
// {0,0,1} is refused, and {0,1,2} is dropped because it moves nothing, which lets at() skip the
// lookup.
TableView::TableView(const TableData& t, std::vector<std::int32_t> order) : t_(t) {
    // std::max keeps a negative column count from turning into a huge size_t.
    if (order.size() != static_cast<std::size_t>(std::max(t.cols, 0))) return;
    std::vector<bool> seen(order.size(), false);
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t c = order[i];
        if (c < 0 || c >= t.cols || seen[static_cast<std::size_t>(c)]) return;
        seen[static_cast<std::size_t>(c)] = true;
        moved = moved || c != static_cast<std::int32_t>(i);
    }
    if (moved) order_ = std::move(order);
}

std::string blockText(const TableView& t, CellBlock b, const RowPump& pump) {
    // Clipping: the block {-2,1,10,5} on a table of 4 rows and 3 columns becomes rows 0 to 3 and
    // columns 1 to 2. The default CellBlock has bottom and right at -1, so it clips to nothing and
    // gives "".
    const std::int32_t top = std::max(b.top, 0);
    const std::int32_t left = std::max(b.left, 0);
    const std::int32_t bottom = std::min(b.bottom, t.rows() - 1);
    const std::int32_t right = std::min(b.right, t.cols() - 1);
    std::string out;
    if (top > bottom || left > right) return out;
    for (std::int32_t r = top; r <= bottom; ++r) {
        // The break goes before every row but the first, so nothing follows the last row.
        if (r > top) out += "\r\n";
        appendRow(out, t, r, left, right);
        pumpRow(pump);
    }
    return out;
}

std::string copyAllText(const TableView& t, const RowPump& pump) {
    // For a table with no rows or no columns, the bottom or right edge is -1, so the block is
    // empty and the result is "".
    return blockText(t, CellBlock{0, 0, t.rows() - 1, t.cols() - 1}, pump);
}

TableData withColumnOrder(const TableData& t, const std::vector<std::int32_t>& order) {
    // Uses the same checks as the view, so an order that is not an arrangement of every column
    // gives a plain copy.
    const TableView view(t, order);
    TableData out;
    out.resize(t.rows, t.cols);
    out.fixedRows = t.fixedRows;
    out.fixedCols = t.fixedCols;
    for (std::int32_t r = 0; r < t.rows; ++r)
        for (std::int32_t c = 0; c < t.cols; ++c) out.at(r, c) = view.at(r, c);
    return out;
}

std::string tableParagraph(const TableView& t, std::int32_t row) {
    std::string line;
    // The row must be inside the table; only the columns are bounded here.
    appendRow(line, t, row, 0, t.cols() - 1);
    return line;
}

std::vector<std::string> tableParagraphs(const TableView& t, const RowPump& pump) {
    std::vector<std::string> paragraphs;
    paragraphs.reserve(static_cast<std::size_t>(std::max(t.rows(), 0)));
    for (std::int32_t r = 0; r < t.rows(); ++r) {
        paragraphs.push_back(tableParagraph(t, r));
        pumpRow(pump);
    }
    return paragraphs;
}

// Trace for 28: m = 28 gives (27 % 26) = 1, so 'B', then m = 27 / 26 = 1 gives 'A', so "AB". For
// 26: 25 gives 'Z' and m becomes 0, so "Z". A column of 0 or below never enters the loop.
std::string columnName(std::int32_t column) {
    std::string name;
    // Bijective base 26: there is no zero digit, so Z is followed by AA.
    for (std::int64_t m = column; m > 0; m = (m - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (m - 1) % 26));
    return name;
}

// The row number n is written after the letters of column m.
std::string cellname(std::int32_t n, std::int32_t m) { return columnName(m) + std::to_string(n); }

std::optional<double> spreadsheetNumber(const std::string& text, engine::NumberFormat fmt) {
    // The mantissa is the text up to the first e or E, or all of it when there is none (substr
    // with npos). For "e5" it is "", which has no digit, so "e5" stays a text; for "1e5" it is
    // "1", so parsing goes on.
    const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
    if (mantissa.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return engine::parseUserNumber(text, fmt);
}

std::string csvText(const TableView& t, const RowPump& pump) {
    std::string out;
    for (std::int32_t r = 0; r < t.rows(); ++r) {
        appendCsvRow(out, t, r);
        pumpRow(pump);
    }
    return out;
}

// One row buffer is reused and cleared for each row, so memory stays at one row while the file
// receives the same bytes csvText would build.
ExportResult saveCsv(const TableView& t, const std::string& path, const RowPump& pump) {
    return saveStreamed(path, kCsvError, [&](stream::AtomicFileWriter& file) {
        std::string row;
        for (std::int32_t r = 0; r < t.rows(); ++r) {
            row.clear();
            appendCsvRow(row, t, r);
            file.write(row);
            pumpRow(pump);
        }
    });
}

// Writes the opening, then one paragraph per row (first is true only for row 0), then the end, all
// inside one atomic write.
ExportResult saveRichText(const TableView& t, const std::string& path, const RichTextWriter& write,
                          const RowPump& pump) {
    return saveStreamed(path, kRichTextError, [&](stream::AtomicFileWriter& file) {
        file.write(write.begin());
        std::string out, paragraph;
        for (std::int32_t r = 0; r < t.rows(); ++r) {
            paragraph.clear();
            appendRow(paragraph, t, r, 0, t.cols() - 1);
            out.clear();
            write.paragraph(out, paragraph, r == 0);
            file.write(out);
            pumpRow(pump);
        }
        file.write(write.end());
    });
}

// Only the part after the last slash counts. "a/b.txt" becomes "a/b.csv", while "dir.v2/report"
// gets ".csv" appended because its dot lies before the name, and ".profile" becomes
// ".profile.csv".
std::string withExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A name's leading dot (a hidden file) is not an extension.
    if (dot == std::string::npos || dot <= nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace quelta::table
