#pragma once

#include <cstdint>
#include <string>

#include "base/HostPort.h"

class QrSeries;
class QrStimulation;
class Sweep;

// One completed (averaged) sweep, or one chunk of a gap-free recording, handed to the online analysis: per
// channel a block of `points` raw samples, channel c at samples + c * points; interleaved, point i of channel c
// at samples + i * channels + c. A gap-free chunk comes interleaved and without a sequence.
struct SweepAnalysisRequest {
  const QrStimulation* sequence = nullptr;
  SystemTime sweepStart;
  bool gapFree = false;
  bool interleaved = false;
  int points = 0;
  int channels = 0;
  const std::int16_t* samples = nullptr;
  double activeChannelScale = 1.0;
  double holdingMv = 0.0;
  double sampleIntervalS = 0.0;
  int sweepIndex = 0;
  double temperature = 0.0;
  // The recording mode the samples were recorded in (a stored series'); -1 for the settings' mode.
  int recordingMode = -1;
};

// What a pulsed series or a gap-free recording needs from the main frame. Every member is called on the acquisition
// thread while the series runs, so an implementation touches nothing that the user-interface thread changes unguarded.
// The defaults stand for a frame without front panel, motor controller, digital inputs or online analysis.
class PulsedSeriesFrame {
 public:
  virtual ~PulsedSeriesFrame() = default;

  // The holding potential in mV (the holding box of the main view).
  virtual double HoldingPotentialMv() { return 0.0; }
  // Fills the series template's header at the start of every series (readings, scale factors, time stamp).
  virtual void FillSeriesHeader(QrSeries& /*seriesTemplate*/) {}
  // Fills the front-panel readings of a sweep after its samples are copied.
  virtual void FillSweepReadings(Sweep& /*sweep*/) {}
  // The current value of the settings' Temperature descriptor.
  virtual double TemperatureReading() { return 0.0; }
  // The motor controller's position at the series start, micrometres.
  virtual float MotorPosition() { return 0.0f; }
  // A linked sequence (or a repeat) now runs: it becomes the current sequence of the stimulation list.
  virtual void SetCurrentSequenceIndex(int /*index*/) {}
  // Polled before every sweep (command triggers on the digital inputs).
  virtual void PollDigitalInputs() {}
  // The online analysis of a completed sweep or gap-free chunk; returns its summary line, empty for none.
  virtual std::string AnalyseSweep(const SweepAnalysisRequest& /*request*/) { return {}; }
};
