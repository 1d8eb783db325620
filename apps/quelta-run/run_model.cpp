/*
 * Helpers shared by the runner's commands for reporting engine errors, parsing run options and
 * writing a finished run's results. Engine errors and unknown names become messages prefixed by
 * the file and, when RunnerHost keeps file lines, the line number, all built by locatedMessage. A
 * model that cannot be read turns into a Failure in the same form. After a run, writeRunOutputs
 * builds the CSV through resultsCsv and csvField and sends it to --csv or stdout, with the results
 * table to --tbl when asked.
 */
#include "run_model.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/number_text.h"
#include "table/results_layout.h"
#include "table/table_file.h"

namespace quelta::runner {

std::string locatedMessage(const std::string& file, const engine::EngineError& e) {
    if (file.empty()) return e.message;
    const engine::ErrorLocation& w = e.where;
    std::string text = file + (w.line ? ":" + std::to_string(w.line) : std::string()) + ": ";
    if (!w.element.empty()) {
        text += "element " + w.element;
        if (w.atStep) text += " at step " + std::to_string(w.step) + " (time " + engine::shortestRoundTrip(w.time) + ")";
        text += ": ";
    }
    text += e.message;
    if (!w.element.empty()) text += "\n    formula: " + w.formula;
    if (!w.note.empty()) text += "\n    " + w.note;
    return text;
}

void RunnerHost::showError(const engine::EngineError& e) {
    engine::EngineError shown = e;
    // Works on a copy so the caller's error keeps its line; a zero line drops the ':line' part.
    if (!linesOfFile) shown.where.line = 0;
    messages.push_back(locatedMessage(file, shown));
}

void RunnerHost::reportUnknownNames(const std::vector<engine::UnknownName>& names) {
    for (const auto& n : names) {
        const std::uint32_t line = linesOfFile ? n.line : 0;
        messages.push_back((file.empty() ? "" : file + (line ? ":" + std::to_string(line) : "") + ": ") + n.text());
    }
}

engine::ModelLines readModelLinesOrFail(const std::string& path) {
    try {
        return readModelLines(path);
    } catch (const std::exception&) {
        engine::ErrorLocation where;
        where.note = "the file cannot be read as a text model";
        throw Failure{locatedMessage(path, engine::EngineError{engine::kModelFileError, where})};
    }
}

// Quotes only fields that contain a comma, quote, CR or LF, doubling each inner quote, so a"b
// becomes "a""b".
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
    std::string out = "step,time";
    // The header order must match the columns vector built below: each state followed by its rate,
    // then variables, parameters and listed functions, each counted from 1 to n.
    for (int k = 1; k <= s.ns; ++k) out += "," + csvField(s.statename[k]) + "," + csvField(s.ratename[k]);
    for (int k = 1; k <= s.nv; ++k) out += "," + csvField(s.varparamname[k]);
    for (int k = 1; k <= s.np; ++k) out += "," + csvField(s.paramname[k]);
    for (int k = 1; k <= s.nLF; ++k) out += "," + csvField(s.LFName[k]);
    out += '\n';

    // The value columns in order; constants read the same at every step.
    struct Column {
        const double* values;
        std::size_t mask;  // ~0 for a value per step, 0 for a constant
    };
    std::vector<Column> columns;
    for (int k = 1; k <= s.ns; ++k) {
        columns.push_back({s.statevalue[k]->data(), ~std::size_t{0}});
        columns.push_back({s.ratevalue[k]->data(), ~std::size_t{0}});
    }
    for (int k = 1; k <= s.nv; ++k) columns.push_back({s.varparamvalue[k]->data(), ~std::size_t{0}});
    // A parameter has one value, so its pointer is that value and mask 0 makes step & mask always
    // 0. At step 7 it reads values[0], the parameter, while a ~0 mask reads values[7].
    for (int k = 1; k <= s.np; ++k) columns.push_back({s.paramvalue->data() + k, 0});
    for (int k = 1; k <= s.nLF; ++k) columns.push_back({s.LFValue[k]->data(), ~std::size_t{0}});

    // Each row is written into a buffer, then appended: at most 10 digits of
    // step, and a comma and a shortest form per value.
    std::vector<char> row(12 + (columns.size() + 1) * (1 + engine::kShortestMax));
    // The reserve assumes about 12 characters per value over ntime + 1 rows, only to limit
    // regrowth. The row buffer is sized for the longest possible line, so writes into it need no
    // bound checks.
    out.reserve(out.size() + (static_cast<std::size_t>(s.ntime) + 1) * (columns.size() + 1) * 12);
    for (std::uint32_t step = 0; step <= s.ntime; ++step) {
        char* p = std::to_chars(row.data(), row.data() + 12, step).ptr;
        *p++ = ',';
        p += engine::shortestRoundTripChars((*s.time)[step], p);
        for (const Column& c : columns) {
            *p++ = ',';
            p += engine::shortestRoundTripChars(c.values[step & c.mask], p);
        }
        *p++ = '\n';
        out.append(row.data(), static_cast<std::size_t>(p - row.data()));
    }
    return out;
}

engine::EvaluatorKind evaluatorOption(const Options& o) {
    const std::string* name = o.value("--evaluator");
    // A missing option and "compiled" both give the compiled evaluator; any other word is a usage
    // error that names it.
    if (!name || *name == "compiled") return engine::EvaluatorKind::Compiled;
    if (*name == "literal") return engine::EvaluatorKind::Literal;
    throw UsageError{"--evaluator is literal or compiled, not '" + *name + "'"};
}

engine::Arithmetic precisionOption(const Options& o, engine::Arithmetic fallback) {
    const std::string* name = o.value("--precision");
    if (!name) return fallback;
    if (*name == "double") return engine::Arithmetic::Double;
    if (*name == "four-decimal") return engine::Arithmetic::FourDecimal;
    throw UsageError{"--precision is double or four-decimal, not '" + *name + "'"};
}

void printStats(const engine::RunStats& r) {
    char rate[32];
    // Element-steps per second in millions, printed as 0.000 when the run took no measurable time,
    // so there is no division by zero.
    std::snprintf(rate, sizeof rate, "%.3f", r.seconds > 0 ? static_cast<double>(r.elementSteps) / r.seconds / 1e6 : 0.0);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", r.seconds);
    std::cerr << "run time: " << seconds << " s\n"
              << "element-steps: " << r.elementSteps << " (" << rate << " million per second)\n"
              << "evaluations: " << r.evaluations << ", by the literal evaluator: " << r.literalEvaluations << "\n"
              << "formulas compiled: " << r.compiledFormulas << ", left to the literal evaluator: " << r.literalFormulas
              << "\n";
}

void writeRunOutputs(const engine::ModelStore& s, const Options& o) {
    const std::string csv = resultsCsv(s);
    // The CSV is always built; it goes to the --csv path when given, otherwise to stdout. A table
    // file is written only with --tbl.
    if (const auto* path = o.value("--csv"))
        writeOutput(*path, csv);
    else
        std::cout << csv;
    if (const auto* path = o.value("--tbl"))
        writeOutput(table::withTableExtension(*path),
                    table::encodeResultsTable(s, engine::NumberFormat{}));
}

}  // namespace quelta::runner
