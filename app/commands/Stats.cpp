/*
 * Reduces a sample of doubles to one figure, a mean or an interpolated percentile; the percentile
 * sorts its own copy, so the caller's order is kept.
 */
#include "app/commands/Stats.h"

#include <algorithm>
#include <cmath>

double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Four values at p 50 give rank 1.5, halfway between indices 1 and 2.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    const size_t above = std::min(below + 1, values.size() - 1);
    const double t = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * t;
}
