/*
 * Keeps the holding value for the acquisition side: accepted changes pass through Store, which
 * also raises the holdingChanged flag.
 */
#include "app/mainview/HoldingPotential.h"

#include <cmath>

#include "acq/AcquisitionState.h"
#include "acq/InterfaceConversions.h"
#include "settings/SettingsRecord.h"

bool HoldingPotential::SetAbsolute(double value) {
  if (!std::isfinite(value) || std::fabs(value - Value()) <= 1e-9) return false;
  Store(value);
  return true;
}

// Adds to the value directly instead of calling SetAbsolute, whose wider tolerance would swallow a
// step of 1e-10 that is accepted here.
bool HoldingPotential::ChangeBy(double step) {
  if (!std::isfinite(step) || std::fabs(step) < 1e-12) return false;
  Store(Value() + step);
  return true;
}

void HoldingPotential::Store(double value) {
  value_ = value;
  acquisition_.holdingChanged = true;
}

std::string HoldingPotential::Label(const SettingsRecord& settings) {
  return settings.currentClamp != 0 ? "IHold" : "VHold";
}

std::string HoldingPotential::Unit(const SettingsRecord& settings) { return settings.currentClamp != 0 ? "pA" : "mV"; }

bool HoldingPotential::WriteToInterface(AdDaInterface& adda, const SettingsRecord& settings) const {
  return WriteHoldingPotential(adda, settings, Value());
}
