#pragma once

#include <cstdint>
#include <random>

// The random source of the stochastic simulation: MT19937 with its standard seed 5489, never reseeded, so
// that every run of the program draws the same sequence. Not locked: one simulation uses it at a time.
// The engine is std::mt19937 with 32-bit words: the same sequence, generated about twice as fast as with
// std::mt19937's 64-bit words.
class MarkovRandomSource {
 public:
  static constexpr double kRawMax = 4294967295.0;

  // The next 32-bit output r of the generator; Uniform() is ToUniform(NextRaw()).
  std::uint32_t NextRaw() { return engine_(); }
  static double ToUniform(std::uint32_t raw) { return static_cast<double>(raw) / kRawMax; }

  // r / (2^32 - 1), in [0, 1].
  double Uniform() { return ToUniform(NextRaw()); }
  // Uniform draws until one is above 0.
  double PositiveUniform();
  // Polar Box-Muller; every second call returns the partner value of the previous pair.
  double StandardNormal();

 private:
  using Engine = std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908b0dfu, 11, 0xffffffffu, 7,
                                              0x9d2c5680u, 15, 0xefc60000u, 18, 1812433253u>;
  Engine engine_;  // default-constructed with seed 5489
  bool havePartner_ = false;
  double partner_ = 0.0;
};
