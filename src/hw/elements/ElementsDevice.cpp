/*
 * Runs the opening sequence of a USB device behind an FTDI bridge: bind the library functions,
 * pick a device, set up the bridge, read EEPROM words. Each step needs the one before it and a
 * failure ends the sequence. The handle lives in the object from the moment it is opened, so Close
 * can release it whichever step fails.
 */
#include "hw/elements/ElementsDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/HostPort.h"

namespace {

constexpr std::uint8_t kLatencyMs = 1;
constexpr std::uint8_t kResetController = 0;
constexpr std::uint8_t kMpsse = 2;
// Device lists are short; a count beyond this is not believed.
constexpr std::uint32_t kMostDevices = 128;

}  // namespace

bool ElementsDevice::Open() {
  if (IsOpen()) return true;
  if (!ftdi_.Bind(library_, host_)) return false;
  FtdiLibrary::DeviceInfo device{};
  if (!LocateDevice(device) || !ConfigureBridge(device) || !ReadConfigurationWords()) return false;
  // Even a complete run answers false; the words read stay available through the accessors.
  host_.NumberBox(0.0, "result");
  return false;
}

bool ElementsDevice::LocateDevice(FtdiLibrary::DeviceInfo& device) {
  std::uint32_t count = 0;
  if (const auto status = ftdi_.FT_CreateDeviceInfoList(&count)) {
    host_.NumberBox(static_cast<double>(status), "Error in FT_CreateDeviceInfoList");
    return false;
  }
  if (count == 0) host_.Alert("No Elements USB device found");
  if (count > 1) host_.Alert("More than one device found - will take device 0 ");
  // The list is as long as the count says; a count no bridge could have is a failed list.
  if (count > kMostDevices) {
    host_.NumberBox(static_cast<double>(count), "Error in FT_GetDeviceInfoList");
    return false;
  }
  // At least one entry is allocated, so the library gets a valid pointer even for a count of 0.
  std::vector<FtdiLibrary::DeviceInfo> list(std::max<std::uint32_t>(count, 1));
  std::uint32_t listed = count;
  if (const auto status = ftdi_.FT_GetDeviceInfoList(list.data(), &listed)) {
    host_.NumberBox(static_cast<double>(status), "Error in FT_GetDeviceInfoList");
    return false;
  }
  // An empty list leaves the device zeroed and still answers true, so FT_OpenEx in ConfigureBridge
  // decides the outcome.
  if (listed == 0) {
    host_.Alert("No Elements USB device found");
  } else {
    device = list[0];
    // The serial number is later used as a C string, so its last byte is forced to be the
    // terminator.
    device.serialNumber[sizeof device.serialNumber - 1] = '\0';
  }
  return true;
}

bool ElementsDevice::ConfigureBridge(const FtdiLibrary::DeviceInfo& device) {
  // FT_OpenEx takes a non-const pointer, hence the copy of the const entry.
  char serial[sizeof device.serialNumber];
  std::memcpy(serial, device.serialNumber, sizeof serial);
  FtdiLibrary::Handle handle = nullptr;
  if (ftdi_.FT_OpenEx(serial, FtdiLibrary::kOpenBySerialNumber, &handle) != 0 || handle == nullptr) {
    host_.Alert("Could not open Elements USB device");
    return false;
  }
  // Stored before the settings are made, so a failure below still leaves Close a handle to
  // release.
  handle_ = handle;
  if (ftdi_.FT_SetLatencyTimer(handle_, kLatencyMs) != 0) {
    host_.Alert("Could not set latency timer in Elements USB device");
    return false;
  }
  if (ftdi_.FT_SetBitMode(handle_, 0, kResetController) != 0) {
    host_.Alert("Could not SetBitMode in Elements USB device (reset controller)");
    return false;
  }
  if (ftdi_.FT_SetBitMode(handle_, 0, kMpsse) != 0) {
    host_.Alert("Could not SetBitMode in Elements USB device (set USB mode MPSSE)");
    return false;
  }
  return true;
}

bool ElementsDevice::ReadConfigurationWords() {
  for (std::uint32_t first : {11u, 15u}) {
    // The passes read words 11 to 14, then 15 to 18, into the same four entries. Even i is a low
    // word and odd i a high word: first = 15 and i = 2 reads word 17, a low word.
    for (std::uint32_t i = 0; i < words_.size(); ++i) {
      if (ftdi_.FT_ReadEE(handle_, first + i, &words_[i]) != 0) {
        host_.Alert(i % 2 == 0 ? "could not read EE low word" : "could not read EE hi word");
        return false;
      }
    }
  }
  if (ftdi_.FT_ReadEE(handle_, 67, &word67_) != 0) {
    host_.Alert("could not read EE low word");
    return false;
  }
  return ftdi_.FT_ReadEE(handle_, 68, &word68_) == 0;
}

void ElementsDevice::Close() {
  if (handle_ != nullptr) ftdi_.FT_Close(handle_);
  // Clearing the handle lets the destructor call Close again without closing twice.
  handle_ = nullptr;
}
