#pragma once
// The statistics of a multi-run analysis per element and step: mean, minimum,
// maximum and seven percentiles (the 95 %, 75 %, 50 % bands and the median).
//
// Percentiles are exact while every value can be kept (linear interpolation
// between the closest ranks: rank p/100 x (n - 1) of the sorted values, as
// spreadsheets' PERCENTILE and numpy's default compute them). Beyond that the
// values go into a quantile sketch with relative accuracy: logarithmic buckets
// of width 2 % (so an estimate lies within 1 % of a true value of that rank)
// counted in integers, so that sketches merge exactly and in any order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelta::analysis {

inline constexpr std::array<double, 7> kPercentiles{2.5, 12.5, 25, 50, 75, 87.5, 97.5};

struct StepStatistics {
    double mean = 0, min = 0, max = 0;
    std::array<double, 7> percentile{};  // in the order of kPercentiles
};

// The p-th percentile (0 to 100) of sorted values (at least one).
double percentileOfSorted(const std::vector<double>& sorted, double p);
double percentileOfSorted(const double* sorted, std::size_t n, double p);

class QuantileSketch {
public:
    static constexpr double kRelativeAccuracy = 0.01;

    void add(double v);
    void merge(const QuantileSketch& other);
    std::uint64_t count() const { return count_; }
    // The estimate at rank p/100 x (count - 1), between the closest ranks as
    // for exact values; held within [lo, hi] (the true minimum and maximum).
    double percentile(double p, double lo, double hi) const;

    // Appends the sketch as bytes (host byte order), for a sketch made in
    // another process; decode reads one back from `in`, advancing it, and
    // returns false on bytes that are not a sketch.
    void encode(std::string& out) const;
    bool decode(std::string_view& in);

private:
    struct Side {
        std::int32_t offset = 0;
        std::vector<std::uint32_t> counts;  // bucket offset + i
        void add(std::int32_t bucket);
        void merge(const Side& other);
        std::uint64_t total() const;
    };
    double valueAtRank(std::uint64_t rank) const;

    Side positive_, negative_;
    std::uint64_t zeros_ = 0, count_ = 0;
};

// A sum of doubles kept exactly, as a few non-overlapping partial sums
// (Shewchuk's algorithm, as Python's math.fsum keeps them), and rounded once
// when read: the value is the correctly rounded sum whatever the order the
// terms came in, so sums made apart (on other threads or machines) merge
// exactly. Infinite and NaN terms add as doubles do. A sum past the largest
// double reads as the infinity of its sign; so may one whose running sums
// pass it only on the way (1e308 + 1e308 - 1e308), depending on the order.
class ExactSum {
public:
    void add(double x);
    void merge(const ExactSum& other);
    double value() const;

    void encode(std::string& out) const;
    bool decode(std::string_view& in);

private:
    std::vector<double> partials_;  // by increasing magnitude
    double special_ = 0;            // the sum of the non-finite terms and overflows
};

}  // namespace quelta::analysis
