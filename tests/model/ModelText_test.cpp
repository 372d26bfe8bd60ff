/*
 * Checks the conversion between a Model and its text form: printing, applying a text back, and the
 * line and message reported when a text is refused. FillModel builds a model with all sections in
 * use, and its printed text serves as input and as yardstick, so comparing two prints stands for
 * comparing two models. Applying is expected to be all or nothing, which ExpectFailure verifies by
 * printing before and after. Error lines are zero-based indexes into the list of lines, headers
 * included. Messages are compared exactly, so a change of wording in the parser must be made here
 * too.
 */
#include "model/ModelText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/Model.h"

namespace {

using Lines = std::vector<std::string>;

// Sigma and the initial probability are the same for each state built here, so the printed state
// lines differ only in index, label, current and position.
State MakeState(const std::string& label, const std::string& current, double x, double y) {
  State state;
  state.label = label;
  state.current.text = current;
  state.sigma.text = "0.1*A[2]";
  state.initialProbability.text = "0.5";
  state.x = x;
  state.y = y;
  return state;
}

// A model using every kind of line.
void FillModel(Model& model) {
  // ASSERT macros leave the enclosing function with a plain return, so this helper has to return
  // void. The apostrophe starts a remark inside the formula, and the remark has to survive
  // printing and applying.
  ASSERT_TRUE(model.SetCurrentFunction("P[1]*R[1][0] ' gating"));
  ASSERT_TRUE(model.AddFunction("EXP(X/A[3])"));
  ASSERT_TRUE(model.AddFunction("FUNC[0](X)*2"));
  ASSERT_TRUE(model.AddVariable("A[0]*EXP(V/A[1])"));
  ASSERT_TRUE(model.AddVariable("w[0]*FUNC[1](V)"));
  // AddState returns the index of the new state. The rates below address the states by these
  // numbers, so the states have to be added first.
  ASSERT_EQ(model.AddState(MakeState("C1", "0", 0.25, 0.75)), 0);
  ASSERT_EQ(model.AddState(MakeState("C 2", "0", 1.0, 0.0)), 1);
  // The x value has nine significant digits, one more than a state line keeps: it prints as
  // 0.12345679. Tests that compare positions exactly should therefore use state 0, whose 0.25 and
  // 0.75 print in full.
  ASSERT_EQ(model.AddState(MakeState("O", "A[4]*(V-A[5])", 0.123456789, 0.5)), 2);
  ASSERT_TRUE(model.SetRate(0, 1, "w[0]", false, true));
  ASSERT_TRUE(model.SetRate(1, 0, "w[1]", false, true));
  // A pair of opposite transitions shares its fast flag but not its active flag, so 1 to 2 and 2
  // to 1 are both fast while only the second is inactive. The rate 2 to 0 is set last but prints
  // before 2 to 1, because rates print by start state and then by end state.
  ASSERT_TRUE(model.SetRate(1, 2, "A[6]", true, true));
  ASSERT_TRUE(model.SetRate(2, 1, "A[7]", true, false));
  ASSERT_TRUE(model.SetRate(2, 0, "1e-3", false, false));
  // The values cover the number formats of a parameter line: whole numbers, a fraction, negative
  // values, one that needs an exponent and one with nine digits.
  const double values[] = {100, 25, 0.5, -40, 1.5e-5, 60, 2000, 300, -1, 123456.789};
  for (std::size_t i = 0; i < std::size(values); ++i) model.Parameters()[i] = values[i];
  // Index 35 is the last parameter the text carries, so this value must appear in the final
  // printed line.
  model.Parameters()[35] = 7.25;
  model.Parameters()[36] = 99.0;  // beyond the text
}

class ModelTextTest : public ::testing::Test {
 protected:
  ModelTextResult Apply(const Lines& lines) { return ModelText::ApplyModelText(model, lines); }
  // Applies lines that should fail at `line` with `message` and leave the model untouched.
  void ExpectFailure(const Lines& lines, int line, const std::string& message) {
    // The print taken here is the snapshot of the model. It covers the structure and parameters 0
    // to 35; a parameter from 36 on would need a check of its own.
    const Lines before = ModelText::PrintModelText(model);
    const ModelTextResult result = Apply(lines);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorLine, line);
    // An empty expected message is compared as strictly as the others: the line is refused without
    // an explanation.
    EXPECT_EQ(result.message, message);
    EXPECT_EQ(ModelText::PrintModelText(model), before);
  }

  // The host must stay declared before the model, because members are built in order of
  // declaration and the model is constructed from the host.
  FakeHost host;
  Model model{host};
};

TEST_F(ModelTextTest, PrintsEverySection) {
  FillModel(model);
  const Lines expected = {
      "TRANSPORTER-GATING CURRENT FUNCTION:P[1]*R[1][0] ' gating",
      "FUNCTIONS:",
      "FUNC[0]=EXP(X/A[3])",
      "FUNC[1]=FUNC[0](X)*2",
      "VARIABLES:",
      "w[0]=A[0]*EXP(V/A[1])",
      "w[1]=w[0]*FUNC[1](V)",
      "STATES:",
      "#0;C1; i=0; sigma =0.1*A[2]; initprob =0.5; x = 0.25; y = 0.75",
      "#1;C 2; i=0; sigma =0.1*A[2]; initprob =0.5; x = 1.; y = 0.",
      "#2;O; i=A[4]*(V-A[5]); sigma =0.1*A[2]; initprob =0.5; x = 0.12345679; y = 0.5",
      "RATES:",
      "FROM 0 TO 1:w[0]",
      "FROM 1 TO 0:w[1]",
      "FROM 1 TO 2 (FAST EQUILIBRIUM) :A[6]",
      "FROM 2 TO 0 (NOT ACTIVE) :1e-3",
      "FROM 2 TO 1 (FAST EQUILIBRIUM)  (NOT ACTIVE) :A[7]",
      "PARAMETERS:",
  };
  const Lines printed = ModelText::PrintModelText(model);
  // The 18 lines above are followed by one line for each of the parameters 0 to 35, including
  // those still at zero, which makes 54 lines.
  ASSERT_EQ(printed.size(), expected.size() + 36);
  EXPECT_EQ(Lines(printed.begin(), printed.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // Whole numbers keep a trailing point, as with the state positions "1." and "0." above.
  EXPECT_EQ(printed[expected.size()], "a[0]=100.");
  // The exponent is written with three digits, whatever the platform's own number formatting would
  // give.
  EXPECT_EQ(printed[expected.size() + 4], "a[4]=1.5e-005");
  // Parameters keep more digits than state positions: all nine digits of this value are printed.
  EXPECT_EQ(printed[expected.size() + 9], "a[9]=123456.789");
  EXPECT_EQ(printed.back(), "a[35]=7.25");
}

TEST_F(ModelTextTest, PrintThenApplyReproducesTheModel) {
  FillModel(model);
  const Lines printed = ModelText::PrintModelText(model);
  FakeHost otherHost;
  Model copy(otherHost);
  // A marker in the first parameter the text does not carry. It differs from the 99.0 in the
  // source model, so a copied value and a cleared value would both be noticed.
  copy.Parameters()[36] = -5.0;
  const ModelTextResult result = ModelText::ApplyModelText(copy, printed);
  ASSERT_TRUE(result.success) << result.errorLine << ": " << result.message;
  EXPECT_EQ(ModelText::PrintModelText(copy), printed);
  EXPECT_EQ(copy.NumberOfStates(), 3);
  EXPECT_EQ(copy.StateAt(1).label, "C 2");
  EXPECT_EQ(copy.StateAt(0).x, 0.25);
  // Both flags of 2 to 1 must come back from a line that carries two remarks in parentheses.
  EXPECT_TRUE(copy.GetRate(2, 1)->fast);
  EXPECT_FALSE(copy.GetRate(2, 1)->active);
  EXPECT_EQ(copy.CurrentFunction().text, "P[1]*R[1][0] ' gating");
  EXPECT_FALSE(copy.AutomaticCurrent());
  // Exact comparison is intended: the printed digits must be enough to read back the same double
  // for these values.
  for (int k = 0; k < Model::kTextParameterCount; ++k) EXPECT_EQ(copy.Parameters()[k], model.Parameters()[k]) << k;
  EXPECT_EQ(copy.Parameters()[36], -5.0);  // beyond the text: untouched
  EXPECT_TRUE(copy.IsReady());
  // Applying text adds formulas one at a time, and none of the intermediate states of the model
  // may reach the host as a report.
  EXPECT_TRUE(otherHost.Reports().empty());
  EXPECT_FALSE(copy.ApplyingText());
}

TEST_F(ModelTextTest, AutomaticCurrentFunctionSurvivesTheRoundTrip) {
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
  const Lines printed = ModelText::PrintModelText(model);
  // The automatic mode has no text line of its own. It travels as the formula text AUTO, and
  // applying that text has to switch the mode on again.
  EXPECT_EQ(printed[0], "TRANSPORTER-GATING CURRENT FUNCTION:AUTO");
  FakeHost otherHost;
  Model copy(otherHost);
  ASSERT_TRUE(ModelText::ApplyModelText(copy, printed).success);
  EXPECT_TRUE(copy.AutomaticCurrent());
  EXPECT_EQ(copy.CurrentFunction().text, "AUTO");
}

TEST_F(ModelTextTest, ReapplyingReplacesTheStructure) {
  FillModel(model);
  const Lines printed = ModelText::PrintModelText(model);
  ASSERT_TRUE(Apply(printed).success);
  // The second pass starts from a model that already holds the same functions, variables, states
  // and rates. They must be replaced rather than added to, or the indexes in the text would no
  // longer match.
  ASSERT_TRUE(Apply(printed).success);
  EXPECT_EQ(ModelText::PrintModelText(model), printed);
  EXPECT_EQ(model.Parameters()[36], 99.0);

  // Sections left out of a text are emptied, not kept: this one names only a state, so the
  // functions, variables and rates of the larger model have to disappear.
  ASSERT_TRUE(Apply({"STATES:", "#0;A;i=0;sigma=0;initprob=1;x=0.1;y=0.2"}).success);
  EXPECT_EQ(model.NumberOfStates(), 1);
  EXPECT_EQ(model.NumberOfFunctions(), 0);
  EXPECT_EQ(model.NumberOfVariables(), 0);
  EXPECT_FALSE(model.GetRate(0, 1));
  EXPECT_EQ(model.StateAt(0).x, 0.1);
  EXPECT_EQ(model.StateAt(0).y, 0.2);
  // No header: the current function stays as it was, compiled again.
  EXPECT_EQ(model.CurrentFunction().text, "P[1]*R[1][0] ' gating");
  // The formula refers to state 1, which no longer exists in this model of one state. The tree is
  // still there because parsing does not depend on whether the references can be resolved.
  EXPECT_TRUE(model.CurrentFunction().HasTree());
}

TEST_F(ModelTextTest, SectionsAndHeaders) {
  // A text without content is accepted, and so is one made of blanks, tabs and line ends only.
  EXPECT_TRUE(Apply({}).success);
  EXPECT_TRUE(Apply({"", "   ", "\t\r"}).success);

  // Sections may be skipped as long as the order is kept, and a header may stand without any lines
  // below it.
  ASSERT_TRUE(Apply({"RATES:", "PARAMETERS:"}).success);
  EXPECT_EQ(model.NumberOfStates(), 0);

  // A first line without a header starts with the functions.
  ASSERT_TRUE(Apply({"functions:", "func[0]=X*2", "Variables:", "W[0]=FUNC[0](V)"}).success);
  EXPECT_EQ(model.NumberOfFunctions(), 1);
  EXPECT_EQ(model.Variable(0).text, "FUNC[0](V)");

  // A second spelling of the header is accepted, and blanks around the formula are dropped. The
  // state line ends after the initial probability, so its position falls back to 0.5 and 0.5.
  ASSERT_TRUE(Apply({"special current function:  A[0]*P[0]  ", "STATES:", "#0;C;i=0;sigma=0;initprob=.5"}).success);
  EXPECT_EQ(model.CurrentFunction().text, "A[0]*P[0]");
  EXPECT_EQ(model.StateAt(0).x, 0.5);
  EXPECT_EQ(model.StateAt(0).y, 0.5);

  // A header with nothing after it differs from no header at all: it replaces the formula set just
  // before with an empty one, which has no tree.
  ASSERT_TRUE(Apply({"TRANSPORTER-GATING CURRENT FUNCTION:   "}).success);
  EXPECT_EQ(model.CurrentFunction().text, "");
  EXPECT_FALSE(model.CurrentFunction().HasTree());

  // Blank lines anywhere, and a line end left on each line, are accepted.
  Lines printed;
  {
    // The source model and its host live only inside this block. The text that remains is plain
    // strings and must not depend on them.
    FakeHost otherHost;
    Model source(otherHost);
    FillModel(source);
    printed = ModelText::PrintModelText(source);
  }
  Lines spaced;
  for (const std::string& line : printed) {
    // Each line keeps a carriage return, as when a file with two-character line ends is split at
    // the line feed. An empty line follows each one, so section changes are met with blanks around
    // them.
    spaced.push_back(line + "\r");
    spaced.push_back("");
  }
  const ModelTextResult result = Apply(spaced);
  ASSERT_TRUE(result.success) << result.errorLine << ": " << result.message;
  EXPECT_EQ(ModelText::PrintModelText(model), printed);
}

TEST_F(ModelTextTest, StateLineLengths) {
  ASSERT_TRUE(Apply({"STATES:", "#0;C;i=0;sigma=0;initprob=.5"}).success);  // 28 characters
  EXPECT_EQ(model.StateAt(0).initialProbability.text, ".5");

  // One character less, 27 in all, gets past the first length check but leaves too little for the
  // initial probability. At 26 characters, in the next case, the line is refused with an empty
  // message.
  ExpectFailure({"STATES:", "#0;C;i=0;sigma=0;initprob=1"}, 1,
                "E state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  ExpectFailure({"STATES:", "#0;C;i=0;sigma=0;initpro=1"}, 1, "");
  // This line has the accepted length, so the index check decides. Indexes must count up from 0
  // without gaps.
  ExpectFailure({"STATES:", "#1;C;i=0;sigma=0;initprob=.5"}, 1, "Bad state index. Expected: 0");
}

TEST_F(ModelTextTest, StateLineMessages) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"0;C;i=0;sigma=0;initprob=0.5", "State must begin with '#'"},
      {"#;0C;i=0;sigma=0;initprob=0.5", "Could not find ';'"},
      {"#0C,i=0,sigma=0,initprob=0.5,", "Could not find ';'"},
      {"#0;;C;i=0;sigma=0;initprob=0.5", "Could not find ';' after state index"},
      {"#0;CCCCCCCCCCCC;i=0;sigma=0;", "A: state string too short must be at least '#.;i=.;sigma=.'"},
      {"#0;C;j=0;sigma=0;initprob=0.5", "Missing token 'i' in state string"},
      {"#0;C;i:0;sigma=0;initprob=0.5", "Missing token '=' in state string"},
      {"#0;C;i=;0;sigma=0;initprob=0.5", "Could not find ';' after 'i='"},
      {"#0;C;i=0000000000;sigma=0;ini", "B state string too short must be at least '#.;i=.;sigma=.;initprob=.'"},
      {"#0;C;i=0;sigmo=0;initprob=0.5", "Missing token 'sigma' in state string"},
      {"#0;C;i=00;sigma=0;initprob=", "C state string too short must be at least '#.;i=.;sigma=.;initprob=.'"},
      {"#0;C;i=0;sigma:0;initprob=0.5", "Missing token 'sigma=' in state string"},
      {"#0;C;i=0;sigma=  0;initprob", "D state string too short must be at least '#.;i=.;sigma=.;initprob=.'"},
      {"#0;C;i=0;sigma=;0;initprob=0.5", "Could not find ';' after 'i='"},
      {"#0;C;i=0;sigma=0;inotprob=0.5", "Missing token 'initprob' in state string"},
      {"#0;C;i=0;sigma=0;initprob   =", "F state string too short must be at least '#.;i=.;sigma=.;initprob=.'"},
      {"#0;C;i=0;sigma=0;initprob:0.5", "Missing token 'initprob=' in state string"},
      {"#0;C;i=FOO(1);sigma=0;initprob=0.5", "Could not add state to model"},
      {"#0;C;i=0;sigma=0;initprob=0.5;x=2", "Could not add state to model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ExpectFailure({"STATES:", c.line}, 1, c.message);
  }
  // The last two cases are refused by the model rather than by the line parser: FOO is no known
  // function, and x=2 lies outside 0 to 1. Even then the error comes back only through the result.
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(ModelTextTest, StateCoordinates) {
  // The four states try blanks and capitals, x alone, y before x, and an unknown name after x. A
  // coordinate that is not read keeps its default of 0.5 and is no error.
  ASSERT_TRUE(
      Apply({"STATES:", "#0;C;i=0;sigma=0;initprob=0.5; X = 0.3 ; Y = 0.9 ", "#1;D;i=0;sigma=0;initprob=0.5;x=0.3",
             "#2;E;i=0;sigma=0;initprob=0.5;y=0.1;x=0.2", "#3;F;i=0;sigma=0;initprob=0.5;x=0.4;z=0.1"})
          .success);
  EXPECT_EQ(model.StateAt(0).x, 0.3);
  EXPECT_EQ(model.StateAt(0).y, 0.9);
  EXPECT_EQ(model.StateAt(1).x, 0.3);
  EXPECT_EQ(model.StateAt(1).y, 0.5);
  EXPECT_EQ(model.StateAt(2).x, 0.5);  // nothing is read unless x comes first
  EXPECT_EQ(model.StateAt(2).y, 0.5);
  EXPECT_EQ(model.StateAt(3).x, 0.4);
  EXPECT_EQ(model.StateAt(3).y, 0.5);
}

// Ends with the rates header, so a line appended to it is read as a rate and has index 4. Two
// states allow just the transitions 0 to 1 and 1 to 0.
const Lines kTwoStates = {"STATES:", "#0;C;i=0;sigma=0;initprob=0.5", "#1;O;i=0;sigma=0;initprob=0.5", "RATES:"};

Lines WithLine(const Lines& prefix, const std::string& line) {
  // Works on a copy, so the shared prefix stays the same for the following cases.
  Lines lines = prefix;
  lines.push_back(line);
  return lines;
}

TEST_F(ModelTextTest, RateLineFlags) {
  // The two remarks are accepted in either order; printing puts the fast one first.
  ASSERT_TRUE(Apply(WithLine(kTwoStates, "FROM 0 TO 1 (NOT ACTIVE) (FAST EQUILIBRIUM) :A[0]")).success);
  ASSERT_TRUE(model.GetRate(0, 1));
  EXPECT_TRUE(model.GetRate(0, 1)->fast);
  EXPECT_FALSE(model.GetRate(0, 1)->active);
  EXPECT_EQ(model.GetRate(0, 1)->text, "A[0]");

  // No blank is needed before the parenthesis. Outer blanks of the formula are dropped, while its
  // inner blanks and its case are kept as typed.
  ASSERT_TRUE(Apply(WithLine(kTwoStates, "from 1 to 0(fast equilibrium):  a[1] * 2 ")).success);
  EXPECT_TRUE(model.GetRate(1, 0)->fast);
  EXPECT_TRUE(model.GetRate(1, 0)->active);
  EXPECT_EQ(model.GetRate(1, 0)->text, "a[1] * 2");
  // The new text replaced the rate 0 to 1, so 1 to 0 is the only transition left. One active
  // direction is enough to connect two states.
  EXPECT_TRUE(model.IsReady());
}

TEST_F(ModelTextTest, RateLineMessages) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Wording is compared to the last character: two messages about a missing ':' differ only by a
  // trailing blank, depending on where the parser notices it. The parentheses case with the colon
  // inside shows that ')' has to come before the ':'.
  const Case cases[] = {
      {"FROM 0 TO1", "rate string to short. Minimum 'FROM.TO.:.'"},
      {"TO 1 FROM 0:A[0]", "Rate string does not start with 'FROM'"},
      {"PARAMETERS: 1", "Rate string does not start with 'FROM'"},
      {"FROMTO 1:A[0]12", "Token 'TO' not found in rate string "},
      {"FROM 0 T0 1:A[0]", "Token 'TO' not found in rate string "},
      {"FROM -1 TO 1:A[0]", "first index in rate string <0"},
      {"FROM 2 TO 1:A[0]", "first index in rate string >= NS"},
      {"FROM 0 TO 1 A[0]", "Token ':' not found in rate string"},
      {"FROM 0 TO 1 (NOT ACTIVE:A[0])", "Token ')' after ':' in rate string"},
      {"FROM 0 TO 1 (NOT ACTIVE :A[0", "Token ')' not found in rate string"},
      {"FROM 0 TO 1 (SLOW):A[0]", "Bad rate string"},
      {"FROM 0 TO 1 (NOT ACTIVE)(fast):A[0]", "Bad rate string"},
      {"FROM 0 TO 1 ( NOT ACTIVE):A[0]", "Bad rate string"},
      {"FROM 0 TO(NOT ACTIVE):A[0]", "Token ':' not found in rate string "},
      {"FROM 0 TO -1:A[0]", "second index in rate string <0"},
      {"FROM 0 TO 2:A[0]", "second index in rate string >= NS"},
      {"FROM 0 TO 0:1", "second index = first index in rate string"},
      {"FROM 0 TO 1:    ", "rate string too short"},
      {"FROM 0 TO 1:FOO(1)", "Could not add rate to model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ExpectFailure(WithLine(kTwoStates, c.line), 4, c.message);
  }
  // The first rate is accepted at index 4 and the repeat is refused at index 5, although its flags
  // and formula differ. The accepted one must not remain in the model either.
  Lines twice = WithLine(kTwoStates, "FROM 0 TO 1:A[0]");
  twice.push_back("FROM 0 TO 1 (FAST EQUILIBRIUM):A[1]");
  ExpectFailure(twice, 5, "this transition has already been defined");
}

TEST_F(ModelTextTest, RatesHeaderIsRequiredBeyondTheStates) {
  // The error is reported at "PARAMETERS:", index 2, where the parser expected the rates header.
  // An empty rates section, as below, satisfies it.
  ExpectFailure({"STATES:", "#0;C;i=0;sigma=0;initprob=0.5", "PARAMETERS:", "A[0]=1"}, 2,
                "Missing 'RATES:' before this line");
  ASSERT_TRUE(Apply({"STATES:", "#0;C;i=0;sigma=0;initprob=0.5", "RATES:"}).success);
}

TEST_F(ModelTextTest, FunctionAndVariableLineMessages) {
  struct Case {
    Lines lines;
    int line;
    const char* message;
  };
  // A function or variable must carry the next free index, so both a gap and a repeat are refused.
  // After "w[0]=1" only w[1] is accepted, which is why "w[2]=12" fails with 1 as the expected
  // index.
  const Case cases[] = {
      {{"FUNCTIONS:", "FUNC[0]="}, 1, "Function string to short: must be at least FUNC[.]="},
      {{"FUNCTIONS:", "FUNK[0]=X*2"}, 1, "Function string must begin with 'FUNC['"},
      {{"FUNCTIONS:", "VARIABLE:w[0]=1"}, 1, "Function string must begin with 'FUNC['"},
      {{"FUNCTIONS:", "FUNC[]=X*2"}, 1, "not found ']' in function string"},
      {{"FUNCTIONS:", "FUNC[0=X*2"}, 1, "not found ']' in function string"},
      {{"FUNCTIONS:", "FUNC[1]=X*2"}, 1, "Wrong index in function declaraton: must be incremental!"},
      {{"FUNCTIONS:", "FUNC[0]=X", "FUNC[0]=X"}, 2, "Wrong index in function declaraton: must be incremental!"},
      {{"FUNCTIONS:", "FUNC[0] X*2"}, 1, "not found '=' in function string"},
      {{"FUNCTIONS:", "FUNC[0]=FOO(1)"}, 1, "Error adding function string to model"},
      {{"VARIABLES:", "w[0]="}, 1, "String too short: must be at least w[.]="},
      {{"VARIABLES:", "v[0]=12"}, 1, "Variable must begin with 'w['"},
      {{"VARIABLES:", "w[]=12"}, 1, "not found ]"},
      {{"VARIABLES:", "w[1]=12"}, 1, "bad index invariable: expected: 0"},
      {{"VARIABLES:", "w[0]=1", "w[2]=12"}, 2, "bad index invariable: expected: 1"},
      {{"VARIABLES:", "w[0] 12"}, 1, "Could not find '='"},
      {{"VARIABLES:", "w[0]=FOO(1)"}, 1, "Error adding variable to model"},
      {{"FOO:"}, 0, ""},
      {{"TRANSPORTER-GATING CURRENT FUNCTION:FOO(1)"}, 0, "Error assigning gating current current func"},
  };
  for (const Case& c : cases) {
    // The error line doubles as the index of the faulty line in the case's own list, so it must
    // stay below the size of that list.
    SCOPED_TRACE(c.lines[static_cast<std::size_t>(c.line)]);
    ExpectFailure(c.lines, c.line, c.message);
  }
  // Model messages stay silent while a text is applied.
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(ModelTextTest, ParameterLines) {
  const Lines prefix = {"RATES:", "PARAMETERS:"};
  // Blanks inside the brackets are allowed, and text after the number is ignored, so "7 mV" reads
  // as 7.
  ASSERT_TRUE(Apply({"RATES:", "PARAMETERS:", "A[0]=1.5", "a[35]= -2e3", "A[ 3 ]=7 mV"}).success);
  EXPECT_EQ(model.Parameters()[0], 1.5);
  EXPECT_EQ(model.Parameters()[35], -2000.0);
  EXPECT_EQ(model.Parameters()[3], 7.0);

  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"A[0]=", "parameter string to short. Minimum 'A[0]=0'"},
      {"B[0]=1", "parameter string does not start with 'A['"},
      {"A[]=12", "Token ']' not found in parameter string "},
      {"A[0=12", "Token ']' not found in parameter string "},
      {"A[-1]=1", "index in parameter string <0"},
      {"A[36]=1", "index in parameter string > 35"},
      {"A[0]:12", "Token '=' not found in parameter string "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The prefix fills indexes 0 and 1, so the parameter line is at index 2.
    ExpectFailure(WithLine(prefix, c.line), 2, c.message);
  }
}

TEST_F(ModelTextTest, AFaultyLineAnywhereLeavesTheModelUntouched) {
  FillModel(model);
  model.Parameters()[3] = 1234.5;
  // Drops whatever was reported while the model was being built, so the alert check at the end
  // concerns only the applied texts.
  host.ClearReports();
  const Lines printed = ModelText::PrintModelText(model);
  // One line at a time is spoilt, over all 54 lines. The rest of the text repeats the model's own
  // values, which would hide a partly applied text, so lines setting parameters to 0 are appended
  // to reveal any reading beyond the fault.
  for (std::size_t i = 0; i < printed.size(); ++i) {
    Lines lines = printed;
    lines[i] = "#junk";
    for (std::size_t k = 0; k < Model::kTextParameterCount; ++k) lines.push_back("a[" + std::to_string(k) + "]=0");
    SCOPED_TRACE(i);
    const ModelTextResult result = Apply(lines);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorLine, static_cast<int>(i));
    EXPECT_EQ(ModelText::PrintModelText(model), printed);
    // The model also remembers the message of the failed text, and it must be the same one the
    // result carries.
    EXPECT_EQ(model.LastTextError(), result.message);
  }
  EXPECT_TRUE(model.IsReady());
  EXPECT_EQ(model.Parameters()[3], 1234.5);
  EXPECT_TRUE(host.Alerts().empty());
}

// Formulas that give no usable number at any voltage (1/0, EXP(1000), 1e308*1e308, a negative rate), initial
// probabilities that are not a number, negative or all 0: the text fails at the line that holds them, and the
// model stays as it was. Formulas that are unusable at some voltages only are left to the simulation.
TEST_F(ModelTextTest, UnusableValuesFailTheTextAtTheirLine) {
  // Builds a text whose three varying parts sit at fixed indexes: the initial probability at 4,
  // the current at 5 and the rate at 7. The variable w[1] is infinite in every one of these texts,
  // so a bad variable alone is no error as long as the formulas using it are not affected.
  const auto text = [](const std::string& current, const std::string& rate, const std::string& initial) {
    return Lines{"VARIABLES:",
                 "w[0]=1000*EXP(V/25)",
                 "w[1]=1/0",
                 "STATES:",
                 "#0;C; i=0; sigma =0; initprob =" + initial + "; x = 0.2; y = 0.5",
                 "#1;O; i=" + current + "; sigma =0; initprob =0; x = 0.8; y = 0.5",
                 "RATES:",
                 "FROM 0 TO 1:" + rate,
                 "FROM 1 TO 0:100",
                 "PARAMETERS:",
                 "a[0]=-3"};
  };
  // Gives the model a content first, so the failing cases below have something they could damage.
  ASSERT_TRUE(Apply(text("1", "w[0]", "1")).success);
  const std::string prefix = "Not a usable value at any voltage from -120 to 80 mV: ";
  struct Case {
    std::string current, rate, initial;
    int line;
    std::string message;  // empty: the text applies
  };
  // The "A[0]" case shows that values are checked once the whole text is read: a[0]=-3 stands
  // below the rate, yet the error points to the rate's line. For "w[1]*0" infinity times 0 gives
  // nan, and the message also names the variable it came from. With "0" both states have
  // probability 0, and the first state's line is reported.
  const Case cases[] = {
      {"1", "1/0", "1", 7, prefix + "the rate FROM 0 TO 1 \"1/0\" gives inf"},
      {"1", "-100", "1", 7, prefix + "the rate FROM 0 TO 1 \"-100\" gives -100"},
      {"1", "A[0]", "1", 7, prefix + "the rate FROM 0 TO 1 \"A[0]\" gives -3"},
      {"1", "w[1]*0", "1", 7,
       prefix + "the rate FROM 0 TO 1 \"w[1]*0\" gives nan, where the variable w[1] \"1/0\" gives inf"},
      {"EXP(1000)", "100", "1", 5, prefix + "the current of state #1 O \"EXP(1000)\" gives inf"},
      {"1e308*1e308", "100", "1", 5, prefix + "the current of state #1 O \"1e308*1e308\" gives inf"},
      {"1", "100", "0/0", 4, prefix + "the initial probability of state #0 C \"0/0\" gives nan"},
      {"1", "100", "-0.5", 4, prefix + "the initial probability of state #0 C \"-0.5\" gives -0.5"},
      {"1", "100", "0", 4, "Every initial probability is 0: at least one state must have a positive one"},
      {"1", "w[0]", "1", 0, ""},      // usable everywhere
      {"1", "V", "1", 0, ""},         // negative below 0 mV only: the simulation stops if it goes there
      {"1/V", "100", "1", 0, ""},     // infinite at 0 mV only
      {"LOG(V)", "100", "1", 0, ""},  // not a number below 0 mV only
  };
  for (const Case& c : cases) {
    const Lines lines = text(c.current, c.rate, c.initial);
    if (c.message.empty()) {
      // Accepted texts go into a separate model, so the shared one keeps its content for later
      // failing cases. It uses the same host, so the alert check below covers it too.
      Model accepting(host);
      EXPECT_TRUE(ModelText::ApplyModelText(accepting, lines).success)
          << c.current << " " << c.rate << " " << c.initial;
    } else {
      ExpectFailure(lines, c.line, c.message);
    }
  }
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(ModelTextTest, ApplyingAnInvalidModelStaysSilent) {
  // W[3] and P[7] refer to things that do not exist, yet the text is accepted: references are a
  // matter of validity, not of syntax. Adding such a variable outside a text would raise an alert.
  ASSERT_TRUE(Apply({"VARIABLES:", "w[0]=W[3]", "STATES:", "#0;C;i=W[0];sigma=0;initprob=P[7]", "RATES:"}).success);
  EXPECT_FALSE(model.IsValid());
  EXPECT_TRUE(host.Alerts().empty());
  // The mark that silences the model must be taken back, or later edits would stay silent as well.
  EXPECT_FALSE(model.ApplyingText());
}

}  // namespace
