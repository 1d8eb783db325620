#pragma once
// The ways a table leaves the program: tab-separated text for the clipboard,
// rich text paragraphs, a spreadsheet workbook (.xlsx) and CSV. Plain
// functions over the grid's cells; the table window asks for the file names,
// keeps RFBusy, the cursor and the status panel, and shows the messages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/number_text.h"
#include "table/table_data.h"

namespace quelta::table {

// The messages of the exports that cannot be written (export_formats.h has
// the rest of each format's texts).
inline constexpr char kRichTextError[] = "Error while saving in rich text format!";
inline constexpr char kExcelError[] = "Error while saving in EXCEL format!";
inline constexpr char kCsvError[] = "Error while saving in CSV format!";

// Called once per row, so the window can handle pending events during long work.
using RowPump = std::function<void()>;

// A table as it is shown: its columns in `order` (grid column indexes, left to
// right as the user has arranged them), read through without a copy. An order
// that is not an arrangement of every column shows the table as it is.
class TableView {
public:
    TableView(const TableData& t) : t_(t) {}  // NOLINT: a table is shown as it is
    TableView(const TableData& t, std::vector<std::int32_t> order);
    std::int32_t rows() const { return t_.rows; }
    std::int32_t cols() const { return t_.cols; }
    const std::string& at(std::int32_t r, std::int32_t c) const {
        return t_.at(r, order_.empty() ? c : order_[static_cast<std::size_t>(c)]);
    }

private:
    const TableData& t_;
    std::vector<std::int32_t> order_;  // empty: as it is
};

// A rectangle of grid cells, indices from 0 and inclusive (the grid's selection).
struct CellBlock {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = -1;
    std::int32_t right = -1;
};

// The text form of a block: the cells of a row joined by tabs, rows joined by
// CR LF, no line break after the last row. The block is clipped to the table;
// a block with no cell left gives "".
std::string blockText(const TableView& t, CellBlock block, const RowPump& pump = {});
// The clipboard text of `copy` (the selection) and of `copyall` (every cell).
inline std::string copyText(const TableView& t, CellBlock selection, const RowPump& pump = {}) {
    return blockText(t, selection, pump);
}
std::string copyAllText(const TableView& t, const RowPump& pump = {});

// The table with its columns in `order`, as a table of its own.
TableData withColumnOrder(const TableData& t, const std::vector<std::int32_t>& order);

// The rich text export's paragraphs: one per row, cells separated by tabs.
std::vector<std::string> tableParagraphs(const TableView& t, const RowPump& pump = {});
// One of them.
std::string tableParagraph(const TableView& t, std::int32_t row);

// A spreadsheet column name from 1: "A" ... "Z", "AA" ... "AZ", "BA" ...
// Empty for a column below 1.
std::string columnName(std::int32_t column);
// A cell address, row n and column m from 1: cellname(14, 7) is "G14".
std::string cellname(std::int32_t n, std::int32_t m);

// The number a cell text stands for in the workbook: a number in the table's
// format with at least one digit before any exponent (so "e5" or a lone
// separator stay texts).
std::optional<double> spreadsheetNumber(const std::string& text, engine::NumberFormat fmt);

// Outcome of an export; on failure the earlier file at the path is untouched,
// no temporary file is left, and `message` is the system's text to show.
struct ExportResult {
    bool ok = true;
    std::string message;
};

// Writes the cells into the block A1 to the last cell of a one-sheet workbook,
// numbers (spreadsheetNumber) as numbers and every other text as text.
// A table beyond the sheet's limits (1,048,576 rows, 16,384 columns, 32,767
// characters in a cell) is refused with kExcelError.
ExportResult gridtoexcel(const TableView& t, const std::string& path, engine::NumberFormat fmt,
                         const RowPump& pump = {});

// RFC 4180: fields joined by commas, every row ended by CR LF; a field holding a
// comma, a quote, CR or LF is quoted, its quotes doubled.
std::string csvText(const TableView& t, const RowPump& pump = {});
// Written to the file row by row as it is formatted.
ExportResult saveCsv(const TableView& t, const std::string& path, const RowPump& pump = {});

// The rich text document, in the window's font, in pieces: its opening, each
// paragraph appended to `out` (the first with `first` set), and its end. The
// document is written to the file as it is made, a row at a time.
struct RichTextWriter {
    std::function<std::string()> begin;
    std::function<void(std::string& out, std::string_view paragraph, bool first)> paragraph;
    std::function<std::string()> end;
};
ExportResult saveRichText(const TableView& t, const std::string& path, const RichTextWriter& write,
                          const RowPump& pump = {});

// The file name rule of the export dialogs: `extension` (with its dot) in
// place of the name's extension, or appended when the name has none.
std::string withExtension(const std::string& path, const std::string& extension);

}  // namespace quelta::table
