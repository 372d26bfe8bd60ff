#pragma once

#include "acq/AdDaInterface.h"

class AcquisitionState;
class HostPort;
class MarkovSimulator;

// The application's registration of every interface kind that has a back-end: the vendor-library kinds
// (their libraries are looked for when the kind is opened) and the simulated cell.
void RegisterInterfaceBackends(AdDaInterface& adda, HostPort& host, MarkovSimulator& simulator, AcquisitionState& state,
                               AdDaInterface::SettingsSource settings);
