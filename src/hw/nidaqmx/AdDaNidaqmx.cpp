/*
 * Runs acquisition, stimulus output and digital lines on a board through the NI-DAQmx driver.
 * OpenDevice binds the driver's functions, chooses a board and fills device_, on which the later
 * calls rely. Each start function clears the old tasks, builds an input task and, where usable, an
 * output task, and starts them; its progress function is then polled to fetch volts and turn them
 * into 16-bit counts. Public operations hold a Session, which locks the shared state and, on
 * ending, writes the waiting message lines to the host.
 */
#include "hw/nidaqmx/AdDaNidaqmx.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "acq/AdDaInterface.h"
#include "acq/DynamicLibrary.h"
#include "base/HostPort.h"

namespace {

using nidaqmx::TaskHandle;

// The text buffers are zeroed and one character longer than the size told to the driver, so a
// terminating zero remains even when the driver fills all it was given.
constexpr std::uint32_t kDeviceNamesSize = 10000;
constexpr std::uint32_t kAttributeTextSize = 1000;
constexpr std::uint32_t kChannelListSize = 900;
constexpr std::uint32_t kErrorTextSize = 1000;
// ScanGapFreeProgress takes this status as a poll without new samples and does not report it.
constexpr std::int32_t kGapFreeNoSamplesStatus = -10802;
constexpr double kGapFreeMaximumBufferS = 0.1;
constexpr std::int64_t kSealTestMaximumBufferPoints = 2000;

// "Dev1, Dev2" is cut at index 4, the search goes on at 6 behind the comma and blank, and both
// names come out. Empty entries are dropped, and an empty list gives no names.
std::vector<std::string> SplitDeviceNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(", ", start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  return names;
}

std::string Text(const char* buffer) { return std::string(buffer); }

}  // namespace

AdDaNidaqmx::Session::Session(AdDaNidaqmx& backend) : backend_(backend), lock_(backend.lock_) {}

AdDaNidaqmx::Session::~Session() {
  // The lock is released first because WritePendingLines takes it itself and calls the host
  // without it.
  lock_.unlock();
  backend_.WritePendingLines();
}

// Closing may still write lines, so the host has to outlive this object.
AdDaNidaqmx::~AdDaNidaqmx() { Close(); }

bool AdDaNidaqmx::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaNidaqmx>(host));
}

void AdDaNidaqmx::ReportMissingLibrary(const std::string& /*reason*/) {
  Host().Alert("ERROR: could not find nicaiu.dll");
}

// ---------------------------------------------------------------- status and tasks

void AdDaNidaqmx::WritePendingLines() {
  std::vector<std::string> lines;
  {
    // The lines are swapped out under the lock and written after it, so a slow host does not hold
    // up other threads and no line is written twice.
    std::lock_guard guard(lock_);
    lines.swap(pendingLines_);
  }
  for (const std::string& line : lines) Host().WriteLine(line);
}

void AdDaNidaqmx::StatusLines(std::int32_t status) {
  Line("A Nidaq function returned with error with status code: " + std::to_string(status));
  char text[kErrorTextSize + 1] = {};
  // The text stays empty when the function is not bound, and the status number is then all that is
  // reported.
  if (nidaqmx_.GetErrorString != nullptr) nidaqmx_.GetErrorString(status, text, kErrorTextSize);
  Line(Text(text));
}

// Anything but 0 counts as failure, including the driver's positive warning codes. error_ then
// stays set while later calls succeed; the start functions reset it.
bool AdDaNidaqmx::Check(std::int32_t status, const std::string& failure) {
  if (status == 0) return true;
  error_ = true;
  StatusLines(status);
  if (!failure.empty()) Line(failure);
  return false;
}

// Takes the handle by reference and nulls it, so that clearing it again does nothing and the
// progress functions see that the task is gone.
void AdDaNidaqmx::ClearTask(TaskHandle& task) {
  if (task != nullptr && nidaqmx_.ClearTask != nullptr) nidaqmx_.ClearTask(task);
  task = nullptr;
}

// digitalInputTask_ is not among these tasks: it lives from opening to Close.
void AdDaNidaqmx::ClearAcquisitionTasks() {
  for (TaskHandle& task : tasks_) ClearTask(task);
}

// For device "Dev1", kind "/ai" and numbers 0 and 3 the result is "Dev1/ai0, Dev1/ai3". The order
// of the list is the order of the channels within each sampled point. count must not exceed the
// size of numbers.
std::string AdDaNidaqmx::ChannelList(const char* kind, std::span<const std::int16_t> numbers, int count) const {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i > 0 ? ", " : "") + device_.name + kind + std::to_string(numbers[i]);
  return list;
}

std::int32_t AdDaNidaqmx::TerminalConfiguration() const {
  return device_.defaultTerminalConfiguration ? nidaqmx::kTerminalBoardDefault
                                              : nidaqmx::kTerminalReferencedSingleEnded;
}

// With a range of 32768 counts for 10 V, 5 V gives 16384. Fractions are cut towards zero.
std::int16_t AdDaNidaqmx::Counts(double volts) const {
  const double counts = std::trunc(volts * device_.adcRange / device_.adcVolts);
  // A full-scale reading would wrap to the other end of the 16-bit range.
  return static_cast<std::int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

// ---------------------------------------------------------------- opening and closing

bool AdDaNidaqmx::OpenDevice(const DynamicLibrary& library) {
  // Opening again keeps the device and its running tasks.
  if (opened_) return true;
  const Session session(*this);
  // Starts from an empty description so that nothing of an earlier board survives.
  device_ = NidaqmxDevice{};
  if (!nidaqmx_.Bind(library, Host())) {
    ReleaseLibrary();
    return false;
  }
  if (!EnumerateDevices()) {
    error_ = true;
    return false;
  }
  // The order matters: the model table works on what the driver reported and would be overwritten
  // if it came before the query, and the digital input task depends on the resulting
  // hasDigitalLines. A failure to create that task does not fail the opening.
  QueryDevice();
  ApplyModelTable(device_);
  ClearAcquisitionTasks();
  ClearTask(digitalInputTask_);
  CreateDigitalInputTask();
  opened_ = true;
  return true;
}

// Lists the devices the driver knows, up to kMaximumDevices, and stores the name and product type
// of the chosen one in device_.
bool AdDaNidaqmx::EnumerateDevices() {
  auto names = std::make_unique<char[]>(kDeviceNamesSize + 1);
  names[0] = '\0';
  if (!Check(nidaqmx_.GetSystemInfoAttribute(nidaqmx::kSystemDeviceNames, names.get(), kDeviceNamesSize),
             "Error in n.DAQmxGetSystemInfoAttribute"))
    return false;
  std::vector<DeviceEntry> devices;
  for (const std::string& name : SplitDeviceNames(Text(names.get()))) {
    if (static_cast<int>(devices.size()) == kMaximumDevices) break;
    char type[kAttributeTextSize + 1] = {};
    // A failure here is reported, but the device stays in the list with an empty type.
    Check(nidaqmx_.GetDeviceAttribute(name.c_str(), nidaqmx::kDeviceProductType, type, kAttributeTextSize),
          "Error in n.DAQmxGetDeviceAttribute");
    devices.push_back({name, Text(type)});
  }
  if (devices.empty()) {
    Line("No Nidaqmx device found");
    return false;
  }
  int chosen = 0;
  // The chooser is asked only when there is a choice, and its answer is clamped: with two devices,
  // -1 selects the first and 5 the second. Without a chooser the first device is taken.
  if (devices.size() > 1 && chooser_) chosen = std::clamp(chooser_(devices), 0, static_cast<int>(devices.size()) - 1);
  device_.name = devices[chosen].name;
  device_.productType = devices[chosen].productType;
  return true;
}

void AdDaNidaqmx::QueryDevice() {
  // Points into device_.name, which must not change while this pointer is in use.
  const char* name = device_.name.c_str();
  // A match at position 0 means that the product type begins with "USB".
  device_.usbDevice = device_.productType.rfind("USB", 0) == 0;
  device_.adcVolts = device_.dacVolts = 10.0;
  double rate = 0.0;
  // A rate counts only when the call succeeded and the value is positive; otherwise 10000 Hz is
  // assumed for input, and output takes over the input rate.
  device_.ratesReported = nidaqmx_.GetDeviceAttribute(name, nidaqmx::kDeviceMaxAiRate, &rate) == 0 && rate > 0.0;
  device_.maximumAiRateHz = device_.ratesReported ? rate : 10000.0;
  rate = 0.0;
  const bool aoReported = nidaqmx_.GetDeviceAttribute(name, nidaqmx::kDeviceMaxAoRate, &rate) == 0 && rate > 0.0;
  device_.maximumAoRateHz = aoReported ? rate : device_.maximumAiRateHz;

  char list[kChannelListSize + 1] = {};
  // The status is not looked at: a failed query leaves the list empty, which reads as a board
  // without analog outputs.
  nidaqmx_.GetDevAOPhysicalChans(name, list, kChannelListSize);
  const std::string outputs = Text(list);
  device_.hasAnalogOutput = !outputs.empty();
  // Names are separated by commas, so "Dev1/ao0, Dev1/ao1" has one comma and counts as two
  // outputs.
  device_.analogOutputCount =
      outputs.empty() ? 0 : 1 + static_cast<int>(std::count(outputs.begin(), outputs.end(), ','));
  char inputPorts[kChannelListSize + 1] = {};
  char outputPorts[kChannelListSize + 1] = {};
  nidaqmx_.GetDevDIPorts(name, inputPorts, kChannelListSize);
  nidaqmx_.GetDevDOPorts(name, outputPorts, kChannelListSize);
  // Both directions are required, because lines are driven as well as read.
  device_.hasDigitalLines = inputPorts[0] != '\0' && outputPorts[0] != '\0';
  // Output is never rated faster than input, whatever the driver reported.
  device_.maximumAoRateHz = std::min(device_.maximumAoRateHz, device_.maximumAiRateHz);
}

// A board without digital lines has no input lines to read either; asking for them would only fail.
void AdDaNidaqmx::CreateDigitalInputTask() {
  if (!device_.hasDigitalLines) return;
  TaskHandle task = nullptr;
  if (!Check(nidaqmx_.CreateTask("", &task), "Error in n.DAQmxCreateTask")) return;
  // A success status with a null handle is treated as a failure too.
  if (task == nullptr) {
    Line("handle = 0");
    return;
  }
  // These eight lines form a single channel and match the eight bytes ReadDigitalInput reads.
  const std::string lines = device_.name + "/line0:7";
  if (!Check(nidaqmx_.CreateDIChan(task, lines.c_str(), "", nidaqmx::kOneChannelForAllLines),
             "Error in n.DAQmxCreateDIChan")) {
    ClearTask(task);
    return;
  }
  // Stored only once the channel exists, so a non-null handle means a task that can be read.
  digitalInputTask_ = task;
}

// Tasks are cleared before the function table is reset, since ClearTask needs the driver's
// function. The inner scope ends the Session, releasing the lock and writing the lines, before the
// base class closes.
void AdDaNidaqmx::Close() {
  {
    const Session session(*this);
    ClearAcquisitionTasks();
    ClearTask(digitalInputTask_);
    nidaqmx_ = NidaqmxLibrary{};
    opened_ = false;
  }
  VendorLibraryBackend::Close();
}

// Progress calls after this find null handles and deliver nothing.
void AdDaNidaqmx::Stop() {
  const Session session(*this);
  ClearAcquisitionTasks();
}

// ---------------------------------------------------------------- the pieces of a start

bool AdDaNidaqmx::OutputUsable(int dacOutput) {
  // A false answer does not stop a start; the sweep or seal test then runs with input only. A
  // board without analog outputs gets there without a message, unless the channel is negative.
  if (dacOutput < 0) {
    Line("ERROR      ********       DAC channel <0  *******************   ERROR");
    return false;
  }
  if (device_.hasAnalogOutput && dacOutput >= NDac()) {
    Line("ERROR      ********       DAC channel > number of DACs *******************   ERROR");
    return false;
  }
  return device_.hasAnalogOutput;
}

double AdDaNidaqmx::InputRate(int channels, double sampleIntervalS) {
  // The board's maximum is shared by all channels. With a maximum of 100000 Hz, 4 channels at 20
  // us ask for 200000 Hz, so each gets 25000 Hz instead of 50000. The interval must not be 0, and
  // the caller learns of the slower rate only from the message.
  double rate = 1.0 / sampleIntervalS;
  if (device_.maximumAiRateHz < rate * channels) {
    Line("Sample rate too large");
    rate = device_.maximumAiRateHz / channels;
  }
  return rate;
}

bool AdDaNidaqmx::CreateInputTask(TaskHandle& task, int channels, std::span<const std::int16_t> adcInputs,
                                  const char* failure) {
  // task is a slot of tasks_, so a task that fails after its creation stays there until the next
  // ClearAcquisitionTasks.
  if (!Check(nidaqmx_.CreateTask("", &task), "Error in n.DAQmxCreateTask") || task == nullptr) {
    task = nullptr;
    Line(failure);
    return false;
  }
  const std::string list = ChannelList("/ai", adcInputs, channels);
  // The range is given as plus and minus adcVolts, the same full scale Counts uses to convert the
  // volts back.
  if (!Check(nidaqmx_.CreateAIVoltageChan(task, list.c_str(), "", TerminalConfiguration(), -device_.adcVolts,
                                          device_.adcVolts, nidaqmx::kUnitsVolts, nullptr),
             "Error in n.DAQmxCreateAIVoltageChan")) {
    Line(failure);
    return false;
  }
  return true;
}

bool AdDaNidaqmx::ConfigureStartTrigger(TaskHandle task, bool fallBackWithoutOutput) {
  if (!device_.hasDigitalLines) return Check(nidaqmx_.DisableStartTrig(task), "Error in n.DAQmxDisableStartTrig");
  const std::int32_t status = nidaqmx_.CfgDigEdgeStartTrig(task, "PFI0", nidaqmx::kEdgeRising);
  if (status == 0) return true;
  // A refused trigger is fatal only on a board with analog output, where input and stimulus have
  // to begin together. Otherwise it is tolerated, and the trigger is disabled if the caller asked
  // for that.
  if (device_.hasAnalogOutput) return Check(status, "Error in n.DAQmxCfgDigEdgeStartTrig");
  if (fallBackWithoutOutput) nidaqmx_.DisableStartTrig(task);
  return true;
}

bool AdDaNidaqmx::CreateOutputTask(TaskHandle& task, int dacOutput, const char* failure) {
  if (!Check(nidaqmx_.CreateTask("", &task), "Error in n.DAQmxCreateTask") || task == nullptr) {
    task = nullptr;
    Line(failure);
    return false;
  }
  // One task plays one output, for example "Dev1/ao0".
  const std::string channel = device_.name + "/ao" + std::to_string(dacOutput);
  if (!Check(nidaqmx_.CreateAOVoltageChan(task, channel.c_str(), "", -device_.dacVolts, device_.dacVolts,
                                          nidaqmx::kUnitsVolts, nullptr),
             "Error in n.DAQmxCreateAOVoltageChan")) {
    Line(failure);
    return false;
  }
  return true;
}

std::span<const std::int16_t> AdDaNidaqmx::OutputSamples(std::span<const std::int16_t> stimulus,
                                                         std::span<std::int16_t> scratch, double& rateHz) {
  // When the board is fast enough the stimulus itself is returned, uncopied. Otherwise the result
  // lies in scratch, so either buffer has to stay valid until LoadOutput has written the samples.
  if (!(device_.maximumAoRateHz < rateHz)) return stimulus;
  // Thinning keeps the duration. For 1000 points at 50000 Hz and a maximum of 20000 Hz the step is
  // 2.5 and 400 points remain, 20 ms in both cases.
  const double step = rateHz / device_.maximumAoRateHz;
  const auto points = static_cast<std::int64_t>(stimulus.size());
  // N / (F / maximum), computed so that a whole number of points stays whole.
  const double exact = static_cast<double>(points) * device_.maximumAoRateHz / rateHz;
  // scratch must hold at least one point; when it is shorter than the thinned stimulus, the end is
  // cut off.
  const std::int64_t thinned =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(exact + 1e-9), 1, static_cast<std::int64_t>(scratch.size()));
  for (std::int64_t i = 0; i < thinned; ++i) {
    // Adding 0.9 rounds up unless the fraction is below 0.1: a step of 2.5 picks the points 0, 3,
    // 5, 8. The minimum keeps the index within the stimulus.
    const auto from = std::min(static_cast<std::int64_t>(step * static_cast<double>(i) + 0.9), points - 1);
    scratch[static_cast<std::size_t>(i)] = stimulus[static_cast<std::size_t>(from)];
  }
  // The caller's rate is lowered along with the points; playing them at the old rate would shorten
  // the pulse.
  rateHz = device_.maximumAoRateHz;
  return scratch.first(static_cast<std::size_t>(thinned));
}

bool AdDaNidaqmx::LoadOutput(TaskHandle task, std::span<const std::int16_t> samples, double rateHz, std::int32_t mode,
                             double writeTimeoutS) {
  const auto points = static_cast<std::int32_t>(samples.size());
  if (!Check(nidaqmx_.CfgSampClkTiming(task, "", rateHz, nidaqmx::kEdgeRising, mode, samples.size()),
             "Error in n.DAQmxCfgSampClkTiming"))
    return false;
  if (device_.hasDigitalLines &&
      !Check(nidaqmx_.CfgDigEdgeStartTrig(task, "PFI0", nidaqmx::kEdgeRising), "Error in n.DAQmxCfgDigEdgeStartTrig"))
    return false;
  // The buffer holds exactly the samples given, so in continuous mode the driver repeats them as
  // one period.
  if (!Check(nidaqmx_.CfgOutputBuffer(task, static_cast<std::uint32_t>(points)), "Error in n.DAQmxCfgOutputBuffer"))
    return false;
  std::int32_t written = 0;
  // Auto-start is 0: the samples are only loaded here, and StartTasks sets the task going.
  return Check(nidaqmx_.WriteBinaryI16(task, points, 0, writeTimeoutS, nidaqmx::kGroupByScanNumber, samples.data(),
                                       &written, nullptr),
               "Error in n.DAQmxWriteBinaryI16");
}

bool AdDaNidaqmx::StartTasks(TaskHandle input, TaskHandle output) {
  // Input starts first so that it is already running, or waiting for the trigger, when the output
  // begins. A null output means an input-only run.
  if (!Check(nidaqmx_.StartTask(input), "Error in n.DAQmxStartTask")) return false;
  if (output != nullptr && !Check(nidaqmx_.StartTask(output), "Error in n.DAQmxStartTask")) return false;
  return true;
}

// The buffer only grows and is sized by the start functions, so the progress functions need not
// allocate while polling.
bool AdDaNidaqmx::GrowReadBuffer(std::uint64_t values) {
  if (readBuffer_.size() >= values) return true;
  try {
    readBuffer_.resize(values);
  } catch (const std::bad_alloc&) {
    Line("ERROR: could not allocate the read buffer of " + std::to_string(values) + " values");
    return false;
  }
  return true;
}

std::int32_t AdDaNidaqmx::ReadAvailable(TaskHandle task, std::uint64_t maximumValues, std::int32_t& status) {
  // The driver writes straight into the buffer, so the request is capped at its size. That limit
  // counts values over all channels, whereas the answer counts points per channel: 300 points of 2
  // channels fill 600 values.
  maximumValues = std::min<std::uint64_t>(maximumValues, readBuffer_.size());
  std::int32_t read = 0;
  status = nidaqmx_.ReadAnalogF64(task, nidaqmx::kReadAllAvailable, 1.0, nidaqmx::kGroupByScanNumber,
                                  readBuffer_.data(), static_cast<std::uint32_t>(maximumValues), &read, nullptr);
  // The status goes back to the caller unreported, so points that arrived together with an error
  // can still be used.
  return std::max(read, 0);
}

// ---------------------------------------------------------------- pulsed sweeps

bool AdDaNidaqmx::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                               int points, double sampleIntervalS, std::span<std::int16_t> output,
                                               std::span<const std::int16_t> stimulus,
                                               std::span<std::int16_t> scratch) {
  const Session session(*this);
  const bool useOutput = OutputUsable(dacOutput);
  error_ = false;
  ClearAcquisitionTasks();
  // Only a view is kept: the caller's array must hold points times channels values and stay alive
  // until ScanProgress has finished the sweep.
  sweepOutput_ = output;
  sweepChannels_ = channels;
  sweepPoints_ = points;
  pointsRead_ = 0;
  // The line must be low now so that raising it at the end makes the rising edge. A failure is
  // only reported, and the start goes on.
  if (device_.hasDigitalLines && !SetDigitalLine(0, false)) Line("Error: could not put dig io 0 to low");

  TaskHandle& input = tasks_[kSweepInput];
  if (!CreateInputTask(input, channels, adcInputs, "could not create sample task")) return false;
  const double rate = InputRate(channels, sampleIntervalS);
  if (!Check(nidaqmx_.CfgSampClkTiming(input, "", rate, nidaqmx::kEdgeRising, nidaqmx::kFiniteSamples,
                                       static_cast<std::uint64_t>(points)),
             "Error in n.DAQmxCfgSampClkTiming"))
    return false;
  if (!ConfigureStartTrigger(input, false)) return false;
  // Makes a read of all available samples return what has arrived so far; otherwise a finite task
  // would wait for the whole sweep.
  if (!Check(nidaqmx_.SetReadReadAllAvailSamp(input, 1), "Error in n.DAQmxSetReadReadAllAvailSamp")) return false;

  TaskHandle& out = tasks_[kSweepOutput];
  if (useOutput) {
    if (!CreateOutputTask(out, dacOutput, "could not create stimulus task")) return false;
    // Output starts from the rate input really got, not the one requested, so that both stay in
    // step when InputRate had to lower it.
    double outputRate = rate;
    const auto played = OutputSamples(stimulus.first(static_cast<std::size_t>(points)), scratch, outputRate);
    if (!LoadOutput(out, played, outputRate, nidaqmx::kFiniteSamples, 10.0)) return false;
  }
  if (!StartTasks(input, out)) return false;
  // Comes last, once both tasks are started, since an edge before that would be missed.
  if (device_.hasDigitalLines && !SetDigitalLine(0, true)) Line("Error: could not put dig io 0 to high ");
  return GrowReadBuffer(static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(points));
}

// Answers true while points are missing. It answers false once the sweep is complete, was given up
// after an error, or has no task; pointsAvailable is left untouched in that last case.
bool AdDaNidaqmx::ScanProgress(std::int32_t& pointsAvailable) {
  const Session session(*this);
  TaskHandle input = tasks_[kSweepInput];
  if (input == nullptr) {
    Line("No sample handle");
    return false;
  }
  const std::uint64_t m = static_cast<std::uint64_t>(sweepChannels_);
  std::int32_t status = 0;
  const std::int32_t read = ReadAvailable(input, static_cast<std::uint64_t>(sweepPoints_ - pointsRead_) * m, status);
  // Channels are interleaved, so 300 points already read from 2 channels put the next value at
  // index 600.
  std::int16_t* into = sweepOutput_.data() + pointsRead_ * sweepChannels_;
  for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(read) * m; ++i) into[i] = Counts(readBuffer_[i]);
  pointsRead_ += read;
  // A sweep the board gave up on ends here, its missing points silent, rather than being polled for ever.
  if (!Check(status, "Error in n.DAQmxReadAnalogF64")) {
    std::fill(into + static_cast<std::uint64_t>(read) * m, sweepOutput_.data() + sweepPoints_ * sweepChannels_,
              std::int16_t{0});
    pointsRead_ = sweepPoints_;
  }
  pointsAvailable = static_cast<std::int32_t>(pointsRead_);
  if (pointsRead_ < sweepPoints_) return true;
  // A finished sweep gives its tasks back at once; a further poll ends at the null handle.
  ClearTask(tasks_[kSweepInput]);
  ClearTask(tasks_[kSweepOutput]);
  return false;
}

// ---------------------------------------------------------------- gap-free

bool AdDaNidaqmx::GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                                         double sampleIntervalS) {
  const Session session(*this);
  error_ = false;
  ClearAcquisitionTasks();
  TaskHandle& input = tasks_[kGapFreeInput];
  if (!CreateInputTask(input, channels, adcInputs, "could not create Gapfree task")) return false;
  const double rate = InputRate(channels, sampleIntervalS);
  std::int64_t points = bufferPoints;
  // Buffers longer than 0.1 s are shortened so that data arrive often. At 0.3 ms per point, 1000
  // points become 333 and then 332, since the count is made even for reading in halves; the least
  // is 10.
  if (static_cast<double>(points) / rate > kGapFreeMaximumBufferS) {
    points = static_cast<std::int64_t>(kGapFreeMaximumBufferS / sampleIntervalS);
    points = std::max<std::int64_t>(points - points % 2, 10);
  }
  gapFreeChannels_ = channels;
  gapFreeBufferPoints_ = points;
  // Recording is continuous and has no start trigger, so it begins with StartTask.
  if (!Check(nidaqmx_.CfgSampClkTiming(input, "", rate, nidaqmx::kEdgeRising, nidaqmx::kContinuousSamples,
                                       static_cast<std::uint64_t>(points)),
             "Error in n.DAQmxCfgSampClkTiming") ||
      !Check(nidaqmx_.DisableStartTrig(input), "Error in n.DAQmxDisableStartTrig") ||
      !Check(nidaqmx_.SetReadReadAllAvailSamp(input, 1), "Error in n.DAQmxSetReadReadAllAvailSamp") ||
      !Check(nidaqmx_.StartTask(input), "Error in n.DAQmxStartTask"))
    return false;
  // ScanGapFreeProgress reads at most half the board buffer at a time, and this is the room it
  // needs.
  return GrowReadBuffer(static_cast<std::uint64_t>(points / 2) * static_cast<std::uint64_t>(channels));
}

void AdDaNidaqmx::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  const Session session(*this);
  pointsDelivered = 0;
  TaskHandle input = tasks_[kGapFreeInput];
  if (input == nullptr) return;
  const std::uint64_t m = static_cast<std::uint64_t>(gapFreeChannels_);
  // Rounds the destination down to whole points: 1001 values for 2 channels leave room for 1000,
  // so a point is never split between calls.
  const std::uint64_t fitting = destination.size() / m * m;
  std::int32_t status = 0;
  const std::int32_t read = ReadAvailable(
      input, std::min<std::uint64_t>(static_cast<std::uint64_t>(gapFreeBufferPoints_ / 2) * m, fitting), status);
  for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(read) * m; ++i) destination[i] = Counts(readBuffer_[i]);
  pointsDelivered = read;
  // Points that came with the status have been delivered by now. An error is reported but leaves
  // the task in place, so polling may go on.
  if (status != 0 && status != kGapFreeNoSamplesStatus) Check(status, "Error in DAQmxReadBinaryI16");
}

// ---------------------------------------------------------------- the continuous seal test

bool AdDaNidaqmx::ContinuousSealTestSeveralChannels(int channels, std::span<const std::int16_t> adcInputs,
                                                    int dacOutput, std::span<const std::int16_t> stimulus,
                                                    std::span<std::int16_t> scratch, int points,
                                                    double sampleIntervalS) {
  const Session session(*this);
  const bool useOutput = OutputUsable(dacOutput);
  error_ = false;
  ClearAcquisitionTasks();
  if (device_.hasDigitalLines && !SetDigitalLine(0, false)) Line("Error: could not put dig io 0 to low");
  TaskHandle& input = tasks_[kSealTestInput];
  if (!CreateInputTask(input, channels, adcInputs, "could not create ContinuousSealTestReadHandle")) return false;
  const double rate = InputRate(channels, sampleIntervalS);
  // Half a pulse, at most 2000 points, and progress reads half of that: for 1000 points the buffer
  // is 500 and a read at most 250. A read is thus shorter than a pulse and can cross only one
  // pulse end.
  sealBufferPoints_ = std::min<std::int64_t>(points / 2, kSealTestMaximumBufferPoints);
  if (!Check(nidaqmx_.CfgSampClkTiming(input, "", rate, nidaqmx::kEdgeRising, nidaqmx::kContinuousSamples,
                                       static_cast<std::uint64_t>(sealBufferPoints_)),
             "Error in n.DAQmxCfgSampClkTiming") ||
      !ConfigureStartTrigger(input, true) ||
      !Check(nidaqmx_.SetReadReadAllAvailSamp(input, 1), "Error in n.DAQmxSetReadReadAllAvailSamp"))
    return false;

  TaskHandle& out = tasks_[kSealTestOutput];
  if (useOutput) {
    if (!CreateOutputTask(out, dacOutput, "could not create AOVoltageChan")) return false;
    double outputRate = rate;
    const auto played = OutputSamples(stimulus.first(static_cast<std::size_t>(points)), scratch, outputRate);
    // One pulse is loaded and repeated in continuous mode; the 100 s limit applies to the writing
    // only.
    if (!LoadOutput(out, played, outputRate, nidaqmx::kContinuousSamples, 100.0)) return false;
  }
  if (!StartTasks(input, out)) return false;
  const std::uint64_t values = 2 * static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(points);
  if (!GrowReadBuffer(values)) return false;
  try {
    if (carryBuffer_.size() < values) carryBuffer_.resize(values);
  } catch (const std::bad_alloc&) {
    Line("ERROR: could not allocate the carry buffer of " + std::to_string(values) + " values");
    return false;
  }
  sealChannels_ = channels;
  pulseLength_ = points;
  pulseCounter_ = 0;
  pulsePosition_ = 0;
  carriedPoints_ = 0;
  carrying_ = false;
  if (device_.hasDigitalLines && !SetDigitalLine(0, true)) Line("Error: could not put dig io 0 to high ");
  return true;
}

// A pulse is exactly L points long, so that every pulse begins at the same phase of the regenerated output: the
// points of a read beyond the end of a pulse are carried into the next one. Of each pulse only the points from the
// extra points on are delivered, shifted by the two seal-test options.
bool AdDaNidaqmx::ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                             std::int32_t& pointsDelivered, int extraPoints, bool& newPulse,
                                             int sealTestOption1, int sealTestOption2) {
  const Session session(*this);
  newPulse = false;
  // Taken before the counter moves on, so the call that completes the first pulse still answers 0
  // and the points keep the number of their own pulse.
  pulseCount = pulseCounter_;
  pointsDelivered = 0;
  TaskHandle input = tasks_[kSealTestInput];
  if (input == nullptr) return false;
  const std::int64_t m = sealChannels_;
  const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / m;
  const auto deliver = [&](const auto& sample, std::int64_t from, std::int64_t count) {
    // Points beyond the destination's room are dropped. from and count are in points, and the
    // product with the channel number gives the values.
    count = std::clamp<std::int64_t>(count, 0, fitting);
    for (std::int64_t i = 0; i < count * m; ++i) destination[static_cast<std::size_t>(i)] = sample(from * m + i);
    pointsDelivered = static_cast<std::int32_t>(count);
  };
  // The points carried over from the last read open the new pulse in a call of their own, without
  // asking the driver, so that one call never mixes points of two pulses.
  if (carrying_) {
    carrying_ = false;
    const std::int64_t c = carriedPoints_;
    if (c > extraPoints)
      deliver([this](std::int64_t i) { return carryBuffer_[static_cast<std::size_t>(i)]; }, extraPoints,
              c - extraPoints);
    pulsePosition_ = c;
    carriedPoints_ = 0;
    return true;
  }
  std::int32_t status = 0;
  std::int64_t k = ReadAvailable(input, static_cast<std::uint64_t>(sealBufferPoints_ / 2 * m), status);
  // Without new points the position in the pulse stays as it is, and the caller polls again.
  if (k == 0) return true;
  std::int64_t p = pulsePosition_ + k;
  if (p >= pulseLength_) {
    // With a pulse of 1000 points, a position of 900 and 250 new points, p is 1150: the last 150
    // points are carried, 100 remain in this read, and p becomes 1000. A read ending exactly on
    // the pulse carries nothing.
    const std::int64_t c = p - pulseLength_;
    for (std::int64_t i = 0; i < c * m; ++i)
      carryBuffer_[static_cast<std::size_t>(i)] = Counts(readBuffer_[static_cast<std::size_t>((k - c) * m + i)]);
    carriedPoints_ = c;
    carrying_ = c > 0;
    k -= c;
    p = pulseLength_;
  }
  if (p > extraPoints) {
    const auto sample = [this](std::int64_t i) { return Counts(readBuffer_[static_cast<std::size_t>(i)]); };
    if (p - k < extraPoints) {
      // This read crosses the end of the extra points. With 100 extra points and 250 read from
      // position 0, n is 150 and from is 100. An option 1 of 10 gives 160 points from 90; an
      // option 2 of -5 alone gives 150 points from 95. The clamp keeps the block within the read,
      // so a positive option 2 changes nothing at the end of the read.
      const std::int64_t n = std::min<std::int64_t>(p - extraPoints + sealTestOption1, k);
      const std::int64_t from = std::clamp<std::int64_t>(k - n + sealTestOption2, 0, k - n);
      deliver(sample, from, n);
    } else {
      // The extra points were passed in an earlier read, so everything is delivered and the
      // options play no part.
      deliver(sample, 0, k);
    }
  }
  if (p >= pulseLength_) {
    newPulse = true;
    ++pulseCounter_;
    pulsePosition_ = 0;
  } else {
    pulsePosition_ = p;
  }
  return true;
}

// ---------------------------------------------------------------- single values

std::int16_t AdDaNidaqmx::Read(int adcInput) {
  // Uses a task of its own outside tasks_ and averages the samples it takes. A failure answers 0,
  // which looks like a real reading of 0; the difference shows in the messages.
  const Session session(*this);
  TaskHandle task = nullptr;
  if (!Check(nidaqmx_.CreateTask("", &task), "Error in CreateSampleTask") || task == nullptr) return 0;
  const std::string channel = device_.name + "/ai" + std::to_string(adcInput);
  // Stays a tenth below the board's maximum and never goes above 20000 Hz.
  const double rate = std::min(20000.0, 0.9 * device_.maximumAiRateHz);
  double values[1000] = {};
  std::int32_t read = 0;
  const bool ok =
      Check(nidaqmx_.CreateAIVoltageChan(task, channel.c_str(), "", TerminalConfiguration(), -device_.adcVolts,
                                         device_.adcVolts, nidaqmx::kUnitsVolts, nullptr),
            "Error in n.DAQmxCreateAIVoltageChan") &&
      Check(nidaqmx_.CfgSampClkTiming(task, "", rate, nidaqmx::kEdgeRising, nidaqmx::kFiniteSamples, 2),
            "Error in n.DAQmxCfgSampClkTiming") &&
      Check(nidaqmx_.StartTask(task), "Error in n.DAQmxStartTask read handle") &&
      Check(nidaqmx_.WaitUntilTaskDone(task, 1.0), "Error in n.DAQmxWaitUntilTaskDone") &&
      Check(nidaqmx_.ReadAnalogF64(task, nidaqmx::kReadAllAvailable, 1.0, nidaqmx::kGroupByChannel, values, 1000, &read,
                                   nullptr),
            "Error in n.DAQmxReadAnalogF64");
  // Reached whether or not the chain stopped early, so the temporary task is released on every
  // path from here.
  ClearTask(task);
  if (!ok) return 0;
  if (read <= 0) {
    Line("sampsPerChanRead == 0");
    return 0;
  }
  if (read < 2) Line("Not all samples read in AdDaNidaqmx::Read");
  std::int64_t sum = 0;
  // The values are averaged as counts, and the integer division cuts towards zero: 5 and 6 give 5.
  for (std::int32_t i = 0; i < read; ++i) sum += Counts(values[i]);
  return static_cast<std::int16_t>(sum / read);
}

bool AdDaNidaqmx::Write(int dacOutput, std::int32_t value) {
  const Session session(*this);
  // With no output there is nothing to set, and this counts as success.
  if (!device_.hasAnalogOutput) return true;
  TaskHandle task = nullptr;
  if (!Check(nidaqmx_.CreateTask("", &task), "Error in n.DAQmxCreateTask") || task == nullptr) return false;
  const std::string channel = device_.name + "/ao" + std::to_string(dacOutput);
  if (nidaqmx_.CreateAOVoltageChan(task, channel.c_str(), "", -device_.dacVolts, device_.dacVolts, nidaqmx::kUnitsVolts,
                                   nullptr) != 0) {
    // A channel that cannot be created is answered with false alone, without a message and without
    // setting error_.
    ClearTask(task);
    return false;
  }
  const double rate = std::min(5000.0, device_.maximumAoRateHz);
  const auto sample = static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
  // The value is sent twice to make up the two-sample task, so the output ends on it either way.
  const std::int16_t samples[2] = {sample, sample};
  std::int32_t written = 0;
  if (!Check(nidaqmx_.CfgSampClkTiming(task, "", rate, nidaqmx::kEdgeRising, nidaqmx::kFiniteSamples, 2),
             "Error in n.DAQmxCfgSampClkTiming") ||
      !Check(nidaqmx_.WriteBinaryI16(task, 2, 1, 1.0, nidaqmx::kGroupByScanNumber, samples, &written, nullptr),
             "Error in n.DAQmxWriteBinaryI16 -HELLO")) {
    ClearTask(task);
    return false;
  }
  // Clearing a task aborts it, so the samples must be out first. Failures from here on are
  // reported, but the answer stays true because the value has been written.
  Check(nidaqmx_.WaitUntilTaskDone(task, 1.0), "Error in n.DAQmxWaitUntilTaskDone");
  Check(nidaqmx_.ClearTask(task), "Error in n.DAQmxClearTask");
  return true;
}

// ---------------------------------------------------------------- digital lines

std::string AdDaNidaqmx::DigitalLineName(int line) const {
  return device_.name + (device_.digitalPort1 ? "/port1/line" : "/port0/line") + std::to_string(line);
}

bool AdDaNidaqmx::SetDigitalLine(int line, bool high) {
  // Takes no Session of its own: the callers already hold one, and the starts use this in the
  // middle of their work.
  if (!device_.hasDigitalLines) return true;
  TaskHandle task = nullptr;
  Check(nidaqmx_.CreateTask("", &task), "Error in n.DAQmxCreateTask");
  const std::string name = DigitalLineName(line);
  if (!Check(nidaqmx_.CreateDOChan(task, name.c_str(), "", nidaqmx::kOneChannelPerLine),
             "Error in n.DAQmxCreateDOChan")) {
    ClearTask(task);
    return false;
  }
  const std::uint8_t level = high ? 1 : 0;
  std::int32_t written = 0;
  // The write starts the task itself, and the task contains only this one line, so the others are
  // not written.
  if (!Check(nidaqmx_.WriteDigitalLines(task, 1, 1, 1.0, nidaqmx::kGroupByChannel, &level, &written, nullptr),
             "Error in n.DAQmxWriteDigitalLines")) {
    ClearTask(task);
    return false;
  }
  Check(nidaqmx_.WaitUntilTaskDone(task, 1.0), "Error in n.DAQmxWaitUntilTaskDone");
  Check(nidaqmx_.StopTask(task), "Error in n.DAQmxStopTask(DigHandle)");
  Check(nidaqmx_.ClearTask(task), "Error in n.DAQmxClearTask");
  return true;
}

bool AdDaNidaqmx::SetDigIOLow(int line, std::uint16_t /*outputWord*/) {
  // The line is set by itself, so the word describing the whole port is not needed.
  const Session session(*this);
  return SetDigitalLine(line, false);
}

bool AdDaNidaqmx::SetDigIOHigh(int line, std::uint16_t /*outputWord*/) {
  const Session session(*this);
  return SetDigitalLine(line, true);
}

void AdDaNidaqmx::ReadDigitalInput(std::array<std::int32_t, 64>& lines) {
  const Session session(*this);
  // On a board without lines, without the task, or after a failed read the caller's array keeps
  // its old contents.
  if (!device_.hasDigitalLines || digitalInputTask_ == nullptr) return;
  std::uint8_t values[8] = {};
  std::int32_t read = 0;
  std::int32_t bytesPerSample = 0;
  if (!Check(nidaqmx_.ReadDigitalLines(digitalInputTask_, 1, 1.0, nidaqmx::kGroupByChannel, values, sizeof values,
                                       &read, &bytesPerSample, nullptr),
             "Error in n.DAQmxReadDigitalLines") ||
      read < 1)
    return;
  // Only the first 8 of the 64 entries are written, each as 0 or 1.
  for (int line = 0; line < 8; ++line) lines[line] = values[line] != 0 ? 1 : 0;
}
