/*
 * Checks that a VoltageProgram, which computes many formulas together for one voltage, gives the
 * same results as evaluating each formula alone. A program is built from a model, given its
 * outputs, finished and then evaluated; results go straight to the addresses handed over, and the
 * model's variables to the array given to Build. Further tests count the operations left after
 * sharing and folding, and check when a program refuses a formula or no longer fits its model.
 */
#include "model/VoltageProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/Formula.h"
#include "model/Model.h"

namespace {

// Bit for bit (so -0 is not 0), except that any NaN is as good as another.
bool SameBits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

class VoltageProgramTest : public ::testing::Test {
 protected:
  VoltageProgramTest() {
    // The position is the index in A[]. A[7] is tiny but positive, so its LOG10 is finite, and
    // A[8] is negative, so its square root is NaN.
    const double parameters[] = {400.0, -40.0, 30.0, 40.0, 0.01, -90.0, 0.0, 1e-300, -1.0};
    for (std::size_t i = 0; i < std::size(parameters); ++i) model.Parameters()[i] = parameters[i];
    // The divisors differ in size and sign so that an output given the wrong argument shows up: a
    // voltage of 12.5 becomes 6.25 for rates and about -4.17 for states.
    model.SetRateVoltageDivisor(2.0);
    model.SetStateVoltageDivisor(-3.0);
    EXPECT_TRUE(model.AddFunction("EXP(X/A[2])"));
    EXPECT_TRUE(model.AddFunction("FUNC[0](X)*FUNC[0](-X)+X"));
    EXPECT_TRUE(model.AddVariable("A[0]*EXP((V-A[1])/A[2])"));
    // Reads W[0], which is allowed because that variable comes earlier.
    EXPECT_TRUE(model.AddVariable("A[0]*EXP(-(V-A[1])/A[3])+W[0]"));
    EXPECT_TRUE(model.AddVariable("A[3]*A[2]-7"));  // the same at every voltage
  }

  FakeHost host;
  Model model{host};
};

TEST_F(VoltageProgramTest, GivesExactlyWhatEveryFormulaGivesByItself) {
  struct Case {
    const char* text;
    VoltageProgram::Argument argument;
  };
  const Case cases[] = {
      {"4*W[0]", VoltageProgram::Argument::RateArgument},
      {"W[1]/W[0]^2", VoltageProgram::Argument::RateArgument},
      {"A[4]*(V-A[5])", VoltageProgram::Argument::StateArgument},
      {"0", VoltageProgram::Argument::StateArgument},
      {"A[6]", VoltageProgram::Argument::StateArgument},
      {"FUNC[1](V)+FUNC[0](W[2])", VoltageProgram::Argument::RateArgument},
      {"STEP(V)*SQRT(FABS(V))+LOG10(A[7])-COS(V)", VoltageProgram::Argument::Voltage},
      {"-X^2+INV(X)", VoltageProgram::Argument::Voltage},
      {"P[0]+R[0][1]+A[600]+FUNC[7](V)", VoltageProgram::Argument::RateArgument},
      {"A[8]^0.5", VoltageProgram::Argument::Voltage},  // NaN at every voltage
  };
  std::vector<Formula> formulas;
  for (const Case& c : cases) {
    formulas.emplace_back(c.text);
    ASSERT_TRUE(formulas.back().Compile(host)) << c.text;
  }
  // Sized before the addresses are taken; growing it later would leave the program writing to
  // freed memory.
  std::vector<double> values(std::size(cases));
  VoltageProgram program;
  ASSERT_TRUE(program.Build(model, model.VariableValues().data()));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    ASSERT_TRUE(program.AddOutput(formulas[i].Tree(), cases[i].argument, &values[i])) << cases[i].text;
  program.Finish();
  ASSERT_TRUE(program.Usable());

  // Both zeros are included because the comparison tells their signs apart, and NaN must pass
  // through as NaN.
  for (const double v : {-80.0, -0.0, 0.0, 12.5, 1e3, std::nan("")}) {
    program.Evaluate(v);
    // Copied first, since the program writes into the model's own array and ComputeVariables then
    // overwrites it.
    const std::vector<double> variables(model.VariableValues().begin(), model.VariableValues().begin() + 3);
    // Also leaves the values of W[] that the single formulas read below.
    model.ComputeVariables(v);
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(SameBits(variables[static_cast<std::size_t>(k)], model.VariableValues()[static_cast<std::size_t>(k)]))
          << "w[" << k << "] at " << v;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      // Repeats the choice of argument that the program makes for itself from the kind of output.
      const double x = cases[i].argument == VoltageProgram::Argument::Voltage        ? v
                       : cases[i].argument == VoltageProgram::Argument::RateArgument ? v / model.RateVoltageDivisor()
                                                                                     : v / model.StateVoltageDivisor();
      const double expected = formulas[i].Evaluate(model.FormulaContext(x));
      EXPECT_TRUE(SameBits(values[i], expected))
          << cases[i].text << " at " << v << ": " << values[i] << " against " << expected;
    }
  }
}

TEST_F(VoltageProgramTest, SharesWhatFormulasHaveInCommonAndFoldsWhatDoesNotVary) {
  std::vector<Formula> rates;
  for (const char* text : {"4*W[0]", "3*W[0]", "W[0]", "2*W[1]", "A[0]*A[2]", "4*W[0]"}) {
    rates.emplace_back(text);
    ASSERT_TRUE(rates.back().Compile(host));
  }
  std::vector<double> values(rates.size());
  VoltageProgram program;
  ASSERT_TRUE(program.Build(model, model.VariableValues().data()));
  for (std::size_t i = 0; i < rates.size(); ++i)
    program.AddOutput(rates[i].Tree(), VoltageProgram::Argument::RateArgument, &values[i]);
  program.Finish();
  // w[0]: - / exp *; w[1]: - (shared) neg / exp * +; the rates' three products are formed as they are stored;
  // w[2] and A[0]*A[2]: none.
  EXPECT_EQ(program.OperationCount(), 4 + 5);
  // 12000 is there before any Evaluate, because the formula does not depend on the voltage.
  EXPECT_EQ(values[4], 400.0 * 30.0);  // written once, when the program was finished
  program.Evaluate(10.0);
  // The first and last formulas have the same text, so their results must be identical.
  EXPECT_EQ(values[0], values[5]);
  EXPECT_EQ(values[4], 400.0 * 30.0);
}

TEST_F(VoltageProgramTest, RefusesWhatItCannotComputeAlone) {
  // The fixture defines W[0] to W[2], so this is one past the end.
  Formula later("W[3]");  // a variable that does not exist (yet)
  ASSERT_TRUE(later.Compile(host));
  double value = 0.0;
  VoltageProgram program;
  ASSERT_TRUE(program.Build(model, model.VariableValues().data()));
  EXPECT_FALSE(program.AddOutput(later.Tree(), VoltageProgram::Argument::RateArgument, &value));
  program.Finish();
  // One refused output makes the whole program unusable, even after Finish.
  EXPECT_FALSE(program.Usable());

  // A variable reading a later one would see its value from another voltage.
  FakeHost other;
  Model forward(other);
  // Variables are computed in index order, so W[0] would read W[1] before it is renewed.
  forward.AddVariable("W[1]+1");
  forward.AddVariable("V");
  EXPECT_FALSE(program.Build(forward, forward.VariableValues().data()));
}

TEST_F(VoltageProgramTest, KnowsWhenTheParametersChanged) {
  VoltageProgram program;
  ASSERT_TRUE(program.Build(model, model.VariableValues().data()));
  program.Finish();
  EXPECT_TRUE(program.Matches(model));
  // No formula in the fixture reads this parameter, yet the program stops matching: the comparison
  // covers more than the parameters in use.
  model.Parameters()[499] = 1.0;
  EXPECT_FALSE(program.Matches(model));
  model.Parameters()[499] = 0.0;
  // The divisor scales the argument of the rates, so a voltage of 10 would now mean 2.5 instead of
  // 5.
  model.SetRateVoltageDivisor(4.0);
  EXPECT_FALSE(program.Matches(model));
}

}  // namespace
