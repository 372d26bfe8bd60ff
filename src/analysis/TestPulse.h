#pragma once

#include <array>
#include <memory>
#include <string>

class QrStimulation;
class SettingsRecord;

// The seal test's pulse (and the zap pulse): four segments around the holding potential. Unipolar ("Single"):
// D/3 at holding, D/6 and D/6 at holding + amplitude, D/3 at holding. Bipolar ("Double"): four quarters, the
// second at holding + amplitude and the third at holding - amplitude. D is at least 12 sample intervals.
class TestPulse {
 public:
  static constexpr int kSegments = 4;
  static constexpr int kShortestIntervals = 12;
  // A sweep count above 1 lets a fast seal test run several pulses per sequence pass.
  static constexpr int kFastSealTestSweeps = 29;

  // The settings' "Test Pulse" group: sample time in µs, duration in ms, amplitude in mV, pulse type.
  static TestPulse FromSettings(const SettingsRecord& settings);
  // The unipolar pulse of the zap amplitude lasting the zap duration, at the test pulse's sample interval.
  static TestPulse ZapFromSettings(const SettingsRecord& settings);

  enum class Chaining { Forever, Once };
  // The sequence that plays the pulse: levels relative to the holding potential, never stored, linked to itself
  // (played until broken) or to nothing.
  std::unique_ptr<QrStimulation> MakeSequence(const std::string& name, int sweeps, Chaining chaining) const;

  bool Bipolar() const { return bipolar_; }
  double AmplitudeMv() const { return amplitudeMv_; }
  double SampleIntervalMs() const { return sampleIntervalMs_; }
  double DurationMs() const { return durationMs_; }
  double SegmentMs(int segment) const { return segmentMs_[segment]; }
  // L1 .. L4: samples of segment 0 .. 3, as the stimulation counts them; 0 without a usable sample interval.
  int Length(int segment) const { return lengths_[segment]; }
  int Points() const;

 private:
  TestPulse(bool bipolar, double amplitudeMv, double sampleIntervalMs, double durationMs);

  bool bipolar_;
  double amplitudeMv_;
  double sampleIntervalMs_;
  double durationMs_;
  std::array<double, kSegments> segmentMs_{};
  std::array<int, kSegments> lengths_{};
};
