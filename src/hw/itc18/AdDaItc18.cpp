/*
 * Registers a newly made ITC-18 back-end, with its kind and capabilities.
 */
#include "hw/itc18/AdDaItc18.h"

#include <memory>

#include "acq/AdDaInterface.h"

bool AdDaItc18::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaItc18>(host));
}
