#pragma once

#include "acq/VendorLibraryBackend.h"

// Interface kind 4: a National Instruments board under the NI-DAQmx driver library.
// The library binding is not built yet, so the board does not open and the layer works offline.
class AdDaNidaqmx : public VendorLibraryBackend {
 public:
  static constexpr const char* kLibraryEntry = "NidaqmxLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaqmx.so";

  explicit AdDaNidaqmx(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  std::string GetDeviceName() override { return "unknown device"; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 100000.0; }
  std::int32_t NDac() override { return 2; }

 protected:
  void ReportMissingLibrary(const std::string& reason) override;
};
