// The exported functions of the simulated ITC-16 or ITC-18 library (QUARBEL_SIM_ITC_MODEL), each forwarding to
// the one simulated device of the library. Every function takes the caller's handle first and returns a status.
#include <cstdint>
#include <cstring>

#include "ItcSimDevice.h"

#if QUARBEL_SIM_ITC_MODEL == 18
#define ITC_NAME(name) ITC18_##name
#else
#define ITC_NAME(name) ITC16_##name
#endif
#define ITC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// ITC-16: 1 µs ticks, 16 Ki-sample FIFOs; ITC-18: 1.25 µs ticks, 256 Ki-sample FIFOs.
#if QUARBEL_SIM_ITC_MODEL == 18
constexpr ItcSimModel kModel{true, 1.25, 262144, 262144, 3};
#else
constexpr ItcSimModel kModel{false, 1.0, 16384, 16384, 5};
#endif

ItcSimDevice& Device() {
  static ItcSimDevice device(kModel);
  return device;
}

}  // namespace

ITC_EXPORT int ITC_NAME(GetStructureSize)() { return ItcSimDevice::HandleBytes(); }

#if QUARBEL_SIM_ITC_MODEL == 18
ITC_EXPORT int ITC_NAME(Open)(void* device, int deviceNumber) { return Device().Open(device, deviceNumber); }
ITC_EXPORT int ITC_NAME(SetRange)(void* device, int* ranges) { return Device().SetRange(device, ranges); }
ITC_EXPORT int ITC_NAME(SetSamplingInterval)(void* device, int ticks, int /*flag*/) {
  return Device().SetSamplingInterval(device, ticks);
}
#else
ITC_EXPORT int ITC_NAME(Open)(void* device) { return Device().Open(device, 0); }
ITC_EXPORT int ITC_NAME(SetSamplingInterval)(void* device, int ticks) {
  return Device().SetSamplingInterval(device, ticks);
}
#endif

ITC_EXPORT int ITC_NAME(Close)(void* device) { return Device().Close(device); }
ITC_EXPORT int ITC_NAME(Reserve)(void* device, int* inUse) { return Device().Reserve(device, inUse); }
ITC_EXPORT int ITC_NAME(Release)(void* device) { return Device().Release(device); }
ITC_EXPORT int ITC_NAME(Initialize)(void* device) { return Device().Initialize(device); }
ITC_EXPORT int ITC_NAME(GetStatusText)(void* /*device*/, int status, char* text, int length) {
  if (text == nullptr || length <= 0) return kItcSimBadArgument;
  std::strncpy(text, ItcSimDevice::StatusText(status), static_cast<std::size_t>(length - 1));
  text[length - 1] = '\0';
  return kItcSimOk;
}
ITC_EXPORT int ITC_NAME(InitializeAcquisition)(void* device) { return Device().InitializeAcquisition(device); }
ITC_EXPORT int ITC_NAME(SetSequence)(void* device, int length, int* instructions) {
  return Device().SetSequence(device, length, instructions);
}
ITC_EXPORT int ITC_NAME(Start)(void* device, int externalTrigger, int outputs) {
  return Device().Start(device, externalTrigger, outputs);
}
ITC_EXPORT int ITC_NAME(Stop)(void* device) { return Device().Stop(device); }
ITC_EXPORT int ITC_NAME(GetFIFOReadAvailable)(void* device, int* available) {
  return Device().ReadAvailable(device, available);
}
ITC_EXPORT int ITC_NAME(GetFIFOWriteAvailable)(void* device, int* available) {
  return Device().WriteAvailable(device, available);
}
ITC_EXPORT int ITC_NAME(ReadFIFO)(void* device, int count, short* samples) {
  return Device().ReadFifo(device, count, reinterpret_cast<std::int16_t*>(samples));
}
ITC_EXPORT int ITC_NAME(WriteFIFO)(void* device, int count, short* samples) {
  return Device().WriteFifo(device, count, reinterpret_cast<const std::int16_t*>(samples));
}
ITC_EXPORT int ITC_NAME(GetFIFOOverflow)(void* device, int* overflow) { return Device().Overflow(device, overflow); }

// ---------------------------------------------------------------- control (ItcSimControl.h)

ITC_EXPORT void QuarbelItcSim_Reset() { Device().Reset(); }
ITC_EXPORT void QuarbelItcSim_UseManualClock(double stepUs) { Device().UseManualClock(stepUs); }
ITC_EXPORT void QuarbelItcSim_UseRealTimeClock(double speed) { Device().UseRealTimeClock(speed); }
ITC_EXPORT void QuarbelItcSim_Advance(double microseconds) { Device().Advance(microseconds); }
ITC_EXPORT void QuarbelItcSim_SetOccupied(int occupied) { Device().SetOccupied(occupied != 0); }
ITC_EXPORT void QuarbelItcSim_FailNext(const char* function, int status) {
  if (function != nullptr) Device().FailNext(function, status);
}
ITC_EXPORT void QuarbelItcSim_SetFifoDepths(int inputSamples, int outputSamples) {
  Device().SetFifoDepths(inputSamples, outputSamples);
}
ITC_EXPORT void QuarbelItcSim_SetOutputFifoHeld(int samples) { Device().SetOutputFifoHeld(samples); }
ITC_EXPORT void QuarbelItcSim_SetCell(double resistanceOhm, double capacitanceF) {
  Device().SetCell(resistanceOhm, capacitanceF);
}
ITC_EXPORT int QuarbelItcSim_DacOutput(int dac) { return Device().DacOutput(dac); }
ITC_EXPORT int QuarbelItcSim_DigitalOutput() { return Device().DigitalOutput(); }
ITC_EXPORT long long QuarbelItcSim_Underruns() { return Device().Underruns(); }
ITC_EXPORT long long QuarbelItcSim_Executed() { return Device().Executed(); }
ITC_EXPORT int QuarbelItcSim_Running() { return Device().Running() ? 1 : 0; }
