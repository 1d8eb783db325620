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
    const double* values = nullptr;
    std::size_t mask = 0;
};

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
    void showError(const engine::EngineError& e) override { error = e; }
    void showMessage(const std::string& text) override {
        if (!error) error = engine::EngineError{text, {}};
    }
    std::optional<engine::EngineError> error;
};

}  // namespace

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

std::vector<std::string> variableElements(const ModelStore& s) {
    std::vector<std::string> out;
    for (std::size_t k = 1; k < s.paramname.size(); ++k) out.push_back(s.paramname[k]);
    for (std::size_t k = 1; k < s.statename.size(); ++k) out.push_back(s.statename[k]);
    return out;
}

std::vector<double> sampleValues(const MultiRunSettings& settings, std::uint64_t run) {
    const Sampler sampler(settings.sampling, settings.seed, settings.runs);
    std::vector<double> values;
    for (std::size_t j = 0; j < settings.vary.size(); ++j)
        values.push_back(settings.vary[j].distribution.quantile(sampler.unit(run, j)));
    return values;
}

MultiRunResult runMultiRun(const ModelStore& model, const MultiRunSettings& settings,
                           const MultiRunProgress& progress) {
    MultiRunResult result;
    result.requestedRuns = settings.runs;
    auto refuse = [&](std::string message) {
        result.end = MultiRunEnd::Refused;
        result.message = std::move(message);
        return result;
    };
    if (!holdsModel(model)) return refuse(kNoModelToAnalyse);
    if (settings.runs == 0) return refuse("The number of runs must be at least 1.");
    if (settings.elements.empty()) return refuse("Choose at least one element to record.");

    std::vector<engine::Engine::StartValue> starts;
    for (const Variation& v : settings.vary) {
        engine::Engine::StartValue start;
        bool found = false;
        for (std::size_t k = 1; k < model.paramname.size() && !found; ++k)
            if (model.paramname[k] == v.name) start = {false, static_cast<std::uint32_t>(k), 0}, found = true;
        for (std::size_t k = 1; k < model.statename.size() && !found; ++k)
            if (model.statename[k] == v.name) start = {true, static_cast<std::uint32_t>(k), 0}, found = true;
        if (!found) return refuse("'" + v.name + "' is neither a constant nor a state element of the model.");
        starts.push_back(start);
        result.varied.push_back(v.name);
    }
    for (const std::string& name : settings.elements)
        if (!findColumn(model, name)) return refuse("'" + name + "' is no element of the model.");

    const std::uint64_t N = settings.runs;
    const std::size_t E = settings.elements.size();
    const std::size_t S = static_cast<std::size_t>(model.ntime) + 1;
    const std::size_t cells = E * S;
    result.exact = static_cast<double>(N) * static_cast<double>(cells) <= static_cast<double>(settings.exactLimit);
    const bool exact = result.exact;
    unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, N));
    const std::uint64_t K = std::min(settings.keepRuns, N);

    // Shared by the workers.
    std::atomic<std::uint64_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable changed;
    unsigned finishedWorkers = 0;
    std::optional<engine::EngineError> failure;
    std::uint64_t failedRun = 0;
    std::vector<double> failedValues;

    // Exact: every value, cell by cell, in run order; and which runs finished.
    // Runs are taken in blocks of eight, and each cell's row is a whole number
    // of cache lines long: two threads never write into one line of it.
    const std::uint64_t block = exact ? 8 : 1;
    const std::uint64_t stride = (N + 7) / 8 * 8;
    std::vector<double> storage;
    double* matrix = nullptr;
    std::vector<std::uint8_t> completed;
    if (exact) {
        storage.assign(cells * stride + 8, 0.0);
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        matrix = storage.data() + (64 - address % 64) % 64 / sizeof(double);
        completed.assign(N, 0);
    }
    // Sketches: per worker sketches and extremes; the sums of the mean folded
    // in run order through a window of slots.
    const std::uint64_t W = exact ? 0 : 4u * threads;
    std::vector<std::vector<QuantileSketch>> sketches(exact ? 0 : threads);
    std::vector<std::vector<double>> lows(exact ? 0 : threads), highs(exact ? 0 : threads);
    std::vector<double> slots(exact ? 0 : W * cells), sums(exact ? 0 : cells, 0.0);
    std::vector<std::int64_t> slotRun(W, -1);
    std::uint64_t folded = 0;
    std::uint64_t sketchRuns = 0;
    auto foldSlot = [&](std::size_t slot) {  // under m
        const double* v = &slots[slot * cells];
        for (std::size_t c = 0; c < cells; ++c) sums[c] += v[c];
        slotRun[slot] = -1;
        ++sketchRuns;
    };

    std::vector<KeptRun> kept(K);
    std::vector<std::uint8_t> keptDone(K, 0);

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
                lows[id].assign(cells, INFINITY);
                highs[id].assign(cells, -INFINITY);
            }
            std::vector<double> values(cells);
            std::vector<engine::Engine::StartValue> runStarts = starts;
            std::uint64_t r = 0, blockEnd = 0;
            while (!stop) {
                if (r == blockEnd) {
                    r = next.fetch_add(block);
                    blockEnd = std::min(r + block, N);
                }
                if (r >= N) break;
                if (!exact) {
                    std::unique_lock lock(m);
                    changed.wait(lock, [&] { return r < folded + W || stop; });
                    if (stop) break;
                }
                const std::vector<double> sample = sampleValues(settings, r);
                for (std::size_t j = 0; j < sample.size(); ++j) runStarts[j].value = sample[j];
                eng.setStartValues(runStarts);
                store.exitRUN = false;
                host.error.reset();
                eng.tinhtoanmohinh();
                if (store.exitRUN) {
                    std::lock_guard lock(m);
                    if (!failure || r < failedRun) {
                        failure = host.error ? *host.error : engine::EngineError{engine::kExpressionError, {}};
                        failedRun = r;
                        failedValues = sample;
                    }
                    stop = true;
                    changed.notify_all();
                    break;
                }
                for (std::size_t e = 0; e < E; ++e)
                    for (std::size_t s = 0; s < S; ++s) values[e * S + s] = columns[e].values[s & columns[e].mask];
                if (r < K) {
                    KeptRun& k = kept[r];
                    k.index = r;
                    k.values = sample;
                    k.series.assign(E, {});
                    for (std::size_t e = 0; e < E; ++e)
                        k.series[e].assign(values.begin() + static_cast<std::ptrdiff_t>(e * S),
                                           values.begin() + static_cast<std::ptrdiff_t>((e + 1) * S));
                    keptDone[r] = 1;
                }
                if (exact) {
                    for (std::size_t c = 0; c < cells; ++c) matrix[c * stride + r] = values[c];
                    completed[r] = 1;
                } else {
                    auto& sketch = sketches[id];
                    auto& lo = lows[id];
                    auto& hi = highs[id];
                    for (std::size_t c = 0; c < cells; ++c) {
                        sketch[c].add(values[c]);
                        lo[c] = std::min(lo[c], values[c]);
                        hi[c] = std::max(hi[c], values[c]);
                    }
                    std::lock_guard lock(m);
                    const std::size_t slot = static_cast<std::size_t>(r % W);
                    std::copy(values.begin(), values.end(), slots.begin() + static_cast<std::ptrdiff_t>(slot * cells));
                    slotRun[slot] = static_cast<std::int64_t>(r);
                    while (slotRun[folded % W] == static_cast<std::int64_t>(folded)) {
                        foldSlot(static_cast<std::size_t>(folded % W));
                        ++folded;
                    }
                    changed.notify_all();
                }
                ++done;
                ++r;
            }
        } catch (const std::exception& ex) {
            std::lock_guard lock(m);
            if (!failure) {
                engine::ErrorLocation where;
                where.note = ex.what();
                failure = engine::EngineError{engine::kModelFileError, where};
            }
            stop = true;
        }
        std::lock_guard lock(m);
        ++finishedWorkers;
        changed.notify_all();
    };

    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker, i);
    bool cancelled = false;
    {
        std::unique_lock lock(m);
        auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (finishedWorkers < threads) {
            changed.wait_until(lock, due);
            if (std::chrono::steady_clock::now() < due) continue;
            due = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            if (progress && finishedWorkers < threads && !stop) {
                lock.unlock();
                const bool goOn = progress(done.load(), N);
                lock.lock();
                if (!goOn) {
                    cancelled = true;
                    stop = true;
                    changed.notify_all();
                }
            }
        }
    }
    for (auto& t : pool) t.join();

    result.time.resize(S);
    for (std::size_t s = 0; s < S; ++s)
        result.time[s] = s == 0 ? model.starttime : static_cast<double>(s) * model.timestep + model.starttime;
    result.elements.resize(E);
    for (std::size_t e = 0; e < E; ++e) {
        result.elements[e].name = settings.elements[e];
        result.elements[e].steps.assign(S, StepStatistics{});
    }

    if (exact) {
        std::vector<double> v;
        v.reserve(N);
        for (std::uint64_t r = 0; r < N; ++r) result.completedRuns += completed[r];
        for (std::size_t c = 0; c < cells && result.completedRuns > 0; ++c) {
            v.clear();
            double sum = 0;
            for (std::uint64_t r = 0; r < N; ++r)
                if (completed[r]) {
                    v.push_back(matrix[c * stride + r]);
                    sum += v.back();
                }
            std::sort(v.begin(), v.end());
            StepStatistics& st = result.elements[c / S].steps[c % S];
            st.mean = sum / static_cast<double>(v.size());
            st.min = v.front();
            st.max = v.back();
            for (std::size_t i = 0; i < kPercentiles.size(); ++i) st.percentile[i] = percentileOfSorted(v, kPercentiles[i]);
        }
    } else {
        // Runs that finished after a gap (a cancel or a failure stopped an
        // earlier one) join the sums in the order of their numbers.
        std::vector<std::pair<std::int64_t, std::size_t>> rest;
        for (std::size_t slot = 0; slot < slotRun.size(); ++slot)
            if (slotRun[slot] >= 0) rest.emplace_back(slotRun[slot], slot);
        std::sort(rest.begin(), rest.end());
        for (const auto& [run, slot] : rest) foldSlot(slot);
        result.completedRuns = sketchRuns;
        for (std::size_t c = 0; c < cells && result.completedRuns > 0; ++c) {
            QuantileSketch all;
            double lo = INFINITY, hi = -INFINITY;
            for (unsigned w = 0; w < threads; ++w) {
                if (sketches[w].empty()) continue;
                all.merge(sketches[w][c]);
                lo = std::min(lo, lows[w][c]);
                hi = std::max(hi, highs[w][c]);
            }
            StepStatistics& st = result.elements[c / S].steps[c % S];
            st.mean = sums[c] / static_cast<double>(result.completedRuns);
            st.min = lo;
            st.max = hi;
            for (std::size_t i = 0; i < kPercentiles.size(); ++i) st.percentile[i] = all.percentile(kPercentiles[i], lo, hi);
        }
    }
    for (std::uint64_t r = 0; r < K; ++r)
        if (keptDone[r]) result.kept.push_back(std::move(kept[r]));

    if (failure) {
        result.end = MultiRunEnd::Failed;
        result.failure = failure;
        result.failedRun = failedRun;
        result.failedValues = failedValues;
    } else if (cancelled) {
        result.end = MultiRunEnd::Cancelled;
    }
    return result;
}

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
