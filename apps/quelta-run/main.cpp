// quelta-run: the headless runner of Quelta Studio.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "engine/number_text.h"
#include "run_model.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"
#include "table/results_layout.h"
#include "table/table_file.h"

namespace {

using namespace quelta;

constexpr const char* kUsage =
    "usage:\n"
    "  quelta-run MODEL [--csv FILE] [--tbl FILE]      run a model (same as 'run')\n"
    "  quelta-run run MODEL [--csv FILE] [--tbl FILE]  run a text model (.ptm or plain text lines)\n"
    "  quelta-run eval \"EXPR\"                         evaluate one expression\n"
    "  quelta-run convert IN OUT                      plain text lines <-> .ptm, by OUT's extension\n"
    "  quelta-run dump FILE                           print a .ptm or .tbl file\n";

struct UsageError {
    std::string text;
};

// Exit code 1 with the system's message alone on stderr.
struct Failure {
    std::string message;
};

using Args = std::vector<std::string>;

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    bool has(const std::string& f) const {
        return std::find(flags.begin(), flags.end(), f) != flags.end();
    }
};

Options parseOptions(const Args& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& boolean = {}) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
                if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
                o.values[a] = args[++i];
            } else if (std::find(boolean.begin(), boolean.end(), a) != boolean.end()) {
                o.flags.push_back(a);
            } else {
                throw UsageError{"unknown option " + a};
            }
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

void writeText(const std::string& path, const std::string& text) {
    try {
        stream::writeFileAtomic(path, text);
    } catch (const std::exception&) {
        throw Failure{"Error while saving file!"};
    }
}

int cmdRun(const Args& args) {
    const Options o = parseOptions(args, {"--csv", "--tbl"});
    if (o.positional.size() != 1) throw UsageError{"run needs one MODEL"};
    const std::string& path = o.positional[0];

    engine::ModelStore store;
    runner::RunnerHost host;
    engine::Engine eng(store, host);
    std::vector<std::string> lines;
    try {
        lines = runner::readModelLines(path);
    } catch (const std::exception&) {
        throw Failure{engine::kModelFileError};
    }
    store.exitRUN = false;
    eng.readtextmodelLines(lines);
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (store.exitRUN) return 1;

    const std::string csv = runner::resultsCsv(store);
    if (o.values.count("--csv"))
        writeText(o.values.at("--csv"), csv);
    else
        std::cout << csv;
    if (o.values.count("--tbl")) {
        const table::TableData t = table::buildResultsTable(store, engine::NumberFormat{});
        try {
            table::writeTableFile(table::withTableExtension(o.values.at("--tbl")), t);
        } catch (const std::exception&) {
            throw Failure{"Error while saving file!"};
        }
    }
    return 0;
}

int cmdEval(const Args& args) {
    if (args.size() != 1) throw UsageError{"eval needs one expression"};
    engine::ModelStore store;
    runner::RunnerHost host;
    engine::Engine eng(store, host);
    store.starttime = 0;
    store.endtime = 0;
    store.timestep = 1;
    store.ntime = 0;
    store.sizeArrays();
    eng.prepareNames();
    store.runstep = 0;
    store.exitRUN = false;
    store.sendstr = args[0];
    double value = 0;
    eng.evalexpression(value);
    if (store.exitRUN) throw Failure{host.messages.empty() ? engine::kExpressionError : host.messages.front()};
    std::cout << engine::shortestRoundTrip(value) << '\n';
    return 0;
}

int cmdConvert(const Args& args) {
    if (args.size() != 2) throw UsageError{"convert needs IN and OUT"};
    std::vector<std::string> lines;
    try {
        lines = runner::readModelLines(args[0]);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    if (runner::hasExtension(args[1], ".ptm")) {
        try {
            stream::writeFileAtomic(args[1], engine::encodeModelFile(lines));
        } catch (const std::exception&) {
            throw Failure{"Error while saving file!"};
        }
        return 0;
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    writeText(args[1], text);
    return 0;
}

int cmdDump(const Args& args) {
    if (args.size() != 1) throw UsageError{"dump needs one FILE"};
    const std::string& path = args[0];
    if (runner::hasExtension(path, ".tbl")) {
        table::TableData t;
        try {
            t = table::readTableFile(path);
        } catch (const std::exception&) {
            throw Failure{"Error while opening file!"};
        }
        std::cout << "# rows " << t.rows << ", columns " << t.cols << ", fixed rows " << t.fixedRows
                  << ", fixed columns " << t.fixedCols << '\n';
        for (std::int32_t r = 0; r < t.rows; ++r) {
            for (std::int32_t c = 0; c < t.cols; ++c) std::cout << (c ? "\t" : "") << t.at(r, c);
            std::cout << '\n';
        }
        return 0;
    }
    std::vector<std::string> lines;
    try {
        lines = engine::readModelFileLines(path);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    for (const auto& l : lines) std::cout << l << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Args args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::map<std::string, std::function<int(const Args&)>> commands{
        {"run", cmdRun}, {"eval", cmdEval}, {"convert", cmdConvert}, {"dump", cmdDump}};
    try {
        const auto it = commands.find(args[0]);
        if (it != commands.end()) return it->second(Args(args.begin() + 1, args.end()));
        return cmdRun(args);
    } catch (const UsageError& e) {
        std::cerr << "quelta-run: " << e.text << "\n" << kUsage;
        return 2;
    } catch (const Failure& f) {
        std::cerr << f.message << '\n';
        return 1;
    }
}
