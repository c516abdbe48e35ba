#pragma once
#include <cstdint>

namespace eng {

// The world's one seedable random source (xoshiro128**, seeded by splitmix64).
// Same seed, same sequence of draws.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Uniform in [0, 1], both ends possible.
    float Value();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max], both ends possible.
    float Range(float min, float max);

private:
    uint32_t s_[4];
};

}  // namespace eng
