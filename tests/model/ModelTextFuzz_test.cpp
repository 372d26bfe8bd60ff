/*
 * Feeds random, mutated and very large texts to the formula parser and the model text reader. The
 * parser test compares two ways of evaluating a tree that did parse. The model test starts from a
 * valid printed text, damages it with Mutate and checks one of two outcomes: the model prints to a
 * text that reproduces it, or it is exactly as before. Fixed seeds make a failing run repeatable
 * with the same standard library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/ExpressionTrees.h"
#include "model/Formula.h"
#include "model/FunctionParser.h"
#include "model/Model.h"
#include "model/ModelText.h"

// Random and mutated texts: no crash, no hang, and a text that fails leaves the model as it was.
namespace {

using Lines = std::vector<std::string>;

// Mostly characters that occur in keywords and formulas, so random texts get past the first
// character more often. The last two lie outside ASCII and are negative where char is signed.
const char kAlphabet[] = "0123456789.+-*/^()[]'; =:#AWPRVXTCEFUNCSIOLGQTBPwpaxyfromtoFROMTO \t\r\x80\xff";

std::string RandomText(std::mt19937& random, std::size_t maxLength) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  // The distribution includes its upper bound, and sizeof counts the terminating zero, so the last
  // real character is at sizeof - 2.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(length(random), ' ');
  // About one character in eight is an arbitrary byte, zero included; the others come from the
  // alphabet.
  for (char& c : text) c = (random() % 8 == 0) ? static_cast<char>(byte(random)) : kAlphabet[pick(random)];
  return text;
}

Lines ExampleText() {
  FakeHost host;
  Model model(host);
  ModelText::ApplyModelText(model, {"TRANSPORTER-GATING CURRENT FUNCTION:P[1]*A[3]",
                                    "FUNCTIONS:",
                                    "FUNC[0]=EXP(X/A[2])",
                                    "VARIABLES:",
                                    "w[0]=A[0]*FUNC[0](V)",
                                    "w[1]=A[1]/(1+EXP(-(V-A[3])/A[4]))",
                                    "STATES:",
                                    "#0;C;i=0;sigma=0;initprob=1;x=0.2;y=0.5",
                                    "#1;O;i=A[5]*(V-A[6]);sigma=0.1;initprob=0",
                                    "#2;I;i=0;sigma=0;initprob=0",
                                    "RATES:",
                                    "FROM 0 TO 1:w[0]",
                                    "FROM 1 TO 0:w[1]",
                                    "FROM 1 TO 2 (FAST EQUILIBRIUM) :A[7]",
                                    "FROM 2 TO 1 (FAST EQUILIBRIUM) :A[8]",
                                    "PARAMETERS:",
                                    "a[0]=100",
                                    "a[1]=200",
                                    "a[2]=25",
                                    "a[3]=-40",
                                    "a[4]=5"});
  // Returns the printed form and not the lines typed above, so mutations start from the complete
  // text that the program itself produces.
  return ModelText::PrintModelText(model);
}

// Works on a copy and applies one to four edits: replace, insert or delete characters, remove or
// duplicate a line, or fill a line with random text.
Lines Mutate(const Lines& original, std::mt19937& random) {
  Lines lines = original;
  const int edits = 1 + static_cast<int>(random() % 4);
  // Edits can remove lines, so the check for an empty list protects the remainder by lines.size()
  // below.
  for (int e = 0; e < edits && !lines.empty(); ++e) {
    std::string& line = lines[random() % lines.size()];
    switch (random() % 6) {
      case 0:
        if (!line.empty()) line[random() % line.size()] = kAlphabet[random() % (sizeof(kAlphabet) - 1)];
        break;
      case 1:
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(line.empty() ? 0 : random() % line.size()),
                    kAlphabet[random() % (sizeof(kAlphabet) - 1)]);
        break;
      case 2:
        // Asks for one to five characters; erase stops at the end of the line if fewer are left.
        if (!line.empty()) line.erase(random() % line.size(), 1 + random() % 5);
        break;
      case 3:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(random() % lines.size()));
        break;
      case 4:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(random() % lines.size()), line);
        break;
      default:
        line = RandomText(random, 40);
        break;
    }
  }
  return lines;
}

TEST(ParserFuzz, RandomTextsParseOrFailCleanly) {
  FakeHost host;
  std::mt19937 random(12345);
  // Parameters and variables share this array of ones, so its length must cover the larger count,
  // 1001.
  std::vector<double> values(1001, 1.0);
  EvaluationContext context;
  context.parameters = values.data();
  context.parameterCount = 500;
  context.variables = values.data();
  context.variableCount = 1001;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomText(random, 60);
    FunctionParser parser(host);
    const ExpressionTree tree = parser.Parse(text);
    if (tree) {
      context.x = 0.75;
      const double walked = ExpressionTrees::Evaluate(tree.get(), context);
      Formula formula(text);
      // The formula gets its own copy, because the original tree is still owned by the variable
      // above.
      formula.SetTree(ExpressionTrees::CloneTree(tree.get()));
      const double run = formula.Evaluate(context);
      // NaN is not equal to itself, so two NaN results need their own test. Otherwise the results
      // must match exactly, without a tolerance.
      EXPECT_TRUE((std::isnan(walked) && std::isnan(run)) || walked == run) << text;
    }
  }
}

TEST(ModelTextFuzz, MutatedTextsApplyOrLeaveTheModelUntouched) {
  FakeHost host;
  Model model(host);
  const Lines original = ExampleText();
  ASSERT_TRUE(ModelText::ApplyModelText(model, original).success);
  std::mt19937 random(777);
  int failures = 0;
  for (int i = 0; i < 3000; ++i) {
    const Lines before = ModelText::PrintModelText(model);
    const Lines text =
        (i % 10 == 9) ? Lines{RandomText(random, 200), RandomText(random, 200)} : Mutate(original, random);
    const ModelTextResult result = ModelText::ApplyModelText(model, text);
    if (result.success) {
      // What applied prints back to a text that applies to the same model.
      const Lines printed = ModelText::PrintModelText(model);
      FakeHost otherHost;
      Model copy(otherHost);
      ASSERT_TRUE(ModelText::ApplyModelText(copy, printed).success);
      // Printing must be stable: applying the printed text to a fresh model and printing again
      // gives the same lines.
      EXPECT_EQ(ModelText::PrintModelText(copy), printed);
    } else {
      ++failures;
      EXPECT_EQ(ModelText::PrintModelText(model), before);
      // The error line is an index into the text passed in, counted from 0, so it must stay below
      // the number of lines.
      EXPECT_GE(result.errorLine, 0);
      EXPECT_LT(result.errorLine, static_cast<int>(text.size()));
    }
    // Successful mutations stay in the model and add up, so it is set back to the original at
    // regular intervals.
    if (i % 100 == 0) {
      ASSERT_TRUE(ModelText::ApplyModelText(model, original).success);
    }
  }
  // Guards the test itself: if nearly all texts applied, the check for an untouched model would
  // hardly run.
  EXPECT_GT(failures, 100);
}

TEST(ModelTextFuzz, LargeTexts) {
  FakeHost host;
  Model model(host);
  Lines lines = {"RATES:", "PARAMETERS:"};
  for (int i = 0; i < 200000; ++i) lines.push_back("a[" + std::to_string(i % 36) + "]=" + std::to_string(i));
  ASSERT_TRUE(ModelText::ApplyModelText(model, lines).success);
  // Later lines overwrite earlier ones. The last index below 200000 that leaves 35 when divided by
  // 36 is 199979 = 36 * 5554 + 35.
  EXPECT_EQ(model.Parameters()[35], 199979.0);

  // 1 << 20 is 1048576 opening brackets, first without and then with their closing partners. Both
  // must end in an ordinary failure and not exhaust the stack.
  const std::string huge(1 << 20, '(');
  const ModelTextResult result = ModelText::ApplyModelText(model, {"FUNCTIONS:", "FUNC[0]=" + huge, "VARIABLES:"});
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Error adding function string to model");
  const ModelTextResult deep = ModelText::ApplyModelText(
      model, {"FUNCTIONS:", "FUNC[0]=" + huge + "1" + std::string(1 << 20, ')'), "VARIABLES:"});
  EXPECT_FALSE(deep.success);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"EXPRESSION TOO COMPLICATED"});
  // The value from the large text is still there, so neither failed text touched the parameters.
  EXPECT_EQ(model.Parameters()[35], 199979.0);
}

}  // namespace
