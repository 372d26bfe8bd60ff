/*
 * Tests the parts behind the main view's controls one by one, without a running acquisition.
 * DisplayControls changes the current settings record, has the display scale and redraw, and
 * pushes undo snapshots, depending on whether the view is idle. The sequence selector, holding
 * potential, elapsed timer and numeric fields are each built on their own with just the state they
 * need. Several tests make a chain of changes in which each expected value builds on the one
 * before, so their steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "FakeHost.h"
#include "RecordingCanvas.h"
#include "acq/AcquisitionState.h"
#include "app/mainview/DisplayControls.h"
#include "app/mainview/ElapsedTimer.h"
#include "app/mainview/HoldingPotential.h"
#include "app/mainview/SequenceSelector.h"
#include "app/trace/TraceDisplay.h"
#include "base/NumericField.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"
#include "stim/WorkingBuffers.h"

namespace {

// The members are built in the order of their declaration, and the later ones take references to
// the earlier: settings needs the host, the display needs both, and the controls come after all of
// them. Keep that order when adding members.
class DisplayControlsTest : public ::testing::Test {
 protected:
  DisplayControlsTest() {
    controls.SetHooks({[this] { ++refreshes; }, [this] { ++menuUpdates; }});
    display.SetClientSize(900, 600);
  }
  SettingsRecord& Current() { return settings.Current(); }

  FakeHost host;
  SettingsSets settings{host};
  AcquisitionState acquisition;
  WorkingBuffers buffers;
  TraceDisplay display{host, settings, acquisition, buffers};
  bool idle = true;
  bool sealTest = false;
  // The two conditions are asked for at each call, so a test switches between idle, recording and
  // seal test just by setting the flags.
  DisplayControls controls{settings, display, [this] { return idle; }, [this] { return sealTest; }};
  int refreshes = 0;
  int menuUpdates = 0;
};

}  // namespace

// Window and offset are fractions of the sweep whose sum may not exceed 1. The slider gives the
// window precedence and lowers the offset, whereas the percent boxes limit the value being
// entered.
TEST_F(DisplayControlsTest, TimeWindowAndOffsetLimitEachOther) {
  Current().timeOffsetFraction[0] = 0.95;
  controls.SetTimeWindowFromSlider(10);
  EXPECT_DOUBLE_EQ(Current().timeWindowFraction[0], 0.1);
  EXPECT_DOUBLE_EQ(Current().timeOffsetFraction[0], 0.9);  // lowered to 1 - window

  // The offset is still 0.9, so only 10 of the 50 percent fit. Once the offset is down to 20, the
  // same request is met in full.
  EXPECT_NEAR(controls.SetTimeWindowPercent(50.0), 10.0, 1e-9);  // at most 1 - offset
  EXPECT_NEAR(controls.SetTimeOffsetPercent(20.0), 20.0, 1e-9);
  EXPECT_NEAR(controls.SetTimeWindowPercent(50.0), 50.0, 1e-9);
  EXPECT_NEAR(controls.SetTimeOffsetPercent(70.0), 50.0, 1e-9);  // at most 1 - window
  // A page of the scroll bar is as wide as the time window, now 50 percent.
  EXPECT_EQ(controls.ScrollPage(), 50);
}

TEST_F(DisplayControlsTest, ScrollBarStepsAndClamps) {
  Current().timeWindowFraction[0] = 0.2;  // page 20, half a page 10
  struct Case {
    DisplayControls::Scroll action;
    int position;
    double expected;
  };
  // Each case starts from the offset the one before left behind. A line is 1 percent and a page
  // action moves by half a page, here 10: 0.30 goes to 0.31, back to 0.30, to 0.40 and back. End
  // stops at 1 - 0.2 = 0.8, and a step left from 0 stays at 0.
  const Case cases[] = {
      {DisplayControls::Scroll::Position, 30, 0.30}, {DisplayControls::Scroll::LineRight, 0, 0.31},
      {DisplayControls::Scroll::LineLeft, 0, 0.30},  {DisplayControls::Scroll::PageRight, 0, 0.40},
      {DisplayControls::Scroll::PageLeft, 0, 0.30},  {DisplayControls::Scroll::Track, 75, 0.75},
      {DisplayControls::Scroll::End, 0, 0.80},       {DisplayControls::Scroll::Home, 0, 0.0},
      {DisplayControls::Scroll::LineLeft, 0, 0.0},
  };
  for (const Case& c : cases) {
    controls.ScrollTimeOffset(c.action, c.position);
    EXPECT_NEAR(Current().timeOffsetFraction[0], c.expected, 1e-12) << static_cast<int>(c.action);
  }
}

// Zooming multiplies the offset along with the gain, so 0.2 becomes 0.4 at a factor of 2 and
// returns to 0.2 at 0.5. A gain entered directly leaves the offset as it is.
TEST_F(DisplayControlsTest, GainAndOffsetButtonsAndResetScales) {
  Current().numberOfChannels = 2;
  Current().displayOffset[1] = 0.2;
  controls.ZoomChannel(1, 2.0);  // "+"
  EXPECT_DOUBLE_EQ(Current().displayGain[1], 2.0);
  EXPECT_DOUBLE_EQ(Current().displayOffset[1], 0.4);
  controls.ZoomChannel(1, 0.5);   // "-"
  controls.ShiftChannel(1, 0.1);  // "^"
  EXPECT_DOUBLE_EQ(Current().displayGain[1], 1.0);
  EXPECT_NEAR(Current().displayOffset[1], 0.3, 1e-12);
  ASSERT_TRUE(controls.SelectActiveChannel(1));
  // Works on the active channel. The offset stays at 0.3 despite the gain of 8, and the shift by
  // -0.1 then gives 0.2.
  controls.SetDisplayGain(8.0);
  controls.ShiftActiveChannel(-0.1);
  EXPECT_DOUBLE_EQ(Current().displayGain[1], 8.0);
  EXPECT_NEAR(Current().displayOffset[1], 0.2, 1e-12);
  controls.ResetScales();
  // All four channels are reset, including the two that are not in use.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Current().displayGain[c], 1.0);
    EXPECT_EQ(Current().displayOffset[c], 0.0);
    EXPECT_EQ(Current().timeWindowFraction[c], 1.0);
    EXPECT_EQ(Current().timeOffsetFraction[c], 0.0);
  }
  // Offsets this close to zero are shown as exactly 0, which hides what rounding leaves behind
  // after several shifts. The next value, twice 1e-5, is shown unchanged.
  EXPECT_EQ(DisplayControls::OffsetShown(0.000009), 0.0);
  EXPECT_EQ(DisplayControls::OffsetShown(-0.00002), -0.00002);
}

// While idle, every change of gain, offset or time window draws the shown trace again at once, over scale bars
// computed for it; while recording the next drawing does.
TEST_F(DisplayControlsTest, ScalingChangesWhileIdleRedrawTheShownTraceWithItsBars) {
  RecordingCanvas canvas;
  display.SetCanvas(0, &canvas);
  DataFile file;
  auto series = std::make_unique<QrSeries>();
  series->NumberOfChannels = 1;
  series->stimulation = QrStimulation::MakeDefault();
  auto sweep = std::make_unique<Sweep>();
  sweep->numberOfChannels = 1;
  sweep->numberOfPoints = 300;
  sweep->AllocateBuffers();
  // A ramp gives each sample its own height, so the end point of the drawn line tells which sample
  // it belongs to. The largest value, 2990, fits into 16 bits.
  for (int i = 0; i < 300; ++i) sweep->data[0][i] = static_cast<std::int16_t>(10 * i);
  series->AddSweep(std::move(sweep));
  file.AddSeries(std::move(series));
  buffers.Ensure(10000);
  // Something has to be on display first, since the changes below redraw the trace that is shown.
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));

  // One entry for each control that alters the scaling. The changes add up, and undo stands last
  // so that it has snapshots to go back to.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"gain box", [&] { controls.SetDisplayGain(8.0); }},
      {"offset box", [&] { controls.SetDisplayOffset(0.5); }},
      {"+", [&] { controls.ZoomChannel(0, 2.0); }},
      {"v", [&] { controls.ShiftChannel(0, -0.1); }},
      {"% Time", [&] { controls.SetTimeWindowPercent(50.0); }},
      {"%Off. Time", [&] { controls.SetTimeOffsetPercent(25.0); }},
      {"slider", [&] { controls.SetTimeWindowFromSlider(40); }},
      {"scroll bar", [&] { controls.ScrollTimeOffset(DisplayControls::Scroll::Home); }},
      {"Re. Sc.", [&] { controls.ResetScales(); }},
      {"Undo", [&] { controls.Undo(); }},
  };
  for (const auto& [what, change] : changes) {
    // Emptied before each change, so that exactly one clearing and one drawing can be demanded: a
    // second redraw fails the test as surely as a missing one.
    canvas.Reset();
    change();
    const TraceWindowModel& window = display.Window(0);
    ASSERT_EQ(canvas.clears, 1) << what;
    ASSERT_EQ(canvas.drawings.size(), 1u) << what;
    // Zero line and bars must match the scaling after the change. Bars left over from the previous
    // scaling would differ here.
    EXPECT_EQ(canvas.lastFrame.zeroLine, window.Scaling().zeroLine) << what;
    EXPECT_EQ(canvas.lastFrame.scaleBars,
              ScaleBar::Compute(window.Scaling(), window.Height(), 0.1, 1.0, Current().channelDescriptors[0].unit))
        << what;
    // A narrowed time window may end before the last sample, 299, so the line is expected to end
    // at whichever comes first.
    const int last = std::min(299, window.Scaling().lastVisible);
    EXPECT_EQ(canvas.drawings[0].runs.back().back(),
              (ScreenPoint{window.Scaling().X(last), window.Scaling().Y(static_cast<std::int16_t>(10 * last))}))
        << what;
  }

  // During a recording nothing is redrawn at once. The scaling is only marked as out of date.
  idle = false;
  canvas.Reset();
  controls.SetDisplayGain(4.0);
  EXPECT_EQ(canvas.clears, 0);
  EXPECT_FALSE(display.Window(0).ScalingValid());
}

// A display gain of 0 (or one that is no number) would make the trace vanish with no way back by "+": refused,
// the box shows the gain in force again. So is a "-" that would reach 0.
TEST_F(DisplayControlsTest, AZeroDisplayGainIsRefused) {
  controls.SetDisplayGain(4.0);
  // Negative zero compares equal to zero, but not-a-number fails every comparison and infinity
  // passes a plain test for non-zero, so each needs its own case.
  for (const double gain : {0.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const int refreshed = refreshes;
    EXPECT_FALSE(controls.SetDisplayGain(gain)) << gain;
    EXPECT_DOUBLE_EQ(Current().displayGain[0], 4.0) << gain;
    // The refresh has to happen although the gain was refused, or the box would go on showing the
    // rejected entry.
    EXPECT_EQ(refreshes, refreshed + 1) << gain;
  }
  EXPECT_TRUE(controls.SetDisplayGain(-2.0));  // upside down, still there
  // The smallest positive number there is: half of it rounds to 0, so the zoom is refused, while
  // doubling it still works.
  Current().displayGain[0] = std::numeric_limits<double>::denorm_min();
  EXPECT_FALSE(controls.ZoomChannel(0, 0.5));
  EXPECT_GT(Current().displayGain[0], 0.0);
  EXPECT_TRUE(controls.ZoomChannel(0, 2.0));
}

// A snapshot is taken after the change and holds the new value. During a recording the change
// takes effect without one.
TEST_F(DisplayControlsTest, ChangesPushSnapshotsOnlyWhileIdle) {
  const int before = settings.UndoIndex();
  controls.ZoomChannel(0, 2.0);
  EXPECT_EQ(settings.UndoIndex(), before + 1);
  EXPECT_EQ(settings.UndoSlot(settings.UndoIndex()).displayGain[0], 2.0);
  // At a gain of 1 the full span of 65536 counts fills the height of the window; a gain of 2
  // doubles the scale.
  EXPECT_DOUBLE_EQ(display.Window(0).Scaling().yScale, display.Window(0).Height() * 2.0 / 65536.0);
  EXPECT_EQ(menuUpdates, 1);
  idle = false;
  const int refreshed = refreshes;
  // The gain is now 4 in the current record, but the latest snapshot still holds 2.
  controls.ZoomChannel(0, 2.0);
  EXPECT_EQ(settings.UndoIndex(), before + 1);
  EXPECT_EQ(settings.UndoSlot(settings.UndoIndex()).displayGain[0], 2.0);
  EXPECT_EQ(refreshes, refreshed + 1);
  idle = true;
  // Goes back to the snapshot before the first zoom, with a gain of 1. Redo then brings 2 and not
  // 4, because the zoom made while recording was never kept.
  controls.Undo();
  EXPECT_EQ(Current().displayGain[0], 1.0);
  controls.Redo();
  EXPECT_EQ(Current().displayGain[0], 2.0);

  // While recording, undo and redo would swap the record (channel count included) under the recording.
  EXPECT_TRUE(controls.SetChannelCount(3));
  // The change to 3 channels was made while idle, so there is a snapshot to go back to. Undo and
  // redo must leave it alone until the view is idle again.
  idle = false;
  for (int step = 0; step < 2; ++step) {
    controls.Undo();
    EXPECT_EQ(Current().numberOfChannels, 3);
    EXPECT_EQ(display.DisplayedChannels(), 3);
    controls.Redo();
    EXPECT_EQ(Current().numberOfChannels, 3);
  }
  idle = true;
  controls.Undo();
  EXPECT_EQ(Current().numberOfChannels, 1);
}

// The active channel has to stay below the number of channels, and that number is held between 1
// and 4.
TEST_F(DisplayControlsTest, ChannelRules) {
  EXPECT_FALSE(controls.SelectActiveChannel(1));  // not below the number of channels
  EXPECT_TRUE(controls.SetChannelCount(3));
  EXPECT_EQ(Current().numberOfChannels, 3);
  EXPECT_EQ(display.DisplayedChannels(), 3);
  EXPECT_TRUE(controls.SelectActiveChannel(2));
  EXPECT_EQ(Current().activeChannel, 2);
  EXPECT_FALSE(controls.SetChannelCount(5));
  EXPECT_FALSE(controls.SetChannelCount(0));
  // Going from 3 channels to 2 also moves the active channel, from 2 to 1.
  EXPECT_TRUE(controls.StepChannelCount(-1));
  EXPECT_EQ(Current().numberOfChannels, 2);
  EXPECT_EQ(Current().activeChannel, 1);  // the snapshot keeps the active channel below the count
  idle = false;
  EXPECT_FALSE(controls.StepChannelCount(1));
  // A seal test does not loosen this rule, unlike those for recording mode and averaging in the
  // next test.
  sealTest = true;
  EXPECT_FALSE(controls.StepChannelCount(1));  // only while idle
  EXPECT_EQ(display.DisplayedChannels(), 2);
}

TEST_F(DisplayControlsTest, ModeAndAveragingWhileIdleOrDuringASealTest) {
  EXPECT_TRUE(controls.SelectRecordingMode(1));
  EXPECT_EQ(Current().recordingMode, 1);
  EXPECT_FALSE(controls.SelectRecordingMode(5));
  // True although the count stays at 1: the step is accepted and then limited. False is kept for
  // steps that are refused outright.
  EXPECT_TRUE(controls.StepAverageCount(-1));
  EXPECT_EQ(Current().averageCount, 1);  // not below 1
  EXPECT_TRUE(controls.StepAverageCount(1));
  EXPECT_EQ(Current().averageCount, 2);
  idle = false;
  EXPECT_FALSE(controls.StepAverageCount(1));
  EXPECT_FALSE(controls.SelectRecordingMode(2));
  // Idle is still false, so it is the seal test alone that lets the next two changes through.
  sealTest = true;
  EXPECT_TRUE(controls.StepAverageCount(1));
  EXPECT_TRUE(controls.SelectRecordingMode(2));
  EXPECT_EQ(Current().averageCount, 3);
  EXPECT_EQ(Current().recordingMode, 2);
}

TEST_F(DisplayControlsTest, TogglesFlipTheirSetting) {
  using T = DisplayControls::Toggle;
  for (T toggle :
       {T::ShowPn, T::LeakSubtraction, T::Overlay, T::OverlayAll, T::CapacitySubtract, T::SubtractBaseline}) {
    const bool was = DisplayControls::IsOn(Current(), toggle);
    controls.Flip(toggle);
    EXPECT_NE(DisplayControls::IsOn(Current(), toggle), was);
  }
  // The loop only shows that each toggle changes its own reading. These checks tie three of them
  // to the fields behind them: showPn was on at the start, the other two were off.
  EXPECT_EQ(Current().showPn, 0);
  EXPECT_EQ(Current().overlayAll, 1);
  EXPECT_EQ(Current().subtractBaseline, 1);
}

namespace {

// One move of the selector: the number of sequences, the first one shown and the current one
// before it, then the expected return value and both positions afterwards.
struct SelectorCase {
  const char* name;
  int sequences;
  int first;
  int current;
  bool (SequenceSelector::*move)();
  bool changed;
  int expectedFirst;
  int expectedCurrent;
};

// Found by the test library through the type of its argument, so a failing case is reported by its
// name and not as raw bytes.
void PrintTo(const SelectorCase& c, std::ostream* os) { *os << c.name; }

class SequenceSelectorTest : public ::testing::TestWithParam<SelectorCase> {};

// Names the sequences by their index, S0, S1 and so on. A count of 0 gives a null pointer, which
// is the empty list.
std::unique_ptr<QrStimulation> ListOf(int count) {
  std::unique_ptr<QrStimulation> list;
  for (int i = 0; i < count; ++i) {
    auto sequence = std::make_unique<QrStimulation>();
    sequence->name = "S" + std::to_string(i);
    ListAppend(list, std::move(sequence));
  }
  return list;
}

}  // namespace

TEST_P(SequenceSelectorTest, Moves) {
  const SelectorCase& c = GetParam();
  StimulationStore store;
  store.list = ListOf(c.sequences);
  SequenceSelector selector(store);
  ASSERT_TRUE(selector.MakeCurrent(c.current));
  // There is no direct way used here to set the first sequence shown, so the test moves right
  // until it is reached. MoveRight returns false at the end of the list, which ends the loop in
  // any event.
  while (selector.First() < c.first && selector.MoveRight()) {
  }
  // Moving right may have carried the current sequence along, so it is chosen once more. The check
  // that follows makes sure that this did not shift the view.
  ASSERT_TRUE(selector.MakeCurrent(c.current));
  ASSERT_EQ(selector.First(), c.first);
  EXPECT_EQ((selector.*c.move)(), c.changed);
  EXPECT_EQ(selector.First(), c.expectedFirst);
  EXPECT_EQ(selector.Current(), c.expectedCurrent);
}

// Six positions are shown. With 3 first and 8 current, a move left shows 2 to 7, so the current
// one is pulled back to 7, while 5 would stay. GoLast on ten sequences shows 5 first, which puts 9
// in the fifth position and leaves the sixth empty.
INSTANTIATE_TEST_SUITE_P(
    SequenceSelector, SequenceSelectorTest,
    ::testing::Values(SelectorCase{"LeftAtStart", 10, 0, 2, &SequenceSelector::MoveLeft, false, 0, 2},
                      SelectorCase{"LeftKeepsCurrentInside", 10, 3, 8, &SequenceSelector::MoveLeft, true, 2, 7},
                      SelectorCase{"LeftCurrentStays", 10, 3, 5, &SequenceSelector::MoveLeft, true, 2, 5},
                      SelectorCase{"RightCarriesFirstShown", 10, 3, 3, &SequenceSelector::MoveRight, true, 4, 4},
                      SelectorCase{"RightCurrentStays", 10, 3, 5, &SequenceSelector::MoveRight, true, 4, 5},
                      SelectorCase{"RightAtTheEnd", 4, 3, 3, &SequenceSelector::MoveRight, false, 3, 3},
                      SelectorCase{"FirstWhenCurrent", 10, 0, 0, &SequenceSelector::GoFirst, false, 0, 0},
                      SelectorCase{"First", 10, 4, 6, &SequenceSelector::GoFirst, true, 0, 0},
                      SelectorCase{"LastOfMany", 10, 0, 0, &SequenceSelector::GoLast, true, 5, 9},
                      SelectorCase{"LastOfFew", 3, 0, 0, &SequenceSelector::GoLast, true, 0, 2},
                      SelectorCase{"LastOfOne", 1, 0, 0, &SequenceSelector::GoLast, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceSelector, LabelsAndTheDefaultList) {
  StimulationStore store;
  // An index that fits no list, to show that Labels() puts it back to 0 when it has to create the
  // default list.
  store.currentIndex = 7;
  SequenceSelector selector(store);
  const auto labels = selector.Labels();  // no list: the default one, with sequence 0 current
  ASSERT_TRUE(store.list);
  EXPECT_EQ(store.currentIndex, 0);
  EXPECT_EQ(labels[0].name, "IV");
  EXPECT_TRUE(labels[0].current);
  EXPECT_EQ(labels[1].name, "--");
  EXPECT_FALSE(labels[1].exists);
  // An empty position has no sequence, and -1 says so.
  EXPECT_EQ(selector.IndexAt(1), -1);

  store.list = ListOf(10);
  ASSERT_TRUE(selector.GoLast());
  const auto last = selector.Labels();
  EXPECT_EQ(last[0].index, 5);
  EXPECT_EQ(last[4].name, "S9");
  EXPECT_TRUE(last[4].current);
  EXPECT_EQ(last[5].name, "--");  // with six or more sequences the last position is empty
  // Sequence 1 lies to the left of the view, which starts at 5, so the view moves until it is the
  // first one shown.
  EXPECT_TRUE(selector.MakeCurrent(1));
  EXPECT_EQ(selector.First(), 1);
}

// The two ways of changing the value ignore differences of different size: an absolute value is
// compared within 1e-9, while a relative step has to be as small as 1e-13 here to be passed over.
TEST(HoldingPotential, AbsoluteAndRelativeChanges) {
  AcquisitionState acquisition;
  HoldingPotential holding(acquisition);
  EXPECT_FALSE(holding.SetAbsolute(1e-10));  // within 1e-9 of the present value
  EXPECT_FALSE(acquisition.holdingChanged);
  EXPECT_TRUE(holding.SetAbsolute(-70.0));
  EXPECT_TRUE(acquisition.holdingChanged);
  // Lowered by hand, so that the check after the next accepted change sees the flag being raised
  // anew.
  acquisition.holdingChanged = false;
  EXPECT_FALSE(holding.ChangeBy(1e-13));
  // Adding not-a-number would spoil the stored value for good, so such a step is refused.
  EXPECT_FALSE(holding.ChangeBy(std::nan("")));
  EXPECT_TRUE(holding.ChangeBy(10.0));
  EXPECT_DOUBLE_EQ(holding.Value(), -60.0);
  EXPECT_TRUE(acquisition.holdingChanged);

  SettingsRecord settings;
  EXPECT_EQ(HoldingPotential::Label(settings), "VHold");
  EXPECT_EQ(HoldingPotential::Unit(settings), "mV");
  // Clamp mode alone decides on name and unit; the stored number is not converted.
  settings.currentClamp = 1;
  EXPECT_EQ(HoldingPotential::Label(settings), "IHold");
  EXPECT_EQ(HoldingPotential::Unit(settings), "pA");
}

TEST(ElapsedTimer, HoursMinutesAndSecondsFromTheTimeOfDay) {
  ElapsedTimer timer;
  // The fourth field is the day and the third the day of the week, so the timer starts on the 18th
  // at 23:59:30.
  const SystemTime start{2026, 12, 5, 18, 23, 59, 30, 0};
  timer.Reset(start);
  SystemTime later = start;
  EXPECT_EQ(timer.Text(later), "00:00:00");
  later.day = 19;
  later.hour = 1;
  later.minute = 2;
  later.second = 33;
  // 30 seconds to midnight plus 1:02:33 after it make 1:03:03.
  EXPECT_EQ(timer.Text(later), "01:03:03");  // across midnight
  // Five days and 1:03:03 after the start. The date does count, since otherwise the text would be
  // 01:03:03 again; only the hours drop to 0, while minutes and seconds remain.
  later.day = 24;
  EXPECT_EQ(timer.Text(later), "00:03:03");  // 121 hours show as 0
}

// The second argument of Parse is the value to fall back on. Numbers outside the limits do not use
// it but are moved to the nearest limit.
TEST(NumericField, KindsFormatAndClamp) {
  const NumericField count = NumericField::Integer(1, 4000000);
  EXPECT_EQ(count.Parse("12", 1), 12);
  EXPECT_EQ(count.Parse("0", 5), 1);
  EXPECT_EQ(count.Parse("9e9", 5), 4000000);
  // The fraction is cut off and not rounded, or this would give 4.
  EXPECT_EQ(count.Parse("3.7", 5), 3);
  EXPECT_EQ(count.Format(42), "42");

  const NumericField real = NumericField::Real(-100.0, 100.0);
  // Six significant digits are shown, and a whole number keeps its decimal point.
  EXPECT_EQ(real.Format(12.3456789), "12.3457");
  EXPECT_EQ(real.Format(1.0), "1.");
  EXPECT_EQ(real.Parse("-250", 0.0), -100.0);
  EXPECT_EQ(real.Parse("abc", 5.0), 0.0);  // the ordinary decimal conversion reads no number as 0

  // Prefixes are understood with or without the unit: k multiplies by 1000. Unlike the plain real
  // field, this one returns the fallback for text it cannot read, here 300.
  const NumericField filter = NumericField::RealWithUnit("Hz", 0.0, 1e6);
  EXPECT_EQ(filter.Parse("2k", 0.0), 2000.0);
  EXPECT_EQ(filter.Parse("2 kHz", 0.0), 2000.0);
  EXPECT_EQ(filter.Parse("oops", 300.0), 300.0);
  // 5M is read as 5e6 first and then limited to 1e6, so the limits apply to the value after the
  // prefix.
  EXPECT_EQ(filter.Parse("5M", 0.0), 1e6);
  EXPECT_EQ(filter.Format(2000.0), "2. kHz");

  const NumericField text = NumericField::Text();
  EXPECT_EQ(text.GetKind(), NumericField::Kind::Text);
}
