// Helpers of bench/run_models.sh:
//   bench_models write DIR                  the three generated models as text model files
//   bench_models generated S I STEPS FILE   one generated model of S states and I intermediates
//   bench_models memory MODEL [EVALUATOR [ARITHMETIC]]
//                                           read and run one, report its memory against its value arrays
//   bench_models allocations                allocations of a read and run at two run lengths
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <iostream>
#include <string>

#include "bench_model.h"
#include "engine/engine.h"

// Every allocation of the program is counted.
static std::uint64_t allocationCount = 0;

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quelta::engine;

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int write(const std::string& dir) {
    for (const auto& size : quelta::bench::kSizes) {
        const auto model = quelta::bench::generatedModel(size.states, size.intermediates, size.steps);
        std::ofstream out(dir + "/" + size.name + ".txt");
        for (const auto& line : model.lines) out << line << '\n';
        if (!out) return 1;
    }
    return 0;
}

int writeGenerated(int states, int intermediates, int steps, const std::string& path) {
    if (states < 1 || intermediates < 1 || steps < 1) return 2;
    std::ofstream out(path);
    for (const auto& line : quelta::bench::generatedModel(states, intermediates, steps).lines) out << line << '\n';
    return out ? 0 : 1;
}

int memory(const std::string& path, const std::string& evaluator, const std::string& arithmetic) {
    const auto lines = readLines(path);
    const long before = peakKiB();
    ModelStore store;
    EngineHost host;
    Engine eng(store, host);
    eng.setEvaluator(evaluator == "literal" ? EvaluatorKind::Literal : EvaluatorKind::Compiled);
    store.arithmetic = arithmetic == "double" ? Arithmetic::Double : Arithmetic::FourDecimal;
    eng.readtextmodelLines(lines);
    if (store.exitRUN) return 1;
    const double valueMiB =
        static_cast<double>(ModelStore::valueCount(store.np, store.nLF, store.nv, store.ns, store.ntime)) * 8 / 1048576;
    const double peakMiB = static_cast<double>(peakKiB()) / 1024;
    const double startMiB = static_cast<double>(before) / 1024;
    std::printf("value arrays: %.1f MiB\npeak resident: %.1f MiB (%.1f MiB before reading)\n"
                "ratio peak/value arrays: %.3f\nrun time: %.3f s\n",
                valueMiB, peakMiB, startMiB, peakMiB / valueMiB, eng.lastRunStats().seconds);
    return 0;
}

// The medium model read and run at 2,000 and at 9,000 steps (texts of the same
// lengths): with no
// allocation per step the counts are the same.
int allocations() {
    std::printf("%-9s %14s %14s\n", "evaluator", "2,000 steps", "9,000 steps");
    for (const auto kind : {EvaluatorKind::Compiled, EvaluatorKind::Literal}) {
        std::uint64_t counts[2];
        for (int i = 0; i < 2; ++i) {
            const auto model = quelta::bench::generatedModel(100, 300, i == 0 ? 2000 : 9000);
            ModelStore store;
            EngineHost host;
            Engine eng(store, host);
            eng.setEvaluator(kind);
            const std::uint64_t before = allocationCount;
            eng.readtextmodelLines(model.lines);
            counts[i] = allocationCount - before;
            if (store.exitRUN) return 1;
        }
        std::printf("%-9s %14llu %14llu\n", kind == EvaluatorKind::Compiled ? "compiled" : "literal",
                    static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 3) return write(argv[2]);
    if (command == "generated" && argc == 6)
        return writeGenerated(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    if (command == "memory" && argc >= 3 && argc <= 5)
        return memory(argv[2], argc >= 4 ? argv[3] : "compiled", argc == 5 ? argv[4] : "four-decimal");
    if (command == "allocations" && argc == 2) return allocations();
    std::cerr << "usage: bench_models write DIR | generated STATES INTERMEDIATES STEPS FILE"
                 " | memory MODEL [literal|compiled [four-decimal|double]] | allocations\n";
    return 2;
}
