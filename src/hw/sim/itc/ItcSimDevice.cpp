#include "ItcSimDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// What the device keeps in the caller's handle memory.
struct HandleRecord {
  std::uint32_t magic;
  std::uint32_t reserved;
};
constexpr std::uint32_t kOpenMagic = 0x49544353u;  // "ITCS"
constexpr int kHandleBytes = 64;
static_assert(sizeof(HandleRecord) <= kHandleBytes);

HandleRecord Record(void* handle) {
  HandleRecord record{};
  std::memcpy(&record, handle, sizeof record);
  return record;
}

void Store(void* handle, const HandleRecord& record) { std::memcpy(handle, &record, sizeof record); }

// Full scale of the ITC-18 input range codes, in volts.
double RangeVolts(int code) {
  static constexpr double kVolts[] = {10.24, 5.12, 2.048, 1.024};
  return kVolts[std::clamp(code, 0, 3)];
}

constexpr auto kThreadPeriod = std::chrono::microseconds(200);

}  // namespace

// ---------------------------------------------------------------- FIFO

void ItcSimDevice::Fifo::Reset(int capacity) {
  samples_.assign(static_cast<std::size_t>(std::max(capacity, 1)), 0);
  head_ = 0;
  count_ = 0;
}

bool ItcSimDevice::Fifo::Push(std::int16_t sample) {
  if (Free() <= 0) return false;
  const auto size = static_cast<int>(samples_.size());
  samples_[static_cast<std::size_t>((head_ + count_) % size)] = sample;
  ++count_;
  return true;
}

bool ItcSimDevice::Fifo::Pop(std::int16_t& sample) {
  if (count_ == 0) return false;
  sample = samples_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % static_cast<int>(samples_.size());
  --count_;
  return true;
}

// ---------------------------------------------------------------- life

ItcSimDevice::ItcSimDevice(const ItcSimModel& model)
    : model_(model), inputDepth_(model.inputFifoSamples), outputDepth_(model.outputFifoSamples) {
  anchorReal_ = std::chrono::steady_clock::now();
  input_.Reset(inputDepth_);
  output_.Reset(outputDepth_);
  thread_ = std::thread([this] { RunThread(); });
}

ItcSimDevice::~ItcSimDevice() {
  {
    Lock lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ItcSimDevice::RunThread() {
  Lock lock(mutex_);
  while (!quit_) {
    if (running_ && !manualClock_)
      wake_.wait_for(lock, kThreadPeriod);
    else
      wake_.wait(lock);
    if (running_ && !manualClock_) CatchUp();
  }
}

// ---------------------------------------------------------------- clock and execution

double ItcSimDevice::NowUs() const {
  if (manualClock_) return manualUs_;
  const std::chrono::duration<double, std::micro> real = std::chrono::steady_clock::now() - anchorReal_;
  return anchorUs_ + real.count() * speed_;
}

void ItcSimDevice::CatchUp() {
  if (!running_) return;
  // The tolerance keeps whole instruction periods whole against the rounding of the clock's sums.
  const auto due = static_cast<long long>(std::floor((NowUs() - runStartUs_) / instructionUs_ + 1e-9));
  while (executed_ < due) ExecuteOne();
}

ItcSimDevice::Instruction ItcSimDevice::Decode(std::uint32_t word) const {
  if (model_.itc18) {
    const int select = static_cast<int>((word >> 11) & 7u);
    Target output = Target::None;
    if (select <= 3) output = static_cast<Target>(static_cast<int>(Target::Dac0) + select);
    if (select == 5) output = Target::Digital;
    return {static_cast<int>((word >> 7) & 7u), output};
  }
  // ITC-16: the words of a digital output and of a reading without a DAC are the same; the device loads its
  // digital port from a list of that one instruction.
  const int adc = 7 - static_cast<int>(word & 7u);
  if (word & 0x40u) return {adc, Target::None};
  const int dac = 3 - static_cast<int>((word >> 3) & 3u);
  return {adc, static_cast<Target>(static_cast<int>(Target::Dac0) + dac)};
}

std::int16_t ItcSimDevice::Convert(int adcInput) const {
  double volts = 0.0;
  if (adcInput == 0) volts = cellVolts_;
  if (adcInput == 1) volts = DacVolts(0);
  if (adcInput == 2) return static_cast<std::int16_t>(digital_);
  if (adcInput == 3) return static_cast<std::int16_t>((frames_ + 1) % 32768);
  const double fullScale = model_.itc18 ? RangeVolts(ranges_[adcInput]) : 10.24;
  const double raw = std::round(volts / fullScale * 32768.0);
  return static_cast<std::int16_t>(std::clamp(raw, -32768.0, 32767.0));
}

void ItcSimDevice::ExecuteOne() {
  const int word = position_;
  const Instruction& instruction = sequence_[static_cast<std::size_t>(word)];
  const auto length = static_cast<int>(sequence_.size());
  position_ = (position_ + 1) % length;
  // The cell charges through the interval that ends here, with the DAC level held during it.
  cellVolts_ += (DacVolts(0) - cellVolts_) * cellFactor_;
  if (outputsDriven_) {
    std::int16_t sample = 0;
    if (!output_.Pop(sample)) {
      ++underruns_;
    } else {
      Target target = instruction.output;
      if (!model_.itc18 && target == Target::None && length == 1) target = Target::Digital;
      if (target == Target::Digital) {
        digital_ = static_cast<std::uint16_t>(sample);
      } else if (target != Target::None) {
        dac_[static_cast<int>(target) - static_cast<int>(Target::Dac0)] = sample;
      }
    }
  }
  frame_[static_cast<std::size_t>(word)] = Convert(instruction.adcInput);
  ++executed_;
  if (word != length - 1) return;
  // A frame's conversions leave the pipeline five frames later, last instruction first; until then it
  // delivers 0.
  const std::size_t slot = static_cast<std::size_t>(frames_ % kPipelineFrames) * static_cast<std::size_t>(length);
  for (int k = length - 1; k >= 0; --k) {
    const std::int16_t delivered = frames_ < kPipelineFrames ? 0 : pipeline_[slot + static_cast<std::size_t>(k)];
    if (!input_.Push(delivered)) overflow_ = true;
  }
  std::copy(frame_.begin(), frame_.begin() + length, pipeline_.begin() + static_cast<std::ptrdiff_t>(slot));
  ++frames_;
}

void ItcSimDevice::ClearRun() {
  running_ = false;
  executed_ = 0;
  frames_ = 0;
  position_ = 0;
}

// ---------------------------------------------------------------- device library

int ItcSimDevice::HandleBytes() { return kHandleBytes; }

int ItcSimDevice::Checked(void* handle, const char* function) {
  if (const auto failure = failures_.find(function); failure != failures_.end()) {
    const int status = failure->second;
    failures_.erase(failure);
    return status;
  }
  if (handle == nullptr || Record(handle).magic != kOpenMagic) return kItcSimNotOpen;
  CatchUp();
  return kItcSimOk;
}

int ItcSimDevice::Open(void* handle, int deviceNumber) {
  Lock lock(mutex_);
  if (const auto failure = failures_.find("Open"); failure != failures_.end()) {
    const int status = failure->second;
    failures_.erase(failure);
    return status;
  }
  if (handle == nullptr) return kItcSimBadArgument;
  if (deviceNumber != 0) return kItcSimNoSuchDevice;
  Store(handle, {kOpenMagic, 0});
  ++openHandles_;
  return kItcSimOk;
}

int ItcSimDevice::Close(void* handle) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Close")) return status;
  Store(handle, {0, 0});
  if (--openHandles_ == 0) ClearRun();
  return kItcSimOk;
}

int ItcSimDevice::Reserve(void* handle, int* inUse) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Reserve")) return status;
  if (inUse == nullptr) return kItcSimBadArgument;
  *inUse = occupied_ ? 1 : 0;
  if (!occupied_) Store(handle, {kOpenMagic, 1});
  return kItcSimOk;
}

int ItcSimDevice::Release(void* handle) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Release")) return status;
  Store(handle, {kOpenMagic, 0});
  return kItcSimOk;
}

int ItcSimDevice::Initialize(void* handle) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Initialize")) return status;
  ClearRun();
  input_.Reset(inputDepth_);
  output_.Reset(outputDepth_);
  overflow_ = false;
  sequence_.clear();
  ticks_ = 10;
  std::fill(std::begin(dac_), std::end(dac_), std::int16_t{0});
  std::fill(std::begin(ranges_), std::end(ranges_), 0);
  digital_ = 0;
  cellVolts_ = 0.0;
  initialized_ = true;
  return kItcSimOk;
}

int ItcSimDevice::SetRange(void* handle, const int* codes) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "SetRange")) return status;
  if (codes == nullptr) return kItcSimBadArgument;
  for (int i = 0; i < kRanges; ++i)
    if (codes[i] < 0 || codes[i] > 3) return kItcSimBadArgument;
  std::copy(codes, codes + kRanges, ranges_);
  return kItcSimOk;
}

int ItcSimDevice::InitializeAcquisition(void* handle) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "InitializeAcquisition")) return status;
  if (!initialized_) return kItcSimNotInitialized;
  if (running_) return kItcSimRunning;
  input_.Reset(inputDepth_);
  output_.Reset(outputDepth_);
  for (int i = 0; i < std::min(outputHeld_, outputDepth_); ++i) output_.Push(0);
  overflow_ = false;
  underruns_ = 0;
  return kItcSimOk;
}

int ItcSimDevice::SetSequence(void* handle, int count, const int* words) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "SetSequence")) return status;
  if (running_) return kItcSimRunning;
  if (count < 1 || count > kMaximumSequence || words == nullptr) return kItcSimBadSequence;
  std::vector<Instruction> sequence;
  for (int i = 0; i < count; ++i) {
    if (words[i] < 0 || words[i] > 0xFFFF) return kItcSimBadSequence;
    sequence.push_back(Decode(static_cast<std::uint32_t>(words[i])));
  }
  sequence_ = std::move(sequence);
  return kItcSimOk;
}

int ItcSimDevice::SetSamplingInterval(void* handle, int ticks) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "SetSamplingInterval")) return status;
  if (running_) return kItcSimRunning;
  if (ticks < model_.minimumTicks || ticks > 65535) return kItcSimBadInterval;
  ticks_ = ticks;
  return kItcSimOk;
}

int ItcSimDevice::Start(void* handle, int externalTrigger, int outputs) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Start")) return status;
  if (!initialized_) return kItcSimNotInitialized;
  if (running_) return kItcSimRunning;
  if (sequence_.empty()) return kItcSimNoSequence;
  if (externalTrigger != 0) return kItcSimBadArgument;
  instructionUs_ = ticks_ * model_.tickUs;
  const double tauUs = resistanceOhm_ * capacitanceF_ * 1e6;
  cellFactor_ = tauUs > 0.0 ? 1.0 - std::exp(-instructionUs_ / tauUs) : 1.0;
  pipeline_.assign(sequence_.size() * kPipelineFrames, 0);
  frame_.assign(sequence_.size(), 0);
  executed_ = 0;
  frames_ = 0;
  position_ = 0;
  outputsDriven_ = outputs != 0;
  runStartUs_ = NowUs();
  running_ = true;
  lock.unlock();
  wake_.notify_all();
  return kItcSimOk;
}

int ItcSimDevice::Stop(void* handle) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "Stop")) return status;
  running_ = false;
  return kItcSimOk;
}

int ItcSimDevice::ReadAvailable(void* handle, int* available) {
  Lock lock(mutex_);
  if (manualClock_ && stepUs_ > 0.0) {
    manualUs_ += stepUs_;
  }
  if (const int status = Checked(handle, "GetFIFOReadAvailable")) return status;
  if (available == nullptr) return kItcSimBadArgument;
  *available = input_.Count();
  return kItcSimOk;
}

int ItcSimDevice::WriteAvailable(void* handle, int* available) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "GetFIFOWriteAvailable")) return status;
  if (available == nullptr) return kItcSimBadArgument;
  *available = output_.Free();
  return kItcSimOk;
}

int ItcSimDevice::ReadFifo(void* handle, int count, std::int16_t* samples) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "ReadFIFO")) return status;
  if (count < 0 || (count > 0 && samples == nullptr)) return kItcSimBadArgument;
  if (count > input_.Count()) return kItcSimReadTooMany;
  for (int i = 0; i < count; ++i) input_.Pop(samples[i]);
  return kItcSimOk;
}

int ItcSimDevice::WriteFifo(void* handle, int count, const std::int16_t* samples) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "WriteFIFO")) return status;
  if (count < 0 || (count > 0 && samples == nullptr)) return kItcSimBadArgument;
  if (count > output_.Free()) return kItcSimWriteTooMany;
  for (int i = 0; i < count; ++i) output_.Push(samples[i]);
  return kItcSimOk;
}

int ItcSimDevice::Overflow(void* handle, int* overflow) {
  Lock lock(mutex_);
  if (const int status = Checked(handle, "GetFIFOOverflow")) return status;
  if (overflow == nullptr) return kItcSimBadArgument;
  *overflow = overflow_ ? 1 : 0;
  return kItcSimOk;
}

const char* ItcSimDevice::StatusText(int status) {
  switch (status) {
    case kItcSimOk:
      return "No error";
    case kItcSimNotOpen:
      return "The device is not open";
    case kItcSimNoSuchDevice:
      return "No such device";
    case kItcSimRunning:
      return "The acquisition is running";
    case kItcSimBadSequence:
      return "Invalid instruction sequence";
    case kItcSimBadInterval:
      return "Sampling interval out of range";
    case kItcSimReadTooMany:
      return "More samples requested than the input FIFO holds";
    case kItcSimWriteTooMany:
      return "More samples than free places in the output FIFO";
    case kItcSimBadArgument:
      return "Invalid argument";
    case kItcSimNoSequence:
      return "No instruction sequence set";
    case kItcSimNotInitialized:
      return "The device is not initialized";
    default:
      return "Device failure";
  }
}

// ---------------------------------------------------------------- control

void ItcSimDevice::Reset() {
  Lock lock(mutex_);
  ClearRun();
  manualClock_ = false;
  stepUs_ = 0.0;
  speed_ = 1.0;
  anchorUs_ = 0.0;
  manualUs_ = 0.0;
  anchorReal_ = std::chrono::steady_clock::now();
  occupied_ = false;
  failures_.clear();
  inputDepth_ = model_.inputFifoSamples;
  outputDepth_ = model_.outputFifoSamples;
  outputHeld_ = 0;
  resistanceOhm_ = 10e6;
  capacitanceF_ = 100e-12;
  initialized_ = false;
  input_.Reset(inputDepth_);
  output_.Reset(outputDepth_);
  overflow_ = false;
  underruns_ = 0;
  sequence_.clear();
  std::fill(std::begin(dac_), std::end(dac_), std::int16_t{0});
  digital_ = 0;
  cellVolts_ = 0.0;
}

void ItcSimDevice::UseManualClock(double stepUs) {
  Lock lock(mutex_);
  CatchUp();
  manualUs_ = NowUs();
  manualClock_ = true;
  stepUs_ = std::max(stepUs, 0.0);
}

void ItcSimDevice::UseRealTimeClock(double speed) {
  {
    Lock lock(mutex_);
    CatchUp();
    anchorUs_ = NowUs();
    anchorReal_ = std::chrono::steady_clock::now();
    manualClock_ = false;
    speed_ = speed > 0.0 ? speed : 1.0;
  }
  wake_.notify_all();
}

void ItcSimDevice::Advance(double microseconds) {
  Lock lock(mutex_);
  if (!manualClock_ || !(microseconds > 0.0)) return;
  manualUs_ += microseconds;
  CatchUp();
}

void ItcSimDevice::SetOccupied(bool occupied) {
  Lock lock(mutex_);
  occupied_ = occupied;
}

void ItcSimDevice::FailNext(const std::string& function, int status) {
  Lock lock(mutex_);
  failures_[function] = status;
}

void ItcSimDevice::SetFifoDepths(int inputSamples, int outputSamples) {
  Lock lock(mutex_);
  inputDepth_ = std::clamp(inputSamples, 1, 1 << 24);
  outputDepth_ = std::clamp(outputSamples, 1, 1 << 24);
}

void ItcSimDevice::SetOutputFifoHeld(int samples) {
  Lock lock(mutex_);
  outputHeld_ = std::max(samples, 0);
}

void ItcSimDevice::SetCell(double resistanceOhm, double capacitanceF) {
  Lock lock(mutex_);
  resistanceOhm_ = std::max(resistanceOhm, 0.0);
  capacitanceF_ = std::max(capacitanceF, 0.0);
}

int ItcSimDevice::DacOutput(int dac) {
  Lock lock(mutex_);
  CatchUp();
  return dac >= 0 && dac < 4 ? dac_[dac] : 0;
}

int ItcSimDevice::DigitalOutput() {
  Lock lock(mutex_);
  CatchUp();
  return digital_;
}

long long ItcSimDevice::Underruns() {
  Lock lock(mutex_);
  CatchUp();
  return underruns_;
}

long long ItcSimDevice::Executed() {
  Lock lock(mutex_);
  CatchUp();
  return executed_;
}

bool ItcSimDevice::Running() {
  Lock lock(mutex_);
  return running_;
}
