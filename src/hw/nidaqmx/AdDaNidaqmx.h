#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"
#include "hw/nidaqmx/NidaqmxDevice.h"
#include "hw/nidaqmx/NidaqmxLibrary.h"

class AdDaInterface;

// Interface kind 4: a National Instruments board under the NI-DAQmx driver library, the one kind with the
// continuous seal test. Every operation runs on short-lived driver tasks: a sample-clocked input task and an output
// task playing the stimulus, which a rising edge on digital line 0 (wired to the board's PFI0) starts together;
// tasks of their own for single readings, single DAC values and digital lines; and a regenerating output with a
// continuous input for the seal test. It answers every constant of the kinds table itself and checks DAC numbers
// itself.
//
// Threads: the acquisition thread starts, polls and stops; the user-interface thread may stop and makes the single
// operations in between. One lock keeps the driver calls apart; message lines are written after it is released,
// since a line waits for the user-interface thread.
class AdDaNidaqmx : public VendorLibraryBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Nidaqmx;
  static constexpr AdDaCapabilities kCapabilities{
      .digitalOutputLines = 8,
      .operations = AdDaCapability::GapFree | AdDaCapability::ContinuousSealTest | AdDaCapability::DigitalInputs |
                    AdDaCapability::ChecksDacOutputItself,
  };
  static constexpr const char* kLibraryEntry = "NidaqmxLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaqmx.so";
  static constexpr int kMaximumDevices = 21;

  struct DeviceEntry {
    std::string name;
    std::string productType;
  };
  // Chooses among several boards (at most kMaximumDevices); answers the index of the chosen one.
  using DeviceChooser = std::function<int(const std::vector<DeviceEntry>&)>;

  explicit AdDaNidaqmx(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}
  ~AdDaNidaqmx() override;

  // Registers a new one as kind 4 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

  // Without one, the first board is taken (the selection's first row).
  void SetDeviceChooser(DeviceChooser chooser) { chooser_ = std::move(chooser); }
  const NidaqmxDevice& Device() const { return device_; }

  void Close() override;
  std::string GetDeviceName() override { return device_.productType; }
  bool ErrorOccured() override { return error_.exchange(false); }
  std::int32_t GetADCRange() override { return device_.adcRange; }
  std::int32_t GetDACRange() override { return device_.dacRange; }
  double GetADCVoltageRange() override { return device_.adcVolts; }
  double GetDAVoltageCRange() override { return device_.dacVolts; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / device_.maximumAiRateHz; }
  std::int32_t NDac() override { return device_.hasAnalogOutput ? device_.analogOutputCount : 1000; }

  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) override;
  bool ScanProgress(std::int32_t& pointsAvailable) override;
  void Stop() override;

  bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                              double sampleIntervalS) override;
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) override;

  bool ContinuousSealTestSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                         std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch,
                                         int points, double sampleIntervalS) override;
  bool ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                  std::int32_t& pointsDelivered, int extraPoints, bool& newPulse, int sealTestOption1,
                                  int sealTestOption2) override;

  std::int16_t Read(int adcInput) override;
  bool Write(int dacOutput, std::int32_t value) override;
  bool SetDigIOLow(int line, std::uint16_t outputWord) override;
  bool SetDigIOHigh(int line, std::uint16_t outputWord) override;
  void ReadDigitalInput(std::array<std::int32_t, 64>& lines) override;

 protected:
  bool OpenDevice(const DynamicLibrary& library) override;
  void ReportMissingLibrary(const std::string& reason) override;

 private:
  using TaskHandle = nidaqmx::TaskHandle;
  // The lock for one operation; the lines it gathered are written once it is released.
  class Session {
   public:
    explicit Session(AdDaNidaqmx& backend);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

   private:
    AdDaNidaqmx& backend_;
    std::unique_lock<std::mutex> lock_;
  };

  // A task of the back-end, 0 when absent.
  enum Task { kSweepInput, kSweepOutput, kGapFreeInput, kSealTestInput, kSealTestOutput, kAcquisitionTasks };

  // --- opening
  bool EnumerateDevices();
  void QueryDevice();
  void CreateDigitalInputTask();
  // --- the pieces of a start
  bool OutputUsable(int dacOutput);
  double InputRate(int channels, double sampleIntervalS);
  bool CreateInputTask(TaskHandle& task, int channels, std::span<const std::int16_t> adcInputs, const char* failure);
  bool ConfigureStartTrigger(TaskHandle task, bool fallBackWithoutOutput);
  bool CreateOutputTask(TaskHandle& task, int dacOutput, const char* failure);
  // The template as played at rate: thinned into scratch when the board's output is slower. Sets rateHz to the
  // output rate.
  std::span<const std::int16_t> OutputSamples(std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch,
                                              double& rateHz);
  bool LoadOutput(TaskHandle task, std::span<const std::int16_t> samples, double rateHz, std::int32_t mode,
                  double writeTimeoutS);
  bool StartTasks(TaskHandle input, TaskHandle output);
  bool GrowReadBuffer(std::uint64_t values);
  // --- pieces of the polls
  std::int32_t ReadAvailable(TaskHandle task, std::uint64_t maximumValues, std::int32_t& status);
  std::int16_t Counts(double volts) const;
  // --- digital lines
  bool SetDigitalLine(int line, bool high);
  std::string DigitalLineName(int line) const;
  // --- tasks and status
  void ClearAcquisitionTasks();
  void ClearTask(TaskHandle& task);
  std::string ChannelList(const char* kind, std::span<const std::int16_t> numbers, int count) const;
  std::int32_t TerminalConfiguration() const;
  // A status other than 0 writes the status lines and then `failure` (when given); false then.
  bool Check(std::int32_t status, const std::string& failure = {});
  void StatusLines(std::int32_t status);
  void Line(const std::string& text) { pendingLines_.push_back(text); }
  // Writes the lines gathered under the lock; call without it.
  void WritePendingLines();

  NidaqmxLibrary nidaqmx_;
  NidaqmxDevice device_;
  DeviceChooser chooser_;
  bool opened_ = false;
  std::atomic<bool> error_{false};

  std::mutex lock_;
  std::vector<std::string> pendingLines_;
  TaskHandle tasks_[kAcquisitionTasks] = {};
  TaskHandle digitalInputTask_ = nullptr;
  std::vector<double> readBuffer_;

  // the running sweep
  std::span<std::int16_t> sweepOutput_;
  int sweepChannels_ = 1;
  std::int64_t sweepPoints_ = 0;
  std::int64_t pointsRead_ = 0;
  // gap-free
  int gapFreeChannels_ = 1;
  std::int64_t gapFreeBufferPoints_ = 0;
  // the continuous seal test
  int sealChannels_ = 1;
  std::int64_t pulseLength_ = 0;
  std::int64_t sealBufferPoints_ = 0;
  std::int32_t pulseCounter_ = 0;
  std::int64_t pulsePosition_ = 0;
  std::int64_t carriedPoints_ = 0;
  bool carrying_ = false;
  std::vector<std::int16_t> carryBuffer_;
};
