#pragma once

class SettingsRecord;

// What the "Online Analysis" dialog edits: a copy taken from the settings, written back on OK.
struct OnlineAnalysisSettings {
  int xValue = 0;
  int yValue = 0;
  int xSegmentOffset = 0;
  int ySegmentOffset = 0;
  int ySegment2Offset = 0;
  double startPercent = 10.0;
  double endPercent = 90.0;
  int invertY = 0;
  int ratioMode = 0;  // 0 from one channel, 1 from two
  int channel1 = 0;
  int channel2 = 1;
  double k = 1.0;
  double a = 0.0;
  double b = 0.0;
  int integralMode = 0;  // 0 "Simple Integral", 1 "Subtract Baseline"

  static OnlineAnalysisSettings From(const SettingsRecord& settings);
  void ApplyTo(SettingsRecord& settings) const;
};
