/*
 * Turns uniform draws into strictly positive uniforms and standard normal values, both by
 * rejection.
 */
#include "model/MarkovRandomSource.h"

#include <cmath>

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
