#include "acq/GaussianFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxHalfWidth = 999;

struct Kernel {
  int halfWidth = 0;
  std::array<double, kMaxHalfWidth + 1> weights;
};

double Sigma(double fc) { return 0.1325 / fc; }

// The kernel's half-width as a real number, before the limit: 1 for the three-term kernel, else 4 sigma. A tiny
// fc gives a sigma far beyond what an int holds, so the limit is applied before the conversion.
double RealHalfWidth(double sigma) { return sigma < 0.61 ? 1.0 : 4.0 * sigma; }

int LimitedHalfWidth(double sigma) {
  return static_cast<int>(std::min(RealHalfWidth(sigma), static_cast<double>(kMaxHalfWidth)));
}

void MakeKernel(double fc, Kernel& kernel) {
  kernel.halfWidth = 0;
  kernel.weights[0] = 1.0;
  if (!(fc > 0.0)) return;
  const double sigma = Sigma(fc);
  if (sigma < 0.61) {
    kernel.halfWidth = 1;
    kernel.weights[1] = sigma * sigma / 2.0;
    kernel.weights[0] = 1.0 - 2.0 * kernel.weights[1];
    return;
  }
  const int m = LimitedHalfWidth(sigma);
  double sum = 0.0;
  for (int k = 1; k <= m; ++k) {
    kernel.weights[k] = std::exp(-static_cast<double>(k) * k / (2.0 * sigma * sigma));
    sum += kernel.weights[k];
  }
  const double norm = 1.0 + 2.0 * sum;
  kernel.weights[0] = 1.0 / norm;
  for (int k = 1; k <= m; ++k) kernel.weights[k] /= norm;
  kernel.halfWidth = m;
}

std::int16_t ToSample(double value) {
  const double truncated = std::trunc(value);
  return static_cast<std::int16_t>(std::clamp(truncated, -32768.0, 32767.0));
}

constexpr int kBlock = 1024;

// The AVX2 clone is chosen by a resolver that the loader runs before ThreadSanitizer's runtime is up, which
// then crashes at start; that build keeps the plain loop.
#if defined(__SANITIZE_THREAD__)
#define QUARBEL_VECTOR_CLONES gnu::optimize("O3")
#else
#define QUARBEL_VECTOR_CLONES gnu::target_clones("avx2", "default"), gnu::optimize("O3")
#endif

// sums[t] = a0 w[t] + sum over k of a_k (w[t - k] + w[t + k]), t < length; w is centred, m values on each side.
[[QUARBEL_VECTOR_CLONES]] void ConvolveBlock(const double* __restrict kernel, int m, const double* __restrict centred,
                                             int length, double* __restrict sums) {
  for (int t = 0; t < length; ++t) sums[t] = kernel[0] * centred[t];
  for (int k = 1; k <= m; ++k) {
    const double weight = kernel[k];
    const double* __restrict left = centred - k;
    const double* __restrict right = centred + k;
    for (int t = 0; t < length; ++t) sums[t] += weight * (left[t] + right[t]);
  }
}

// Filters (x - offset) with zero padding and adds offset back, block by block. The m original values before a
// block are kept aside before the block is written, so the output may overwrite the input.
void Convolve(const Kernel& kernel, const std::int16_t* input, std::int16_t* output, int n, int offset) {
  // Weights beyond the last sample only ever meet the padding, which adds nothing; the buffers hold kMaxHalfWidth.
  const int m = std::clamp(std::min(kernel.halfWidth, n - 1), 0, kMaxHalfWidth);
  alignas(32) double work[kBlock + 2 * kMaxHalfWidth];
  alignas(32) double sums[kBlock];
  double history[kMaxHalfWidth];
  std::fill(history, history + m, 0.0);
  for (int first = 0; first < n; first += kBlock) {
    const int length = std::min(kBlock, n - first);
    // work[j] holds x[first - m + j] - offset, 0 outside the samples
    std::copy(history, history + m, work);
    const int present = std::min(length + m, n - first);
    for (int t = 0; t < present; ++t) work[m + t] = input[first + t] - offset;
    std::fill(work + m + present, work + m + length + m, 0.0);
    std::copy(work + length, work + length + m, history);
    ConvolveBlock(kernel.weights.data(), m, work + m, length, sums);
    for (int t = 0; t < length; ++t) output[first + t] = ToSample(std::trunc(sums[t]) + offset);
  }
}

}  // namespace

int GaussianHalfWidth(double fc) {
  if (!(fc > 0.0)) return 0;
  return LimitedHalfWidth(Sigma(fc));
}

int GaussianFilter(double fc, const std::int16_t* input, std::int16_t* output, int n) {
  Kernel kernel;
  MakeKernel(fc, kernel);
  if (n <= 0) return kernel.halfWidth;
  if (kernel.halfWidth == 0) {
    if (input != output) std::memmove(output, input, static_cast<std::size_t>(n) * sizeof(std::int16_t));
    return 0;
  }
  Convolve(kernel, input, output, n, 0);
  return kernel.halfWidth;
}

void FilterAroundMean(double fc, std::int16_t* samples, int n) {
  if (n <= 0) return;
  Kernel kernel;
  MakeKernel(fc, kernel);
  if (kernel.halfWidth == 0) return;
  long long sum = 0;
  for (int i = 0; i < n; ++i) sum += samples[i];
  const int mean = static_cast<int>(sum / n);
  // A kernel that reaches past both ends of the sweep from every sample leaves only the sweep's mean (the
  // limited kernel would give a moving average of its own width instead).
  if (RealHalfWidth(Sigma(fc)) >= n) {
    std::fill(samples, samples + n, static_cast<std::int16_t>(mean));
    return;
  }
  Convolve(kernel, samples, samples, n, mean);
}
