#include "hw/elements/AdDaElements.h"

#include <memory>

#include "acq/AdDaInterface.h"

bool AdDaElements::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaElements>(host));
}
