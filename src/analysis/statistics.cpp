#include "analysis/statistics.h"

#include <algorithm>
#include <cmath>

namespace quelta::analysis {

namespace {

const double kGamma = (1 + QuantileSketch::kRelativeAccuracy) / (1 - QuantileSketch::kRelativeAccuracy);
const double kLogGamma = std::log(kGamma);

// Values this close to zero count as zero (far below anything a model shows).
constexpr double kTiny = 1e-300;

std::int32_t bucketOf(double magnitude) { return static_cast<std::int32_t>(std::ceil(std::log(magnitude) / kLogGamma)); }

// The value that stands for a bucket: within the relative accuracy of all of it.
double bucketValue(std::int32_t bucket) { return 2 * std::pow(kGamma, bucket) / (kGamma + 1); }

}  // namespace

double percentileOfSorted(const double* sorted, std::size_t n, double p) {
    const double h = p / 100 * static_cast<double>(n - 1);
    const auto lo = static_cast<std::size_t>(std::floor(h));
    if (lo + 1 >= n) return sorted[n - 1];
    const double frac = h - static_cast<double>(lo);
    if (frac == 0) return sorted[lo];
    return sorted[lo] + frac * (sorted[lo + 1] - sorted[lo]);
}

double percentileOfSorted(const std::vector<double>& sorted, double p) {
    return percentileOfSorted(sorted.data(), sorted.size(), p);
}

void QuantileSketch::Side::add(std::int32_t bucket) {
    if (counts.empty()) {
        offset = bucket;
        counts.assign(1, 0);
    } else if (bucket < offset) {
        counts.insert(counts.begin(), static_cast<std::size_t>(offset - bucket), 0);
        offset = bucket;
    } else if (bucket >= offset + static_cast<std::int32_t>(counts.size())) {
        counts.resize(static_cast<std::size_t>(bucket - offset) + 1, 0);
    }
    ++counts[static_cast<std::size_t>(bucket - offset)];
}

void QuantileSketch::Side::merge(const Side& other) {
    for (std::size_t i = 0; i < other.counts.size(); ++i) {
        if (other.counts[i] == 0) continue;
        const std::int32_t bucket = other.offset + static_cast<std::int32_t>(i);
        add(bucket);
        counts[static_cast<std::size_t>(bucket - offset)] += other.counts[i] - 1;
    }
}

std::uint64_t QuantileSketch::Side::total() const {
    std::uint64_t t = 0;
    for (const auto c : counts) t += c;
    return t;
}

void QuantileSketch::add(double v) {
    ++count_;
    if (std::fabs(v) < kTiny || std::isnan(v)) {
        ++zeros_;
        return;
    }
    (v > 0 ? positive_ : negative_).add(bucketOf(std::fabs(v)));
}

void QuantileSketch::merge(const QuantileSketch& other) {
    positive_.merge(other.positive_);
    negative_.merge(other.negative_);
    zeros_ += other.zeros_;
    count_ += other.count_;
}

// Ascending order: the most negative bucket first, then zeros, then positives.
double QuantileSketch::valueAtRank(std::uint64_t rank) const {
    std::uint64_t seen = 0;
    for (std::size_t i = negative_.counts.size(); i-- > 0;) {
        seen += negative_.counts[i];
        if (rank < seen) return -bucketValue(negative_.offset + static_cast<std::int32_t>(i));
    }
    seen += zeros_;
    if (rank < seen) return 0;
    for (std::size_t i = 0; i < positive_.counts.size(); ++i) {
        seen += positive_.counts[i];
        if (rank < seen) return bucketValue(positive_.offset + static_cast<std::int32_t>(i));
    }
    return positive_.counts.empty() ? 0 : bucketValue(positive_.offset + static_cast<std::int32_t>(positive_.counts.size()) - 1);
}

double QuantileSketch::percentile(double p, double lo, double hi) const {
    if (count_ == 0) return 0;
    const double h = p / 100 * static_cast<double>(count_ - 1);
    const auto r = static_cast<std::uint64_t>(std::floor(h));
    const double frac = h - static_cast<double>(r);
    double v = valueAtRank(r);
    if (frac > 0 && r + 1 < count_) v += frac * (valueAtRank(r + 1) - v);
    return std::clamp(v, lo, hi);
}

}  // namespace quelta::analysis
