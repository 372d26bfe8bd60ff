#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "acq/AdDaBackend.h"
#include "acq/AdDaInterface.h"
#include "model/MarkovSimulator.h"
#include "settings/SettingsRecord.h"

class AcquisitionState;
class HostPort;
class SimulationJob;

// Interface kind 6, "Markov Model": a patch-clamp set-up simulated by the kinetic model. Each pulsed sweep
// is handed to a SimulationJob, whose worker computes the current of N channels (optionally seen through
// Rs, Cm and a leak) sample by sample; ScanProgress turns the finished samples into ADC counts as a real
// interface delivers them. Gap-free recording (refused with its own alert) and digital lines are not offered.
//
// Life cycle (the AdDaBackend contract): Open creates the job (stopping a running simulation), a sweep start
// prepares the stimulus and starts the worker, the acquisition thread polls, Stop ends the worker, Close
// destroys the job. The simulator (and through it the model) belongs to the application and must outlive
// this back-end; the model must not be edited while a sweep is simulated.
//
// Recorded channels, by position: 0 the channel (or amplifier) current, 1 the membrane voltage, 2 the
// membrane current, 3 the command voltage after smoothing; currents scaled by the series' ScaleFactor[0],
// voltages by ScaleFactor[1], so that a sample times its scale factor gives amperes or volts.
class SimulatedCellBackend : public AdDaBackend {
 public:
  static constexpr std::int32_t kDacRange = 2147483647;
  static constexpr InterfaceKind kKind = InterfaceKind::MarkovModel;
  static constexpr AdDaCapabilities kCapabilities{
      .adcRange = 32768,
      .adcVolts = 10.0,
      .dacVolts = 10.0,
      .minimumSampleIntervalMs = 1e-24,
      .dacCount = 4,
      .deviceName = "Markov Model",
      .adcSampleBytes = 2,
      .dacSampleBytes = 4,
      .operations = AdDaCapability::ThirtyTwoBitDac,
      .refusals = {{AdDaOperation::GapFreeSeveralChannels,
                    "Sorry. Gapfree in Markov not implemented. Try to use long pulses."}},
  };

  // The holding potential, the first segment's duration and the series being recorded are read from state;
  // settings gives the current settings set at every sweep start (null: the defaults).
  SimulatedCellBackend(HostPort& host, AdDaInterface& adda, MarkovSimulator& simulator, AcquisitionState& state,
                       AdDaInterface::SettingsSource settings);
  ~SimulatedCellBackend() override;

  // Creates the back-end and registers it as kind 6 with the layer; false when the layer refuses it.
  static bool Register(HostPort& host, AdDaInterface& adda, MarkovSimulator& simulator, AcquisitionState& state,
                       AdDaInterface::SettingsSource settings);

  // What a sweep takes from the settings: channels, Rs, Cm, leak, the two switches, tolerance and retries.
  static MarkovSimulator::SweepSettings SweepSettingsFrom(const SettingsRecord& settings);

  // --- 1. open, 6. close
  bool Open() override;
  void Close() override;

  // --- 2. configure: the other constants are in the record
  bool ErrorOccured() override { return false; }
  std::int32_t GetDACRange() override { return kDacRange; }

  // --- 3. start, 4. poll
  // 16-bit templates are not what this kind takes: refused.
  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) override;
  bool StimAndSampleSeveralChannels32(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                      double sampleIntervalS, std::span<std::int16_t> output,
                                      std::span<const std::int32_t> stimulus, std::span<std::int32_t> scratch) override;
  bool ScanProgress(std::int32_t& pointsAvailable) override;

  // --- 5. stop
  void Stop() override;

  // --- single values and digital lines: nothing to drive
  std::int16_t Read(int) override { return 0; }
  bool Write(int, std::int32_t) override { return true; }
  bool Write32(int, std::int32_t) override { return true; }

  bool IsOpen() const { return open_.load(); }
  bool Running() const { return running_.load(); }
  // The worker of the present sweep gave up before its last sample: the sweep will not complete. The first
  // poll after that shows why (unless the preparation's own alert did) and raises the break request, so that
  // the series ends with the sweeps recorded before.
  bool SimulationFailed() const;
  // Sweeps whose worker gave up since the back-end was created: a series that ended early because of one
  // was no success.
  int FailedSweeps() const { return failedSweeps_.load(); }
  // The conversion factors of the present sweep: counts per pA and counts per mV.
  double CurrentCountsPerPa() const { return countsPerPa_; }
  double VoltageCountsPerMv() const { return countsPerMv_; }

 private:
  void StopLocked();
  void Transfer(std::int32_t from, std::int32_t to);
  // A failed worker: its reason in the alert box, and the series broken off.
  void ReportFailure(const std::string& reason);
  // The progress line of a sweep that has been simulated for a while, when one is due; else empty.
  std::string DueProgressLine();

  HostPort& host_;
  AdDaInterface& adda_;
  MarkovSimulator& simulator_;
  AcquisitionState& state_;
  AdDaInterface::SettingsSource settings_;
  SettingsRecord defaults_;

  // Guards the job against a Stop or Close from another thread while a sweep is started or polled.
  mutable std::mutex mutex_;
  std::unique_ptr<SimulationJob> job_;
  std::atomic<bool> open_{false};
  std::atomic<bool> running_{false};
  std::atomic<int> failedSweeps_{0};

  // The present sweep (acquisition thread).
  int channels_ = 1;
  std::span<std::int16_t> output_;
  std::int32_t readPosition_ = 0;
  bool failureReported_ = false;
  double sweepStartS_ = 0.0;  // monotonic clock
  double lastProgressS_ = 0.0;
  double countsPerPa_ = 0.0;
  double countsPerMv_ = 0.0;
};
