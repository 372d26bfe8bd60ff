#pragma once

#include <string>

class AdDaInterface;
class HostPort;
class SettingsRecord;

// The interface part of the main frame's construction and of the message view's first drawing.

struct InterfaceChoice {
  int kind = 0;              // 0..6
  bool interfaceOn = false;  // a kind was chosen at all
};

// The profile's interface entry: empty means no choice; "1".."6" that kind; anything else offline.
InterfaceChoice InterfaceChoiceFromProfileValue(const std::string& value);

// Initialises the chosen kind and makes the test read of ADC input 0. Returns the interface-on flag:
// interfaceOn, cleared when the initialisation fails or the test read reports an error (with an alert).
bool InitializeInterfaceAtStartup(AdDaInterface& adda, HostPort& host, int kind, bool interfaceOn,
                                  const SettingsRecord& settings);

// The message view's interface line; WriteInterfaceLines writes it followed by a line with a single space.
std::string InterfaceLine(AdDaInterface& adda, bool interfaceOn);
void WriteInterfaceLines(AdDaInterface& adda, HostPort& host, bool interfaceOn);
