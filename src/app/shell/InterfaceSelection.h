#pragma once

#include <array>

class HostPort;
class InterfaceChoice;

// What the "Select Interface" dialog shows and returns, and what its "OK" does with it.
class InterfaceSelection {
 public:
  // The dialog's radio buttons in the order they are checked on "OK": offline, traditional NI-DAQ,
  // ITC16, ITC18, NI-DAQmx, Elements, Markov Model.
  static constexpr std::array<int, 7> kCheckOrder{0, 1, 2, 3, 4, 5, 6};

  // Preselection for a choice: its kind, or offline for a kind the dialog does not know.
  static InterfaceSelection FromChoice(const InterfaceChoice& choice);

  // The kind of the first checked button in check order; the present kind when none is checked.
  int KindFromChecked(const std::array<bool, 7>& checkedByKind) const;

  // "OK": when the interface is not on, or the kind or a monitor flag changed, the new values are kept
  // in the choice, the restart alert is shown and the profile is written. True when that happened.
  // The interface in use changes only at the next start.
  bool Apply(HostPort& host, InterfaceChoice& choice) const;

  int kind = 0;
  bool monitorNidaqmx = false;
  bool monitorNidaq = false;
};
