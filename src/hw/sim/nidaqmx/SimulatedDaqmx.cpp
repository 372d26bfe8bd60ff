#include "SimulatedDaqmx.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SimulatedErrors.h"

namespace {

using nidaqmx::Status;
using Kind = SimulatedTask::Kind;
using Run = SimulatedTask::Run;

// The steady clock does not jump when the system time is set, so sample periods and deadlines
// cannot run backwards. Its origin is arbitrary: only differences between two values mean
// anything.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The buffer a continuous input task gets: what it asked for, but never less than the driver's default for
// its rate.
std::uint64_t InputBufferPoints(double rateHz, std::uint64_t asked) {
  // The limits are exclusive: exactly 100 Hz still gets 1000 points. At 20000 Hz a request for
  // 5000 points is raised to 100000, while a request for 200000 is kept.
  std::uint64_t minimum = 1000;
  if (rateHz > 100.0) minimum = 10000;
  if (rateHz > 10000.0) minimum = 100000;
  if (rateHz > 1000000.0) minimum = 1000000;
  return std::max(asked, minimum);
}

// Sample periods elapsed from start to atS; a time computed as start + k / rate counts as k periods.
double PeriodsSince(double startS, double atS, double rateHz) { return std::floor((atS - startS) * rateHz + 1e-6); }

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Splits at commas, trims spaces and drops empty items, so "Dev1/ai0, ,Dev1/ai1," gives two names.
// A trailing comma leaves start equal to the list's size, where substr still returns an empty
// string, and the loop then ends for want of another comma.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

bool ParseNumber(const std::string& text, int& number) {
  // Only one to three digits pass, so stoi below can neither throw nor overflow. Signs and spaces
  // are refused, and number is left untouched on failure.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::stoi(text);
  return true;
}

std::string Number(double value) {
  char text[64];
  // %.10g leaves out trailing zeros, so 20000.0 is logged as "20000" and 0.5 as "0.5".
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

SimulatedDaqmx& SimulatedDaqmx::Instance() {
  static SimulatedDaqmx instance;
  return instance;
}

SimulatedDaqmx::~SimulatedDaqmx() {
  // The flag has to be set before the join, because the thread's loop ends only on it. The thread
  // exists only once EnsureTicker has started it, hence the joinable test.
  stopTicker_ = true;
  if (ticker_.joinable()) ticker_.join();
}

// ---------------------------------------------------------------- control

void SimulatedDaqmx::Reset() {
  tasks_.clear();
  failures_.clear();
  log_.clear();
  // The clock goes before the board is added, because AddDevice stamps the board's cell with
  // Now(). nextHandle_ is left as it is, so a handle from before the reset does not come to mean a
  // new task.
  clock_ = nullptr;
  clockContext_ = nullptr;
  ClearDevices();
  SimulatedDevice device;
  device.name = "Dev1";
  device.productType = "PCI-6251";
  device.maximumAiRateHz = 1000000.0;
  device.maximumAoRateHz = 1000000.0;
  AddDevice(device);
}

void SimulatedDaqmx::ClearDevices() {
  // Tasks refer to boards by index into devices_, so they cannot outlive the list.
  tasks_.clear();
  devices_.clear();
}

void SimulatedDaqmx::AddDevice(const SimulatedDevice& device) {
  devices_.push_back(device);
  // The count is limited because an output number is used as an index into the board's level
  // array.
  devices_.back().outputCount = std::clamp(device.outputCount, 0, SimulatedDevice::kMaximumOutputs);
  // Starting the cell at the present keeps its first step from spanning the whole time since the
  // clock's origin.
  devices_.back().cell.Reset(Now());
}

void SimulatedDaqmx::SetClock(Clock clock, void* context) {
  clock_ = clock;
  clockContext_ = context;
  // The cell remembers when it was last evaluated and ignores steps that do not go forward. If the
  // new clock started below the old one, a cell that was not reset would stay frozen until the new
  // time caught up.
  for (SimulatedDevice& device : devices_) device.cell.Reset(Now());
}

void SimulatedDaqmx::FailNextCall(const std::string& call, Status status) { failures_[call] = status; }

Status SimulatedDaqmx::InjectedFailure(const std::string& call) {
  const auto found = failures_.find(call);
  if (found == failures_.end()) return 0;
  const Status status = found->second;
  // An injected failure is used up by the first matching call, so the one after it succeeds again.
  // Setting another for the same call before then replaces the status.
  failures_.erase(found);
  return status;
}

double SimulatedDaqmx::OutputLevel(int device, int output) {
  // Finite outputs that have run out by now are ended first, so their final level is already on
  // the board when it is read.
  Advance();
  if (device < 0 || device >= static_cast<int>(devices_.size())) return 0.0;
  return OutputVolts(device, output, Now());
}

double SimulatedDaqmx::Now() { return clock_ ? clock_(clockContext_) : SteadySeconds(); }

void SimulatedDaqmx::Record(const SimulatedTask& task, const std::string& what) {
  log_ += what + " " + task.channelText + "\n";
}

// ---------------------------------------------------------------- tasks

SimulatedTask* SimulatedDaqmx::Find(nidaqmx::TaskHandle task) {
  // The handle is a map key dressed as a pointer and is never dereferenced, so a stale or made-up
  // one simply finds nothing. The returned pointer is good only until the task is erased.
  const auto found = tasks_.find(reinterpret_cast<std::uintptr_t>(task));
  return found == tasks_.end() ? nullptr : found->second.get();
}

int SimulatedDaqmx::DeviceIndex(const std::string& name) const {
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].name == name) return static_cast<int>(i);
  return -1;
}

Status SimulatedDaqmx::CreateTask(const char* name, nidaqmx::TaskHandle* task) {
  if (task == nullptr) return kErrorNullPointer;
  auto created = std::make_unique<SimulatedTask>();
  created->name = name ? name : "";
  // Handles are counted up and not reused after ClearTask, so an old handle cannot reach a newer
  // task.
  const std::uintptr_t handle = nextHandle_++;
  tasks_[handle] = std::move(created);
  *task = reinterpret_cast<nidaqmx::TaskHandle>(handle);
  return 0;
}

Status SimulatedDaqmx::ClearTask(nidaqmx::TaskHandle task) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  // Once the task is erased the output falls back to the level stored on the board. Storing the
  // present level first keeps the output from jumping back to an older one.
  if (found->kind == Kind::AnalogOutput && found->run == Run::Running) HoldLastOutput(*found, Now());
  tasks_.erase(reinterpret_cast<std::uintptr_t>(task));
  return 0;
}

Status SimulatedDaqmx::CheckLimits(const SimulatedTask& task) const {
  if (task.kind == Kind::None) return kErrorNoChannels;
  if (!task.timed) return 0;
  const SimulatedDevice& device = devices_[task.device];
  // The input rate limit is shared by all channels of the task: at 1 MHz, two channels at 600 kHz
  // need 1.2 MHz and are refused. Outputs are held to the limit per channel. The tiny margin lets
  // a rate equal to the limit pass despite rounding.
  if (task.kind == Kind::AnalogInput && task.rateHz * task.ChannelCount() > device.maximumAiRateHz * 1.0000001)
    return kErrorRateTooHigh;
  if (task.kind == Kind::AnalogOutput && task.rateHz > device.maximumAoRateHz * 1.0000001) return kErrorRateTooHigh;
  if (task.kind == Kind::AnalogOutput && task.outputPoints == 0) return kErrorNoOutputData;
  return 0;
}

Status SimulatedDaqmx::StartTask(nidaqmx::TaskHandle task) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  // Idle and finished tasks can both be started, so a finite task can be run again without being
  // configured anew.
  if (found->run == Run::Armed || found->run == Run::Running) return kErrorTaskRunning;
  if (const Status limits = CheckLimits(*found); limits != 0) return limits;
  Record(*found, "Start");
  if (found->kind == Kind::AnalogInput) {
    // A continuous input treats its sample count only as a wish for buffer size, while a finite
    // one gets room for exactly its points. The ring holds capacity points of one value per
    // channel, and zeroing both counters makes a restarted task read from its first new point.
    found->capacity = found->continuous ? InputBufferPoints(found->rateHz, found->samplesPerChannel)
                                        : std::max<std::uint64_t>(found->samplesPerChannel, 1);
    found->ring.assign(found->capacity * found->channels.size(), 0.0);
    found->produced = found->consumed = 0;
  }
  // Only a task with a sample clock waits for the trigger; an untimed one begins at once even if a
  // trigger is set.
  if (found->triggeredByPfi0 && found->timed) {
    found->run = Run::Armed;
  } else {
    Begin(*found, Now());
  }
  return 0;
}

void SimulatedDaqmx::Begin(SimulatedTask& task, double startS) {
  // An untimed task has nothing to run through and is done as soon as it begins. For a timed one,
  // startS is the origin from which its sample times are computed.
  task.run = task.timed ? Run::Running : Run::Done;
  task.startS = startS;
}

Status SimulatedDaqmx::StopTask(nidaqmx::TaskHandle task) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind == Kind::AnalogOutput && found->run == Run::Running) HoldLastOutput(*found, Now());
  // A finished task stays Done, so points it has not yet handed out can still be read after the
  // stop. A task stopped while running becomes Idle, and ReadAnalog refuses that state.
  if (found->run != Run::Done) found->run = Run::Idle;
  return 0;
}

// The lock must be held on entry and is held again on each return.
Status SimulatedDaqmx::WaitUntilTaskDone(nidaqmx::TaskHandle task, double timeoutS,
                                         std::unique_lock<std::mutex>& lock) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->run == Run::Done || found->run == Run::Idle) return 0;
  // These tasks have no end that could be computed, so the timeout is reported at once without
  // spending timeoutS.
  if (found->continuous || found->run == Run::Armed) return kErrorWaitTimedOut;
  // An installed clock may not move while this call waits, so the task is carried straight to its
  // end instead of sleeping.
  if (clock_ != nullptr) {
    AdvanceTask(*found, found->EndS());
    return found->run == Run::Done ? 0 : kErrorWaitTimedOut;
  }
  const double deadline = SteadySeconds() + timeoutS;
  while (SteadySeconds() < deadline) {
    // Letting go of the lock gives the ticker and other calls a turn. One of them may clear the
    // task meanwhile, so the old pointer must not be used until the handle has been looked up
    // again.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    lock.lock();
    found = Find(task);
    if (found == nullptr) return kErrorInvalidTask;
    AdvanceTask(*found, Now());
    if (found->run == Run::Done) return 0;
  }
  return kErrorWaitTimedOut;
}

// "Dev1/ai0, Dev1/ai1", "Dev1/ao0", "Dev1/port0/line3", "Dev1/line0:7" (the lines of port 0).
Status SimulatedDaqmx::CreateChannels(nidaqmx::TaskHandle task, Kind kind, const char* names, double rangeVolts) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (names == nullptr) return kErrorNullPointer;
  if (found->run == Run::Armed || found->run == Run::Running) return kErrorTaskRunning;
  if (found->kind != Kind::None && found->kind != kind) return kErrorMixedChannels;
  // Names are collected here and added to the task only when the whole list has passed, so
  // "Dev1/ai0, Dev1/ai99" fails without adding ai0.
  std::vector<int> numbers;
  // Starting from the task's own board makes a later call extend the same task, but only with
  // channels of that board. A negative index means no board has been chosen yet.
  int device = found->device;
  for (const std::string& item : SplitList(names)) {
    const std::size_t slash = item.find('/');
    if (slash == std::string::npos) return kErrorNoSuchChannel;
    const int index = DeviceIndex(item.substr(0, slash));
    if (index < 0) return kErrorNoSuchDevice;
    if (device >= 0 && device != index) return kErrorMixedChannels;
    device = index;
    const SimulatedDevice& board = devices_[index];
    const std::string rest = item.substr(slash + 1);
    int number = 0;
    if (kind == Kind::AnalogInput && rest.rfind("ai", 0) == 0 && ParseNumber(rest.substr(2), number) && number < 16) {
      numbers.push_back(number);
    } else if (kind == Kind::AnalogOutput && rest.rfind("ao", 0) == 0 && ParseNumber(rest.substr(2), number) &&
               number < board.outputCount) {
      numbers.push_back(number);
    } else if (kind == Kind::DigitalOutput && board.HasDigitalPorts() &&
               rest.rfind("port" + std::to_string(board.OutputPort()) + "/line", 0) == 0 &&
               ParseNumber(rest.substr(10), number) && number < 8) {
      // With a one-digit port the prefix "port0/line" is ten characters long, which is why the
      // line number is taken from position 10. Lines run from 0 to 7.
      numbers.push_back(number);
    } else if (kind == Kind::DigitalInput && board.HasDigitalPorts() &&
               (rest == "line0:7" || rest == "port0/line0:7" || rest == "port0")) {
      for (int line = 0; line < 8; ++line) numbers.push_back(line);
    } else {
      return kErrorNoSuchChannel;
    }
  }
  if (numbers.empty()) return kErrorNoSuchChannel;
  found->kind = kind;
  found->device = device;
  // The range belongs to the task, not to a channel: the latest call sets it for the channels
  // added earlier too.
  found->rangeVolts = rangeVolts;
  found->channels.insert(found->channels.end(), numbers.begin(), numbers.end());
  found->channelText += (found->channelText.empty() ? "" : ", ") + std::string(names);
  return 0;
}

Status SimulatedDaqmx::CfgSampClkTiming(nidaqmx::TaskHandle task, double rateHz, std::int32_t mode,
                                        std::uint64_t samples) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind == Kind::None) return kErrorNoChannels;
  if (found->run == Run::Armed || found->run == Run::Running) return kErrorTaskRunning;
  // Written as a negated comparison so that a NaN rate is refused along with zero and negative
  // ones.
  if (!(rateHz > 0.0) || (mode != nidaqmx::kFiniteSamples && mode != nidaqmx::kContinuousSamples) ||
      (mode == nidaqmx::kFiniteSamples && samples < 2))
    return kErrorBadTiming;
  found->timed = true;
  found->rateHz = rateHz;
  found->continuous = mode == nidaqmx::kContinuousSamples;
  found->samplesPerChannel = samples;
  Record(*found, "Timing " + Number(rateHz) + " Hz " + (found->continuous ? "continuous " : "finite ") +
                     std::to_string(samples));
  return 0;
}

Status SimulatedDaqmx::CfgStartTrigger(nidaqmx::TaskHandle task, const char* source) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  // The board is looked up next by index, so channels must have been created before a trigger can
  // be set.
  if (found->device < 0) return kErrorNoChannels;
  const SimulatedDevice& device = devices_[found->device];
  const std::string name = source ? source : "";
  // For a board named Dev1, both "PFI0" and "/Dev1/PFI0" are accepted. A null source has become an
  // empty name and is refused.
  if (!device.HasDigitalPorts() || (name != "PFI0" && name != "/" + device.name + "/PFI0")) return kErrorNoSuchTerminal;
  found->triggeredByPfi0 = true;
  Record(*found, "Trigger PFI0");
  return 0;
}

Status SimulatedDaqmx::DisableStartTrig(nidaqmx::TaskHandle task) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  found->triggeredByPfi0 = false;
  Record(*found, "No trigger");
  return 0;
}

Status SimulatedDaqmx::CfgOutputBuffer(nidaqmx::TaskHandle task, std::uint32_t samples) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  found->outputBufferSamples = samples;
  return 0;
}

Status SimulatedDaqmx::SetReadAllAvailable(nidaqmx::TaskHandle task, bool on) {
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  found->readAllAvailable = on;
  return 0;
}

// ---------------------------------------------------------------- the sample clocks

void SimulatedDaqmx::Advance() {
  // The time is read once so that all tasks are advanced to the same instant.
  const double now = Now();
  for (auto& [handle, task] : tasks_) AdvanceTask(*task, now);
}

void SimulatedDaqmx::AdvanceTask(SimulatedTask& task, double untilS) {
  if (task.run != Run::Running) return;
  if (task.kind == Kind::AnalogInput) AdvanceInput(task, untilS);
  if (task.kind == Kind::AnalogOutput) AdvanceOutput(task, untilS);
}

// Point k is taken at start + k / rate and can be read once its sample period has passed.
void SimulatedDaqmx::AdvanceInput(SimulatedTask& task, double untilS) {
  const double periods = PeriodsSince(task.startS, untilS, task.rateHz);
  // Also covers a time before the start, which gives a negative count that must not be converted
  // to unsigned.
  if (!(periods > 0.0)) return;
  // The cap keeps the conversion within 64 bits. At 1000 Hz, 3.5 ms after the start gives three
  // periods, so points 0, 1 and 2 are due.
  std::uint64_t due = static_cast<std::uint64_t>(std::min(periods, 9.0e18));
  if (!task.continuous) due = std::min(due, task.samplesPerChannel);
  // Points more than a ring behind are lost either way; only the last ring's worth is computed.
  if (due > task.produced + task.capacity) task.produced = due - task.capacity;
  // Input 0 reads the loopback cell on output 0, input 1 output 0 itself, the others nothing.
  SimulatedDevice& device = devices_[task.device];
  // Looked up once for the whole batch, as neither the task driving the output nor the stored
  // level changes inside the loop.
  const OutputSource command = SourceOf(task.device, 0);
  const std::size_t channels = task.channels.size();
  const double periodS = 1.0 / task.rateHz;
  std::uint64_t slot = task.produced % task.capacity;
  for (std::uint64_t k = task.produced; k < due; ++k, slot = slot + 1 == task.capacity ? 0 : slot + 1) {
    const double atS = task.startS + static_cast<double>(k) * periodS;
    const double output = command.Volts(atS);
    double* point = task.ring.data() + slot * channels;
    for (std::size_t c = 0; c < channels; ++c) {
      const int input = task.channels[c];
      // The cell carries its state from one evaluation to the next, so points must be computed in
      // rising time order. A second channel on input 0 asks for the same time again and gets the
      // same value.
      const double volts = input == 0 ? device.cell.CurrentVolts(atS, output) : input == 1 ? output : 0.0;
      point[c] = std::clamp(volts, -task.rangeVolts, task.rangeVolts);
    }
  }
  task.produced = due;
  if (!task.continuous && task.produced >= task.samplesPerChannel) task.run = Run::Done;
}

void SimulatedDaqmx::AdvanceOutput(SimulatedTask& task, double untilS) {
  // A continuous output repeats until it is stopped. A finite one ends when each written point has
  // had its full period: 500 points at 1000 Hz take 0.5 s.
  if (task.continuous || PeriodsSince(task.startS, untilS, task.rateHz) < static_cast<double>(task.outputPoints))
    return;
  // The level must be stored while the task is still Running, because SourceOf passes over tasks
  // in any other state.
  HoldLastOutput(task, untilS);
  task.run = Run::Done;
}

void SimulatedDaqmx::HoldLastOutput(SimulatedTask& task, double atS) {
  SimulatedDevice& device = devices_[task.device];
  for (int output : task.channels) device.outputLevelVolts[output] = OutputVolts(task.device, output, atS);
}

// Finds what drives an output: the first running task with data that has it among its channels, or
// else the level stored on the board. The result points into the task map, so it must not be kept
// past a change to the tasks.
SimulatedDaqmx::OutputSource SimulatedDaqmx::SourceOf(int device, int output) const {
  OutputSource source;
  if (output < 0 || output >= SimulatedDevice::kMaximumOutputs) return source;
  source.levelVolts = devices_[device].outputLevelVolts[output];
  for (const auto& [handle, task] : tasks_) {
    if (task->kind != Kind::AnalogOutput || task->device != device || task->run != Run::Running ||
        task->outputPoints == 0)
      continue;
    const auto column = std::find(task->channels.begin(), task->channels.end(), output);
    if (column == task->channels.end()) continue;
    source.task = task.get();
    source.column = static_cast<std::size_t>(column - task->channels.begin());
    break;
  }
  return source;
}

double SimulatedDaqmx::OutputSource::Volts(double atS) const {
  if (task == nullptr || atS < task->startS) return levelVolts;
  auto point = static_cast<std::uint64_t>(PeriodsSince(task->startS, atS, task->rateHz));
  // With 4 points and 6 periods elapsed, a continuous task is at point 6 % 4 = 2, while a finite
  // one stays on its last point, 3. Both forms rely on outputPoints not being zero, which SourceOf
  // checks.
  point = task->continuous ? point % task->outputPoints : std::min(point, task->outputPoints - 1);
  return task->output[point * task->channels.size() + column];
}

void SimulatedDaqmx::Trigger(int device, double atS) {
  for (auto& [handle, task] : tasks_)
    if (task->device == device && task->run == Run::Armed) Begin(*task, atS);
}

void SimulatedDaqmx::EnsureTicker() {
  // With an installed clock, time moves only as that clock says, so no thread is needed. Once
  // started, the thread is kept until destruction and is not started twice.
  if (clock_ != nullptr || ticker_.joinable()) return;
  ticker_ = std::thread([this] {
    while (!stopTicker_) {
      {
        std::lock_guard lock(mutex_);
        // Checked again under the lock, because a clock may be installed after the thread has
        // started. The sleep below lies outside the lock so that other calls can get in.
        if (clock_ == nullptr) Advance();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

// ---------------------------------------------------------------- data

Status SimulatedDaqmx::ReadAnalog(nidaqmx::TaskHandle task, std::int32_t samples, nidaqmx::Bool32 fillMode,
                                  double* values, std::uint32_t arraySize, std::int32_t* read) {
  // Hands out only what AdvanceInput has already put into the ring; it neither waits nor computes
  // points. The count is set to zero first so that it is valid on the early error returns as well.
  if (read) *read = 0;
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind != Kind::AnalogInput) return kErrorWrongTaskKind;
  if (found->run == Run::Idle) return kErrorTaskNotRunning;
  EnsureTicker();
  // The counters run on without wrapping, so their distance shows a loss: with a capacity of 1000
  // and nothing consumed, producing point 1000 overwrites point 0.
  if (found->produced > found->consumed + found->capacity) return kErrorOverwritten;
  const std::size_t channels = found->channels.size();
  std::uint64_t count = found->produced - found->consumed;
  const bool waitsForAll = samples != nidaqmx::kReadAllAvailable || !found->readAllAvailable;
  // A negative request sets no limit of its own, leaving what is available and the room in the
  // array to decide.
  if (samples >= 0) count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(samples));
  // arraySize counts values, not points: 101 values hold 50 points of two channels.
  count = std::min<std::uint64_t>(count, arraySize / channels);
  if (values == nullptr && count > 0) return kErrorNullPointer;
  std::uint64_t slot = found->consumed % found->capacity;
  for (std::uint64_t i = 0; i < count; ++i, slot = slot + 1 == found->capacity ? 0 : slot + 1) {
    const double* point = found->ring.data() + slot * channels;
    for (std::size_t c = 0; c < channels; ++c) {
      // For 3 points of 2 channels, point 1 of channel 1 goes to index 1 * 2 + 1 = 3 by scan, or
      // to 1 * 3 + 1 = 4 by channel. The channel stride is the count delivered, not the count
      // asked for.
      const std::size_t at = fillMode == nidaqmx::kGroupByScanNumber ? i * channels + c : c * count + i;
      values[at] = point[c];
    }
  }
  // Delivered points are consumed even when the call goes on to report a timeout, so a retry
  // continues after them.
  found->consumed += count;
  if (read) *read = static_cast<std::int32_t>(count);
  // Asked for more than had been sampled: the real driver would have waited up to its timeout.
  if (waitsForAll && samples > 0 && count < static_cast<std::uint64_t>(samples)) return kErrorReadTimedOut;
  return 0;
}

Status SimulatedDaqmx::WriteAnalogRaw(nidaqmx::TaskHandle task, std::int32_t samples, bool autoStart,
                                      nidaqmx::Bool32 layout, const std::int16_t* values, std::int32_t* written) {
  if (written) *written = 0;
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind != Kind::AnalogOutput) return kErrorWrongTaskKind;
  if (found->run == Run::Armed || found->run == Run::Running) return kErrorTaskRunning;
  if (samples <= 0 || values == nullptr) return kErrorBadTiming;
  const std::size_t channels = found->channels.size();
  // A raw value of OutputFullScaleCount() stands for the full range; results beyond the range are
  // clamped below.
  const double voltsPerCount = found->rangeVolts / devices_[found->device].OutputFullScaleCount();
  // Each write replaces the earlier waveform, and its length follows the new sample count.
  found->output.resize(static_cast<std::size_t>(samples) * channels);
  for (std::size_t i = 0; i < static_cast<std::size_t>(samples); ++i)
    for (std::size_t c = 0; c < channels; ++c) {
      // Either layout is stored scan by scan, the order OutputSource::Volts reads. With 3 samples
      // grouped by channel, sample 1 of channel 1 comes from index 1 * 3 + 1 = 4.
      const std::size_t from = layout == nidaqmx::kGroupByScanNumber ? i * channels + c : c * samples + i;
      found->output[i * channels + c] = std::clamp(values[from] * voltsPerCount, -found->rangeVolts, found->rangeVolts);
    }
  found->outputPoints = static_cast<std::uint64_t>(samples);
  if (!found->timed) {
    // Without a sample clock the first point is put out at once.
    for (std::size_t c = 0; c < channels; ++c)
      devices_[found->device].outputLevelVolts[found->channels[c]] = found->output[c];
  }
  Record(*found, "Write " + std::to_string(samples));
  if (written) *written = samples;
  if (autoStart) {
    const nidaqmx::TaskHandle handle = task;
    // The data is in place before the start, since CheckLimits refuses a timed output without
    // points. If the start fails, the points stay written and written still reports them.
    return StartTask(handle);
  }
  return 0;
}

Status SimulatedDaqmx::WriteLines(nidaqmx::TaskHandle task, std::int32_t samples, bool autoStart,
                                  const std::uint8_t* values, std::int32_t* written) {
  if (written) *written = 0;
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind != Kind::DigitalOutput) return kErrorWrongTaskKind;
  if (samples < 1 || values == nullptr) return kErrorBadTiming;
  // Without autoStart the task must have been started before; an untimed digital task is Done from
  // that moment on.
  if (!autoStart && found->run != Run::Done) return kErrorTaskNotRunning;
  SimulatedDevice& device = devices_[found->device];
  const double now = Now();
  // The last sample stays on the lines.
  const std::uint8_t* last = values + static_cast<std::size_t>(samples - 1) * found->channels.size();
  for (std::size_t c = 0; c < found->channels.size(); ++c) {
    const int line = found->channels[c];
    const std::uint8_t level = last[c] != 0 ? 1 : 0;
    const bool rising = line == 0 && device.outputLines[0] == 0 && level == 1;
    device.outputLines[line] = level;
    if (rising) Trigger(found->device, now);
  }
  found->run = Run::Done;
  if (written) *written = samples;
  return 0;
}

Status SimulatedDaqmx::ReadLines(nidaqmx::TaskHandle task, std::uint8_t* values, std::uint32_t size,
                                 std::int32_t* read) {
  if (read) *read = 0;
  SimulatedTask* found = Find(task);
  if (found == nullptr) return kErrorInvalidTask;
  if (found->kind != Kind::DigitalInput) return kErrorWrongTaskKind;
  if (values == nullptr || size < found->channels.size()) return kErrorBufferTooSmall;
  const SimulatedDevice& device = devices_[found->device];
  // Input lines read back the levels last written to the output lines of the same number, one byte
  // per line. This makes up a single sample, hence the count of 1.
  for (std::size_t c = 0; c < found->channels.size(); ++c) values[c] = device.outputLines[found->channels[c]];
  if (read) *read = 1;
  return 0;
}

// ---------------------------------------------------------------- queries

Status SimulatedDaqmx::CopyText(const std::string& value, char* text, std::uint32_t size) {
  if (text == nullptr || size == 0) return kErrorBufferTooSmall;
  // One byte is kept for the terminator. "Dev1" in a buffer of 3 becomes "De" with an error: the
  // text is cut but still terminated.
  const std::size_t copied = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(text, value.data(), copied);
  text[copied] = '\0';
  return copied < value.size() ? kErrorBufferTooSmall : 0;
}

Status SimulatedDaqmx::DeviceNames(char* text, std::uint32_t size) const {
  std::string names;
  // Joined with a comma and a space, the form SplitList takes apart again.
  for (const SimulatedDevice& device : devices_) names += (names.empty() ? "" : ", ") + device.name;
  return CopyText(names, text, size);
}

Status SimulatedDaqmx::DeviceText(const char* device, std::int32_t attribute, char* text, std::uint32_t size) const {
  const int index = DeviceIndex(device ? device : "");
  if (index < 0) return kErrorNoSuchDevice;
  if (attribute != nidaqmx::kDeviceProductType) return kErrorNotSupported;
  return CopyText(devices_[index].productType, text, size);
}

Status SimulatedDaqmx::DeviceRate(const char* device, std::int32_t attribute, double* value) const {
  const int index = DeviceIndex(device ? device : "");
  if (index < 0) return kErrorNoSuchDevice;
  const SimulatedDevice& board = devices_[index];
  if (value == nullptr) return kErrorNullPointer;
  // A board can be present and still not report its rates, which is a different answer from an
  // unknown board.
  if (!board.RatesReported()) return kErrorNotSupported;
  if (attribute == nidaqmx::kDeviceMaxAiRate) {
    *value = board.maximumAiRateHz;
  } else if (attribute == nidaqmx::kDeviceMaxAoRate && board.outputCount > 0) {
    *value = board.maximumAoRateHz;
  } else {
    return kErrorNotSupported;
  }
  return 0;
}

Status SimulatedDaqmx::AoPhysicalChannels(const char* device, char* text, std::uint32_t size) const {
  const int index = DeviceIndex(device ? device : "");
  if (index < 0) return kErrorNoSuchDevice;
  std::string list;
  // A board with two outputs gives "Dev1/ao0, Dev1/ao1", names that CreateChannels accepts. One
  // without outputs gives an empty list, not an error.
  for (int output = 0; output < devices_[index].outputCount; ++output)
    list += (list.empty() ? "" : ", ") + devices_[index].name + "/ao" + std::to_string(output);
  return CopyText(list, text, size);
}

Status SimulatedDaqmx::DigitalPorts(const char* device, bool output, char* text, std::uint32_t size) const {
  const int index = DeviceIndex(device ? device : "");
  if (index < 0) return kErrorNoSuchDevice;
  const SimulatedDevice& board = devices_[index];
  std::string list;
  // Inputs are listed on port 0, while the output port depends on the board. Without digital ports
  // the list stays empty and the call still succeeds.
  if (board.HasDigitalPorts()) list = board.name + "/port" + std::to_string(output ? board.OutputPort() : 0);
  return CopyText(list, text, size);
}

Status SimulatedDaqmx::ErrorText(Status code, char* text, std::uint32_t size) {
  return CopyText(SimulatedErrorText(code), text, size) == 0 ? 0 : kErrorBufferTooSmall;
}
