/*
 * Starts the AD/DA interface, proves it with a trial read and words the outcome for the user.
 * InitializeInterfaceAtStartup chains the start and the decision whether the interface counts as
 * on. The text functions take that decision as an argument or ask the layer for its state.
 */
#include "acq/InterfaceStartup.h"

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

InterfaceStartResult StartInterfaceWithTestRead(AdDaInterface& adda, int kind, const SettingsRecord& settings) {
  if (!adda.Initialize(kind)) return InterfaceStartResult::InitialisationFailed;
  // The value read is dropped; only the error state queried next matters.
  adda.ReadWithClippingCheck(0, settings.noClippingCheck != 0);
  return adda.ErrorOccured() ? InterfaceStartResult::TestReadFailed : InterfaceStartResult::Initialised;
}

bool InterfaceOnAfterStart(HostPort& host, InterfaceStartResult result, bool interfaceOn) {
  // A failed initialisation raises no alert here; InterfaceStartProblem can supply its reason.
  if (result == InterfaceStartResult::TestReadFailed)
    host.Alert("Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE");
  // A good start does not switch on an interface the caller passed as off.
  return result == InterfaceStartResult::Initialised && interfaceOn;
}

bool InitializeInterfaceAtStartup(AdDaInterface& adda, HostPort& host, int kind, bool interfaceOn,
                                  const SettingsRecord& settings) {
  return InterfaceOnAfterStart(host, StartInterfaceWithTestRead(adda, kind, settings), interfaceOn);
}

std::string InterfaceLine(InterfaceKind kind, bool interfaceOn, const std::string& deviceName) {
  // Being off takes precedence over the kind, so even Offline gets this line then.
  if (!interfaceOn) return "Could not initialize interface: will work offline.";
  switch (kind) {
    case InterfaceKind::Offline:
      return "Working offline.";
    case InterfaceKind::Nidaq:
      return "National Instruments interface " + deviceName + " (traditional Nidaq) initialized.";
    case InterfaceKind::Itc16:
      return "ITC16 interface initialized.";
    case InterfaceKind::Itc18:
      return "ITC18 interface initialized.";
    case InterfaceKind::Nidaqmx:
      return "National Instruments interface  " + deviceName + " (Nidaqmx) initialized.";
    case InterfaceKind::MarkovModel:
      return "Markov Model interface ";
    default:
      return "Undefined interface.";
  }
}

std::string InterfaceLine(AdDaInterface& adda, bool interfaceOn) {
  std::string name;
  adda.GetDeviceName(name);
  return InterfaceLine(adda.GetInterfaceKind(), interfaceOn, name);
}

std::string InterfaceStartProblem(const AdDaInterface& adda, InterfaceKind asked) {
  if (adda.IsInitialized()) return {};
  // The kind asked for, not the layer's: a kind that goes back offline when it fails has changed it.
  const AdDaBackend* backend = adda.Backend(asked);
  // An empty string also results when the layer has no backend for the kind.
  return backend != nullptr ? backend->OpenFailure() : std::string();
}

void WriteInterfaceLines(AdDaInterface& adda, HostPort& host, bool interfaceOn) {
  host.WriteLine(InterfaceLine(adda, interfaceOn));
  host.WriteLine(" ");
}
