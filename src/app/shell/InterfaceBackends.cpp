#include "app/shell/InterfaceBackends.h"

#include <memory>

#include "hw/itc16/AdDaItc16.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "simcell/SimulatedCellBackend.h"

void RegisterInterfaceBackends(AdDaInterface& adda, HostPort& host, MarkovSimulator& simulator, AcquisitionState& state,
                               AdDaInterface::SettingsSource settings) {
  adda.RegisterBackend(InterfaceKind::Nidaq, std::make_unique<AdDaNidaq>(host));
  adda.RegisterBackend(InterfaceKind::Itc16, std::make_unique<AdDaItc16>(host));
  adda.RegisterBackend(InterfaceKind::Itc18, std::make_unique<AdDaItc18>(host));
  adda.RegisterBackend(InterfaceKind::Nidaqmx, std::make_unique<AdDaNidaqmx>(host));
  SimulatedCellBackend::Register(host, adda, simulator, state, std::move(settings));
}
