#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "acq/VendorLibraryBackend.h"
#include "hw/itc/ItcDeviceModel.h"
#include "hw/itc/ItcLibrary.h"

// The ITC-16 and ITC-18 back-ends (twins: AdDaItc16, AdDaItc18 give the model). The device cycles through a
// list of instruction words, one per tick, each sampling an ADC input into the input FIFO and taking a sample
// of the output FIFO for a DAC or the digital port. A pulsed sweep is a list of m words with the DAC on the
// first; its frames (m samples each way) are pre-filled into the output FIFO, topped up at every poll and read
// back from the input FIFO, the first five frames of every run being discarded. Gap-free recording samples
// without outputs; a single output write interrupts it, keeping the points already sampled for the next poll.
//
// Threads: the acquisition thread starts and polls, the user-interface thread reads, writes, sets the digital
// port and may stop. One lock serialises the device; boxes and alerts are shown after it is released, and the
// waits for an idle device sleep without it.
class ItcBackend : public VendorLibraryBackend {
 public:
  // Input samples of a single reading or write arrive within microseconds; a device that delivers none for this
  // long (real time) has failed.
  static constexpr double kSampleWaitLimitS = 1.0;
  void SetSampleWaitLimit(double seconds) { sampleWaitLimitS_ = seconds; }

  // --- 1. open (Open: the library, then Algorithm 7), 6. close
  void Close() override;
  std::string OpenFailure() const override;
  bool ReinitializeItc() override;
  bool Initialized() const { return initialized_.load(); }

  // --- 2. configure
  bool ErrorOccured() override { return errorFlag_.exchange(false); }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
  std::string LastErrorText() const;

  // --- 3. start, 4. poll, 5. stop
  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) override;
  bool ScanProgress(std::int32_t& pointsAvailable) override;
  bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                              double sampleIntervalS) override;
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) override;
  void Stop() override;

  // --- single values
  std::int16_t Read(int adcInput) override;
  bool Write(int dacOutput, std::int32_t value) override;
  bool SetDigIOLow(int line, std::uint16_t outputWord) override;
  bool SetDigIOHigh(int line, std::uint16_t outputWord) override;
  bool DoSetDigIO(std::uint16_t word) override;
  bool PulsedAcquisitionActive() override { return pulsedActive_.load(); }

 protected:
  ItcBackend(HostPort& host, const ItcDeviceModel& model, std::string profileEntry, std::string defaultLibrary);

  bool OpenDevice(const DynamicLibrary& library) override;

 private:
  using Lock = std::unique_lock<std::mutex>;
  struct Report {
    enum class Kind { kAlert, kNumberBox, kLine } kind;
    double value;
    std::string text;  // the alert, the number box's caption or the message line
  };
  // Holds the device lock for one operation and shows its reports once the lock is released.
  class Operation {
   public:
    explicit Operation(ItcBackend& backend);
    ~Operation();
    Lock& Held() { return lock_; }

   private:
    ItcBackend& backend_;
    Lock lock_;
  };

  // Everything below runs with the device lock held.
  bool InitializeDevice();
  void CloseDevice(bool reserved);
  void StopDevice();
  bool WaitForIdle(Lock& lock, const std::string& timeoutText);
  bool WaitForInputSamples(int count, const std::string& timeoutText);
  // A status other than 0 becomes the error text (the library's text for it); true for 0.
  bool Succeeded(int status);
  // Succeeded, and the first failure of a gap-free recording written to the message line.
  bool GapFreeSucceeded(int status);
  void SetError(const std::string& text);
  void Alert(const std::string& text) { reports_.push_back({Report::Kind::kAlert, 0.0, text}); }
  void NumberBox(double value, const std::string& caption) {
    reports_.push_back({Report::Kind::kNumberBox, value, caption});
  }
  void Line(const std::string& text) { reports_.push_back({Report::Kind::kLine, 0.0, text}); }

  int FramesOf(int samples, int channels) const { return samples >= 1 ? (samples - 1) / channels : 0; }
  // count frames of the stimulus (from frame `first`, or of its last value when first is past the end), through
  // the scratch buffer.
  bool WriteFrames(int first, int count);
  bool TopUpOutput();
  void ClearUnreadPoints();
  // The pulsed series asks for no errors: a sweep a fault ended says so on the message line.
  void ReportEndedSweep(const std::string& reason);
  bool StartGapFreeRun(Lock& lock);
  // Every complete frame waiting in the input FIFO goes behind the pending points.
  void DrainIntoPending();
  // The single-instruction run of a write: prepares the value, writes 5 samples (fewer when the FIFO has less
  // room), runs until as many samples came back, stops.
  bool RunSingleOutput(std::int32_t instruction, std::int16_t value, const std::string& timeoutText);
  bool RunSingleReading(int adcInput, std::int16_t& reading);

  const ItcDeviceModel& model_;
  ItcLibrary library_;
  mutable std::mutex mutex_;
  std::vector<Report> reports_;

  std::atomic<bool> initialized_{false};
  std::atomic<bool> errorFlag_{false};
  std::string lastError_;
  std::string openFailure_;
  std::atomic<bool> pulsedActive_{false};
  std::atomic<bool> gapFreeActive_{false};
  std::atomic<bool> busy_{false};
  bool overflowReported_ = false;
  bool gapFreeFailureReported_ = false;
  ItcLibrary::Handle handle_;
  std::vector<std::int16_t> scratch_;
  std::array<std::int16_t, 8> lastReadings_{};
  std::atomic<double> sampleWaitLimitS_{kSampleWaitLimitS};

  // the pulsed sweep
  int channels_ = 1;
  std::span<std::int16_t> output_;
  std::span<const std::int16_t> stimulus_;
  int points_ = 0;
  int written_ = 0;
  int read_ = 0;
  bool framesDiscarded_ = false;

  // gap-free recording and the points kept while it was interrupted
  int gapFreeChannels_ = 1;
  std::vector<std::int16_t> gapFreeInputs_;
  double gapFreeIntervalS_ = 0.0;
  std::vector<std::int16_t> pending_;
  std::size_t pendingSamples_ = 0;
};
