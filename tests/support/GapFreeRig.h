#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "PulsedSeriesRig.h"
#include "acq/GapFreeControl.h"

// Point i of channel j of the counting back-end's stream.
inline std::int16_t CounterSample(std::int64_t point, int channels, int channel) {
  return static_cast<std::int16_t>(point * channels + channel);
}

// A gap-free back-end whose samples are a running counter over the interleaved stream: it has sampled every point
// whose time has come on the host's clock and hands out all those not yet delivered, as many as fit. It logs the
// values written to the DACs, and reports an error once when told to.
class CountingBackend : public AdDaBackend {
 public:
  explicit CountingBackend(HostPort& host, double minimumIntervalMs)
      : host_(host), minimumIntervalMs_(minimumIntervalMs) {}

  std::atomic<bool> failNextErrorCheck{false};
  std::atomic<bool> refuseStart{false};

  std::int64_t Delivered() const { return delivered_.load(); }
  int Stops() const { return stops_.load(); }
  std::vector<std::pair<int, std::int32_t>> Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

  bool Open() override { return true; }
  void Close() override {}
  std::int32_t NDac() override { return 4; }
  double GetMinimumSampleIntervalInMilliseconds() override { return minimumIntervalMs_; }
  bool StimAndSampleSeveralChannels(int, std::span<const std::int16_t>, int, int, double, std::span<std::int16_t>,
                                    std::span<const std::int16_t>, std::span<std::int16_t>) override {
    return false;
  }
  bool ScanProgress(std::int32_t&) override { return false; }
  void Stop() override {
    ++stops_;
    running_ = false;
  }
  std::int16_t Read(int) override { return 0; }
  bool Write(int dacOutput, std::int32_t value) override {
    std::lock_guard lock(mutex_);
    writes_.emplace_back(dacOutput, value);
    return true;
  }
  bool ErrorOccured() override { return failNextErrorCheck.exchange(false); }

  bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t>, int, double sampleIntervalS) override {
    if (refuseStart) return false;
    channels_ = channels;
    intervalS_ = sampleIntervalS;
    startS_ = host_.MonotonicSeconds();
    delivered_ = 0;
    running_ = true;
    return true;
  }
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) override {
    pointsDelivered = 0;
    if (!running_) return;
    const auto sampled = static_cast<std::int64_t>(std::floor((host_.MonotonicSeconds() - startS_) / intervalS_));
    const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / channels_;
    const std::int64_t from = delivered_.load();
    const std::int64_t count = std::clamp<std::int64_t>(sampled - from, 0, fitting);
    for (std::int64_t i = 0; i < count; ++i)
      for (int j = 0; j < channels_; ++j) destination[i * channels_ + j] = CounterSample(from + i, channels_, j);
    delivered_ = from + count;
    pointsDelivered = static_cast<std::int32_t>(count);
  }

 private:
  HostPort& host_;
  double minimumIntervalMs_;
  int channels_ = 1;
  double intervalS_ = 1e-4;
  double startS_ = 0.0;
  std::atomic<bool> running_{false};
  std::atomic<std::int64_t> delivered_{0};
  std::atomic<int> stops_{0};
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::int32_t>> writes_;
};

// The pulsed-series rig with the gap-free control of its recording rig, and steps of the clock while it records.
class GapFreeRig : public PulsedSeriesRig {
 public:
  ~GapFreeRig() {
    host.Release();
    gapFree.Shutdown([this] { host.PumpMessages(); });
  }

  // The counting back-end as an ITC-16 (a back-end with gap-free sampling), with the given minimum interval.
  CountingBackend& UseCountingBackend(double minimumIntervalMs = 0.005) {
    auto owned = std::make_unique<CountingBackend>(host, minimumIntervalMs);
    CountingBackend& reference = *owned;
    adda.RegisterBackend(InterfaceKind::Itc16, CapabilitiesOf(InterfaceKind::Itc16), std::move(owned));
    adda.Initialize(static_cast<int>(InterfaceKind::Itc16));
    counting = &reference;
    return reference;
  }

  bool Start() { return gapFree.StartRecording() == GapFreeControl::StartResult::kStarted; }

  // Steps the clock by stepMs until `until` holds or the recording has ended; false when that took longer than
  // maxSimulatedMs of the clock or the worker stopped reacting.
  bool RunUntil(const std::function<bool()>& until, double maxSimulatedMs, double stepMs = 1.0) {
    const double limit = host.NowMs() + maxSimulatedMs;
    while (gapFree.Recording() && !(until && until())) {
      if (host.NowMs() > limit) return false;
      if (!host.Step(stepMs, [this] { return !gapFree.Recording(); })) return false;
    }
    return true;
  }
  // Steps the clock for ms while the recording runs.
  void RunFor(double ms, double stepMs = 1.0) {
    const double until = host.NowMs() + ms;
    RunUntil([&] { return host.NowMs() >= until; }, ms + stepMs, stepMs);
  }
  // Until the recording has ended and its thread is reaped.
  bool RunUntilEnd(double maxSimulatedMs = 60000.0, double stepMs = 1.0) {
    if (!RunUntil({}, maxSimulatedMs, stepMs)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gapFree.Reap()) {
      host.PumpMessages();
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    host.PumpMessages();
    return true;
  }
  // Stop (after the next complete chunk) at the clock's time ms from now.
  bool StopAt(double ms, double stepMs = 1.0) {
    RunFor(ms, stepMs);
    state.stopRequest = true;
    return RunUntilEnd(60000.0, stepMs);
  }

  const QrSeries* Series(int index = 0) const { return currentFile ? currentFile->SeriesAt(index) : nullptr; }

  CountingBackend* counting = nullptr;
  GapFreeControl& gapFree = rig.GapFree();
};

// Every sample of channel `channel` of the series, chunk after chunk.
inline std::vector<std::int16_t> JoinedSamples(const QrSeries& series, int channel = 0) {
  std::vector<std::int16_t> joined;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    joined.insert(joined.end(), sweep->data[channel].begin(), sweep->data[channel].end());
  return joined;
}
