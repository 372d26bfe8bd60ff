#pragma once

class SettingsRecord;

// What the "Capacity Analysis" dialog edits: a copy taken from the settings, written back on OK.
struct CapacityAnalysisSettings {
  int analysisOn = 1;
  int cyclesToSkip = 1;
  double offsetPhiRad = 0.0;
  int compensationUsed = 0;
  double rsMOhm = 0.0;
  double cmPf = 0.0;

  static CapacityAnalysisSettings From(const SettingsRecord& settings);
  void ApplyTo(SettingsRecord& settings) const;
};
