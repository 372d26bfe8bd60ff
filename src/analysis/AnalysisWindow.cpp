/*
 * Narrows a segment to its percentage window and reduces the samples to extremes and means. Of()
 * yields the window and the tail behind it, and Measure() runs both through SumsOf, which picks
 * the Accumulate variant for the layout and sign. Sums stay exact integers until the one division
 * at the end.
 */
#include "analysis/AnalysisWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Sums {
  // The limits start inverted, so the first sample replaces both; an empty range returns them
  // unchanged.
  int min = 32767;
  int max = -32768;
  long long sum = 0;
};

// The loops run on the recording thread between sweeps: one pass per layout and sign, nothing else inside.
template <bool Negated, bool Contiguous>
void Accumulate(const std::int16_t* first, std::ptrdiff_t stride, int count, Sums& sums) {
  int low = sums.min;
  int high = sums.max;
  long long sum = 0;
  for (int i = 0; i < count; ++i) {
    int value = first[Contiguous ? i : i * stride];
    // The cast back to 16 bits keeps -32768 negative, in step with ChannelSamples::operator[].
    if constexpr (Negated) value = static_cast<std::int16_t>(-value);
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
  }
  sums.min = low;
  sums.max = high;
  sums.sum += sum;
}

Sums SumsOf(const ChannelSamples& samples, int from, int count) {
  Sums sums;
  if (count <= 0) return sums;
  const std::int16_t* first = samples.first + static_cast<std::ptrdiff_t>(from) * samples.stride;
  const std::ptrdiff_t stride = samples.stride;
  if (stride == 1) {
    if (samples.negated)
      Accumulate<true, true>(first, stride, count, sums);
    else
      Accumulate<false, true>(first, stride, count, sums);
  } else if (samples.negated) {
    Accumulate<true, false>(first, stride, count, sums);
  } else {
    Accumulate<false, false>(first, stride, count, sums);
  }
  return sums;
}

int TruncatedPercentOf(int points, double percent) { return static_cast<int>(std::trunc(points * percent / 100.0)); }

}  // namespace

AnalysisWindow::Percent AnalysisWindow::Percent::Limited(double start, double end) {
  Percent percent;
  // std::clamp would let a NaN through, and converting it to int later is undefined, so it becomes
  // the full range's end instead.
  percent.start = std::isnan(start) ? 0.0 : std::clamp(start, 0.0, 100.0);
  percent.end = std::isnan(end) ? 100.0 : std::clamp(end, 0.0, 100.0);
  // A start of 80 with an end of 40 becomes 20.
  if (percent.start > percent.end) percent.start = percent.end / 2.0;
  return percent;
}

SampleRange SampleRange::Limited(SampleRange range, int points) {
  // Even with no points the result is 0 .. 0, so Points() is at least 1 and Measure can divide by
  // it.
  const int last = std::clamp(range.last, 0, std::max(points - 1, 0));
  return {std::clamp(range.first, 0, last), last};
}

AnalysisWindow AnalysisWindow::Of(SampleRange segment, int points, const Percent& percent) {
  AnalysisWindow result;
  result.window = SampleRange::Limited(segment, points);
  const auto [first, last] = result.window;
  result.tailFirst = last;
  const int n = last - first + 1;
  if (n < kSmallestNarrowed) return result;
  // An end of 100 % would reach one point beyond the segment.
  const int narrowedLast = std::min(first + TruncatedPercentOf(n, percent.end), last);
  // For a segment 0 .. 99 with 10 and 90 percent, the window is 10 .. 90 and the tail starts at 91
  // with 8 points, 91 .. 98. Capping the start at narrowedLast keeps the window from being empty.
  const int narrowedFirst = std::min(first + TruncatedPercentOf(n, percent.start), narrowedLast);
  result.window = {narrowedFirst, narrowedLast};
  result.tailFirst = narrowedLast + 1;
  result.tailPoints = std::max(0, last - result.tailFirst);
  return result;
}

WindowStatistics WindowStatistics::Measure(const ChannelSamples& samples, const AnalysisWindow& window) {
  WindowStatistics statistics;
  const int points = window.window.Points();
  const Sums sums = SumsOf(samples, window.window.first, points);
  statistics.min = sums.min;
  statistics.max = sums.max;
  statistics.mean = static_cast<double>(sums.sum) / points;
  if (window.tailPoints > 0) {
    const Sums tail = SumsOf(samples, window.tailFirst, window.tailPoints);
    statistics.tailMean = static_cast<double>(tail.sum) / window.tailPoints;
  }
  return statistics;
}

double TruncatedMean(const ChannelSamples& samples, int first, int last) {
  const Sums sums = SumsOf(samples, first, last - first);
  // An empty range has the sum 0 and is divided by 1, giving 0.
  return std::trunc(static_cast<double>(sums.sum) / std::max(last - first, 1));
}
