/*
 * Checks what pressing OK in the settings and flags dialogs does to the settings sets, and the
 * ranges that the numeric fields clamp to. The dialog tests copy a set into a separate record,
 * change the copy, apply it and then look at the set, the undo ring and the host's messages. A
 * stub compiler counts its calls, which shows which descriptors were prepared again. An edit of
 * the set in use adds one undo snapshot; an edit of the other set adds none.
 */
#include "settings/SettingsEdits.h"

#include <gtest/gtest.h>

#include <limits>

#include "FakeHost.h"
#include "settings/SettingsFieldRules.h"
#include "settings/SettingsSets.h"

namespace {

// The tests look at whether an equation exists and not at its value, so any constant would do.
class Constant : public DescriptorEquation {
 public:
  double ValueAt(double) const override { return 7.0; }
};

// Counts compilations; a text that starts with "bad" does not compile.
struct CountingCompiler {
  int calls = 0;
  // The returned function points back to this object to count its calls, so the object must stay
  // in place and outlive every call.
  EquationCompiler Compiler() {
    return [this](const std::string& text, HostPort&) -> std::unique_ptr<DescriptorEquation> {
      ++calls;
      // Searching backwards from position 0 can match at the very start alone, which makes this a
      // prefix test.
      if (text.rfind("bad", 0) == 0) return nullptr;
      return std::make_unique<Constant>();
    };
  }
};

class SettingsEditsTest : public ::testing::Test {
 protected:
  // The body runs after all members have been built, so the compiler is ready here although it is
  // declared after the sets.
  SettingsEditsTest() { sets.SetEquationCompiler(compiler.Compiler()); }

  FakeHost host;
  // The sets are built on the host, which is therefore declared before them: it is constructed
  // first and destroyed last.
  SettingsSets sets{host};
  CountingCompiler compiler;
};

TEST_F(SettingsEditsTest, OkOfTheSettingsDialogPreparesTheChangedDescriptorsAndPushesOneSnapshot) {
  SettingsRecord edited;
  edited.CopyFrom(sets.Current());
  edited.numberOfChannels = 3;
  edited.testPulseAmplitudeMv = 20;
  edited.bandwidth.sourceKind = ChannelDescriptor::kSourceEquation;
  // One changed equation fails and the other compiles, so both outcomes go through the same OK.
  edited.bandwidth.tableOrEquation = "bad(";
  edited.temperature.sourceKind = ChannelDescriptor::kSourceEquation;
  edited.temperature.tableOrEquation = "x*2";
  // Set after the copy was taken, to see that applying the dialog turns it off.
  sets.Current().reopen = true;
  const int undoBefore = sets.UndoIndex();

  // The result is true because set 0 is the one in use; the edit of set 1 in a later test gives
  // false.
  EXPECT_TRUE(SettingsEdits::ApplySettingsDialog(sets, 0, edited));

  const SettingsRecord& settings = sets.Current();
  EXPECT_EQ(settings.numberOfChannels, 3);
  EXPECT_EQ(settings.testPulseAmplitudeMv, 20);
  EXPECT_FALSE(settings.reopen);
  EXPECT_FALSE(settings.bandwidth.HasEquation());
  EXPECT_TRUE(settings.temperature.HasEquation());
  EXPECT_EQ(compiler.calls, 2);  // the two changed descriptors only
  // The failed equation is reported as a line of text, not as an alert box.
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"ERROR IN FUNCTION STRING"});
  EXPECT_TRUE(host.Alerts().empty());
  // The undo slots form a ring, so the index after the last slot is 0 again. The new slot holds
  // the settings after the edit, with the amplitude 20.
  EXPECT_EQ(sets.UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  EXPECT_EQ(sets.UndoSlot(sets.UndoIndex()).testPulseAmplitudeMv, 20);
}

TEST_F(SettingsEditsTest, AnUnchangedDescriptorKeepsItsPreparedEquation) {
  SettingsRecord& settings = sets.Current();
  settings.userParam1.sourceKind = ChannelDescriptor::kSourceEquation;
  settings.userParam1.tableOrEquation = "x";
  // Compiles once. The count must still be 1 after OK, since a change of the zap amplitude is no
  // reason to prepare this descriptor again.
  sets.PrepareEditedDescriptor(settings.userParam1);
  ASSERT_TRUE(settings.userParam1.HasEquation());
  SettingsRecord edited;
  edited.CopyFrom(settings);
  edited.zapAmplitudeMv = 100.0;

  SettingsEdits::ApplySettingsDialog(sets, 0, edited);

  EXPECT_EQ(compiler.calls, 1);
  EXPECT_TRUE(settings.userParam1.HasEquation());
  EXPECT_EQ(settings.zapAmplitudeMv, 100.0);
}

TEST_F(SettingsEditsTest, TheChannelCountGoesThroughTheSetOperation) {
  SettingsRecord& settings = sets.Current();
  // Sets up a preferred channel that differs from the active one: 2 is chosen among three
  // channels, then the count shrinks to one and channel 0 becomes active. Growing to four must
  // bring back channel 2; writing the count straight into the field would leave 0 active.
  ASSERT_TRUE(settings.SetNumberOfChannels(3));
  ASSERT_TRUE(settings.SetActiveChannel(2));
  ASSERT_TRUE(settings.SetNumberOfChannels(1));  // the active channel is kept as preferred
  settings.activeChannel = 0;
  SettingsRecord edited;
  edited.CopyFrom(settings);
  edited.numberOfChannels = 4;
  SettingsEdits::ApplySettingsDialog(sets, 0, edited);
  EXPECT_EQ(settings.numberOfChannels, 4);
  EXPECT_EQ(settings.activeChannel, 2);  // grown: back to the preferred channel

  edited.CopyFrom(settings);
  edited.numberOfChannels = 7;  // refused by the record, as the dialog never offers it
  // The record refuses 7 channels, so the count of 4 from before stays.
  SettingsEdits::ApplySettingsDialog(sets, 0, edited);
  EXPECT_EQ(settings.numberOfChannels, 4);
}

TEST_F(SettingsEditsTest, TheSetNotInUseTakesTheEditWithoutASnapshot) {
  SettingsRecord edited;
  edited.CopyFrom(sets.Set(1));
  edited.holdingIncrementMv = 2.5;
  const int undoBefore = sets.UndoIndex();
  EXPECT_FALSE(SettingsEdits::ApplySettingsDialog(sets, 1, edited));
  EXPECT_EQ(sets.Set(1).holdingIncrementMv, 2.5);
  // The set in use keeps its own increment of 5.0, so the edit went to set 1 alone.
  EXPECT_EQ(sets.Current().holdingIncrementMv, 5.0);
  EXPECT_EQ(sets.UndoIndex(), undoBefore);
}

TEST_F(SettingsEditsTest, OkOfTheFlagsDialogClearsCapacitySubtractionWithoutItsButton) {
  struct Case {
    int showButton;
    int subtractAfter;
  };
  // With the button hidden, subtraction goes off; with the button shown, it stays on. The flag is
  // set to 1 again in each pass, because the first one clears it.
  for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
    sets.Current().capacitySubtract = 1;
    SettingsRecord edited;
    edited.CopyFrom(sets.Current());
    edited.showCapacitySubtractButton = c.showButton;
    // A second, unrelated flag shows that the other edits are still taken over when subtraction is
    // cleared.
    edited.noClippingCheck = 1;
    const int undoBefore = sets.UndoIndex();
    SettingsEdits::ApplyFlagsDialog(sets, edited);
    EXPECT_EQ(sets.Current().capacitySubtract, c.subtractAfter);
    EXPECT_EQ(sets.Current().noClippingCheck, 1);
    EXPECT_EQ(sets.UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }
}

TEST(SettingsFieldRules, FieldsAFileValidatesHaveTheFilesRange) {
  struct Case {
    NumericField field;
    double below;
    double lowest;
    double above;
    double highest;
  };
  // Each row has a value beyond either end and the limit it must come back to: a channel count of
  // 0 becomes 1, and 5 becomes 4.
  const Case cases[] = {
      {SettingsFieldRules::ChannelCount(), 0, 1, 5, 4},
      {SettingsFieldRules::VoltageInputScale(), -25, -20, 25, 20},
      {SettingsFieldRules::TestPulseAmplitudeMv(), -30000, -20000, 30000, 20000},
      {SettingsFieldRules::TestPulseSampleUs(), -1, 0, 20001, 20000},
      {SettingsFieldRules::TestPulseDurationMs(), -1, 0, 1e9, 20000},
      {SettingsFieldRules::GapFreeSampleMs(), -1, 0, 1e9, 20000},
      {SettingsFieldRules::GapFreeWindowS(), -1, 0, 1e9, 20000},
      {SettingsFieldRules::InitialBufferBytes(), -1, 0, 2e9, 1e9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.Clamp(c.below), c.lowest);
    EXPECT_EQ(c.field.Clamp(c.above), c.highest);
  }
  // An integer field shows what it stores.
  EXPECT_EQ(SettingsFieldRules::ChannelCount().Format(SettingsFieldRules::ChannelCount().Parse("9", 1)), "4");
  // Comparisons with a value that is not a number are false, so a plain range test would let it
  // through. It has to become 0 even in a field that takes any real.
  EXPECT_EQ(SettingsFieldRules::AnyReal().Clamp(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

}  // namespace
