// Multi-run analysis: runs per second at 1 and 2 threads (the population
// example and a generated model of 100 elements), and the peak memory of an
// analysis as the number of runs grows.
//   bench_multirun speed [RUNS]          the table of runs per second and speed-ups
//   bench_multirun memory RUNS exact|sketch
//                                        one analysis of the generated model; its peak memory
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "analysis/multirun.h"
#include "bench_model.h"

namespace {

using namespace quelta;

// Reads a model into its own store when constructed and ends the process with status 1 if the read
// leaves exitRUN set; eng is declared after store and host because its initializer uses both.
struct Loaded {
    engine::ModelStore store;
    engine::EngineHost host;
    engine::Engine eng{store, host};
    explicit Loaded(const std::vector<std::string>& lines) {
        // Cleared first so that the check after the read reflects this read alone.
        store.exitRUN = false;
        eng.readtextmodelLines(lines);
        if (store.exitRUN) {
            std::fprintf(stderr, "the model does not run\n");
            std::exit(1);
        }
    }
};

// Reads one example file under EXAMPLES_DIR line by line; a file that cannot be opened yields an
// empty list.
std::vector<std::string> exampleLines(const char* name) {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// std::get throws std::bad_variant_access if parseDistribution returns anything other than a
// Distribution, so every distribution text passed here must parse.
analysis::Variation vary(const char* name, const char* dist) {
    return {name, std::get<analysis::Distribution>(analysis::parseDistribution(dist))};
}

// User plus system CPU time of the whole process, summed over all its threads, so with two threads
// it can exceed the wall time.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall, cpu;
};

// Times one analysis in wall and CPU seconds; any end other than Finished stops the program with
// status 1, so only complete analyses are ever reported.
Timing timed(const engine::ModelStore& model, analysis::MultiRunSettings s) {
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const analysis::MultiRunResult r = analysis::runMultiRun(model, s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.end != analysis::MultiRunEnd::Finished) {
        std::fprintf(stderr, "the analysis did not finish: %s\n", r.message.c_str());
        std::exit(1);
    }
    return {wall, cpuSeconds() - cpu0};
}

// Latin hypercube sampling over three varied inputs of the generated model; v50 exists only
// because the generated model used here has 50 intermediates.
analysis::MultiRunSettings generatedSettings(std::uint64_t runs) {
    analysis::MultiRunSettings s;
    s.vary = {vary("c2", "uniform(0.005,0.015)"), vary("c1", "triangular(0.3,0.5,0.9)"), vary("s1", "normal(2,0.3)")};
    s.elements = {"s1", "s2", "s3", "v1", "v50"};
    s.runs = runs;
    s.sampling = analysis::Sampling::LatinHypercube;
    return s;
}

void speed(std::uint64_t runs) {
    Loaded population(exampleLines("population.txt"));
    // 25 states (each a value and a rate) plus 50 intermediates make 100 elements, and steps 0 to
    // 1000 make 1,001 time points, matching the "100 x 1,001" label below.
    const bench::GeneratedModel g = bench::generatedModel(25, 50, 1000);
    Loaded generated(g.lines);

    analysis::MultiRunSettings pop;
    pop.vary = {vary("deathrate", "uniform(0.005,0.015)"), vary("population", "normal(1000,100)")};
    pop.elements = {"population", "births", "deaths"};
    pop.runs = runs;
    pop.sampling = analysis::Sampling::LatinHypercube;

    std::printf("| model | elements x steps | runs | threads | wall s | runs/s | CPU s | speed-up (wall) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    // Each tuple holds the row name, the loaded store, the analysis settings and the size label
    // printed in the table.
    for (const auto& [name, model, settings, size] :
         {std::tuple{"population", &population.store, pop, "4 x 51"},
          std::tuple{"generated", &generated.store, generatedSettings(runs), "100 x 1,001"}}) {
        // A 50-run analysis is run and its timing discarded, so first-time costs stay out of the
        // timed runs.
        timed(*model, [&] {  // warm-up
            analysis::MultiRunSettings w = settings;
            w.runs = 50;
            return w;
        }());
        // Wall time of the one-thread run; the two-thread row prints one / t.wall cut to four
        // characters, e.g. 1.873216 becomes "1.87".
        double one = 0;
        for (const unsigned threads : {1u, 2u}) {
            analysis::MultiRunSettings s = settings;
            s.threads = threads;
            const Timing t = timed(*model, s);
            if (threads == 1) one = t.wall;
            std::printf("| %s | %s | %llu | %u | %.3f | %.0f | %.3f | %s |\n", name, size,
                        static_cast<unsigned long long>(runs), threads, t.wall, static_cast<double>(runs) / t.wall,
                        t.cpu, threads == 1 ? "1" : std::to_string(one / t.wall).substr(0, 4).c_str());
        }
    }
}

// Tracks all 25 states. For sketch, exactLimit is set to 0; exact keeps the default. Peak resident
// size is a high-water mark, so the value printed after the analysis also covers loading the
// model.
void memory(std::uint64_t runs, bool exact) {
    const bench::GeneratedModel g = bench::generatedModel(25, 50, 1000);
    Loaded generated(g.lines);
    analysis::MultiRunSettings s = generatedSettings(runs);
    s.elements.clear();
    for (int k = 1; k <= 25; ++k) s.elements.push_back("s" + std::to_string(k));
    if (!exact) s.exactLimit = 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const Timing t = timed(generated.store, s);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("| %llu | %s | %.1f | %.1f | %.2f |\n", static_cast<unsigned long long>(runs), exact ? "exact" : "sketch",
                static_cast<double>(before.ru_maxrss) / 1024, static_cast<double>(after.ru_maxrss) / 1024, t.wall);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "speed") == 0) {
        // Without a count, 2000 runs; text that is not a number gives 0 runs.
        speed(argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 2000);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "memory") == 0) {
        // Any third argument other than "exact" selects sketch.
        memory(std::strtoull(argv[2], nullptr, 10), std::strcmp(argv[3], "exact") == 0);
        return 0;
    }
    std::fprintf(stderr, "usage: bench_multirun speed [RUNS] | memory RUNS exact|sketch\n");
    return 2;
}
