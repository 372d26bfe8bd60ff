#pragma once

#include "acq/VendorLibraryBackend.h"

// Interface kind 2: the ITC-16 interface through its device library.
// The library binding is not built yet, so the device does not open and the layer works offline.
class AdDaItc16 : public VendorLibraryBackend {
 public:
  static constexpr const char* kLibraryEntry = "Itc16Library";
  static constexpr const char* kDefaultLibrary = "libitc16.so";

  explicit AdDaItc16(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 200000.0; }
};
