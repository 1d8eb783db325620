// Graph commands: plot (time and phase graphs as pictures), sensitivity, and
// dump of .stm files.
#include <cmath>
#include <iostream>
#include <sstream>

#include "runner/commands.h"
#include "engine/engine.h"
#include "engine/number_text.h"
#include "graph/graph_data.h"
#include "graph/graph_file.h"
#include "graph/sensitivity.h"
#include "runner/run_model.h"

#ifdef QUELTA_HAVE_GRAPH_DRAW
#include <QBuffer>
#include <QByteArray>

#include "graph/gui/graph_drawing.h"
#include "runner/offscreen_gui.h"
#include "graph/gui/graph_picture.h"
#endif

namespace quelta::runner {

namespace {

// Splits on commas, drops empty pieces and lowers each with graph::lowerAscii, so "Pop,,Rate"
// gives {"pop", "rate"}. Spaces are kept, so "a, b" gives "a" and " b".
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string current;
    std::istringstream in(text);
    while (std::getline(in, current, ','))
        if (!current.empty()) names.push_back(graph::lowerAscii(current));
    return names;
}

// Reads and runs the model, as the workbench does before any graph is drawn.
void runModel(const std::string& path, engine::Engine& eng, RunnerHost& host) {
    // The callers build the host without a path, so the file is named here before the model is
    // read.
    host.file = path;
    engine::ModelLines lines = readModelLinesOrFail(path);
    eng.store().exitRUN = false;
    eng.readtextmodelLines(std::move(lines));
    std::string messages;
    // The messages are joined one per line and then cleared, so that cmdSensitivity's later loop
    // over host.messages prints only what the analysis runs add, not the model's messages a second
    // time.
    for (const auto& m : host.messages) messages += (messages.empty() ? "" : "\n") + m;
    host.messages.clear();
    // A failed run becomes a Failure carrying the joined messages, or kModelFileError when there
    // are none. Without a failure the messages are only warnings on stderr and the caller goes on.
    if (eng.store().exitRUN) throw Failure{messages.empty() ? engine::kModelFileError : messages};
    if (!messages.empty()) std::cerr << messages << '\n';
}

#ifdef QUELTA_HAVE_GRAPH_DRAW

// The picture of the graph, as the graph window draws it freshly prepared.
std::string drawPicture(const graph::GraphData& data, bool individualScale, const char* format) {
    // Stays alive for the whole function, so drawing and saving both happen while it exists.
    OffscreenGui gui;
    // Only a time graph gets room for a legend; a phase graph starts with a legend width of 0.
    graph::GraphPicture picture =
        graph::createbmp(data.isTime() ? graph::kFreshLegendWidth : 0, 0, 0, graph::defaultGraphFont());
    graph::DrawSettings settings;
    settings.radioscale = individualScale;
    auto drawing = data.isTime() ? graph::timegraph(picture, data, settings) : graph::phasegraph(picture, data, settings);
    const graph::DrawResult result = graph::drawAll(*drawing);
    // The drawing is released before its status is checked and before the picture's bitmap is
    // saved.
    drawing.reset();
    if (result.status != graph::DrawResult::Drawn) throw Failure{result.message};

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bitmap is encoded into an in-memory buffer in the format "PNG" or "BMP" chosen by
    // cmdPlot; a false return is reported as kSaveError.
    if (!picture.bitmap.save(&buffer, format)) throw Failure{graph::kSaveError};
    // Copies by length, so zero bytes inside the encoded picture are kept.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

#endif

int cmdPlot(const Args& args) {
    // The first list names options that take a value; --common is a plain flag read with o.has.
    const Options o = parseOptions(args, {"--time", "--phase", "--out"}, {"--common"});
    if (o.positional.size() != 1) throw UsageError{"plot needs one MODEL"};
    const std::string* out = o.value("--out");
    if (!out) throw UsageError{"plot needs --out FILE"};
    const std::string* time = o.value("--time");
    const std::string* phase = o.value("--phase");
    // True when both or neither are given, so exactly one graph kind is required.
    if (!time == !phase) throw UsageError{"plot needs either --time NAMES or --phase Y,X"};
    const std::string ext = lowerExtension(*out);
    // The extension is lowered first, so "out.PNG" gives "PNG". A null format with ".stm" means a
    // graph file is written instead of a picture; any other extension is a usage error.
    const char* format = ext == ".png" ? "PNG" : ext == ".bmp" ? "BMP" : nullptr;
    if (!format && ext != ".stm") throw UsageError{"--out must name a .png, .bmp or .stm file"};
#ifndef QUELTA_HAVE_GRAPH_DRAW
    // A build without drawing refuses a picture before any model is read.
    if (format) throw UsageError{"this build draws no pictures; --out can name a .stm file"};
#endif

    engine::ModelStore store;
    RunnerHost host;
    engine::Engine eng(store, host);
    runModel(o.positional[0], eng, host);

    graph::GraphData data;
    std::vector<std::string> unknown;
    if (time) {
        store.timegrname = splitNames(*time);
        if (store.timegrname.empty()) throw UsageError{"--time needs at least one name"};
        // Fills store.timegrvalue in step with timegrname; the loop below treats a null entry at
        // index j as "name j matched no element".
        graph::timegrparamValues(store);
        for (std::size_t j = 0; j < store.timegrname.size(); ++j)
            if (!store.timegrvalue[j]) unknown.push_back(store.timegrname[j]);
        data = graph::timeGraphData(store);
    } else {
        const auto axes = splitNames(*phase);
        if (axes.size() != 2) throw UsageError{"--phase needs two names, Y,X"};
        // axes[0] is Y and axes[1] is X, the order the --phase text gives them.
        graph::phasegrparamValues(store, axes[0], axes[1]);
        if (!store.param1value) unknown.push_back(axes[0]);
        if (!store.param2value) unknown.push_back(axes[1]);
        data = graph::phaseGraphData(store, axes[0], axes[1]);
    }
    // Every unknown name is listed in one failure, so "foo,bar" with neither known gives "no
    // element to draw is named foo bar".
    if (!unknown.empty()) {
        std::string text = "no element to draw is named";
        for (const auto& n : unknown) text += " " + n;
        throw Failure{text};
    }

    // No format means ".stm". Any std::runtime_error thrown while encoding or writing the graph
    // file is reported as kSaveError.
    if (!format) {
        try {
            writeOutput(*out, graph::encodeGraphFile(data, 0, 0));
        } catch (const std::runtime_error&) {
            throw Failure{graph::kSaveError};
        }
        return 0;
    }
#ifdef QUELTA_HAVE_GRAPH_DRAW
    // Without --common each series gets its own scale (radioscale true).
    writeOutput(*out, drawPicture(data, !o.has("--common"), format));
#endif
    return 0;
}


// Collects every run's values as CSV rows, the varied value in front.
class CsvCollector : public graph::SensitivityHost {
public:
    // Keeps a reference, so the store must outlive the collector; in cmdSensitivity both live in
    // the same scope.
    explicit CsvCollector(const engine::ModelStore& s) : s_(s) {}
    // Called once per run, while the store holds that run's results. The first line of resultsCsv
    // is its header; each remaining line gets the run's value in front. For example, value 0.5
    // with rows "time,x\n0,1\n" adds "0.5,0,1".
    void drawRun(const graph::SensitivityRun& run) override {
        const std::string rows = resultsCsv(s_);
        const std::size_t headerEnd = rows.find('\n');
        // An empty csv marks the first run, the only one whose header is kept, with the varied
        // name as the first column.
        if (csv.empty()) csv = csvField(s_.sensiname) + "," + rows.substr(0, headerEnd + 1);
        std::istringstream in(rows.substr(headerEnd + 1));
        const std::string value = engine::shortestRoundTrip(run.value);
        for (std::string line; std::getline(in, line);) csv += value + "," + line + "\n";
    }
    std::string csv;

private:
    const engine::ModelStore& s_;
};

int cmdSensitivity(const Args& args) {
    const Options o = parseOptions(args, {"--name", "--min", "--max", "--step", "--csv"});
    if (o.positional.size() != 1) throw UsageError{"sensitivity needs one MODEL"};
    for (const char* required : {"--name", "--min", "--max", "--step"})
        if (!o.value(required)) throw UsageError{std::string(required) + " is required"};
    // Parsed with a default NumberFormat. The result holds either a message, which is thrown as it
    // stands, or the settings.
    const auto parsed = graph::parseSensitivitySettings(*o.value("--name"), *o.value("--min"), *o.value("--max"),
                                                        *o.value("--step"), engine::NumberFormat{});
    if (const auto* message = std::get_if<std::string>(&parsed)) throw Failure{*message};
    const auto& settings = std::get<graph::SensitivitySettings>(parsed);

    engine::ModelStore store;
    RunnerHost host;
    engine::Engine eng(store, host);
    runModel(o.positional[0], eng, host);

    bool known = false;
    // Names are 1-based, from 1 to np for constants and from 1 to ns for states. An unknown name
    // is only a warning, since the runs then differ in nothing.
    for (int k = 1; k <= store.np; ++k) known = known || store.paramname[k] == settings.sensiname;
    for (int k = 1; k <= store.ns; ++k) known = known || store.statename[k] == settings.sensiname;
    if (!known)
        std::cerr << "warning: no constant or state element is named " << settings.sensiname
                  << "; every run is the same\n";

    // Every run's values are kept for the CSV: an analysis whose runs could
    // not all be kept in reasonable memory is refused, as a run would be.
    if (const auto refusal = graph::checkSensitivityStep(settings); !refusal && settings.sensistep > 0) {
        // Runs counted as floor((max - min) / step) + 1, so min 0, max 1, step 0.25 gives 5 runs.
        // The count is multiplied by the per-run value count in double, so the product cannot wrap
        // as an integer would. The step > 0 test guards the division.
        const double runs = std::floor((settings.sensimax - settings.sensimin) / settings.sensistep) + 1;
        const double values = static_cast<double>(engine::ModelStore::valueCount(store.np, store.nLF, store.nv,
                                                                                  store.ns, store.ntime));
        if (runs * values > static_cast<double>(engine::kMaxStoreValues)) throw Failure{engine::kModelFileError};
    }
    CsvCollector collector(store);
    graph::SensitivityAnalysis analysis(eng, collector);
    const graph::SensitivityOutcome outcome = analysis.run(settings);
    // Only a refusal throws. Any other end that is not Finished still writes the CSV and exits 1.
    if (outcome.end == graph::SensitivityEnd::Refused) throw Failure{outcome.message};
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (const auto* path = o.value("--csv"))
        writeOutput(*path, collector.csv);
    else
        std::cout << collector.csv;
    return outcome.end == graph::SensitivityEnd::Finished ? 0 : 1;
}

void dumpGraph(const std::string& path) {
    graph::GraphFile f;
    try {
        // Any std::exception while reading becomes kOpenError.
        f = graph::readGraphFile(path);
    } catch (const std::exception&) {
        throw Failure{graph::kOpenError};
    }
    const graph::GraphData& d = f.data;
    const std::string increments =
        "height increment " + std::to_string(f.lastspinv) + ", width increment " + std::to_string(f.lastspinh);
    using engine::shortestRoundTrip;
    if (d.isTime()) {
        // The point count is the first series' length, and each row indexes every series at that
        // point.
        const std::size_t points = d._timegrvalue.front()->size();
        std::cout << "# time graph: " << d._timegrvalue.size() << " series of " << points << " points; "
                  << increments << '\n';
        std::cout << "point";
        for (const auto& name : d._timegrname) std::cout << '\t' << name;
        std::cout << '\n';
        for (std::size_t p = 0; p < points; ++p) {
            std::cout << p;
            for (const auto& s : d._timegrvalue) std::cout << '\t' << shortestRoundTrip((*s)[p]);
            std::cout << '\n';
        }
    } else if (d.isPhase()) {
        // Entries are printed from 1 to n - 1 and index 0 is skipped, so n = 11 prints entries 1
        // to 10.
        const std::size_t n = d._param1value->size();
        std::cout << "# phase graph: Y " << d._param1name << ", X " << d._param2name << ", entries 1 to " << n - 1
                  << "; " << increments << '\n';
        std::cout << "entry\t" << d._param1name << '\t' << d._param2name << '\n';
        for (std::size_t t = 1; t < n; ++t)
            std::cout << t << '\t' << shortestRoundTrip((*d._param1value)[t]) << '\t'
                      << shortestRoundTrip((*d._param2value)[t]) << '\n';
    } else {
        // A file that is neither a time nor a phase graph only has its kind printed.
        std::cout << "# graph file of kind \"" << d._phaseortime << "\": opens as a blank picture\n";
    }
}

}  // namespace

void addGraphCommands() {
    add("plot", Command{"plot MODEL (--time A,B,.. [--common] | --phase Y,X) --out FILE.png|.bmp|.stm"
                        "   draw a graph of a run, or write its graph file",
                        cmdPlot});
    add("sensitivity",
        Command{
            "sensitivity MODEL --name K --min A --max B --step C [--csv FILE]   run once per value, CSV of all runs",
            cmdSensitivity});
    // Registered as a Dumper, so `dump FILE.stm` reaches dumpGraph through cmdDump's lookup by
    // lowered extension.
    add(".stm", Dumper{dumpGraph});
}

}  // namespace quelta::runner
