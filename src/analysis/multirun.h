#pragma once
// Multi-run analysis: the model run N times while constants (and initial values
// of states) take values drawn from distributions, on every core, with the
// statistics of chosen elements at every step.
//
// The model is read once (the caller's store, left untouched). Each worker
// thread copies it into a store of its own and keeps one engine whose
// evaluation order and compiled programs serve all of that worker's runs; a run
// only replaces the varied values at step 0 (as if each expression were that
// number). So a run is the very run a single Run makes with those values.
//
// Results do not depend on the number of threads, nor on how the runs are cut
// into pieces (below): run r always gets the same samples, exact percentiles
// sort the values of all runs, sketches count in integers, means are exact
// sums rounded once, and extremes are extremes.
//
// Memory: while runs x steps x elements stays within `exactLimit` values every
// value is kept and the percentiles are exact; beyond it each element and step
// keeps a quantile sketch (see statistics.h) and an exact sum, whose sizes
// depend on the spread of the values and not on N. Kept runs (`keepRuns`) are
// the runs numbered 0 to K-1.
//
// Pieces: the runs first to first+count-1 of an analysis can run on their own
// (in another process or on another machine, from the same model and
// settings), and MultiRunMerge joins pieces into the result runMultiRun gives
// for all the runs at once, bit for bit, whatever order the pieces come in.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/distribution.h"
#include "analysis/sampling.h"
#include "analysis/statistics.h"
#include "engine/engine.h"

namespace quelta::analysis {

struct Variation {
    std::string name;  // a constant or a state element (its initial value), as in the store
    Distribution distribution;
};

struct MultiRunSettings {
    std::vector<Variation> vary;
    std::uint64_t runs = 100;
    Sampling sampling = Sampling::MonteCarlo;
    std::uint64_t seed = 1;
    unsigned threads = 0;  // 0: every core
    std::vector<std::string> elements;  // states, rates, intermediates, listed elements or constants
    std::uint64_t keepRuns = 0;
    std::uint64_t exactLimit = std::uint64_t{1} << 24;  // values (128 MiB)
    engine::EvaluatorKind evaluator = engine::EvaluatorKind::Compiled;
};

struct ElementStatistics {
    std::string name;
    std::vector<StepStatistics> steps;  // step 0 to ntime
};

struct KeptRun {
    std::uint64_t index = 0;
    std::vector<double> values;               // of the varied elements, in their order
    std::vector<std::vector<double>> series;  // per chosen element, step 0 to ntime
};

enum class MultiRunEnd { Finished, Cancelled, Failed, Refused };

struct MultiRunResult {
    MultiRunEnd end = MultiRunEnd::Finished;
    std::string message;  // the refusal
    // A run that failed: the engine's error, the run's number and its values.
    std::optional<engine::EngineError> failure;
    std::uint64_t failedRun = 0;
    std::vector<double> failedValues;

    std::uint64_t requestedRuns = 0;
    std::uint64_t completedRuns = 0;  // the runs the statistics cover
    bool exact = true;
    std::vector<std::string> varied;
    std::vector<double> time;  // step 0 to ntime
    std::vector<ElementStatistics> elements;
    std::vector<KeptRun> kept;  // in run order
};

// Called about every 50 ms from the calling thread with the runs finished so
// far; returning false cancels (runs under way finish, no new run starts).
using MultiRunProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

inline constexpr const char* kNoModelToAnalyse = "There is no model to analyse: run a model first.";

// Whether a store holds a model the analysis can start from: every array sized
// for its counts and time frame (a failed run released them).
bool holdsModel(const engine::ModelStore& store);

// The values run `run` gives the varied elements.
std::vector<double> sampleValues(const MultiRunSettings& settings, std::uint64_t run);

// The analysis over the model in `model` (a store filled by a read or a scheme
// run; its value arrays need not hold a run). The calling thread only waits
// and reports progress; the runs go on `threads` worker threads.
MultiRunResult runMultiRun(const engine::ModelStore& model, const MultiRunSettings& settings,
                           const MultiRunProgress& progress = {});

// Storage that starts on a cache line, so that threads writing whole lines of
// it never share one.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kLine{64};
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kLine); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const { return true; }
};

// The statistics of the runs first to first+count-1 of an analysis.
struct MultiRunPiece {
    std::uint64_t first = 0, count = 0;
    bool exact = true;      // as the whole analysis decides: runs x cells within exactLimit
    std::uint64_t cells = 0;  // recorded elements x steps
    MultiRunEnd end = MultiRunEnd::Finished;
    std::string message;  // the refusal
    std::vector<std::uint8_t> completed;  // per run of the piece
    // Exact: every value; cell c of run first+i at values[c * stride + i].
    std::uint64_t stride = 0;
    std::vector<double, CacheLineAllocator<double>> values;
    // Otherwise per cell, over the completed runs.
    std::vector<QuantileSketch> sketches;
    std::vector<ExactSum> sums;
    std::vector<double> lo, hi;
    std::vector<KeptRun> kept;  // those of its runs below keepRuns that completed
    std::optional<engine::EngineError> failure;
    std::uint64_t failedRun = 0;
    std::vector<double> failedValues;

    std::uint64_t completedRuns() const;
};

// Runs the runs first to first+count-1 of the analysis on `settings.threads`
// threads (0: every core); the calling thread waits and reports progress
// (done and total count the piece's runs). A piece of no runs is empty.
MultiRunPiece runMultiRunPiece(const engine::ModelStore& model, const MultiRunSettings& settings,
                               std::uint64_t first, std::uint64_t count, const MultiRunProgress& progress = {});

// A piece as bytes and back, for pieces made in other processes (host byte
// order). Kept runs are not carried. decode gives nothing for bytes that are
// not a piece.
std::string encodeMultiRunPiece(const MultiRunPiece& piece);
std::optional<MultiRunPiece> decodeMultiRunPiece(std::string_view bytes);

// Joins the pieces of one analysis (the same model and settings).
class MultiRunMerge {
public:
    MultiRunMerge(const engine::ModelStore& model, const MultiRunSettings& settings);
    ~MultiRunMerge();
    MultiRunMerge(MultiRunMerge&&) noexcept;
    MultiRunMerge& operator=(MultiRunMerge&&) noexcept;

    // The refusal of the settings for this model, "" when there is none.
    const std::string& refusal() const;
    // Adds a piece; "" when it joined, else why not (another analysis's
    // piece, or runs already added), and nothing changes.
    std::string add(MultiRunPiece piece);
    std::uint64_t addedRuns() const;
    // The statistics of every run the pieces completed.
    MultiRunResult result() const&;
    MultiRunResult result() &&;

private:
    MultiRunResult resultWithoutKept() const;
    struct State;
    std::unique_ptr<State> s_;
};

// A deep copy of a model store: its own value arrays, nothing shared.
engine::ModelStore copyModel(const engine::ModelStore& model);

// The chosen elements' names of a store in the results table's order (states
// and rates, intermediates, constants, listed elements), and the names that
// can be varied (constants, then states).
std::vector<std::string> recordableElements(const engine::ModelStore& model);
std::vector<std::string> variableElements(const engine::ModelStore& model);

// The statistics as CSV: "element,step,time,mean,min,p2.5,...,p97.5,max", one
// line per element and step, numbers in shortest round-trip form.
std::string statisticsCsv(const MultiRunResult& r);
// The kept runs as CSV: "run,<varied names>,step,time,<elements>".
std::string keptRunsCsv(const MultiRunResult& r);

}  // namespace quelta::analysis
