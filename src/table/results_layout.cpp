#include "table/results_layout.h"

#include <string>

namespace quelta::table {

using engine::formatTime;
using engine::formatValue;

std::int32_t resultRows(const engine::ModelStore& s) { return static_cast<std::int32_t>(s.ntime) + 4; }

std::int32_t resultCols(const engine::ModelStore& s) {
    return 2 * s.ns + s.nv + s.np + s.nLF + 2;
}

void fillResultHeader(const engine::ModelStore& s, engine::NumberFormat fmt, TableData& t) {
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
    if (step >= 1) t.at(row, 0) = std::to_string(step);
    t.at(row, 1) = formatTime((*s.time)[step], fmt);
    const int ns = s.ns, nv = s.nv, np = s.np, nLF = s.nLF;
    for (int k = 1; k <= ns; ++k) {
        t.at(row, 2 * k) = formatValue((*s.statevalue[k])[step], fmt);
        t.at(row, 2 * k + 1) = formatValue((*s.ratevalue[k])[step], fmt);
    }
    for (int k = 1; k <= nv; ++k) t.at(row, 2 * ns + k + 1) = formatValue((*s.varparamvalue[k])[step], fmt);
    for (int k = 1; k <= np; ++k) t.at(row, 2 * ns + nv + k + 1) = formatValue((*s.paramvalue)[k], fmt);
    for (int k = 1; k <= nLF; ++k)
        t.at(row, 2 * ns + nv + np + k + 1) = formatValue((*s.LFValue[k])[step], fmt);
}

TableData buildResultsTable(const engine::ModelStore& s, engine::NumberFormat fmt) {
    TableData t;
    t.resize(resultRows(s), resultCols(s));
    t.fixedRows = 4;
    t.fixedCols = 1;
    fillResultHeader(s, fmt, t);
    for (std::uint32_t step = 0; step <= s.ntime; ++step) fillResultRow(s, fmt, step, t);
    return t;
}

}  // namespace quelta::table
