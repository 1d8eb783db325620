// Models of other tools: import, check, run on the fly, and export as XMILE.
#include <fstream>
#include <map>
#include <iostream>

#include "runner/commands.h"
#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "interchange/import.h"
#include "interchange/xmile_writer.h"
#include "scheme/scheme.h"
#include "runner/run_model.h"

namespace quelta::runner {

namespace {

// On refusal the report goes to stderr unless reportOnRefusal is false, and then a Failure with
// refusalMessage is thrown. runImported passes false, so a refused run shows only the failure
// message.
interchange::ImportResult importOrFail(const std::string& path, bool reportOnRefusal = true) {
    interchange::ImportResult r = interchange::importFile(path);
    if (r.refused) {
        if (reportOnRefusal) std::cerr << r.report;
        throw Failure{interchange::refusalMessage(r)};
    }
    return r;
}

int cmdImport(const Args& args) {
    const Options o = parseOptions(args, {"--report"});
    if (o.positional.size() != 2) throw UsageError{"import needs IN and OUT.ptm"};
    // The report is written to the --report file or to stderr before the refusal test, so a
    // refused import still leaves its report. OUT is written only when nothing was refused.
    interchange::ImportResult r = interchange::importFile(o.positional[0]);
    if (const auto* report = o.value("--report"))
        writeOutput(*report, r.report);
    else
        std::cerr << r.report;
    if (r.refused) throw Failure{interchange::refusalMessage(r)};
    writeOutput(o.positional[1], engine::encodeModelFile(r.lines));
    return 0;
}

int checkImport(const std::string& path) {
    // Reached by `check` through the extension table. The report goes to stdout and the exit code
    // is 1 when the import was refused.
    const interchange::ImportResult r = interchange::importFile(path);
    std::cout << r.report;
    return r.refused ? 1 : 0;
}

// The store's names replaced by the source's, for the CSV and the table.
void showSourceNames(engine::ModelStore& s, const interchange::ImportResult& r) {
    // Walks indices 1 to count. A name with no entry in displayNames keeps the store's name. Rates
    // use ns, the state count.
    auto rename = [&](engine::ArrayOfStr& names, int count) {
        for (int k = 1; k <= count; ++k)
            if (const auto it = r.displayNames.find(names[k]); it != r.displayNames.end()) names[k] = it->second;
    };
    rename(s.statename, s.ns);
    rename(s.ratename, s.ns);
    rename(s.varparamname, s.nv);
    rename(s.paramname, s.np);
    rename(s.LFName, s.nLF);
}

int runImported(const Options& o) {
    if (o.value("--start") || o.value("--end") || o.value("--step"))
        throw UsageError{"an imported model has its own time frame; --start, --end and --step are for a scheme"};
    const interchange::ImportResult r = importOrFail(o.positional[0], false);
    engine::ModelStore store;
    RunnerHost host(o.positional[0]);
    host.linesOfFile = false;
    engine::Engine eng(store, host);
    eng.setEvaluator(evaluatorOption(o));
    // An imported model runs in double arithmetic unless --precision says otherwise, whereas a
    // text model defaults to four-decimal.
    store.arithmetic = precisionOption(o, engine::Arithmetic::Double);
    store.exitRUN = false;
    eng.readtextmodelLines(r.lines);
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (o.has("--stats")) printStats(eng.lastRunStats());
    // Messages and stats are printed before this test, so they still appear on a failed run;
    // renaming and outputs happen only after success.
    if (store.exitRUN) return 1;
    showSourceNames(store, r);
    writeRunOutputs(store, o);
    return 0;
}

// Drops the directory, split at '/' or '\\', and the last extension: "dir/a.b.vec" gives "a.b".
std::string stem(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

int cmdExportXmile(const Args& args) {
    const Options o = parseOptions(args, {"--start", "--end", "--step"});
    if (o.positional.size() != 2) throw UsageError{"export-xmile needs MODEL.ptm|SCHEME.vec and OUT.xmile"};
    const std::string& in = o.positional[0];
    interchange::XmileOutput x;
    // The extension is lowered, so ".VEC" also counts as a scheme.
    if (lowerExtension(in) == ".vec") {
        // A scheme has no time frame of its own: the options give it (0, 100, 1 when not given).
        auto text = [&](const char* name, const char* fallback) {
            const std::string* v = o.value(name);
            // numberOption is called only so that a malformed number is refused; the text itself,
            // not a parsed value, goes to the writer.
            if (v) numberOption(o, name);
            return v ? *v : std::string(fallback);
        };
        scheme::Scheme s;
        const scheme::FileResult opened = s.open(in, engine::NumberFormat{});
        if (!opened.ok) throw Failure{opened.message};
        x = interchange::writeSchemeXmile(s, text("--start", "0"), text("--end", "100"), text("--step", "1"), stem(in));
    } else {
        std::vector<std::string> lines;
        try {
            lines = readModelLines(in).strings();
        } catch (const std::exception&) {
            throw Failure{"Error while opening file!"};
        }
        x = interchange::writeXmile(lines, {}, stem(in));
    }
    if (!x.ok) throw Failure{x.message};
    // Notes do not stop the export; they go to stderr and OUT is still written.
    for (const auto& n : x.notes) std::cerr << "Note: " << n << '\n';
    writeOutput(o.positional[1], x.xml);
    return 0;
}

}  // namespace

void addInterchangeCommands() {
    add("export-xmile",
        Command{"export-xmile MODEL.ptm|SCHEME.vec OUT.xmile [--start S --end E --step D]\n"
                "                                                  a text model or a scheme as XMILE 1.0",
                cmdExportXmile});
    add("import",
        Command{
            "import IN.xmile|.stmx|.mdl OUT.ptm [--report FILE]\n"
            "                                                  translate a model of another tool (report on stderr)",
            cmdImport});
    // Each extension is registered both for `run`, reached through cmdRun's extensionRuns lookup,
    // and for `check`.
    add(".xmile", ExtensionRun{runImported});
    add(".stmx", ExtensionRun{runImported});
    add(".mdl", ExtensionRun{runImported});
    add(".xmile", ExtensionCheck{checkImport});
    add(".stmx", ExtensionCheck{checkImport});
    add(".mdl", ExtensionCheck{checkImport});
}

}  // namespace quelta::runner
