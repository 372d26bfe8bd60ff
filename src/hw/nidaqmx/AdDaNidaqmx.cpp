#include "hw/nidaqmx/AdDaNidaqmx.h"

#include <memory>

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"

bool AdDaNidaqmx::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaNidaqmx>(host));
}

void AdDaNidaqmx::ReportMissingLibrary(const std::string& /*reason*/) {
  Host().Alert("ERROR: could not find nicaiu.dll");
}
