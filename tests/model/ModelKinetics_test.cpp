/*
 * Checks what the model's formulas become at a given voltage: rates, clusters of states joined by
 * fast transitions, steady state, channel current and gating current. A test edits the model,
 * calls SetVoltage to evaluate it, and then reads the results from the kinetics object or from the
 * model's clusters. RateAt takes its own voltage and works without that call. Vectors passed to
 * OccupancyCurrent hold one value per cluster, which equals one per state only while no transition
 * is fast.
 */
#include "model/ModelKinetics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FakeHost.h"
#include "KineticSchemes.h"
#include "model/Model.h"

namespace {

struct KineticsTest : ::testing::Test {
  FakeHost host;
  Model model{host};
  ModelKinetics kinetics{model, host};
};

TEST_F(KineticsTest, TwoStateSteadyStateIsBetaAlphaOverTheirSum) {
  KineticSchemes::BuildTwoState(model, 1.0, 1.0, -2.0);
  struct Case {
    double alpha;
    double beta;
  };
  // The middle case has an open probability of only 2e-7, so very unequal rates are covered as
  // well.
  for (const Case& c : {Case{30.0, 10.0}, Case{1e-3, 5e3}, Case{250.0, 250.0}}) {
    model.Parameters()[0] = c.alpha;
    model.Parameters()[1] = c.beta;
    // The voltage is the same in all three cases, so the new parameters count only if SetVoltage
    // evaluates the formulas again.
    ASSERT_TRUE(kinetics.SetVoltage(-20.0, true));
    ModelKinetics::SteadyState steady;
    ASSERT_TRUE(kinetics.SteadyStateCurrent(steady));
    const double sum = c.alpha + c.beta;
    EXPECT_EQ(steady.stateCount, 2);
    EXPECT_NEAR(steady.probabilities[0], c.beta / sum, 1e-12) << c.alpha << " " << c.beta;
    EXPECT_NEAR(steady.probabilities[1], c.alpha / sum, 1e-12) << c.alpha << " " << c.beta;
    EXPECT_NEAR(steady.currentPa, -2.0 * c.alpha / sum, 1e-12);
    EXPECT_EQ(steady.gatingPa, 0.0);
  }
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(KineticsTest, VoltageDependentRatesAreEvaluatedAtEachVoltage) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 100.0, 50.0, 1.5, 0.5);
  for (double v : {-80.0, -20.0, 0.0, 40.0}) {
    const double alpha = 100.0 * std::exp(1.5 * v / 25);
    const double beta = 50.0 * std::exp(-0.5 * v / 25);
    // Asked before SetVoltage, so on the first pass nothing has been evaluated at any voltage yet.
    EXPECT_NEAR(kinetics.RateAt(v, 0, 1), alpha, 1e-12 * alpha);
    EXPECT_NEAR(kinetics.RateAt(v, 1, 0), beta, 1e-12 * beta);
    ASSERT_TRUE(kinetics.SetVoltage(v, true));
    EXPECT_EQ(model.PresentVoltage(), v);
    EXPECT_NEAR(kinetics.ClusterSteadyState()[1], alpha / (alpha + beta), 1e-12) << v;
    EXPECT_NEAR(kinetics.ClusterRate(0, 1), alpha, 1e-12 * alpha);
  }
}

TEST_F(KineticsTest, RateAtIsZeroForPairsWithoutAnActiveTransition) {
  KineticSchemes::BuildGateChain(model, 3, 10.0, 20.0, 1.0);
  // The formula would still give 40/s; the inactive flag alone makes the rate zero.
  model.SetRate(2, 1, "A[1]*2", false, false);  // inactive
  EXPECT_EQ(kinetics.RateAt(0.0, 0, 1), 20.0);
  EXPECT_EQ(kinetics.RateAt(0.0, 2, 1), 0.0);
  EXPECT_EQ(kinetics.RateAt(0.0, 0, 2), 0.0);
  // The diagonal and indices outside the three states also give zero.
  EXPECT_EQ(kinetics.RateAt(0.0, 1, 1), 0.0);
  EXPECT_EQ(kinetics.RateAt(0.0, -1, 0), 0.0);
  EXPECT_EQ(kinetics.RateAt(0.0, 0, 3), 0.0);
}

TEST_F(KineticsTest, AllFastTransitionsMakeOneClusterCarryingTheEquilibriumCurrent) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 100.0, 50.0, 1.0, 1.0);
  model.SetRate(0, 1, "A[0]*EXP(A[3]*V/25)", true, true);  // also marks 1 -> 0 fast
  ASSERT_EQ(model.ClusterCount(), 1);
  for (double v : {-60.0, 0.0, 30.0}) {
    ASSERT_TRUE(kinetics.SetVoltage(v, true));
    const double alpha = 100.0 * std::exp(v / 25);
    const double beta = 50.0 * std::exp(-v / 25);
    const double expected = -1.0 * alpha / (alpha + beta);
    EXPECT_NEAR(model.ClusterAt(0).current, expected, 1e-12);
    // The single cluster always holds the whole probability, so its occupancy is one number.
    const double one = 1.0;
    EXPECT_NEAR(kinetics.OccupancyCurrent(&one), expected, 1e-12);
    ModelKinetics::SteadyState steady;
    ASSERT_TRUE(kinetics.SteadyStateCurrent(steady));
    // The steady state is given per state, so the cluster's probability is spread over its members
    // by their equilibrium: at 0 mV, 100 / 150 for the open one.
    EXPECT_NEAR(steady.probabilities[1], alpha / (alpha + beta), 1e-12);
  }
}

TEST_F(KineticsTest, FastPairsJoinOneClusterWhoseRatesAreWeightedByTheEquilibrium) {
  // 0 <-> 1 slow, 1 <-> 2 fast: clusters {0} and {1, 2}.
  KineticSchemes::BuildGateChain(model, 3, 10.0, 30.0, 1.0);
  model.SetRate(1, 2, "A[0]*1", true, true);
  ASSERT_EQ(model.ClusterCount(), 2);
  ASSERT_TRUE(kinetics.SetVoltage(0.0, true));
  const Cluster& pair = model.ClusterAt(1);
  ASSERT_EQ(pair.memberCount, 2);
  // Inside the cluster: 1 -> 2 at 10/s, 2 -> 1 at 60/s.
  const double p1 = 60.0 / 70.0;
  // The equilibrium is indexed by position in the cluster, so entry 0 is state 1, at 60 / 70 =
  // 0.857. The open state 2 has the remaining 0.143, which is the cluster's current at 1 pA.
  EXPECT_NEAR(pair.equilibrium[0], p1, 1e-12);
  EXPECT_NEAR(pair.current, 1.0 * (1 - p1), 1e-12);
  // State 0 is alone in its cluster, so its rate of 20/s passes unweighted. The way back starts
  // only from state 1, which gives 0.857 * 30 = 25.7/s.
  EXPECT_DOUBLE_EQ(kinetics.ClusterRate(0, 1), 20.0);
  EXPECT_NEAR(kinetics.ClusterRate(1, 0), p1 * 30.0, 1e-12);
}

TEST_F(KineticsTest, CurrentDivisorTwoHalvesEveryCurrent) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 100.0, 50.0, 1.0, 0.5);
  model.SetCalculateCurrentFunction(true);
  for (const char* currentFunction : {"AUTO", "P[1]*R[1][0]+V"}) {
    SCOPED_TRACE(currentFunction);
    ASSERT_TRUE(model.SetCurrentFunction(currentFunction));
    const double occupancy[2] = {0.7, 0.3};
    double currents[2];
    double gating[2];
    for (int k = 0; k < 2; ++k) {
      model.SetCurrentDivisor(k == 0 ? 1.0 : 2.0);
      // Repeated after each change of the divisor, so that both currents are taken from values
      // evaluated with it.
      ASSERT_TRUE(kinetics.SetVoltage(-30.0, true));
      currents[k] = kinetics.OccupancyCurrent(occupancy, &gating[k]);
    }
    // Without this check a gating current of zero would pass the halving test.
    EXPECT_NE(gating[0], 0.0);
    EXPECT_DOUBLE_EQ(currents[1], currents[0] / 2);
    EXPECT_DOUBLE_EQ(gating[1], gating[0] / 2);
  }
}

TEST_F(KineticsTest, CurrentFunctionSeesStateProbabilitiesAndClusterRates) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0, -2.0);
  model.SetCalculateCurrentFunction(true);
  ASSERT_TRUE(model.SetCurrentFunction("P[1]*R[1][0]+V"));
  ASSERT_TRUE(kinetics.SetVoltage(-40.0, true));
  const double occupancy[2] = {0.25, 0.75};
  double gating = 0;
  const double total = kinetics.OccupancyCurrent(occupancy, &gating);
  // With P[1] = 0.75, R[1][0] = 10 and V = -40 the function gives -32.5. Its value is reported as
  // gating current and is also part of the total: -1.5 - 32.5 = -34.
  EXPECT_DOUBLE_EQ(gating, 0.75 * 10.0 - 40.0);
  EXPECT_DOUBLE_EQ(total, 0.75 * -2.0 + gating);
}

TEST_F(KineticsTest, NoChannelCurrentAndNoCurrentFunctionGiveZero) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0, -2.0);
  model.SetUseChannelCurrent(false);
  ASSERT_TRUE(kinetics.SetVoltage(10.0, true));
  ModelKinetics::SteadyState steady;
  ASSERT_TRUE(kinetics.SteadyStateCurrent(steady));
  EXPECT_EQ(steady.currentPa, 0.0);
  // Fully open, this would carry -2 pA if channel current were in use.
  const double occupancy[2] = {0.0, 1.0};
  EXPECT_EQ(kinetics.OccupancyCurrent(occupancy), 0.0);
}

TEST_F(KineticsTest, ChargeMatrixAndAutomaticGatingCurrent) {
  const double chargeOut = 1.5;
  const double chargeBack = 0.5;
  KineticSchemes::BuildVoltageGatedTwoState(model, 100.0, 50.0, chargeOut, chargeBack);
  model.SetCalculateCurrentFunction(true);
  ASSERT_TRUE(model.SetCurrentFunction("auto"));
  ASSERT_TRUE(model.AutomaticCurrent());
  const double v = -10.0;
  ASSERT_TRUE(kinetics.SetVoltage(v, true));
  // The charge is 25 mV times the slope of ln(alpha / beta) over voltage, here 1.5 + 0.5 = 2. It
  // changes sign with the direction, while the fractions give each direction's share: 0.75 for
  // opening and 0.25 for closing.
  const double z = chargeOut + chargeBack;
  EXPECT_NEAR(kinetics.Charge(0, 1), z, 1e-6);
  EXPECT_NEAR(kinetics.Charge(1, 0), -z, 1e-6);
  EXPECT_NEAR(kinetics.Fraction(0, 1), chargeOut / z, 1e-6);
  EXPECT_NEAR(kinetics.Fraction(1, 0), chargeBack / z, 1e-6);
  // Finding the charges must not leave the model at another voltage.
  EXPECT_EQ(model.PresentVoltage(), v);

  // All channels closed: only the opening transition moves charge.
  const double closed[2] = {1.0, 0.0};
  double gating = 0;
  const double total = kinetics.OccupancyCurrent(closed, &gating);
  const double alpha = 100.0 * std::exp(chargeOut * v / 25);
  EXPECT_NEAR(gating, ModelKinetics::kElementaryChargeRatePa * alpha * kinetics.Charge(0, 1), 1e-15);
  EXPECT_DOUBLE_EQ(total, gating);
  // In the steady state the charge moved each way balances.
  ModelKinetics::SteadyState steady;
  ASSERT_TRUE(kinetics.SteadyStateCurrent(steady));
  // Opening moves p0 * alpha * z and closing moves p1 * beta * -z; at steady state p0 * alpha
  // equals p1 * beta, so they cancel.
  EXPECT_NEAR(steady.gatingPa, 0.0, 1e-15);
}

TEST_F(KineticsTest, NotReadyModelFailsAndAFailedSteadyStateKeepsThePreviousOne) {
  EXPECT_FALSE(kinetics.SetVoltage(0.0, true));
  ModelKinetics::SteadyState steady;
  EXPECT_FALSE(kinetics.SteadyStateCurrent(steady));

  // The opening rate is NaN below 0 mV: that steady state cannot be solved.
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  model.SetRate(0, 1, "A[0]*SQRT(V)", false, true);
  ASSERT_TRUE(kinetics.SetVoltage(4.0, true));
  const double before = kinetics.ClusterSteadyState()[1];
  // SQRT(4) doubles A[0], so the opening rate is 60/s against 10/s for closing.
  EXPECT_NEAR(before, 60.0 / 70.0, 1e-12);
  // SetVoltage still returns true here, so its result does not tell whether the steady state
  // belongs to the new voltage; the one read next is that of 4 mV.
  ASSERT_TRUE(kinetics.SetVoltage(-4.0, true));
  EXPECT_EQ(kinetics.ClusterSteadyState()[1], before);
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(KineticsTest, EditingTheModelInvalidatesTheValuesAtTheSameVoltage) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  // Both calls ask for the same voltage, so only the edit between them can cause a new evaluation:
  // 30 / 40 before it and 10 / 20 after.
  ASSERT_TRUE(kinetics.EnsureVoltage(0.0, true));
  EXPECT_NEAR(kinetics.ClusterSteadyState()[1], 0.75, 1e-12);
  model.SetRate(0, 1, "10", false, true);
  ASSERT_TRUE(kinetics.EnsureVoltage(0.0, true));
  EXPECT_NEAR(kinetics.ClusterSteadyState()[1], 0.5, 1e-12);
}

}  // namespace
