/*
 * Turns the profile's texts into the interface choice, then adjusts it to how the start went.
 * ReadFromProfile comes first, ApplyStartResult next and DeriveDigitalInputMonitoring last,
 * because each uses the on flag left by the one before.
 */
#include "app/shell/InterfaceChoice.h"

#include "base/HostPort.h"
#include "base/TextCase.h"

int InterfaceChoice::KindFromProfileText(const std::string& text) {
  // Exactly one character is accepted: "3" gives 3, while "12", " 3" and "0" all give offline.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return text[0] - '0';
  return kOffline;
}

bool InterfaceChoice::FlagFromProfileText(const std::string& text) { return EqualsNoCase(text, "YES"); }

void InterfaceChoice::ReadFromProfile(HostPort& host) {
  const std::string kindText = host.ProfileString(kSection, kKindEntry);
  // A stored "0" therefore means offline and on, while an empty entry means offline and off.
  interfaceOn = !kindText.empty();
  kind = KindFromProfileText(kindText);
  monitorNidaqmx = FlagFromProfileText(host.ProfileString(kSection, kMonitorNidaqmxEntry));
  monitorNidaq = FlagFromProfileText(host.ProfileString(kSection, kMonitorNidaqEntry));
}

void InterfaceChoice::ApplyStartResult(HostPort& host, InterfaceStartResult result) {
  interfaceOn = InterfaceOnAfterStart(host, result, interfaceOn);
}

void InterfaceChoice::DeriveDigitalInputMonitoring() {
  // Kinds without a line below, such as ITC-18, keep this false even when the interface is on.
  digitalInputMonitoring = false;
  if (!interfaceOn) return;
  if (kind == kOffline) digitalInputMonitoring = true;
  if (kind == kTraditionalNidaq) digitalInputMonitoring = monitorNidaq;
  if (kind == kNidaqmx) digitalInputMonitoring = monitorNidaqmx;
}

std::string InterfaceChoice::InterfaceLine(const std::string& deviceName) const {
  return ::InterfaceLine(static_cast<InterfaceKind>(kind), interfaceOn, deviceName);
}
