#pragma once

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"

class AdDaInterface;

// Interface kind 1: a National Instruments board under the traditional NI-DAQ driver library.
// The library binding is not built yet, so the board does not open and the layer works offline.
class AdDaNidaq : public VendorLibraryBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Nidaq;
  static constexpr AdDaCapabilities kCapabilities{
      .adcVolts = 10.0,
      .dacVolts = 10.0,
      .digitalOutputLines = 8,
      .operations = AdDaCapability::GapFree | AdDaCapability::DigitalInputs,
  };
  static constexpr const char* kLibraryEntry = "NidaqLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaq32.so";

  explicit AdDaNidaq(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 1 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

  std::string GetDeviceName() override { return "unknown device"; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
  std::int32_t NDac() override { return 2; }
};
