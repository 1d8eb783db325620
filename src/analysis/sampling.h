#pragma once
// The numbers u in (0, 1) that a multi-run analysis turns into values. Each is
// a pure function of the seed, the run number and the varied constant's number,
// so the samples do not depend on which thread makes a run or in what order.
//
// Monte Carlo: u is a hash of (seed, run, constant). Latin hypercube: the N runs
// are spread over N strata of equal probability per constant, every stratum
// hit once: run r falls into stratum pi(r) of a pseudo-random permutation pi of
// 0..N-1 (one per constant), at a hashed point inside it. The permutation is a
// keyed Feistel network walked back into range, so it needs no table of N
// entries.
#include <cstdint>

namespace quelta::analysis {

enum class Sampling { MonteCarlo, LatinHypercube };

// A 64-bit mix (SplitMix64's finaliser).
std::uint64_t mix64(std::uint64_t x);

// A uniform number in (0, 1), 53 bits, for (seed, run, variable, stream).
double unitHash(std::uint64_t seed, std::uint64_t run, std::uint64_t variable, std::uint64_t stream = 0);

// A permutation of 0..n-1, fixed by its key.
class Permutation {
public:
    Permutation(std::uint64_t n, std::uint64_t key);
    std::uint64_t operator()(std::uint64_t i) const;

private:
    std::uint64_t once(std::uint64_t x) const;
    std::uint64_t n_, key_;
    unsigned halfBits_;
    std::uint64_t halfMask_;
};

// u for run `run` of `runs` and the varied constant `variable`.
class Sampler {
public:
    Sampler(Sampling method, std::uint64_t seed, std::uint64_t runs) : method_(method), seed_(seed), runs_(runs) {}
    double unit(std::uint64_t run, std::uint64_t variable) const;

private:
    Sampling method_;
    std::uint64_t seed_, runs_;
};

}  // namespace quelta::analysis
