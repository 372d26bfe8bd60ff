/*
 * Registers a newly made ITC-16 back-end, with its kind and capabilities.
 */
#include "hw/itc16/AdDaItc16.h"

#include <memory>

#include "acq/AdDaInterface.h"

bool AdDaItc16::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaItc16>(host));
}
