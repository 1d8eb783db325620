/*
 * Binds each export format's extension, dialog texts, menu item and error message to a writer
 * function in one constant array. exportFormats hands the array out in order, and exportFormatFor
 * finds an entry by its extension.
 */
#include "table/export_formats.h"

namespace quelta::table {

namespace {

ExportResult writeRichText(const TableView& t, const std::string& path, const ExportContext& c,
                           const RowPump& pump) {
    // The begin callback captures the context by reference and reads the font only when the writer
    // calls it.
    const RichTextWriter writer{[&c] { return editor::rtfBegin(c.font); }, editor::rtfLine, editor::rtfEnd};
    return saveRichText(t, path, writer, pump);
}

ExportResult writeWorkbook(const TableView& t, const std::string& path, const ExportContext& c, const RowPump& pump) {
    return gridtoexcel(t, path, c.numberFormat, pump);
}

ExportResult writeCsv(const TableView& t, const std::string& path, const ExportContext&, const RowPump& pump) {
    return saveCsv(t, path, pump);
}

// The array has static storage, so pointers and references to its entries stay valid for the whole
// program.
constexpr ExportFormat kFormats[] = {
    {".rtf", "Rich text (*.rtf)", "Save in rich text format", "Exporting table to an RTF file...", kRichTextError,
     "exporttotext", "Save in Text Format", &writeRichText},
    {".xlsx", "MS excel (*.xlsx)", "Save in EXCEL format", "Exporting to an EXCEL file...", kExcelError,
     "Exporttoexcel", "Save in Excel Format", &writeWorkbook},
    {".csv", "CSV text (*.csv)", "Save in CSV format", "Exporting table to a CSV file...", kCsvError, "exporttocsv",
     "Save in CSV Format", &writeCsv},
};

}  // namespace

std::span<const ExportFormat> exportFormats() { return kFormats; }

// The match is exact and case-sensitive: ".RTF" finds nothing and yields null.
const ExportFormat* exportFormatFor(std::string_view extension) {
    for (const ExportFormat& f : kFormats)
        if (extension == f.extension) return &f;
    return nullptr;
}

}  // namespace quelta::table
