#pragma once

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"

class AdDaInterface;

// Interface kind 3: the ITC-18 interface through its device library.
// The library binding is not built yet, so the device does not open and the layer works offline.
class AdDaItc18 : public VendorLibraryBackend {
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

  explicit AdDaItc18(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 3 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
};
