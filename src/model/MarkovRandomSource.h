#pragma once

#include <array>
#include <cstdint>

// The random source of the stochastic simulation: MT19937 with its standard seed 5489, never reseeded, so
// that every run of the program draws the same sequence. Not locked: one simulation uses it at a time.
// The generator is MT19937's own recurrence, renewed 624 words at a time four words in a row and tempered
// into a buffer that the draws read: the standard sequence (that of std::mt19937), at a few instructions a
// draw.
class MarkovRandomSource {
 public:
  static constexpr double kRawMax = 4294967295.0;

  MarkovRandomSource();

  // The next 32-bit output r of the generator; Uniform() is ToUniform(NextRaw()).
  std::uint32_t NextRaw() {
    if (next_ == kWords) Renew();
    return output_[next_++];
  }
  static double ToUniform(std::uint32_t raw) { return static_cast<double>(raw) / kRawMax; }
  // The draws to come, for taking many at once: at least one, read from words; Consume(k) then takes the first
  // k of them as drawn.
  int Window(const std::uint32_t*& words) {
    if (next_ == kWords) Renew();
    words = output_.data() + next_;
    return kWords - next_;
  }
  void Consume(int count) { next_ += count; }

  // r / (2^32 - 1), in [0, 1].
  double Uniform() { return ToUniform(NextRaw()); }
  // Uniform draws until one is above 0.
  double PositiveUniform();
  // Polar Box-Muller; every second call returns the partner value of the previous pair.
  double StandardNormal();

 private:
  static constexpr int kWords = 624;

  void Renew();

  alignas(16) std::array<std::uint32_t, kWords> state_{};
  alignas(16) std::array<std::uint32_t, kWords> output_{};
  int next_ = kWords;
  bool havePartner_ = false;
  double partner_ = 0.0;
};
