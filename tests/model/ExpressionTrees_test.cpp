/*
 * Checks evaluation, reference checking and copying of expression trees. FunctionParser builds
 * each tree from formula text through the fake host, and the tests then hand the raw tree pointer
 * to ExpressionTrees, together with a context or a set of limits where one is needed. Contexts
 * come from FormulaVectors when the values matter and are left nearly empty when missing vectors
 * are the point.
 */
#include "model/ExpressionTrees.h"

#include <gtest/gtest.h>

#include <string>

#include "FakeHost.h"
#include "FormulaVectors.h"
#include "model/Formula.h"
#include "model/FunctionParser.h"

namespace {

class ExpressionTreesTest : public ::testing::Test {
 protected:
  ExpressionTree Parse(const std::string& text) { return FunctionParser(host).Parse(text); }
  FakeHost host;
  FormulaVectors vectors;
};

TEST_F(ExpressionTreesTest, IndexReferencesReadTheirVectors) {
  const ExpressionTree tree = Parse("A[1]+W[2]+P[3]+R[2][5]");
  ASSERT_TRUE(tree);
  // The contents identify their source: 11 is 10+1, 102 is 100+2, 0.4 is the fourth probability
  // and 205 is 2*100+5.
  EXPECT_DOUBLE_EQ(ExpressionTrees::Evaluate(tree.get(), vectors.Context(0)), 11 + 102 + 0.4 + 205);
}

TEST_F(ExpressionTreesTest, GuardedEvaluationWithoutVectors) {
  const ExpressionTree tree = Parse("A[3]+1");
  EvaluationContext onlyX;
  onlyX.x = 5.0;
  // A[3] has no vector behind it and counts as 0, which leaves 0+1.
  EXPECT_EQ(ExpressionTrees::EvaluateGuarded(tree.get(), onlyX), 1.0);
  const ExpressionTree all = Parse("W[0]+P[0]+R[0][0]+FUNC[0](X)+X");
  EXPECT_EQ(ExpressionTrees::EvaluateGuarded(all.get(), onlyX), 5.0);
  EXPECT_EQ(ExpressionTrees::Evaluate(nullptr, onlyX), 0.0);
}

TEST_F(ExpressionTreesTest, CheckReferences) {
  bool usable[4] = {true, false, true, false};
  struct Case {
    const char* text;
    bool plain;    // with the flags alone
    bool limited;  // with the limits below as well
  };
  // The flags alone reject a W whose flag is false or missing, a negative P and a FUNC index
  // outside 0 to 3. FUNC[1] passes although flag 1 is false, and A[-1] passes until limits are
  // given.
  const Case cases[] = {
      {"1+X", true, true},
      {"W[0]+W[2]", true, true},
      {"W[1]", false, false},
      {"W[4]", false, false},
      {"W[-1]", false, false},
      {"P[0]", true, true},
      {"P[-1]", false, false},
      {"P[3]", true, false},
      {"A[499]", true, true},
      {"A[500]", true, false},
      {"A[-1]", true, false},
      {"R[2][2]", true, true},
      {"R[3][0]", true, false},
      {"R[0][-1]", true, false},
      {"FUNC[1](1)", true, true},
      {"FUNC[2](1)", true, false},
      {"FUNC[4](1)", false, false},
      {"FUNC[-1](1)", false, false},
      {"FUNC[0](W[1])", false, false},
      {"EXP(W[3])", false, false},
      {"-W[1]", false, false},
  };
  ExpressionTrees::ReferenceLimits limits;
  // Limits are exclusive: 500 admits A[499] and refuses A[500].
  limits.parameterCount = 500;
  limits.probabilityCount = 3;
  limits.rateCount = 3;
  limits.functionCount = 2;
  for (const Case& c : cases) {
    const ExpressionTree tree = Parse(c.text);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(ExpressionTrees::CheckReferences(tree.get(), usable, 4), c.plain) << c.text;
    EXPECT_EQ(ExpressionTrees::CheckReferences(tree.get(), usable, 4, limits), c.limited) << c.text;
  }
  EXPECT_TRUE(ExpressionTrees::CheckReferences(nullptr, usable, 4));
}

TEST_F(ExpressionTreesTest, ClonesAreIndependent) {
  ExpressionTree original = Parse("A[2]/(1+EXP(-(V-A[3])/A[4]))");
  ASSERT_TRUE(original);
  ExpressionTree copy = ExpressionTrees::CloneTree(original.get());
  ASSERT_TRUE(SameTree(original.get(), copy.get()));
  EXPECT_NE(copy.get(), original.get());
  // A copy that shared its subtrees would still pass the two checks above.
  EXPECT_NE(copy->right.get(), original->right.get());
  const double before = ExpressionTrees::Evaluate(copy.get(), vectors.Context(-20));

  original->left->index1 = 7;
  EXPECT_EQ(copy->left->index1, 2);
  // Freeing the original first makes the evaluation below depend on the copy's own nodes.
  ExpressionTrees::DestroyTree(original);
  EXPECT_FALSE(original);
  EXPECT_EQ(ExpressionTrees::Evaluate(copy.get(), vectors.Context(-20)), before);

  Formula formula("X+1");
  ASSERT_TRUE(formula.Compile(host));
  Formula duplicate = formula;
  formula.ClearTree();
  ASSERT_TRUE(duplicate.HasTree());
  EXPECT_EQ(duplicate.Evaluate(vectors.Context(1)), 2.0);
  EXPECT_FALSE(ExpressionTrees::CloneTree(nullptr));
}

}  // namespace
