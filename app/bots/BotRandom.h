#pragma once
// The draws a bot makes: fair coins, chances, normal and lognormal times. Built on the
// engine's generator so a run seed gives the same stream on every machine.
#include <cstdint>
#include <string_view>

#include "platform/Random.h"

// A seed for one purpose of one run: the same inputs always give the same seed, and nearby
// inputs (run 1 and run 2, stage 3 and stage 4) give unrelated ones.
uint64_t DeriveSeed(uint64_t seed, std::string_view purpose, uint64_t a = 0, uint64_t b = 0);

class BotRandom {
public:
    explicit BotRandom(uint64_t seed) : random_(seed) {}
    bool Coin() { return (random_.NextU32() & 1u) != 0; }
    // True with probability p.
    bool Chance(double p) { return Uniform() < p; }
    // Uniform in the open interval (0, 1).
    double Uniform();
    double Range(double min, double max) { return min + (max - min) * Uniform(); }
    double Normal();
    // Median times e^(sigma x a standard normal draw).
    double LogNormal(double median, double sigma);

private:
    eng::Random random_;
};
