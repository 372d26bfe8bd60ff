#include "hw/sim/nidaq/SimulatedNidaqBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hw/sim/nidaq/SimNidaqControl.h"

namespace {

// Select_Signal: the acquisition's start trigger, taken from PFI0 on its falling edge.
constexpr std::uint32_t kStartTriggerSignal = 27100;
constexpr std::uint32_t kPfi0 = 28100;
constexpr std::uint32_t kFallingEdge = 18100;

// Full scale of a reading in counts. AnalogRead and Sample rescale output values to it, so
// readings span 16 bits on both kinds of board.
constexpr std::int32_t kAdcRange = 32768;

// The default clock. The unused context argument is there to match the Clock type.
double SteadySeconds(void*) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Decides between 2048 and 32768 counts of full scale wherever output values are checked, clamped
// or rescaled. A code outside this list gets 32768.
bool TwelveBitBoard(std::int16_t code) { return code == 316 || code == 201 || code == 269; }

}  // namespace

// The board is built on the first call, and the language runs this initialisation once even when
// several threads arrive together.
SimulatedNidaqBoard& SimulatedNidaqBoard::Instance() {
  static SimulatedNidaqBoard board;
  return board;
}

void SimulatedNidaqBoard::Reset() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

// Expects the lock to be held, except in the constructor, where no other thread can reach the
// object yet. It also puts the steady clock back, so a caller with its own clock has to set it
// again after Reset.
void SimulatedNidaqBoard::ResetLocked() {
  clock_ = SteadySeconds;
  clockContext_ = nullptr;
  boardCode_ = 273;
  triggerWired_ = true;
  countingInputs_ = false;
  output_ = {};
  lineLevel_ = {};
  inputLevel_ = {};
  dac_ = {};
  hardwareStart_ = false;
  doubleBuffered_ = false;
  scanList_.clear();
  acquisition_ = {};
  waveform_ = {};
  failingFunction_.clear();
  skippedCalls_ = 0;
  failingStatus_ = 0;
}

void SimulatedNidaqBoard::SetBoardCode(i16 code) {
  std::lock_guard lock(mutex_);
  boardCode_ = code;
}

// A null clock brings back the steady clock and drops the context, so clock_ can be called without
// a check. Stored start times come from the clock in use at the start, so switch clocks before
// starting anything.
void SimulatedNidaqBoard::SetClock(Clock clock, void* context) {
  std::lock_guard lock(mutex_);
  clock_ = clock != nullptr ? clock : SteadySeconds;
  clockContext_ = clock != nullptr ? context : nullptr;
}

void SimulatedNidaqBoard::SetTriggerWired(bool wired) {
  std::lock_guard lock(mutex_);
  triggerWired_ = wired;
}

// While counting is on, a transferred sample is its own position in the stream, which makes lost
// or repeated samples visible. AnalogRead does not look at this switch.
void SimulatedNidaqBoard::SetCountingInputs(bool counting) {
  std::lock_guard lock(mutex_);
  countingInputs_ = counting;
}

void SimulatedNidaqBoard::SetInputLine(int port, int line, bool level) {
  std::lock_guard lock(mutex_);
  if (ValidLine(static_cast<i16>(port), static_cast<i16>(line))) inputLevel_[port][line] = level;
}

// Returns -1 for a line that is not an output, to tell it apart from one that is driven low.
int SimulatedNidaqBoard::OutputLine(int port, int line) {
  std::lock_guard lock(mutex_);
  if (!ValidLine(static_cast<i16>(port), static_cast<i16>(line)) || !output_[port][line]) return -1;
  return lineLevel_[port][line] ? 1 : 0;
}

// Gives the value at this moment, so it follows a playing waveform and not just the last
// AnalogWrite.
int SimulatedNidaqBoard::DacValue(int dac) {
  std::lock_guard lock(mutex_);
  if (dac < 0 || dac >= kAnalogOutputs) return 0;
  return DacAt(dac, NowNs());
}

void SimulatedNidaqBoard::LoadedWaveform(u32* length, u32* updateInterval, i16* timebase) {
  std::lock_guard lock(mutex_);
  if (length != nullptr) *length = static_cast<u32>(waveform_.samples.size());
  if (updateInterval != nullptr) *updateInterval = waveform_.updateInterval;
  if (timebase != nullptr) *timebase = waveform_.timebase;
}

// One failure can be pending at a time: another call replaces it, and an empty name cancels it.
void SimulatedNidaqBoard::FailCall(const std::string& function, int skippedCalls, i16 status) {
  std::lock_guard lock(mutex_);
  failingFunction_ = function;
  skippedCalls_ = skippedCalls;
  failingStatus_ = status;
}

// Takes the lock itself, so it has to be called before a driver method and not from inside one: a
// thread must not lock a std::mutex it already holds.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::InjectedFailure(const char* function) {
  std::lock_guard lock(mutex_);
  if (failingFunction_.empty() || failingFunction_ != function) return 0;
  // Calls of other functions do not count. With skippedCalls 2, the first two matching calls find
  // 2 and 1 and pass; the third finds 0 and gets the status.
  if (skippedCalls_-- > 0) return 0;
  failingFunction_.clear();
  return failingStatus_;
}

// Whole nanoseconds let elapsed times be divided into points and updates with integer arithmetic,
// free of floating-point drift.
std::int64_t SimulatedNidaqBoard::NowNs() { return std::llround(clock_(clockContext_) * 1e9); }

double SimulatedNidaqBoard::TimebaseHz(i16 timebase) {
  switch (timebase) {
    case -3:
      return 20e6;
    case -1:
      return 5e6;
    case 1:
      return 1e6;
    case 2:
      return 1e5;
    case 3:
      return 1e4;
    case 4:
      return 1e3;
    case 5:
      return 100.0;
    default:
      return 0.0;
  }
}

std::int64_t SimulatedNidaqBoard::PeriodNs(i16 timebase, u32 interval) {
  const double hz = TimebaseHz(timebase);
  // An unknown code has to leave here, before the division by hz. For a valid one, code -3 is 20
  // MHz or 50 ns a tick, so an interval of 200 gives 10000 ns.
  if (hz == 0.0 || interval < 2) return 0;
  // Every timebase period is a whole number of ns.
  return std::llround(1e9 / hz) * static_cast<std::int64_t>(interval);
}

// --- digital lines

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::InitBoards(i16 device, i16* code) {
  std::lock_guard lock(mutex_);
  if (code == nullptr) return kSimNidaqBadParameter;
  if (!ValidDevice(device)) {
    *code = -1;
    return kSimNidaqNoDevice;
  }
  const std::int64_t now = NowNs();
  acquisition_ = {};
  // This has to come before waveform_ is replaced, because it reads the waveform to keep the
  // output's present value in dac_.
  StopWaveform(now);
  waveform_ = {};
  hardwareStart_ = false;
  doubleBuffered_ = false;
  scanList_.clear();
  output_ = {};
  *code = boardCode_;
  return 0;
}

// Changes the direction alone. The level stays in lineLevel_, so a line turned to input and back
// to output drives its old level again.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::LineConfig(i16 device, i16 port, i16 line, i16 direction) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (!ValidLine(port, line) || (direction != 0 && direction != 1)) return kSimNidaqBadParameter;
  output_[port][line] = direction == 1;
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::PortConfig(i16 device, i16 port, i16 direction) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (port < 0 || port >= kPorts || (direction != 0 && direction != 1)) return kSimNidaqBadParameter;
  output_[port].fill(direction == 1);
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::OutLine(i16 device, i16 port, i16 line, i16 state) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (!ValidLine(port, line)) return kSimNidaqBadParameter;
  if (!output_[port][line]) return kSimNidaqNotConfigured;
  const bool wasHigh = lineLevel_[port][line];
  lineLevel_[port][line] = state != 0;
  if (port == 0 && line == 0 && wasHigh && state == 0 && triggerWired_) StartTriggered(NowNs());
  return 0;
}

// An output reads back its driven level, an input the level given by SetInputLine.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::InLine(i16 device, i16 port, i16 line, i16* state) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (!ValidLine(port, line) || state == nullptr) return kSimNidaqBadParameter;
  *state = (output_[port][line] ? lineLevel_[port][line] : inputLevel_[port][line]) ? 1 : 0;
  return 0;
}

// Input lines are skipped without an error, unlike in OutLine. Pattern 5 drives outputs 0 and 2
// high and the other outputs low.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::OutPort(i16 device, i16 port, std::int32_t pattern) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (port < 0 || port >= kPorts) return kSimNidaqBadParameter;
  for (int line = 0; line < kLinesPerPort; ++line) {
    if (!output_[port][line]) continue;
    const bool wasHigh = lineLevel_[port][line];
    lineLevel_[port][line] = ((pattern >> line) & 1) != 0;
    if (port == 0 && line == 0 && wasHigh && !lineLevel_[0][0] && triggerWired_) StartTriggered(NowNs());
  }
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::InPort(i16 device, i16 port, i16* pattern) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (port < 0 || port >= kPorts || pattern == nullptr) return kSimNidaqBadParameter;
  int bits = 0;
  for (int line = 0; line < kLinesPerPort; ++line)
    if (output_[port][line] ? lineLevel_[port][line] : inputLevel_[port][line]) bits |= 1 << line;
  *pattern = static_cast<i16>(bits);
  return 0;
}

// --- single analog values

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::AnalogRead(i16 device, i16 channel, i16* reading) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (channel < 0 || channel >= kAnalogInputs || reading == nullptr) return kSimNidaqBadParameter;
  // Even inputs see output 0 and odd inputs output 1. On a 12-bit board an output value of 1024
  // reads as 1024 * 32768 / 2048 = 16384; on the others the value comes back unchanged.
  const std::int64_t counts = static_cast<std::int64_t>(DacAt(channel % kAnalogOutputs, NowNs())) * kAdcRange /
                              (TwelveBitBoard(boardCode_) ? 2048 : 32768);
  *reading = static_cast<i16>(std::clamp<std::int64_t>(counts, -32768, 32767));
  return 0;
}

int SimulatedNidaqBoard::DacRangeCounts() {
  std::lock_guard lock(mutex_);
  return TwelveBitBoard(boardCode_) ? 2048 : 32768;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::AnalogWrite(i16 device, i16 channel, std::int32_t value) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  const int range = TwelveBitBoard(boardCode_) ? 2048 : 32768;
  if (channel < 0 || channel >= kAnalogOutputs || value < -range || value >= range) return kSimNidaqBadParameter;
  const std::int64_t now = NowNs();
  if (WaveformPlaying(channel, now)) return kSimNidaqInProgress;
  // A waveform that has played out keeps its running flag, and DacAt would go on answering with
  // its last sample. Stopping it lets the new value show.
  if (waveform_.running && waveform_.dac == channel) StopWaveform(now);
  dac_[channel] = value;
  return 0;
}

// --- analog input

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::Configure(i16 device, i16 startTrigger, i16 externalConversion) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if ((startTrigger != 0 && startTrigger != 1) || externalConversion != 0) return kSimNidaqBadParameter;
  // A single-buffered acquisition whose time is over still counts as running until Check notes the
  // end or Clear is called.
  if (acquisition_.running || acquisition_.armed) return kSimNidaqInProgress;
  hardwareStart_ = startTrigger == 1;
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::DoubleBufferConfig(i16 device, i16 doubleBuffered) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (doubleBuffered != 0 && doubleBuffered != 1) return kSimNidaqBadParameter;
  if (acquisition_.running || acquisition_.armed) return kSimNidaqInProgress;
  doubleBuffered_ = doubleBuffered == 1;
  return 0;
}

// Stores nothing. Whether a start waits for the trigger is decided by Configure.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::SelectSignal(i16 device, u32 signal, u32 source, u32 sourceSpec) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  // This board's start trigger is PFI0, on its falling edge; nothing else can be routed.
  if (signal != kStartTriggerSignal || source != kPfi0 || sourceSpec != kFallingEdge) return kSimNidaqBadParameter;
  return 0;
}

// The list is replaced only after the entries have passed, so a refused call leaves the previous
// one in force. Gains are checked but not kept, and do not scale the samples.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::ScanSetup(i16 device, i16 channels, const i16* list, const i16* gains) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (channels < 1 || channels > kAnalogInputs || list == nullptr || gains == nullptr) return kSimNidaqBadParameter;
  for (int c = 0; c < channels; ++c)
    if (list[c] < 0 || list[c] >= kAnalogInputs || (gains[c] != -1 && gains[c] < 1)) return kSimNidaqBadParameter;
  scanList_.assign(list, list + channels);
  return 0;
}

// count covers all inputs together, so it has to be a multiple of their number. The caller's
// pointer is kept and written through in later Check and Monitor calls, so the buffer has to stay
// valid until the end is noted or Clear is called.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::StartAcquisition(i16 device, const std::vector<i16>& inputs, i16* buffer,
                                                               u32 count, i16 timebase, u32 interval) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  const std::int64_t periodNs = PeriodNs(timebase, interval);
  const auto channels = static_cast<u32>(inputs.size());
  // The test for no inputs has to come first, as it keeps count % channels from dividing by zero.
  if (inputs.empty() || buffer == nullptr || count == 0 || count % channels != 0 || periodNs == 0)
    return kSimNidaqBadParameter;
  for (i16 input : inputs)
    if (input < 0 || input >= kAnalogInputs) return kSimNidaqBadParameter;
  // Both halves of a double buffer have to hold whole scans. With 4 inputs, 12 samples are refused
  // because 12 % 8 is 4, while 16 are accepted.
  if (doubleBuffered_ && count % (2 * channels) != 0) return kSimNidaqBadParameter;
  if (acquisition_.running || acquisition_.armed) return kSimNidaqInProgress;
  acquisition_ = {};
  acquisition_.inputs = inputs;
  acquisition_.buffer = buffer;
  acquisition_.count = count;
  acquisition_.periodNs = periodNs;
  acquisition_.doubleBuffered = doubleBuffered_;
  // An armed acquisition has no start time yet; StartTriggered sets it on the edge.
  if (hardwareStart_) {
    acquisition_.armed = true;
  } else {
    acquisition_.running = true;
    acquisition_.startNs = NowNs();
  }
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::ScanStart(i16 device, i16* buffer, u32 count, i16 sampleTimebase,
                                                        u16 sampleInterval, i16 scanTimebase, u16 scanInterval) {
  // StartAcquisition locks mutex_ itself, so the block below has to release it first, and this
  // copy carries the scan list out.
  std::vector<i16> inputs;
  {
    std::lock_guard lock(mutex_);
    if (!ValidDevice(device)) return kSimNidaqNoDevice;
    if (scanList_.empty()) return kSimNidaqNotConfigured;
    const std::int64_t conversionNs = PeriodNs(sampleTimebase, sampleInterval);
    const std::int64_t scanNs = PeriodNs(scanTimebase, scanInterval);
    // The conversions of one scan must fit into the scan interval.
    if (conversionNs == 0 || scanNs < conversionNs * static_cast<std::int64_t>(scanList_.size()))
      return kSimNidaqBadParameter;
    inputs = scanList_;
  }
  return StartAcquisition(device, inputs, buffer, count, scanTimebase, scanInterval);
}

// Transfers before it reports, so a single-buffered acquisition can end within this call. When
// double buffered, retrieved counts the whole stream and starts again from 0 after 2^32 samples.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::Check(i16 device, i16* stopped, u32* retrieved) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (stopped == nullptr || retrieved == nullptr) return kSimNidaqBadParameter;
  Transfer(NowNs());
  *stopped = acquisition_.running || acquisition_.armed ? 0 : 1;
  *retrieved = static_cast<u32>(acquisition_.doubleBuffered ? acquisition_.written % (std::int64_t{1} << 32)
                                                            : acquisition_.written);
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::Monitor(i16 device, i16 channel, i16 sequential, u32 count, i16* buffer,
                                                      u32* newestIndex, i16* stopped) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  Acquisition& a = acquisition_;
  // Past this check there is at least one input, since StartAcquisition sets doubleBuffered only
  // together with the inputs, so the modulo below has a nonzero divisor.
  if (!a.doubleBuffered || a.buffer == nullptr) return kSimNidaqNotConfigured;
  const auto channels = static_cast<u32>(a.inputs.size());
  if (channel != -1 || sequential != 1 || buffer == nullptr || newestIndex == nullptr || stopped == nullptr ||
      count == 0 || count % channels != 0 || count > a.count)
    return kSimNidaqBadParameter;
  Transfer(NowNs());
  *stopped = a.running ? 0 : 1;
  // The reader is more than a buffer behind, so its next samples were replaced. With a.count 100,
  // written 260 and readFrom 150 it is 110 behind; the backlog is dropped and reading resumes at
  // sample 260.
  if (a.written - a.readFrom > a.count) {
    a.readFrom = a.written;
    return kSimNidaqOverwritten;
  }
  if (a.written - a.readFrom < count) return kSimNidaqDataNotYetAvailable;
  // With readFrom 200, a.count 100 and count 50, indices 0 to 49 are copied, readFrom becomes 250
  // and newestIndex is 249 % 100 = 49.
  for (u32 i = 0; i < count; ++i) buffer[i] = a.buffer[(a.readFrom + i) % a.count];
  a.readFrom += count;
  *newestIndex = static_cast<u32>((a.readFrom - 1) % a.count);
  return 0;
}

// The counters and the buffer pointer stay, so Monitor can still hand out what was transferred
// earlier.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::Clear(i16 device) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  // What was converted but not yet looked at is not transferred any more: the caller may be reading the buffer.
  acquisition_.armed = false;
  acquisition_.running = false;
  return 0;
}

// Both get the same start time, so an acquisition and a waveform armed together run in step. A
// further edge does not restart what is already running.
void SimulatedNidaqBoard::StartTriggered(std::int64_t nowNs) {
  if (acquisition_.armed) {
    acquisition_.armed = false;
    acquisition_.running = true;
    acquisition_.startNs = nowNs;
  }
  if (waveform_.armed) {
    waveform_.armed = false;
    waveform_.running = true;
    waveform_.startNs = nowNs;
  }
}

std::int64_t SimulatedNidaqBoard::AcquiredSamples(std::int64_t nowNs) const {
  const Acquisition& a = acquisition_;
  if (!a.running) return a.written;
  // A point counts once its full period has passed: with a period of 10000 ns and 2 inputs, 35000
  // ns give 3 points, or 6 samples.
  const std::int64_t points = std::max<std::int64_t>(0, nowNs - a.startNs) / a.periodNs;
  const std::int64_t samples = points * static_cast<std::int64_t>(a.inputs.size());
  return a.doubleBuffered ? samples : std::min<std::int64_t>(samples, a.count);
}

void SimulatedNidaqBoard::Transfer(std::int64_t nowNs) {
  Acquisition& a = acquisition_;
  if (!a.running) return;
  const std::int64_t acquired = AcquiredSamples(nowNs);
  // Samples that later ones would overwrite in this same pass are left out. With a.count 100,
  // written 50 and acquired 400, the loop starts at 300 and fills the buffer once.
  const std::int64_t from = a.doubleBuffered ? std::max(a.written, acquired - a.count) : a.written;
  for (std::int64_t s = from; s < acquired; ++s) a.buffer[s % a.count] = Sample(s);
  a.written = acquired;
  if (!a.doubleBuffered && acquired == a.count) a.running = false;
}

// Samples are interleaved by input. With 2 inputs, sample 5 belongs to point 5 / 2 = 2 and to
// entry 5 % 2 = 1 of the list. The inputs of one point share one conversion time.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::Sample(std::int64_t sample) const {
  const Acquisition& a = acquisition_;
  // The position wraps at 16 bits and is then read as signed, so sample 40000 appears as -25536.
  if (countingInputs_) return static_cast<i16>(static_cast<std::uint16_t>(sample & 0xffff));
  const auto channels = static_cast<std::int64_t>(a.inputs.size());
  const std::int64_t atNs = a.startNs + sample / channels * a.periodNs;
  const int dac = a.inputs[static_cast<std::size_t>(sample % channels)] % kAnalogOutputs;
  const std::int64_t counts =
      static_cast<std::int64_t>(DacAt(dac, atNs)) * kAdcRange / (TwelveBitBoard(boardCode_) ? 2048 : 32768);
  return static_cast<i16>(std::clamp<std::int64_t>(counts, -32768, 32767));
}

// --- waveform generation

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::WaveformLoad(i16 device, i16 channels, const i16* list, const i16* buffer,
                                                           u32 count, u32 iterations, i16 mode) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (channels != 1 || list == nullptr || list[0] < 0 || list[0] >= kAnalogOutputs || buffer == nullptr || count == 0 ||
      mode != 0)
    return kSimNidaqBadParameter;
  // A waveform that has played out also still has its running flag, so it has to be cleared
  // through WaveformControl, or by writing its output, before another is loaded.
  if (waveform_.running || waveform_.armed) return kSimNidaqInProgress;
  // Unlike AnalogWrite, this clamps values instead of refusing them: 3000 on a 12-bit board plays
  // as 2047.
  const int range = TwelveBitBoard(boardCode_) ? 2048 : 32768;
  waveform_.samples.resize(count);
  for (u32 i = 0; i < count; ++i)
    waveform_.samples[i] = static_cast<i16>(std::clamp<int>(buffer[i], -range, range - 1));
  waveform_.dac = list[0];
  waveform_.iterations = iterations;
  return 0;
}

// To begin both on the trigger, start the acquisition first: the waveform waits only when an
// acquisition is already armed, and otherwise starts at once.
SimulatedNidaqBoard::i16 SimulatedNidaqBoard::WaveformControl(i16 device, i16 group, i16 operation) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (group != 1) return kSimNidaqBadParameter;
  const std::int64_t now = NowNs();
  switch (operation) {
    case 0:  // clear: the output keeps the value it has now
      StopWaveform(now);
      return 0;
    case 1:  // start, with the acquisition when that waits for its trigger
      if (waveform_.samples.empty()) return kSimNidaqNotConfigured;
      if (waveform_.running || waveform_.armed) return kSimNidaqInProgress;
      if (acquisition_.armed) {
        waveform_.armed = true;
      } else {
        waveform_.running = true;
        waveform_.startNs = now;
      }
      return 0;
    default:
      return kSimNidaqBadParameter;
  }
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::WaveformClock(i16 device, i16 group, i16 whichClock, i16 timebase,
                                                            u32 interval, i16 mode) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (group != 1 || whichClock != 0 || mode != 0 || PeriodNs(timebase, interval) == 0) return kSimNidaqBadParameter;
  waveform_.timebase = timebase;
  waveform_.updateInterval = interval;
  return 0;
}

SimulatedNidaqBoard::i16 SimulatedNidaqBoard::WaveformCheck(i16 device, i16 channel, i16* status, u32* pointsDone,
                                                            u32* iterationsDone) {
  std::lock_guard lock(mutex_);
  if (!ValidDevice(device)) return kSimNidaqNoDevice;
  if (channel < 0 || channel >= kAnalogOutputs || status == nullptr || pointsDone == nullptr ||
      iterationsDone == nullptr)
    return kSimNidaqBadParameter;
  const std::int64_t now = NowNs();
  const bool playing = WaveformPlaying(channel, now);
  std::int64_t done = 0;
  const std::int64_t periodNs = PeriodNs(waveform_.timebase, waveform_.updateInterval);
  if (waveform_.running && waveform_.dac == channel && periodNs > 0)
    done = std::max<std::int64_t>(0, now - waveform_.startNs) / periodNs;
  // At least 1, so that the division below works when no waveform is loaded.
  const auto length = static_cast<std::int64_t>(std::max<std::size_t>(waveform_.samples.size(), 1));
  // With 100 samples, 3 iterations and a period of 10000 ns, 2.5 ms give 250 points and 2
  // iterations; after 5 ms the 500 updates are capped to 300 points and 3 iterations.
  if (waveform_.iterations != 0) done = std::min<std::int64_t>(done, length * waveform_.iterations);
  *status = playing || (waveform_.armed && waveform_.dac == channel) ? 0 : 1;
  *pointsDone = static_cast<u32>(done % (std::int64_t{1} << 32));
  *iterationsDone = static_cast<u32>(done / length);
  return 0;
}

// The end is worked out from the time and does not clear the running flag. With 100 samples and 3
// iterations, updates 0 to 299 are playing and update 300 is not. 0 iterations play without end.
bool SimulatedNidaqBoard::WaveformPlaying(int dac, std::int64_t atNs) const {
  const Waveform& w = waveform_;
  if (!w.running || w.dac != dac) return false;
  if (w.iterations == 0) return true;
  const std::int64_t periodNs = PeriodNs(w.timebase, w.updateInterval);
  if (periodNs == 0 || atNs < w.startNs) return true;
  return (atNs - w.startNs) / periodNs < static_cast<std::int64_t>(w.samples.size()) * w.iterations;
}

// Answers for a given time and not just for now, because Sample asks about conversions that lie in
// the past. With 100 samples, update 250 plays sample 50; after the last iteration the final
// sample is held.
int SimulatedNidaqBoard::DacAt(int dac, std::int64_t atNs) const {
  const Waveform& w = waveform_;
  const std::int64_t periodNs = PeriodNs(w.timebase, w.updateInterval);
  if (!w.running || w.dac != dac || periodNs == 0 || atNs < w.startNs) return dac_[dac];
  const std::int64_t update = (atNs - w.startNs) / periodNs;
  const auto length = static_cast<std::int64_t>(w.samples.size());
  if (w.iterations != 0 && update >= length * w.iterations) return w.samples.back();
  return w.samples[static_cast<std::size_t>(update % length)];
}

void SimulatedNidaqBoard::StopWaveform(std::int64_t nowNs) {
  // The value has to be taken while running is still set, or DacAt would return the old dac_
  // entry. The samples stay loaded, so the waveform can be started again.
  if (waveform_.running) dac_[waveform_.dac] = DacAt(waveform_.dac, nowNs);
  waveform_.running = false;
  waveform_.armed = false;
}
