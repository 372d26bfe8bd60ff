#pragma once

#include <cstdint>

// What the back-end knows of a board type, by the code Init_DA_Brds answers for it.
struct NidaqBoard {
  std::int16_t code;
  const char* productName;
  std::int32_t dacRange;
  double maximumRateHz;
  // Fast waveforms are played with fewer samples (see AdDaNidaq).
  bool thinWaveform;

  // The known board of a code; nullptr for any other.
  static const NidaqBoard* Find(int code);
};
