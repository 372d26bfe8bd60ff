// The exported calls of the simulated driver library: the driver's calls the back-end binds by name, and the
// control calls of SimulatedDaqmxControl.h. Each takes the simulator's lock, answers an injected failure if one is
// due, and otherwise brings the sample clocks up to now before it acts.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SimulatedDaqmx.h"
#include "SimulatedDaqmxControl.h"
#include "SimulatedErrors.h"

namespace {

using nidaqmx::Bool32;
using nidaqmx::Status;
using nidaqmx::TaskHandle;
using Kind = SimulatedTask::Kind;

// The simulator, locked and brought up to now; `failure` is the status due for this call (0 for none).
struct Call {
  // The lock is taken before InjectedFailure is asked, so the pending failure is read under it. A
  // call that is due to fail does not advance the simulator.
  explicit Call(const char* function)
      : sim(SimulatedDaqmx::Instance()), lock(sim.Lock()), failure(sim.InjectedFailure(function)) {
    if (failure == 0) sim.Advance();
  }
  // Members are initialised in the order of declaration, whatever the initialiser list says. lock
  // and failure both use sim, and failure needs the lock, so this order has to stay.
  SimulatedDaqmx& sim;
  // Held until the Call goes out of scope, which is after the return value has been computed. A
  // unique_lock can be released and retaken, unlike a lock_guard, and DAQmxWaitUntilTaskDone
  // passes it on.
  std::unique_lock<std::mutex> lock;
  Status failure;
};

// The board of the simulated library when the library is loaded: Reset's, or those named in the environment as
// "Dev1=PCI-6052E;Dev2=USB-6009" (each with 250 kHz on input and output, two outputs and digital lines).
struct InitialBoards {
  // Splits the variable into items at semicolons and each item at its first equals sign. An unset
  // or empty variable leaves the boards as Reset set them up.
  InitialBoards() {
    SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
    std::lock_guard lock(sim.Lock());
    sim.Reset();
    const char* list = std::getenv("QUARBEL_SIM_NIDAQMX_DEVICES");
    if (list == nullptr || *list == '\0') return;
    // The listed boards take the place of those from Reset and are not added to them.
    sim.ClearDevices();
    std::string rest = list;
    while (!rest.empty()) {
      // For the last item this is npos, and substr(0, npos) then takes all that is left.
      const std::size_t end = rest.find(';');
      const std::string item = rest.substr(0, end);
      // npos needs its own case: npos + 1 wraps to 0, so substr would return the whole rest again
      // and the loop would not end.
      rest = end == std::string::npos ? "" : rest.substr(end + 1);
      const std::size_t equals = item.find('=');
      // Skips an item without an equals sign or without a name, which includes the empty item
      // between two semicolons. "Dev1=" is accepted, with an empty product type.
      if (equals == std::string::npos || equals == 0) continue;
      SimulatedDevice device;
      device.name = item.substr(0, equals);
      device.productType = item.substr(equals + 1);
      sim.AddDevice(device);
    }
  }
};
// The object holds no data; it is there so that its constructor runs during the library's static
// initialisation.
const InitialBoards initialBoards;

}  // namespace

// Only these calls leave the library; the simulator's classes stay inside it.
#pragma GCC visibility push(default)
extern "C" {

// ---------------------------------------------------------------- the driver's calls

nidaqmx::CreateTask DAQmxCreateTask;
// The declaration above goes through the function type in nidaqmx. C functions cannot be
// overloaded, so a definition whose parameters differ from that type does not compile. The other
// exports are declared the same way. On an injected failure the simulator's CreateTask is not
// reached, so nothing is stored through task.
Status DAQmxCreateTask(const char* taskName, TaskHandle* task) {
  Call call("DAQmxCreateTask");
  return call.failure ? call.failure : call.sim.CreateTask(taskName, task);
}

nidaqmx::ClearTask DAQmxClearTask;
Status DAQmxClearTask(TaskHandle task) {
  Call call("DAQmxClearTask");
  return call.failure ? call.failure : call.sim.ClearTask(task);
}

nidaqmx::StartTask DAQmxStartTask;
Status DAQmxStartTask(TaskHandle task) {
  Call call("DAQmxStartTask");
  return call.failure ? call.failure : call.sim.StartTask(task);
}

nidaqmx::StopTask DAQmxStopTask;
Status DAQmxStopTask(TaskHandle task) {
  Call call("DAQmxStopTask");
  return call.failure ? call.failure : call.sim.StopTask(task);
}

nidaqmx::WaitUntilTaskDone DAQmxWaitUntilTaskDone;
// Hands the held lock over together with the timeout, the only driver call here to do so.
Status DAQmxWaitUntilTaskDone(TaskHandle task, double timeoutS) {
  Call call("DAQmxWaitUntilTaskDone");
  return call.failure ? call.failure : call.sim.WaitUntilTaskDone(task, timeoutS, call.lock);
}

nidaqmx::CreateAIVoltageChan DAQmxCreateAIVoltageChan;
// An injected failure wins over the argument checks. The channel name and the last argument are
// ignored, and minimumV takes part in the range check alone; just maximumV goes on to
// CreateChannels.
Status DAQmxCreateAIVoltageChan(TaskHandle task, const char* physicalChannels, const char*, std::int32_t terminalConfig,
                                double minimumV, double maximumV, std::int32_t units, const char*) {
  Call call("DAQmxCreateAIVoltageChan");
  if (call.failure) return call.failure;
  // Written as !(maximumV > minimumV) so that a NaN limit is refused as well, which maximumV <=
  // minimumV would let through.
  if (units != nidaqmx::kUnitsVolts || !(maximumV > minimumV) ||
      (terminalConfig != nidaqmx::kTerminalReferencedSingleEnded && terminalConfig != nidaqmx::kTerminalBoardDefault))
    return kErrorBadTiming;
  return call.sim.CreateChannels(task, Kind::AnalogInput, physicalChannels, maximumV);
}

nidaqmx::CreateAOVoltageChan DAQmxCreateAOVoltageChan;
// Follows the same rules as the voltage input, without a terminal configuration to check.
Status DAQmxCreateAOVoltageChan(TaskHandle task, const char* physicalChannels, const char*, double minimumV,
                                double maximumV, std::int32_t units, const char*) {
  Call call("DAQmxCreateAOVoltageChan");
  if (call.failure) return call.failure;
  if (units != nidaqmx::kUnitsVolts || !(maximumV > minimumV)) return kErrorBadTiming;
  return call.sim.CreateChannels(task, Kind::AnalogOutput, physicalChannels, maximumV);
}

nidaqmx::CreateDOChan DAQmxCreateDOChan;
// The 0.0 fills the voltage argument of CreateChannels, which digital lines have no use for. The
// line name and the grouping are ignored.
Status DAQmxCreateDOChan(TaskHandle task, const char* lines, const char*, std::int32_t) {
  Call call("DAQmxCreateDOChan");
  return call.failure ? call.failure : call.sim.CreateChannels(task, Kind::DigitalOutput, lines, 0.0);
}

nidaqmx::CreateDIChan DAQmxCreateDIChan;
Status DAQmxCreateDIChan(TaskHandle task, const char* lines, const char*, std::int32_t) {
  Call call("DAQmxCreateDIChan");
  return call.failure ? call.failure : call.sim.CreateChannels(task, Kind::DigitalInput, lines, 0.0);
}

nidaqmx::CfgSampClkTiming DAQmxCfgSampClkTiming;
// The clock source and the active edge are ignored, so naming an external clock changes nothing;
// rate, sample mode and sample count are passed on.
Status DAQmxCfgSampClkTiming(TaskHandle task, const char*, double rateHz, std::int32_t, std::int32_t sampleMode,
                             std::uint64_t samplesPerChannel) {
  Call call("DAQmxCfgSampClkTiming");
  return call.failure ? call.failure : call.sim.CfgSampClkTiming(task, rateHz, sampleMode, samplesPerChannel);
}

nidaqmx::CfgDigEdgeStartTrig DAQmxCfgDigEdgeStartTrig;
// The edge argument is ignored, so rising and falling are treated alike.
Status DAQmxCfgDigEdgeStartTrig(TaskHandle task, const char* triggerSource, std::int32_t) {
  Call call("DAQmxCfgDigEdgeStartTrig");
  return call.failure ? call.failure : call.sim.CfgStartTrigger(task, triggerSource);
}

nidaqmx::DisableStartTrig DAQmxDisableStartTrig;
Status DAQmxDisableStartTrig(TaskHandle task) {
  Call call("DAQmxDisableStartTrig");
  return call.failure ? call.failure : call.sim.DisableStartTrig(task);
}

nidaqmx::CfgImplicitTiming DAQmxCfgImplicitTiming;
// Only sample-clocked tasks are simulated.
Status DAQmxCfgImplicitTiming(TaskHandle, std::int32_t, std::uint64_t) {
  Call call("DAQmxCfgImplicitTiming");
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::CfgOutputBuffer DAQmxCfgOutputBuffer;
Status DAQmxCfgOutputBuffer(TaskHandle task, std::uint32_t samplesPerChannel) {
  Call call("DAQmxCfgOutputBuffer");
  return call.failure ? call.failure : call.sim.CfgOutputBuffer(task, samplesPerChannel);
}

nidaqmx::SetReadReadAllAvailSamp DAQmxSetReadReadAllAvailSamp;
Status DAQmxSetReadReadAllAvailSamp(TaskHandle task, Bool32 on) {
  Call call("DAQmxSetReadReadAllAvailSamp");
  return call.failure ? call.failure : call.sim.SetReadAllAvailable(task, on != 0);
}

nidaqmx::SetRealTimeWaitForNextSampClkWaitMode DAQmxSetRealTimeWaitForNextSampClkWaitMode;
// Building the Call still matters in the calls that are not supported: it lets an injected status
// take the place of kErrorNotSupported.
Status DAQmxSetRealTimeWaitForNextSampClkWaitMode(TaskHandle, std::int32_t) {
  Call call("DAQmxSetRealTimeWaitForNextSampClkWaitMode");
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::WaitForNextSampleClock DAQmxWaitForNextSampleClock;
Status DAQmxWaitForNextSampleClock(TaskHandle, double, Bool32* isLate) {
  Call call("DAQmxWaitForNextSampleClock");
  // Cleared before the status is chosen, so the caller finds a defined value even though the call
  // fails either way.
  if (isLate) *isLate = 0;
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::ReadAnalogF64 DAQmxReadAnalogF64;
// The timeout is ignored: ReadAnalog gets neither the timeout nor the lock.
Status DAQmxReadAnalogF64(TaskHandle task, std::int32_t samplesPerChannel, double, Bool32 fillMode, double* values,
                          std::uint32_t arraySize, std::int32_t* samplesPerChannelRead, Bool32*) {
  Call call("DAQmxReadAnalogF64");
  if (call.failure) return call.failure;
  return call.sim.ReadAnalog(task, samplesPerChannel, fillMode, values, arraySize, samplesPerChannelRead);
}

// The raw counts of a 16-bit converter spanning the channel's range.
nidaqmx::ReadBinaryI16 DAQmxReadBinaryI16;
// Reads volts through ReadAnalog into a temporary array and converts them to counts, so both read
// calls share one path for samples, fill mode and status.
Status DAQmxReadBinaryI16(TaskHandle task, std::int32_t samplesPerChannel, double, Bool32 fillMode,
                          std::int16_t* values, std::uint32_t arraySize, std::int32_t* samplesPerChannelRead, Bool32*) {
  Call call("DAQmxReadBinaryI16");
  if (call.failure) return call.failure;
  // Starts as zeros, so elements that ReadAnalog does not fill become 0 counts.
  std::vector<double> volts(arraySize);
  const Status status =
      call.sim.ReadAnalog(task, samplesPerChannel, fillMode, volts.data(), arraySize, samplesPerChannelRead);
  // Goes over the whole arraySize whatever the status, not just the samples read. 5 V becomes 5 /
  // 10 * 32768 = 16384. 10 V would be 32768, which does not fit, so the clamp makes it 32767; it
  // has to come before the cast, because converting a double outside the target's range is
  // undefined.
  for (std::uint32_t i = 0; i < arraySize && values != nullptr; ++i)
    values[i] = static_cast<std::int16_t>(std::clamp(volts[i] / 10.0 * 32768.0, -32768.0, 32767.0));
  return status;
}

nidaqmx::WriteBinaryI16 DAQmxWriteBinaryI16;
// The values are raw counts and are passed on without conversion to volts. The timeout is ignored.
Status DAQmxWriteBinaryI16(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double, Bool32 dataLayout,
                           const std::int16_t* values, std::int32_t* samplesPerChannelWritten, Bool32*) {
  Call call("DAQmxWriteBinaryI16");
  if (call.failure) return call.failure;
  return call.sim.WriteAnalogRaw(task, samplesPerChannel, autoStart != 0, dataLayout, values, samplesPerChannelWritten);
}

nidaqmx::WriteDigitalLines DAQmxWriteDigitalLines;
// The timeout and the data layout are ignored.
Status DAQmxWriteDigitalLines(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double, Bool32,
                              const std::uint8_t* values, std::int32_t* samplesPerChannelWritten, Bool32*) {
  Call call("DAQmxWriteDigitalLines");
  if (call.failure) return call.failure;
  return call.sim.WriteLines(task, samplesPerChannel, autoStart != 0, values, samplesPerChannelWritten);
}

nidaqmx::ReadDigitalLines DAQmxReadDigitalLines;
// The requested sample count, the timeout and the fill mode are ignored; the array size is what
// limits ReadLines.
Status DAQmxReadDigitalLines(TaskHandle task, std::int32_t, double, Bool32, std::uint8_t* values,
                             std::uint32_t arraySizeInBytes, std::int32_t* samplesPerChannelRead,
                             std::int32_t* bytesPerSample, Bool32*) {
  Call call("DAQmxReadDigitalLines");
  if (call.failure) return call.failure;
  // Set before the read, so the caller gets it even when ReadLines fails.
  if (bytesPerSample) *bytesPerSample = 8;
  return call.sim.ReadLines(task, values, arraySizeInBytes, samplesPerChannelRead);
}

// The eight input lines as the bits of one value.
nidaqmx::ReadDigitalU32 DAQmxReadDigitalU32;
Status DAQmxReadDigitalU32(TaskHandle task, std::int32_t, double, Bool32, std::uint32_t* values,
                           std::uint32_t arraySize, std::int32_t* samplesPerChannelRead, Bool32*) {
  Call call("DAQmxReadDigitalU32");
  if (call.failure) return call.failure;
  // One byte for each line, as ReadLines delivers them; zeros stand for lines it does not fill.
  std::uint8_t lines[8] = {};
  const Status status = call.sim.ReadLines(task, lines, sizeof lines, samplesPerChannelRead);
  // A failed read leaves values untouched. A null or empty array is not an error of its own: the
  // read has taken place and its status is returned.
  if (status != 0 || values == nullptr || arraySize < 1) return status;
  values[0] = 0;
  for (int line = 0; line < 8; ++line) values[0] |= static_cast<std::uint32_t>(lines[line] != 0) << line;
  return 0;
}

// Port-wide writes are not simulated: the back-end writes line by line.
nidaqmx::WriteDigitalU8 DAQmxWriteDigitalU8;
Status DAQmxWriteDigitalU8(TaskHandle, std::int32_t, Bool32, double, Bool32, const std::uint8_t*, std::int32_t* written,
                           Bool32*) {
  Call call("DAQmxWriteDigitalU8");
  // Written before the status is chosen, so a caller that looks at the count finds 0 with an
  // injected failure too. The 16-bit and 32-bit variants do the same.
  if (written) *written = 0;
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::WriteDigitalU16 DAQmxWriteDigitalU16;
Status DAQmxWriteDigitalU16(TaskHandle, std::int32_t, Bool32, double, Bool32, const std::uint16_t*,
                            std::int32_t* written, Bool32*) {
  Call call("DAQmxWriteDigitalU16");
  if (written) *written = 0;
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::WriteDigitalU32 DAQmxWriteDigitalU32;
Status DAQmxWriteDigitalU32(TaskHandle, std::int32_t, Bool32, double, Bool32, const std::uint32_t*,
                            std::int32_t* written, Bool32*) {
  Call call("DAQmxWriteDigitalU32");
  if (written) *written = 0;
  return call.failure ? call.failure : kErrorNotSupported;
}

nidaqmx::GetErrorString DAQmxGetErrorString;
// The one driver call without a Call: it takes no lock here, does not advance the simulator and
// cannot be given an injected failure.
Status DAQmxGetErrorString(Status errorCode, char* text, std::uint32_t size) {
  return SimulatedDaqmx::ErrorText(errorCode, text, size);
}

nidaqmx::GetSystemInfoAttribute DAQmxGetSystemInfoAttribute;
// The buffer size arrives as the variable argument, so it is fetched only after the attribute is
// known to be one that has it.
Status DAQmxGetSystemInfoAttribute(std::int32_t attribute, void* value, ...) {
  Call call("DAQmxGetSystemInfoAttribute");
  if (call.failure) return call.failure;
  if (attribute != nidaqmx::kSystemDeviceNames) return kErrorNotSupported;
  va_list rest;
  va_start(rest, value);
  // The type has to match what the caller passed; a 32-bit unsigned value goes through the
  // variable arguments without being widened.
  const std::uint32_t size = va_arg(rest, std::uint32_t);
  va_end(rest);
  return call.sim.DeviceNames(static_cast<char*>(value), size);
}

nidaqmx::GetDeviceAttribute DAQmxGetDeviceAttribute;
Status DAQmxGetDeviceAttribute(const char* device, std::int32_t attribute, void* value, ...) {
  Call call("DAQmxGetDeviceAttribute");
  if (call.failure) return call.failure;
  // The rates are doubles stored through value and come without a size argument. They have to be
  // answered before va_arg, since fetching an argument that was not passed is undefined.
  if (attribute == nidaqmx::kDeviceMaxAiRate || attribute == nidaqmx::kDeviceMaxAoRate)
    return call.sim.DeviceRate(device, attribute, static_cast<double*>(value));
  va_list rest;
  va_start(rest, value);
  const std::uint32_t size = va_arg(rest, std::uint32_t);
  va_end(rest);
  return call.sim.DeviceText(device, attribute, static_cast<char*>(value), size);
}

nidaqmx::GetDevProductType DAQmxGetDevProductType;
// A shortcut to the same DeviceText that DAQmxGetDeviceAttribute uses, with the attribute fixed.
Status DAQmxGetDevProductType(const char* device, char* text, std::uint32_t size) {
  Call call("DAQmxGetDevProductType");
  return call.failure ? call.failure : call.sim.DeviceText(device, nidaqmx::kDeviceProductType, text, size);
}

nidaqmx::GetDevAOPhysicalChans DAQmxGetDevAOPhysicalChans;
Status DAQmxGetDevAOPhysicalChans(const char* device, char* text, std::uint32_t size) {
  Call call("DAQmxGetDevAOPhysicalChans");
  return call.failure ? call.failure : call.sim.AoPhysicalChannels(device, text, size);
}

nidaqmx::GetDevDIPorts DAQmxGetDevDIPorts;
// Shares DigitalPorts with DAQmxGetDevDOPorts; the flag is false for inputs and true for outputs.
Status DAQmxGetDevDIPorts(const char* device, char* text, std::uint32_t size) {
  Call call("DAQmxGetDevDIPorts");
  return call.failure ? call.failure : call.sim.DigitalPorts(device, false, text, size);
}

nidaqmx::GetDevDOPorts DAQmxGetDevDOPorts;
Status DAQmxGetDevDOPorts(const char* device, char* text, std::uint32_t size) {
  Call call("DAQmxGetDevDOPorts");
  return call.failure ? call.failure : call.sim.DigitalPorts(device, true, text, size);
}

// ---------------------------------------------------------------- control

simnidaqmx::Reset QuarbelSimNidaqmxReset;
// The control calls lock the simulator directly and do not build a Call, so they neither use up an
// injected failure nor call Advance.
void QuarbelSimNidaqmxReset() {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  sim.Reset();
}

simnidaqmx::ClearDevices QuarbelSimNidaqmxClearDevices;
void QuarbelSimNidaqmxClearDevices() {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  sim.ClearDevices();
}

simnidaqmx::AddDevice QuarbelSimNidaqmxAddDevice;
// Null strings become empty ones, because building a std::string from a null pointer is undefined.
void QuarbelSimNidaqmxAddDevice(const char* name, const char* productType, double maximumAiRateHz,
                                double maximumAoRateHz, int outputCount, int flags) {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  SimulatedDevice device;
  device.name = name ? name : "";
  device.productType = productType ? productType : "";
  device.maximumAiRateHz = maximumAiRateHz;
  device.maximumAoRateHz = maximumAoRateHz;
  device.outputCount = outputCount;
  device.flags = flags;
  sim.AddDevice(device);
}

simnidaqmx::SetClock QuarbelSimNidaqmxSetClock;
void QuarbelSimNidaqmxSetClock(double (*now)(void* context), void* context) {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  sim.SetClock(now, context);
}

simnidaqmx::FailNextCall QuarbelSimNidaqmxFailNextCall;
// A status of 0 is replaced by kErrorInjected, since Call takes 0 to mean that no failure is due.
void QuarbelSimNidaqmxFailNextCall(const char* function, std::int32_t status) {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  sim.FailNextCall(function ? function : "", status != 0 ? status : kErrorInjected);
}

simnidaqmx::Log QuarbelSimNidaqmxLog;
// Returns the full length of the log without the terminator, however much was copied. A caller can
// pass null to learn the length and then come back with a buffer one byte larger.
std::uint32_t QuarbelSimNidaqmxLog(char* text, std::uint32_t size) {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  const std::string log = sim.Log();
  // The test for size > 0 also protects size - 1, which would wrap around for 0. With a log of 10
  // characters and size 5, 4 characters and the terminator are written and 10 is returned.
  if (text != nullptr && size > 0) {
    const std::size_t copied = std::min<std::size_t>(log.size(), size - 1);
    std::memcpy(text, log.data(), copied);
    text[copied] = '\0';
  }
  return static_cast<std::uint32_t>(log.size());
}

simnidaqmx::ClearLog QuarbelSimNidaqmxClearLog;
void QuarbelSimNidaqmxClearLog() {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  sim.ClearLog();
}

simnidaqmx::TaskCount QuarbelSimNidaqmxTaskCount;
int QuarbelSimNidaqmxTaskCount() {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  return sim.TaskCount();
}

simnidaqmx::OutputLevel QuarbelSimNidaqmxOutputLevel;
double QuarbelSimNidaqmxOutputLevel(int device, int output) {
  SimulatedDaqmx& sim = SimulatedDaqmx::Instance();
  std::lock_guard lock(sim.Lock());
  return sim.OutputLevel(device, output);
}

}  // extern "C"
#pragma GCC visibility pop
