// Table command: a .tbl file written in one of the table's export formats.
#include "runner/commands.h"
#include "table/export_formats.h"
#include "table/table_file.h"

namespace quelta::runner {

namespace {

int cmdTable(const Args& args) {
    const Options o = parseOptions(args, {"--to"});
    if (o.positional.size() != 1) throw UsageError{"table needs one IN.tbl"};
    const std::string* out = o.value("--to");
    if (!out) throw UsageError{"--to is required"};
    const table::ExportFormat* format = table::exportFormatFor(lowerExtension(*out));
    if (!format) throw UsageError{"--to writes .xlsx, .rtf or .csv"};

    table::TableData t;
    try {
        t = table::readTableFile(o.positional[0]);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    // Numbers read with "." as the decimal separator; the rich text in the default font.
    const table::ExportResult result = format->write(t, *out, table::ExportContext{}, {});
    if (!result.ok) throw Failure{result.message};
    return 0;
}

}  // namespace

void addTableCommand() {
    add("table",
        Command{"table IN.tbl --to OUT.xlsx|.rtf|.csv       write a table file as a workbook, rich text or CSV",
                cmdTable});
}

}  // namespace quelta::runner
