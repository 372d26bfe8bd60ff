/*
 * Computes sweeps on one worker thread that is fed through a single request slot. Start waits for
 * the sweep before, resets the published state, stores the request under the mutex and wakes the
 * worker. Work takes the request and calls Run, which prepares the simulator and then checks,
 * stores and publishes one sample after the other. busy_ spans the time from hand-over to the end
 * of Run, and Join waits for it to fall.
 */
#include "simcell/SimulationJob.h"

#include <chrono>
#include <new>
#include <utility>

#include "model/ModelKinetics.h"
#include "simcell/SweepValueWatch.h"

namespace {

void RelaxProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

SimulationJob::SimulationJob(MarkovSimulator& simulator) : simulator_(simulator) {}

SimulationJob::~SimulationJob() {
  // The stop request ends a sweep in progress at its next sample, so the join below does not wait
  // for the whole sweep. quit_ is set under the mutex so that the worker cannot miss the wake
  // between testing its condition and going to sleep.
  RequestStop();
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SimulationJob::Join() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return !busy_; });
}

bool SimulationJob::Resize(std::int32_t sampleCount) {
  Join();
  if (sampleCount < 0) return false;
  // The old arrays are freed before the new ones are requested, so both sets never take memory
  // together. Capacity and count are zero meanwhile: after a failed allocation Start computes
  // nothing, and the next Resize to a positive count allocates again.
  if (sampleCount > capacity_) {
    stimulus_.reset();
    current_.reset();
    voltage_.reset();
    membraneCurrent_.reset();
    capacity_ = 0;
    sampleCount_ = 0;
    const auto size = static_cast<std::size_t>(sampleCount);
    stimulus_.reset(new (std::nothrow) double[size]);
    current_.reset(new (std::nothrow) double[size]);
    voltage_.reset(new (std::nothrow) double[size]);
    membraneCurrent_.reset(new (std::nothrow) double[size]);
    if (!stimulus_ || !current_ || !voltage_ || !membraneCurrent_) return false;
    capacity_ = sampleCount;
  }
  sampleCount_ = sampleCount;
  return true;
}

void SimulationJob::Start(const SweepRequest& request) {
  // The worker writes the fields reset below, and failureReason_ is a plain string, so they may be
  // touched only once it is idle.
  Join();
  computed_.store(0);
  prepared_ = false;
  failed_ = false;
  failureReason_.clear();
  integrationSteps_ = 0;
  unfinishedIntervals_ = 0;
  stop_ = false;
  if (sampleCount_ <= 0) return;
  // Raised before the hand-over: a short sweep could otherwise end and clear the flag before it is
  // set here, and the job would look busy for good.
  running_ = true;
  {
    std::lock_guard lock(mutex_);
    request_ = request;
    busy_ = true;
    // Set after request_ and inside the same lock. The spinning worker may see the flag early, but
    // it must take the mutex before it copies the request, and so copies a complete one.
    handedOver_ = true;
  }
  wake_.notify_one();
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void SimulationJob::Fail(std::string reason) {
  failureReason_ = std::move(reason);
  failed_ = true;
  running_ = false;
}

void SimulationJob::CountIntegration(std::int32_t i, const MarkovSimulator::SweepSettings& settings) {
  // Without the circuit the stochastic simulation integrates nothing, and the deterministic one starts from
  // the steady state.
  const bool integrated = settings.includeCircuit || (!settings.stochastic && i > 0);
  if (!integrated) return;
  const IntegrationJob& integration = simulator_.Integration();
  const Dop853::Statistics& statistics = integration.LastStatistics();
  // Relaxed order is enough because no other data is read on the strength of these counts; the
  // outputs are published by computed_.
  integrationSteps_.fetch_add(statistics.acceptedSteps + statistics.rejectedSteps, std::memory_order_relaxed);
  if (integration.LastOutcome() != Dop853::Outcome::Reached)
    unfinishedIntervals_.fetch_add(1, std::memory_order_relaxed);
}

void SimulationJob::Work() {
  for (;;) {
    // The next sweep of a series usually follows within a fraction of a millisecond. The worker keeps its
    // processor meanwhile: after a yield, a busy machine may give it back only milliseconds later.
    const auto until = std::chrono::steady_clock::now() + kLookForNext;
    while (!handedOver_.load() && !quit_.load() && std::chrono::steady_clock::now() < until) RelaxProcessor();
    SweepRequest request;
    {
      std::unique_lock lock(mutex_);
      // The condition is tested before sleeping, so a request noticed while spinning is taken at
      // once. When both flags are set, quitting wins and the request is dropped.
      wake_.wait(lock, [this] { return handedOver_.load() || quit_; });
      if (quit_) return;
      handedOver_ = false;
      request = request_;
    }
    Run(request);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    finished_.notify_all();
  }
}

void SimulationJob::Run(const SweepRequest& request) {
  const std::int32_t n = sampleCount_;
  ModelKinetics& kinetics = simulator_.Kinetics();
  SweepValueWatch watch(kinetics.GetModel(), request.settings, request.dtS, kinetics.Host());
  if (auto unusable = watch.BeforePreparation(request.holdingMv)) {
    Fail(std::move(*unusable));
    return;
  }
  if (!simulator_.PrepareSweep(stimulus_.get(), n, request.dtS, request.holdingMv, request.equilibrationS,
                               request.settings, &stop_)) {
    // A preparation that ends after a stop request is not counted as a failure.
    if (!stop_.load()) Fail({});
    running_ = false;
    return;
  }
  if (auto unusable = watch.AfterPreparation(request.holdingMv, simulator_.IntegratedVector())) {
    Fail(std::move(*unusable));
    return;
  }
  prepared_ = true;
  for (std::int32_t i = 0; i < n && !stop_.load(std::memory_order_relaxed); ++i) {
    const MarkovSimulator::SampleOutputs outputs = simulator_.ComputeSample(i);
    // A value that is no number stops the sweep before it is published as computed.
    if (auto unusable = watch.AfterSample(i, outputs, simulator_.IntegratedVector())) {
      Fail(std::move(*unusable));
      return;
    }
    CountIntegration(i, request.settings);
    current_[static_cast<std::size_t>(i)] = outputs.currentPa;
    voltage_[static_cast<std::size_t>(i)] = outputs.voltageMv;
    membraneCurrent_[static_cast<std::size_t>(i)] = outputs.membraneCurrentPa;
    // The release pairs with the acquire in Computed(): a reader that sees 1 also sees the three
    // outputs stored at index 0. This store must stay after them.
    computed_.store(i + 1, std::memory_order_release);
  }
  running_ = false;
}
