#pragma once

#include <string>

#include "acq/InterfaceKind.h"

class AdDaInterface;
class HostPort;
class SettingsRecord;

// The interface part of the main frame's construction and of the message view's first drawing.

// How the start-up's initialisation of the chosen interface went.
enum class InterfaceStartResult { Initialised, TestReadFailed, InitialisationFailed };

// Initialises the chosen kind and makes the clipping-checked test read of ADC input 0; reports nothing.
InterfaceStartResult StartInterfaceWithTestRead(AdDaInterface& adda, int kind, const SettingsRecord& settings);
// The interface-on flag after a start: cleared unless the interface started. A failed initialisation is
// silent; a failed test read shows the alert "Error occured in trying to read from ADC0. ERROR IN
// INITIALIZING INTERFACE".
bool InterfaceOnAfterStart(HostPort& host, InterfaceStartResult result, bool interfaceOn);
// Both steps at once; returns the interface-on flag.
bool InitializeInterfaceAtStartup(AdDaInterface& adda, HostPort& host, int kind, bool interfaceOn,
                                  const SettingsRecord& settings);

// The message view's interface line for the kind in use; WriteInterfaceLines writes it followed by a line
// with a single space.
std::string InterfaceLine(InterfaceKind kind, bool interfaceOn, const std::string& deviceName);
std::string InterfaceLine(AdDaInterface& adda, bool interfaceOn);
void WriteInterfaceLines(AdDaInterface& adda, HostPort& host, bool interfaceOn);
// Why the back-end of the kind asked for at start-up did not open; empty while the layer is initialised,
// or when the back-end cannot say.
std::string InterfaceStartProblem(const AdDaInterface& adda, InterfaceKind asked);
