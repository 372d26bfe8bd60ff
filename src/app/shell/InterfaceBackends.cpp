/*
 * Passes one AdDaInterface to the Register function of each back-end; the simulated cell alone
 * also gets the simulator, the acquisition state and the settings source.
 */
#include "app/shell/InterfaceBackends.h"

#include <utility>

#include "hw/elements/AdDaElements.h"
#include "hw/itc16/AdDaItc16.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "simcell/SimulatedCellBackend.h"

void RegisterInterfaceBackends(AdDaInterface& adda, HostPort& host, MarkovSimulator& simulator, AcquisitionState& state,
                               AdDaInterface::SettingsSource settings) {
  AdDaNidaq::Register(adda, host);
  AdDaItc16::Register(adda, host);
  AdDaItc18::Register(adda, host);
  AdDaNidaqmx::Register(adda, host);
  AdDaElements::Register(adda, host);
  // Nothing else here uses the settings source, so it can be moved instead of copied.
  SimulatedCellBackend::Register(host, adda, simulator, state, std::move(settings));
}
