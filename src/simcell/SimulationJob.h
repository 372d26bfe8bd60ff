#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "model/MarkovSimulator.h"

// One simulated sweep at a time, computed on a worker thread of its own as fast as the model allows: the
// caller fills the command voltage of every sample, starts the sweep, and reads the outputs of the samples
// counted by Computed() while the worker goes on. Units: s, mV, pA.
//
// Threads: one controlling thread sizes, fills and starts the job and reads its outputs; RequestStop may come
// from any thread. The worker writes the outputs of sample i before it publishes i + 1 as computed, so every
// sample below Computed() is complete. The worker is made at the first start and kept for the next sweeps
// (a new thread can wait milliseconds for a processor on a busy machine): after a sweep it looks for the next
// one for a moment before it sleeps. The job waits for the present sweep before it is resized or restarted,
// and joins the worker when destroyed.
class SimulationJob {
 public:
  // What one sweep needs besides the stimulus.
  struct SweepRequest {
    double dtS = 1e-4;
    double holdingMv = 0.0;
    double equilibrationS = 0.0;  // with the circuit: time at the holding potential before sample 0
    MarkovSimulator::SweepSettings settings;
  };

  explicit SimulationJob(MarkovSimulator& simulator);
  ~SimulationJob();
  SimulationJob(const SimulationJob&) = delete;
  SimulationJob& operator=(const SimulationJob&) = delete;

  // Waits for a running worker, then makes room for n samples: the arrays are re-allocated, their contents
  // dropped, only when n exceeds the capacity. false when n is negative or the memory cannot be had.
  bool Resize(std::int32_t sampleCount);
  std::int32_t SampleCount() const { return sampleCount_; }
  std::int32_t Capacity() const { return capacity_; }

  // The command voltage of every sample, mV; the controlling thread fills it before Start.
  double* Stimulus() { return stimulus_.get(); }
  const double* Stimulus() const { return stimulus_.get(); }

  // Starts the sweep of the present samples on the worker. Nothing is computed when n is 0.
  void Start(const SweepRequest& request);
  // Asks the worker to end at its next sample (or interval of the equilibration); does not wait.
  void RequestStop() { stop_.store(true); }
  bool StopRequested() const { return stop_.load(); }
  // Waits until the worker has finished the present sweep.
  void Join();

  // Samples finished so far (acquire: their outputs may be read).
  std::int32_t Computed() const { return computed_.load(std::memory_order_acquire); }
  // The worker has finished the preparation of this sweep.
  bool Prepared() const { return prepared_.load(); }
  // The worker is computing a sweep.
  bool Running() const { return running_.load(); }
  // The worker ended without being stopped before it produced every sample: the model could not be set to
  // the holding potential or a preparation failed (its alert has been shown), or the model gave a value the
  // simulation cannot go on with (FailureReason says which, where and when).
  bool Failed() const { return failed_.load(); }
  // Empty when the preparation's own alert said it; read only once Failed() holds.
  const std::string& FailureReason() const { return failureReason_; }
  // Integration steps (accepted and rejected) of the samples computed so far, and the sample intervals the
  // integrator could not finish (retry limit or step bound: their values stayed as before them).
  std::int64_t IntegrationSteps() const { return integrationSteps_.load(std::memory_order_relaxed); }
  std::int32_t UnfinishedIntervals() const { return unfinishedIntervals_.load(std::memory_order_relaxed); }

  // Outputs of sample i < Computed(): channel current (amplifier current with the circuit), membrane
  // voltage (the command without the circuit) and membrane current.
  double CurrentPa(std::int32_t i) const { return current_[static_cast<std::size_t>(i)]; }
  double VoltageMv(std::int32_t i) const { return voltage_[static_cast<std::size_t>(i)]; }
  double MembraneCurrentPa(std::int32_t i) const { return membraneCurrent_[static_cast<std::size_t>(i)]; }

 private:
  // How long a worker that has finished a sweep looks for the next before it sleeps.
  static constexpr std::chrono::microseconds kLookForNext{2000};

  void Work();
  void Run(const SweepRequest& request);
  // Worker: ends the sweep as failed; the reason is written before the flag that publishes it.
  void Fail(std::string reason);
  // Worker: adds the integration of sample i to the counts (nothing for samples that integrate nothing).
  void CountIntegration(std::int32_t i, const MarkovSimulator::SweepSettings& settings);

  MarkovSimulator& simulator_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;      // a sweep to compute, or the end
  std::condition_variable finished_;  // the sweep is done
  SweepRequest request_;
  bool busy_ = false;  // a sweep has been handed over and is not done
  std::atomic<bool> quit_{false};
  std::atomic<bool> handedOver_{false};

  std::int32_t sampleCount_ = 0;
  std::int32_t capacity_ = 0;
  std::unique_ptr<double[]> stimulus_;
  std::unique_ptr<double[]> current_;
  std::unique_ptr<double[]> voltage_;
  std::unique_ptr<double[]> membraneCurrent_;

  // The count the poller reads while the worker advances it, apart from the flag the worker reads at every
  // sample, so that polling does not slow the worker down.
  alignas(64) std::atomic<std::int32_t> computed_{0};
  alignas(64) std::atomic<bool> stop_{false};
  std::atomic<bool> prepared_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> failed_{false};
  std::string failureReason_;
  std::atomic<std::int64_t> integrationSteps_{0};
  std::atomic<std::int32_t> unfinishedIntervals_{0};
};
