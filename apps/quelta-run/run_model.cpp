#include "run_model.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/number_text.h"
#include "table/results_layout.h"
#include "table/table_file.h"

namespace quelta::runner {

bool hasExtension(const std::string& path, const std::string& ext) {
    if (path.size() < ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = path[path.size() - ext.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

std::vector<std::string> readModelLines(const std::string& path) {
    if (hasExtension(path, ".ptm")) return engine::readModelFileLines(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::string> lines;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        lines.push_back(line);
    }
    return lines;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string resultsCsv(const engine::ModelStore& s) {
    using engine::shortestRoundTrip;
    std::string out = "step,time";
    for (int k = 1; k <= s.ns; ++k) out += "," + csvField(s.statename[k]) + "," + csvField(s.ratename[k]);
    for (int k = 1; k <= s.nv; ++k) out += "," + csvField(s.varparamname[k]);
    for (int k = 1; k <= s.np; ++k) out += "," + csvField(s.paramname[k]);
    for (int k = 1; k <= s.nLF; ++k) out += "," + csvField(s.LFName[k]);
    out += '\n';
    for (std::uint32_t step = 0; step <= s.ntime; ++step) {
        out += std::to_string(step);
        out += ',';
        out += shortestRoundTrip((*s.time)[step]);
        for (int k = 1; k <= s.ns; ++k) {
            out += ',';
            out += shortestRoundTrip((*s.statevalue[k])[step]);
            out += ',';
            out += shortestRoundTrip((*s.ratevalue[k])[step]);
        }
        for (int k = 1; k <= s.nv; ++k) {
            out += ',';
            out += shortestRoundTrip((*s.varparamvalue[k])[step]);
        }
        for (int k = 1; k <= s.np; ++k) {
            out += ',';
            out += shortestRoundTrip((*s.paramvalue)[k]);
        }
        for (int k = 1; k <= s.nLF; ++k) {
            out += ',';
            out += shortestRoundTrip((*s.LFValue[k])[step]);
        }
        out += '\n';
    }
    return out;
}

void writeRunOutputs(const engine::ModelStore& s, const Options& o) {
    const std::string csv = resultsCsv(s);
    if (const auto* path = o.value("--csv"))
        writeOutput(*path, csv);
    else
        std::cout << csv;
    if (const auto* path = o.value("--tbl"))
        writeOutput(table::withTableExtension(*path),
                    table::encodeTableFile(table::buildResultsTable(s, engine::NumberFormat{})));
}

}  // namespace quelta::runner
