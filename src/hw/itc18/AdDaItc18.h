#pragma once

#include "acq/VendorLibraryBackend.h"

// Interface kind 3: the ITC-18 interface through its device library.
// The library binding is not built yet, so the device does not open and the layer works offline.
class AdDaItc18 : public VendorLibraryBackend {
 public:
  static constexpr const char* kLibraryEntry = "Itc18Library";
  static constexpr const char* kDefaultLibrary = "libitc18.so";

  explicit AdDaItc18(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
};
