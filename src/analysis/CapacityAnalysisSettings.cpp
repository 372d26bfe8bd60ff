/*
 * Copies the capacity analysis fields between the settings and the dialog's copy, without
 * conversion or range checks.
 */
#include "analysis/CapacityAnalysisSettings.h"

#include "settings/SettingsRecord.h"

// Filled by position: the order must match the struct's member declarations.
CapacityAnalysisSettings CapacityAnalysisSettings::From(const SettingsRecord& s) {
  return {s.capacityAnalysisOn,   s.cyclesToSkip,      s.offsetPhi,
          s.rsCmCompensationUsed, s.compensatedRsMOhm, s.compensatedCmPf};
}

void CapacityAnalysisSettings::ApplyTo(SettingsRecord& s) const {
  s.capacityAnalysisOn = analysisOn;
  s.cyclesToSkip = cyclesToSkip;
  s.offsetPhi = offsetPhiRad;
  s.rsCmCompensationUsed = compensationUsed;
  s.compensatedRsMOhm = rsMOhm;
  s.compensatedCmPf = cmPf;
}
