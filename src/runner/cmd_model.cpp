// Text model commands: run, eval, convert, and dump of .ptm and .tbl files.
#include <cstdio>
#include <iostream>

#include "runner/commands.h"
#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "engine/number_text.h"
#include "runner/run_model.h"
#include "table/table_file.h"

namespace quelta::runner {

namespace {

int cmdRun(const Args& args) {
    const Options o =
        parseOptions(args, {"--csv", "--tbl", "--start", "--end", "--step", "--evaluator", "--precision"}, {"--stats"});
    if (o.positional.size() != 1) throw UsageError{"run needs one MODEL"};
    // Other kinds are dispatched by lowered extension before the time-frame test below, so a
    // scheme keeps --start, --end and --step.
    const auto other = extensionRuns().find(lowerExtension(o.positional[0]));
    if (other != extensionRuns().end()) return other->second.run(o);
    if (o.value("--start") || o.value("--end") || o.value("--step"))
        throw UsageError{"a text model has its own time frame; --start, --end and --step are for a scheme"};
    engine::ModelStore store;
    RunnerHost host(o.positional[0]);
    engine::Engine eng(store, host);
    eng.setEvaluator(evaluatorOption(o));
    // A text model defaults to four-decimal arithmetic; --precision can choose double.
    store.arithmetic = precisionOption(o, engine::Arithmetic::FourDecimal);
    engine::ModelLines lines = readModelLinesOrFail(o.positional[0]);
    store.exitRUN = false;
    // Messages and stats are printed even when the run fails; a failed run exits 1 and writes no
    // CSV or table.
    eng.readtextmodelLines(std::move(lines));
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (o.has("--stats")) printStats(eng.lastRunStats());
    if (store.exitRUN) return 1;
    writeRunOutputs(store, o);
    return 0;
}

int cmdEval(const Args& args) {
    if (args.size() != 1) throw UsageError{"eval needs one expression"};
    engine::ModelStore store;
    RunnerHost host;
    engine::Engine eng(store, host);
    // A zero-length time frame (start 0, end 0, step 1, no time points) with only the names
    // prepared, so the expression is evaluated once outside any model.
    store.setUpRun({.starttime = 0, .endtime = 0, .timestep = 1, .ntime = 0});
    eng.prepareNames();
    store.exitRUN = false;
    store.sendstr = args[0];
    double value = 0;
    // Reads the expression from store.sendstr and writes the result into value. A failure reports
    // the host's first message, or kExpressionError when there is none.
    eng.evalexpression(value);
    if (store.exitRUN) throw Failure{host.messages.empty() ? engine::kExpressionError : host.messages.front()};
    std::cout << engine::shortestRoundTrip(value) << '\n';
    return 0;
}

int cmdConvert(const Args& args) {
    if (args.size() != 2) throw UsageError{"convert needs IN and OUT"};
    engine::ModelLines lines;
    try {
        lines = readModelLines(args[0]);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    // Only a ".ptm" OUT is encoded. Any other extension gets the lines as plain text, each ended
    // by '\n', including the last.
    if (lowerExtension(args[1]) == ".ptm") {
        writeOutput(args[1], engine::encodeModelFile(lines));
        return 0;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) (text += lines[i]) += '\n';
    writeOutput(args[1], text);
    return 0;
}

int cmdDump(const Args& args) {
    if (args.size() != 1) throw UsageError{"dump needs one FILE"};
    // The table is filled by the add(".ext", Dumper{...}) calls of the command files and is looked
    // up by lowered extension.
    const auto it = dumpers().find(lowerExtension(args[0]));
    if (it == dumpers().end()) throw UsageError{"dump knows no file of this kind: " + args[0]};
    it->second(args[0]);
    return 0;
}

void dumpModel(const std::string& path) {
    engine::ModelLines lines;
    try {
        // Reads with engine::readModelFile rather than readModelLines, so any std::exception
        // becomes the open error.
        lines = engine::readModelFile(path);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    for (std::size_t i = 0; i < lines.size(); ++i) std::cout << lines[i] << '\n';
}

void dumpTable(const std::string& path) {
    table::TableData read;
    try {
        read = table::readTableFile(path);
    } catch (const std::exception&) {
        throw Failure{"Error while opening file!"};
    }
    const table::TableData& t = read;  // read through, so that empty cells stay unmade
    std::cout << "# rows " << t.rows << ", columns " << t.cols << ", fixed rows " << t.fixedRows
              << ", fixed columns " << t.fixedCols << '\n';
    for (std::int32_t r = 0; r < t.rows; ++r) {
        // Cells are separated by tabs, with none before the first cell of a row.
        for (std::int32_t c = 0; c < t.cols; ++c) std::cout << (c ? "\t" : "") << t.at(r, c);
        std::cout << '\n';
    }
}

}  // namespace

void addModelCommands() {
    add("run", Command{"run MODEL [--csv FILE] [--tbl FILE]   run a text model (.ptm, or plain text lines)\n"
                       "  quelta-run run SCHEME.vec --start S --end E --step D [--csv FILE] [--tbl FILE]\n"
                       "                                                  run a checked scheme\n"
                       "      both with [--evaluator literal|compiled] [--stats]: the evaluator (compiled\n"
                       "      by default) and the run's own time and element-steps on stderr;\n"
                       "      a text model also with [--precision double|four-decimal] (four-decimal by default)",
                       cmdRun});
    add("eval", Command{"eval \"EXPR\"                          evaluate one expression", cmdEval});
    add("convert",
        Command{"convert IN OUT                       plain text lines <-> .ptm, by OUT's extension", cmdConvert});
    add("dump", Command{"dump FILE                            print a file readably", cmdDump});
    add(".ptm", Dumper{dumpModel});
    add(".tbl", Dumper{dumpTable});
}

}  // namespace quelta::runner
