#pragma once
// Summary statistics of a sample, computed in the sample's order so the same sample always
// gives bit-identical results.
#include <vector>

double Mean(const std::vector<double>& values);
// The p-th percentile (0 to 100), interpolating linearly between the closest ranks; 0 for an
// empty sample.
double Percentile(std::vector<double> values, double p);
inline double Median(const std::vector<double>& values) { return Percentile(values, 50.0); }
