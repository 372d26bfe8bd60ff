#pragma once

#include <string>

#include "acq/InterfaceKind.h"
#include "acq/InterfaceStartup.h"

class HostPort;

// The main frame's interface choice: the kind (0 offline, 1 traditional NI-DAQ, 2 ITC-16, 3 ITC-18,
// 4 NI-DAQmx, 5 Elements USB, 6 Markov model), whether the interface is on, the two monitor flags and
// the digital-input monitoring derived from them.
class InterfaceChoice {
 public:
  static constexpr const char* kSection = "InterfaceSection";
  static constexpr const char* kKindEntry = "InterfaceItem";
  static constexpr const char* kMonitorNidaqmxEntry = "MonitorDigIONidaqmx";
  static constexpr const char* kMonitorNidaqEntry = "MonitorDigIONidaq";
  static constexpr int kOffline = static_cast<int>(InterfaceKind::Offline);
  static constexpr int kTraditionalNidaq = static_cast<int>(InterfaceKind::Nidaq);
  static constexpr int kItc16 = static_cast<int>(InterfaceKind::Itc16);
  static constexpr int kItc18 = static_cast<int>(InterfaceKind::Itc18);
  static constexpr int kNidaqmx = static_cast<int>(InterfaceKind::Nidaqmx);
  static constexpr int kElements = static_cast<int>(InterfaceKind::ElementsUsb);
  static constexpr int kMarkovModel = static_cast<int>(InterfaceKind::MarkovModel);

  // "1".."6" give that kind, anything else 0. An empty value means no interface was chosen.
  static int KindFromProfileText(const std::string& text);
  // "YES" in any case gives true, anything else false.
  static bool FlagFromProfileText(const std::string& text);

  // Reads the kind and the monitor flags; the interface is on when a kind was stored.
  void ReadFromProfile(HostPort& host);
  // Clears the interface-on flag unless the interface started; a failed test read is reported.
  void ApplyStartResult(HostPort& host, InterfaceStartResult result);
  // Derives digital-input monitoring from the interface-on flag, the kind and the monitor flags.
  void DeriveDigitalInputMonitoring();

  // The message window's line about the interface in use (the acquisition layer's text for the kind).
  std::string InterfaceLine(const std::string& deviceName) const;

  int kind = kOffline;
  bool interfaceOn = false;
  bool monitorNidaqmx = false;
  bool monitorNidaq = false;
  bool digitalInputMonitoring = false;
};
