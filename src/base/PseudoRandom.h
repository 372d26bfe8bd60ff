#pragma once

#include <mutex>

// The application's one pseudo-random generator: the C library's classic rand() (seed 1 at start, values
// 0..32767), kept here so that every host draws the same sequence on every platform. Safe to share
// between threads.
class PseudoRandom {
 public:
  static constexpr int kMax = 32767;

  void Seed(unsigned seed);
  int Next();

 private:
  std::mutex mutex_;
  unsigned state_ = 1;
};
