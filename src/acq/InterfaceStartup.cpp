#include "acq/InterfaceStartup.h"

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

InterfaceChoice InterfaceChoiceFromProfileValue(const std::string& value) {
  InterfaceChoice choice;
  choice.interfaceOn = !value.empty();
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '6') choice.kind = value[0] - '0';
  return choice;
}

bool InitializeInterfaceAtStartup(AdDaInterface& adda, HostPort& host, int kind, bool interfaceOn,
                                  const SettingsRecord& settings) {
  if (!adda.Initialize(kind)) return false;
  adda.ReadWithClippingCheck(0, settings.noClippingCheck != 0);
  if (adda.ErrorOccured()) {
    host.Alert("Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE");
    return false;
  }
  return interfaceOn;
}

std::string InterfaceLine(AdDaInterface& adda, bool interfaceOn) {
  if (!interfaceOn) return "Could not initialize interface: will work offline.";
  std::string name;
  switch (adda.GetInterfaceKind()) {
    case InterfaceKind::Offline:
      return "Working offline.";
    case InterfaceKind::Nidaq:
      adda.GetDeviceName(name);
      return "National Instruments interface " + name + " (traditional Nidaq) initialized.";
    case InterfaceKind::Itc16:
      return "ITC16 interface initialized.";
    case InterfaceKind::Itc18:
      return "ITC18 interface initialized.";
    case InterfaceKind::Nidaqmx:
      adda.GetDeviceName(name);
      return "National Instruments interface  " + name + " (Nidaqmx) initialized.";
    case InterfaceKind::MarkovModel:
      return "Markov Model interface ";
    default:
      return "Undefined interface.";
  }
}

void WriteInterfaceLines(AdDaInterface& adda, HostPort& host, bool interfaceOn) {
  host.WriteLine(InterfaceLine(adda, interfaceOn));
  host.WriteLine(" ");
}
