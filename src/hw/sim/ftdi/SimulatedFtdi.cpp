// The D2XX functions of the simulated FTDI library, exported under the names the Elements back-end looks up,
// and the bench controls of SimFtdiControl.h.

#include <cstdint>

#include "hw/sim/ftdi/SimFtdiControl.h"
#include "hw/sim/ftdi/SimulatedFtdiDevices.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

using Status = std::uint32_t;
using Handle = void*;

namespace {

SimulatedFtdiDevices& Devices() { return SimulatedFtdiDevices::Instance(); }

constexpr std::uint32_t kOpenBySerialNumber = 1;

}  // namespace

#define SIM_FAIL_IF_ASKED(name) \
  if (const Status injected = Devices().InjectedFailure(name)) return injected

// --- the bench

SIM_EXPORT void QuarbelSimFtdi_Reset() { Devices().Reset(); }
SIM_EXPORT void QuarbelSimFtdi_SetDeviceCount(int devices) { Devices().SetDeviceCount(devices); }
SIM_EXPORT void QuarbelSimFtdi_SetEepromWord(int device, int word, std::uint16_t value) {
  Devices().SetEepromWord(device, word, value);
}
SIM_EXPORT void QuarbelSimFtdi_FailNextCall(const char* function, std::uint32_t status) {
  Devices().FailNextCall(function != nullptr ? function : "", status);
}
SIM_EXPORT int QuarbelSimFtdi_OpenHandles() { return Devices().OpenHandles(); }
SIM_EXPORT int QuarbelSimFtdi_Openings() { return Devices().Openings(); }
SIM_EXPORT int QuarbelSimFtdi_LatencyMs() { return Devices().LatencyMs(); }
SIM_EXPORT int QuarbelSimFtdi_BitMode() { return Devices().BitMode(); }
SIM_EXPORT int QuarbelSimFtdi_WordsRead(std::uint32_t* words, int capacity) {
  return Devices().WordsRead(words, capacity);
}

// --- the driver

SIM_EXPORT Status FT_CreateDeviceInfoList(std::uint32_t* devices) {
  SIM_FAIL_IF_ASKED("FT_CreateDeviceInfoList");
  return Devices().CreateDeviceInfoList(devices);
}

SIM_EXPORT Status FT_GetDeviceInfoList(SimulatedFtdiDevices::InfoNode* list, std::uint32_t* devices) {
  SIM_FAIL_IF_ASKED("FT_GetDeviceInfoList");
  return Devices().GetDeviceInfoList(list, devices);
}

SIM_EXPORT Status FT_OpenEx(void* argument, std::uint32_t flags, Handle* handle) {
  SIM_FAIL_IF_ASKED("FT_OpenEx");
  // Only opening by serial number is simulated.
  if (flags != kOpenBySerialNumber) return kSimFtdiInvalidParameter;
  return Devices().OpenBySerialNumber(static_cast<const char*>(argument), handle);
}

SIM_EXPORT Status FT_Close(Handle handle) {
  SIM_FAIL_IF_ASKED("FT_Close");
  return Devices().Close(handle);
}

SIM_EXPORT Status FT_SetLatencyTimer(Handle handle, std::uint8_t milliseconds) {
  SIM_FAIL_IF_ASKED("FT_SetLatencyTimer");
  return Devices().SetLatencyTimer(handle, milliseconds);
}

SIM_EXPORT Status FT_SetBitMode(Handle handle, std::uint8_t mask, std::uint8_t mode) {
  SIM_FAIL_IF_ASKED("FT_SetBitMode");
  return Devices().SetBitMode(handle, mask, mode);
}

SIM_EXPORT Status FT_ReadEE(Handle handle, std::uint32_t wordOffset, std::uint16_t* value) {
  SIM_FAIL_IF_ASKED("FT_ReadEE");
  return Devices().ReadEE(handle, wordOffset, value);
}

SIM_EXPORT Status FT_GetQueueStatus(Handle handle, std::uint32_t* bytesWaiting) {
  SIM_FAIL_IF_ASKED("FT_GetQueueStatus");
  return Devices().QueueStatus(handle, bytesWaiting);
}

SIM_EXPORT Status FT_Read(Handle handle, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead) {
  SIM_FAIL_IF_ASKED("FT_Read");
  return Devices().Read(handle, buffer, bytes, bytesRead);
}

SIM_EXPORT Status FT_Write(Handle handle, void* buffer, std::uint32_t bytes, std::uint32_t* bytesWritten) {
  SIM_FAIL_IF_ASKED("FT_Write");
  return Devices().Write(handle, buffer, bytes, bytesWritten);
}

SIM_EXPORT Status FT_Purge(Handle handle, std::uint32_t /*mask*/) {
  SIM_FAIL_IF_ASKED("FT_Purge");
  return Devices().Purge(handle);
}
