/*
 * Turns the raw counts of one recorded test pulse into a baseline, a resistance, a noise figure,
 * and series resistance with capacitance. TestPulse supplies the segment lengths that place the
 * averaging windows, and MeanOf clips the windows it averages to the buffer. The transient is
 * evaluated in two stages: SimpleRsCm comes first, because ExtrapolatedRs starts its exponential
 * fit from that result. No state is kept between calls.
 */
#include "analysis/SealPulse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/RateMinimiser.h"
#include "analysis/TestPulse.h"

namespace SealPulse {

namespace {

// Given to equal plateaus in place of a division by zero.
constexpr double kOpenResistance = 1e9;
constexpr double kSkipBelowOneHertzS = 0.0002;
// A residual that never counts as a better fit.
constexpr double kNoFit = std::numeric_limits<double>::max();

// Mean of the second half of a segment of length, without its last sample.
int SecondHalfMean(std::span<const std::int16_t> samples, long long start, long long length) {
  // For a length of 12 this averages samples 6 to 10 of the segment. A length of 1 or 2 leaves no
  // samples, and the result is 0.
  return MeanOf(samples, start + length / 2, length - 1 - length / 2);
}

double Resistance(double amplitudeMv, double step) { return step != 0.0 ? amplitudeMv / step : kOpenResistance; }

std::array<long long, TestPulse::kSegments> Lengths(const TestPulse& pulse) {
  return {pulse.Length(0), pulse.Length(1), pulse.Length(2), pulse.Length(3)};
}

// Unlike SecondHalfMean this includes the last sample of the segment: with l2 = 12 it averages
// samples 6 to 11.
long long SteadyState(std::span<const std::int16_t> samples, long long l1, long long l2) {
  return MeanOf(samples, l1 + l2 / 2, l2 - l2 / 2);
}

bool Finite(double value) { return std::isfinite(value); }

// The amplitude A and offset C of A q^t + C (q = exp(-rate)) fitted by least squares to y, and the residual.
struct OffsetExponentialFit {
  std::span<const std::int16_t> y;
  double sumY = 0.0;
  double sumSquares = 0.0;

  // These sums do not depend on the rate, so they are taken once for all the rates tried. y is
  // only a view: the samples must outlive the fit.
  explicit OffsetExponentialFit(std::span<const std::int16_t> samples) : y(samples) {
    for (const std::int16_t value : y) {
      sumY += value;
      sumSquares += static_cast<double>(value) * value;
    }
  }

  // For a fixed rate the model is linear in A and C, so both follow from the normal equations and
  // only the rate has to be searched. Use the outputs only when the result is not kNoFit.
  double Residual(double rate, double& amplitude, double& offset) const {
    const double q = std::exp(-rate);
    double e = 1.0;
    double sumE = 0.0;
    double sumE2 = 0.0;
    double sumEY = 0.0;
    for (const std::int16_t value : y) {
      sumE += e;
      sumE2 += e * e;
      sumEY += e * value;
      e *= q;
    }
    const double n = static_cast<double>(y.size());
    const double determinant = n * sumE2 - sumE * sumE;
    // At rate 0 each e is 1, so ten samples give 10 * 10 - 10 * 10 = 0 and A cannot be told from
    // C. The negated comparison also rejects NaN.
    if (!(determinant > 1e-12 * n * sumE2) || !Finite(determinant)) return kNoFit;
    amplitude = (n * sumEY - sumE * sumY) / determinant;
    offset = (sumY - amplitude * sumE) / n;
    // At the least-squares solution the residual is y'y - (A sum(e y) + C sum(y)).
    const double residual = std::max(0.0, sumSquares - amplitude * sumEY - offset * sumY);
    return Finite(residual) && Finite(amplitude) && Finite(offset) ? residual : kNoFit;
  }
};

}  // namespace

int MeanOf(std::span<const std::int16_t> samples, long long first, long long count) {
  const long long size = static_cast<long long>(samples.size());
  const long long begin = std::clamp<long long>(first, 0, size);
  // Clamping to begin makes a window outside the buffer empty instead of reversed. With 100
  // samples, first 95 and count 10 average samples 95 to 99.
  const long long end = std::clamp<long long>(first + std::max<long long>(count, 0), begin, size);
  if (end <= begin) return 0;
  long long sum = 0;
  for (long long i = begin; i < end; ++i) sum += samples[static_cast<std::size_t>(i)];
  return static_cast<int>(sum / (end - begin));
}

Plateaus MeasurePlateaus(std::span<const std::int16_t> samples, const TestPulse& pulse) {
  const auto [l1, l2, l3, l4] = Lengths(pulse);
  const double amplitude = pulse.AmplitudeMv();
  if (pulse.Bipolar()) {
    const int p1 = SecondHalfMean(samples, l1, l2);
    const int p2 = SecondHalfMean(samples, l1 + l2, l3);
    return {(p1 + p2) / 2.0, Resistance(2.0 * amplitude, static_cast<double>(p1) - p2)};
  }
  const int b1 = SecondHalfMean(samples, 0, l1);
  // Segments 2 and 3 share one level in a unipolar pulse, so they are averaged as a single
  // segment.
  const int plateau = SecondHalfMean(samples, l1, l2 + l3);
  const int b2 = SecondHalfMean(samples, l1 + l2 + l3, l4);
  const double baseline = b2 / 2.0 + b1 / 2.0;
  return {baseline, Resistance(amplitude, plateau - baseline)};
}

double BaselineNoise(std::span<const std::int16_t> samples, const TestPulse& pulse) {
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(pulse.Length(0)), samples.size());
  if (count == 0) return 0.0;
  double sum = 0.0;
  double squares = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    sum += samples[i];
    squares += static_cast<double>(samples[i]) * samples[i];
  }
  const double mean = sum / static_cast<double>(count);
  // Rounding can push the variance of nearly constant samples just below 0; the floor keeps the
  // root from giving NaN.
  return std::sqrt(std::max(0.0, squares / static_cast<double>(count) - mean * mean));
}

RsCm SimpleRsCm(std::span<const std::int16_t> samples, const TestPulse& pulse, const Scaling& scaling) {
  const long long l1 = pulse.Length(0);
  const long long l2 = pulse.Length(1);
  const long long steady = SteadyState(samples, l1, l2);
  const long long half = std::min<long long>(l2 / 2, static_cast<long long>(samples.size()) - l1);
  long long charge = 0;
  long long peak = 0;
  for (long long i = 0; i < half; ++i) {
    const long long d = samples[static_cast<std::size_t>(l1 + i)] - steady;
    charge += d;
    // Magnitudes are compared but d is stored, so a transient of -50 replaces a peak of 30 and
    // keeps its sign.
    if (std::llabs(d) > std::llabs(peak)) peak = d;
  }
  const double stepV = pulse.AmplitudeMv() / 1000.0;
  const double w = scaling.ampsPerCount;
  return {scaling.sign * stepV / (static_cast<double>(peak) * w),
          static_cast<double>(charge) * w * (pulse.SampleIntervalMs() / 1000.0) * scaling.sign / stepV};
}

std::optional<Extrapolation> ExtrapolatedRs(std::span<const std::int16_t> samples, const TestPulse& pulse,
                                            const Scaling& scaling, const RsCm& simple, double bandwidthHz) {
  const double intervalS = pulse.SampleIntervalMs() / 1000.0;
  // The decay rate per sample: 10 MOhm and 20 pF give 200 µs, which at 20 µs per sample is 0.1.
  const double startRate = 1.0 / (simple.rsOhm * simple.cmF / intervalS);
  if (!(startRate > 0.0) || !Finite(startRate)) return std::nullopt;
  const long long l1 = pulse.Length(0);
  const long long l2 = pulse.Length(1);
  const double skipS = bandwidthHz >= 1.0 ? 1.0 / bandwidthHz : kSkipBelowOneHertzS;
  const double skipped = skipS / intervalS;
  const long long maximumSkip = (l1 + l2) / 4;
  // The comparison is made in double before the cast, as a huge quotient would not fit a long
  // long. A quotient of 2.5 below the maximum skips two samples.
  const long long skip = skipped < static_cast<double>(maximumSkip) ? static_cast<long long>(skipped) : maximumSkip;
  const long long first = l1 + skip;
  // Bipolar lengths of 30 and 30 end the window at sample 60, the end of segment 2. Unipolar
  // lengths of 40 and 20 end it at 70, inside segment 3, which holds the same level.
  const long long end = std::min<long long>(l1 + (l1 + l2) / 2, static_cast<long long>(samples.size()));
  // Rate, amplitude and offset are three unknowns, which fewer than three samples cannot fix.
  if (end - first < 3) return std::nullopt;
  const OffsetExponentialFit fit(
      samples.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)));

  // The evaluation with the smallest residual; a later one replaces it only when strictly smaller.
  double bestResidual = 1e300;
  double bestRate = startRate;
  double bestAmplitude = 0.0;
  double bestOffset = 0.0;
  const double start[] = {startRate};
  // The callback records the best point itself, so the amplitude and offset that belong to the
  // best rate are kept with it. A kNoFit residual is above the initial 1e300 and is never
  // recorded.
  RateMinimiser::Minimise(start, kRateEvaluations, [&](std::span<const double> point) {
    double amplitude = 0.0;
    double offset = 0.0;
    const double residual = fit.Residual(point[0], amplitude, offset);
    if (residual < bestResidual) {
      bestResidual = residual;
      bestRate = point[0];
      bestAmplitude = amplitude;
      bestOffset = offset;
    }
    return residual;
  });
  if (!(bestResidual < 1e300)) return std::nullopt;
  // Time 0 of the fit is the first sample used, so going back needs a positive exponent: a skip of
  // 5 goes back 2.5 samples.
  const double i0 = bestAmplitude * std::exp(bestRate * static_cast<double>(skip) / 2.0) + bestOffset;
  const double difference = (i0 - static_cast<double>(SteadyState(samples, l1, l2))) * scaling.ampsPerCount;
  if (difference == 0.0) return std::nullopt;
  const double rs = scaling.sign * (pulse.AmplitudeMv() / 1000.0) / difference;
  if (!Finite(rs)) return std::nullopt;
  return Extrapolation{rs, bestRate};
}

}  // namespace SealPulse
