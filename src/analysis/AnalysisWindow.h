#pragma once

#include "analysis/ChannelSamples.h"

// A range of sample indices, both ends included.
struct SampleRange {
  int first = 0;
  int last = 0;
  int Points() const { return last - first + 1; }
  // Last limited to points - 1, first to last, neither below 0.
  static SampleRange Limited(SampleRange range, int points);
};

// The part of a segment the online analysis measures, and the points behind it up to the segment's last one
// (excluded), which the baseline-subtracting integral takes as its baseline.
struct AnalysisWindow {
  static constexpr int kSmallestNarrowed = 6;

  SampleRange window;
  int tailFirst = 0;
  int tailPoints = 0;

  // Start and end percent as the settings give them: each limited to 0 .. 100, a start above the end becoming
  // half the end.
  struct Percent {
    double start = 10.0;
    double end = 90.0;
    static Percent Limited(double start, double end);
  };

  // The segment's range limited to the sweep's points and, with more than five points, narrowed to the
  // percentages.
  static AnalysisWindow Of(SampleRange segment, int points, const Percent& percent);
};

// Minimum, maximum and mean of a window, and the mean of its tail (0 without one), in raw counts.
struct WindowStatistics {
  double min = 1e200;
  double max = -1e200;
  double mean = 0.0;
  double tailMean = 0.0;

  static WindowStatistics Measure(const ChannelSamples& samples, const AnalysisWindow& window);
};

// Mean of samples first .. last - 1 (over last - first, at least 1), truncated toward zero.
double TruncatedMean(const ChannelSamples& samples, int first, int last);
