#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "acq/AdDaBackend.h"
#include "acq/AdDaCapabilities.h"
#include "acq/InterfaceKind.h"
#include "acq/OfflineEmulation.h"

class HostPort;
class SettingsRecord;

// The one object through which all interface traffic goes. It knows the kind in use, forwards each operation
// to that kind's registered back-end as the kind's capabilities record allows, answers the constants of the
// kinds table the record fixes, and emulates acquisition itself for the offline kind and whenever it has not
// been initialised. A kind nobody registered is unknown to it.
//
// Threads: the user-interface thread initialises, closes, reads, writes and sets digital lines; the pulsed
// thread starts and polls sweeps; the gap-free thread starts, reads and stops gap-free sampling; the user
// interface may break either. At most one acquisition runs at a time (the callers guarantee it).
// Messages go through the host: message lines (worker-safe) and alerts, which some operations show from an
// acquisition thread, so the host's Alert must tolerate being called from one.
class AdDaInterface {
 public:
  static constexpr int kDigitalLineStates = 64;
  using LineStates = std::array<std::int32_t, kDigitalLineStates>;
  // The current settings set, read at each start of an acquisition; null means the defaults.
  using SettingsSource = std::function<const SettingsRecord*()>;

  AdDaInterface(HostPort& host, std::atomic<bool>& clippingDetected);
  ~AdDaInterface();
  AdDaInterface(const AdDaInterface&) = delete;
  AdDaInterface& operator=(const AdDaInterface&) = delete;

  // At start-up, before Initialize; see AdDaBackend.h. Refused (false) for kind 0, for a kind outside the
  // profile's numbers, without a back-end, or once that kind is open.
  bool RegisterBackend(InterfaceKind kind, const AdDaCapabilities& capabilities, std::unique_ptr<AdDaBackend> backend);
  AdDaBackend* Backend(InterfaceKind kind) const;
  // The record the kind was registered with; null for kind 0 and for a kind without back-end.
  const AdDaCapabilities* Capabilities(InterfaceKind kind) const;
  // Whether the kind in use provides the operation (the offline kind provides none of them).
  bool Provides(AdDaCapability capability) const;
  void SetSettingsSource(SettingsSource source);

  // --- life cycle
  // Once per process: a later call answers true and changes nothing.
  bool Initialize(int kind);
  void Close();
  bool GetDeviceName(std::string& name);
  bool IsInitialized() const { return initialized_.load(); }
  InterfaceKind GetInterfaceKind() const { return kind_.load(); }
  std::int32_t GetADCSampleBytes() const { return adcSampleBytes_.load(); }
  std::int32_t GetDACSampleBytes() const { return dacSampleBytes_.load(); }
  std::int32_t DigitalLineCount() const { return digitalLineCount_.load(); }
  bool ErrorOccured();
  void ReinitializeItc();

  // --- the kinds table; these do not look at the initialised flag
  std::int32_t GetADCRange();
  std::int32_t GetDACRange();
  double GetADCVoltageRange();
  double GetDAVoltageCRange();
  double GetMinimumSampleIntervalInMilliseconds();
  std::int32_t NDac();

  // --- single values
  std::int16_t read(int adcInput);
  // read, raising the clipping-detected flag for a reading of -32767 unless noClippingCheck.
  std::int16_t ReadWithClippingCheck(int adcInput, bool noClippingCheck);
  bool write(int dacOutput, std::int32_t value);
  // The entry for 32-bit raw values (a DAC sample width of 4), served by kinds with ThirtyTwoBitDac only.
  bool write32(int dacOutput, std::int32_t value);

  // --- pulsed sweeps
  // channels inputs sampled into output (point i of channel j at i * channels + j) while the stimulus plays.
  // Buffers too small for the point count, or counts out of range, are refused with a message line.
  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch);
  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int32_t> stimulus, std::span<std::int32_t> scratch);
  bool ScanProgress(std::int32_t& pointsAvailable);
  // ScanProgress followed by the clipping check of the points that arrived since the previous poll.
  bool ScanProgressWithClippingCheck(std::int32_t& pointsAvailable);
  void BreakStimAndSample();

  // --- gap-free sampling
  bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                              double sampleIntervalS);
  // Copies the points sampled since the previous call (never more than destination holds), then checks them.
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered);
  void StopGapFreeScan();
  bool EnsureGapFreeBuffer(std::int64_t samples);
  void FreeGapFreeBuffer();
  std::int64_t GapFreeBufferCapacity() const { return emulation_.GapFreeCapacity(); }
  bool OfflineGapFreeRunning() const { return emulation_.GapFreeRunning(); }

  // --- continuous seal test (kinds with ContinuousSealTest)
  bool ContinuousSealTestSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                         std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch,
                                         int points, double sampleIntervalS);
  bool ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                  std::int32_t& pointsDelivered, int extraPoints, bool& newPulse);
  void BreakContinuousSealTestProgress();

  // --- digital lines
  bool SetDigIOLow(int line);
  bool SetDigIOHigh(int line);
  bool SetState(std::uint64_t mask, int lineCount);
  bool SetState(std::uint64_t mask) { return SetState(mask, kDigitalLineStates); }
  bool DoSetDigIO(std::uint16_t word);
  std::uint16_t DigitalOutputWord() const;
  void ReadDigitalInput(LineStates& lines);
  std::int32_t LineState(int line) const;
  // Monitored digital inputs overwrite what is remembered of an output line (0 low, other values high).
  void OverwriteLineState(int line, std::int32_t state);

 private:
  struct Registration {
    AdDaCapabilities capabilities;
    std::unique_ptr<AdDaBackend> backend;
  };

  bool Offline() const;
  // The registration of the kind in use; null for the offline kind.
  const Registration* Current() const;
  AdDaBackend* CurrentBackend() const;
  bool InitializeRegisteredKind(InterfaceKind kind, const Registration& registration);
  // A refused operation shows the kind's alert; true when it did.
  bool Refused(AdDaOperation operation);
  // A constant of the kinds table: the record's, else the back-end's; offline is the offline kind's value.
  template <class Value>
  Value KindsTableValue(AdDaOperation operation, std::optional<Value> AdDaCapabilities::*constant,
                        Value (AdDaBackend::*ask)(), Value offline);
  bool DacOutputValid(int dacOutput);
  // The checks and bookkeeping every sweep start shares; false (with its message) when it is not started.
  bool PrepareSweep(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                    std::span<std::int16_t> output, std::size_t stimulusSize);
  void CopyClippingCheckFromSettings();
  void CheckClipping(const std::int16_t* samples, std::int64_t count);
  bool SetDigitalLine(int line, bool high);

  HostPort& host_;
  std::atomic<bool>& clippingDetected_;
  SettingsSource settingsSource_;
  std::array<Registration, kInterfaceKindCount> registrations_;
  OfflineEmulation emulation_;

  std::atomic<bool> initialized_{false};
  std::atomic<InterfaceKind> kind_{InterfaceKind::Offline};
  std::atomic<std::int32_t> digitalLineCount_{0};
  std::atomic<std::int32_t> adcSampleBytes_{2};
  std::atomic<std::int32_t> dacSampleBytes_{2};
  std::array<std::atomic<std::int32_t>, kDigitalLineStates> lineStates_{};
  std::atomic<bool> clippingCheck_{true};

  // the running sweep, for the clipping check (pulsed thread only)
  int sweepChannels_ = 1;
  std::int32_t sweepPoints_ = 0;
  std::span<std::int16_t> sweepOutput_;
  std::int32_t pointsChecked_ = 0;
  int gapFreeChannels_ = 1;
  int sealTestChannels_ = 1;
};
