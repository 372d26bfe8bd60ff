#pragma once

#include "model/Formula.h"

// One transition between two states: a rate constant in 1/s as a function of voltage.
// An inactive transition stays in the model and is printed, but takes no part in connectivity,
// clustering or kinetics.
struct Rate {
  Formula formula;
  bool fast = false;
  bool active = true;
};
