#pragma once

#include <cstdint>
#include <span>

constexpr int kMaxExponentialTerms = 200;

// Linear least-squares amplitudes a_j of y(i) = sum_j a_j exp(-rate_j * i), i = 0 .. n-1 in samples, for
// given rates per sample (a rate of 0 is a constant term). K = rates.size() terms, 1..200; amplitudes must
// hold K values. With residual given it receives sum_i (model(i) - y(i))^2. Fails, leaving the outputs
// unchanged, for a term count out of range, no samples, or a normal matrix that cannot be inverted.
bool FitExponentialAmplitudes(std::span<const std::int16_t> samples, std::span<const double> ratesPerSample,
                              std::span<double> amplitudes, double* residual = nullptr);
