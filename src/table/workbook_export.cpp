// The spreadsheet export, written with libxlsxwriter.
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "stream/file_io.h"
#include "stream/text_codec.h"
#include "table/table_export.h"

namespace quelta::table {

namespace {

constexpr std::int32_t kSheetRows = 1048576;
constexpr std::int32_t kSheetColumns = 16384;
constexpr std::size_t kCellCharacters = 32767;

// Counts UTF-8 characters by skipping the continuation bytes (10xxxxxx). The two bytes of "é"
// count as 1.
std::size_t characterCount(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The library writes the workbook under a name of its own; it goes to a private
// temporary file first and reaches the user's path only by the atomic write.
class TempFile {
public:
    TempFile() {
        std::error_code ec;
        const auto dir = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string name = (dir / "quelta-workbook-XXXXXX").string();
        // mkstemp replaces the XXXXXX and creates the file. The descriptor is closed at once
        // because the library opens the file by its name. On any failure path_ stays empty, which
        // gridtoexcel checks.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return;
        ::close(fd);
        path_ = std::move(name);
    }
    ~TempFile() {
        // Runs on every way out of gridtoexcel, so the temporary file is removed after a copy and
        // after a failure alike.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

bool writeCells(lxw_worksheet* sheet, const TableView& t, engine::NumberFormat fmt, const RowPump& pump) {
    for (std::int32_t r = 0; r < t.rows(); ++r) {
        for (std::int32_t c = 0; c < t.cols(); ++c) {
            const std::string& text = t.at(r, c);
            // Empty cells are not written, so they stay blank in the sheet.
            if (text.empty()) continue;
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error error = LXW_NO_ERROR;
            if (const auto number = spreadsheetNumber(text, fmt)) {
                error = worksheet_write_number(sheet, row, col, *number, nullptr);
            } else {
                // The text is made valid UTF-8 before its characters are counted and written.
                const std::string valid = stream::sanitizeUtf8(text);
                // Checked here so the library has no warning to print.
                if (characterCount(valid) > kCellCharacters) return false;
                error = worksheet_write_string(sheet, row, col, valid.c_str(), nullptr);
            }
            if (error != LXW_NO_ERROR) return false;
        }
        // The pump runs once per row, after that row's cells.
        if (pump) pump();
    }
    return true;
}

// The finished workbook into place, a piece at a time.
void copyInto(const std::string& from, const std::string& to) {
    stream::InputFile in(from, ~std::uint64_t{0});
    stream::AtomicFileWriter out(to);
    std::vector<char> piece(std::size_t{1} << 16);
    // Copies in 64 KiB pieces. A file of 150,000 bytes goes as 65,536, 65,536 and 18,928 bytes.
    for (std::uint64_t left = in.size(); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        in.read(piece.data(), n);
        out.write(piece.data(), n);
        left -= n;
    }
    // The commit comes only after every piece is written, so a failed read leaves the user's
    // earlier file as it was.
    out.commit();
}

}  // namespace

ExportResult gridtoexcel(const TableView& t, const std::string& path, engine::NumberFormat fmt,
                         const RowPump& pump) {
    const ExportResult failed{false, kExcelError};
    // The sheet's limits are checked before any file is made.
    if (t.rows() < 0 || t.cols() < 0 || t.rows() > kSheetRows || t.cols() > kSheetColumns) return failed;
    const TempFile temp;
    if (temp.path().empty()) return failed;

    // Rows are written in order, so the sheet need not be held in memory.
    lxw_workbook_options options{};
    // Constant memory mode requires the rows to be written in order, which writeCells does.
    options.constant_memory = LXW_TRUE;
    Workbook book(workbook_new_opt(temp.path().c_str(), &options));
    if (!book) return failed;
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    // On these early returns the unique_ptr frees the workbook without writing it.
    if (!sheet || !writeCells(sheet, t, fmt, pump)) return failed;
    // workbook_close writes the file and frees the workbook, so the pointer is released from the
    // unique_ptr first to avoid freeing it twice.
    if (workbook_close(book.release()) != LXW_NO_ERROR) return failed;

    try {
        // The copy can throw; a WriteRefused keeps its own text, and any other exception gives
        // kExcelError.
        copyInto(temp.path(), path);
    } catch (const stream::WriteRefused& e) {
        return {false, e.what()};
    } catch (const std::exception&) {
        return failed;
    }
    return {};
}

}  // namespace quelta::table
