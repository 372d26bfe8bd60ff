#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class QrSeries;
class QrStimulation;

// The record through which the acquisition threads and the user interface cooperate. One instance lives
// in the application object from start-up to exit. Flags written by one side and polled by the other are
// atomics; only the two seal-test flags share a lock, and the two texts have a small lock of their own.
class AcquisitionState {
 public:
  static constexpr int kChannels = 16;

  // Seal-test flags, read and written under the lock.
  void SetPulsedSealTestRunning(bool running);
  void SetContinuousSealTestRunning(bool running);
  void ClearSealTestFlags();
  bool PulsedSealTestRunning() const;
  bool ContinuousSealTestRunning() const;
  bool AnySealTestRunning() const;

  // Message hand-over slot of the message window's worker path, and the comment typed during gap-free.
  void SetMessageSlot(std::string text);
  std::string TakeMessageSlot();
  void SetComment(std::string text);
  // Returns false when no comment is pending; otherwise takes it and lowers the comment flag.
  bool TakeComment(std::string& text);

  // Lowers the drawing positions of every channel (the start of every sweep).
  void ResetDrawingPositions();

  std::atomic<bool> gapFreeRunning{false};
  // The process-wide mark of a running pulsed series or pulsed seal test.
  std::atomic<bool> pulsedSeriesRunning{false};
  std::atomic<bool> breakRequest{false};
  std::atomic<bool> stopRequest{false};
  std::atomic<bool> waitElapsed{false};
  std::atomic<bool> hold{false};
  std::atomic<bool> holdingChanged{false};
  std::atomic<bool> clippingDetected{false};
  std::atomic<bool> shuttingDown{false};
  std::atomic<bool> interfaceError{false};
  std::atomic<bool> printDataSize{false};
  std::atomic<bool> commentPending{false};

  // Holding potential of the sweep being started (the leak holding for leak sweeps), mV.
  std::atomic<double> holdingForInterface{0.0};
  // Duration of segment 0 of the running sequence in sweep 1, s.
  std::atomic<double> firstSegmentDuration{0.0};
  // The signed DAC counts per mV the template of the sweep being started was built with (0: none yet).
  std::atomic<double> templateCountsPerMv{0.0};
  // Time played at holding before every pulse of the continuous seal test, s.
  std::atomic<double> extraSealTestTimeS{0.0};
  // The last baseline removed by the baseline subtraction (0 while it is off).
  std::atomic<double> baseline{0.0};

  // The sweep of the running sequence being recorded and which of the sweeps averaged into it, from 1 (for the
  // status line).
  std::atomic<std::int32_t> sweepNumber{0};
  std::atomic<std::int32_t> sweepOfAverage{0};
  std::atomic<std::int32_t> averageCount{1};
  std::atomic<std::int32_t> averageProgress{0};

  // The main frame's series whose header is filled at every series start.
  std::atomic<QrSeries*> seriesTemplate{nullptr};

  std::array<std::atomic<bool>, kChannels> clearRequest{};
  std::array<std::atomic<std::int32_t>, kChannels> lastAvailable{};
  std::array<std::atomic<std::int32_t>, kChannels> firstNotDrawn{};
  std::atomic<std::int32_t> pointsOfSweep{0};
  std::atomic<std::int32_t> maximumPoints{0};
  std::atomic<bool> drawingInProgress{false};

  // The sequence of the next (or running) pulsed series or seal test; an element of the stimulation list,
  // or the front panel's test-pulse sequence.
  std::atomic<QrStimulation*> sequenceToRun{nullptr};
  std::atomic<bool> dataModified{false};
  std::atomic<bool> fastSealTest{false};

 private:
  mutable std::mutex lock_;
  bool pulsedSealTestRunning_ = false;
  bool continuousSealTestRunning_ = false;

  std::mutex textLock_;
  std::string messageSlot_;
  std::string commentText_;
};
