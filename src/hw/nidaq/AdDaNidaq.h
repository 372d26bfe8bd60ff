#pragma once

#include "acq/VendorLibraryBackend.h"

// Interface kind 1: a National Instruments board under the traditional NI-DAQ driver library.
// The library binding is not built yet, so the board does not open and the layer works offline.
class AdDaNidaq : public VendorLibraryBackend {
 public:
  static constexpr const char* kLibraryEntry = "NidaqLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaq32.so";

  explicit AdDaNidaq(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  std::string GetDeviceName() override { return "unknown device"; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
  std::int32_t NDac() override { return 2; }
};
