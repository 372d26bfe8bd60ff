#pragma once

#include <array>
#include <cstdint>

#include "hw/elements/FtdiLibrary.h"

class DynamicLibrary;
class HostPort;

// The Elements device behind its FTDI USB bridge, as far as it is defined: the opening locates device 0,
// configures the bridge, reads a few words of its configuration memory and then reports that the device
// cannot be used, so that the layer continues offline. Every failure is an alert or a number box. The handle
// opened on the way is closed again by Close, at the latest when the object goes.
class ElementsDevice {
 public:
  ElementsDevice(HostPort& host, const DynamicLibrary& library) : host_(host), library_(library) {}
  ~ElementsDevice() { Close(); }
  ElementsDevice(const ElementsDevice&) = delete;
  ElementsDevice& operator=(const ElementsDevice&) = delete;

  // The opening sequence; false (always, once it has run to its end with the number box "result").
  bool Open();
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // EEPROM words 15..18 (the table holds 11..14 first and is then overwritten), and words 67 and 68.
  const std::array<std::uint16_t, 4>& ConfigurationWords() const { return words_; }
  std::uint16_t Word67() const { return word67_; }
  std::uint16_t Word68() const { return word68_; }

 private:
  bool LocateDevice(FtdiLibrary::DeviceInfo& device);
  bool ConfigureBridge(const FtdiLibrary::DeviceInfo& device);
  bool ReadConfigurationWords();

  HostPort& host_;
  const DynamicLibrary& library_;
  FtdiLibrary ftdi_;
  FtdiLibrary::Handle handle_ = nullptr;
  std::array<std::uint16_t, 4> words_{};
  std::uint16_t word67_ = 0;
  std::uint16_t word68_ = 0;
};
