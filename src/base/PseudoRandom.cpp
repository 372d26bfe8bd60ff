#include "base/PseudoRandom.h"

void PseudoRandom::Seed(unsigned seed) {
  std::lock_guard lock(mutex_);
  state_ = seed;
}

int PseudoRandom::Next() {
  std::lock_guard lock(mutex_);
  state_ = state_ * 1103515245u + 12345u;
  return static_cast<int>((state_ / 65536u) % 32768u);
}
