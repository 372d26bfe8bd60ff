#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The devices on the simulated USB bus behind the exported D2XX functions. A handle is the address of an open
// device's record; one lock guards everything, as the driver may be called from any thread.
class SimulatedFtdiDevices {
 public:
  using Status = std::uint32_t;
  static constexpr int kEepromWords = 128;

  struct Device {
    std::string serialNumber;
    std::array<std::uint16_t, kEepromWords> eeprom{};
    bool open = false;
    int latencyMs = -1;
    int bitMode = -1;
    int bitMask = -1;
    std::deque<std::uint8_t> loopback;  // what was written is read back
  };
  // The layout of a device information list entry.
  struct InfoNode {
    std::uint32_t flags;
    std::uint32_t type;
    std::uint32_t id;
    std::uint32_t locationId;
    char serialNumber[16];
    char description[64];
    void* handle;
  };

  static SimulatedFtdiDevices& Instance();

  // --- the bench (SimFtdiControl.h)
  void Reset();
  void SetDeviceCount(int devices);
  void SetEepromWord(int device, int word, std::uint16_t value);
  void FailNextCall(const std::string& function, Status status);
  Status InjectedFailure(const char* function);
  int OpenHandles();
  int Openings();
  int LatencyMs();
  int BitMode();
  int WordsRead(std::uint32_t* words, int capacity);

  // --- the driver
  Status CreateDeviceInfoList(std::uint32_t* devices);
  Status GetDeviceInfoList(InfoNode* list, std::uint32_t* devices);
  Status OpenBySerialNumber(const char* serialNumber, void** handle);
  Status Close(void* handle);
  Status SetLatencyTimer(void* handle, std::uint8_t milliseconds);
  Status SetBitMode(void* handle, std::uint8_t mask, std::uint8_t mode);
  Status ReadEE(void* handle, std::uint32_t word, std::uint16_t* value);
  Status QueueStatus(void* handle, std::uint32_t* bytes);
  Status Read(void* handle, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead);
  Status Write(void* handle, const void* buffer, std::uint32_t bytes, std::uint32_t* bytesWritten);
  Status Purge(void* handle);

 private:
  SimulatedFtdiDevices() { ResetLocked(); }
  void ResetLocked();
  // The first devices of the bus are plugged in; records of new ones get their serial number and memory.
  void PlugIn(int devices);
  // The open device a handle names; nullptr for any other value.
  Device* OpenDevice(void* handle);

  std::mutex mutex_;
  // Never shrunk while it lives, so that a handle stays a valid address; a reset only closes the devices.
  std::vector<std::unique_ptr<Device>> devices_;
  int deviceCount_ = 1;
  int listed_ = 0;  // devices in the list made by CreateDeviceInfoList
  int openings_ = 0;
  std::vector<std::uint32_t> wordsRead_;
  std::string failingFunction_;
  Status failingStatus_ = 0;
};
