/*
 * Drives the commands that add, edit, insert and remove variables and functions, and the one that
 * shows a variable's value. Each test gives the fake host its answers first, runs a command, and
 * then checks both the model and the reports the host has collected. Prompt texts and messages are
 * compared word for word, so a change of wording in the commands shows up here. The commands also
 * remember the last variable index and voltage, and that memory lasts from one call to the next
 * within a test.
 */
#include "model/editor/ModelListCommands.h"

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelEditGuard.h"

namespace {

using Kind = FakeHost::ReportKind;
using Strings = std::vector<std::string>;

class ModelListCommandsTest : public ::testing::Test {
 protected:
  // Two states joined in both directions are enough to make the model ready. The function returns
  // void because the ASSERT macros leave it with a plain return.
  void ReadyModel() {
    State state;
    ASSERT_EQ(model.AddState(state), 0);
    ASSERT_EQ(model.AddState(state), 1);
    ASSERT_TRUE(model.SetRate(0, 1, "1", false, true));
    ASSERT_TRUE(model.SetRate(1, 0, "1", false, true));
    ASSERT_TRUE(model.IsReady());
  }
  Strings Prompts() const { return host.TextsOf(Kind::Prompt); }
  Strings Sorries() const { return host.TextsOf(Kind::Sorry); }

  FakeHost host;
  Model model{host};
  MarkovSimulator simulator{model, host};
  ModelEditGuard guard{host};
  // Built last, as it is handed the model, the simulator's kinetics, the host and the guard.
  ModelListCommands commands{model, simulator.Kinetics(), host, guard};
};

// The commands that need an existing entry give up before they ask anything, so not even a
// confirmation is reported.
TEST_F(ModelListCommandsTest, IndexCommandsOnAnEmptyListDoNothing) {
  commands.EditVariable();
  commands.RemoveVariable();
  commands.EditFunction();
  commands.RemoveLastVariable();
  commands.RemoveLastFunction();
  EXPECT_TRUE(host.Reports().empty());
  // "Insert variable before" still asks, and then refuses any answer.
  host.AnswerValue(0);
  commands.InsertVariableBefore();
  EXPECT_EQ(Prompts(), Strings{"insert variable before"});
  EXPECT_EQ(model.NumberOfVariables(), 0);
}

TEST_F(ModelListCommandsTest, VariablesAreAddedEditedInsertedAndRemoved) {
  host.AnswerText("A[0]");
  commands.AddVariable();
  host.AnswerText("w[0]*2");
  commands.AddVariable();
  ASSERT_EQ(model.NumberOfVariables(), 2);
  // The index in the prompt is the one the new entry will get, which equals the list size before
  // the call.
  EXPECT_EQ(Prompts(), (Strings{"new variable w[0]", "new variable w[1]"}));

  host.ClearReports();
  host.AnswerValue(1);
  host.AnswerText("w[0]*3");
  commands.EditVariable();
  EXPECT_EQ(model.Variable(1).text, "w[0]*3");
  // The index answered here is kept after the command has ended.
  EXPECT_EQ(commands.LastVariableIndex(), 1);
  EXPECT_EQ(Prompts(), (Strings{"variable to edit", "wariable w[1]"}));
  // The last report is the text prompt, and its caption holds the old text of the variable.
  EXPECT_EQ(host.Reports().back().caption, "w[0]*2");

  // Inserting before 0 moves the references of the later variables along.
  host.AnswerValue(0);
  host.AnswerText("A[1]");
  commands.InsertVariableBefore();
  ASSERT_EQ(model.NumberOfVariables(), 3);
  // The list is now A[1], A[0], w[1]*3. The old w[0] has become w[1], so the reference had to
  // change for the formula to keep its value.
  EXPECT_EQ(model.Variable(2).text, "w[1]*3");

  host.ClearReports();
  host.AnswerValue(1);
  host.AnswerYes();
  commands.RemoveVariable();
  // Variable 1 is still used by variable 2, so the removal is refused, though the user has already
  // confirmed it.
  EXPECT_EQ(Sorries(), Strings{"Cannot remove. Variable is probably used!!"});
  EXPECT_EQ(model.NumberOfVariables(), 3);
  EXPECT_EQ(host.TextsOf(Kind::Confirm), Strings{"Are you sure to delete variable?"});

  host.AnswerYes();
  // The last variable has no later one that could refer to it, and the same removal succeeds here.
  commands.RemoveLastVariable();
  EXPECT_EQ(model.NumberOfVariables(), 2);
  EXPECT_EQ(host.TextsOf(Kind::Confirm).back(), "Are you sure to remove last variable?");
}

TEST_F(ModelListCommandsTest, AnswersOutsideTheListEndTheCommandQuietly) {
  ASSERT_TRUE(model.AddVariable("1"));
  // With one variable, 0 is the single valid index. If 0.5 were cut down to 0, a second prompt for
  // the text would follow and the count below would be wrong.
  for (double answer : {-1.0, 1.0, 0.5}) {
    host.AnswerValue(answer);
    commands.EditVariable();
  }
  host.CancelPrompt();
  commands.EditVariable();
  // Three answers and one cancelled prompt make four questions, none followed by a text prompt.
  EXPECT_EQ(Prompts(), Strings(4, "variable to edit"));
  EXPECT_TRUE(Sorries().empty());
}

TEST_F(ModelListCommandsTest, AVariableThatDoesNotParseShowsTheModelsAlertAndFailed) {
  host.AnswerText("(((");
  commands.AddVariable();
  // Two reports come from one failure: the alert with the reason and then the short message of the
  // command.
  EXPECT_EQ(host.Alerts(), Strings{"Error parsing the function string. (Model::Changecurrent)"});
  EXPECT_EQ(Sorries(), Strings{"Failed"});
}

TEST_F(ModelListCommandsTest, FunctionsAndTheCurrentFunction) {
  host.AnswerText("X*2");
  commands.AddFunction();
  host.AnswerValue(0);
  host.AnswerText("X*4");
  commands.EditFunction();
  EXPECT_EQ(model.Function(0).text, "X*4");
  EXPECT_EQ(Prompts(), (Strings{"new function func[0]", "function to edit", "function f[0]"}));

  host.AnswerText("AUTO");
  commands.EditCurrentFunction();
  // The word AUTO switches the model to its automatic current instead of being parsed as a
  // formula.
  EXPECT_TRUE(model.AutomaticCurrent());
  EXPECT_EQ(Prompts().back(), "transporter/gating current function ");
  host.AnswerText("(((");
  commands.EditCurrentFunction();
  EXPECT_EQ(Sorries(), Strings{"Failed"});
  EXPECT_EQ(host.Reports().back().kind, Kind::Sorry);

  host.AnswerYes();
  commands.RemoveLastFunction();
  EXPECT_EQ(model.NumberOfFunctions(), 0);
  EXPECT_EQ(host.TextsOf(Kind::Confirm), Strings{"Are you sure to remove last function?"});
}

TEST_F(ModelListCommandsTest, ShowValue) {
  ASSERT_TRUE(model.AddVariable("V*2"));
  ASSERT_TRUE(model.AddVariable("w[0]+1"));
  // There is no variable 3, but readiness is checked first and decides the message. Index and
  // voltage are remembered even though nothing could be shown.
  commands.ShowValue(3, -40);
  EXPECT_EQ(Sorries(), Strings{"Model not ready"});
  EXPECT_EQ(commands.ShowValueVoltage(), -40);
  EXPECT_EQ(commands.LastVariableIndex(), 3);

  ReadyModel();
  host.ClearReports();
  commands.ShowValue(3, -40);
  EXPECT_EQ(Sorries(), Strings{"Error"});
  commands.ShowValue(1, -40);
  // w[0] is -40 * 2 = -80 and w[1] is -80 + 1 = -79. Whole numbers are written with a trailing
  // point.
  EXPECT_TRUE(host.HasReport(Kind::MessageBox, "-79."));
  EXPECT_EQ(host.Reports().back().caption, "value");

  host.ClearReports();
  // A negative index ends the command without a report. The voltage is still stored, while the
  // index stays at 1 from the call before.
  commands.ShowValue(-1, 10);
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(commands.LastVariableIndex(), 1);
  EXPECT_EQ(commands.ShowValueVoltage(), 10);
}

}  // namespace
