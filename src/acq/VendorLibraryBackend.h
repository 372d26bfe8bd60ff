#pragma once

#include <memory>
#include <string>

#include "acq/AdDaBackend.h"
#include "acq/DynamicLibrary.h"

class HostPort;

// A back-end whose device is reached through a vendor library loaded at run time, its file name taken from
// a profile entry with a Linux default. Open() loads the library once and then opens the device; a library
// that cannot be loaded is reported by ReportMissingLibrary and fails the opening. Until a derived class
// binds the library in OpenDevice, the device cannot be opened: every required operation here refuses, so the
// layer stays uninitialised and works offline.
class VendorLibraryBackend : public AdDaBackend {
 public:
  bool Open() override;
  void Close() override;
  // The library tried and the loader's reason, when the library could not be loaded.
  std::string OpenFailure() const override { return openFailure_; }
  bool LibraryLoaded() const { return library_ != nullptr; }
  const std::string& LibraryFileName() const { return libraryFileName_; }

  bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                    double sampleIntervalS, std::span<std::int16_t> output,
                                    std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) override;
  bool ScanProgress(std::int32_t& pointsAvailable) override;
  void Stop() override {}
  std::int16_t Read(int adcInput) override;
  bool Write(int dacOutput, std::int32_t value) override;

 protected:
  VendorLibraryBackend(HostPort& host, std::string profileEntry, std::string linuxDefaultFileName);

  // Called with the loaded library; the default has no binding and gives the library back.
  virtual bool OpenDevice(const DynamicLibrary& library);
  // Called when the library cannot be loaded; the default says nothing.
  virtual void ReportMissingLibrary(const std::string& /*reason*/) {}

  HostPort& Host() { return host_; }
  void ReleaseLibrary() { library_.reset(); }

 private:
  HostPort& host_;
  std::string profileEntry_;
  std::string linuxDefaultFileName_;
  std::string libraryFileName_;
  std::string openFailure_;
  std::unique_ptr<DynamicLibrary> library_;
};
