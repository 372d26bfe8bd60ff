/*
 * Copies the dialog's values out of the settings record and back again, without checking their
 * ranges.
 */
#include "analysis/OnlineAnalysisSettings.h"

#include "settings/SettingsRecord.h"

OnlineAnalysisSettings OnlineAnalysisSettings::From(const SettingsRecord& s) {
  // The braces fill the members by position, so this order must match their declaration in the
  // struct; two swapped int fields would still compile.
  return {s.onlineXValue,       s.onlineYValue,     s.xSegmentOffset, s.ySegmentOffset,  s.onlineYSegment2Offset,
          s.onlineStartPercent, s.onlineEndPercent, s.invertY,        s.onlineRatioMode, s.onlineChannel1,
          s.onlineChannel2,     s.onlineK,          s.onlineA,        s.onlineB,         s.onlineIntegralMode};
}

// Writes just the fields that From reads and leaves the rest of the record alone.
void OnlineAnalysisSettings::ApplyTo(SettingsRecord& s) const {
  s.onlineXValue = xValue;
  s.onlineYValue = yValue;
  s.xSegmentOffset = xSegmentOffset;
  s.ySegmentOffset = ySegmentOffset;
  s.onlineYSegment2Offset = ySegment2Offset;
  s.onlineStartPercent = startPercent;
  s.onlineEndPercent = endPercent;
  s.invertY = invertY;
  s.onlineRatioMode = ratioMode;
  s.onlineChannel1 = channel1;
  s.onlineChannel2 = channel2;
  s.onlineK = k;
  s.onlineA = a;
  s.onlineB = b;
  s.onlineIntegralMode = integralMode;
}
