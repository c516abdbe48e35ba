/*
 * Turns one seed into a repeatable stream: Seed fills the four words of s_, NextU32 steps them,
 * and the other draws are built on NextU32. Because they share that state, adding or reordering a
 * draw changes all that follow.
 */
#include "platform/Random.h"

namespace eng {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero forever, since shifts, rotations and xors of zeros give
    // zero.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    // The result comes from the state before this step changes it.
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float Random::Value() {
    // 2^24 + 1 equally likely grid points from 0 to 1 inclusive.
    constexpr uint32_t kSteps = 1u << 24;
    const uint64_t r = static_cast<uint64_t>(NextU32()) * (kSteps + 1ull);
    return static_cast<float>(r >> 32) / static_cast<float>(kSteps);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range uses no draw, so the sequence does not move.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span of two ints can exceed the int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift with rejection, unbiased.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span. For span 6 it is 4, so low values 0 to 3 are redrawn, leaving
        // each result equally many draws.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 32));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace eng
