#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimulatedDevice.h"
#include "SimulatedTask.h"
#include "hw/nidaqmx/api/NidaqmxApi.h"

// The simulated driver behind the exported calls: boards, tasks and their sample clocks. Acquisition is computed
// from the clock: a running input task has sampled every point whose time has come, an output task plays its
// buffer from its start (over and over when continuous). Every call first brings every task up to the clock; with
// the real clock a worker thread does so every millisecond as well, so that overflows happen when they would. A
// clock given by the caller moves only when the caller says; waiting for a finite task then completes it at once,
// as the blocked call would have seen it. One instance, behind one lock.
class SimulatedDaqmx {
 public:
  using Status = nidaqmx::Status;
  using Clock = double (*)(void*);

  static SimulatedDaqmx& Instance();
  ~SimulatedDaqmx();

  std::mutex& Lock() { return mutex_; }

  // --- control (tests and the profile of a machine without a board)
  void Reset();
  void ClearDevices();
  void AddDevice(const SimulatedDevice& device);
  void SetClock(Clock clock, void* context);
  void FailNextCall(const std::string& call, Status status);
  std::string Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  int TaskCount() const { return static_cast<int>(tasks_.size()); }
  double OutputLevel(int device, int output);

  // --- the driver's calls (the caller holds the lock)
  // The status a call is told to fail with, once; 0 for none.
  Status InjectedFailure(const std::string& call);
  void Advance();
  Status CreateTask(const char* name, nidaqmx::TaskHandle* task);
  Status ClearTask(nidaqmx::TaskHandle task);
  Status StartTask(nidaqmx::TaskHandle task);
  Status StopTask(nidaqmx::TaskHandle task);
  Status WaitUntilTaskDone(nidaqmx::TaskHandle task, double timeoutS, std::unique_lock<std::mutex>& lock);
  Status CreateChannels(nidaqmx::TaskHandle task, SimulatedTask::Kind kind, const char* names, double rangeVolts);
  Status CfgSampClkTiming(nidaqmx::TaskHandle task, double rateHz, std::int32_t mode, std::uint64_t samples);
  Status CfgStartTrigger(nidaqmx::TaskHandle task, const char* source);
  Status DisableStartTrig(nidaqmx::TaskHandle task);
  Status CfgOutputBuffer(nidaqmx::TaskHandle task, std::uint32_t samples);
  Status SetReadAllAvailable(nidaqmx::TaskHandle task, bool on);
  Status ReadAnalog(nidaqmx::TaskHandle task, std::int32_t samples, nidaqmx::Bool32 fillMode, double* values,
                    std::uint32_t arraySize, std::int32_t* read);
  Status WriteAnalogRaw(nidaqmx::TaskHandle task, std::int32_t samples, bool autoStart, nidaqmx::Bool32 layout,
                        const std::int16_t* values, std::int32_t* written);
  Status WriteLines(nidaqmx::TaskHandle task, std::int32_t samples, bool autoStart, const std::uint8_t* values,
                    std::int32_t* written);
  Status ReadLines(nidaqmx::TaskHandle task, std::uint8_t* values, std::uint32_t size, std::int32_t* read);
  Status DeviceNames(char* text, std::uint32_t size) const;
  Status DeviceText(const char* device, std::int32_t attribute, char* text, std::uint32_t size) const;
  Status DeviceRate(const char* device, std::int32_t attribute, double* value) const;
  Status AoPhysicalChannels(const char* device, char* text, std::uint32_t size) const;
  Status DigitalPorts(const char* device, bool output, char* text, std::uint32_t size) const;
  static Status ErrorText(Status code, char* text, std::uint32_t size);

 private:
  SimulatedDaqmx() = default;

  double Now();
  SimulatedTask* Find(nidaqmx::TaskHandle task);
  int DeviceIndex(const std::string& name) const;
  static Status CopyText(const std::string& value, char* text, std::uint32_t size);
  void Record(const SimulatedTask& task, const std::string& what);
  Status CheckLimits(const SimulatedTask& task) const;
  void Begin(SimulatedTask& task, double startS);
  void Trigger(int device, double atS);
  void AdvanceTask(SimulatedTask& task, double untilS);
  void AdvanceInput(SimulatedTask& task, double untilS);
  void AdvanceOutput(SimulatedTask& task, double untilS);
  void HoldLastOutput(SimulatedTask& task, double atS);
  // What drives an analog output: the running task playing it, else the level it holds.
  struct OutputSource {
    const SimulatedTask* task = nullptr;
    std::size_t column = 0;
    double levelVolts = 0.0;
    double Volts(double atS) const;
  };
  OutputSource SourceOf(int device, int output) const;
  double OutputVolts(int device, int output, double atS) const { return SourceOf(device, output).Volts(atS); }
  void EnsureTicker();

  std::mutex mutex_;
  std::vector<SimulatedDevice> devices_;
  std::map<std::uintptr_t, std::unique_ptr<SimulatedTask>> tasks_;
  std::uintptr_t nextHandle_ = 0x1000;
  Clock clock_ = nullptr;
  void* clockContext_ = nullptr;
  std::map<std::string, Status> failures_;
  std::string log_;

  std::thread ticker_;
  std::atomic<bool> stopTicker_{false};
};
