#pragma once

#include <string>

#include "model/Formula.h"

// One channel state of the kinetic model.
struct State {
  std::string label = "0";
  Formula current{"0"};             // single-channel current in pA
  Formula sigma{"0"};               // single-channel noise amplitude
  Formula initialProbability{"1"};  // parsed, printed and stored; the simulator starts from the steady state
  double x = 0.5;                   // position in the diagram, fractions of the drawing area
  double y = 0.5;                   // (y counted from the bottom)
  int index = -1;                   // own index, -1 outside a model
  int reserved1 = 0;                // carried by copies and the model file only
  int reserved2 = 0;
  double currentValue = 0.0;  // current and sigma at the present voltage
  double sigmaValue = 0.0;
};
