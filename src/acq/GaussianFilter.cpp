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
  const int m = std::min(static_cast<int>(4.0 * sigma), kMaxHalfWidth);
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

// Filters (x - offset) with zero padding and adds offset back. The m original values before position i are
// kept in a ring, so the output may overwrite the input.
void Convolve(const Kernel& kernel, const std::int16_t* input, std::int16_t* output, int n, int offset) {
  const int m = kernel.halfWidth;
  const double* a = kernel.weights.data();
  std::array<double, kMaxHalfWidth + 1> ring;  // ring[i % (m + 1)] holds x[i] - offset for the past m points
  const int ringSize = m + 1;
  int slot = 0;  // slot of position i
  for (int i = 0; i < n; ++i) {
    const double centre = input[i] - offset;
    double sum = a[0] * centre;
    const bool interior = i >= m && i + m < n;
    if (interior) {
      int past = slot;
      for (int k = 1; k <= m; ++k) {
        past = past == 0 ? ringSize - 1 : past - 1;
        sum += a[k] * (ring[past] + (input[i + k] - offset));
      }
    } else {
      int past = slot;
      for (int k = 1; k <= m; ++k) {
        past = past == 0 ? ringSize - 1 : past - 1;
        const double before = i - k >= 0 ? ring[past] : 0.0;
        const double after = i + k < n ? input[i + k] - offset : 0.0;
        sum += a[k] * (before + after);
      }
    }
    ring[slot] = centre;
    slot = slot + 1 == ringSize ? 0 : slot + 1;
    output[i] = ToSample(std::trunc(sum) + offset);
  }
}

}  // namespace

int GaussianHalfWidth(double fc) {
  if (!(fc > 0.0)) return 0;
  const double sigma = Sigma(fc);
  if (sigma < 0.61) return 1;
  return std::min(static_cast<int>(4.0 * sigma), kMaxHalfWidth);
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
  Convolve(kernel, samples, samples, n, mean);
}
