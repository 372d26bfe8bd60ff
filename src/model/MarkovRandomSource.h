#pragma once

#include <cstdint>
#include <random>

// The random source of the stochastic simulation: MT19937 with its standard seed 5489, never reseeded, so
// that every run of the program draws the same sequence. Not locked: one simulation uses it at a time.
class MarkovRandomSource {
 public:
  // r / (2^32 - 1), in [0, 1].
  double Uniform();
  // Uniform draws until one is above 0.
  double PositiveUniform();
  // Polar Box-Muller; every second call returns the partner value of the previous pair.
  double StandardNormal();

 private:
  std::mt19937 engine_;  // default-constructed with seed 5489
  bool havePartner_ = false;
  double partner_ = 0.0;
};
