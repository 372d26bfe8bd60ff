#pragma once

#include <cstdint>
#include <span>

// The tone's samples: 16-bit mono at 44100 Hz, produced block by block. Retuning changes the step only, so the
// phase runs on and the pitch changes without a click.
class SineToneGenerator {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kBlockSamples = 1024;
  // Blocks queued on the device at most: about 93 ms, the longest a new pitch waits to be heard.
  static constexpr int kRingBlocks = 4;
  static constexpr double kAmplitude = 16000.0;
  static constexpr double kMinHz = 10.0;
  static constexpr double kMaxHz = 44100.0;

  // Within kMinHz…kMaxHz; a value that is not a number plays at kMinHz.
  static double Clamp(double hz);

  explicit SineToneGenerator(double hz);

  void Tune(double hz);
  double Hz() const { return hz_; }
  void Fill(std::span<std::int16_t> samples);

 private:
  double hz_ = kMinHz;
  double increment_ = 0.0;
  double phase_ = 0.0;
};
