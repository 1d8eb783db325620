/*
 * Runs a model many times with sampled constants or start values, and keeps the mean, extremes and
 * percentiles of each chosen element at each step. makePlan checks the model and settings and
 * fixes the cells (elements times steps). It also decides whether every value is kept (exact) or
 * only quantile sketches and sums. runMultiRunPiece computes a range of runs on worker threads,
 * each with its own copy of the model and its own engine. MultiRunMerge accepts pieces with
 * disjoint run ranges and turns them into the result; runMultiRun is the single piece of all runs,
 * and the CSV functions write a result out.
 */
#include "analysis/multirun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/literal_evaluator.h"
#include "engine/number_text.h"

namespace quelta::analysis {

namespace {

using engine::ModelStore;

// Where a chosen element's values stand in a store: values[step & mask].
struct Column {
    // Points into one store's result arrays, so a column found in one store reads only that
    // store's runs.
    const double* values = nullptr;
    // All ones for a per-step array, so step s reads values[s]; 0 for a constant, so every step
    // reads its single value.
    std::size_t mask = 0;
};

// Names are searched among states, rates, variable parameters, LF names and then constants, and
// the first match wins. Index 0 of each array is skipped because the arrays count from 1. A name
// whose value array is null is passed over.
std::optional<Column> findColumn(const ModelStore& s, const std::string& name) {
    auto perStep = [&](const engine::ArrayOfStr& names, const engine::AofTRealArray& values) -> std::optional<Column> {
        for (std::size_t k = 1; k < names.size() && k < values.size(); ++k)
            if (names[k] == name && values[k]) return Column{values[k]->data(), ~std::size_t{0}};
        return std::nullopt;
    };
    if (auto c = perStep(s.statename, s.statevalue)) return c;
    if (auto c = perStep(s.ratename, s.ratevalue)) return c;
    if (auto c = perStep(s.varparamname, s.varparamvalue)) return c;
    if (auto c = perStep(s.LFName, s.LFValue)) return c;
    for (std::size_t k = 1; k < s.paramname.size(); ++k)
        if (s.paramname[k] == name && s.paramvalue) return Column{s.paramvalue->data() + k, 0};
    return std::nullopt;
}

// Copies the data behind the pointer, so a copied store never writes into the original's values;
// null stays null.
engine::TRealArrayRef copyArray(const engine::TRealArrayRef& a) {
    return a ? std::make_shared<engine::TRealArray>(*a) : nullptr;
}

engine::AofTRealArray copyArrays(const engine::AofTRealArray& a) {
    engine::AofTRealArray out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = copyArray(a[i]);
    return out;
}

// A worker's engine host: quiet, but it keeps the failure.
class WorkerHost : public engine::EngineHost {
public:
    // The last error reported wins; a plain message counts only while no error is held.
    void showError(const engine::EngineError& e) override { error = e; }
    void showMessage(const std::string& text) override {
        if (!error) error = engine::EngineError{text, {}};
    }
    std::optional<engine::EngineError> error;
};

}  // namespace

// The arrays count from 1, so each list of n names has n + 1 entries, and each per-step value
// array has steps = ntime + 1 values. With ntime 100 and ns 3, statevalue needs 4 entries, with
// slots 1 to 3 holding 101 values each. Slot 0 of the value arrays is not checked.
bool holdsModel(const ModelStore& s) {
    const std::size_t steps = static_cast<std::size_t>(s.ntime) + 1;
    auto sized = [&](const engine::AofTRealArray& a, std::size_t count) {
        if (a.size() != count + 1) return false;
        for (std::size_t k = 1; k <= count; ++k)
            if (!a[k] || a[k]->size() != steps) return false;
        return true;
    };
    return s.time && s.time->size() == steps && s.runstepvalue && s.paramvalue && s.paramvalue->size() == s.np + 1u &&
           s.paramname.size() == s.np + 1u && s.paramex.size() == s.np + 1u && s.varparamname.size() == s.nv + 1u &&
           s.varparamex.size() == s.nv + 1u && s.statename.size() == s.ns + 1u && s.stateex.size() == s.ns + 1u &&
           s.ratename.size() == s.ns + 1u && s.rateex.size() == s.ns + 1u && s.LFName.size() == s.nLF + 1u &&
           sized(s.statevalue, s.ns) && sized(s.ratevalue, s.ns) && sized(s.varparamvalue, s.nv) &&
           sized(s.LFValue, s.nLF);
}

// The value arrays are copied deeply, so runs on the copy leave m's results untouched. The other
// members named here are dropped, and the sensitivity and busy flags are cleared.
ModelStore copyModel(const ModelStore& m) {
    ModelStore s = m;
    s.paramvalue = copyArray(m.paramvalue);
    s.LFValue = copyArrays(m.LFValue);
    s.varparamvalue = copyArrays(m.varparamvalue);
    s.statevalue = copyArrays(m.statevalue);
    s.ratevalue = copyArrays(m.ratevalue);
    s.runstepvalue = copyArray(m.runstepvalue);
    s.time = copyArray(m.time);
    s.param1value.reset();
    s.param2value.reset();
    s.timegrname.clear();
    s.timegrvalue.clear();
    s.sensisimulating = false;
    s.SFBusy = s.RFBusy = s.BFBusy = false;
    return s;
}

// Each state is followed by its rate; then come the variable parameters, the constants and the LF
// names.
std::vector<std::string> recordableElements(const ModelStore& s) {
    std::vector<std::string> out;
    for (std::size_t k = 1; k < s.statename.size() && k < s.ratename.size(); ++k) {
        out.push_back(s.statename[k]);
        out.push_back(s.ratename[k]);
    }
    for (std::size_t k = 1; k < s.varparamname.size(); ++k) out.push_back(s.varparamname[k]);
    for (std::size_t k = 1; k < s.paramname.size(); ++k) out.push_back(s.paramname[k]);
    for (std::size_t k = 1; k < s.LFName.size(); ++k) out.push_back(s.LFName[k]);
    return out;
}

// Constants come before states, the same order in which makePlan looks up a varied name.
std::vector<std::string> variableElements(const ModelStore& s) {
    std::vector<std::string> out;
    for (std::size_t k = 1; k < s.paramname.size(); ++k) out.push_back(s.paramname[k]);
    for (std::size_t k = 1; k < s.statename.size(); ++k) out.push_back(s.statename[k]);
    return out;
}

// The values are computed from the settings and the run index alone, so a run draws the same
// values whichever thread or piece computes it. Value j is distribution j's quantile at the
// sampler's unit number for (run, j).
std::vector<double> sampleValues(const MultiRunSettings& settings, std::uint64_t run) {
    const Sampler sampler(settings.sampling, settings.seed, settings.runs);
    std::vector<double> values;
    for (std::size_t j = 0; j < settings.vary.size(); ++j)
        values.push_back(settings.vary[j].distribution.quantile(sampler.unit(run, j)));
    return values;
}

namespace {

// What every piece of one analysis shares, or why there is no analysis.
struct Plan {
    // Empty when the analysis can go ahead.
    std::string refusal;
    // One start value per varied name, in the order of settings.vary; the values are filled in for
    // each run.
    std::vector<engine::Engine::StartValue> starts;
    std::vector<std::string> varied;
    // E elements, S steps and cells = E * S statistics, laid out element by element.
    std::size_t E = 0, S = 0, cells = 0;
    // Whether runs * cells values stay within exactLimit; the product is formed in double so it
    // cannot wrap.
    bool exact = true;
};

Plan makePlan(const ModelStore& model, const MultiRunSettings& settings) {
    Plan plan;
    // Each check returns the plan with its refusal set, so starts and varied may be only partly
    // filled.
    auto refuse = [&](std::string message) {
        plan.refusal = std::move(message);
        return plan;
    };
    if (!holdsModel(model)) return refuse(kNoModelToAnalyse);
    if (settings.runs == 0) return refuse("The number of runs must be at least 1.");
    if (settings.elements.empty()) return refuse("Choose at least one element to record.");
    for (const Variation& v : settings.vary) {
        engine::Engine::StartValue start;
        bool found = false;
        // A name is taken as a constant first, and as a state only when no constant has that name.
        // The flag is false for a constant and true for a state, and the index is the name's slot
        // in the model's arrays.
        for (std::size_t k = 1; k < model.paramname.size() && !found; ++k)
            if (model.paramname[k] == v.name) start = {false, static_cast<std::uint32_t>(k), 0}, found = true;
        for (std::size_t k = 1; k < model.statename.size() && !found; ++k)
            if (model.statename[k] == v.name) start = {true, static_cast<std::uint32_t>(k), 0}, found = true;
        if (!found) return refuse("'" + v.name + "' is neither a constant nor a state element of the model.");
        plan.starts.push_back(start);
        plan.varied.push_back(v.name);
    }
    for (const std::string& name : settings.elements)
        if (!findColumn(model, name)) return refuse("'" + name + "' is no element of the model.");
    plan.E = settings.elements.size();
    plan.S = static_cast<std::size_t>(model.ntime) + 1;
    plan.cells = plan.E * plan.S;
    // For example, 1000 runs of 2 elements over 101 steps give 202 000 values.
    plan.exact = static_cast<double>(settings.runs) * static_cast<double>(plan.cells) <=
                 static_cast<double>(settings.exactLimit);
    return plan;
}

}  // namespace

// completed holds 0 or 1 per run, so the sum counts the finished runs.
std::uint64_t MultiRunPiece::completedRuns() const {
    std::uint64_t n = 0;
    for (const std::uint8_t c : completed) n += c;
    return n;
}

MultiRunPiece runMultiRunPiece(const ModelStore& model, const MultiRunSettings& settings, std::uint64_t first,
                               std::uint64_t count, const MultiRunProgress& progress) {
    MultiRunPiece piece;
    piece.first = first;
    const Plan plan = makePlan(model, settings);
    const std::uint64_t N = settings.runs;
    // The check first > N guards the subtraction N - first, so first + count is never formed. With
    // N 100, first 90 and count 20, the piece is refused.
    if (plan.refusal.empty() && (first > N || count > N - first))
        piece.message = "Runs " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
                        " are not runs of an analysis of " + std::to_string(N) + " runs.";
    if (!plan.refusal.empty() || !piece.message.empty()) {
        piece.end = MultiRunEnd::Refused;
        if (piece.message.empty()) piece.message = plan.refusal;
        return piece;
    }
    piece.count = count;
    piece.exact = plan.exact;
    piece.cells = plan.cells;
    // One flag per run of the piece; it stays 0 for runs skipped after a stop.
    piece.completed.assign(count, 0);
    const std::size_t E = plan.E, S = plan.S, cells = plan.cells;
    const bool exact = plan.exact;
    // The sketch-mode totals start empty, with extremes at plus and minus infinity, so the first
    // value sets both.
    if (!exact) {
        piece.sketches.assign(cells, QuantileSketch{});
        piece.sums.assign(cells, ExactSum{});
        piece.lo.assign(cells, INFINITY);
        piece.hi.assign(cells, -INFINITY);
    }
    // A piece of no runs is a valid empty piece and starts no threads.
    if (count == 0) return piece;

    unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than runs.
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, count));
    // The piece's runs below keepRuns.
    const std::uint64_t K = std::min(settings.keepRuns, N);
    // Run r is kept when r < K, which means piece index i < keptHere. With K 10, first 4 and count
    // 100 this gives 6, which are runs 4 to 9.
    const std::uint64_t keptHere = K > first ? std::min(K - first, count) : 0;

    // Shared by the workers; i counts the piece's runs from 0.
    std::atomic<std::uint64_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable changed;
    unsigned finishedWorkers = 0;

    // Exact: every value, cell by cell, in run order. Runs are taken in blocks
    // of eight, and each cell's row is a whole number of cache lines long: two
    // threads never write into one line of it.
    const std::uint64_t block = exact ? 8 : 1;
    if (exact) {
        // Rounded up to a multiple of eight: a count of 13 gives a stride of 16. Cell c's value
        // for run i sits at values[c * stride + i].
        piece.stride = (count + 7) / 8 * 8;
        piece.values.assign(cells * piece.stride, 0.0);
    }
    double* matrix = piece.values.data();
    const std::uint64_t stride = piece.stride;
    // Sketches: per worker sketches, exact sums and extremes, merged at the end.
    std::vector<std::vector<QuantileSketch>> sketches(exact ? 0 : threads);
    std::vector<std::vector<ExactSum>> sums(exact ? 0 : threads);
    std::vector<std::vector<double>> lows(exact ? 0 : threads), highs(exact ? 0 : threads);

    // Indexed by piece run, so each worker writes only its own slots; keptDone marks which slots
    // were filled before a stop.
    std::vector<KeptRun> kept(keptHere);
    std::vector<std::uint8_t> keptDone(keptHere, 0);

    // Each worker builds its own store copy, engine and columns, so runs never share engine state.
    // The columns must come from that copy to read its results.
    auto worker = [&](unsigned id) {
        try {
            ModelStore store = copyModel(model);
            WorkerHost host;
            engine::Engine eng(store, host);
            eng.setEvaluator(settings.evaluator);
            eng.keepPreparation(true);
            std::vector<Column> columns;
            for (const std::string& name : settings.elements) columns.push_back(*findColumn(store, name));
            if (!exact) {
                sketches[id].assign(cells, QuantileSketch{});
                sums[id].assign(cells, ExactSum{});
                lows[id].assign(cells, INFINITY);
                highs[id].assign(cells, -INFINITY);
            }
            std::vector<double> values(cells);
            std::vector<engine::Engine::StartValue> runStarts = plan.starts;
            std::uint64_t i = 0, blockEnd = 0;
            while (!stop) {
                // fetch_add hands each worker a disjoint block of run indices, and the last block
                // is cut at count. A block starting at or past count ends the worker.
                if (i == blockEnd) {
                    i = next.fetch_add(block);
                    blockEnd = std::min(i + block, count);
                }
                if (i >= count) break;
                const std::uint64_t r = first + i;
                const std::vector<double> sample = sampleValues(settings, r);
                // runStarts keeps the plan's order, so sample j goes to varied name j.
                for (std::size_t j = 0; j < sample.size(); ++j) runStarts[j].value = sample[j];
                eng.setStartValues(runStarts);
                // exitRUN and the host error are reset so that the previous run's state is not
                // taken as a failure of this one.
                store.exitRUN = false;
                host.error.reset();
                eng.tinhtoanmohinh();
                // A failed run stops every worker. Of the failures seen, the one with the lowest
                // run index is kept, with its sampled values; without a host error it becomes a
                // generic expression error.
                if (store.exitRUN) {
                    std::lock_guard lock(m);
                    if (!piece.failure || r < piece.failedRun) {
                        piece.failure = host.error ? *host.error : engine::EngineError{engine::kExpressionError, {}};
                        piece.failedRun = r;
                        piece.failedValues = sample;
                    }
                    stop = true;
                    changed.notify_all();
                    break;
                }
                // A constant's mask of 0 repeats its value at every step.
                for (std::size_t e = 0; e < E; ++e)
                    for (std::size_t s = 0; s < S; ++s) values[e * S + s] = columns[e].values[s & columns[e].mask];
                if (i < keptHere) {
                    KeptRun& k = kept[i];
                    k.index = r;
                    k.values = sample;
                    k.series.assign(E, {});
                    for (std::size_t e = 0; e < E; ++e)
                        k.series[e].assign(values.begin() + static_cast<std::ptrdiff_t>(e * S),
                                           values.begin() + static_cast<std::ptrdiff_t>((e + 1) * S));
                    keptDone[i] = 1;
                }
                if (exact) {
                    // Each worker writes only its own run's column of each row, so no lock is
                    // needed.
                    for (std::size_t c = 0; c < cells; ++c) matrix[c * stride + i] = values[c];
                } else {
                    auto& sketch = sketches[id];
                    auto& sum = sums[id];
                    auto& lo = lows[id];
                    auto& hi = highs[id];
                    for (std::size_t c = 0; c < cells; ++c) {
                        sketch[c].add(values[c]);
                        sum[c].add(values[c]);
                        lo[c] = std::min(lo[c], values[c]);
                        hi[c] = std::max(hi[c], values[c]);
                    }
                }
                // Set only after the values are stored, so a run marked completed always has its
                // values in place.
                piece.completed[i] = 1;
                ++done;
                ++i;
            }
        } catch (const std::exception& ex) {
            // An exception from copying, setting up or running is kept as a model file error
            // carrying its text, charged to the piece's first run. This happens only if no failure
            // is held yet, and it stops all workers.
            std::lock_guard lock(m);
            if (!piece.failure) {
                engine::ErrorLocation where;
                where.note = ex.what();
                piece.failure = engine::EngineError{engine::kModelFileError, where};
                piece.failedRun = first;
            }
            stop = true;
        }
        // Every worker reports its end here, whether it failed or not, so the waiting loop below
        // can finish.
        std::lock_guard lock(m);
        ++finishedWorkers;
        changed.notify_all();
    };

    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker, t);
    bool cancelled = false;
    {
        std::unique_lock lock(m);
        auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (finishedWorkers < threads) {
            // Wakes on a worker's notify or at the deadline; progress is reported only once 50 ms
            // have passed, not on every notify.
            changed.wait_until(lock, due);
            if (std::chrono::steady_clock::now() < due) continue;
            due = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            if (progress && finishedWorkers < threads && !stop) {
                // The lock is released while the callback runs, so workers can still record a
                // failure or their end while it processes events.
                lock.unlock();
                const bool goOn = progress(done.load(), count);
                lock.lock();
                // A false answer cancels the analysis, and each worker sees stop after its current
                // run.
                if (!goOn) {
                    cancelled = true;
                    stop = true;
                    changed.notify_all();
                }
            }
        }
    }
    for (auto& t : pool) t.join();

    // Counts, exact sums and extremes merge the same in any order.
    for (unsigned w = 0; w < sketches.size(); ++w) {
        // A worker that threw before sizing its vectors left them empty, and it is skipped.
        if (sketches[w].empty()) continue;
        for (std::size_t c = 0; c < cells; ++c) {
            piece.sketches[c].merge(sketches[w][c]);
            piece.sums[c].merge(sums[w][c]);
            piece.lo[c] = std::min(piece.lo[c], lows[w][c]);
            piece.hi[c] = std::max(piece.hi[c], highs[w][c]);
        }
    }
    // Kept runs stay in run order, and unfinished ones are left out.
    for (std::uint64_t i = 0; i < keptHere; ++i)
        if (keptDone[i]) piece.kept.push_back(std::move(kept[i]));
    // A failure takes precedence over a cancel.
    if (piece.failure)
        piece.end = MultiRunEnd::Failed;
    else if (cancelled)
        piece.end = MultiRunEnd::Cancelled;
    return piece;
}

struct MultiRunMerge::State {
    Plan plan;
    std::uint64_t runs = 0;
    unsigned threads = 1;  // for the statistics of the cells
    std::vector<std::string> elements;
    std::vector<double> time;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [first, end) of the pieces added
    // The runs that actually finished, summed over the pieces.
    std::uint64_t completed = 0;
    // Exact: the pieces themselves. Otherwise their statistics merged as they come.
    std::vector<MultiRunPiece> pieces;
    std::vector<QuantileSketch> sketches;
    std::vector<ExactSum> sums;
    std::vector<double> lo, hi;
    std::vector<KeptRun> kept;
    bool cancelled = false;
    std::optional<engine::EngineError> failure;
    std::uint64_t failedRun = 0;
    std::vector<double> failedValues;
};

// A refused plan leaves the state empty; every later add returns the refusal, and the result
// reports it.
MultiRunMerge::MultiRunMerge(const ModelStore& model, const MultiRunSettings& settings)
    : s_(std::make_unique<State>()) {
    State& st = *s_;
    st.plan = makePlan(model, settings);
    st.runs = settings.runs;
    st.threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    st.elements = settings.elements;
    if (!st.plan.refusal.empty()) return;
    st.time.resize(st.plan.S);
    // Step s is at starttime + s * timestep: with starttime 0 and timestep 0.5, step 4 is at 2.
    for (std::size_t s = 0; s < st.plan.S; ++s)
        st.time[s] = s == 0 ? model.starttime : static_cast<double>(s) * model.timestep + model.starttime;
    if (!st.plan.exact) {
        st.sketches.assign(st.plan.cells, QuantileSketch{});
        st.sums.assign(st.plan.cells, ExactSum{});
        st.lo.assign(st.plan.cells, INFINITY);
        st.hi.assign(st.plan.cells, -INFINITY);
    }
}

MultiRunMerge::~MultiRunMerge() = default;
MultiRunMerge::MultiRunMerge(MultiRunMerge&&) noexcept = default;
MultiRunMerge& MultiRunMerge::operator=(MultiRunMerge&&) noexcept = default;

const std::string& MultiRunMerge::refusal() const { return s_->plan.refusal; }

// Counts every run of the ranges added, including runs that did not finish; completedRuns counts
// only the finished ones.
std::uint64_t MultiRunMerge::addedRuns() const {
    std::uint64_t n = 0;
    for (const auto& [from, to] : s_->ranges) n += to - from;
    return n;
}

std::string MultiRunMerge::add(MultiRunPiece piece) {
    State& st = *s_;
    if (!st.plan.refusal.empty()) return st.plan.refusal;
    if (piece.end == MultiRunEnd::Refused) return piece.message;
    const std::uint64_t cells = st.plan.cells;
    const std::uint64_t done = piece.completedRuns();
    // The piece must match this plan's mode and cells and lie within the analysis's runs, checked
    // without forming first + count.
    bool fits = piece.exact == st.plan.exact && piece.cells == cells && piece.first <= st.runs &&
                piece.count <= st.runs - piece.first && piece.completed.size() == piece.count;
    if (fits && piece.exact)
        fits = piece.stride >= piece.count && piece.values.size() == (piece.count ? cells * piece.stride : 0);
    if (fits && !piece.exact) {
        fits = piece.sketches.size() == cells && piece.sums.size() == cells && piece.lo.size() == cells &&
               piece.hi.size() == cells;
        // Every sketch must hold exactly one value per finished run.
        for (std::size_t c = 0; fits && c < cells; ++c) fits = piece.sketches[c].count() == done;
    }
    if (!fits) return "The piece is not one of this analysis.";
    // Ranges are half-open, so [0, 50) and [50, 100) do not overlap, but [0, 50) and [40, 60) do.
    const std::uint64_t end = piece.first + piece.count;
    for (const auto& [from, to] : st.ranges)
        if (piece.first < to && from < end) return "The piece repeats runs already merged.";
    // From here on, the piece is accepted.
    st.ranges.emplace_back(piece.first, end);
    st.completed += done;
    for (KeptRun& k : piece.kept) st.kept.push_back(std::move(k));
    piece.kept.clear();
    // As within a piece, the failure with the lowest run index wins across pieces.
    if (piece.failure && (!st.failure || piece.failedRun < st.failedRun)) {
        st.failure = piece.failure;
        st.failedRun = piece.failedRun;
        st.failedValues = piece.failedValues;
    }
    st.cancelled = st.cancelled || piece.end == MultiRunEnd::Cancelled;
    if (piece.exact) {
        // Exact pieces are kept whole until the result, because their values are sorted together;
        // empty pieces add nothing.
        if (piece.count > 0) st.pieces.push_back(std::move(piece));
        return {};
    }
    for (std::size_t c = 0; c < cells; ++c) {
        st.sketches[c].merge(piece.sketches[c]);
        st.sums[c].merge(piece.sums[c]);
        st.lo[c] = std::min(st.lo[c], piece.lo[c]);
        st.hi[c] = std::max(st.hi[c], piece.hi[c]);
    }
    return {};
}

// Copies the kept runs and leaves the merge as it was, while the rvalue overload below moves them
// out.
MultiRunResult MultiRunMerge::result() const& {
    MultiRunResult result = resultWithoutKept();
    result.kept = s_->kept;
    std::sort(result.kept.begin(), result.kept.end(), [](const KeptRun& a, const KeptRun& b) { return a.index < b.index; });
    return result;
}

MultiRunResult MultiRunMerge::result() && {
    MultiRunResult result = resultWithoutKept();
    result.kept = std::move(s_->kept);
    std::sort(result.kept.begin(), result.kept.end(), [](const KeptRun& a, const KeptRun& b) { return a.index < b.index; });
    return result;
}

MultiRunResult MultiRunMerge::resultWithoutKept() const {
    const State& st = *s_;
    MultiRunResult result;
    result.requestedRuns = st.runs;
    if (!st.plan.refusal.empty()) {
        result.end = MultiRunEnd::Refused;
        result.message = st.plan.refusal;
        return result;
    }
    const std::size_t S = st.plan.S, cells = st.plan.cells;
    result.exact = st.plan.exact;
    result.varied = st.plan.varied;
    result.time = st.time;
    result.completedRuns = st.completed;
    result.elements.resize(st.plan.E);
    for (std::size_t e = 0; e < st.plan.E; ++e) {
        result.elements[e].name = st.elements[e];
        result.elements[e].steps.assign(S, StepStatistics{});
    }

    if (st.plan.exact) {
        std::vector<const MultiRunPiece*> order;
        for (const MultiRunPiece& p : st.pieces) order.push_back(&p);
        // Sorting by first lays each cell's values out in run order across the pieces.
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
        // Each cell's statistics stand alone: the cells are shared out among the
        // threads, so sorting them does not leave the other cores idle.
        auto cellsFrom = [&](std::size_t from, std::size_t to) {
            std::vector<double> v;
            v.reserve(st.completed);
            for (std::size_t c = from; c < to; ++c) {
                v.clear();
                ExactSum sum;
                for (const MultiRunPiece* p : order) {
                    const double* row = p->values.data() + c * p->stride;
                    for (std::uint64_t i = 0; i < p->count; ++i)
                        if (p->completed[i]) {
                            v.push_back(row[i]);
                            sum.add(row[i]);
                        }
                }
                std::sort(v.begin(), v.end());
                StepStatistics& stat = result.elements[c / S].steps[c % S];
                // v is never empty here, because each finished run has a value in every cell and
                // completed > 0.
                stat.mean = sum.value() / static_cast<double>(v.size());
                stat.min = v.front();
                stat.max = v.back();
                for (std::size_t i = 0; i < kPercentiles.size(); ++i)
                    stat.percentile[i] = percentileOfSorted(v, kPercentiles[i]);
            }
        };
        // With no finished run, the statistics stay at their defaults.
        if (st.completed > 0) {
            // Threads only where there is enough to sort to pay for starting them.
            const std::size_t workers =
                std::min<std::size_t>(st.threads, std::max<std::size_t>(1, cells * st.completed / 100000));
            // One thread per 100 000 values, at least one and at most threads. For example, 202
            // cells of 1000 runs give 2 threads: the new thread takes cells 101 to 201, and the
            // calling thread takes cells 0 to 100.
            std::vector<std::thread> pool;
            for (std::size_t t = 1; t < workers; ++t)
                pool.emplace_back(cellsFrom, cells * t / workers, cells * (t + 1) / workers);
            cellsFrom(0, cells / workers);
            for (auto& th : pool) th.join();
        }
    } else {
        for (std::size_t c = 0; c < cells && st.completed > 0; ++c) {
            StepStatistics& stat = result.elements[c / S].steps[c % S];
            stat.mean = st.sums[c].value() / static_cast<double>(st.completed);
            stat.min = st.lo[c];
            stat.max = st.hi[c];
            // Percentiles from the sketch are bounded by the cell's exact min and max.
            for (std::size_t i = 0; i < kPercentiles.size(); ++i)
                stat.percentile[i] = st.sketches[c].percentile(kPercentiles[i], st.lo[c], st.hi[c]);
        }
    }
    if (st.failure) {
        result.end = MultiRunEnd::Failed;
        result.failure = st.failure;
        result.failedRun = st.failedRun;
        result.failedValues = st.failedValues;
    } else if (st.cancelled) {
        result.end = MultiRunEnd::Cancelled;
    }
    return result;
}

MultiRunResult runMultiRun(const ModelStore& model, const MultiRunSettings& settings,
                           const MultiRunProgress& progress) {
    MultiRunMerge merge(model, settings);
    // A refused plan runs nothing, and the result carries the refusal.
    if (merge.refusal().empty()) merge.add(runMultiRunPiece(model, settings, 0, settings.runs, progress));
    return std::move(merge).result();
}

// One row per element and step: element, step, time, mean and min, then one column per percentile
// named p followed by its value, then max.
std::string statisticsCsv(const MultiRunResult& r) {
    std::string out = "element,step,time,mean,min";
    for (const double p : kPercentiles) out += ",p" + engine::shortestRoundTrip(p);
    out += ",max\n";
    for (const ElementStatistics& e : r.elements)
        for (std::size_t s = 0; s < e.steps.size(); ++s) {
            const StepStatistics& st = e.steps[s];
            out += e.name + "," + std::to_string(s) + "," + engine::shortestRoundTrip(r.time[s]) + "," +
                   engine::shortestRoundTrip(st.mean) + "," + engine::shortestRoundTrip(st.min);
            for (const double v : st.percentile) out += "," + engine::shortestRoundTrip(v);
            out += "," + engine::shortestRoundTrip(st.max) + "\n";
        }
    return out;
}

// One row per kept run and step: the run's varied values repeat on each of its rows, followed by
// the step, its time and each element's value.
std::string keptRunsCsv(const MultiRunResult& r) {
    std::string out = "run";
    for (const std::string& v : r.varied) out += "," + v;
    out += ",step,time";
    for (const ElementStatistics& e : r.elements) out += "," + e.name;
    out += "\n";
    for (const KeptRun& k : r.kept)
        for (std::size_t s = 0; s < r.time.size(); ++s) {
            out += std::to_string(k.index);
            for (const double v : k.values) out += "," + engine::shortestRoundTrip(v);
            out += "," + std::to_string(s) + "," + engine::shortestRoundTrip(r.time[s]);
            for (const auto& series : k.series) out += "," + engine::shortestRoundTrip(series[s]);
            out += "\n";
        }
    return out;
}

}  // namespace quelta::analysis
