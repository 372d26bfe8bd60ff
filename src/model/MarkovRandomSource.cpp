#include "model/MarkovRandomSource.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kShift = 397;  // MT19937's m
constexpr std::uint32_t kMatrix = 0x9908b0dfu;
constexpr std::uint32_t kUpper = 0x80000000u;
constexpr std::uint32_t kLower = 0x7fffffffu;

using Words = std::uint32_t __attribute__((vector_size(16)));

Words Load(const std::uint32_t* words) {
  Words lanes;
  std::memcpy(&lanes, words, sizeof lanes);
  return lanes;
}

void Store(std::uint32_t* words, Words lanes) { std::memcpy(words, &lanes, sizeof lanes); }

// One word of the recurrence: the new x[k] from x[k], x[k + 1] and x[k + m] (indices modulo n).
std::uint32_t Twist(std::uint32_t current, std::uint32_t next, std::uint32_t shifted) {
  const std::uint32_t y = (current & kUpper) | (next & kLower);
  return shifted ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrix : 0u);
}

Words Twist(Words current, Words next, Words shifted) {
  const Words y = (current & kUpper) | (next & kLower);
  const Words odd = -(y & 1u);  // all ones where y is odd
  return shifted ^ (y >> 1) ^ (odd & kMatrix);
}

Words Temper(Words y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

MarkovRandomSource::MarkovRandomSource() {
  state_[0] = 5489u;
  for (int i = 1; i < kWords; ++i) {
    const std::uint32_t previous = state_[static_cast<std::size_t>(i) - 1];
    state_[static_cast<std::size_t>(i)] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
  }
}

void MarkovRandomSource::Renew() {
  std::uint32_t* x = state_.data();
  // x[k + m] is still the old word up to k = n - m - 1 and already the new one from there on; x[k + 1] is
  // always the old one but for the last word. Four words at a time wherever a block lies on one side.
  constexpr int kOldShifted = kWords - kShift;  // 227
  int k = 0;
  for (; k + 4 <= kOldShifted; k += 4) Store(x + k, Twist(Load(x + k), Load(x + k + 1), Load(x + k + kShift)));
  for (; k < kOldShifted; ++k) x[k] = Twist(x[k], x[k + 1], x[k + kShift]);
  for (; k + 4 <= kWords - 1; k += 4) Store(x + k, Twist(Load(x + k), Load(x + k + 1), Load(x + k + kShift - kWords)));
  for (; k < kWords - 1; ++k) x[k] = Twist(x[k], x[k + 1], x[k + kShift - kWords]);
  x[kWords - 1] = Twist(x[kWords - 1], x[0], x[kShift - 1]);
  for (int i = 0; i < kWords; i += 4) Store(output_.data() + i, Temper(Load(x + i)));
  next_ = 0;
}

double MarkovRandomSource::PositiveUniform() {
  double u = Uniform();
  while (u <= 0.0) u = Uniform();
  return u;
}

double MarkovRandomSource::StandardNormal() {
  if (havePartner_) {
    havePartner_ = false;
    return partner_;
  }
  double a = 0.0;
  double b = 0.0;
  double s = 0.0;
  do {
    a = 2.0 * Uniform() - 1.0;
    b = 2.0 * Uniform() - 1.0;
    s = a * a + b * b;
  } while (s <= 0.0 || s >= 1.0);
  // The loop leaves s strictly between 0 and 1, so the root is real.
  const double factor = std::sqrt(-2.0 * std::log(s) / s);
  partner_ = a * factor;
  havePartner_ = true;
  return b * factor;
}
