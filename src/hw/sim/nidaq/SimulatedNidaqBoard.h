#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The simulated traditional NI-DAQ board behind the exported driver functions: analog input (one channel or a
// scan list, hardware-timed, single or double buffered, started at once or by the falling edge of PFI0), a
// waveform generation on one output, single analog values and two digital ports. Time comes from a clock in
// seconds; samples are written into the caller's buffer when the caller looks (DAQ_Check, DAQ_Monitor), as a
// transfer would have put them there by then. One lock guards it all, since the driver may be called from any
// thread.
class SimulatedNidaqBoard {
 public:
  using i16 = std::int16_t;
  using u16 = std::uint16_t;
  using u32 = std::uint32_t;
  using Clock = double (*)(void*);

  static constexpr int kAnalogInputs = 16;
  static constexpr int kAnalogOutputs = 2;
  static constexpr int kPorts = 2;
  static constexpr int kLinesPerPort = 8;

  static SimulatedNidaqBoard& Instance();

  // --- the bench (SimNidaqControl.h)
  void Reset();
  void SetBoardCode(i16 code);
  void SetClock(Clock clock, void* context);
  void SetTriggerWired(bool wired);
  void SetCountingInputs(bool counting);
  void SetInputLine(int port, int line, bool level);
  int OutputLine(int port, int line);
  int DacValue(int dac);
  void LoadedWaveform(u32* length, u32* updateInterval, i16* timebase);
  void FailCall(const std::string& function, int skippedCalls, i16 status);
  // The injected failure of function, if any (and forgets it); 0 otherwise.
  i16 InjectedFailure(const char* function);

  // --- the driver
  i16 InitBoards(i16 device, i16* code);
  i16 LineConfig(i16 device, i16 port, i16 line, i16 direction);
  i16 PortConfig(i16 device, i16 port, i16 direction);
  i16 OutLine(i16 device, i16 port, i16 line, i16 state);
  i16 InLine(i16 device, i16 port, i16 line, i16* state);
  i16 OutPort(i16 device, i16 port, std::int32_t pattern);
  i16 InPort(i16 device, i16 port, i16* pattern);
  i16 AnalogRead(i16 device, i16 channel, i16* reading);
  i16 AnalogWrite(i16 device, i16 channel, std::int32_t value);
  // The counts of the analog outputs' full scale: 2048 on a 12-bit board, else 32768.
  int DacRangeCounts();
  i16 Configure(i16 device, i16 startTrigger, i16 externalConversion);
  i16 DoubleBufferConfig(i16 device, i16 doubleBuffered);
  i16 SelectSignal(i16 device, u32 signal, u32 source, u32 sourceSpec);
  i16 ScanSetup(i16 device, i16 channels, const i16* list, const i16* gains);
  i16 StartAcquisition(i16 device, const std::vector<i16>& inputs, i16* buffer, u32 count, i16 timebase, u32 interval);
  i16 ScanStart(i16 device, i16* buffer, u32 count, i16 sampleTimebase, u16 sampleInterval, i16 scanTimebase,
                u16 scanInterval);
  i16 Check(i16 device, i16* stopped, u32* retrieved);
  i16 Monitor(i16 device, i16 channel, i16 sequential, u32 count, i16* buffer, u32* newestIndex, i16* stopped);
  i16 Clear(i16 device);
  i16 WaveformLoad(i16 device, i16 channels, const i16* list, const i16* buffer, u32 count, u32 iterations, i16 mode);
  i16 WaveformControl(i16 device, i16 group, i16 operation);
  i16 WaveformClock(i16 device, i16 group, i16 whichClock, i16 timebase, u32 interval, i16 mode);
  i16 WaveformCheck(i16 device, i16 channel, i16* status, u32* pointsDone, u32* iterationsDone);

  // The clock frequency of a timebase code; 0 for an unknown code.
  static double TimebaseHz(i16 timebase);
  // The period of interval ticks of the timebase, in ns; 0 when either is invalid.
  static std::int64_t PeriodNs(i16 timebase, u32 interval);

 private:
  struct Acquisition {
    bool armed = false;  // waiting for its start trigger
    bool running = false;
    bool doubleBuffered = false;
    std::vector<i16> inputs;
    i16* buffer = nullptr;
    u32 count = 0;  // samples in the buffer
    std::int64_t periodNs = 0;
    std::int64_t startNs = 0;
    std::int64_t written = 0;   // samples written into the buffer so far (all of the stream when double buffered)
    std::int64_t readFrom = 0;  // the next sample DAQ_Monitor hands out
    std::int64_t stoppedAt = -1;
  };
  struct Waveform {
    std::vector<i16> samples;
    int dac = 0;
    u32 iterations = 1;
    i16 timebase = -3;
    u32 updateInterval = 0;
    bool armed = false;
    bool running = false;
    std::int64_t startNs = 0;
  };

  SimulatedNidaqBoard() { ResetLocked(); }
  void ResetLocked();
  std::int64_t NowNs();
  bool ValidDevice(i16 device) const { return device == 1; }
  static bool ValidLine(i16 port, i16 line) { return port >= 0 && port < kPorts && line >= 0 && line < kLinesPerPort; }
  void StartTriggered(std::int64_t nowNs);
  // The samples acquired by nowNs, of the whole stream.
  std::int64_t AcquiredSamples(std::int64_t nowNs) const;
  void Transfer(std::int64_t nowNs);
  i16 Sample(std::int64_t sample) const;
  int DacAt(int dac, std::int64_t atNs) const;
  bool WaveformPlaying(int dac, std::int64_t atNs) const;
  void StopWaveform(std::int64_t nowNs);

  std::mutex mutex_;
  Clock clock_ = nullptr;
  void* clockContext_ = nullptr;
  i16 boardCode_ = 273;
  bool triggerWired_ = true;
  bool countingInputs_ = false;
  std::array<std::array<bool, kLinesPerPort>, kPorts> output_{};
  std::array<std::array<bool, kLinesPerPort>, kPorts> lineLevel_{};
  std::array<std::array<bool, kLinesPerPort>, kPorts> inputLevel_{};
  std::array<int, kAnalogOutputs> dac_{};
  bool hardwareStart_ = false;
  bool doubleBuffered_ = false;
  std::vector<i16> scanList_;
  Acquisition acquisition_;
  Waveform waveform_;
  std::string failingFunction_;
  int skippedCalls_ = 0;
  i16 failingStatus_ = 0;
};
