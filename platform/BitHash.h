#pragma once
// Small hashes for what must come out the same on every run and every machine (particles
// drawn from an effect's name, shakes from a seed, tween ids): no std::hash, whose values
// the standard leaves to each library.
#include <cstdint>
#include <string_view>

namespace eng {

// Spreads a number's bits so that neighbouring numbers give unrelated results.
inline uint32_t MixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// FNV-1a of the text's bytes.
inline uint32_t TextHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace eng
