#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "acq/AcquisitionContext.h"
#include "acq/WorkerThread.h"
#include "settings/SettingsRecord.h"

class QrStimulation;

// The continuous seal test on its own worker thread ("Cont seal"): the interface plays the test pulse over and over
// by itself while the thread collects pulse after pulse, draws each as it fills and hands every complete one to the
// front panel (1034). Extra time before the pulse is played at holding and never shown. A holding change and every
// max pulses + 1 pulses restart the train. It ends on Break, on Stop after the next complete pulse, or when the
// interface refuses the train. The object that starts it (ContinuousSealTestControl) joins it.
class ContinuousSealTestThread {
 public:
  static constexpr int kMaxChannels = 4;
  static constexpr int kPollPauseMs = 2;
  // Deliveries taken at most per poll.
  static constexpr int kDeliveriesPerPoll = 64;

  explicit ContinuousSealTestThread(const AcquisitionContext& context);
  ~ContinuousSealTestThread();  // joins
  ContinuousSealTestThread(const ContinuousSealTestThread&) = delete;
  ContinuousSealTestThread& operator=(const ContinuousSealTestThread&) = delete;

  // false when the thread could not be created.
  bool Start();
  // The seal test has ended (its end message may still be in delivery).
  bool SealTestEnded() const { return sealTestEnded_.load(); }
  bool Ended() const { return worker_.Ended(); }
  bool WaitForEnd(int timeoutMs) { return worker_.WaitForEnd(timeoutMs); }
  void Join() { worker_.Join(); }

 private:
  void Run();
  bool Refused();
  void PrepareSequence();
  void Restart();
  void Loop();
  void HoldingChanged();
  void ShiftSegmentVoltages(double byMv);
  // Takes one delivery of the interface; false when it delivered nothing.
  bool Collect();
  // Collects until the interface has nothing more, so that a poll late by a few milliseconds catches up.
  void CollectAll();
  void Append(const std::int16_t* samples, std::int32_t points);
  void FinishPulse();
  void DrawNew(bool filter);
  void DrawPulse();
  void StopContinuousSealTest();
  std::int32_t ShownPoints() const { return points_ - extraPoints_; }

  void Line(const std::string& text);
  void Send(int id);

  AcquisitionContext context_;
  HostPort& host_;
  AcquisitionState& state_;
  const SettingsRecord* settings_ = nullptr;
  SettingsRecord defaultSettings_;

  std::atomic<bool> sealTestEnded_{false};
  bool stopped_ = false;
  QrStimulation* sequence_ = nullptr;
  std::unique_ptr<QrStimulation> ownedSequence_;
  std::int32_t points_ = 0;
  std::int32_t extraPoints_ = 0;
  double holdingMv_ = 0.0;
  double previousHoldingMv_ = 0.0;
  double sampleIntervalMs_ = 0.0;
  int channels_ = 1;
  std::int32_t pulseCount_ = 0;
  int restartCounter_ = 0;
  bool pulseCounted_ = false;
  bool newData_ = false;
  std::int32_t fill_ = 0;       // points of the current pulse copied so far
  std::int32_t available_ = 0;  // points of it handed to the display
  std::int32_t copied_ = 0;     // points of it copied into the display buffers
  bool running_ = false;
  std::vector<std::int16_t> channelBlocks_;
  WorkerThread worker_;  // last: joined before the members it uses go
};
