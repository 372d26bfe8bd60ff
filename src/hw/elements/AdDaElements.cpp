#include "hw/elements/AdDaElements.h"

#include <memory>

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "hw/elements/ElementsDevice.h"

bool AdDaElements::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaElements>(host));
}

bool AdDaElements::OpenDevice(const DynamicLibrary& library) {
  bool opened = false;
  {
    ElementsDevice device(Host(), library);
    opened = device.Open();
  }
  // The device object of the opening is closed again, and with it goes the library.
  ReleaseLibrary();
  return opened;
}

void AdDaElements::ReportMissingLibrary(const std::string& /*reason*/) {
  Host().Alert("RROR: could not find ftd2xx.dll");
}
