#pragma once

#include <string>

#include "model/Model.h"

// Small kinetic schemes for the simulation tests, built through the model's editing operations.
struct KineticSchemes {
  static State MakeState(const std::string& label, const std::string& current, const std::string& sigma = "0") {
    State state;
    state.label = label;
    state.current = Formula(current);
    state.sigma = Formula(sigma);
    return state;
  }

  // Closed (0) <-> open (1): alpha = A[0], beta = A[1] in 1/s; the open state carries A[2] pA.
  static void BuildTwoState(Model& model, double alpha, double beta, double openCurrentPa = -1.0) {
    model.AddState(MakeState("C", "0"));
    model.AddState(MakeState("O", "A[2]"));
    model.Parameters()[0] = alpha;
    model.Parameters()[1] = beta;
    model.Parameters()[2] = openCurrentPa;
    model.SetRate(0, 1, "A[0]", false, true);
    model.SetRate(1, 0, "A[1]", false, true);
  }

  // As BuildTwoState with voltage-dependent rates: alpha = A[0] exp(A[3] V / 25), beta = A[1] exp(-A[4] V / 25),
  // so that the transition moves A[3] + A[4] elementary charges.
  static void BuildVoltageGatedTwoState(Model& model, double alpha0, double beta0, double chargeOut,
                                        double chargeBack) {
    BuildTwoState(model, alpha0, beta0);
    model.Parameters()[3] = chargeOut;
    model.Parameters()[4] = chargeBack;
    model.SetRate(0, 1, "A[0]*EXP(A[3]*V/25)", false, true);
    model.SetRate(1, 0, "A[1]*EXP(-A[4]*V/25)", false, true);
  }

  // A linear chain 0 <-> 1 <-> ... <-> n-1 with forward rate A[0] (n-1-i) and backward rate A[1] (i+1): n-1
  // independent gates; the last state is open with A[2] pA.
  static void BuildGateChain(Model& model, int states, double forward, double backward, double openCurrentPa,
                             bool fast = false) {
    for (int i = 0; i < states; ++i) model.AddState(MakeState("S" + std::to_string(i), i == states - 1 ? "A[2]" : "0"));
    model.Parameters()[0] = forward;
    model.Parameters()[1] = backward;
    model.Parameters()[2] = openCurrentPa;
    for (int i = 0; i + 1 < states; ++i) {
      model.SetRate(i, i + 1, "A[0]*" + std::to_string(states - 1 - i), fast, true);
      model.SetRate(i + 1, i, "A[1]*" + std::to_string(i + 1), fast, true);
    }
  }
};
