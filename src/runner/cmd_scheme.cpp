// Scheme commands: dump of .vec files, the completeness check, the run of a
// scheme and its export as a text model.
#include <iostream>

#include "runner/commands.h"
#include "engine/number_text.h"
#include "runner/run_model.h"
#include "scheme/model_export.h"
#include "scheme/scheme.h"
#include "scheme/scheme_run.h"

namespace quelta::runner {

namespace {

scheme::Scheme openScheme(const std::string& path) {
    scheme::Scheme s;
    const scheme::FileResult r = s.open(path, engine::NumberFormat{});
    // A scheme that fails to open becomes a Failure carrying the open's own message.
    if (!r.ok) throw Failure{r.message};
    return s;
}

// ElementKind::Unknown breaks out of the switch and falls to the "unknown" return below it.
const char* kindWord(scheme::ElementKind k) {
    switch (k) {
        case scheme::ElementKind::State: return "state";
        case scheme::ElementKind::Intermediate: return "intermediate";
        case scheme::ElementKind::Constant: return "constant";
        case scheme::ElementKind::Listed: return "listed";
        case scheme::ElementKind::Unknown: break;
    }
    return "unknown";
}

// {3, 7} gives "[3 7]"; an empty vector gives "[]".
std::string indexList(const std::vector<std::int32_t>& v) {
    std::string text = "[";
    for (std::size_t i = 0; i < v.size(); ++i) text += (i ? " " : "") + std::to_string(v[i]);
    return text + "]";
}

void dumpScheme(const std::string& path) {
    // Prints the switches and counts, then each element and each link with its index. Points are
    // printed only for listed elements.
    const scheme::Scheme s = openScheme(path);
    const engine::NumberFormat fmt;
    std::cout << "# switches: tenbien " << (s.tenbien ? "on" : "off") << ", CrD " << s.CrD << ", Selected "
              << s.Selected << ", DiemNoiCuoi " << (s.DiemNoiCuoi ? "on" : "off") << ", Sothutu "
              << (s.Sothutu ? "on" : "off") << '\n';
    std::cout << "# elements " << s.Elements.size() << ", links " << s.Conections.size() << '\n';
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        const scheme::TElement& e = s.Elements[i];
        std::cout << "element " << i << ": " << kindWord(e.kind()) << " (" << e.VarKind << ")\n"
                  << "  Name \"" << e.Name << "\", VarName \"" << e.VarName << "\"\n"
                  << "  InitialValue \"" << e.InitialValue << "\", Equation \"" << e.Equation << "\"\n"
                  << "  centre (" << e.CenterX << ", " << e.CenterY << "), label offset (" << e.nameDX << ", "
                  << e.nameDY << ")\n"
                  << "  InVar " << indexList(e.InVar) << ", OutVar " << indexList(e.OutVar) << '\n';
        if (e.kind() != scheme::ElementKind::Listed) continue;
        std::cout << "  LFCalc \"" << e.LFCalc << "\", points";
        // Pairs are printed up to the shorter of LFtime and LFvalue, each value in the default
        // NumberFormat.
        for (std::size_t k = 0; k < e.LFtime.size() && k < e.LFvalue.size(); ++k)
            std::cout << " (" << engine::formatValue(e.LFtime[k], fmt) << ", "
                      << engine::formatValue(e.LFvalue[k], fmt) << ")";
        std::cout << '\n';
    }
    for (std::size_t k = 0; k < s.Conections.size(); ++k) {
        const scheme::TConection& c = s.Conections[k];
        std::cout << "link " << k << ": " << c.FromE << " -> " << c.ToE << ", from centre (" << c.FromCenterX << ", "
                  << c.FromCenterY << "), begin (" << c.BeginX << ", " << c.BeginY << "), end (" << c.EndX << ", "
                  << c.EndY << ")\n";
    }
}

int checkScheme(const std::string& path) {
    scheme::Scheme s = openScheme(path);
    // SchemaGood is read only after completenessCheck has run; every line is printed and the exit
    // code is 1 when the scheme is not good.
    for (const auto& line : s.completenessCheck()) std::cout << line << '\n';
    return s.SchemaGood ? 0 : 1;
}

// The completeness check as the scheme window runs it before a run or an
// export; its findings go to stderr when it finds mistakes.
void checkBeforeUse(scheme::Scheme& s) {
    // Nothing is stopped here: findings are printed only when the scheme is not good, and the
    // caller goes on to run or export regardless.
    const std::vector<std::string> lines = s.completenessCheck();
    if (s.SchemaGood) return;
    for (const auto& line : lines) std::cerr << line << '\n';
}

struct TimeFrame {
    std::string start, end, step;
};

TimeFrame timeFrame(const Options& o) {
    TimeFrame t;
    // The three are checked in order, so the first missing one is the one reported. The texts are
    // kept unparsed and passed on as they stand.
    for (auto [name, into] : {std::pair{"--start", &t.start}, std::pair{"--end", &t.end}, std::pair{"--step", &t.step}}) {
        const std::string* text = o.value(name);
        if (!text) throw UsageError{std::string(name) + " is required for a scheme"};
        *into = *text;
    }
    return t;
}

int runScheme(const Options& o) {
    // The time frame is required before the scheme file is opened, so a missing option fails
    // without reading the file.
    const TimeFrame t = timeFrame(o);
    scheme::Scheme s = openScheme(o.positional[0]);
    checkBeforeUse(s);
    engine::ModelStore store;
    RunnerHost host(o.positional[0]);
    engine::Engine eng(store, host);
    eng.setEvaluator(evaluatorOption(o));
    store.arithmetic = precisionOption(o, engine::Arithmetic::FourDecimal);
    // Returns false when the run fails. The host's messages are printed either way, and outputs
    // are written only after success.
    const bool ran = scheme::RunScheme(s, eng, t.start, t.end, t.step, engine::NumberFormat{});
    for (const auto& m : host.messages) std::cerr << m << '\n';
    if (o.has("--stats")) printStats(eng.lastRunStats());
    if (!ran) return 1;
    writeRunOutputs(store, o);
    return 0;
}

int cmdExport(const Args& args) {
    const Options o = parseOptions(args, {"--start", "--end", "--step"});
    if (o.positional.size() != 2) throw UsageError{"export needs SCHEME and OUT"};
    const TimeFrame t = timeFrame(o);
    scheme::Scheme s = openScheme(o.positional[0]);
    checkBeforeUse(s);
    // The output path is passed through unchanged; the usage text says the extension of OUT
    // becomes .ptm.
    const scheme::ExportResult r =
        scheme::exportModel(s, o.positional[1], t.start, t.end, t.step, engine::NumberFormat{});
    if (!r.ok) throw Failure{r.message};
    return 0;
}

}  // namespace

void addSchemeCommands() {
    // ".vec" is registered three times, for `run`, `check` and `dump`, each reached through its
    // own table.
    add(".vec", ExtensionRun{runScheme});
    add("export", Command{"export SCHEME.vec OUT.ptm --start S --end E --step D\n"
                          "                                                  a checked scheme as a text model (OUT's "
                          "extension becomes .ptm)",
                          cmdExport});
    add(".vec", ExtensionCheck{checkScheme});
    add(".vec", Dumper{dumpScheme});
}

}  // namespace quelta::runner
