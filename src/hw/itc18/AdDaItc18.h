#pragma once

#include "acq/InterfaceKind.h"
#include "hw/itc/ItcBackend.h"

class AdDaInterface;

// Interface kind 3: the ITC-18 interface through its device library (see ItcBackend).
class AdDaItc18 : public ItcBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Itc18;
  static constexpr AdDaCapabilities kCapabilities{
      .adcRange = 32768,
      .adcVolts = 10.24,
      .dacVolts = 10.24,
      .dacCount = 4,
      .deviceName = "Itc18",
      .digitalOutputLines = 16,
      .digitalWordDevice = "ITC18",
      .operations = AdDaCapability::GapFree | AdDaCapability::DigitalWordOutput | AdDaCapability::Reinitialisation,
  };
  static constexpr const char* kLibraryEntry = "Itc18Library";
  static constexpr const char* kDefaultLibrary = "libitc18.so";

  explicit AdDaItc18(HostPort& host) : ItcBackend(host, ItcDeviceModel::Itc18(), kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 3 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);
};
