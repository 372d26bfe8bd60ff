/*
 * Decides from profile texts and the start result which acquisition interface is used and what is
 * reported about it. ReadFromProfile comes first, then ApplyStartResult, which can only switch the
 * interface off; DeriveDigitalInputMonitoring and InterfaceLine depend on the state both leave
 * behind.
 */
#include "app/InterfaceChoice.h"

#include "base/HostPort.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

int InterfaceChoice::KindFromProfileText(const std::string& text) {
  // Exactly one digit from 1 to 6 counts: "3" gives 3, while "0", "12" and an empty text give
  // kOffline.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return text[0] - '0';
  return kOffline;
}

bool InterfaceChoice::FlagFromProfileText(const std::string& text) { return Upper(text) == "YES"; }

void InterfaceChoice::ReadFromProfile(HostPort& host) {
  const std::string kindText = host.ProfileString(kSection, kKindEntry);
  // Only an empty entry turns the interface off; a text such as "9" leaves it on with the kind
  // kOffline.
  interfaceOn = !kindText.empty();
  kind = KindFromProfileText(kindText);
  monitorNidaqmx = FlagFromProfileText(host.ProfileString(kSection, kMonitorNidaqmxEntry));
  monitorNidaq = FlagFromProfileText(host.ProfileString(kSection, kMonitorNidaqEntry));
}

void InterfaceChoice::ApplyStartResult(HostPort& host, InterfaceStartResult result) {
  if (result == InterfaceStartResult::TestReadFailed)
    host.Alert("Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE");
  // Every result but Initialised ends here, though only a failed test read raises the alert. The
  // kind is kept.
  if (result != InterfaceStartResult::Initialised) interfaceOn = false;
}

void InterfaceChoice::DeriveDigitalInputMonitoring() {
  // Cleared first, so that a repeated call keeps nothing old and kinds not named below stay
  // unmonitored.
  digitalInputMonitoring = false;
  if (!interfaceOn) return;
  if (kind == kOffline) digitalInputMonitoring = true;
  if (kind == kTraditionalNidaq) digitalInputMonitoring = monitorNidaq;
  if (kind == kNidaqmx) digitalInputMonitoring = monitorNidaqmx;
}

std::string InterfaceChoice::InterfaceLine(const std::string& deviceName) const {
  if (!interfaceOn) return "Could not initialize interface: will work offline.";
  switch (kind) {
    case kOffline:
      return "Working offline.";
    case kTraditionalNidaq:
      return "National Instruments interface " + deviceName + " (traditional Nidaq) initialized.";
    case kItc16:
      return "ITC16 interface initialized.";
    case kItc18:
      return "ITC18 interface initialized.";
    case kNidaqmx:
      return "National Instruments interface  " + deviceName + " (Nidaqmx) initialized.";
    case kMarkovModel:
      return "Markov Model interface ";
    default:
      return "Undefined interface.";
  }
}
