/*
 * Drives the diagram's mouse and menu commands with pixel positions and checks what they do to the
 * model. The fake host stands in for the user: answers are queued before a command runs, its
 * prompts take them in order, and the prompts, confirmations and error messages are recorded for
 * checking. Right clicks also leave a context, a state, a pair or a point, which the menu commands
 * called afterwards act on. An edit guard shared with the commands can refuse changes to the
 * model.
 */
#include "model/editor/DiagramCommands.h"

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "model/Model.h"
#include "model/ModelEditGuard.h"

namespace {

using Kind = FakeHost::ReportKind;
using Strings = std::vector<std::string>;

class DiagramCommandsTest : public ::testing::Test {
 protected:
  // The size fixes the scale between pixels and the model's relative positions, so the pixel
  // positions in the tests hold for 400 by 300.
  DiagramCommandsTest() { commands.SetSize(400, 300); }

  // Two states side by side at (100, 150) and (300, 150).
  void TwoStates() {
    State state;
    state.label = "C";
    state.x = 0.25;
    ASSERT_EQ(model.AddState(state), 0);
    state.label = "O";
    state.x = 0.75;
    ASSERT_EQ(model.AddState(state), 1);
  }
  // Must come before the command that prompts, with the texts in the order of its prompts.
  void Answer(const Strings& texts) {
    for (const std::string& text : texts) host.AnswerText(text);
  }
  // The prompts asked, each with what it was pre-filled with.
  std::vector<std::pair<std::string, std::string>> Prompts() const {
    std::vector<std::pair<std::string, std::string>> prompts;
    for (const auto& report : host.Reports())
      if (report.kind == Kind::Prompt) prompts.emplace_back(report.text, report.caption);
    return prompts;
  }
  Strings Sorries() const { return host.TextsOf(Kind::Sorry); }

  FakeHost host;
  Model model{host};
  // Declared before the commands, which are constructed with it.
  ModelEditGuard guard{host};
  DiagramCommands commands{model, host, guard};
};

TEST_F(DiagramCommandsTest, DoubleClickOnTheEmptyAreaAsksForANewState) {
  Answer({"closed", "A[0]", "0.1", "0.5"});
  commands.DoubleClick({100, 75});
  ASSERT_EQ(model.NumberOfStates(), 1);
  const State& state = model.StateAt(0);
  EXPECT_EQ(state.label, "closed");
  EXPECT_EQ(state.current.text, "A[0]");
  EXPECT_EQ(state.sigma.text, "0.1");
  EXPECT_EQ(state.initialProbability.text, "0.5");
  // 100 / 400 across. The vertical axis points up while pixels count down, so 75 of 300 becomes 1
  // - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(state.x, 0.25);
  EXPECT_DOUBLE_EQ(state.y, 0.75);
  EXPECT_EQ(Prompts(), (std::vector<std::pair<std::string, std::string>>{
                           {"label", "0"}, {"current", "0"}, {"sigma", "0"}, {"Initial probability function", "1"}}));
}

TEST_F(DiagramCommandsTest, ANewStateWithAFormulaThatDoesNotParseIsRefused) {
  TwoStates();
  Answer({"X", "(((", "0", "1"});
  commands.DoubleClick({200, 40});
  // The bad formula is noticed after the prompts, when the state is created, and the model keeps
  // its two states.
  EXPECT_EQ(Sorries(), Strings{"Creation of state failed; probably bad function string"});
  EXPECT_EQ(model.NumberOfStates(), 2);

  host.ClearReports();
  Answer({"X", "0"});
  // Queued as the third reply, so the initial probability is never asked for and no state is made.
  host.CancelTextPrompt();
  commands.DoubleClick({200, 40});
  EXPECT_EQ(Prompts().size(), 3u);
  EXPECT_EQ(model.NumberOfStates(), 2);
}

TEST_F(DiagramCommandsTest, DoubleClickBetweenTwoStatesDoesNothing) {
  TwoStates();
  // Ten pixels off the line between the centres still counts as the pair, not as empty area, so no
  // new state is offered.
  commands.DoubleClick({200, 160});
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(model.NumberOfStates(), 2);
}

TEST_F(DiagramCommandsTest, EditingAStateAppliesEachAnswerAtOnce) {
  TwoStates();
  // The second answer does not parse. That field keeps its old formula, an error is reported and
  // the remaining prompts still follow.
  Answer({"closed", "(((", "0.5"});
  host.CancelTextPrompt();
  // Ten pixels off the centre in both directions still hits state 0.
  commands.DoubleClick({110, 140});
  EXPECT_EQ(model.StateAt(0).label, "closed");
  EXPECT_EQ(model.StateAt(0).current.text, "0");
  EXPECT_EQ(model.StateAt(0).sigma.text, "0.5");
  EXPECT_EQ(Sorries(), Strings{"failed changing current"});
  EXPECT_EQ(Prompts(), (std::vector<std::pair<std::string, std::string>>{
                           {"label", "C"}, {"current", "0"}, {"sigma", "0"}, {"Initial popen function", "1"}}));

  // Cancel at "sigma" keeps what was already changed.
  Answer({"C2", "2*A[1]"});
  host.CancelTextPrompt();
  commands.EditState(1);
  EXPECT_EQ(model.StateAt(1).label, "C2");
  EXPECT_EQ(model.StateAt(1).current.text, "2*A[1]");

  host.ClearReports();
  commands.EditState(5);
  EXPECT_EQ(Sorries(), Strings{"could not get state"});
}

TEST_F(DiagramCommandsTest, RightClickChoosesTheMenuAndItsContext) {
  TwoStates();
  // Twenty pixels below the centre of state 1 is still on the state.
  EXPECT_EQ(commands.RightButtonDown({300, 170}), DiagramCommands::Menu::State);
  EXPECT_EQ(commands.ContextState(), 1);
  EXPECT_EQ(commands.RightButtonDown({200, 150}), DiagramCommands::Menu::Transition);
  EXPECT_EQ(commands.ContextPair(), std::make_pair(0, 1));
  EXPECT_EQ(commands.RightButtonDown({200, 20}), DiagramCommands::Menu::EmptyArea);
  Answer({"N", "0", "0", "1"});
  // Uses the point remembered from the right click, not a new position.
  commands.NewStateAtContextPoint();
  ASSERT_EQ(model.NumberOfStates(), 3);
  // Back in pixels the position is cut to whole pixels, which may lose one.
  EXPECT_EQ(commands.Geometry().StateCentre(model, 2).x, 200);
  EXPECT_NEAR(commands.Geometry().StateCentre(model, 2).y, 20, 1);
}

TEST_F(DiagramCommandsTest, TransitionMenuBetweenStatesWithoutTransitionsOffersOnlyNew) {
  TwoStates();
  commands.RightButtonDown({200, 150});
  const auto menu = commands.TransitionMenu();
  EXPECT_FALSE(menu.exists[0]);
  EXPECT_FALSE(menu.exists[1]);
  EXPECT_FALSE(menu.fastSlowEnabled);
}

TEST_F(DiagramCommandsTest, TransitionsAreCreatedEditedToggledAndDeleted) {
  TwoStates();
  commands.RightButtonDown({200, 150});
  using T = DiagramCommands::Transition;

  Answer({"A[0]"});
  // First means from the lower state of the pair to the higher, here 0 to 1, and Second the way
  // back. A new transition with no counterpart starts active and not fast.
  commands.NewTransition(T::First);
  ASSERT_TRUE(model.GetRate(0, 1));
  EXPECT_TRUE(model.GetRate(0, 1)->active);
  EXPECT_FALSE(model.GetRate(0, 1)->fast);
  EXPECT_EQ(Prompts().back(), std::make_pair(std::string("Function from state 0 to 1"), std::string()));

  // Both flags now differ from those defaults, so the reverse transition below shows whether it
  // copied them.
  commands.ToggleActivation(T::First);
  commands.ToggleFastSlow();
  EXPECT_FALSE(model.GetRate(0, 1)->active);
  EXPECT_TRUE(model.GetRate(0, 1)->fast);

  // A new reverse transition takes the flags of the existing one.
  Answer({"A[1]"});
  commands.NewTransition(T::Second);
  EXPECT_FALSE(model.GetRate(1, 0)->active);
  EXPECT_TRUE(model.GetRate(1, 0)->fast);
  const auto menu = commands.TransitionMenu();
  EXPECT_TRUE(menu.exists[0] && menu.exists[1] && menu.fastSlowEnabled);

  Answer({"2*A[1]"});
  commands.EditTransition(T::Second);
  EXPECT_EQ(model.GetRate(1, 0)->text, "2*A[1]");
  EXPECT_EQ(Prompts().back(), std::make_pair(std::string("Function from state 1 to 0"), std::string("A[1]")));
  // An empty formula is refused with a message.
  Answer({""});
  commands.EditTransition(T::Second);
  EXPECT_EQ(Sorries(), Strings{"Failed"});

  // Declining the confirmation must leave the transition in place.
  host.AnswerNo();
  commands.DeleteTransition(T::First);
  EXPECT_TRUE(model.GetRate(0, 1));
  host.AnswerYes();
  commands.DeleteTransition(T::First);
  EXPECT_FALSE(model.GetRate(0, 1));
  EXPECT_EQ(host.TextsOf(Kind::Confirm).back(), "delete transition from state 0 to 1");
}

TEST_F(DiagramCommandsTest, FastSlowOfAPairWithOnlyTransitionTwoTogglesIt) {
  TwoStates();
  ASSERT_TRUE(model.SetRate(1, 0, "1", false, true));
  commands.RightButtonDown({200, 150});
  // With no transition from 0 to 1, the toggle has to act on the one that exists.
  commands.ToggleFastSlow();
  EXPECT_TRUE(model.GetRate(1, 0)->fast);
}

TEST_F(DiagramCommandsTest, DuplicateAndRemoveTheContextState) {
  TwoStates();
  // This function refers to state 1, which is what blocks the removal below.
  ASSERT_TRUE(model.AddFunction("P[1]*2"));
  commands.RightButtonDown({300, 150});
  commands.DuplicateContextState();
  ASSERT_EQ(model.NumberOfStates(), 3);
  // The copy is appended at the end, so existing indices hold and the context state is still 1.
  EXPECT_EQ(model.StateAt(2).label, "O");

  host.AnswerYes();
  commands.RemoveContextState();
  EXPECT_EQ(host.Alerts().size(), 1u);
  EXPECT_EQ(Sorries(), Strings{"Removal failed"});
  EXPECT_EQ(host.TextsOf(Kind::Confirm), Strings{"remove state"});

  commands.RightButtonDown({100, 150});
  host.AnswerYes();
  commands.RemoveContextState();
  EXPECT_EQ(model.NumberOfStates(), 2);
  // Removing state 0 moves the later states down by one, so the former state 1 is now first.
  EXPECT_EQ(model.StateAt(0).label, "O");
}

TEST_F(DiagramCommandsTest, DraggingAStateCentresItOnTheRelease) {
  TwoStates();
  // Grabbed ten pixels off the centre. That offset is dropped on release, so the centre lands
  // exactly at the pointer.
  commands.LeftButtonDown({90, 160});
  EXPECT_TRUE(commands.Moving());
  commands.LeftButtonUp({200, 75});
  EXPECT_FALSE(commands.Moving());
  EXPECT_DOUBLE_EQ(model.StateAt(0).x, 0.5);
  EXPECT_DOUBLE_EQ(model.StateAt(0).y, 0.75);

  commands.LeftButtonDown({300, 150});
  // Beyond the right edge of 400: the move is refused and the state keeps its old position.
  commands.LeftButtonUp({450, 150});
  EXPECT_EQ(Sorries(), Strings{"failed changing position"});
  EXPECT_DOUBLE_EQ(model.StateAt(1).x, 0.75);

  commands.LeftButtonDown({200, 250});
  EXPECT_FALSE(commands.Moving());
}

TEST_F(DiagramCommandsTest, NothingChangesWhileARecordingRuns) {
  TwoStates();
  // From here on the guard treats the model as in use.
  guard.SetModelInUseQuery([] { return true; });
  commands.DoubleClick({200, 20});
  commands.EditState(0);
  commands.RightButtonDown({200, 150});
  commands.NewTransition(DiagramCommands::Transition::First);
  EXPECT_TRUE(Prompts().empty());
  // One refusal each from the double click, EditState and NewTransition; the right click merely
  // sets the context. The refusal comes before any prompt.
  EXPECT_EQ(Sorries(), Strings(3, ModelEditGuard::kRefusal));
  // Positions are only drawn, so a state may still be moved.
  commands.LeftButtonDown({100, 150});
  commands.LeftButtonUp({100, 100});
  // Released at pixel 100 of 300, the state goes from 0.5 up to about 0.67.
  EXPECT_NE(model.StateAt(0).y, 0.5);
}

}  // namespace
