// Multi-run analyses of the examples: the same statistics on any number of
// threads, a one-sample sweep equal to the single run, cancel and failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "analysis/multirun.h"
#include "interchange/import.h"

namespace quelta::analysis {
namespace {

// A file that cannot be opened gives an empty list of lines.
std::vector<std::string> exampleLines(const std::string& name) {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The members are built in declaration order, so store and host exist before eng is built from
// them.
struct Model {
    engine::ModelStore store;
    engine::EngineHost host;
    engine::Engine eng{store, host};
    explicit Model(const std::vector<std::string>& lines,
                   engine::Arithmetic arithmetic = engine::Arithmetic::FourDecimal) {
        // The arithmetic is set before the model is read. exitRUN is cleared first so that the
        // check after reading shows only this read's outcome.
        store.arithmetic = arithmetic;
        store.exitRUN = false;
        eng.readtextmodelLines(lines);
        EXPECT_FALSE(store.exitRUN);
    }
};

Variation vary(const std::string& name, const std::string& dist) {
    // std::get throws if the distribution text does not parse.
    return {name, std::get<Distribution>(parseDistribution(dist))};
}

MultiRunSettings epidemicSettings() {
    MultiRunSettings s;
    // Varies one input of each kind (uniform, triangular, list) over 60 runs with seed 11.
    s.vary = {vary("contactrate", "uniform(0.2,0.4)"), vary("recoveryrate", "triangular(0.05,0.1,0.2)"),
              vary("infected", "list(5,10,20)")};
    s.elements = {"infected", "recovery", "contactrate"};
    s.runs = 60;
    s.seed = 11;
    return s;
}

// Compares the bits, which is stricter than ==: 0 and -0 differ.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks the run and element counts first, then every step's mean, min, max and every percentile
// band, bit for bit.
void expectSameStatistics(const MultiRunResult& a, const MultiRunResult& b) {
    ASSERT_EQ(a.completedRuns, b.completedRuns);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (std::size_t e = 0; e < a.elements.size(); ++e)
        for (std::size_t s = 0; s < a.elements[e].steps.size(); ++s) {
            const StepStatistics &x = a.elements[e].steps[s], &y = b.elements[e].steps[s];
            EXPECT_TRUE(sameBits(x.mean, y.mean) && sameBits(x.min, y.min) && sameBits(x.max, y.max))
                << a.elements[e].name << " step " << s;
            for (std::size_t i = 0; i < x.percentile.size(); ++i)
                EXPECT_TRUE(sameBits(x.percentile[i], y.percentile[i])) << a.elements[e].name << " step " << s;
        }
}

TEST(MultiRun, SameSeedSameStatisticsOnOneAndTwoThreads) {
    Model m(exampleLines("epidemic.txt"));
    for (const Sampling method : {Sampling::MonteCarlo, Sampling::LatinHypercube})
        for (const std::uint64_t exactLimit : {std::uint64_t{1} << 24, std::uint64_t{100}}) {
            MultiRunSettings s = epidemicSettings();
            s.sampling = method;
            s.exactLimit = exactLimit;
            s.threads = 1;
            const MultiRunResult one = runMultiRun(m.store, s);
            s.threads = 2;
            const MultiRunResult two = runMultiRun(m.store, s);
            ASSERT_EQ(one.end, MultiRunEnd::Finished);
            EXPECT_EQ(one.exact, exactLimit > 100);
            EXPECT_EQ(one.completedRuns, 60u);
            // One thread and two threads must give the same bits.
            expectSameStatistics(one, two);
            s.seed = 12;
            const MultiRunResult other = runMultiRun(m.store, s);
            // A different seed must change the mean of the first element at step 50.
            EXPECT_NE(other.elements[0].steps[50].mean, one.elements[0].steps[50].mean);
        }
}

TEST(MultiRun, OneSampleEqualsTheSingleRunBitForBit) {
    // The file's own value, and a value the file is then edited to hold.
    for (const std::string value : {"0.3", "0.35"}) {
        std::vector<std::string> lines = exampleLines("epidemic.txt");
        Model file(lines);
        lines[4] = "[*]contactrate=" + value;
        Model single(lines);
        MultiRunSettings s;
        // A one-value list makes the single run use exactly that value.
        s.vary = {vary("contactrate", "list(" + value + ")")};
        s.elements = {"susceptible", "infected", "changerateof_infected", "infection", "contactrate"};
        s.runs = 1;
        const MultiRunResult r = runMultiRun(file.store, s);
        ASSERT_EQ(r.end, MultiRunEnd::Finished);
        // Paired in order with the first four names of s.elements.
        const engine::TRealArray* expected[] = {single.store.statevalue[1].get(), single.store.statevalue[2].get(),
                                                single.store.ratevalue[2].get(), single.store.varparamvalue[1].get()};
        for (std::size_t e = 0; e < 4; ++e)
            for (std::size_t step = 0; step <= single.store.ntime; ++step) {
                const StepStatistics& st = r.elements[e].steps[step];
                const double v = (*expected[e])[step];
                // With one run, the mean, min, max and fourth percentile band all equal the single
                // run's value.
                EXPECT_TRUE(sameBits(st.mean, v) && sameBits(st.min, v) && sameBits(st.max, v) &&
                            sameBits(st.percentile[3], v))
                    << s.elements[e] << " step " << step << " " << st.mean << " " << v;
            }
        // A constant's statistics equal its single value at every step; step 7 is checked.
        EXPECT_EQ(r.elements[4].steps[7].mean, (*single.store.paramvalue)[1]);
        EXPECT_EQ(r.time, *single.store.time);
    }
}

// An imported model runs in double precision: so does each run of its
// analysis, not the four-decimal arithmetic of the model language.
TEST(MultiRun, RunsKeepTheArithmeticOfTheStore) {
    const interchange::ImportResult imported = interchange::importFile(TEACUP_XMILE);
    ASSERT_FALSE(imported.refused) << imported.report;
    MultiRunSettings s;
    s.vary = {vary("characteristic_time", "list(10)")};
    s.elements = {"teacup_temperature"};
    s.runs = 1;
    // In each arithmetic, the run inside the analysis must match a single run in that same
    // arithmetic.
    for (const engine::Arithmetic arithmetic : {engine::Arithmetic::Double, engine::Arithmetic::FourDecimal}) {
        Model single(imported.lines, arithmetic);
        const MultiRunResult r = runMultiRun(single.store, s);
        ASSERT_EQ(r.end, MultiRunEnd::Finished);
        const engine::TRealArray& expected = *single.store.statevalue[1];
        // Bit for bit at every step from 0 to ntime.
        for (std::size_t step = 0; step <= single.store.ntime; ++step)
            ASSERT_TRUE(sameBits(r.elements[0].steps[step].mean, expected[step])) << step;
    }
    // The two arithmetics part from step 3 on (a rate of -10.72671875 at step 2,
    // rounded to -10.7267 in four decimals).
    EXPECT_NE(Model(imported.lines, engine::Arithmetic::Double).store.statevalue[1]->at(3),
              Model(imported.lines).store.statevalue[1]->at(3));
}

TEST(MultiRun, LatinHypercubeSpreadsAConstantEvenly) {
    Model m(exampleLines("epidemic.txt"));
    MultiRunSettings s;
    s.vary = {vary("contactrate", "uniform(0,1)")};
    s.elements = {"contactrate"};
    s.runs = 200;
    s.sampling = Sampling::LatinHypercube;
    // With 200 Latin hypercube runs of uniform(0,1), each percentile band must lie within 0.006 of
    // p/100 and the mean within 0.003 of 0.5.
    const MultiRunResult r = runMultiRun(m.store, s);
    const StepStatistics& st = r.elements[0].steps[0];
    for (std::size_t i = 0; i < kPercentiles.size(); ++i)
        EXPECT_NEAR(st.percentile[i], kPercentiles[i] / 100, 0.006) << kPercentiles[i];
    EXPECT_NEAR(st.mean, 0.5, 0.003);
}

TEST(MultiRun, SketchAgreesWithExactPercentiles) {
    Model m(exampleLines("epidemic.txt"));
    MultiRunSettings s = epidemicSettings();
    s.runs = 400;
    const MultiRunResult exact = runMultiRun(m.store, s);
    // A limit of 0 forces the sketch. The mean, min and max stay exact; only the percentiles may
    // differ, by at most 1.1%.
    s.exactLimit = 0;
    const MultiRunResult sketch = runMultiRun(m.store, s);
    ASSERT_TRUE(exact.exact);
    ASSERT_FALSE(sketch.exact);
    for (std::size_t step : {0u, 40u, 120u, 200u}) {
        const StepStatistics &x = exact.elements[0].steps[step], &y = sketch.elements[0].steps[step];
        EXPECT_EQ(x.mean, y.mean);
        EXPECT_EQ(x.min, y.min);
        EXPECT_EQ(x.max, y.max);
        for (std::size_t i = 0; i < x.percentile.size(); ++i)
            EXPECT_NEAR(y.percentile[i], x.percentile[i], std::fabs(x.percentile[i]) * 0.011) << step;
    }
}

// The statistics of a partial result are those of exactly the runs it counts:
// recomputed here from those runs, kept whole.
TEST(MultiRun, CancelKeepsAConsistentPartialResult) {
    Model m(exampleLines("population.txt"));
    for (const bool exact : {true, false})
        for (const unsigned threads : {1u, 2u}) {
            MultiRunSettings s;
            s.vary = {vary("deathrate", "normal(0.01,0.002,0.005,0.015)")};
            s.elements = {"population"};
            // There are far more runs than can finish before the cancel, and every run is kept so
            // the partial statistics can be recomputed from them.
            s.runs = 300000;
            s.keepRuns = s.runs;
            s.threads = threads;
            s.exactLimit = exact ? s.runs * 51 : 0;
            int calls = 0;
            // Cancelled once some runs are done, however slow the machine.
            const MultiRunResult r =
                runMultiRun(m.store, s, [&](std::uint64_t done, std::uint64_t) { return done == 0 || ++calls < 2; });
            ASSERT_EQ(r.end, MultiRunEnd::Cancelled);
            ASSERT_EQ(r.exact, exact);
            ASSERT_GT(r.completedRuns, 0u);
            ASSERT_LT(r.completedRuns, s.runs);
            // Exactly the completed runs are kept.
            ASSERT_EQ(r.kept.size(), r.completedRuns);
            for (const std::size_t step : {1u, 25u, 50u}) {
                std::vector<double> v;
                ExactSum sum;
                for (const KeptRun& k : r.kept) {
                    v.push_back(k.series[0][step]);
                    sum.add(v.back());
                }
                std::sort(v.begin(), v.end());
                const StepStatistics& st = r.elements[0].steps[step];
                // The mean must equal the exactly summed kept values divided by their count, bit
                // for bit.
                EXPECT_EQ(st.mean, sum.value() / static_cast<double>(v.size()));
                EXPECT_EQ(st.min, v.front());
                EXPECT_EQ(st.max, v.back());
                for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
                    const double truth = percentileOfSorted(v, kPercentiles[i]);
                    if (exact)
                        EXPECT_EQ(st.percentile[i], truth);
                    else
                        EXPECT_NEAR(st.percentile[i], truth, truth * 0.011);
                }
            }
            // One thread finishes the runs in order: the first runs of the whole set.
            if (threads == 1)
                for (std::size_t i = 0; i < r.kept.size(); ++i) ASSERT_EQ(r.kept[i].index, i);
        }
}

TEST(ExactSum, RoundsTheTrueSumOnceInAnyOrder) {
    // tiny, 2^-53, is half the spacing of doubles at 1; tinier is 2^-106.
    const double tiny = std::ldexp(1.0, -53), tinier = std::ldexp(1.0, -106);
    struct Case {
        std::vector<double> terms;
        double sum;
    };
    // Each case gives the terms and the once-rounded true sum. For example, 1e100 + 1 - 1e100 is
    // 1, and ten times 0.1 rounds to 1.0.
    const Case cases[] = {
        {{}, 0},
        {{1e100, 1.0, -1e100}, 1.0},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1.0},
        {{1.0, 1e-16, 1e-16}, 1.0000000000000002},
        {{1.0, tiny}, 1.0},                  // half way: to even
        {{1.0, tiny, tinier}, 1.0 + 2 * tiny},  // just past half way: up
        {{-1.0, -tiny, -tinier}, -1.0 - 2 * tiny},
        {{1e308, 1e308, 1.0}, INFINITY},  // past the largest double
        {{INFINITY, 1.0}, INFINITY},
    };
    for (const Case& c : cases) {
        std::vector<double> terms = c.terms;
        std::sort(terms.begin(), terms.end());
        // Every order of the terms is tried, but only for cases of fewer than 6 terms; the
        // ten-term case is tried in sorted order alone.
        do {
            ExactSum sum;
            for (const double t : terms) sum.add(t);
            EXPECT_EQ(sum.value(), c.sum) << c.terms.size() << " terms";
        } while (terms.size() < 6 && std::next_permutation(terms.begin(), terms.end()));
    }
    ExactSum nan;
    // Infinity plus negative infinity has no value, so the result is NaN.
    for (const double t : {double{INFINITY}, 1.0, -double{INFINITY}}) nan.add(t);
    EXPECT_TRUE(std::isnan(nan.value()));

    // Sums made apart merge to the sum of all, through their bytes too.
    ExactSum whole, a, b;
    for (int i = 0; i < 1000; ++i) {
        // The terms range from about 1e-8 to 1e8 in size, with both signs.
        const double t = std::sin(i) * std::pow(10.0, i % 17 - 8);
        whole.add(t);
        (i % 3 ? a : b).add(t);
    }
    std::string bytes;
    // The encoded sum of a must decode using up all its bytes; merged into b, it must equal the
    // sum of all terms.
    a.encode(bytes);
    std::string_view in = bytes;
    ExactSum copy;
    ASSERT_TRUE(copy.decode(in));
    EXPECT_TRUE(in.empty());
    b.merge(copy);
    EXPECT_TRUE(sameBits(b.value(), whole.value()));
}

// Pieces run apart (each on its own threads) and merged through their bytes in
// any order give the statistics of the whole analysis, exact or sketched.
TEST(MultiRun, PiecesMergeToTheWholeAnalysis) {
    Model m(exampleLines("epidemic.txt"));
    for (const std::uint64_t exactLimit : {std::uint64_t{1} << 24, std::uint64_t{100}}) {
        MultiRunSettings s = epidemicSettings();
        s.sampling = Sampling::LatinHypercube;
        s.exactLimit = exactLimit;
        s.keepRuns = 10;
        const MultiRunResult whole = runMultiRun(m.store, s);
        // Pairs of first run and count: 30 to 59, 0 to 6, an empty piece, and 7 to 29. Given out
        // of order, they cover all 60 runs once.
        const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{30, 30}, {0, 7}, {7, 0}, {7, 23}};
        MultiRunMerge merge(m.store, s);
        for (const auto& [first, count] : ranges) {
            // One thread for even counts, two for odd counts.
            s.threads = 1 + static_cast<unsigned>(count % 2);
            MultiRunPiece piece = runMultiRunPiece(m.store, s, first, count);
            ASSERT_EQ(piece.end, MultiRunEnd::Finished);
            ASSERT_EQ(piece.exact, exactLimit > 100);
            // Each piece is encoded and decoded before it is merged.
            const auto decoded = decodeMultiRunPiece(encodeMultiRunPiece(piece));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(merge.add(*decoded), "");
        }
        const MultiRunResult merged = merge.result();
        ASSERT_EQ(merged.end, MultiRunEnd::Finished);
        EXPECT_EQ(merged.exact, whole.exact);
        expectSameStatistics(whole, merged);
        EXPECT_EQ(merged.time, whole.time);
        EXPECT_EQ(merged.varied, whole.varied);
        // Bytes carry no kept runs; a piece kept whole does.
        EXPECT_TRUE(merged.kept.empty());
        // Of runs 5 to 14, five are kept when keepRuns is 10.
        EXPECT_EQ(runMultiRunPiece(m.store, s, 5, 10).kept.size(), 5u);
    }
}

TEST(MultiRun, MergeRefusesPiecesOfAnotherAnalysisAndRepeatedRuns) {
    Model m(exampleLines("epidemic.txt"));
    MultiRunSettings s = epidemicSettings();
    MultiRunMerge merge(m.store, s);
    EXPECT_EQ(merge.add(runMultiRunPiece(m.store, s, 0, 10)), "");
    // Runs 5 to 14 overlap the 0 to 9 already merged.
    EXPECT_EQ(merge.add(runMultiRunPiece(m.store, s, 5, 10)), "The piece repeats runs already merged.");
    // Runs 55 to 64 pass the 60 runs of the analysis.
    EXPECT_EQ(runMultiRunPiece(m.store, s, 55, 10).message, "Runs 55 to 64 are not runs of an analysis of 60 runs.");
    MultiRunSettings other = s;
    other.elements.pop_back();
    // A piece made with other elements, or with another exactLimit, is foreign. Only the first
    // piece's 10 runs count.
    EXPECT_EQ(merge.add(runMultiRunPiece(m.store, other, 10, 10)), "The piece is not one of this analysis.");
    other = s;
    other.exactLimit = 0;
    EXPECT_EQ(merge.add(runMultiRunPiece(m.store, other, 10, 10)), "The piece is not one of this analysis.");
    EXPECT_EQ(merge.addedRuns(), 10u);
    EXPECT_EQ(merge.result().completedRuns, 10u);
}

// Every cut of a piece's bytes, and a changed header, is refused, never read.
TEST(MultiRun, DamagedPieceBytesAreRefused) {
    Model m(exampleLines("population.txt"));
    MultiRunSettings s;
    s.vary = {vary("deathrate", "uniform(0.005,0.015)")};
    s.elements = {"population"};
    s.runs = 3;
    s.threads = 1;
    for (const std::uint64_t exactLimit : {std::uint64_t{1} << 24, std::uint64_t{0}}) {
        s.exactLimit = exactLimit;
        const std::string bytes = encodeMultiRunPiece(runMultiRunPiece(m.store, s, 0, 3));
        ASSERT_TRUE(decodeMultiRunPiece(bytes));
        // Every proper prefix of the bytes is refused, and so are the bytes with one extra byte.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            ASSERT_FALSE(decodeMultiRunPiece(std::string_view(bytes).substr(0, n))) << n;
        EXPECT_FALSE(decodeMultiRunPiece(bytes + "x"));
        for (const std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{8}}) {
            std::string changed = bytes;
            // Flips bit 0x40 at bytes 0, 4 and 8.
            changed[at] ^= 0x40;
            EXPECT_FALSE(decodeMultiRunPiece(changed)) << at;
        }
    }
}

TEST(MultiRun, AFailingRunIsReportedWithItsValuesAndLocation) {
    // x = time/k fails at step 0 in the run where k is 0.
    Model m({"[*]starttime=0", "[*]endtime=4", "[*]timestep=1", "constant_elements", "[*]k=2", "listed_elements",
             "intermediate_elements", "[*]x=time/k", "state_elements"});
    MultiRunSettings s;
    s.vary = {vary("k", "list(1,2,0,4)")};
    s.sampling = Sampling::LatinHypercube;
    s.elements = {"x"};
    s.runs = 4;
    s.threads = 1;
    const MultiRunResult r = runMultiRun(m.store, s);
    ASSERT_EQ(r.end, MultiRunEnd::Failed);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->message, "Algebraic expression error!");
    EXPECT_EQ(r.failure->where.element, "x");
    EXPECT_EQ(r.failure->where.step, 0u);
    // The failed run's values are reported, and sampleValues recomputes the same values from the
    // settings and the run number.
    EXPECT_EQ(r.failedValues, std::vector<double>{0});
    EXPECT_EQ(sampleValues(s, r.failedRun), std::vector<double>{0});
    EXPECT_LT(r.completedRuns, 4u);
}

TEST(MultiRun, RefusesWhatItCannotVaryOrRecord) {
    Model m(exampleLines("epidemic.txt"));
    MultiRunSettings s = epidemicSettings();
    // infection cannot be varied: the message says it is neither a constant nor a state element.
    s.vary.push_back(vary("infection", "uniform(0,1)"));
    EXPECT_EQ(runMultiRun(m.store, s).message, "'infection' is neither a constant nor a state element of the model.");
    s = epidemicSettings();
    // A misspelled element name is refused by its name.
    s.elements.push_back("infectd");
    EXPECT_EQ(runMultiRun(m.store, s).message, "'infectd' is no element of the model.");
    // An analysis that records no elements is refused, and so is one on an empty store.
    s.elements.clear();
    EXPECT_EQ(runMultiRun(m.store, s).end, MultiRunEnd::Refused);
    engine::ModelStore empty;
    EXPECT_EQ(runMultiRun(empty, epidemicSettings()).end, MultiRunEnd::Refused);
}

TEST(MultiRun, CsvOfStatisticsAndKeptRuns) {
    Model m(exampleLines("population.txt"));
    MultiRunSettings s;
    s.vary = {vary("deathrate", "list(0.01,0.02)")};
    s.sampling = Sampling::LatinHypercube;
    s.elements = {"population"};
    s.runs = 2;
    s.keepRuns = 1;
    const MultiRunResult r = runMultiRun(m.store, s);
    const std::string stats = statisticsCsv(r);
    // The header lists the element, the step, the time, the mean, min, the seven percentile bands
    // and max.
    EXPECT_EQ(stats.substr(0, stats.find('\n')), "element,step,time,mean,min,p2.5,p12.5,p25,p50,p75,p87.5,p97.5,max");
    // At step 0 the population is 1000 in both runs, so every statistic is 1000.
    EXPECT_NE(stats.find("\npopulation,0,0,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000\n"), std::string::npos);
    const std::string runs = keptRunsCsv(r);
    EXPECT_EQ(runs.substr(0, runs.find('\n')), "run,deathrate,step,time,population");
    // 52 lines: the header and one line per step of the single kept run.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 52);
}

}  // namespace
}  // namespace quelta::analysis
