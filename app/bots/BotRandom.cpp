/*
 * Mixes a run seed with a purpose and two numbers into a new seed, and shapes raw 32-bit draws
 * into uniform, normal and lognormal values. LogNormal calls Normal, which takes two uniforms, so
 * either one advances the generator twice.
 */
#include "app/bots/BotRandom.h"

#include <cmath>

namespace {
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
uint64_t HashText(std::string_view text) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}
}  // namespace

uint64_t DeriveSeed(uint64_t seed, std::string_view purpose, uint64_t a, uint64_t b) {
    uint64_t h = Mix(seed);
    h = Mix(h ^ HashText(purpose));
    h = Mix(h ^ a);
    return Mix(h ^ b);
}

double BotRandom::Uniform() {
    // The half offset keeps both ends out: a draw of 0 gives 0.5 / 2^32, never 0.
    return (static_cast<double>(random_.NextU32()) + 0.5) / 4294967296.0;
}

double BotRandom::Normal() {
    // Box-Muller; Uniform never returns 0, so the logarithm is finite.
    const double u = Uniform(), v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

double BotRandom::LogNormal(double median, double sigma) { return median * std::exp(sigma * Normal()); }
