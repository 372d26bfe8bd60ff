#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeHost.h"
#include "KindCapabilities.h"
#include "acq/AcquisitionState.h"
#include "acq/AdDaBackend.h"
#include "acq/AdDaInterface.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "acq/RecordingRig.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

// A fake host whose manual clock moves only when the test thread steps it, and only after the worker has looked
// at the clock (or gone to sleep on it) since the previous step. A worker's SleepMs and SleepUntil wait for the
// clock to reach their end. So a series runs in simulated time, deterministically to within one step, without real
// waiting.
class SteppedHost : public FakeHost {
 public:
  // The stepping thread's own look (a timer tick of the offline emulation) is no sign that the worker moved on.
  double MonotonicSeconds() override {
    if (std::this_thread::get_id() != stepper_.load()) {
      {
        std::lock_guard lock(stepMutex_);
        observed_ = true;
      }
      stepSignal_.notify_all();
    }
    return FakeHost::MonotonicSeconds();
  }

  void SleepMs(int milliseconds) override { SleepUntil(NowSeconds() + milliseconds / 1000.0); }

  void SleepUntil(double deadlineS) override {
    std::unique_lock lock(stepMutex_);
    if (released_) {
      lock.unlock();
      FakeHost::SleepUntil(deadlineS);
      return;
    }
    sleepUntilMs_ = deadlineS * 1000.0;
    sleeping_ = true;
    stepSignal_.notify_all();
    stepSignal_.wait_for(lock, std::chrono::seconds(20), [&] { return released_ || NowMs() >= sleepUntilMs_; });
    sleeping_ = false;
    observed_ = true;
  }

  // Test thread: waits (bounded, real time) until the worker has observed the clock or sleeps on it, or until
  // `quiet` holds, then advances the clock by ms (firing due timers) and delivers queued messages.
  bool Step(double ms, const std::function<bool()>& quiet) {
    stepper_ = std::this_thread::get_id();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      PumpMessages();
      {
        std::unique_lock lock(stepMutex_);
        if (observed_ || (sleeping_ && NowMs() < sleepUntilMs_)) {
          observed_ = false;
          break;
        }
        if (quiet && quiet()) break;
        if (std::chrono::steady_clock::now() > deadline) return false;
        stepSignal_.wait_for(lock, std::chrono::microseconds(200));
      }
    }
    AdvanceMs(ms);
    // Through the lock, so that a worker between its look at the clock and its wait cannot miss the step.
    { std::lock_guard lock(stepMutex_); }
    stepSignal_.notify_all();
    PumpMessages();
    return true;
  }

  // From now on SleepMs advances the clock itself, as the plain fake host does.
  void Release() {
    {
      std::lock_guard lock(stepMutex_);
      released_ = true;
    }
    stepSignal_.notify_all();
  }

  double NowMs() const { return NowSeconds() * 1000.0; }

  // Waits (bounded, real time) until the worker sleeps on the clock, so that it does nothing until the next step.
  bool WaitUntilSleeping() {
    std::unique_lock lock(stepMutex_);
    return stepSignal_.wait_for(lock, std::chrono::seconds(20), [&] { return sleeping_ && NowMs() < sleepUntilMs_; });
  }

 private:
  std::mutex stepMutex_;
  std::condition_variable stepSignal_;
  bool observed_ = false;
  bool sleeping_ = false;
  bool released_ = false;
  double sleepUntilMs_ = 0.0;
  std::atomic<std::thread::id> stepper_{};
};

// A back-end that behaves as the offline emulation (the stimulus recorded on even channels, negated on odd ones,
// for as long as the sweep would take) and logs every sweep it plays.
class LoggingBackend : public AdDaBackend {
 public:
  struct Played {
    double startMs;
    int channels;
    int points;
    int dacOutput;
    double sampleIntervalS;
    std::vector<std::int16_t> adcInputs;
    std::vector<std::int16_t> stimulus;
    double holdingForInterfaceMv;
  };

  LoggingBackend(SteppedHost& host, AcquisitionState& state) : host_(host), state_(state) {}

  // Added to every recorded sample of the n-th sweep played (from 0): n * offsetPerSweep.
  std::int16_t offsetPerSweep = 0;

  std::vector<Played> PlayedSweeps() const {
    std::lock_guard lock(mutex_);
    return played_;
  }
  int PlayedCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(played_.size());
  }
  int Stops() const { return stops_.load(); }

  bool Open() override { return true; }
  void Close() override {}
  std::int32_t NDac() override { return 4; }

  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t>) override {
    return Play(channels, adcInputs, dacOutput, points, sampleIntervalS, output, stimulus);
  }
  bool StimAndSampleSeveralChannels32(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                      double sampleIntervalS, std::span<std::int16_t> output,
                                      std::span<const std::int32_t> stimulus, std::span<std::int32_t>) override {
    return Play(channels, adcInputs, dacOutput, points, sampleIntervalS, output, stimulus);
  }

  bool ScanProgress(std::int32_t& pointsAvailable) override {
    const double elapsed = host_.MonotonicSeconds() - startS_;
    if (elapsed > durationS_) {
      pointsAvailable = points_;
      return false;
    }
    pointsAvailable = std::min(points_, static_cast<std::int32_t>(elapsed / durationS_ * points_));
    return true;
  }

  bool GapFreeSeveralChannels(int, std::span<const std::int16_t>, int, double) override { return false; }
  void ScanGapFreeProgress(std::span<std::int16_t>, std::int32_t& pointsDelivered) override { pointsDelivered = 0; }
  void Stop() override { ++stops_; }
  std::int16_t Read(int) override { return 0; }
  bool Write(int, std::int32_t) override { return true; }
  bool SetDigIOLow(int, std::uint16_t) override { return true; }
  bool SetDigIOHigh(int, std::uint16_t) override { return true; }

 private:
  template <typename Sample>
  bool Play(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points, double sampleIntervalS,
            std::span<std::int16_t> output, std::span<const Sample> stimulus) {
    const double now = host_.NowMs();
    std::lock_guard lock(mutex_);
    const int offset = offsetPerSweep * static_cast<int>(played_.size());
    std::vector<std::int16_t> played(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
      const auto value = static_cast<std::int16_t>(stimulus[i] + offset);
      played[i] = static_cast<std::int16_t>(stimulus[i]);
      for (int j = 0; j < channels; ++j)
        output[static_cast<std::size_t>(i) * channels + j] = static_cast<std::int16_t>(j % 2 == 0 ? value : -value);
    }
    played_.push_back({now, channels, points, dacOutput, sampleIntervalS,
                       std::vector<std::int16_t>(adcInputs.begin(), adcInputs.begin() + channels), std::move(played),
                       state_.holdingForInterface.load()});
    points_ = points;
    startS_ = host_.MonotonicSeconds();
    durationS_ = points * sampleIntervalS;
    return true;
  }

  SteppedHost& host_;
  AcquisitionState& state_;
  mutable std::mutex mutex_;
  std::vector<Played> played_;
  std::atomic<int> stops_{0};
  std::int32_t points_ = 0;
  double startS_ = 0.0;
  double durationS_ = 0.0;
};

// The main frame as the tests see it: a fixed holding potential and a log of what the series asked for.
class RecordingFrame : public PulsedSeriesFrame {
 public:
  double holdingMv = -80.0;
  int headersFilled = 0;
  int sweepsAnalysed = 0;
  int digitalPolls = 0;
  std::vector<int> currentIndices;
  bool writeAnalysisLines = false;
  // Sees every request while its samples are valid.
  std::function<void(const SweepAnalysisRequest&)> inspectAnalysis;

  double HoldingPotentialMv() override { return holdingMv; }
  void FillSeriesHeader(QrSeries& series) override {
    ++headersFilled;
    series.holdingPotentialMv = holdingMv;
    series.ScaleFactor[0] = 1e-12;
  }
  double TemperatureReading() override { return 21.5; }
  float MotorPosition() override { return 12.5f; }
  void SetCurrentSequenceIndex(int index) override { currentIndices.push_back(index); }
  void PollDigitalInputs() override { ++digitalPolls; }
  std::string AnalyseSweep(const SweepAnalysisRequest& request) override {
    ++sweepsAnalysed;
    if (inspectAnalysis) inspectAnalysis(request);
    return writeAnalysisLines ? "analysed " + std::to_string(request.sweepIndex) : std::string();
  }
};

// A sequence of CONSTANT segments (level mV, duration ms) with absolute voltages.
inline std::unique_ptr<QrStimulation> MakeSequence(const std::string& name,
                                                   const std::vector<std::pair<double, double>>& segments,
                                                   int sweeps = 1, double sweepIntervalS = 0.0,
                                                   double sampleIntervalMs = 0.1) {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = name;
  sequence->numberOfSweeps = sweeps;
  sequence->sweepIntervalS = sweepIntervalS;
  sequence->sampleIntervalMs = sampleIntervalMs;
  for (const auto& [levelMv, durationMs] : segments) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->voltageMv = levelMv;
    segment->durationMs = durationMs;
  }
  return sequence;
}

// Everything a pulsed series touches, wired as the main frame would, with the series control on top.
// One step of the stepped clock while a series runs.
inline constexpr double kStepMs = 1.0;

// Steps the stepped clock in 1 ms steps while running() holds, calling eachStep before every step, until nothing
// runs, reap() has joined every thread (an end message may start the next acquisition) and idle() holds. false
// when that took more than maxSimulatedMs, or the worker did not react in real time.
inline bool StepUntilEnded(SteppedHost& host, const std::function<bool()>& running, const std::function<bool()>& reap,
                           double maxSimulatedMs, const std::function<bool()>& idle = {},
                           const std::function<void()>& eachStep = {}) {
  const double until = host.NowMs() + maxSimulatedMs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (!running()) {
      host.PumpMessages();
      if (reap() && !running() && (!idle || idle())) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
      continue;
    }
    if (eachStep) eachStep();
    if (host.NowMs() > until) return false;
    if (!host.Step(kStepMs, [&running] { return !running(); })) return false;
  }
}

// The same for the series of `control`.
inline bool StepUntilSeriesEnds(SteppedHost& host, PulsedSeriesControl& control, double maxSimulatedMs,
                                const std::function<bool()>& idle = {}, const std::function<void()>& eachStep = {}) {
  return StepUntilEnded(
      host, [&control] { return control.SeriesRunning(); }, [&control] { return control.Reap(); }, maxSimulatedMs, idle,
      eachStep);
}

// Steps the stepped clock for ms while running() holds.
inline void StepWhileRunning(SteppedHost& host, const std::function<bool()>& running, double ms) {
  const double until = host.NowMs() + ms;
  while (host.NowMs() < until && running()) host.Step(kStepMs, [&running] { return !running(); });
}

// Steps the stepped clock for ms while `control` runs a series.
inline void StepWhileSeriesRuns(SteppedHost& host, PulsedSeriesControl& control, double ms) {
  StepWhileRunning(
      host, [&control] { return control.SeriesRunning(); }, ms);
}

// Everything a pulsed series touches, wired by the recording rig as the main frame's is, with the test's frame.
class PulsedSeriesRig {
 public:
  PulsedSeriesRig() {
    host.SetMessageHandler([this](int id, std::intptr_t) {
      if (id == kMsgAverageProgress) progress.push_back(state.averageProgress);
      if (onMessage) onMessage(id);
    });
  }
  ~PulsedSeriesRig() {
    host.Release();
    control.Shutdown([this] { host.PumpMessages(); });
  }

  // Drives the interface through the logging back-end, by default registered as an ITC-16 (32 DAC counts per mV);
  // as the simulated cell it takes 32-bit templates.
  LoggingBackend& UseLoggingBackend(InterfaceKind kind = InterfaceKind::Itc16) {
    auto owned = std::make_unique<LoggingBackend>(host, state);
    LoggingBackend& reference = *owned;
    adda.RegisterBackend(kind, CapabilitiesOf(kind), std::move(owned));
    adda.Initialize(static_cast<int>(kind));
    backend = &reference;
    return reference;
  }

  QrStimulation* Add(std::unique_ptr<QrStimulation> sequence) {
    QrStimulation* added = sequence.get();
    ListAppend(list, std::move(sequence));
    return added;
  }

  // Steps the clock until the series has ended and every thread is reaped; see StepUntilSeriesEnds.
  bool RunUntilEnd(double maxSimulatedMs = 120000.0, const std::function<void()>& eachStep = {}) {
    return StepUntilSeriesEnds(host, control, maxSimulatedMs, {}, eachStep);
  }

  // Steps the clock for ms, with the series running.
  void RunFor(double ms) { StepWhileSeriesRuns(host, control, ms); }

  bool Run(QrStimulation* sequence, double maxSimulatedMs = 120000.0) {
    return control.StartSeries(sequence) && RunUntilEnd(maxSimulatedMs);
  }

  int Count(const std::string& line) const {
    const auto lines = host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int CountSent(int id) const {
    const auto ids = host.SentIds();
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
  }

  SteppedHost host;
  SettingsRecord settings;
  RecordingFrame frame;
  std::atomic<std::int64_t> dataBytes{0};
  std::unique_ptr<DataFile> currentFile;
  std::unique_ptr<DataFile> unsavedFile;
  RecordingRig rig{host, [this] { return &settings; }, &frame};
  AcquisitionState& state = rig.State();
  AdDaInterface& adda = rig.Interface();
  WorkingBuffers& buffers = rig.Buffers();
  QrSeries& seriesTemplate = rig.SeriesTemplate();
  std::unique_ptr<QrStimulation>& list = rig.Stimulation().list;
  LoggingBackend* backend = nullptr;
  std::vector<int> progress;
  std::function<void(int)> onMessage;
  PulsedSeriesControl& control = ConnectedControl();

 private:
  PulsedSeriesControl& ConnectedControl() {
    rig.ConnectDataFiles(currentFile, unsavedFile, &dataBytes);
    return rig.Pulsed();
  }
};
