/*
 * Solves the normal equations of a linear fit: it sums the products of the exponential terms into
 * a symmetric matrix and their products with the samples into a vector, inverts the matrix with
 * ALGLIB and multiplies the two. Rates, matrix and amplitudes pass through float, so the results
 * have single precision at best.
 */
#include "analysis/ExponentialFit.h"

#include <libalglib/linalg.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kLargestExponent = 70.0;

// The limit works on the magnitude, so growing terms drop to 0 as well as decaying ones. At a rate
// of 0.5, sample 140 still gives exp(-70), about 4e-31, and sample 141 gives 0.
double Exponential(double exponent) { return std::fabs(exponent) > kLargestExponent ? 0.0 : std::exp(exponent); }

// Inverts the k x k matrix in place; false for a singular matrix or one ALGLIB refuses (NaN entries).
bool Invert(std::vector<float>& matrix, int k) {
  try {
    alglib::real_2d_array a;
    a.setlength(k, k);
    for (int row = 0; row < k; ++row) {
      for (int column = 0; column < k; ++column) a(row, column) = matrix[row * k + column];
    }
    alglib::ae_int_t info = 0;
    alglib::matinvreport report;
    alglib::rmatrixinverse(a, k, info, report);
    if (info <= 0) return false;
    for (int row = 0; row < k; ++row) {
      for (int column = 0; column < k; ++column) {
        const double entry = a(row, column);
        // Earlier entries may already be overwritten when this fails, so the matrix must not be
        // used after false.
        if (!std::isfinite(entry)) return false;
        matrix[row * k + column] = static_cast<float>(entry);
      }
    }
    return true;
  } catch (const alglib::ap_error&) {
    return false;
  }
}

}  // namespace

bool FitExponentialAmplitudes(std::span<const std::int16_t> samples, std::span<const double> ratesPerSample,
                              std::span<double> amplitudes, double* residual) {
  const auto termCount = ratesPerSample.size();
  if (termCount < 1 || termCount > kMaxExponentialTerms || samples.empty() || amplitudes.size() < termCount) {
    return false;
  }
  const int k = static_cast<int>(termCount);
  const auto n = samples.size();

  std::vector<float> rates(termCount);
  for (std::size_t j = 0; j < termCount; ++j) rates[j] = static_cast<float>(ratesPerSample[j]);

  std::vector<float> normal(termCount * termCount);
  std::vector<float> rightSide(termCount);
  for (int j = 0; j < k; ++j) {
    // A product of two terms is one exponential of the summed rates, and symmetry lets half the
    // matrix be mirrored. Rates 0 and 0.5 over three samples give 3 and 1.974 in the first row,
    // 1.974 and 1.503 in the second.
    for (int m = j; m < k; ++m) {
      const double rate = static_cast<double>(rates[j]) + static_cast<double>(rates[m]);
      double sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) sum += Exponential(-rate * static_cast<double>(i));
      normal[j * k + m] = normal[m * k + j] = static_cast<float>(sum);
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      sum += static_cast<float>(Exponential(-static_cast<double>(rates[j]) * static_cast<double>(i))) *
             static_cast<float>(samples[i]);
    }
    rightSide[j] = sum;
  }

  // Two equal rates give two equal rows, which have no inverse. From here on `normal` holds the
  // inverse.
  if (!Invert(normal, k)) return false;

  std::vector<float> fitted(termCount);
  for (int j = 0; j < k; ++j) {
    float sum = 0.0f;
    for (int m = 0; m < k; ++m) sum += normal[j * k + m] * rightSide[m];
    fitted[j] = sum;
  }

  if (residual != nullptr) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      float model = 0.0f;
      for (int j = 0; j < k; ++j) {
        model += fitted[j] * static_cast<float>(Exponential(-static_cast<double>(rates[j]) * static_cast<double>(i)));
      }
      const float difference = model - static_cast<float>(samples[i]);
      sum += static_cast<double>(difference) * difference;
    }
    *residual = sum;
  }
  for (int j = 0; j < k; ++j) amplitudes[j] = fitted[j];
  return true;
}
