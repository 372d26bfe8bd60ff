#pragma once

#include <string>

#include "acq/InterfaceKind.h"

class AdDaInterface;
class HostPort;
class SettingsRecord;

// The interface part of the main frame's construction and of the message view's first drawing.

// Initialises the chosen kind and makes the test read of ADC input 0. Returns the interface-on flag:
// interfaceOn, cleared when the initialisation fails (silently) or the test read reports an error (with the
// alert "Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE").
bool InitializeInterfaceAtStartup(AdDaInterface& adda, HostPort& host, int kind, bool interfaceOn,
                                  const SettingsRecord& settings);

// The message view's interface line for the kind in use; WriteInterfaceLines writes it followed by a line
// with a single space.
std::string InterfaceLine(InterfaceKind kind, bool interfaceOn, const std::string& deviceName);
std::string InterfaceLine(AdDaInterface& adda, bool interfaceOn);
void WriteInterfaceLines(AdDaInterface& adda, HostPort& host, bool interfaceOn);
