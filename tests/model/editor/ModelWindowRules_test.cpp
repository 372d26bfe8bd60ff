/*
 * Checks the rules behind the model window without opening a window: tables for parameters and
 * initial probabilities, the text form of the model, the controls of the simulated cell and the
 * integration parameters. The tests take a table from the editor, change it and hand it back
 * through an Apply call, or call the editor and its controls directly. Results are then read from
 * the model, from the settings or from the fake host's reports. Some values live in the model and
 * others in the current settings set, so the tests look at both.
 */
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "model/editor/ModelEditor.h"
#include "model/editor/ModelTextWindow.h"
#include "model/editor/ParameterTable.h"
#include "model/editor/SimulatedCellControls.h"
#include "settings/SettingsSets.h"

namespace {

using Kind = FakeHost::ReportKind;
using Strings = std::vector<std::string>;

class ModelWindowRulesTest : public ::testing::Test {
 protected:
  FakeHost host;
  Model model{host};
  MarkovSimulator simulator{model, host};
  SettingsSets settings{host};
  // The editor joins the objects above it and is therefore declared last.
  ModelEditor editor{model, simulator, settings, host};
};

TEST_F(ModelWindowRulesTest, ParameterClipboardTextOfAFreshModel) {
  std::string expected;
  // A fresh model gives 36 lines, and zero is written as a digit, a point and a space before the
  // line end.
  for (int k = 0; k < 36; ++k) expected += "0. \r\n";
  EXPECT_EQ(editor.Parameters().ClipboardText(), expected);
}

TEST_F(ModelWindowRulesTest, PastingParameters) {
  // The table is a copy. Pasting changes this copy, and the model sees nothing until
  // ApplyParameters.
  ParameterTable table = editor.Parameters();
  table.values[2] = 7.0;
  ASSERT_TRUE(table.Paste("1.5 \r\n2.5 \r\n"));
  EXPECT_EQ(table.values[0], 1.5);
  EXPECT_EQ(table.values[1], 2.5);
  // Two lines were pasted, so the third value keeps what it had.
  EXPECT_EQ(table.values[2], 7.0);

  // Short lines give no value; an empty line ends the text; a word is no number.
  ASSERT_TRUE(table.Paste("  3.25 mV\n5\nabc\r\r9.5\n"));
  EXPECT_EQ(table.values[0], 3.25);
  // The line with the single 5 counts as a line but is too short to be read, so the old 2.5 stays.
  EXPECT_EQ(table.values[1], 2.5);
  // The word abc is read as zero and overwrites the 7.0, unlike the short line before it.
  EXPECT_EQ(table.values[2], 0.0);
  // The empty line between the two carriage returns ends the reading, so 9.5 does not arrive here.
  EXPECT_EQ(table.values[3], 0.0);

  const ParameterTable before = table;
  EXPECT_FALSE(table.Paste("5"));
  EXPECT_FALSE(table.Paste(""));
  // A refused paste leaves the whole table as it was.
  EXPECT_EQ(table.values, before.values);

  ASSERT_TRUE(editor.ApplyParameters(table));
  EXPECT_EQ(model.Parameters()[0], 3.25);
}

TEST_F(ModelWindowRulesTest, InitialProbabilitiesMustLieBetweenZeroAndOne) {
  // Both limits belong to the range.
  EXPECT_TRUE(InitialProbabilityTable::InRange(0.0));
  EXPECT_TRUE(InitialProbabilityTable::InRange(1.0));
  EXPECT_FALSE(InitialProbabilityTable::InRange(1.5));
  EXPECT_FALSE(InitialProbabilityTable::InRange(-0.1));
  InitialProbabilityTable table = editor.InitialProbabilities();
  // The starting value of a fresh model, checked before it is changed so that the later comparison
  // means something.
  EXPECT_EQ(table.values[3], 0.01);
  table.values[3] = 0.5;
  table.fitFlags[3] = 1;
  ASSERT_TRUE(editor.ApplyInitialProbabilities(table));
  EXPECT_EQ(model.InitialProbabilityValues()[3], 0.5);
  EXPECT_EQ(model.InitialProbabilityFitFlags()[3], 1);
}

TEST_F(ModelWindowRulesTest, TextWindowLines) {
  EXPECT_EQ(ModelTextWindow::Lines("a\r\nb\n\nc"), (Strings{"a", "b", "", "c"}));
  // A line end closes a line and does not open another, while the blank line inside the text above
  // is kept.
  EXPECT_EQ(ModelTextWindow::Lines("a\r\n"), Strings{"a"});
  // An overlong line is cut to the maximum length.
  EXPECT_EQ(ModelTextWindow::Lines(std::string(12000, 'x')).at(0).size(), ModelTextWindow::kMaxLineLength);
}

TEST_F(ModelWindowRulesTest, AFaultyTextIsMarkedAndLeavesTheModel) {
  ASSERT_TRUE(model.AddVariable("A[0]"));
  const Strings before = ModelText::PrintModelText(model);
  const auto outcome = editor.ParseText("FUNCTIONS:\nVARIABLES:\nw[1]=A[0]\nSTATES:\n");
  EXPECT_FALSE(outcome.success);
  // Lines count from 0: FUNCTIONS is 0, VARIABLES is 1, and the faulty entry is 2. It is faulty
  // because the first variable has to be w[0].
  EXPECT_EQ(outcome.markedLine, 2);
  EXPECT_EQ(outcome.lines.at(2), ">>>>>>>>>w[1]=A[0]");
  EXPECT_EQ(host.Reports().back().caption, "Parse result");
  EXPECT_EQ(host.Reports().back().text, "bad index invariable: expected: 0");
  // Parsing is all or nothing: after an error the model still prints the same text as before.
  EXPECT_EQ(ModelText::PrintModelText(model), before);
  // The wait cursor has to be off again on the failing path too.
  EXPECT_FALSE(host.WaitCursorOn());

  const auto good = editor.ParseText("FUNCTIONS:\nVARIABLES:\nw[0]=A[1]\nSTATES:\nRATES:\nPARAMETERS:\na[0]=5\n");
  EXPECT_TRUE(good.success);
  // No line is marked after success, which is expressed as -1.
  EXPECT_EQ(good.markedLine, -1);
  EXPECT_EQ(host.Reports().back().text, "Successfully parsed and copied into model");
  EXPECT_EQ(model.Variable(0).text, "A[1]");
  EXPECT_EQ(model.Parameters()[0], 5.0);
}

TEST_F(ModelWindowRulesTest, ControlsReadAndWriteTheModelAndTheCurrentSettings) {
  SimulatedCellControls& controls = editor.Controls();
  using C = SimulatedCellControls;
  EXPECT_EQ(C::Descriptions().size(), 11u);
  // The control identifiers double as indexes into the table of descriptions, so their orders have
  // to match.
  EXPECT_STREQ(C::Descriptions()[C::StimulusFilterTau].label, "tau stimulus filter");
  EXPECT_EQ(controls.Value(C::UseChannelCurrent), 1.0);
  ASSERT_TRUE(controls.SetValue(C::UseChannelCurrent, 0));
  EXPECT_FALSE(model.UseChannelCurrent());
  ASSERT_TRUE(controls.SetValue(C::UseGatingCurrent, 1));
  EXPECT_TRUE(model.CalculateCurrentFunction());
  ASSERT_TRUE(controls.SetValue(C::NumberOfChannels, 250));
  // A negative entry is accepted, but 0.0 is what gets stored, as checked below.
  ASSERT_TRUE(controls.SetValue(C::Cm, -5));
  ASSERT_TRUE(controls.SetText(C::LeakFunction, "V/1000"));
  EXPECT_EQ(settings.Current().modelNumberOfChannels, 250);
  EXPECT_EQ(settings.Current().modelCmPf, 0.0);
  EXPECT_EQ(controls.Text(C::LeakFunction), "V/1000");

  // The current set is the one shown and changed.
  ASSERT_TRUE(settings.SelectSet(1));
  // The controls keep no copy of their own: after the switch the same control shows the number
  // from set 1.
  EXPECT_EQ(controls.Value(C::NumberOfChannels), settings.Set(1).modelNumberOfChannels);
  ASSERT_TRUE(controls.SetValue(C::Stochastic, 1));
  EXPECT_EQ(settings.Set(1).modelStochastic, 1);
  // Writing to set 1 must not leak into set 0.
  EXPECT_EQ(settings.Set(0).modelStochastic, 0);

  // From here on the model counts as in use, so both ways of changing a control are refused, each
  // with its own message.
  editor.Guard().SetModelInUseQuery([] { return true; });
  EXPECT_FALSE(controls.SetValue(C::Rs, 20));
  EXPECT_FALSE(controls.SetText(C::LeakFunction, "0"));
  EXPECT_EQ(host.TextsOf(Kind::Sorry), Strings(2, ModelEditGuard::kRefusal));
}

TEST_F(ModelWindowRulesTest, ModelWindowOnlyForTheSimulatedCell) {
  EXPECT_TRUE(editor.ModelWindowAvailable(6));
  EXPECT_FALSE(editor.ModelWindowAvailable(0));
  // One message in all: the permitted kind 6 passes without a report, and kind 0 causes this one.
  EXPECT_EQ(host.TextsOf(Kind::Sorry), Strings{"Only possible for Markov Model Interface"});
}

TEST_F(ModelWindowRulesTest, IntegrationParametersGoIntoTheSettingsWithASnapshot) {
  EXPECT_EQ(editor.ErrorTolerance(), 1e-7);
  EXPECT_EQ(editor.IterationsPerStep(), 100);
  settings.FillUndoRing();
  // Read after the ring has been filled, so a different index below comes from the apply call.
  const int undoIndex = settings.UndoIndex();
  ASSERT_TRUE(editor.ApplyIntegrationParameters(1e-5));
  EXPECT_EQ(settings.Current().modelErrorTolerance, 1e-5);
  EXPECT_NE(settings.UndoIndex(), undoIndex);
  // The snapshot holds the new tolerance, which means it is taken after the change and not before
  // it.
  EXPECT_EQ(settings.UndoSlot(settings.UndoIndex()).modelErrorTolerance, 1e-5);
}

}  // namespace
