// Deterministic pseudo-random numbers (SplitMix64) so every run of genassets writes identical bytes.
#pragma once

#include <cstdint>

// One SplitMix64 step: also a good stateless hash of a 64-bit key.
constexpr std::uint64_t mix64(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Maps a 64-bit value to [0, 1) using its top 53 bits, the precision of a double.
constexpr double unit_interval(std::uint64_t bits)
{
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        return mix64(state_);
    }

    double uniform() { return unit_interval(next()); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int count) { return static_cast<int>(uniform() * count); }

private:
    std::uint64_t state_;
};
