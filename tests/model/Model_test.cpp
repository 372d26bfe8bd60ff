/*
 * Checks the editing rules of Model: which changes are refused, how formulas are renumbered when
 * states or variables move, and when the model counts as valid, connected and ready. An edit whose
 * formula does not parse is refused, while one with an unresolved reference is made and turns the
 * model invalid, so a return value of true says nothing about validity. Readiness and clusters
 * follow from the current structure after each edit. The host records alerts, and several tests
 * compare its list exactly to tell silent refusals from reported ones.
 */
#include "model/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeHost.h"

namespace {

// Sigma and the initial probability keep the defaults of State, which parse, so a test can spoil
// one part of the record at a time.
State MakeState(const std::string& label, const std::string& current = "0", double x = 0.5, double y = 0.5) {
  State state;
  state.label = label;
  state.current.text = current;
  state.x = x;
  state.y = y;
  return state;
}

class ModelTest : public ::testing::Test {
 protected:
  // n states in a chain 0 <-> 1 <-> ... with rates A[0] forward and A[1] backward.
  void Chain(int n) {
    // Expects an empty model: AddState returns the new index, and state i has to land at i.
    for (int i = 0; i < n; ++i) ASSERT_EQ(model.AddState(MakeState("S" + std::to_string(i))), i);
    // Adds both directions for each pair of neighbours, so Chain(3) has four transitions and none
    // between 0 and 2.
    for (int i = 0; i + 1 < n; ++i) {
      ASSERT_TRUE(model.SetRate(i, i + 1, "A[0]", false, true));
      ASSERT_TRUE(model.SetRate(i + 1, i, "A[1]", false, true));
    }
  }
  std::vector<int> Members(int cluster) const {
    const Cluster& c = model.ClusterAt(cluster);
    // Only the first memberCount entries belong to the cluster. Their order is kept, so the tests
    // also pin down the order in which members are found.
    return std::vector<int>(c.members.begin(), c.members.begin() + c.memberCount);
  }

  // Has to be declared before the model, which is constructed from it.
  FakeHost host;
  Model model{host};
};

TEST_F(ModelTest, StartsEmptyWithTheDefaults) {
  EXPECT_EQ(model.NumberOfStates(), 0);
  EXPECT_EQ(model.NumberOfVariables(), 0);
  EXPECT_EQ(model.NumberOfFunctions(), 0);
  EXPECT_FALSE(model.IsReady());
  EXPECT_EQ(model.RateVoltageDivisor(), 1.0);
  EXPECT_TRUE(model.UseChannelCurrent());
  EXPECT_FALSE(model.CalculateCurrentFunction());
  // The last of the 100 entries: the starting probability is spread evenly, 1/100 each.
  EXPECT_EQ(model.InitialProbabilityValues()[99], 0.01);
  EXPECT_EQ(model.Parameters()[499], 0.0);
  State state;
  EXPECT_EQ(state.label, "0");
  EXPECT_EQ(state.initialProbability.text, "1");
  // A state outside a model has no index yet; AddState assigns it.
  EXPECT_EQ(state.index, -1);
}

TEST_F(ModelTest, AddStateChecksItsRecord) {
  EXPECT_EQ(model.AddState(MakeState("bad", "FOO(1)")), -1);
  // Positions run from 0 to 1 with both ends included: 1.01 and -0.1 are refused here, while 0.0
  // and 1.0 are accepted further down.
  EXPECT_EQ(model.AddState(MakeState("far", "0", 1.01)), -1);
  EXPECT_EQ(model.AddState(MakeState("low", "0", 0.5, -0.1)), -1);
  // Comparisons with nan are false, so a test for "below 0 or above 1" would let it through. The
  // range check has to be phrased the other way round.
  EXPECT_EQ(model.AddState(MakeState("nan", "0", std::nan(""))), -1);
  State emptySigma = MakeState("x");
  // An empty formula counts as one that does not parse, here for sigma although the current is
  // fine.
  emptySigma.sigma.text = "";
  EXPECT_EQ(model.AddState(emptySigma), -1);
  EXPECT_EQ(model.NumberOfStates(), 0);

  EXPECT_EQ(model.AddState(MakeState("C", "A[0]*2", 0.0, 1.0)), 0);
  const std::optional<State> copy = model.GetState(0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->label, "C");
  EXPECT_EQ(copy->current.text, "A[0]*2");
  // The record handed out carries the text but no compiled tree. The state inside the model has
  // one, as the check on StateAt shows.
  EXPECT_FALSE(copy->current.HasTree());
  EXPECT_EQ(copy->index, 0);
  EXPECT_TRUE(model.StateAt(0).current.HasTree());
  EXPECT_FALSE(model.GetState(1));
  // Refused states raise no alert, unlike refused variables; the caller learns of it only through
  // the -1.
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(ModelTest, StateCapacityIsOneHundred) {
  for (int i = 0; i < Model::kMaxStates; ++i) ASSERT_EQ(model.AddState(MakeState("s")), i);
  EXPECT_EQ(model.AddState(MakeState("one too many")), -1);
  EXPECT_FALSE(model.DuplicateState(0));
  EXPECT_EQ(model.NumberOfStates(), Model::kMaxStates);
  // The last two indexes get transitions, so the removal below has to shift rows and columns at
  // the very edge of the table.
  EXPECT_TRUE(model.SetRate(98, 99, "1", false, true));
  EXPECT_TRUE(model.SetRate(99, 0, "1", false, true));
  EXPECT_TRUE(model.RemoveState(50));
  EXPECT_EQ(model.NumberOfStates(), 99);
  // Removing state 50 lowers the later indexes by one: 98 to 99 becomes 97 to 98, and 99 to 0
  // becomes 98 to 0.
  EXPECT_TRUE(model.GetRate(97, 98));
  EXPECT_TRUE(model.GetRate(98, 0));
  EXPECT_EQ(model.AddState(MakeState("again")), 99);
  // Index 99 was in use before the removal. The new state there must not inherit the old
  // transition from 99 to 0.
  EXPECT_FALSE(model.GetRate(99, 0));
}

TEST_F(ModelTest, StateSettersReplaceOnlyWhatParses) {
  Chain(2);
  EXPECT_TRUE(model.SetStateCurrent(0, "-60"));
  // The formula starts well and fails only at the unknown function, so the old text must be kept
  // until the new one has parsed completely.
  EXPECT_FALSE(model.SetStateCurrent(0, "2+FOO(1)"));
  EXPECT_EQ(model.StateAt(0).current.text, "-60");
  EXPECT_TRUE(model.SetStateSigma(1, "0.1"));
  EXPECT_TRUE(model.SetStateInitialProbability(1, "0.25"));
  EXPECT_FALSE(model.SetStateInitialProbability(1, "(("));
  EXPECT_EQ(model.StateAt(1).initialProbability.text, "0.25");
  // A label is stored as given, with its blanks and even the semicolon that separates fields in
  // the text form.
  EXPECT_TRUE(model.SetStateLabel(1, "  open state; x "));
  EXPECT_EQ(model.StateAt(1).label, "  open state; x ");
  EXPECT_TRUE(model.SetStatePosition(1, 0.0, 1.0));
  // Only x is out of range, but neither coordinate may be taken over; x keeps the 0.0 set just
  // before.
  EXPECT_FALSE(model.SetStatePosition(1, 1.5, 0.2));
  EXPECT_EQ(model.StateAt(1).x, 0.0);
  // The nearest indexes outside a model of two states, one on each side.
  for (int bad : {-1, 2}) {
    EXPECT_FALSE(model.SetStateLabel(bad, "x"));
    EXPECT_FALSE(model.SetStateCurrent(bad, "1"));
    EXPECT_FALSE(model.SetStatePosition(bad, 0.5, 0.5));
  }
}

TEST_F(ModelTest, FastFlagIsCopiedToTheReverseTransition) {
  Chain(3);
  EXPECT_TRUE(model.SetRate(0, 1, "A[0]", true, true));
  EXPECT_TRUE(model.GetRate(1, 0)->fast);
  EXPECT_FALSE(model.GetRate(1, 2)->fast);
  // Clearing the fast flag reaches the opposite direction too, whichever of the two is edited. The
  // active flag belongs to one direction only, so 0 to 1 stays active.
  EXPECT_TRUE(model.SetRate(1, 0, "A[1]", false, false));
  EXPECT_FALSE(model.GetRate(0, 1)->fast);
  EXPECT_FALSE(model.GetRate(1, 0)->active);
  EXPECT_TRUE(model.GetRate(0, 1)->active);

  EXPECT_FALSE(model.SetRate(0, 0, "1", false, true));
  EXPECT_FALSE(model.SetRate(0, 3, "1", false, true));
  EXPECT_FALSE(model.SetRate(-1, 0, "1", false, true));
  // A formula that does not parse must not leave an empty transition behind.
  EXPECT_FALSE(model.SetRate(0, 2, "FOO(1)", false, true));
  EXPECT_FALSE(model.GetRate(0, 2));

  EXPECT_TRUE(model.RemoveRate(1, 2));
  // The second removal returns false, because the transition is already gone. The opposite
  // direction is not touched by RemoveRate.
  EXPECT_FALSE(model.RemoveRate(1, 2));
  EXPECT_FALSE(model.RemoveRate(1, 1));
  EXPECT_FALSE(model.GetRate(1, 2));
}

TEST_F(ModelTest, DuplicateStateShiftsLaterStatesWithTheirTransitions) {
  Chain(3);
  ASSERT_TRUE(model.SetRate(0, 2, "7", false, true));
  ASSERT_TRUE(model.SetStateCurrent(1, "-5"));
  // The copy is placed directly after the original, at index 2, and old state 2 moves to 3.
  EXPECT_TRUE(model.DuplicateState(1));
  ASSERT_EQ(model.NumberOfStates(), 4);
  EXPECT_EQ(model.StateAt(2).label, "S1");
  EXPECT_EQ(model.StateAt(2).current.text, "-5");
  // The copy needs a compiled tree of its own; sharing one would tie the two states together when
  // either is edited or removed.
  EXPECT_NE(model.StateAt(2).current.Tree(), model.StateAt(1).current.Tree());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.StateAt(i).index, i);
  // The copy has no transitions; old state 2 is now 3.
  for (int other = 0; other < 4; ++other) {
    EXPECT_FALSE(model.GetRate(2, other));
    EXPECT_FALSE(model.GetRate(other, 2));
  }
  // The rate 0 to 2 with text "7" must follow its end state to 3, as must both directions between
  // 1 and old state 2.
  EXPECT_EQ(model.GetRate(0, 3)->text, "7");
  EXPECT_EQ(model.GetRate(1, 3)->text, "A[0]");
  EXPECT_EQ(model.GetRate(3, 1)->text, "A[1]");
  EXPECT_TRUE(model.GetRate(0, 1));
  EXPECT_FALSE(model.DuplicateState(4));
  EXPECT_FALSE(model.DuplicateState(-1));
}

TEST_F(ModelTest, RemoveStateRefusedWhileAFunctionUsesIt) {
  Chain(3);
  ASSERT_TRUE(model.AddFunction("p[1]*2"));
  EXPECT_FALSE(model.RemoveState(1));
  // The alert writes the reference in lower case whichever way the formula spells it; the next
  // case uses a capital P and gets the same "p[1]".
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{
                               "State used in function string p[1]*2. The expression p[1] refers to this state."});
  EXPECT_EQ(model.NumberOfStates(), 3);

  host.ClearReports();
  // Moving the function on to state 2 frees state 1 from it, so that the next refusal can come
  // only from the current function.
  ASSERT_TRUE(model.ChangeFunction(0, "p[2]"));
  ASSERT_TRUE(model.SetCurrentFunction("P[1]*R[0][1]"));
  EXPECT_FALSE(model.RemoveState(1));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"State used in special function string. The expression p[1] "
                                                    "refers to this state."});

  // Removal renumbers the probability references of the functions and the current function.
  ASSERT_TRUE(model.SetCurrentFunction("P[2]+p[0]"));
  EXPECT_TRUE(model.RemoveState(1));
  EXPECT_EQ(model.NumberOfStates(), 2);
  EXPECT_EQ(model.Function(0).text, "p[1]");
  EXPECT_EQ(model.CurrentFunction().text, "P[1]+p[0]");
  EXPECT_TRUE(model.CurrentFunction().HasTree());
  EXPECT_EQ(model.StateAt(1).label, "S2");
  EXPECT_EQ(model.StateAt(1).index, 1);
  EXPECT_FALSE(model.GetRate(0, 1));  // the chain went through the removed state
  EXPECT_FALSE(model.IsConnected());
  // Two states are left, so index 2 is now out of range.
  EXPECT_FALSE(model.RemoveState(2));
}

TEST_F(ModelTest, RemoveStateKeepsAnAutomaticCurrentFunction) {
  Chain(3);
  // Lower case and a remark after the apostrophe still select the automatic mode.
  ASSERT_TRUE(model.SetCurrentFunction("auto 'gating"));
  EXPECT_TRUE(model.AutomaticCurrent());
  EXPECT_TRUE(model.RemoveState(0));
  EXPECT_TRUE(model.AutomaticCurrent());
  // The renumbering that follows a removal must not compile AUTO as a formula, or the model would
  // leave the automatic mode.
  EXPECT_FALSE(model.CurrentFunction().HasTree());
}

TEST_F(ModelTest, ValidButNotConnectedIsNotReady) {
  Chain(2);
  EXPECT_TRUE(model.IsReady());
  ASSERT_TRUE(model.SetRate(0, 1, "A[0]", false, false));
  ASSERT_TRUE(model.SetRate(1, 0, "A[1]", false, false));
  // Inactive transitions keep their formulas, so the model stays valid. They do not connect
  // states, however, and readiness needs both.
  EXPECT_TRUE(model.IsValid());
  EXPECT_FALSE(model.IsConnected());
  EXPECT_FALSE(model.IsReady());

  // One direction of an active transition is enough.
  ASSERT_TRUE(model.SetRate(1, 0, "A[1]", false, true));
  EXPECT_TRUE(model.IsReady());

  // A new state has no transitions, so a connected model stops being connected until the state is
  // linked.
  ASSERT_EQ(model.AddState(MakeState("lonely")), 2);
  EXPECT_FALSE(model.IsConnected());
  ASSERT_TRUE(model.SetRate(2, 1, "1", false, true));
  EXPECT_TRUE(model.IsConnected());
}

TEST_F(ModelTest, OneStateIsNeverReady) {
  ASSERT_EQ(model.AddState(MakeState("only")), 0);
  EXPECT_TRUE(model.IsValid());
  // A single state is trivially connected, but readiness also asks for a second state, and without
  // readiness there are no clusters.
  EXPECT_TRUE(model.IsConnected());
  EXPECT_FALSE(model.IsReady());
  EXPECT_EQ(model.ClusterCount(), 0);
}

TEST_F(ModelTest, FastTransitionsFormClusters) {
  Chain(5);
  // Without fast transitions each state is a cluster of its own.
  EXPECT_EQ(model.ClusterCount(), 5);
  EXPECT_EQ(Members(3), std::vector<int>{3});

  ASSERT_TRUE(model.SetRate(3, 4, "A[0]", true, true));
  ASSERT_TRUE(model.SetRate(1, 2, "A[0]", true, true));
  // Only the direction 4 to 0 exists here. The search from state 0 must still find 4 through it,
  // and from 4 it goes on to 3.
  ASSERT_TRUE(model.SetRate(4, 0, "9", true, true));
  // Clusters are found from the lowest seed; members in the order found.
  EXPECT_EQ(model.ClusterCount(), 2);
  EXPECT_EQ(Members(0), (std::vector<int>{0, 4, 3}));
  EXPECT_EQ(Members(1), (std::vector<int>{1, 2}));

  // An inactive fast transition does not join.
  ASSERT_TRUE(model.SetRate(4, 0, "9", true, false));
  // Without the link to 4, state 0 stands alone, and 3 and 4 form the third cluster after {1, 2}.
  EXPECT_EQ(model.ClusterCount(), 3);
  EXPECT_EQ(Members(2), (std::vector<int>{3, 4}));

  // A model that is not ready has no clusters.
  ASSERT_TRUE(model.AddVariable("W[5]"));
  EXPECT_FALSE(model.IsReady());
  EXPECT_EQ(model.ClusterCount(), 0);
}

TEST_F(ModelTest, UpdateClearsTheComputedFlagAndThePresentVoltage) {
  Chain(2);
  // Any value other than 0 will do; it has to differ from the 0.0 expected after the change.
  model.SetPresentVoltage(-80.0);
  model.SetComputed(true);
  ASSERT_TRUE(model.SetRate(0, 1, "2", false, true));
  EXPECT_FALSE(model.IsComputed());
  EXPECT_EQ(model.PresentVoltage(), 0.0);
}

TEST_F(ModelTest, ReferenceCheckMessages) {
  Chain(2);
  // Each change is a lambda without captures, since only such a lambda converts to a plain
  // function pointer. It therefore works on the model passed in, not on the fixture's.
  struct Case {
    const char* what;
    bool (*apply)(Model&);
    const char* message;  // nullptr: fails without a message
  };
  // A variable may use only variables with a lower index, so W[0] is refused within variable 0
  // itself as well. Bad references in states and rates also make the model invalid, but without an
  // alert.
  const Case cases[] = {
      {"later variable", [](Model& m) { return m.AddVariable("W[1]"); }, "Check variables only failed"},
      {"own variable", [](Model& m) { return m.AddVariable("W[0]+1"); }, "Check variables only failed"},
      {"parameter beyond 499", [](Model& m) { return m.AddVariable("A[500]"); }, "Check variables only failed"},
      {"missing function", [](Model& m) { return m.AddVariable("FUNC[0](V)"); }, "Check variables only failed"},
      {"rate using a missing variable", [](Model& m) { return m.SetRate(0, 1, "W[0]", false, true); }, nullptr},
      {"state probability beyond the states", [](Model& m) { return m.SetStateCurrent(0, "P[2]"); }, nullptr},
      {"rate matrix beyond the states", [](Model& m) { return m.SetStateSigma(1, "R[0][2]"); }, nullptr},
      {"function with a missing variable", [](Model& m) { return m.AddFunction("W[3]"); },
       "Function uses bad variable"},
      {"function calling itself", [](Model& m) { return m.AddFunction("FUNC[0](X)"); }, "Function calls itself"},
      {"current function", [](Model& m) { return m.SetCurrentFunction("W[0]*P[0]"); },
       "TRANSPORTER-GATING Current Function uses bad variable"},
  };
  for (const Case& c : cases) {
    // A host and a model of its own for each case keep the alert lists apart.
    FakeHost caseHost;
    Model m(caseHost);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(m.AddState(MakeState("S")), i);
    ASSERT_TRUE(m.SetRate(0, 1, "1", false, true));
    // Starting from a ready model proves that the change under test is what makes it invalid.
    ASSERT_TRUE(m.IsReady());
    EXPECT_TRUE(c.apply(m)) << c.what;  // the change itself is made
    EXPECT_FALSE(m.IsValid()) << c.what;
    EXPECT_FALSE(m.IsReady()) << c.what;
    if (c.message) {
      EXPECT_EQ(caseHost.Alerts(), std::vector<std::string>{c.message}) << c.what;
    } else {
      EXPECT_TRUE(caseHost.Alerts().empty()) << c.what;
    }
  }
}

TEST_F(ModelTest, ReferencesWithinBoundsAreValid) {
  Chain(3);
  ASSERT_TRUE(model.AddFunction("X*2"));
  ASSERT_TRUE(model.AddFunction("FUNC[0](X)+1"));
  // The formulas here use the highest references allowed: parameter 499, state 2 of three, and for
  // variables and functions the one just before.
  ASSERT_TRUE(model.AddVariable("A[499]*V"));
  ASSERT_TRUE(model.AddVariable("W[0]+FUNC[1](V)"));
  ASSERT_TRUE(model.SetCurrentFunction("P[2]*R[2][0]+FUNC[1](V)"));
  ASSERT_TRUE(model.SetRate(0, 1, "W[1]*EXP(V/A[1])", false, true));
  EXPECT_TRUE(model.IsValid());
  EXPECT_TRUE(model.IsReady());
  EXPECT_TRUE(host.Alerts().empty());

  // Dropping the function the others call invalidates the model.
  ASSERT_TRUE(model.RemoveLastFunction());
  EXPECT_FALSE(model.IsValid());
}

TEST_F(ModelTest, DeeplyNestedFunctionCallsAreRejected) {
  Chain(2);
  ASSERT_TRUE(model.AddFunction("X"));
  // Function k calls function k - 1, so the nesting grows by one with each. Adding succeeds even
  // past the limit; only the validity is lost.
  for (int k = 1; k < 40; ++k) ASSERT_TRUE(model.AddFunction("FUNC[" + std::to_string(k - 1) + "](X)+1"));
  EXPECT_FALSE(model.IsValid());
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Alert, "Function calls nested too deeply"));
  while (model.NumberOfFunctions() > 32) ASSERT_TRUE(model.RemoveLastFunction());
  EXPECT_TRUE(model.IsValid());
  ASSERT_TRUE(model.SetRate(0, 1, "FUNC[31](0)", false, true));
  // FUNC[0] returns its argument 0 and each of the 31 functions above it adds 1.
  EXPECT_EQ(model.RateEntry(0, 1)->formula.Evaluate(model.FormulaContext(0)), 31.0);
}

TEST_F(ModelTest, FormulasTooCostlyToEvaluateAreRejected) {
  // Each function calls the one before ten times, so one evaluation grows tenfold with each: a dozen short
  // lines of model text would otherwise never finish evaluating.
  const auto tenCallsOf = [](int k) {
    std::string text = "FUNC[" + std::to_string(k) + "](X)";
    for (int i = 1; i < 10; ++i) text += "+FUNC[" + std::to_string(k) + "](X)";
    return text;
  };
  Chain(2);
  ASSERT_TRUE(model.AddFunction("X+1"));
  // FUNC[4] ends up calling FUNC[0] 10 * 10 * 10 * 10 = 10000 times, which is still accepted.
  // FUNC[5] would need 100000 calls and is refused.
  for (int k = 1; k <= 4; ++k) ASSERT_TRUE(model.AddFunction(tenCallsOf(k - 1)));
  EXPECT_TRUE(model.IsValid());
  ASSERT_TRUE(model.AddFunction(tenCallsOf(4)));
  EXPECT_FALSE(model.IsValid());
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"Formula too costly to evaluate"});

  ASSERT_TRUE(model.RemoveLastFunction());
  EXPECT_TRUE(model.IsValid());
  // The cost is counted for the whole formula: two calls of FUNC[4] are too many, although one is
  // accepted.
  ASSERT_TRUE(model.SetRate(0, 1, "FUNC[4](V)+FUNC[4](-V)", false, true));
  EXPECT_FALSE(model.IsValid());
  ASSERT_TRUE(model.SetRate(0, 1, "FUNC[4](V)", false, true));
  EXPECT_TRUE(model.IsReady());
  // At 0 mV the innermost X+1 gives 1, and the 10000 calls add up to 10000.
  EXPECT_EQ(model.RateEntry(0, 1)->formula.Evaluate(model.FormulaContext(0)), 10000.0);
}

TEST_F(ModelTest, VariablesAtAVoltage) {
  Chain(2);
  model.Parameters()[0] = 3.0;
  ASSERT_TRUE(model.AddVariable("V*A[0]"));
  ASSERT_TRUE(model.AddVariable("W[0]+1"));
  // The function is added only afterwards. The variable is kept meanwhile, though it refers to
  // nothing yet.
  ASSERT_TRUE(model.AddVariable("FUNC[0](W[1])"));
  ASSERT_TRUE(model.AddFunction("X*X"));
  // Variables are computed in index order, each from those before it: -2 * 3 = -6, then -6 + 1 =
  // -5, then (-5) * (-5) = 25.
  model.ComputeVariables(-2.0);
  EXPECT_EQ(model.VariableValues()[0], -6.0);
  EXPECT_EQ(model.VariableValues()[1], -5.0);
  EXPECT_EQ(model.VariableValues()[2], 25.0);
}

TEST_F(ModelTest, AddVariableAlertsOnATextThatDoesNotParse) {
  EXPECT_FALSE(model.AddVariable("1+FOO(2)"));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"Error parsing the function string. (Model::Changecurrent)"});
  EXPECT_EQ(model.NumberOfVariables(), 0);
  for (int k = 0; k < Model::kMaxVariables; ++k) ASSERT_TRUE(model.AddVariable("1"));
  // The refusals for lack of room that follow are silent, so the earlier parse alert has to be
  // cleared before checking.
  host.ClearReports();
  EXPECT_FALSE(model.AddVariable("1"));
  EXPECT_FALSE(model.InsertVariable(0, "1"));
  EXPECT_TRUE(host.Alerts().empty());
  for (int k = 0; k < Model::kMaxFunctions; ++k) ASSERT_TRUE(model.AddFunction("1"));
  EXPECT_FALSE(model.AddFunction("1"));
  // The list is full and the text does not parse either; one reason is enough for the refusal.
  EXPECT_FALSE(model.AddFunction(")"));
}

TEST_F(ModelTest, RemovingAVariableRenumbersOrRefuses) {
  Chain(2);
  ASSERT_TRUE(model.AddVariable("V"));
  ASSERT_TRUE(model.AddVariable("2*V"));
  ASSERT_TRUE(model.AddVariable("w[0]+1"));
  ASSERT_TRUE(model.AddFunction("w[2]*X"));
  ASSERT_TRUE(model.SetRate(0, 1, "EXP(w[2])", false, true));
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));

  // Nothing uses variable 1, so it can go. The references to w[2] become w[1], while w[0] within
  // the moved variable stays as it is.
  EXPECT_TRUE(model.RemoveVariable(1));
  ASSERT_EQ(model.NumberOfVariables(), 2);
  EXPECT_EQ(model.Variable(1).text, "w[0]+1");
  EXPECT_EQ(model.Function(0).text, "w[1]*X");
  EXPECT_EQ(model.GetRate(0, 1)->text, "EXP(w[1])");
  // AUTO holds no references and must pass through the renumbering without becoming a formula.
  EXPECT_TRUE(model.AutomaticCurrent());
  EXPECT_TRUE(model.IsValid());

  // Refused while a formula uses the variable; nothing changes.
  EXPECT_FALSE(model.RemoveVariable(0));
  EXPECT_EQ(model.NumberOfVariables(), 2);
  EXPECT_EQ(model.Variable(1).text, "w[0]+1");
  EXPECT_EQ(model.Function(0).text, "w[1]*X");

  EXPECT_FALSE(model.RemoveVariable(2));
  EXPECT_FALSE(model.RemoveVariable(-1));
  // The last one is simply deleted, used or not.
  EXPECT_TRUE(model.RemoveVariable(1));
  EXPECT_EQ(model.NumberOfVariables(), 1);
  // The function and the rate still refer to w[1], which is gone, so the model turns invalid.
  EXPECT_FALSE(model.IsValid());
  EXPECT_TRUE(model.RemoveLastVariable());
  EXPECT_FALSE(model.RemoveLastVariable());
}

TEST_F(ModelTest, RemovingAVariableRefusedWhenTheCurrentFunctionUsesIt) {
  Chain(2);
  ASSERT_TRUE(model.AddVariable("V"));
  ASSERT_TRUE(model.AddVariable("V"));
  ASSERT_TRUE(model.SetCurrentFunction("w[0]*p[0]"));
  // The reference in the current function alone is enough to refuse. Once it points to w[1],
  // variable 0 can go and the reference becomes w[0].
  EXPECT_FALSE(model.RemoveVariable(0));
  ASSERT_TRUE(model.SetCurrentFunction("w[1]*p[0]"));
  EXPECT_TRUE(model.RemoveVariable(0));
  EXPECT_EQ(model.CurrentFunction().text, "w[0]*p[0]");
  EXPECT_FALSE(model.AutomaticCurrent());
}

TEST_F(ModelTest, InsertVariableRenumbersEveryFormula) {
  Chain(2);
  ASSERT_TRUE(model.AddVariable("V"));
  ASSERT_TRUE(model.AddVariable("w[0]*2"));
  ASSERT_TRUE(model.AddFunction("w[1]"));
  ASSERT_TRUE(model.SetStateCurrent(0, "w[0]+w[1]"));
  ASSERT_TRUE(model.SetRate(0, 1, "w[1]", false, true));
  ASSERT_TRUE(model.SetCurrentFunction("w[1]*p[1]"));

  // References from the insertion point upwards rise by one: w[1] becomes w[2], while w[0] stays.
  // The variable moved to index 2 still reads w[0]*2 for the same reason.
  EXPECT_TRUE(model.InsertVariable(1, "V+1"));
  ASSERT_EQ(model.NumberOfVariables(), 3);
  EXPECT_EQ(model.Variable(0).text, "V");
  EXPECT_EQ(model.Variable(1).text, "V+1");
  EXPECT_EQ(model.Variable(2).text, "w[0]*2");
  EXPECT_EQ(model.Function(0).text, "w[2]");
  EXPECT_EQ(model.StateAt(0).current.text, "w[0]+w[2]");
  EXPECT_EQ(model.GetRate(0, 1)->text, "w[2]");
  EXPECT_EQ(model.CurrentFunction().text, "w[2]*p[1]");
  EXPECT_TRUE(model.IsValid());

  EXPECT_TRUE(model.InsertVariable(3, "7"));  // at the end: an append
  // Four variables allow insertion at 0 to 4, so 5 would leave a gap.
  EXPECT_FALSE(model.InsertVariable(5, "7"));
  EXPECT_FALSE(model.InsertVariable(-1, "7"));
  // Parsing has to come before the renumbering, so that a refused insertion leaves the formulas as
  // they were.
  EXPECT_FALSE(model.InsertVariable(0, "FOO(1)"));
  EXPECT_EQ(model.NumberOfVariables(), 4);
}

TEST_F(ModelTest, ChangeVariableAndFunction) {
  ASSERT_TRUE(model.AddVariable("1"));
  ASSERT_TRUE(model.AddFunction("X"));
  EXPECT_TRUE(model.ChangeVariable(0, "2"));
  EXPECT_EQ(model.Variable(0).text, "2");
  EXPECT_FALSE(model.ChangeVariable(0, "FOO(1)"));
  // Changing works on existing entries only; index 1 would be an addition and is refused.
  EXPECT_FALSE(model.ChangeVariable(1, "1"));
  EXPECT_TRUE(model.ChangeFunction(0, "X*X"));
  EXPECT_FALSE(model.ChangeFunction(0, "(X"));
  EXPECT_FALSE(model.ChangeFunction(1, "X"));
  EXPECT_EQ(model.Function(0).text, "X*X");
}

TEST_F(ModelTest, CurrentFunctionSelection) {
  struct Case {
    const char* text;
    bool automatic;
  };
  // An empty text and the word AUTO anywhere before the apostrophe select the automatic mode, in
  // upper or lower case. What follows the apostrophe is a remark and does not count.
  const Case cases[] = {{"", true},        {"AUTO", true},  {"auto", true}, {"1+AUTO", true}, {"P[0]*2 'auto", false},
                        {"P[0]*2", false}, {"'AUTO", false}};
  for (const Case& c : cases) EXPECT_EQ(Model::SelectsAutomaticCurrent(c.text), c.automatic) << c.text;

  EXPECT_TRUE(model.SetCurrentFunction("AUTO"));
  EXPECT_TRUE(model.AutomaticCurrent());
  EXPECT_FALSE(model.CurrentFunction().HasTree());
  // A formula that does not parse leaves both the text and the mode as they were.
  EXPECT_FALSE(model.SetCurrentFunction("FOO(1)"));
  EXPECT_EQ(model.CurrentFunction().text, "AUTO");
  EXPECT_TRUE(model.SetCurrentFunction("P[0]*2"));
  EXPECT_FALSE(model.AutomaticCurrent());
  EXPECT_TRUE(model.CurrentFunction().HasTree());
  // Clearing is not the same as setting an empty text, which by the table above would select the
  // automatic mode.
  model.ClearCurrentFunction();
  EXPECT_EQ(model.CurrentFunction().text, "");
  EXPECT_FALSE(model.CurrentFunction().HasTree());
  EXPECT_FALSE(model.AutomaticCurrent());  // clearing keeps the mode
}

}  // namespace
