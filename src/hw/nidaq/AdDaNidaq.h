#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"
#include "hw/nidaq/NidaqLibrary.h"
#include "hw/nidaq/SampleClock.h"

class AdDaInterface;

// Interface kind 1: a National Instruments board (device 1) under the traditional NI-DAQ driver library.
//
// A sweep arms a hardware-timed scan of the inputs and a waveform generation on one output; both start together
// on the falling edge of digital line 0, which the user wires to the board's PFI0 input. Gap-free recording
// scans into a double buffer of the back-end's own. Digital output lines 0..7 are port 0, 8..15 port 1; lines
// 1..7 of port 0 are also read as inputs. Failures record their text with the error flag (ErrorOccured); a
// library that cannot be loaded fails the opening silently.
class AdDaNidaq : public VendorLibraryBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Nidaq;
  static constexpr AdDaCapabilities kCapabilities{
      .adcVolts = 10.0,
      .dacVolts = 10.0,
      .digitalOutputLines = 8,
      .operations = AdDaCapability::GapFree | AdDaCapability::DigitalInputs,
  };
  static constexpr const char* kLibraryEntry = "NidaqLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaq32.so";
  static constexpr std::int16_t kDevice = 1;
  // A waveform on a board that thins it is updated at most every this many 20 MHz ticks (200 us).
  static constexpr std::uint16_t kThinnedUpdateTicks = 4000;

  explicit AdDaNidaq(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 1 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

  // --- open, close
  bool Open() override;
  void Close() override;
  bool Opened() const { return opened_; }
  // The bound driver while the board is open, for the interface test; nullptr otherwise.
  const NidaqLibrary* Library() const { return opened_ ? &nidaq_ : nullptr; }

  // --- configure
  std::string GetDeviceName() override { return productName_; }
  std::int16_t DeviceCode() const { return deviceCode_; }
  std::int32_t GetADCRange() override { return 32768; }
  std::int32_t GetDACRange() override { return dacRange_; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / maximumRateHz_; }
  std::int32_t NDac() override { return 2; }
  bool ThinsWaveform() const { return thinWaveform_; }
  bool ErrorOccured() override { return errorFlag_.exchange(false); }
  // The text of the last failure.
  std::string ErrorText() const;

  // --- pulsed sweeps
  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) override;
  bool ScanProgress(std::int32_t& pointsAvailable) override;
  void Stop() override;

  // --- gap-free
  bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                              double sampleIntervalS) override;
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) override;
  // The points of one double-buffered block (half of it is delivered at a time).
  int GapFreeBlockPoints() const { return gapFreeBlock_; }

  // --- single values
  std::int16_t Read(int adcInput) override;
  bool Write(int dacOutput, std::int32_t value) override;
  bool SetDigIOLow(int line, std::uint16_t outputWord) override;
  bool SetDigIOHigh(int line, std::uint16_t outputWord) override;
  void ReadDigitalInput(std::array<std::int32_t, 64>& lines) override;

 protected:
  bool OpenDevice(const DynamicLibrary& library) override;

 private:
  void RecordError(const std::string& text);
  void ClearError();
  // Records text and stops the board when the status is a failure; true for success.
  bool Succeeded(NidaqLibrary::Status status, const char* text);
  // The same, also showing the text as an alert.
  bool SucceededOrAlert(NidaqLibrary::Status status, const char* text);
  bool ArmInputs(int channels, std::span<const std::int16_t> adcInputs, int points, std::int16_t timebase,
                 std::uint16_t count, std::span<std::int16_t> output);
  // The scan of several inputs (also of one, gap-free) into buffer, every clock period.
  // A sweep the board failed on: what it never delivered is zeroed, and the message window says why.
  void EndFailedSweep(std::int32_t& pointsAvailable);
  bool StartScan(int channels, std::span<const std::int16_t> adcInputs, std::span<std::int16_t> buffer,
                 const SampleClock& clock);
  bool SetDigitalLine(int line, bool high);

  NidaqLibrary nidaq_;
  bool opened_ = false;
  std::int16_t deviceCode_ = -1;
  std::string productName_ = "unknown device";
  std::int32_t dacRange_ = 32768;
  double maximumRateHz_ = 200000.0;
  bool thinWaveform_ = false;

  std::atomic<bool> errorFlag_{false};
  mutable std::mutex errorMutex_;
  std::string errorText_;

  int channels_ = 1;
  int gapFreeBlock_ = 1;
  bool gapFreeFailureReported_ = false;
  // The sweep's buffer and the points the board had put there at the last good check.
  std::span<std::int16_t> sweepOutput_;
  std::int32_t sweepPoints_ = 0;
  std::int32_t pointsRetrieved_ = 0;
  std::vector<std::int16_t> gapFreeBuffer_;
};
