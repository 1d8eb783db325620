#pragma once
// The formats a table is exported in, as one table: the table window's Table
// menu and save dialog, and the runner's `table --to`, are driven by it. A
// format is added by one entry and its writer (docs/architecture.md).
#include <span>
#include <string>
#include <string_view>

#include "editor/rtf.h"
#include "engine/number_text.h"
#include "table/table_export.h"

namespace quelta::table {

// What a writer needs beyond the cells: the user's number format (the
// workbook's numbers) and the font the rich text is written in.
struct ExportContext {
    engine::NumberFormat numberFormat;
    editor::RtfFont font;
};

using ExportWriter = ExportResult (*)(const TableView& t, const std::string& path, const ExportContext& context,
                                      const RowPump& pump);

struct ExportFormat {
    const char* extension;  // with its dot, lower case
    const char* filter;     // the table window's save dialog
    const char* title;      // of that dialog
    const char* status;     // the status bar while it is written
    const char* error;      // the message when it cannot be written
    const char* menuName;   // the Table menu's item: object name and caption
    const char* menuCaption;
    ExportWriter write;
};

// In the order of the Table menu and the save dialog's file types.
std::span<const ExportFormat> exportFormats();
// The format written under `extension` (lower case, with its dot); null for none.
const ExportFormat* exportFormatFor(std::string_view extension);

}  // namespace quelta::table
