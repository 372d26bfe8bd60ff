#include "hw/nidaq/AdDaNidaq.h"

#include <memory>

#include "acq/AdDaInterface.h"

bool AdDaNidaq::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaNidaq>(host));
}
