/*
 * Computes percentiles in two ways: exactly from sorted values, or approximately with a mergeable
 * sketch of logarithmic buckets. It also keeps floating-point sums exactly. A QuantileSketch sends
 * each value to a positive or negative Side, using the bucket of its magnitude, and counts
 * near-zero and NaN values apart. It reads a percentile by walking the buckets in ascending value
 * order. Sketches and sums both serialize through the bytes helpers and decode into a fresh
 * object, which replaces *this only on success. ExactSum keeps non-overlapping partials plus a
 * separate total of non-finite terms, and rounds once when value() is read.
 */
#include "analysis/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/bytes.h"

namespace quelta::analysis {

namespace {

// Ratio between consecutive bucket bounds: with accuracy 0.01, gamma = 1.01/0.99 ≈ 1.0202, so each
// bucket spans about 2 %.
const double kGamma = (1 + QuantileSketch::kRelativeAccuracy) / (1 - QuantileSketch::kRelativeAccuracy);
const double kLogGamma = std::log(kGamma);

// Values this close to zero count as zero (far below anything a model shows).
constexpr double kTiny = 1e-300;

// Bucket i holds magnitudes in (gamma^(i-1), gamma^i], found as the ceiling of log base gamma.
// Example: magnitude 1 gives bucket 0; magnitude 1.01 gives 0.0100/0.0200 ≈ 0.497, so bucket 1;
// magnitudes below 1 give negative buckets.
std::int32_t bucketOf(double magnitude) { return static_cast<std::int32_t>(std::ceil(std::log(magnitude) / kLogGamma)); }

// The value that stands for a bucket: within the relative accuracy of all of it.
double bucketValue(std::int32_t bucket) { return 2 * std::pow(kGamma, bucket) / (kGamma + 1); }

}  // namespace

// Needs n of at least one. Uses h = p/100 × (n−1) and interpolates between the two closest ranks.
// Example: n = 5 and p = 30 give h = 1.2, so the result is sorted[1] + 0.2 × (sorted[2] −
// sorted[1]).
double percentileOfSorted(const double* sorted, std::size_t n, double p) {
    const double h = p / 100 * static_cast<double>(n - 1);
    const auto lo = static_cast<std::size_t>(std::floor(h));
    // When p reaches 100, or n is 1, lo is the last index, which has no upper neighbour, so the
    // last value is returned as it is.
    if (lo + 1 >= n) return sorted[n - 1];
    const double frac = h - static_cast<double>(lo);
    // An exact rank skips the interpolation, so an infinite neighbour cannot turn the result into
    // NaN through 0 × infinity.
    if (frac == 0) return sorted[lo];
    return sorted[lo] + frac * (sorted[lo + 1] - sorted[lo]);
}

double percentileOfSorted(const std::vector<double>& sorted, double p) {
    return percentileOfSorted(sorted.data(), sorted.size(), p);
}

// Counts form a dense array starting at bucket offset, and the array grows at the front or the
// back so that any bucket fits. Example: with offset 5 and 3 counts, adding bucket 2 inserts 3
// zeros in front and sets offset to 2.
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

// Each non-empty bucket of other goes through add() once, which grows the array as needed and
// counts 1.
void QuantileSketch::Side::merge(const Side& other) {
    for (std::size_t i = 0; i < other.counts.size(); ++i) {
        if (other.counts[i] == 0) continue;
        const std::int32_t bucket = other.offset + static_cast<std::int32_t>(i);
        add(bucket);
        // add() already counted one, so only the remaining count − 1 is added here.
        counts[static_cast<std::size_t>(bucket - offset)] += other.counts[i] - 1;
    }
}

std::uint64_t QuantileSketch::Side::total() const {
    std::uint64_t t = 0;
    // Summed in 64 bits, because each bucket counts in only 32.
    for (const auto c : counts) t += c;
    return t;
}

void QuantileSketch::add(double v) {
    // count_ includes zeros and NaNs, so the ranks in percentile cover every added value.
    ++count_;
    // Magnitudes below kTiny and NaN values have no finite logarithm bucket, so they rank as zero.
    if (std::fabs(v) < kTiny || std::isnan(v)) {
        ++zeros_;
        return;
    }
    (v > 0 ? positive_ : negative_).add(bucketOf(std::fabs(v)));
}

// Bucket counts and totals add as integers, so the result does not depend on merge order.
void QuantileSketch::merge(const QuantileSketch& other) {
    positive_.merge(other.positive_);
    negative_.merge(other.negative_);
    zeros_ += other.zeros_;
    count_ += other.count_;
}

// Ascending order: the most negative bucket first, then zeros, then positives.
double QuantileSketch::valueAtRank(std::uint64_t rank) const {
    std::uint64_t seen = 0;
    // Negatives walk from the highest index down, because a larger magnitude is a lower value.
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
    // A rank past every counted value gives the top positive bucket, or 0 when there are no
    // positives.
    return positive_.counts.empty() ? 0 : bucketValue(positive_.offset + static_cast<std::int32_t>(positive_.counts.size()) - 1);
}

double QuantileSketch::percentile(double p, double lo, double hi) const {
    if (count_ == 0) return 0;
    // Uses the same rank formula as percentileOfSorted. Example: with count 11 and p = 25, h =
    // 2.5, halfway between the bucket values at ranks 2 and 3.
    const double h = p / 100 * static_cast<double>(count_ - 1);
    const auto r = static_cast<std::uint64_t>(std::floor(h));
    const double frac = h - static_cast<double>(r);
    double v = valueAtRank(r);
    if (frac > 0 && r + 1 < count_) v += frac * (valueAtRank(r + 1) - v);
    // A bucket's representative value can lie slightly outside the data, so clamping keeps it
    // within the observed range.
    return std::clamp(v, lo, hi);
}

// Layout, for the positive side and then the negative: offset, bucket count as uint64, then each
// uint32 count. After both sides come zeros_ and count_. decode reads the same order.
void QuantileSketch::encode(std::string& out) const {
    for (const Side* side : {&positive_, &negative_}) {
        bytes::put(out, side->offset);
        bytes::put(out, static_cast<std::uint64_t>(side->counts.size()));
        for (const std::uint32_t c : side->counts) bytes::put(out, c);
    }
    bytes::put(out, zeros_);
    bytes::put(out, count_);
}

bool QuantileSketch::decode(std::string_view& in) {
    // Reads into a local sketch, so *this is left untouched when any check fails.
    QuantileSketch read;
    std::uint64_t counted = 0;
    for (Side* side : {&read.positive_, &read.negative_}) {
        std::uint64_t n = 0;
        if (!bytes::get(in, side->offset) || !bytes::get(in, n) || !bytes::fits(in, n, sizeof(std::uint32_t)))
            return false;
        // Buckets past the int32 range are none that add() makes.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
            static_cast<std::int64_t>(side->offset) + static_cast<std::int64_t>(n) >
                std::numeric_limits<std::int32_t>::max())
            return false;
        side->counts.resize(static_cast<std::size_t>(n));
        for (std::uint32_t& c : side->counts) {
            bytes::get(in, c);
            counted += c;
        }
    }
    if (!bytes::get(in, read.zeros_) || !bytes::get(in, read.count_)) return false;
    // The stored total must equal the counts read plus the zeros, as add() keeps it.
    if (read.count_ != counted + read.zeros_) return false;
    *this = std::move(read);
    return true;
}

// Adds x to each partial in turn, from the smallest. Each step is a two-sum: it splits the sum
// into hi and its exact round-off lo. Nonzero round-offs are kept, and the final hi becomes the
// largest partial.
void ExactSum::add(double x) {
    if (!std::isfinite(x)) {
        // Infinities and NaN go only to special_ and leave the partials alone.
        special_ += x;
        return;
    }
    std::size_t kept = 0;
    for (std::size_t j = 0; j < partials_.size(); ++j) {
        double y = partials_[j];
        // Two-sum needs |x| ≥ |y| for lo to be the exact round-off.
        if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
        const double hi = x + y;
        if (!std::isfinite(hi)) {
            // Past the largest double: the infinity outweighs every partial.
            special_ += hi;
            partials_.clear();
            return;
        }
        const double lo = y - (hi - x);
        // kept never passes j, so writing in place never overwrites a partial not yet read; zero
        // round-offs are dropped to keep the list short.
        if (lo != 0) partials_[kept++] = lo;
        x = hi;
    }
    partials_.resize(kept);
    partials_.push_back(x);
}

void ExactSum::merge(const ExactSum& other) {
    // Each partial of other is re-added as a term, which keeps the partials non-overlapping;
    // special_ adds as a double.
    for (const double p : other.partials_) add(p);
    special_ += other.special_;
}

double ExactSum::value() const {
    // A nonzero or NaN special_ outweighs any finite partials.
    if (special_ != 0 || std::isnan(special_)) return special_;
    std::size_t n = partials_.size();
    if (n == 0) return 0;
    // Sums downward from the largest partial until a nonzero round-off appears; the partials below
    // that point only matter for a tie.
    double hi = partials_[--n];
    double lo = 0;
    while (n > 0) {
        const double x = hi;
        const double y = partials_[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0) break;
    }
    // Half-way cases: the partials below decide which way the rounding goes.
    if (n > 0 && ((lo < 0 && partials_[n - 1] < 0) || (lo > 0 && partials_[n - 1] > 0))) {
        // Doubling lo and adding it to hi tests for a half-way case: if the step lands exactly,
        // the lower partials push the rounding over, and hi moves one step.
        const double y = lo * 2;
        const double x = hi + y;
        if (y == x - hi) hi = x;
    }
    return hi;
}

void ExactSum::encode(std::string& out) const {
    // Layout: special_, partial count as uint64, then each partial.
    bytes::put(out, special_);
    bytes::put(out, static_cast<std::uint64_t>(partials_.size()));
    for (const double p : partials_) bytes::put(out, p);
}

bool ExactSum::decode(std::string_view& in) {
    double special = 0;
    std::uint64_t n = 0;
    if (!bytes::get(in, special) || !bytes::get(in, n) || !bytes::fits(in, n, sizeof(double))) return false;
    // Re-added term by term, so that partials from elsewhere keep the invariant.
    ExactSum read;
    read.special_ = special;
    for (std::uint64_t i = 0; i < n; ++i) {
        double p = 0;
        bytes::get(in, p);
        read.add(p);
    }
    *this = std::move(read);
    return true;
}

}  // namespace quelta::analysis
