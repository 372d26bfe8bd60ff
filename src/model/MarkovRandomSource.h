#pragma once

#include <cstdint>
#include <random>

// The random source of the stochastic simulation: MT19937 with its standard seed 5489, never reseeded, so
// that every run of the program draws the same sequence. Not locked: one simulation uses it at a time.
class MarkovRandomSource {
 public:
  static constexpr double kRawMax = 4294967295.0;

  // The next 32-bit output r of the generator; Uniform() is ToUniform(NextRaw()).
  std::uint32_t NextRaw() { return static_cast<std::uint32_t>(engine_()); }
  static double ToUniform(std::uint32_t raw) { return static_cast<double>(raw) / kRawMax; }

  // r / (2^32 - 1), in [0, 1].
  double Uniform() { return ToUniform(NextRaw()); }
  // Uniform draws until one is above 0.
  double PositiveUniform();
  // Polar Box-Muller; every second call returns the partner value of the previous pair.
  double StandardNormal();

 private:
  std::mt19937 engine_;  // default-constructed with seed 5489
  bool havePartner_ = false;
  double partner_ = 0.0;
};
