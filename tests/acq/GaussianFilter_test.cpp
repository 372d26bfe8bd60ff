#include "acq/GaussianFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

std::vector<std::int16_t> Impulse(int n, int at, std::int16_t height) {
  std::vector<std::int16_t> samples(n, 0);
  samples[at] = height;
  return samples;
}

// Amplitude of the component at `frequency` (cycles per sample) over [first, last).
double Amplitude(const std::vector<std::int16_t>& samples, double frequency, int first, int last) {
  // Projects the samples on a cosine and a sine, so the phase of the component does not matter.
  // The factor 2 / (last - first) turns the length of that projection into an amplitude, nearly
  // exact when the range spans many cycles.
  double cosine = 0.0, sine = 0.0;
  for (int i = first; i < last; ++i) {
    const double phase = 2.0 * std::numbers::pi * frequency * i;
    cosine += samples[i] * std::cos(phase);
    sine += samples[i] * std::sin(phase);
  }
  return 2.0 * std::hypot(cosine, sine) / (last - first);
}

}  // namespace

TEST(GaussianFilter, SmallSigmaUsesThreeTermKernel) {
  const double fc = 0.5;  // sigma = 0.265
  const double sigma = 0.1325 / fc;
  // The outer weight is a1 = 0.265 * 0.265 / 2 = 0.0351 and the centre keeps 1 - 2 * a1 = 0.9298.
  // An impulse of 10000 therefore leaves 9297 at its place and 351 on either side, truncated
  // rather than rounded.
  const double a1 = sigma * sigma / 2.0;
  EXPECT_EQ(GaussianHalfWidth(fc), 1);
  auto samples = Impulse(9, 4, 10000);
  std::vector<std::int16_t> out(9);
  EXPECT_EQ(GaussianFilter(fc, samples.data(), out.data(), 9), 1);
  EXPECT_EQ(out[4], static_cast<std::int16_t>(std::trunc((1.0 - 2.0 * a1) * 10000)));
  EXPECT_EQ(out[3], static_cast<std::int16_t>(std::trunc(a1 * 10000)));
  EXPECT_EQ(out[5], out[3]);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[6], 0);
}

TEST(GaussianFilter, LargeSigmaKernelIsANormalisedGaussian) {
  const double fc = 0.01;  // sigma = 13.25
  const double sigma = 0.1325 / fc;
  const int m = GaussianHalfWidth(fc);
  // Four sigma: 4 * 13.25 = 53.
  EXPECT_EQ(m, 53);
  const int n = 301, centre = 150;
  auto samples = Impulse(n, centre, 30000);
  std::vector<std::int16_t> out(n);
  GaussianFilter(fc, samples.data(), out.data(), n);
  double norm = 1.0;
  // The centre weighs 1 and each k > 0 occurs on both sides, hence the factor 2. Dividing by this
  // sum gives the kernel unit area, so the impulse's total height is kept apart from truncation.
  for (int k = 1; k <= m; ++k) norm += 2.0 * std::exp(-k * k / (2.0 * sigma * sigma));
  long long total = 0;
  for (int i = 0; i < n; ++i) {
    const int k = std::abs(i - centre);
    const double expected = k <= m ? 30000.0 * std::exp(-k * k / (2.0 * sigma * sigma)) / norm : 0.0;
    EXPECT_NEAR(out[i], expected, 1.0) << "at " << i;
    total += out[i];
  }
  EXPECT_NEAR(static_cast<double>(total), 30000.0, 2.0 * m + 1);  // each point truncates by less than 1
}

TEST(GaussianFilter, HalfWidthLimitsAndNoFilter) {
  // Four sigma would be 53000 here, so the half width stops at its limit of 999. A cut-off of zero
  // or below means no filtering and gives 0.
  EXPECT_EQ(GaussianHalfWidth(1e-5), 999);
  EXPECT_EQ(GaussianHalfWidth(0.0), 0);
  EXPECT_EQ(GaussianHalfWidth(-1.0), 0);
  // Includes both 16-bit extremes, which must come through the unfiltered copy unchanged.
  std::vector<std::int16_t> samples{1, -2, 3, 32767, -32768};
  std::vector<std::int16_t> out(samples.size());
  EXPECT_EQ(GaussianFilter(0.0, samples.data(), out.data(), 5), 0);
  EXPECT_EQ(out, samples);
}

TEST(GaussianFilter, InPlaceEqualsOutOfPlace) {
  std::vector<std::int16_t> signal(2000);
  unsigned state = 12345;
  for (auto& sample : signal) {
    // Unsigned arithmetic wraps, so the fixed seed yields the same full-range noise on every run.
    state = state * 1103515245u + 12345u;
    sample = static_cast<std::int16_t>((state >> 8) & 0xffff);
  }
  // The cut-offs run from the three-term kernel to the limited half width of 999, and the lengths
  // include some far shorter than the kernel. In-place filtering must not read a sample that it
  // has already overwritten.
  for (double fc : {0.5, 0.3, 0.2, 0.05, 0.003, 1e-5}) {
    for (int n : {1, 5, 137, 2000}) {
      std::vector<std::int16_t> out(n);
      GaussianFilter(fc, signal.data(), out.data(), n);
      std::vector<std::int16_t> inPlace(signal.begin(), signal.begin() + n);
      GaussianFilter(fc, inPlace.data(), inPlace.data(), n);
      EXPECT_EQ(inPlace, out) << "fc " << fc << " n " << n;
    }
  }
}

// A Gaussian filter of standard deviation sigma (samples) passes a sine of frequency f (cycles per sample)
// with the gain exp(-(2 pi f sigma)^2 / 2): -3 dB at the cut-off.
TEST(GaussianFilter, AttenuatesSinesAsAGaussian) {
  const double fc = 0.02;
  const double sigma = 0.1325 / fc;
  // Leaves out the points whose kernel reaches past either end, where zero padding would distort
  // the gain.
  const int n = 4000, margin = GaussianHalfWidth(fc) + 1;
  for (double ratio : {0.25, 0.5, 1.0, 1.5, 2.0}) {
    const double f = fc * ratio;
    std::vector<std::int16_t> samples(n);
    for (int i = 0; i < n; ++i)
      samples[i] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * f * i)));
    std::vector<std::int16_t> out(n);
    GaussianFilter(fc, samples.data(), out.data(), n);
    const double gain = Amplitude(out, f, margin, n - margin) / Amplitude(samples, f, margin, n - margin);
    // At ratio 1 this gives 0.707, at ratio 2 it gives 0.25.
    const double expected = std::exp(-std::pow(2.0 * std::numbers::pi * f * sigma, 2) / 2.0);
    EXPECT_NEAR(gain, expected, 0.005) << "f/fc " << ratio;
  }
  EXPECT_NEAR(std::exp(-std::pow(2.0 * std::numbers::pi * 0.1325, 2) / 2.0), std::sqrt(0.5), 0.001);
}

TEST(GaussianFilter, AroundMeanPadsWithTheMean) {
  std::vector<std::int16_t> level(200, 5000);
  std::vector<std::int16_t> zeroPadded(200);
  GaussianFilter(0.02, level.data(), zeroPadded.data(), 200);
  // At the first point little more than half of the kernel's weight lies on real samples, about 53
  // percent, giving roughly 2650 of 5000.
  EXPECT_LT(zeroPadded.front(), 3000);  // the edge is pulled toward the zero padding
  FilterAroundMean(0.02, level.data(), 200);
  for (auto sample : level) EXPECT_EQ(sample, 5000);
}

TEST(GaussianFilter, AroundMeanDoesNotWrapFarFromTheMean) {
  // Samples far below a high mean differ from it by more than 16 bits can hold.
  std::vector<std::int16_t> samples(1000, 32000);
  // The mean is (900 * 32000 - 100 * 32000) / 1000 = 25600, so the low samples deviate by -57600,
  // outside the 16-bit range.
  for (int i = 900; i < 1000; ++i) samples[i] = -32000;
  FilterAroundMean(0.05, samples.data(), 1000);
  const int m = GaussianHalfWidth(0.05);
  // Stays where the kernel lies wholly inside the data. A downward step smoothed by positive
  // weights can only fall or stay level, so a rise would betray a wrapped value.
  for (int i = m + 1; i < 1000 - m; ++i) EXPECT_LE(samples[i], samples[i - 1]) << "at " << i;
  for (auto sample : samples) {
    EXPECT_LE(sample, 32000);
    EXPECT_GE(sample, -32000);
  }
  EXPECT_EQ(samples[500], 32000);
  EXPECT_LT(samples[960], -31900);
}

// The filter frequency comes from a settings file: a tiny positive one (1e-6 Hz at 0.1 ms sampling) asks for a
// kernel of billions of points. The kernel stays within its buffer, and a filter wider than the sweep leaves
// the mean of the sweep.
TEST(GaussianFilter, FilterWiderThanTheSweepGivesTheMean) {
  struct Case {
    double fc;
    int n;
  };
  const double denormal = 5e-324;
  for (const Case& c : {Case{1e-6 * 0.1 / 1000.0, 300}, Case{1e-6 * 0.1 / 1000.0, 5000}, Case{denormal, 40},
                        Case{1e-5, 2500}, Case{0.01, 50}, Case{0.3, 1}}) {
    std::vector<std::int16_t> samples(c.n);
    for (int i = 0; i < c.n; ++i) samples[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
    long long sum = 0;
    for (auto sample : samples) sum += sample;
    const auto mean = static_cast<std::int16_t>(sum / c.n);
    FilterAroundMean(c.fc, samples.data(), c.n);
    for (int i = 0; i < c.n; ++i) ASSERT_EQ(samples[i], mean) << "fc " << c.fc << " n " << c.n << " at " << i;
  }
  EXPECT_EQ(GaussianHalfWidth(1e-10), 999);
  EXPECT_EQ(GaussianHalfWidth(denormal), 999);

  // Zero padding: the same kernel, bounded by the buffer and the data, spreads the samples out to almost nothing.
  std::vector<std::int16_t> level(300, 20000);
  std::vector<std::int16_t> out(300, 1);
  EXPECT_EQ(GaussianFilter(1e-10, level.data(), out.data(), 300), 999);
  for (auto sample : out) EXPECT_EQ(sample, 3001);  // 300 of the 1999 equal weights see the level
}

// Narrower than the sweep, the filter keeps its shape: only the points within reach of the kernel move.
TEST(GaussianFilter, FilterNarrowerThanTheSweepIsNotTheMean) {
  std::vector<std::int16_t> step(400, 0);
  for (int i = 200; i < 400; ++i) step[i] = 10000;
  FilterAroundMean(0.01, step.data(), 400);  // half-width 53
  EXPECT_EQ(step[100], 0);
  EXPECT_EQ(step[300], 10000);
  EXPECT_GT(step[200], 0);
  EXPECT_LT(step[200], 10000);
}
