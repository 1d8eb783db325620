/*
 * Turns a seed, a run number and a variable number into a uniform number by hashing with mix64,
 * with no shared state. For Latin hypercube, Sampler::unit builds a Permutation keyed by the seed
 * and variable on every call, so a given run and variable always land in the same stratum.
 */
#include "analysis/sampling.h"

namespace quelta::analysis {

std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double unitHash(std::uint64_t seed, std::uint64_t run, std::uint64_t variable, std::uint64_t stream) {
    std::uint64_t h = mix64(seed);
    h = mix64(h ^ run);
    h = mix64(h ^ (variable * 0xD1B54A32D192ED03ull));
    h = mix64(h ^ (stream * 0x8CB92BA72F3D8DD7ull));
    // The top 53 bits of h, plus one half, are scaled by 2^-53, so the result is never 0 or 1:
    // h>>11 of 0 gives 2^-54.
    return (static_cast<double>(h >> 11) + 0.5) * 0x1p-53;
}

Permutation::Permutation(std::uint64_t n, std::uint64_t key) : n_(n), key_(key) {
    // Example: n = 100 gives bits 7 and halfBits 4, a domain of 256. Since halfBits rounds up, the
    // domain is at least n.
    unsigned bits = 2;
    while (bits < 64 && (std::uint64_t{1} << bits) < n) ++bits;
    halfBits_ = (bits + 1) / 2;
    halfMask_ = (std::uint64_t{1} << halfBits_) - 1;
}

std::uint64_t Permutation::once(std::uint64_t x) const {
    std::uint64_t left = x >> halfBits_, right = x & halfMask_;
    for (std::uint64_t round = 0; round < 4; ++round) {
        const std::uint64_t f = mix64(right ^ mix64(key_ + round)) & halfMask_;
        const std::uint64_t next = left ^ f;
        left = right;
        right = next;
    }
    return (left << halfBits_) | right;
}

// The network permutes 0..4^halfBits-1; walking the cycle until it comes back
// below n gives a permutation of 0..n-1 (the domain is under four times n).
std::uint64_t Permutation::operator()(std::uint64_t i) const {
    std::uint64_t x = once(i);
    while (x >= n_) x = once(x);
    return x;
}

double Sampler::unit(std::uint64_t run, std::uint64_t variable) const {
    if (method_ == Sampling::MonteCarlo) return unitHash(seed_, run, variable);
    const Permutation strata(runs_, mix64(seed_ ^ mix64(variable + 1)));
    const double inside = unitHash(seed_, run, variable, 1);
    const double u = (static_cast<double>(strata(run)) + inside) / static_cast<double>(runs_);
    // Rounding can carry a sum just under runs up to exactly 1; this keeps u below 1.
    return u < 1 ? u : 0x1.fffffffffffffp-1;
}

}  // namespace quelta::analysis
