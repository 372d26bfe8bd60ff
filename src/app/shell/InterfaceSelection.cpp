/*
 * Carries the dialog's values from the interface choice and back to it and the profile.
 */
#include "app/shell/InterfaceSelection.h"

#include <string>

#include "app/shell/InterfaceChoice.h"
#include "base/HostPort.h"

InterfaceSelection InterfaceSelection::FromChoice(const InterfaceChoice& choice) {
  InterfaceSelection selection;
  // A kind of 7 becomes 0 here and so differs from the choice, which makes Apply write the profile
  // even if the user alters nothing.
  selection.kind =
      choice.kind >= InterfaceChoice::kOffline && choice.kind <= InterfaceChoice::kMarkovModel ? choice.kind : 0;
  selection.monitorNidaqmx = choice.monitorNidaqmx;
  selection.monitorNidaq = choice.monitorNidaq;
  return selection;
}

int InterfaceSelection::KindFromChecked(const std::array<bool, 7>& checkedByKind) const {
  // If several buttons were checked, the earliest in the order would win: 2 and 5 give 2.
  for (int candidate : kCheckOrder)
    if (checkedByKind[candidate]) return candidate;
  return kind;
}

bool InterfaceSelection::Apply(HostPort& host, InterfaceChoice& choice) const {
  const bool changed =
      kind != choice.kind || monitorNidaqmx != choice.monitorNidaqmx || monitorNidaq != choice.monitorNidaq;
  // While the interface is off, even an unchanged selection is stored: writing "0" makes the entry
  // non-empty, which ReadFromProfile takes as an interface being on.
  if (choice.interfaceOn && !changed) return false;
  choice.kind = kind;
  choice.monitorNidaqmx = monitorNidaqmx;
  choice.monitorNidaq = monitorNidaq;
  host.Alert("You have to restart the program to make the change effective");
  host.WriteProfileString(InterfaceChoice::kSection, InterfaceChoice::kKindEntry, std::to_string(kind));
  // Lower case is enough, as FlagFromProfileText ignores case.
  host.WriteProfileString(InterfaceChoice::kSection, InterfaceChoice::kMonitorNidaqmxEntry,
                          monitorNidaqmx ? "yes" : "no");
  host.WriteProfileString(InterfaceChoice::kSection, InterfaceChoice::kMonitorNidaqEntry, monitorNidaq ? "yes" : "no");
  return true;
}
