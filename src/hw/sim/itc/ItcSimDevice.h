#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Statuses of the simulated device library; 0 is success.
enum ItcSimStatus : int {
  kItcSimOk = 0,
  kItcSimNotOpen = 0x1001,
  kItcSimNoSuchDevice = 0x1002,
  kItcSimRunning = 0x1003,
  kItcSimBadSequence = 0x1004,
  kItcSimBadInterval = 0x1005,
  kItcSimReadTooMany = 0x1006,
  kItcSimWriteTooMany = 0x1007,
  kItcSimBadArgument = 0x1008,
  kItcSimNoSequence = 0x1009,
  kItcSimNotInitialized = 0x100A,
};

// What tells the two interfaces apart: instruction words, tick length, FIFO depths.
struct ItcSimModel {
  bool itc18;
  double tickUs;
  int inputFifoSamples;
  int outputFifoSamples;
  int minimumTicks;
};

// One simulated ITC interface: executes its instruction list cyclically, one instruction per sampling
// interval, moving samples between the FIFOs, the converters and the loopback cell. Every call is safe from
// any thread (one lock); on the real-time clock a thread of its own keeps the run going between calls.
class ItcSimDevice {
 public:
  static constexpr int kPipelineFrames = 5;
  static constexpr int kMaximumSequence = 16;
  static constexpr int kRanges = 8;

  explicit ItcSimDevice(const ItcSimModel& model);
  ~ItcSimDevice();
  ItcSimDevice(const ItcSimDevice&) = delete;
  ItcSimDevice& operator=(const ItcSimDevice&) = delete;

  // --- the device library (a handle is the caller's memory of HandleBytes() bytes)
  static int HandleBytes();
  int Open(void* handle, int deviceNumber);
  int Close(void* handle);
  int Reserve(void* handle, int* inUse);
  int Release(void* handle);
  int Initialize(void* handle);
  int SetRange(void* handle, const int* codes);
  int InitializeAcquisition(void* handle);
  int SetSequence(void* handle, int count, const int* words);
  int SetSamplingInterval(void* handle, int ticks);
  int Start(void* handle, int externalTrigger, int outputs);
  int Stop(void* handle);
  int ReadAvailable(void* handle, int* available);
  int WriteAvailable(void* handle, int* available);
  int ReadFifo(void* handle, int count, std::int16_t* samples);
  int WriteFifo(void* handle, int count, const std::int16_t* samples);
  int Overflow(void* handle, int* overflow);
  static const char* StatusText(int status);

  // --- control (ItcSimControl.h)
  void Reset();
  void UseManualClock(double stepUs);
  void UseRealTimeClock(double speed);
  void Advance(double microseconds);
  void SetOccupied(bool occupied);
  void FailNext(const std::string& function, int status);
  void SetFifoDepths(int inputSamples, int outputSamples);
  void SetOutputFifoHeld(int samples);
  void SetCell(double resistanceOhm, double capacitanceF);
  int DacOutput(int dac);
  int DigitalOutput();
  long long Underruns();
  long long Executed();
  bool Running();

 private:
  // A FIFO of 16-bit samples with a fixed capacity.
  class Fifo {
   public:
    void Reset(int capacity);
    int Count() const { return count_; }
    int Free() const { return static_cast<int>(samples_.size()) - count_; }
    bool Push(std::int16_t sample);
    bool Pop(std::int16_t& sample);

   private:
    std::vector<std::int16_t> samples_;
    int head_ = 0;
    int count_ = 0;
  };
  enum class Target { None, Dac0, Dac1, Dac2, Dac3, Digital };
  struct Instruction {
    int adcInput;
    Target output;
  };

  using Lock = std::unique_lock<std::mutex>;
  int Checked(void* handle, const char* function);
  Instruction Decode(std::uint32_t word) const;
  double NowUs() const;
  void CatchUp();
  void ExecuteOne();
  std::int16_t Convert(int adcInput) const;
  double DacVolts(int dac) const { return dac_[dac] * 10.24 / 32768.0; }
  void ClearRun();
  void RunThread();

  const ItcSimModel model_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool quit_ = false;

  // --- control
  bool manualClock_ = false;
  double stepUs_ = 0.0;
  double speed_ = 1.0;
  double manualUs_ = 0.0;
  double anchorUs_ = 0.0;
  std::chrono::steady_clock::time_point anchorReal_;
  bool occupied_ = false;
  std::map<std::string, int> failures_;
  int inputDepth_;
  int outputDepth_;
  int outputHeld_ = 0;
  double resistanceOhm_ = 10e6;
  double capacitanceF_ = 100e-12;

  // --- device state
  int openHandles_ = 0;
  bool initialized_ = false;
  int ranges_[kRanges] = {};
  std::vector<Instruction> sequence_;
  int ticks_ = 10;
  Fifo input_;
  Fifo output_;
  bool overflow_ = false;
  bool running_ = false;
  bool outputsDriven_ = false;
  double runStartUs_ = 0.0;
  double instructionUs_ = 10.0;
  double cellFactor_ = 0.0;
  long long executed_ = 0;
  long long frames_ = 0;
  long long underruns_ = 0;
  int position_ = 0;
  std::vector<std::int16_t> pipeline_;
  std::vector<std::int16_t> frame_;
  std::int16_t dac_[4] = {};
  std::uint16_t digital_ = 0;
  double cellVolts_ = 0.0;
};
