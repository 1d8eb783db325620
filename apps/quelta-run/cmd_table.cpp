// Table command: a .tbl file written as a workbook, rich text or CSV.
#include "commands.h"
#include "engine/number_text.h"
#include "table/table_export.h"
#include "table/table_file.h"

#ifdef QUELTA_HAVE_RTF_WRITER
#include "editor/rtf.h"
#endif

namespace quelta::runner {

namespace {

// Builds a writer from three editor functions (a begin step with a default font, one call per
// line, and an end step) and passes it with the table to saveRichText. Without
// QUELTA_HAVE_RTF_WRITER, .rtf still passes the option check in cmdTable but fails here with a
// usage error.
table::ExportResult writeRichText(const table::TableData& t, const std::string& path) {
#ifdef QUELTA_HAVE_RTF_WRITER
    const table::RichTextWriter writer{[] { return editor::rtfBegin(editor::RtfFont{}); }, editor::rtfLine,
                                       editor::rtfEnd};
    return table::saveRichText(t, path, writer);
#else
    (void)t;
    (void)path;
    throw UsageError{"this build has no rich text writer"};
#endif
}

int cmdTable(const Args& args) {
    // Exactly one positional IN.tbl and a --to value are required. The output kind is the lowered
    // extension of --to and must be one of the three export extensions; this is checked before the
    // input is read.
    const Options o = parseOptions(args, {"--to"});
    if (o.positional.size() != 1) throw UsageError{"table needs one IN.tbl"};
    const std::string* out = o.value("--to");
    if (!out) throw UsageError{"--to is required"};
    const std::string kind = lowerExtension(*out);
    if (kind != table::kExcelExtension && kind != table::kRichTextExtension && kind != table::kCsvExtension)
        throw UsageError{"--to writes .xlsx, .rtf or .csv"};

    table::TableData t;
    // Any exception from reading becomes the same fixed failure text, so its cause is not passed
    // on.
    try {
        t = table::readTableFile(o.positional[0]);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    table::ExportResult result;
    if (kind == table::kExcelExtension)
        result = table::gridtoexcel(t, *out, engine::NumberFormat{});
    else if (kind == table::kCsvExtension)
        result = table::saveCsv(t, *out);
    else
        result = writeRichText(t, *out);
    // A failed export ends the command with the exporter's own message; success returns 0.
    if (!result.ok) throw Failure{result.message};
    return 0;
}

const Registration tableCommand{
    "table", Command{"table IN.tbl --to OUT.xlsx|.rtf|.csv       write a table file as a workbook, rich text or CSV",
                     cmdTable}};

}  // namespace

}  // namespace quelta::runner
