// Distributions, sampling and the statistics of a multi-run analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>

#include "analysis/distribution.h"
#include "analysis/sampling.h"
#include "analysis/statistics.h"

namespace quelta::analysis {
namespace {

// A failed parse is reported with its message, and then std::get throws on the string alternative,
// which ends the test.
Distribution parsed(const std::string& text) {
    auto d = parseDistribution(text);
    EXPECT_TRUE(std::holds_alternative<Distribution>(d)) << text << ": " << std::get<std::string>(d);
    return std::get<Distribution>(d);
}

TEST(Distribution, ParsesEveryKindAndRefusesNonsense) {
    // text() gives the normalized form: the kind in lower case, with no spaces.
    EXPECT_EQ(parsed("Uniform( 1, 2.5 )").text(), "uniform(1,2.5)");
    EXPECT_EQ(parsed("normal(10,2)").text(), "normal(10,2)");
    // Four arguments make a truncated normal: mean, standard deviation, lower bound and upper
    // bound.
    EXPECT_TRUE(parsed("normal(10,2,8,12)").truncated);
    EXPECT_EQ(parsed("triangular(0,1,4)").text(), "triangular(0,1,4)");
    EXPECT_EQ(parsed("list(3,1,2)").text(), "list(3,1,2)");
    // These are refused: reversed bounds, too few arguments, a zero deviation, reversed truncation
    // bounds, a mode outside its range, a range of zero width, an empty list, an unknown kind,
    // text in place of numbers, no parentheses, and empty text.
    for (const char* bad : {"uniform(2,1)", "uniform(1)", "normal(0,0)", "normal(0,1,2,1)", "normal(0,1,50,60)",
                            "triangular(0,5,4)", "triangular(1,1,1)", "list()", "gamma(1,2)", "uniform(a,b)",
                            "uniform 1 2", ""})
        EXPECT_TRUE(std::holds_alternative<std::string>(parseDistribution(bad))) << bad;
}

TEST(Distribution, QuantilesMatchTheirDistributionFunctions) {
    // 2 + 0.25 × (6 - 2) = 3.
    EXPECT_DOUBLE_EQ(parsed("uniform(2,6)").quantile(0.25), 3);
    // Triangular(0,1,4): F(x) = x^2/4 below the mode.
    EXPECT_NEAR(parsed("triangular(0,1,4)").quantile(0.0625), 0.5, 1e-12);
    // Above the mode, F(x) = 1 - (4 - x)^2 / 12, so at 2.5 it is 1 - 2.25 / 12.
    EXPECT_NEAR(parsed("triangular(0,1,4)").quantile(1 - 2.25 / 12), 2.5, 1e-12);
    // A list's quantile takes its values in listed order, one equal share each: 0.1 gives the
    // first, 0.5 the second and 0.99 the third.
    EXPECT_EQ(parsed("list(3,1,2)").quantile(0.1), 3);
    EXPECT_EQ(parsed("list(3,1,2)").quantile(0.5), 1);
    EXPECT_EQ(parsed("list(3,1,2)").quantile(0.99), 2);
    // The round trip must hold even at p = 1e-10 and 1 - 1e-10, with a tolerance that grows with
    // p.
    for (const double p : {1e-10, 0.001, 0.02, 0.3, 0.5, 0.9, 0.999, 1 - 1e-10})
        EXPECT_NEAR(normalCdf(normalQuantile(p)), p, 1e-14 + p * 1e-12) << p;
    // normalCdf(1) is the probability one standard deviation above the mean, which is 10 + 2 = 12
    // here.
    EXPECT_NEAR(parsed("normal(10,2)").quantile(normalCdf(1)), 12, 1e-12);
    const Distribution t = parsed("normal(10,2,9,10.5)");
    // Even very close to 0 and 1, the truncated normal stays inside 9 to 10.5.
    for (const double u : {1e-9, 0.3, 0.999999})
        EXPECT_TRUE(t.quantile(u) >= 9 && t.quantile(u) <= 10.5) << u;
}

TEST(Sampling, LatinHypercubeHitsEveryStratumOnce) {
    for (const std::uint64_t n : {1u, 2u, 7u, 64u, 1000u}) {
        const Sampler lhs(Sampling::LatinHypercube, 42, n);
        for (std::uint64_t variable = 0; variable < 3; ++variable) {
            std::set<std::uint64_t> strata;
            for (std::uint64_t r = 0; r < n; ++r) {
                const double u = lhs.unit(r, variable);
                ASSERT_TRUE(u > 0 && u < 1);
                // u × n, cut to a whole number, is the stratum of u. With n runs, all n strata
                // must appear for each variable.
                strata.insert(static_cast<std::uint64_t>(u * static_cast<double>(n)));
            }
            EXPECT_EQ(strata.size(), n) << "n " << n << ", variable " << variable;
        }
    }
}

TEST(Sampling, SameSeedSameNumbersAndSeedsDiffer) {
    // a and b share seed 7; c uses seed 8.
    const Sampler a(Sampling::MonteCarlo, 7, 100), b(Sampling::MonteCarlo, 7, 100), c(Sampling::MonteCarlo, 8, 100);
    double mean = 0;
    for (std::uint64_t r = 0; r < 100; ++r) {
        EXPECT_EQ(a.unit(r, 0), b.unit(r, 0));
        EXPECT_NE(a.unit(r, 0), c.unit(r, 0));
        EXPECT_NE(a.unit(r, 0), a.unit(r, 1));
        mean += a.unit(r, 0) / 100;
    }
    // The mean of 100 draws of unit(r, 0) must lie within 0.1 of 0.5.
    EXPECT_NEAR(mean, 0.5, 0.1);
}

TEST(Statistics, PercentilesAgainstADirectSort) {
    const std::vector<double> sorted{1, 2, 3, 4};
    // The rank is p/100 × (n - 1), interpolated. For 50 on {1,2,3,4} the rank is 1.5, giving 2.5;
    // for 25 it is 0.75, giving 1.75.
    EXPECT_DOUBLE_EQ(percentileOfSorted(sorted, 50), 2.5);
    EXPECT_DOUBLE_EQ(percentileOfSorted(sorted, 25), 1.75);
    EXPECT_DOUBLE_EQ(percentileOfSorted(sorted, 0), 1);
    EXPECT_DOUBLE_EQ(percentileOfSorted(sorted, 100), 4);
    // A single value is every percentile.
    EXPECT_DOUBLE_EQ(percentileOfSorted(std::vector<double>{5}, 97.5), 5);
    // Rank p/100 (n - 1) of 41 values 0..40 is a whole number for every band.
    std::vector<double> v(41);
    std::iota(v.begin(), v.end(), 0.0);
    std::shuffle(v.begin(), v.end(), std::mt19937(3));
    std::sort(v.begin(), v.end());
    // In the sorted values 0 to 40, the value at rank k is k itself, so every band gives p/100 ×
    // 40.
    for (const double p : kPercentiles) EXPECT_DOUBLE_EQ(percentileOfSorted(v, p), p / 100 * 40);
}

TEST(Statistics, SketchStaysWithinItsAccuracyAndMergesInAnyOrder) {
    std::mt19937_64 gen(5);
    std::lognormal_distribution<double> spread(0, 2);
    std::vector<double> values;
    QuantileSketch whole, left, right;
    for (int i = 0; i < 20000; ++i) {
        const double v = (i % 5 == 0 ? -1 : 1) * spread(gen) + (i % 97 == 0 ? 0 : 0);
        // The values mix signs (every fifth is negative) and contain zeros (every thousandth),
        // with log-normal magnitudes.
        values.push_back(i % 1000 == 0 ? 0.0 : v);
        whole.add(values.back());
        (i % 3 ? left : right).add(values.back());
    }
    QuantileSketch merged = right;
    merged.merge(left);
    QuantileSketch mergedOtherWay = left;
    mergedOtherWay.merge(right);
    std::sort(values.begin(), values.end());
    for (const double p : kPercentiles) {
        const double truth = percentileOfSorted(values, p);
        const double estimate = whole.percentile(p, values.front(), values.back());
        // The sketch must stay within 1.1% of the true percentile.
        EXPECT_NEAR(estimate, truth, std::fabs(truth) * 0.011 + 1e-9) << p;
        // Merging the two halves in either order must equal the single sketch of all values
        // exactly.
        EXPECT_EQ(merged.percentile(p, values.front(), values.back()), estimate);
        EXPECT_EQ(mergedOtherWay.percentile(p, values.front(), values.back()), estimate);
    }
}

}  // namespace
}  // namespace quelta::analysis
