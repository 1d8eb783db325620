/*
 * Turns the engine's errors into compiler-style located messages and reads a model's lines with
 * read errors mapped to Failure. It streams a finished run's results as CSV to a file or stdout
 * and optionally saves the results table. It also parses the evaluator and precision options and
 * prints run statistics. RunnerHost collects messages through locatedMessage. writeRunOutputs
 * combines writeResultsCsv with an AtomicFileWriter and streamOutput's mapping of exceptions to
 * Failure. The CSV is produced in blocks, formatted two at a time on two threads, and written in
 * row order.
 */
#include "runner/run_model.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/number_text.h"
#include "stream/file_io.h"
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
        // The read exception's own text is dropped; the fixed model-file error and the note on an
        // indented line name the path instead.
        throw Failure{locatedMessage(path, engine::EngineError{engine::kModelFileError, where})};
    }
}

std::string csvField(const std::string& text) {
    // Fields are quoted only when they hold a comma, quote, CR or LF; quotes inside are doubled,
    // so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void writeResultsCsv(const engine::ModelStore& s, const std::function<void(std::string_view)>& out) {
    std::string header = "step,time";
    // The element arrays are indexed from 1 up to their counts; each state element gives two
    // columns, its value then its rate.
    for (int k = 1; k <= s.ns; ++k) header += "," + csvField(s.statename[k]) + "," + csvField(s.ratename[k]);
    for (int k = 1; k <= s.nv; ++k) header += "," + csvField(s.varparamname[k]);
    for (int k = 1; k <= s.np; ++k) header += "," + csvField(s.paramname[k]);
    for (int k = 1; k <= s.nLF; ++k) header += "," + csvField(s.LFName[k]);
    header += '\n';
    out(header);

    // The value columns in order; constants read the same at every step.
    struct Column {
        const double* values;
        // The step is masked before indexing: step & ~0 is the step itself, step & 0 is 0. So a
        // constant always reads its single value whatever the row.
        std::size_t mask;  // ~0 for a value per step, 0 for a constant
    };
    std::vector<Column> columns;
    for (int k = 1; k <= s.ns; ++k) {
        columns.push_back({s.statevalue[k]->data(), ~std::size_t{0}});
        columns.push_back({s.ratevalue[k]->data(), ~std::size_t{0}});
    }
    for (int k = 1; k <= s.nv; ++k) columns.push_back({s.varparamvalue[k]->data(), ~std::size_t{0}});
    // The constants share one array with constant k at index k, so the column points at that slot
    // and the mask 0 keeps it there.
    for (int k = 1; k <= s.np; ++k) columns.push_back({s.paramvalue->data() + k, 0});
    for (int k = 1; k <= s.nLF; ++k) columns.push_back({s.LFValue[k]->data(), ~std::size_t{0}});

    // Rows are formatted in blocks of about 2 MiB (at most 10 digits of step,
    // and a comma and a shortest form per value), two at a time, the second on
    // another thread, and written in order: the text is never held whole.
    const std::size_t rowMax = 12 + (columns.size() + 1) * (1 + engine::kShortestMax) + 1;
    // With a rowMax of 1000 bytes this gives 2097152 / 1000 = 2097 rows per block; a row wider
    // than 2 MiB still gets one row per block.
    const std::uint32_t blockRows =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, (std::size_t{2} << 20) / rowMax));
    struct Block {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
    };
    auto format = [&](std::uint64_t first, Block& block) {
        // Steps run from 0 to ntime, so there are ntime + 1 rows and the last block is cut short
        // there.
        const std::uint64_t last = std::min<std::uint64_t>(first + blockRows, std::uint64_t{s.ntime} + 1);
        char* p = block.text.get();
        for (std::uint64_t row = first; row < last; ++row) {
            const auto step = static_cast<std::uint32_t>(row);
            p = std::to_chars(p, p + 12, step).ptr;
            *p++ = ',';
            p += engine::shortestRoundTripChars((*s.time)[step], p);
            for (const Column& c : columns) {
                *p++ = ',';
                p += engine::shortestRoundTripChars(c.values[step & c.mask], p);
            }
            *p++ = '\n';
        }
        block.size = static_cast<std::size_t>(p - block.text.get());
    };
    const std::size_t capacity = static_cast<std::size_t>(blockRows) * rowMax;
    Block current{std::make_unique<char[]>(capacity)}, ahead{std::make_unique<char[]>(capacity)};
    const std::uint64_t rows = std::uint64_t{s.ntime} + 1;
    for (std::uint64_t first = 0; first < rows; first += 2 * std::uint64_t{blockRows}) {
        const std::uint64_t second = first + blockRows;
        std::future<void> formatting;
        if (second < rows) {
            try {
                formatting = std::async(std::launch::async, format, second, std::ref(ahead));
            } catch (const std::system_error&) {
                // If std::async cannot start a thread, the second block is formatted here before
                // the first, and the output order is unchanged.
                format(second, ahead);  // no second thread to be had: one after the other
            }
        }
        try {
            format(first, current);
            out(std::string_view(current.text.get(), current.size));
        } catch (...) {
            // The other thread writes into `ahead` and reads captured locals, so it must finish
            // before the exception unwinds them.
            if (formatting.valid()) formatting.wait();
            throw;
        }
        if (second >= rows) break;
        // get() rethrows any exception thrown while formatting on the other thread. `ahead` is
        // written only after `current`, which keeps the rows in order.
        if (formatting.valid()) formatting.get();
        out(std::string_view(ahead.text.get(), ahead.size));
    }
}

std::string resultsCsv(const engine::ModelStore& s) {
    std::string text;
    // Unlike the streamed forms, this holds the whole CSV in memory.
    writeResultsCsv(s, [&text](std::string_view piece) { text += piece; });
    return text;
}

engine::EvaluatorKind evaluatorOption(const Options& o) {
    const std::string* name = o.value("--evaluator");
    // A missing option and "compiled" both give the compiled evaluator; names are matched
    // case-sensitively.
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
    // The rate is element-steps per second in millions; a zero or negative time prints 0.000
    // instead of dividing by it.
    std::snprintf(rate, sizeof rate, "%.3f", r.seconds > 0 ? static_cast<double>(r.elementSteps) / r.seconds / 1e6 : 0.0);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", r.seconds);
    std::cerr << "run time: " << seconds << " s\n"
              << "element-steps: " << r.elementSteps << " (" << rate << " million per second)\n"
              << "evaluations: " << r.evaluations << ", by the literal evaluator: " << r.literalEvaluations << "\n"
              << "formulas compiled: " << r.compiledFormulas << ", left to the literal evaluator: " << r.literalFormulas
              << "\n";
}

namespace {

// A file written as it is made: a failure is "Error while saving file!", a
// read-only target the writer's message naming the file.
template <class Write>
void streamOutput(const std::string& path, Write write) {
    try {
        write(path);
    } catch (const stream::WriteRefused& e) {
        throw Failure{e.what()};
    } catch (const std::exception&) {
        throw Failure{"Error while saving file!"};
    }
}

}  // namespace

void writeRunOutputs(const engine::ModelStore& s, const Options& o) {
    if (const auto* path = o.value("--csv")) {
        streamOutput(*path, [&s](const std::string& to) {
            // commit() is reached only after every piece has gone through file.write, so an
            // exception from formatting skips it.
            stream::AtomicFileWriter file(to);
            writeResultsCsv(s, [&file](std::string_view piece) { file.write(piece); });
            file.commit();
        });
    } else {
        writeResultsCsv(s, [](std::string_view piece) {
            std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        // The flush pushes the whole CSV out of the buffer before the --tbl write, which may
        // throw.
        std::cout.flush();
    }
    if (const auto* path = o.value("--tbl"))
        streamOutput(table::withTableExtension(*path), [&s](const std::string& to) {
            table::saveResultsTable(s, engine::NumberFormat{}, to);
        });
}

}  // namespace quelta::runner
