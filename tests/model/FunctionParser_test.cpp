/*
 * Checks how formula text becomes a tree, what the parser refuses, and how indices inside the text
 * are renumbered. The fixture's Value walks the parsed tree, passes that tree to a Formula and
 * compares the two results, so one expected number covers both ways of evaluating. Refusals show
 * up as an empty tree, in some cases with a reason in the parser's LastMessage or an alert on the
 * host. The FormulaIndexText tests need neither host nor tree, as they work on strings directly.
 */
#include "model/FunctionParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "FormulaVectors.h"
#include "model/ExpressionTrees.h"
#include "model/Formula.h"

namespace {

using Kind = ExpressionNode::Kind;

std::string Repeat(const std::string& piece, int count, const std::string& separator) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? separator : "") + piece;
  return text;
}

class FunctionParserTest : public ::testing::Test {
 protected:
  ExpressionTree Parse(const std::string& text) { return FunctionParser(host).Parse(text); }
  // The tree walk's value, checked against the compiled program of the same formula.
  std::optional<double> Value(const std::string& text, double x = 0.0) {
    ExpressionTree tree = Parse(text);
    if (!tree) return std::nullopt;
    // The walk has to come before SetTree, which takes the tree away.
    const double walked = ExpressionTrees::Evaluate(tree.get(), vectors.Context(x));
    Formula formula(text);
    formula.SetTree(std::move(tree));
    ExpectSameValue(formula.Evaluate(vectors.Context(x)), walked, text);
    return walked;
  }
  static void ExpectSameValue(double a, double b, const std::string& text) {
    // NaN compares unequal even to itself, so it needs its own branch; the sign check in the other
    // branch tells -0 from 0, which == does not.
    if (std::isnan(a) || std::isnan(b)) {
      EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << text;
    } else {
      EXPECT_EQ(a, b) << text;
      EXPECT_EQ(std::signbit(a), std::signbit(b)) << text;
    }
  }
  FakeHost host;
  FormulaVectors vectors;
};

// Several odd texts are accepted: a + without a right operand is dropped, 1.5.2 reads as 1.5, and
// 2 3 becomes 23 because blanks vanish, while a tab is an error. C, V, T and X all stand for x, so
// V*T*X at 2 is 8. A[7.9] drops the fraction, which makes both terms of its sum 17.
TEST_F(FunctionParserTest, FormulaTable) {
  struct Case {
    const char* text;
    double x;
    std::optional<double> expected;  // nullopt: the text does not parse
  };
  // Powers group from the left, so 2^3^2 is 8^2 = 64, and a minus sign binds tighter than ^, so
  // -2^2 is (-2)^2 = 4. An exponent takes a minus but no plus: 1E-3 parses and 1E+3 does not.
  const Case cases[] = {
      {"A[0] * 2 ' comment", 0, 20.0},
      {"2^3^2", 0, 64.0},
      {"6/2*3", 0, 9.0},
      {"1+2-3", 0, 0.0},
      {"2*3+4*5", 0, 26.0},
      {"2+3*4^2/8", 0, 8.0},
      {"8/2/2", 0, 2.0},
      {"10-2-3", 0, 5.0},
      {"2-3*4", 0, -10.0},
      {"-2^2", 0, 4.0},
      {"-X^2", 3, 9.0},
      {"-(2)^2", 0, 4.0},
      {"2*-3", 0, -6.0},
      {"2^-1", 0, 0.5},
      {"2--3", 0, 5.0},
      {"--X", 4, 4.0},
      {"-.5", 0, -0.5},
      {"-", 0, std::nullopt},
      {"2*-", 0, std::nullopt},
      {"1E-3", 0, 0.001},
      {"1e3", 0, 1000.0},
      {"2.5E2", 0, 250.0},
      {"1E+3", 0, std::nullopt},
      {"1E", 0, std::nullopt},
      {"1E2E3", 0, std::nullopt},
      {"1.5.2", 0, 1.5},
      {".5", 0, 0.5},
      {"2+", 0, 2.0},
      {"2+()", 0, 2.0},
      {"()", 0, std::nullopt},
      {"(1+2)*3", 0, 9.0},
      {"((2))", 0, 2.0},
      {"(1+2", 0, std::nullopt},
      {"1+2)", 0, std::nullopt},
      {"COS(0)", 0, 1.0},
      {"C", 7, 7.0},
      {"C+1", 7, 8.0},
      {"V*T*X", 2, 8.0},
      {"CX", 0, std::nullopt},
      {"TAN(X)", 0, std::nullopt},
      {"PI", 0, std::nullopt},
      {"FOO(1)", 0, std::nullopt},
      {"SIN()", 0, std::nullopt},
      {"]", 0, std::nullopt},
      {"2 3", 0, 23.0},
      {"2\t+3", 0, std::nullopt},
      {"W[2]", 0, 102.0},
      {"P[3]", 0, 0.4},
      {"R[1][12]", 0, 112.0},
      {"A[ 7]+A[7.9]", 0, 34.0},
      {"", 0, std::nullopt},
      {"' only a comment", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> value = Value(c.text, c.x);
    if (!c.expected) {
      EXPECT_FALSE(value.has_value()) << c.text;
    } else {
      ASSERT_TRUE(value.has_value()) << c.text;
      EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text;
    }
  }
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(FunctionParserTest, CaseIsFoldedAndBlanksDroppedBeforeParsing) {
  const ExpressionTree lower = Parse("exp(-v/25)");
  const ExpressionTree upper = Parse("EXP ( - V / 25 )");
  ASSERT_TRUE(lower && upper);
  EXPECT_TRUE(SameTree(lower.get(), upper.get()));
  EXPECT_EQ(lower->kind, Kind::UnaryCall);
  // -V/25 groups as (-V)/25. Negating the quotient would give the same value, so the shape is
  // checked instead.
  EXPECT_EQ(lower->left->kind, Kind::BinaryOp);
  EXPECT_EQ(lower->left->left->kind, Kind::UnaryCall);  // negation of V only
}

TEST_F(FunctionParserTest, BuiltInFunctions) {
  struct Case {
    const char* text;
    double x;
    double expected;
  };
  const Case cases[] = {
      {"STEP(X)", 0.0, 1.0},
      {"STEP(X)", -1e-300, 0.0},
      {"STEP(X)", 2.0, 1.0},
      {"EXP(X)", 1.0, std::exp(1.0)},
      {"EXP10(X)", 2.0, 100.0},
      {"SIN(X)", 0.5, std::sin(0.5)},
      {"COS(X)", 0.5, std::sin(1.570796326794897 - 0.5)},
      {"INV(X)", 4.0, 0.25},
      {"SQRT(X)", 9.0, 3.0},
      {"LOG(X)", std::exp(2.0), 2.0},
      {"LOG10(X)", 1000.0, 3.0},
      {"FABS(X)", -2.5, 2.5},
      {"sqrt(fabs(x)+7)", -2.0, 3.0},
  };
  for (const Case& c : cases) {
    const std::optional<double> value = Value(c.text, c.x);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.expected) << c.text << " at " << c.x;
  }
  // NaN is not below zero, and STEP yields 0 just for arguments below zero.
  EXPECT_EQ(*Value("STEP(X)", std::nan("")), 1.0);
  EXPECT_TRUE(std::isinf(*Value("INV(X)", 0.0)));
  EXPECT_TRUE(std::isnan(*Value("LOG(X)", -1.0)));
  // A negative base with a fractional exponent gives NaN, not the cube root -2.
  EXPECT_TRUE(std::isnan(*Value("(-8)^(1/3)")));
}

TEST_F(FunctionParserTest, MessagesOfMalformedExpressions) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"AB", "not [ after A"},
      {"W1", "not [ after W"},
      {"PI", "not [ after P"},
      {"R(1)[2]", "not [ after R"},
      {"R[1](2)+1", "not [ after R[.]"},
      {"R[1]", ""},  // shorter than seven characters
      {"A[1", "not found ]"},
      {"W[1+2", "not found ]"},
      {"R[1[2345", "not found ]"},
      {"R[1][2+34", "not found ]"},
      {"FOO(1)", "bad unary func"},
      {"EXP11(1)", "bad unary func"},
      {"A", ""},
      {"Q", ""},
      {"(1", ""},
      {"1)", ""},
  };
  for (const auto& [text, message] : table) {
    // A parser of its own for each text keeps an earlier message from being read as this one's.
    FunctionParser parser(host);
    const ExpressionTree tree = parser.Parse(text);
    EXPECT_FALSE(tree) << text;
    EXPECT_EQ(parser.LastMessage(), message) << text;
  }
}

TEST_F(FunctionParserTest, TooManyOperandsAtOneLevel) {
  EXPECT_EQ(Value(Repeat("1", 198, "+")), 198.0);
  EXPECT_TRUE(host.Alerts().empty());

  EXPECT_FALSE(Value(Repeat("1", 199, "+")));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"EXPRESSION TOO COMPLICATED"});

  // Each parenthesised level counts on its own.
  host.ClearReports();
  // 300 ones in all, but no level holds more than 150.
  const std::string level = "(" + Repeat("1", 150, "+") + ")";
  EXPECT_EQ(Value(level + "+" + level), 300.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(FunctionParserTest, DeepNestingIsTooComplicatedNotAStackOverflow) {
  // Parentheses, signs and function calls each nest in their own way, so each has to be stopped
  // before the recursion runs too deep.
  for (const std::string& text :
       {std::string(100000, '(') + "1" + std::string(100000, ')'), std::string(100000, '-') + "X",
        Repeat("EXP(", 5000, "") + "1" + std::string(5000, ')')}) {
    host.ClearReports();
    EXPECT_FALSE(Parse(text));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{"EXPRESSION TOO COMPLICATED"});
  }

  // A tall tree built from many levels.
  std::string tall = "1";
  // Sums group from the left, so each round adds 60 nodes of height: about 600 after ten rounds,
  // though these parentheses nest just ten deep and a level holds 61 operands.
  for (int i = 0; i < 10; ++i) tall = "(" + tall + "+" + Repeat("1", 60, "+") + ")";
  host.ClearReports();
  EXPECT_FALSE(Parse(tall));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"EXPRESSION TOO COMPLICATED"});

  host.ClearReports();
  EXPECT_EQ(Value(std::string(50, '(') + "2" + std::string(50, ')')), 2.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(FunctionParserTest, CompiledProgramsMatchTheTreeWalk) {
  vectors.functions.emplace_back("X*A[1]-1");
  ASSERT_TRUE(vectors.functions[0].Compile(host));
  // Some texts tempt a program to simplify: V*0 is -0 at -80 and NaN at NaN, so replacing it with
  // 0 would fail the comparison in Value.
  const char* texts[] = {
      "A[0]*EXP(V/A[1])",
      "A[2]/(1+EXP(-(V-A[3])/A[4]))",
      "A[5]*(V-A[6])/(1-EXP(-(V-A[6])/A[7]))",
      "2^X^A[0]-X/3*W[1]",
      "(X-1)*(X+1)/(X-2)^2",
      "1/X-X/1-(1-X)^(X-1)",
      "-X*-X--X",
      "V*0",
      "-V*0",
      "0-V*0",
      "(V+1)-(V+1)",
      "X^-0.5+P[1]*R[2][3]",
      "FUNC[0](X*2)+FUNC[0](A[0])*FUNC[1](X)",
      "STEP(X)*SIN(X)+COS(X)/SQRT(FABS(X))+LOG(X*X)+LOG10(FABS(X)+1)+EXP10(X/10)+INV(X)",
      "((((X*X+1)*(X*X+1)+1)*(X*X+1)+1)*((X*X+1)*(X*X+1)+1))",
  };
  for (const char* text : texts)
    for (const double x : {-80.0, -1.0, -0.0, 0.0, 0.5, 2.0, 40.0, std::nan("")}) Value(text, x);

  // Too deep for the program's stack: the formula keeps to the tree walk, with the same result.
  std::string deep = "X";
  // X*X waits on the stack while the inner part is computed, so each round needs one more slot.
  for (int i = 0; i < 60; ++i) deep = "(X*X)+(" + deep + ")*X";
  EXPECT_TRUE(Value(deep, 0.999).has_value());
  // Too long for a program.
  EXPECT_EQ(Value(Repeat("(X*A[1])", 150, "+"), 2.0), 150 * 22.0);
}

TEST_F(FunctionParserTest, ReferencesOutsideTheirVectorsReadZero) {
  // Indices lie past the end of their vector or below zero; no functions exist here, so FUNC[0] is
  // outside too. The last index exceeds an int and must not wrap round to a valid one.
  for (const char* text : {"A[500]", "A[-1]", "W[1001]", "P[4]", "P[-2]", "R[4][0]", "R[0][16]", "R[-1][0]",
                           "FUNC[0](1)", "A[99999999999]"}) {
    EXPECT_EQ(Value(text), 0.0) << text;
  }
}

TEST_F(FunctionParserTest, UserFunctionsBindTheirArgument) {
  vectors.functions.emplace_back("X*X");
  vectors.functions.emplace_back("FUNC[0](X+1)*A[0]");
  vectors.functions.emplace_back("1");
  for (Formula& f : vectors.functions) ASSERT_TRUE(f.Compile(host));
  EXPECT_EQ(Value("FUNC[1](V)", 2.0), 90.0);  // (2+1)^2 * 10
  EXPECT_EQ(Value("FUNC[2](V)", 2.0), 1.0);
  // 3*3 + 1*1, with the letter case folded and the blank in the index dropped.
  EXPECT_EQ(Value("func[0](3)+FUNC[ 0](1)", 0.0), 10.0);

  const ExpressionTree call = Parse("FUNC[2](V)");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->kind, Kind::FunctionCall);
  EXPECT_EQ(call->index1, 2);
}

TEST_F(FunctionParserTest, RecursiveUserFunctionsStopAtTheCallDepth) {
  vectors.functions.emplace_back("FUNC[0](X)+1");
  ASSERT_TRUE(vectors.functions[0].Compile(host));
  // The NaN from the call limit survives each +1 on the way back; a 0 there would come out as a
  // believable number.
  EXPECT_TRUE(std::isnan(*Value("FUNC[0](1)")));
}

TEST_F(FunctionParserTest, FormulaAssignKeepsTheOldFormulaOnFailure) {
  Formula formula("X");
  ASSERT_TRUE(formula.Compile(host));
  EXPECT_FALSE(formula.Assign("FOO(1)", host));
  EXPECT_EQ(formula.text, "X");
  EXPECT_EQ(formula.Evaluate(vectors.Context(3)), 3.0);
  EXPECT_TRUE(formula.Assign("X*2", host));
  EXPECT_EQ(formula.Evaluate(vectors.Context(3)), 6.0);
}

TEST(FormulaIndexText, RemoveVariableIndex) {
  std::string text = "w[1]+w[3]";
  // Indices above the removed one drop by one; w[1] lies below it and stays.
  EXPECT_TRUE(FunctionParser::RemoveVariableIndex(text, 2));
  EXPECT_EQ(text, "w[1]+w[2]");

  text = "w[1]+w[2]*W[5]";
  // The text uses the removed index itself, so nothing is changed, not even W[5].
  EXPECT_FALSE(FunctionParser::RemoveVariableIndex(text, 2));
  EXPECT_EQ(text, "w[1]+w[2]*W[5]");

  text = "EXP(W[4]/A[4])+p[4]";
  EXPECT_TRUE(FunctionParser::RemoveVariableIndex(text, 0));
  EXPECT_EQ(text, "EXP(W[3]/A[4])+p[4]");
}

TEST(FormulaIndexText, InsertVariableIndex) {
  std::string text = "w[0]+w[4]";
  FunctionParser::InsertVariableIndex(text, 1);
  EXPECT_EQ(text, "w[0]+w[5]");
  text = "w[1]*w[9]-w[10]";
  // An index equal to the inserted one moves as well, and w[9] growing to w[10] must not disturb
  // the reference after it.
  FunctionParser::InsertVariableIndex(text, 1);
  EXPECT_EQ(text, "w[2]*w[10]-w[11]");
  text = "A[1]+X";
  FunctionParser::InsertVariableIndex(text, 0);
  EXPECT_EQ(text, "A[1]+X");
  // Indices at or beyond the int range stay as written instead of overflowing.
  text = "w[2147483647]+w[99999999999]+w[3]";
  FunctionParser::InsertVariableIndex(text, 0);
  EXPECT_EQ(text, "w[2147483647]+w[99999999999]+w[4]");
}

TEST(FormulaIndexText, StateIndices) {
  std::string text = "p[0]+p[2]*p[5]";
  EXPECT_TRUE(FunctionParser::RefersToState(text, 2));
  EXPECT_TRUE(FunctionParser::RefersToState("P[2]", 2));
  EXPECT_FALSE(FunctionParser::RefersToState(text, 1));
  // No p[1] occurs, so state 1 can go: p[2] becomes p[1] and p[5] becomes p[4].
  EXPECT_TRUE(FunctionParser::RemoveStateIndex(text, 1));
  EXPECT_EQ(text, "p[0]+p[1]*p[4]");

  text = "p[0]";
  EXPECT_FALSE(FunctionParser::RemoveStateIndex(text, 0));
  EXPECT_EQ(text, "p[0]");

  // A reference closer than four characters to the end is not looked at.
  EXPECT_FALSE(FunctionParser::RefersToState("1+p[", 0));
  EXPECT_FALSE(FunctionParser::RefersToState("", 0));
}

}  // namespace
