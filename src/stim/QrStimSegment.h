#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/ListObject.h"

class HostPort;
class QrStimulation;

// One piece of a stimulation protocol: a level, ramp, sine or sampled wave lasting a given time,
// which may change its level and duration from sweep to sweep. Voltages in mV, durations in ms;
// sweep numbers k count from 1.
class QrStimSegment : public ListObject<QrStimSegment> {
 public:
  enum SegmentClass : std::int32_t { kConstant = 0, kRamp = 1, kSine = 4, kWave = 6 };

  struct VoltageBounds {
    double minimumMv;
    double maximumMv;
  };

  QrStimSegment() = default;
  explicit QrStimSegment(QrStimulation* owner) : owner(owner) {}
  // Copies every field including the owner; the copy has its own wave points and no links.
  QrStimSegment(const QrStimSegment&) = default;
  QrStimSegment& operator=(const QrStimSegment&) = default;

  void Reset();

  bool IsWave() const { return segmentClass == kWave; }
  bool IsSine() const { return segmentClass == kSine; }
  bool IsRamp() const { return segmentClass == kRamp; }
  int WavePointCount() const { return static_cast<int>(wavePoints.size()); }

  // The level in sweep k; vHoldMv is the holding potential, absolute the sequence's absolute-voltages flag.
  double GetVoltage(int k, double vHoldMv, bool absolute, HostPort& host) const;
  // The duration in sweep k; a WAVE segment lasts its point count times the sample interval.
  double Time(int k, double sampleIntervalMs, HostPort& host) const;
  // Stores the duration a WAVE segment has at this sample interval (after its points changed).
  void UpdateWaveDuration(double sampleIntervalMs);
  // The range of levels over sweeps 1 .. sweeps, for drawing.
  VoltageBounds MinMaxVolt(int sweeps, double vHoldMv, bool absolute, HostPort& host) const;

  bool DurationVaries() const;
  bool ChangesPerSweep() const;

  // --- stored fields (stimulation record order differs: see StimulationRecord)
  std::int32_t segmentClass = kConstant;  // any value other than the four kinds behaves as CONSTANT
  std::int32_t atHolding = 0;             // not 0: the level is the holding potential
  double voltageMv = 0.0;                 // RAMP: the end level; SINE: the centre level
  double durationMs = 0.0;
  double vFactor = 1.0;  // per-sweep factor of the level; SINE: the amplitude in mV
  double deltaVMv = 0.0;
  double tFactor = 1.0;  // per-sweep factor of the duration; SINE: the frequency in Hz
  double deltaTMs = 0.0;
  std::array<std::int32_t, 4> reserved{};
  std::vector<double> wavePoints;  // WAVE: the command values in mV, one per sample

  QrStimulation* owner = nullptr;  // the sequence the segment was made for; not owned
};
