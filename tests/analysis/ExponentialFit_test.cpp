/*
 * Builds 16-bit sample series from sums of decaying exponentials with known amplitudes, then
 * checks that FitExponentialAmplitudes recovers those amplitudes when given the rates. Signal
 * generates the data for the tests. One test leaves only rounding error in the samples, the next
 * adds noise to check the reported residual, and the last passes unusable input and expects a
 * refusal.
 */
#include "analysis/ExponentialFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
std::vector<std::int16_t> Signal(const std::vector<double>& amplitudes, const std::vector<double>& rates, int n,
                                 double noise = 0.0) {
  std::vector<std::int16_t> samples(n);
  // The fixed seed gives the same noise on every run, so the tolerances cannot fail by chance.
  unsigned state = 12345;
  for (int i = 0; i < n; ++i) {
    double y = 0.0;
    for (std::size_t j = 0; j < rates.size(); ++j) y += amplitudes[j] * std::exp(-rates[j] * i);
    state = state * 1103515245u + 12345u;
    // Fifteen bits of the state are scaled to 0..1 and centred, so a noise of 200 adds between
    // -100 and 100.
    y += noise * ((static_cast<double>(state >> 16 & 0x7fff) / 32767.0) - 0.5);
    // The sum has to stay within -32768..32767 to survive the cast, which limits the amplitudes a
    // new case may use.
    samples[i] = static_cast<std::int16_t>(std::lround(y));
  }
  return samples;
}
}  // namespace

TEST(ExponentialFit, RecoversKnownAmplitudes) {
  struct Case {
    std::vector<double> amplitudes;
    std::vector<double> rates;
    int n;
    double tolerance;
  };
  const Case cases[] = {
      {{8000.0, 3000.0}, {0.05, 0.005}, 2000, 2.0},
      {{-5000.0, 12000.0, 150.0}, {0.2, 0.02, 0.0}, 1500, 2.0},
      {{20000.0}, {0.0}, 10, 0.5},
      {{10000.0}, {0.01}, 1, 0.5},
  };
  for (const auto& c : cases) {
    const auto samples = Signal(c.amplitudes, c.rates, c.n);
    std::vector<double> fitted(c.rates.size(), 0.0);
    double residual = -1.0;
    ASSERT_TRUE(FitExponentialAmplitudes(samples, c.rates, fitted, &residual));
    for (std::size_t j = 0; j < c.amplitudes.size(); ++j) {
      EXPECT_NEAR(fitted[j], c.amplitudes[j], c.tolerance) << "term " << j << " of " << c.amplitudes.size();
    }
    // Rounding to integers leaves at most 0.25 per sample squared.
    EXPECT_GE(residual, 0.0);
    // The true amplitudes already meet this bound and a least-squares optimum cannot be worse; for
    // n = 2000 the limit is 501.
    EXPECT_LE(residual, 0.25 * c.n + 1.0);
  }
}

TEST(ExponentialFit, ResidualMeasuresTheMisfit) {
  const auto samples = Signal({6000.0, 2000.0}, {0.1, 0.01}, 1000, 200.0);
  std::vector<double> fitted(2);
  double residual = 0.0;
  ASSERT_TRUE(FitExponentialAmplitudes(samples, std::vector<double>{0.1, 0.01}, fitted, &residual));
  // Uniform noise of width 200 has variance 200^2 / 12.
  EXPECT_NEAR(residual / 1000.0, 200.0 * 200.0 / 12.0, 600.0);
  EXPECT_NEAR(fitted[0], 6000.0, 40.0);
  EXPECT_NEAR(fitted[1], 2000.0, 20.0);
}

TEST(ExponentialFit, RefusesWhatCannotBeFitted) {
  const auto samples = Signal({100.0}, {0.1}, 100);
  const std::vector<double> tooMany(kMaxExponentialTerms + 1, 0.1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<std::int16_t> samples;
    std::vector<double> rates;
  };
  // At sample 0 every exponential equals 1, so a single sample fixes only the sum of two
  // amplitudes.
  const Case cases[] = {
      {"no terms", samples, {}},
      {"too many terms", samples, tooMany},
      {"no samples", {}, {0.1}},
      {"equal rates make the normal matrix singular", samples, {0.1, 0.1}},
      {"a single sample cannot fix two terms", {5}, {0.0, 0.5}},
      {"not a number", samples, {nan, 0.1}},
  };
  for (const auto& c : cases) {
    // The extra element keeps fitted[0] valid when there are no rates, and the 42s reveal any
    // write made before a refusal.
    std::vector<double> fitted(c.rates.size() + 1, 42.0);
    double residual = 42.0;
    EXPECT_FALSE(FitExponentialAmplitudes(c.samples, c.rates, fitted, &residual)) << c.what;
    EXPECT_EQ(fitted[0], 42.0) << c.what;
    EXPECT_EQ(residual, 42.0) << c.what;
  }
}
