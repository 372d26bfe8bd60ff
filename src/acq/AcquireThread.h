#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "acq/AcquisitionContext.h"
#include "acq/WorkerThread.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

class QrSeries;
class QrStimulation;

// One pulsed series (or pulsed seal test) on its own worker thread: plays the sequence to run sweep after
// sweep with its leak sweeps, averages, draws through the view's messages, stores every (averaged) sweep, and
// follows repeats and linked sequences until they are exhausted, Stop after a complete average, or Break.
// The object that starts it (PulsedSeriesControl) joins it; the thread never outlives its context.
class AcquireThread {
 public:
  static constexpr int kMaxChannels = 4;

  explicit AcquireThread(const AcquisitionContext& context);
  ~AcquireThread();  // joins
  AcquireThread(const AcquireThread&) = delete;
  AcquireThread& operator=(const AcquireThread&) = delete;

  // false when the thread could not be created.
  bool Start();
  // The series has ended (its end messages may still be in delivery).
  bool SeriesEnded() const { return seriesEnded_.load(); }
  // The thread function has returned; Join then does not block.
  bool Ended() const { return worker_.Ended(); }
  // Waits up to timeoutMs of real time for the thread function to return.
  bool WaitForEnd(int timeoutMs) { return worker_.WaitForEnd(timeoutMs); }
  void Join() { worker_.Join(); }

 private:
  void RunSeries();
  void MainLoop();
  void AnnounceSeries();
  bool PrepareSweep();
  bool BuildTemplates();
  bool StartSweep();
  void PollSweep();
  void Accumulate(bool leakSweep);
  void FinishAverage();
  void DrawProgress(std::int32_t available);
  void DrawFinal();
  bool StoreSweep();
  void ScheduleNext();
  void EndSeries();
  void SaveAfterSeries();
  void StartWait(double seconds, bool checked);
  void StartWaitUntil(double deadlineS, bool checked, double nowS);
  void StartIntervalWait(double intervalS);
  void StartWaitTimer(double seconds);
  // The deadline of the pending wait has passed (it is then marked elapsed).
  bool WaitOver(double nowS);
  // One pass of the waiting loop: sliceMs, or less when the deadline comes sooner.
  void SleepWhileWaiting(double nowS, int sliceMs);
  void AdvanceCounters();

  void Line(const std::string& text);
  void Send(int id);
  double FilterCutoff() const;
  int SequenceIndexInList(const QrStimulation* sequence) const;

  AcquisitionContext context_;
  HostPort& host_;
  AcquisitionState& state_;
  const SettingsRecord* settings_ = nullptr;
  SettingsRecord defaultSettings_;

  std::atomic<bool> seriesEnded_{false};

  bool sealTest_ = false;
  QrStimulation* sequence_ = nullptr;
  int sequenceIndex_ = -1;
  int sweepIndex_ = 0;
  int leakIndex_ = 0;
  int repeatIndex_ = 0;
  int averageIndex_ = 0;
  int averageCount_ = 1;
  int channels_ = 1;
  int points_ = 0;
  double holdingMv_ = 0.0;
  double sampleIntervalS_ = 0.0;
  double activeChannelScale_ = 1.0;
  double templateCountsPerMv_ = 0.0;
  SystemTime sweepStartTime_{};
  double sweepStartS_ = 0.0;
  double waitDeadlineS_ = 0.0;  // monotonic clock
  bool leaksOn_ = false;
  bool leaksFirst_ = false;
  bool leakPhase_ = false;
  bool templateVaries_ = false;
  bool templatesPending_ = false;
  bool preparePending_ = false;
  bool seriesStartPending_ = false;
  bool newSeries_ = false;
  bool timedWait_ = false;
  bool onTime_ = false;
  bool waitPending_ = false;
  bool sweepRunning_ = false;
  bool averageComplete_ = false;
  bool sequenceDone_ = false;
  QrStimulation* nextSequence_ = nullptr;
  int nextIndex_ = -1;
  bool nextIsRepeat_ = false;
  bool pauseBetweenPolls_ = false;
  bool drawPending_ = false;
  std::array<std::int32_t, kMaxChannels> drawPosition_{};
  QrSeries* storeSeries_ = nullptr;
  bool storedSinceSave_ = false;  // sweeps added to the current data file since message 1046
  WorkerThread worker_;           // last: joined before the members it uses go
};
