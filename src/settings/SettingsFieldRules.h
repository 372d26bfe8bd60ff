#pragma once

#include "base/NumericField.h"

// The kinds and ranges of the numeric fields of the Settings and Flags dialogs. A field that a settings file
// validates accepts the same range, so what the dialog stores also reads back without a question.
class SettingsFieldRules {
 public:
  static constexpr int kHighestAdcInput = 63;
  static constexpr int kHighestDacOutput = 15;
  // Digits of channel 0's default as the Settings dialog opens (gains of 1e9 and more keep every digit).
  static constexpr int kFirstGainDigits = 8;

  static NumericField ChannelCount();  // 1..4
  static NumericField AdcInput();
  static NumericField DacOutput();
  static NumericField AnyReal(int significantDigits = 6);
  static NumericField VoltageInputScale();     // -20..20
  static NumericField InitialBufferBytes();    // 0..1000000000
  static NumericField HoldingIncrementMv();    // 0..1000
  static NumericField ParameterUpdateMs();     // 0..60000 (0 updates every millisecond)
  static NumericField TestPulseSampleUs();     // 0..20000
  static NumericField TestPulseAmplitudeMv();  // -20000..20000
  static NumericField TestPulseDurationMs();   // 0..20000
  static NumericField ZapDurationS();          // not negative
  static NumericField GapFreeSampleMs();       // 0..20000
  static NumericField GapFreeWindowS();        // 0..20000
  static NumericField ExtraSealTestS();        // 0..3600
  static NumericField SealTestMaxPulses();     // 0..2147483647
  static NumericField SoundF0Hz();             // 0..100000
};
