/*
 * Lays out a run's results as a table of ntime + 4 rows. Row 0 numbers the columns, row 1 names
 * the elements, row 2 gives their expressions, row 3 holds the initial values (step 0), and step s
 * sits in row s + 3. Column 0 holds step numbers and labels and column 1 the time; next come each
 * state beside its rate, then the variable parameters, the parameters and the nLF columns.
 * buildResultsTable fills a TableData through fillResultHeader and fillResultRow.
 * writeResultsTable streams the same cells row by row into a ValueWriter without building a table,
 * for an in-memory encoding or for a file.
 */
#include "table/results_layout.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "stream/file_io.h"
#include "stream/value_stream.h"
#include "table/table_file.h"

namespace quelta::table {

using engine::formatTime;
using engine::formatValue;

// A run of 10 steps puts steps 0 to 10 in rows 3 to 13, so 14 rows in all.
std::int32_t resultRows(const engine::ModelStore& s) { return static_cast<std::int32_t>(s.ntime) + 4; }

// Four header rows stay in view; a one-step run has only four rows, and a grid
// keeps at least one row that scrolls, so its table holds three of them fixed.
std::int32_t resultFixedRows(const engine::ModelStore& s) { return std::min(4, resultRows(s) - 1); }

std::int32_t resultCols(const engine::ModelStore& s) {
    // Two columns for step and time, plus a state and a rate column per state: ns = 2, nv = 1, np
    // = 3, nLF = 0 give 10 columns, with states and rates in 2 to 5, the variable in 6 and
    // parameters in 7 to 9.
    return 2 * s.ns + s.nv + s.np + s.nLF + 2;
}

void fillResultHeader(const engine::ModelStore& s, engine::NumberFormat fmt, TableData& t) {
    // Row 0 holds each column's own index as text.
    for (std::int32_t c = 0; c < t.cols; ++c) t.at(0, c) = std::to_string(c);
    const int ns = s.ns, nv = s.nv, np = s.np, nLF = s.nLF;
    for (int k = 1; k <= ns; ++k) {
        t.at(1, 2 * k) = s.statename[k];
        t.at(2, 2 * k) = s.stateex[k];
        t.at(1, 2 * k + 1) = s.ratename[k];
        t.at(2, 2 * k + 1) = s.rateex[k];
    }
    for (int k = 1; k <= nv; ++k) {
        t.at(1, 2 * ns + k + 1) = s.varparamname[k];
        t.at(2, 2 * ns + k + 1) = s.varparamex[k];
    }
    for (int k = 1; k <= np; ++k) {
        t.at(1, 2 * ns + nv + k + 1) = s.paramname[k];
        t.at(2, 2 * ns + nv + k + 1) = s.paramex[k];
    }
    for (int k = 1; k <= nLF; ++k) {
        t.at(1, 2 * ns + nv + np + k + 1) = s.LFName[k];
        t.at(2, 2 * ns + nv + np + k + 1) = s.LFex[k];
    }
    t.at(1, 0) = "Calculation step";
    t.at(1, 1) = "Time";
    t.at(2, 0) = "Expression =>";
    t.at(2, 1) = formatTime(s.starttime, fmt);
    t.at(3, 0) = "Initial values =>";
    t.at(3, 1) = formatTime(s.starttime, fmt);
}

void fillResultRow(const engine::ModelStore& s, engine::NumberFormat fmt, std::uint32_t step, TableData& t) {
    const std::int32_t row = static_cast<std::int32_t>(step) + 3;
    char buf[engine::kFormatGeneralMax];
    // Each number is formatted into buf and copied by the length formatValueChars returns, with no
    // string built in between.
    auto value = [&](std::int32_t col, double v) { t.at(row, col).assign(buf, engine::formatValueChars(v, fmt, buf)); };
    // Step 0 leaves column 0 alone, so the "Initial values =>" label of row 3 stays.
    if (step >= 1) t.at(row, 0) = std::to_string(step);
    t.at(row, 1).assign(buf, engine::formatTimeChars((*s.time)[step], fmt, buf));
    const int ns = s.ns, nv = s.nv, np = s.np, nLF = s.nLF;
    for (int k = 1; k <= ns; ++k) {
        value(2 * k, (*s.statevalue[k])[step]);
        value(2 * k + 1, (*s.ratevalue[k])[step]);
    }
    for (int k = 1; k <= nv; ++k) value(2 * ns + k + 1, (*s.varparamvalue[k])[step]);
    // Parameters hold one value per run, so every row repeats the same one.
    for (int k = 1; k <= np; ++k) value(2 * ns + nv + k + 1, (*s.paramvalue)[k]);
    for (int k = 1; k <= nLF; ++k) value(2 * ns + nv + np + k + 1, (*s.LFValue[k])[step]);
}

TableData buildResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt) {
    TableData t;
    t.resize(resultRows(s), resultCols(s));
    t.fixedRows = resultFixedRows(s);
    // Only the first column stays fixed besides the header rows.
    t.fixedCols = 1;
    fillResultHeader(s, fmt, t);
    for (std::uint32_t step = 0; step <= s.ntime; ++step) fillResultRow(s, fmt, step, t);
    return t;
}

void writeResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt, stream::ValueWriter& w) {
    // The cells in the order encodeTableFile writes them (row by row), each
    // formatted into a buffer and written as it comes.
    const std::int32_t rows = resultRows(s), cols = resultCols(s);
    const int ns = s.ns, nv = s.nv, np = s.np, nLF = s.nLF;
    // Rows, columns, fixed rows and fixed columns are written as four integers ahead of the cells.
    w.writeInteger(rows);
    w.writeInteger(cols);
    w.writeInteger(resultFixedRows(s));
    w.writeInteger(1);
    char buf[engine::kFormatGeneralMax];
    auto number = [&](std::uint64_t n) {
        w.writeString(std::string_view(buf, static_cast<std::size_t>(std::to_chars(buf, buf + 24, n).ptr - buf)));
    };
    // Row 0: each column's own index.
    for (std::int32_t c = 0; c < cols; ++c) number(static_cast<std::uint64_t>(c));
    auto header = [&](const engine::ArrayOfStr& states, const engine::ArrayOfStr& rates,
                      const engine::ArrayOfStr& vars, const engine::ArrayOfStr& constants,
                      const engine::ArrayOfStr& listed) {
        for (int k = 1; k <= ns; ++k) {
            w.writeString(states[k]);
            w.writeString(rates[k]);
        }
        for (int k = 1; k <= nv; ++k) w.writeString(vars[k]);
        for (int k = 1; k <= np; ++k) w.writeString(constants[k]);
        for (int k = 1; k <= nLF; ++k) w.writeString(listed[k]);
    };
    w.writeString("Calculation step");
    w.writeString("Time");
    header(s.statename, s.ratename, s.varparamname, s.paramname, s.LFName);
    w.writeString("Expression =>");
    w.writeString(std::string_view(buf, engine::formatTimeChars(s.starttime, fmt, buf)));
    header(s.stateex, s.rateex, s.varparamex, s.paramex, s.LFex);

    // Constants read the same in every row.
    std::vector<std::string> constants;
    // Each string is copied out of buf because the next number formatted overwrites buf.
    for (int k = 1; k <= np; ++k) constants.emplace_back(buf, engine::formatValueChars((*s.paramvalue)[k], fmt, buf));
    auto value = [&](double v) { w.writeString(std::string_view(buf, engine::formatValueChars(v, fmt, buf))); };
    for (std::uint32_t step = 0; step <= s.ntime; ++step) {
        // Row 3 carries the label in column 0; later rows carry their step number.
        if (step == 0)
            w.writeString("Initial values =>");
        else
            number(step);
        w.writeString(std::string_view(buf, engine::formatTimeChars((*s.time)[step], fmt, buf)));
        for (int k = 1; k <= ns; ++k) {
            value((*s.statevalue[k])[step]);
            value((*s.ratevalue[k])[step]);
        }
        for (int k = 1; k <= nv; ++k) value((*s.varparamvalue[k])[step]);
        for (const auto& c : constants) w.writeString(c);
        for (int k = 1; k <= nLF; ++k) value((*s.LFValue[k])[step]);
    }
}

std::vector<std::uint8_t> encodeResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt) {
    stream::ValueWriter w;
    // Reserves about 10 bytes per cell plus 64 as a first guess, e.g. 14 rows by 10 columns
    // reserve 1464 bytes; the writer can grow past it.
    w.reserve(static_cast<std::size_t>(resultRows(s)) * static_cast<std::size_t>(resultCols(s)) * 10 + 64);
    writeResultsTable(s, fmt, w);
    return w.take();
}

void saveResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt, const std::string& path) {
    stream::AtomicFileWriter file(path);
    stream::ValueWriter w;
    // Bytes go to the file as the writer hands them over, instead of the whole table being
    // gathered in memory first.
    w.setSink([&file](const std::uint8_t* data, std::size_t size) { file.write(data, size); });
    writeResultsTable(s, fmt, w);
    // flush hands the writer's last buffered bytes to the file before commit; an exception while
    // writing skips commit.
    w.flush();
    file.commit();
}

}  // namespace quelta::table
