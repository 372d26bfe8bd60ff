#pragma once

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"

class AdDaInterface;

// Interface kind 4: a National Instruments board under the NI-DAQmx driver library, the one kind with the
// continuous seal test. It answers every constant of the kinds table itself and checks DAC numbers itself.
// The library binding is not built yet, so the board does not open and the layer works offline.
class AdDaNidaqmx : public VendorLibraryBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::Nidaqmx;
  static constexpr AdDaCapabilities kCapabilities{
      .digitalOutputLines = 8,
      .operations = AdDaCapability::GapFree | AdDaCapability::ContinuousSealTest | AdDaCapability::DigitalInputs |
                    AdDaCapability::ChecksDacOutputItself,
  };
  static constexpr const char* kLibraryEntry = "NidaqmxLibrary";
  static constexpr const char* kDefaultLibrary = "libnidaqmx.so";

  explicit AdDaNidaqmx(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 4 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

  std::string GetDeviceName() override { return "unknown device"; }
  double GetMinimumSampleIntervalInMilliseconds() override { return 1000.0 / 100000.0; }
  std::int32_t NDac() override { return 2; }

 protected:
  void ReportMissingLibrary(const std::string& reason) override;
};
