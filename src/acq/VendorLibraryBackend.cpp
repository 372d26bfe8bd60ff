/*
 * Loads the library on demand in Open() and passes it to OpenDevice(), whose version here releases
 * it and fails, so the next Open() loads it again.
 */
#include "acq/VendorLibraryBackend.h"

#include "base/HostPort.h"

VendorLibraryBackend::VendorLibraryBackend(HostPort& host, std::string profileEntry, std::string linuxDefaultFileName)
    : host_(host), profileEntry_(std::move(profileEntry)), linuxDefaultFileName_(std::move(linuxDefaultFileName)) {}

bool VendorLibraryBackend::Open() {
  // A library still held is reused. After a failed load the pointer stays null, so the next Open()
  // looks up the file name and tries again.
  if (!library_) {
    libraryFileName_ = VendorLibraryFileName(host_, profileEntry_, linuxDefaultFileName_);
    std::string reason;
    library_ = DynamicLibrary::Load(libraryFileName_, reason);
    if (!library_) {
      // Set before ReportMissingLibrary, so an override can already read OpenFailure().
      openFailure_ = "The interface library " + libraryFileName_ + " (profile entry " + profileEntry_ + " in " +
                     kVendorLibrarySection + ") could not be loaded: " + reason;
      ReportMissingLibrary(reason);
      return false;
    }
  }
  // From here the text is empty, even when OpenDevice fails.
  openFailure_.clear();
  return OpenDevice(*library_);
}

void VendorLibraryBackend::Close() { ReleaseLibrary(); }

bool VendorLibraryBackend::OpenDevice(const DynamicLibrary& /*library*/) {
  // This destroys the object the parameter refers to, so nothing after it may use the library.
  ReleaseLibrary();
  return false;
}

bool VendorLibraryBackend::StimAndSampleSeveralChannels(int, std::span<const std::int16_t>, int, int, double,
                                                        std::span<std::int16_t>, std::span<const std::int16_t>,
                                                        std::span<std::int16_t>) {
  return false;
}

bool VendorLibraryBackend::ScanProgress(std::int32_t& /*pointsAvailable*/) { return false; }

std::int16_t VendorLibraryBackend::Read(int /*adcInput*/) { return 0; }

bool VendorLibraryBackend::Write(int, std::int32_t) { return false; }
