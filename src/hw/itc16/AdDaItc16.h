#pragma once

#include "acq/InterfaceKind.h"
#include "hw/itc/ItcBackend.h"

class AdDaInterface;

// Interface kind 2: the ITC-16 interface through its device library (see ItcBackend).
class AdDaItc16 : public ItcBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Itc16;
  static constexpr AdDaCapabilities kCapabilities{
      .adcRange = 32768,
      .adcVolts = 10.24,
      .dacVolts = 10.24,
      .dacCount = 4,
      .deviceName = "Itc16",
      .digitalOutputLines = 16,
      .digitalWordDevice = "ITC16",
      .operations = AdDaCapability::GapFree | AdDaCapability::DigitalWordOutput | AdDaCapability::Reinitialisation,
  };
  static constexpr const char* kLibraryEntry = "Itc16Library";
  static constexpr const char* kDefaultLibrary = "libitc16.so";

  explicit AdDaItc16(HostPort& host) : ItcBackend(host, ItcDeviceModel::Itc16(), kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 2 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);
};
