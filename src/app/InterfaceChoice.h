#pragma once

#include <string>

class HostPort;

// How the start-up's initialisation of the chosen interface went.
enum class InterfaceStartResult { Initialised, TestReadFailed, InitialisationFailed };

// The main frame's interface choice: the kind (0 offline, 1 traditional NI-DAQ, 2 ITC-16, 3 ITC-18,
// 4 NI-DAQmx, 5 Elements USB, 6 Markov model), whether the interface is on, the two monitor flags and
// the digital-input monitoring derived from them.
class InterfaceChoice {
 public:
  static constexpr const char* kSection = "InterfaceSection";
  static constexpr const char* kKindEntry = "InterfaceItem";
  static constexpr const char* kMonitorNidaqmxEntry = "MonitorDigIONidaqmx";
  static constexpr const char* kMonitorNidaqEntry = "MonitorDigIONidaq";
  static constexpr int kOffline = 0;
  static constexpr int kTraditionalNidaq = 1;
  static constexpr int kItc16 = 2;
  static constexpr int kItc18 = 3;
  static constexpr int kNidaqmx = 4;
  static constexpr int kElements = 5;
  static constexpr int kMarkovModel = 6;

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

  // The message window's line about the interface in use.
  std::string InterfaceLine(const std::string& deviceName) const;

  int kind = kOffline;
  bool interfaceOn = false;
  bool monitorNidaqmx = false;
  bool monitorNidaq = false;
  bool digitalInputMonitoring = false;
};
