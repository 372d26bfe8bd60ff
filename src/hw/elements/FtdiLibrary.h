#pragma once

#include <cstdint>

class DynamicLibrary;
class HostPort;

// The functions of the FTDI D2XX library the Elements opening uses, declared from what it needs of them and
// looked up by name. Every one answers a status, 0 for success.
struct FtdiLibrary {
  using Status = std::uint32_t;
  using Handle = void*;

  // One entry of the device information list.
  struct DeviceInfo {
    std::uint32_t flags;
    std::uint32_t type;
    std::uint32_t id;
    std::uint32_t locationId;
    char serialNumber[16];
    char description[64];
    Handle handle;
  };

  // FT_OpenEx: the argument is a serial number.
  static constexpr std::uint32_t kOpenBySerialNumber = 1;

  // Looks every function up; the first missing one shows the alert "Error in getting address of <name>; error:
  // <reason>" and answers false.
  bool Bind(const DynamicLibrary& library, HostPort& host);

  Status (*FT_OpenEx)(void* argument, std::uint32_t flags, Handle* handle) = nullptr;
  Status (*FT_SetLatencyTimer)(Handle handle, std::uint8_t milliseconds) = nullptr;
  Status (*FT_Close)(Handle handle) = nullptr;
  Status (*FT_SetBitMode)(Handle handle, std::uint8_t mask, std::uint8_t mode) = nullptr;
  Status (*FT_ReadEE)(Handle handle, std::uint32_t wordOffset, std::uint16_t* value) = nullptr;
  Status (*FT_GetQueueStatus)(Handle handle, std::uint32_t* bytesWaiting) = nullptr;
  Status (*FT_Read)(Handle handle, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead) = nullptr;
  Status (*FT_Write)(Handle handle, void* buffer, std::uint32_t bytes, std::uint32_t* bytesWritten) = nullptr;
  Status (*FT_Purge)(Handle handle, std::uint32_t mask) = nullptr;
  Status (*FT_CreateDeviceInfoList)(std::uint32_t* devices) = nullptr;
  Status (*FT_GetDeviceInfoList)(DeviceInfo* list, std::uint32_t* devices) = nullptr;
};
