#pragma once

#include "acq/InterfaceKind.h"
#include "acq/VendorLibraryBackend.h"

class AdDaInterface;

// Interface kind 5: the Elements USB device behind an FTDI USB bridge, through the FTDI D2XX library. Only
// its opening exists, and it reports failure, so that the layer continues offline (the kind goes back to
// 0). The opening runs through the FTDI D2XX library (ElementsDevice); a library that cannot be loaded shows
// "RROR: could not find ftd2xx.dll". Should the device ever open, every operation is refused with the kind's
// own alert and answered with the constants below.
class AdDaElements : public VendorLibraryBackend {
 public:
  static constexpr InterfaceKind kKind = InterfaceKind::ElementsUsb;
  static constexpr AdDaCapabilities kCapabilities{
      .adcRange = 2048,
      .dacRange = 2048,
      .adcVolts = 10.0,
      .dacVolts = 10.0,
      .minimumSampleIntervalMs = 0.001,
      .dacCount = 1,
      .deviceName = "offline",
      .adcSampleBytes = 2,
      .dacSampleBytes = 2,
      .offlineWhenNotOpened = true,
      .refusals =
          {
              {AdDaOperation::ErrorOccured, "ERROR IN ErrorOccured()"},
              {AdDaOperation::GetADCRange, "ERROR IN GetADCRange()"},
              {AdDaOperation::GetDACRange, "ERROR IN GetDACRange()"},
              {AdDaOperation::GetADCVoltageRange, "ERROR IN GetADCVoltageRange()"},
              {AdDaOperation::GetDAVoltageCRange, "ERROR IN GetDAVoltageCRange()"},
              {AdDaOperation::GetMinimumSampleIntervalInMilliseconds, "GetMinimumSampleIntervalInMilliseconds()"},
              {AdDaOperation::NDac, "NDac"},
              {AdDaOperation::Read, "ERROR IN read;"},
              {AdDaOperation::Write, "ERROR IN write;"},
              {AdDaOperation::StimAndSampleSeveralChannels, "ERROR IN StimAndSampleSeveralChannels;"},
              {AdDaOperation::ScanProgress, "ERROR IN ScanProgress;"},
              {AdDaOperation::BreakStimAndSample, "ERROR IN BreakStimAndSample()"},
              {AdDaOperation::GapFreeSeveralChannels, "ERROR IN GapFreeSeveralChannels"},
              {AdDaOperation::ScanGapFreeProgress, "ERROR IN ScanGapFreeProgress"},
              {AdDaOperation::StopGapFreeScan, "ERROR IN StopGapFreeScan()"},
              {AdDaOperation::BreakContinuousSealTestProgress, "BreakContinuousSealTestProgress()"},
              {AdDaOperation::SetDigIOLow, "ERROR IN SetDigIOLow(int channel)"},
              {AdDaOperation::SetDigIOHigh, "ERROR IN SetDigIOLow(int channel)"},
              {AdDaOperation::SetState, "ERROR IN SetState"},
              {AdDaOperation::ReadDigitalInput, "ReadDigitalInput"},
          },
  };
  static constexpr const char* kLibraryEntry = "ElementsLibrary";
  static constexpr const char* kDefaultLibrary = "libftd2xx.so";

  explicit AdDaElements(HostPort& host) : VendorLibraryBackend(host, kLibraryEntry, kDefaultLibrary) {}

  // Registers a new one as kind 5 with the layer; false when the layer refuses it.
  static bool Register(AdDaInterface& adda, HostPort& host);

 protected:
  bool OpenDevice(const DynamicLibrary& library) override;
  void ReportMissingLibrary(const std::string& reason) override;
};
