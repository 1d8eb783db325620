// `sweep`: a multi-run analysis of a text model on every core.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "analysis/multirun.h"
#include "runner/commands.h"
#include "engine/literal_evaluator.h"
#include "engine/number_text.h"
#include "runner/run_model.h"

#ifdef QUELTA_HAVE_ANALYSIS_DRAW
#include <QBuffer>
#include <QByteArray>

#include "analysis/gui/analysis_pictures.h"
#include "runner/offscreen_gui.h"
#endif

namespace quelta::runner {

namespace {

// Reads option `name` as a non-negative whole number in the default number format, or returns
// `fallback` when the option is absent. "12" gives 12; "-1", "2.5" or text that is not a number
// throw UsageError.
std::uint64_t wholeOption(const Options& o, const std::string& name, std::uint64_t fallback) {
    const std::string* text = o.value(name);
    if (!text) return fallback;
    const auto v = engine::parseUserNumber(*text, engine::NumberFormat{});
    if (!v || *v < 0 || *v != static_cast<double>(static_cast<std::uint64_t>(*v)))
        throw UsageError{name + ": '" + *text + "' is not a whole number"};
    return static_cast<std::uint64_t>(*v);
}

// Splits on commas into normalized names and drops empty pieces. Example: "a,,b," gives a and b.
// The `<=` bound lets the piece after the last comma, here empty, be checked too.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        if (comma > from) out.push_back(engine::normalForm(text.substr(from, comma - from)));
        from = comma + 1;
    }
    return out;
}

#ifdef QUELTA_HAVE_ANALYSIS_DRAW
// Draws the band graph of `element` in an offscreen GUI and returns the encoded picture bytes; a
// failed encoding throws Failure.
std::string bandPicture(const analysis::MultiRunResult& r, const std::string& element, const char* format) {
    OffscreenGui gui;
    const analysis::BandPicture b = analysis::drawBandGraph(r, element, graph::defaultGraphFont());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!b.picture.bitmap.save(&buffer, format)) throw Failure{"Error while saving file!"};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
#endif

// Returns 0 only when the analysis ends Finished. A refused analysis throws. A failed one prints
// where and in which run it failed, still writes the results of the completed runs, and returns 1.
int cmdSweep(const Args& all) {
    // --vary may be given again and again.
    Args args;
    std::vector<std::string> varied;
    // --vary is taken out before parseOptions so that it can repeat; every other argument passes
    // on unchanged and in order.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != "--vary") {
            args.push_back(all[i]);
            continue;
        }
        // A trailing --vary has no value to take.
        if (i + 1 >= all.size()) throw UsageError{"--vary needs NAME=DIST"};
        varied.push_back(all[++i]);
    }
    const Options o = parseOptions(args,
                                   {"--runs", "--seed", "--threads", "--stats", "--keep-runs", "--runs-csv", "--plot",
                                    "--element", "--elements", "--evaluator", "--precision"},
                                   {"--lhs"});
    if (o.positional.size() != 1) throw UsageError{"sweep needs one MODEL"};
    analysis::MultiRunSettings s;
    for (const std::string& v : varied) {
        const std::size_t eq = v.find('=');
        // eq == 0 rejects an empty name, as in "=uniform(0,1)".
        if (eq == std::string::npos || eq == 0) throw UsageError{"--vary takes NAME=DIST, not '" + v + "'"};
        auto d = analysis::parseDistribution(v.substr(eq + 1));
        // parseDistribution gives either a distribution or a reason string; the reason becomes the
        // usage error.
        if (auto* why = std::get_if<std::string>(&d)) throw UsageError{"--vary " + v + ": " + *why};
        s.vary.push_back({engine::normalForm(v.substr(0, eq)), std::get<analysis::Distribution>(d)});
    }
    // Checked first, so wholeOption's fallback 0 for --runs is never used.
    if (!o.value("--runs")) throw UsageError{"--runs is required"};
    s.runs = wholeOption(o, "--runs", 0);
    s.seed = wholeOption(o, "--seed", 1);
    s.threads = static_cast<unsigned>(wholeOption(o, "--threads", 0));
    s.keepRuns = wholeOption(o, "--keep-runs", 0);
    s.sampling = o.has("--lhs") ? analysis::Sampling::LatinHypercube : analysis::Sampling::MonteCarlo;
    s.evaluator = evaluatorOption(o);
    const std::string* stats = o.value("--stats");
    if (!stats) throw UsageError{"--stats CSV is required"};
    // --keep-runs above 0 and --runs-csv must come together; --keep-runs 0 together with a file is
    // refused too.
    if ((s.keepRuns > 0) != (o.value("--runs-csv") != nullptr))
        throw UsageError{"--keep-runs K and --runs-csv FILE go together"};
    const std::string* plot = o.value("--plot");
    if ((plot != nullptr) != (o.value("--element") != nullptr))
        throw UsageError{"--plot FILE.png and --element NAME go together"};
    const char* format = nullptr;
    if (plot) {
        const std::string ext = lowerExtension(*plot);
        // Only a .png or .bmp extension maps to a Qt image format name.
        format = ext == ".png" ? "PNG" : ext == ".bmp" ? "BMP" : nullptr;
        if (!format) throw UsageError{"--plot must name a .png or .bmp file"};
#ifndef QUELTA_HAVE_ANALYSIS_DRAW
        // Without picture support, a plot request fails before the model is read.
        throw UsageError{"this build draws no pictures"};
#endif
    }

    // The model is read and run once, as Run does; its store is what every run starts from.
    engine::ModelStore store;
    RunnerHost host(o.positional[0]);
    engine::Engine eng(store, host);
    eng.setEvaluator(s.evaluator);
    // Four-decimal arithmetic unless --precision says otherwise.
    store.arithmetic = precisionOption(o, engine::Arithmetic::FourDecimal);
    engine::ModelLines lines = readModelLinesOrFail(o.positional[0]);
    // Cleared before reading, so only this read's outcome decides the early exit.
    store.exitRUN = false;
    eng.readtextmodelLines(std::move(lines));
    // The model's messages are printed whether or not reading succeeded; exitRUN set means failure
    // and exit code 1.
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (store.exitRUN) return 1;

    // Without --elements, every recordable element is recorded. The plotted element is added when
    // missing, so its band can be drawn.
    s.elements = o.value("--elements") ? commaList(*o.value("--elements")) : analysis::recordableElements(store);
    if (plot) {
        const std::string element = engine::normalForm(*o.value("--element"));
        if (std::find(s.elements.begin(), s.elements.end(), element) == s.elements.end()) s.elements.push_back(element);
    }

    // Progress is shown only when stderr is a terminal; the '\r' rewrites one line in place.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const analysis::MultiRunResult r = analysis::runMultiRun(store, s, [&](std::uint64_t done, std::uint64_t total) {
        if (terminal) std::fprintf(stderr, "\rruns %llu of %llu", static_cast<unsigned long long>(done),
                                   static_cast<unsigned long long>(total));
        // Returning true lets the analysis go on, so this callback never stops it.
        return true;
    });
    // The last progress line reports completed against requested runs and ends the line.
    if (terminal) std::fprintf(stderr, "\rruns %llu of %llu\n", static_cast<unsigned long long>(r.completedRuns),
                               static_cast<unsigned long long>(r.requestedRuns));
    if (r.end == analysis::MultiRunEnd::Refused) throw Failure{r.message};
    if (r.end == analysis::MultiRunEnd::Failed) {
        std::string values;
        // Builds text such as "a=1.5, b=2" from the varied names and the failing run's values.
        for (std::size_t j = 0; j < r.varied.size(); ++j)
            values += (j ? ", " : "") + r.varied[j] + "=" + engine::shortestRoundTrip(r.failedValues[j]);
        engine::EngineError located = *r.failure;
        // The copy of the error goes through the engine that read the model before locatedMessage
        // formats it with the model path.
        eng.locate(located);
        std::cerr << locatedMessage(o.positional[0], located) << "\n    in run " << r.failedRun
                  << (values.empty() ? "" : " with " + values) << '\n';
    }
    // Output is written only when at least one run completed, even after a failure.
    if (r.completedRuns > 0) {
        writeOutput(*stats, analysis::statisticsCsv(r));
        if (s.keepRuns > 0) writeOutput(*o.value("--runs-csv"), analysis::keptRunsCsv(r));
#ifdef QUELTA_HAVE_ANALYSIS_DRAW
        // The element name is normalized again, the same way it was when added to s.elements.
        if (plot) writeOutput(*plot, bandPicture(r, engine::normalForm(*o.value("--element")), format));
#endif
    }
    return r.end == analysis::MultiRunEnd::Finished ? 0 : 1;
}

}  // namespace

// Registers sweep with its usage text, which is printed as laid out here.
void addAnalysisCommands() {
    add("sweep", Command{"sweep MODEL --vary NAME=DIST ... --runs N [--lhs] [--seed S] [--threads T] --stats CSV\n"
                         "        [--keep-runs K --runs-csv F] [--plot FILE.png --element NAME] [--elements A,B,..]\n"
                         "        [--evaluator literal|compiled] [--precision double|four-decimal]\n"
                         "                                                  multi-run analysis: DIST is uniform(a,b), "
                         "normal(m,sd),\n"
                         "                                                  normal(m,sd,min,max), triangular(a,mode,b) "
                         "or list(v,..)",
                         cmdSweep});
}

}  // namespace quelta::runner
