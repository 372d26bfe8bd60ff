#include "hw/sim/ftdi/SimulatedFtdiDevices.h"

#include <algorithm>
#include <cstring>

#include "hw/sim/ftdi/SimFtdiControl.h"

namespace {

constexpr int kMostDevices = 16;
constexpr std::uint32_t kHighSpeedBridge = 6;  // the type code a list entry gives the bridge

std::string SerialNumberOf(int device) {
  std::string number = std::to_string(device + 1);
  return "ELM" + std::string(5 - std::min<std::size_t>(number.size(), 5), '0') + number;
}

}  // namespace

SimulatedFtdiDevices& SimulatedFtdiDevices::Instance() {
  static SimulatedFtdiDevices devices;
  return devices;
}

void SimulatedFtdiDevices::Reset() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

void SimulatedFtdiDevices::ResetLocked() {
  for (auto& device : devices_) *device = Device{};
  deviceCount_ = 0;
  listed_ = 0;
  openings_ = 0;
  wordsRead_.clear();
  failingFunction_.clear();
  failingStatus_ = 0;
  PlugIn(1);
}

void SimulatedFtdiDevices::SetDeviceCount(int devices) {
  std::lock_guard lock(mutex_);
  PlugIn(devices);
}

void SimulatedFtdiDevices::PlugIn(int devices) {
  deviceCount_ = std::clamp(devices, 0, kMostDevices);
  while (static_cast<int>(devices_.size()) < deviceCount_) devices_.push_back(std::make_unique<Device>());
  for (int d = 0; d < static_cast<int>(devices_.size()); ++d) {
    Device& device = *devices_[d];
    if (!device.serialNumber.empty()) continue;
    device.serialNumber = SerialNumberOf(d);
    for (int w = 0; w < kEepromWords; ++w) device.eeprom[w] = static_cast<std::uint16_t>(0x4500 + w);
  }
}

void SimulatedFtdiDevices::SetEepromWord(int device, int word, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  if (device >= 0 && device < static_cast<int>(devices_.size()) && word >= 0 && word < kEepromWords)
    devices_[device]->eeprom[word] = value;
}

void SimulatedFtdiDevices::FailNextCall(const std::string& function, Status status) {
  std::lock_guard lock(mutex_);
  failingFunction_ = function;
  failingStatus_ = status;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::InjectedFailure(const char* function) {
  std::lock_guard lock(mutex_);
  if (failingFunction_.empty() || failingFunction_ != function) return kSimFtdiOk;
  failingFunction_.clear();
  return failingStatus_;
}

int SimulatedFtdiDevices::OpenHandles() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(devices_.begin(), devices_.end(), [](const auto& d) { return d->open; }));
}

int SimulatedFtdiDevices::Openings() {
  std::lock_guard lock(mutex_);
  return openings_;
}

int SimulatedFtdiDevices::LatencyMs() {
  std::lock_guard lock(mutex_);
  return devices_.empty() ? -1 : devices_[0]->latencyMs;
}

int SimulatedFtdiDevices::BitMode() {
  std::lock_guard lock(mutex_);
  return devices_.empty() ? -1 : devices_[0]->bitMode;
}

int SimulatedFtdiDevices::WordsRead(std::uint32_t* words, int capacity) {
  std::lock_guard lock(mutex_);
  const int count = std::min(static_cast<int>(wordsRead_.size()), std::max(capacity, 0));
  if (words != nullptr) std::copy_n(wordsRead_.begin(), count, words);
  return static_cast<int>(wordsRead_.size());
}

// --- the driver

SimulatedFtdiDevices::Device* SimulatedFtdiDevices::OpenDevice(void* handle) {
  for (auto& device : devices_)
    if (device.get() == handle && device->open) return device.get();
  return nullptr;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::CreateDeviceInfoList(std::uint32_t* devices) {
  std::lock_guard lock(mutex_);
  if (devices == nullptr) return kSimFtdiInvalidParameter;
  listed_ = deviceCount_;
  *devices = static_cast<std::uint32_t>(listed_);
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::GetDeviceInfoList(InfoNode* list, std::uint32_t* devices) {
  std::lock_guard lock(mutex_);
  if (list == nullptr || devices == nullptr) return kSimFtdiInvalidParameter;
  // The list made by the last CreateDeviceInfoList, which the caller has sized its array for.
  for (int d = 0; d < listed_; ++d) {
    const Device& device = *devices_[d];
    InfoNode& node = list[d];
    node = InfoNode{};
    node.flags = device.open ? 1u : 0u;
    node.type = kHighSpeedBridge;
    node.id = 0x04036010;
    node.locationId = static_cast<std::uint32_t>(0x1000 + d);
    std::strncpy(node.serialNumber, device.serialNumber.c_str(), sizeof node.serialNumber - 1);
    std::strncpy(node.description, "Elements USB", sizeof node.description - 1);
    node.handle = device.open ? devices_[d].get() : nullptr;
  }
  *devices = static_cast<std::uint32_t>(listed_);
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::OpenBySerialNumber(const char* serialNumber, void** handle) {
  std::lock_guard lock(mutex_);
  if (serialNumber == nullptr || handle == nullptr) return kSimFtdiInvalidParameter;
  for (int d = 0; d < deviceCount_; ++d) {
    Device& device = *devices_[d];
    if (device.serialNumber != serialNumber) continue;
    if (device.open) return kSimFtdiDeviceNotOpened;
    device.open = true;
    ++openings_;
    *handle = &device;
    return kSimFtdiOk;
  }
  return kSimFtdiDeviceNotFound;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::Close(void* handle) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  device->open = false;
  device->loopback.clear();
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::SetLatencyTimer(void* handle, std::uint8_t milliseconds) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  if (milliseconds < 1) return kSimFtdiInvalidParameter;
  device->latencyMs = milliseconds;
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::SetBitMode(void* handle, std::uint8_t mask, std::uint8_t mode) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  // Reset, asynchronous bit-bang, MPSSE, synchronous bit-bang, MCU host, fast serial, CBUS, synchronous FIFO.
  if (mode != 0 && mode != 1 && mode != 2 && mode != 4 && mode != 8 && mode != 0x10 && mode != 0x20 && mode != 0x40)
    return kSimFtdiInvalidParameter;
  device->bitMode = mode;
  device->bitMask = mask;
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::ReadEE(void* handle, std::uint32_t word, std::uint16_t* value) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  if (value == nullptr || word >= static_cast<std::uint32_t>(kEepromWords)) return kSimFtdiInvalidParameter;
  *value = device->eeprom[word];
  wordsRead_.push_back(word);
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::QueueStatus(void* handle, std::uint32_t* bytes) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  if (bytes == nullptr) return kSimFtdiInvalidParameter;
  *bytes = static_cast<std::uint32_t>(device->loopback.size());
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::Read(void* handle, void* buffer, std::uint32_t bytes,
                                                        std::uint32_t* bytesRead) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  if ((buffer == nullptr && bytes > 0) || bytesRead == nullptr) return kSimFtdiInvalidParameter;
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(bytes, device->loopback.size()));
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < count; ++i) {
    out[i] = device->loopback.front();
    device->loopback.pop_front();
  }
  *bytesRead = count;
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::Write(void* handle, const void* buffer, std::uint32_t bytes,
                                                         std::uint32_t* bytesWritten) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  if ((buffer == nullptr && bytes > 0) || bytesWritten == nullptr) return kSimFtdiInvalidParameter;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  device->loopback.insert(device->loopback.end(), in, in + bytes);
  *bytesWritten = bytes;
  return kSimFtdiOk;
}

SimulatedFtdiDevices::Status SimulatedFtdiDevices::Purge(void* handle) {
  std::lock_guard lock(mutex_);
  Device* device = OpenDevice(handle);
  if (device == nullptr) return kSimFtdiInvalidHandle;
  device->loopback.clear();
  return kSimFtdiOk;
}
