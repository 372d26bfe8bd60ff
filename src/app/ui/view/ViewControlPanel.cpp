/*
 * Builds the three strips of controls around the trace area, connects them to the core, places
 * them and shows the core's settings and state in them. A user's action calls an operation of the
 * core; Refresh then reads the result back, so the controls show what the core holds and not what
 * was typed or clicked. Refresh raises a flag while it writes, which keeps the time window slider
 * from treating that as user input. Sequence labels and the elapsed time have their own update
 * methods, so they can change without a full Refresh, though Refresh also shows the time.
 */
#include "app/ui/view/ViewControlPanel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "app/mainview/HoldingPotential.h"
#include "app/mainview/MainViewCore.h"
#include "app/ui/view/ActiveChannelButton.h"
#include "base/ui/Button.h"
#include "base/ui/ColorButton.h"
#include "base/ui/FlowLayout.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"

namespace {

// Shared by labels, number boxes and push buttons, so that they line up within a row.
constexpr int kRowHeight = 22;

QLabel* Label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedHeight(kRowHeight);
  return label;
}

// The field carries the kind of number and its limits; the object name lets the box be found among
// the strip's children.
QuarbelText* Box(NumericField field, int width, const char* name, QWidget* parent) {
  auto* box = new QuarbelText(std::move(field), parent);
  box->setObjectName(name);
  box->setFixedSize(width, kRowHeight);
  return box;
}

// The text doubles as the object name, so callers whose text is not unique, such as "^" and "v",
// set another name afterwards. A later change of text leaves the object name alone.
Button* SmallButton(const QString& text, int width, QWidget* parent) {
  auto* button = new Button(text, parent);
  button->setObjectName(text);
  button->setFixedSize(width, 20);
  return button;
}

ColorButton* ToggleButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new ColorButton(text, ColorButton::Style::Toggle, parent);
  button->setObjectName(name);
  // The size is fixed from the text given here; a longer text set later would not widen the
  // button.
  button->setFixedSize(button->sizeHint());
  return button;
}

QPushButton* Push(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(text);
  // A click leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedHeight(kRowHeight);
  return button;
}

// One row of a strip; it wraps onto more rows when the strip is narrower than its controls.
FlowLayout* Row(QVBoxLayout* strip) {
  auto* row = new FlowLayout(8);
  strip->addLayout(row);
  return row;
}

// Controls that stay side by side when their row wraps.
QHBoxLayout* Group(QLayout* row, QWidget* parent, int spacing = 3) {
  // The wrapper widget makes the controls one item for the wrapping row. Adding a control to the
  // returned layout also makes it a child of this wrapper, whatever parent it was created with.
  auto* group = new QWidget(parent);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  row->addWidget(group);
  return layout;
}

// Drops the folder: "/data/cell.set" becomes "cell.set". An empty path gives an empty caption.
QString FileTitle(const std::string& path) {
  return path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).fileName();
}

}  // namespace

// Only builds and connects. Until Place, Refresh and RelabelSequences have been called, the strips
// have no proper geometry and show their starting texts. Refresh uses the controls without null
// checks, so all three strips must be built first.
ViewControlPanel::ViewControlPanel(MainViewCore& core, QWidget& view) : QObject(&view), core_(core), view_(view) {
  BuildTopStrip();
  BuildBottomStrip();
  BuildRightStrip();
}

// Lays out, from left to right, the moves to the left, one number and name pair per position, the
// moves to the right, and the two settings sets. Everything sits in one wrapping row, with each
// group kept whole.
void ViewControlPanel::BuildTopStrip() {
  top_ = new QWidget(&view_);
  top_->setObjectName("SequenceStrip");
  auto* row = new FlowLayout(4);
  top_->setLayout(row);
  row->setContentsMargins(4, 4, 4, 4);
  using Move = MainViewCore::SequenceMove;
  QHBoxLayout* moveLeft = Group(row, top_, 2);
  auto* first = SmallButton("first", 30, top_);
  auto* left = SmallButton("<-", 24, top_);
  moveLeft->addWidget(first);
  moveLeft->addWidget(left);
  connect(first, &QPushButton::clicked, this, [this] { core_.MoveSequences(Move::First); });
  connect(left, &QPushButton::clicked, this, [this] { core_.MoveSequences(Move::Left); });
  // A button stands for a fixed position, not for a sequence. Which sequence it means is worked
  // out when it is clicked, so moving the sequences needs no new connections.
  for (int position = 0; position < SequenceSelector::kPositions; ++position) {
    QHBoxLayout* sequence = Group(row, top_, 2);
    sequenceNumbers_[position] = SmallButton(QString::number(position), 22, top_);
    // Named by position because the text changes with RelabelSequences.
    sequenceNumbers_[position]->setObjectName(QString("SequenceNumber%1").arg(position));
    sequenceNames_[position] = SmallButton("--", 70, top_);
    sequenceNames_[position]->setObjectName(QString("SequenceName%1").arg(position));
    sequence->addWidget(sequenceNumbers_[position]);
    sequence->addWidget(sequenceNames_[position]);
    for (Button* button : {sequenceNumbers_[position], sequenceNames_[position]}) {
      connect(button, &QPushButton::clicked, this, [this, position] { core_.Commands().StartAtPosition(position); });
      connect(button, &Button::rightClicked, this, [this, position] {
        const int index = core_.Sequences().IndexAt(position);
        // A negative index means that no sequence is at this position, so no menu is asked for.
        if (index >= 0) emit sequenceMenuRequested(index);
      });
    }
  }
  QHBoxLayout* moveRight = Group(row, top_, 2);
  auto* right = SmallButton("->", 24, top_);
  auto* last = SmallButton("last", 30, top_);
  moveRight->addWidget(right);
  moveRight->addWidget(last);
  connect(right, &QPushButton::clicked, this, [this] { core_.MoveSequences(Move::Right); });
  connect(last, &QPushButton::clicked, this, [this] { core_.MoveSequences(Move::Last); });
  for (int set = 0; set < 2; ++set) {
    QHBoxLayout* group = Group(row, top_, 2);
    setButtons_[set] = SmallButton(QString::fromStdString(SettingsSets::Title(set)), 40, top_);
    setCaptions_[set] = new QLabel(top_);
    setCaptions_[set]->setObjectName(QString("SetCaption%1").arg(set));
    setCaptions_[set]->setMinimumWidth(60);
    group->addWidget(setButtons_[set]);
    group->addWidget(setCaptions_[set]);
    connect(setButtons_[set], &QPushButton::clicked, this, [this, set] {
      core_.SelectSet(set);
      // The other set brings its own values for nearly all controls, so the whole panel is shown
      // again.
      Refresh();
    });
    connect(setButtons_[set], &Button::rightClicked, this, [this, set] { emit setMenuRequested(set); });
  }
}

// Builds three rows that wrap on their own: status and recording, holding and display toggles,
// then scaling. Handlers call Refresh where a change must show at once in the panel.
void ViewControlPanel::BuildBottomStrip() {
  bottom_ = new QWidget(&view_);
  bottom_->setObjectName("ControlStrip");
  auto* strip = new QVBoxLayout(bottom_);
  strip->setContentsMargins(4, 2, 4, 2);
  strip->setSpacing(3);
  AcquisitionCommands& commands = core_.Commands();
  DisplayControls& controls = core_.Controls();

  FlowLayout* statusRow = Row(strip);
  QHBoxLayout* status = Group(statusRow, bottom_);
  runningLamp_ = new ColorButton("", ColorButton::Style::Lamp, bottom_);
  runningLamp_->setObjectName("RunningLamp");
  runningLamp_->setFixedSize(20, 20);
  gapFree_ = ToggleButton("Gap free", "GapFree", bottom_);
  break_ = ToggleButton("Break", "Break", bottom_);
  stop_ = ToggleButton("Stop", "Stop", bottom_);
  hold_ = ToggleButton("Hold", "Hold", bottom_);
  store_ = ToggleButton("Store", "Store", bottom_);
  auto* clear = ToggleButton("Clear", "Clear", bottom_);
  // The casts give the list a single element type, which the different button classes would not
  // yield by themselves. The order here is the order on screen.
  for (QWidget* widget : {static_cast<QWidget*>(runningLamp_), static_cast<QWidget*>(gapFree_),
                          static_cast<QWidget*>(break_), static_cast<QWidget*>(stop_), static_cast<QWidget*>(hold_),
                          static_cast<QWidget*>(store_), static_cast<QWidget*>(clear)})
    status->addWidget(widget);
  connect(gapFree_, &QAbstractButton::clicked, this, [this, &commands] {
    commands.StartGapFree();
    // Sets the button from the core's gap-free lamp, so it shows whether recording really started.
    Refresh();
  });
  connect(gapFree_, &ColorButton::rightClicked, this, &ViewControlPanel::gapFreeMenuRequested);
  connect(break_, &QAbstractButton::clicked, this, [&commands] { commands.Break(); });
  connect(stop_, &QAbstractButton::clicked, this, [&commands] { commands.Stop(); });
  connect(hold_, &QAbstractButton::clicked, this, [&commands] { commands.ToggleHold(); });
  connect(store_, &QAbstractButton::clicked, this, [this, &commands] {
    commands.ToggleStore();
    Refresh();
  });
  connect(clear, &QAbstractButton::clicked, this, [this] { core_.Display().ClearScreen(); });
  mode_ = new QComboBox(bottom_);
  mode_->setObjectName("RecordingMode");
  // The order is the meaning of settings.recordingMode: "In Out" is 0 and "Voltage Clamp" is 4.
  // Refresh accepts just 0 to 4, so a change to this list must be matched there.
  mode_->addItems({"In Out", "On Cell", "Out Out", "Whole Cell", "Voltage Clamp"});
  mode_->setFocusPolicy(Qt::ClickFocus);
  statusRow->addWidget(mode_);
  // activated is emitted only for a user's choice, so setCurrentIndex in Refresh does not come
  // back here.
  connect(mode_, &QComboBox::activated, this, [this, &controls](int index) {
    controls.SelectRecordingMode(index);
    Refresh();
  });
  QHBoxLayout* filter = Group(statusRow, bottom_);
  filter->addWidget(Label("Filt.", bottom_));
  filter_ = Box(NumericField::RealWithUnit("Hz", 0.0, 1e9), 80, "Filter", bottom_);
  filter->addWidget(filter_);
  connect(filter_, &QuarbelText::valueEntered, this, [&controls](double hz) { controls.SetFilterFrequency(hz); });
  QHBoxLayout* average = Group(statusRow, bottom_);
  average->addWidget(Label("Avg.", bottom_));
  // The field takes whole numbers from 1 to 4000000, which all fit an int, so the cast in the
  // handler loses nothing.
  average_ = Box(NumericField::Integer(1, 4000000), 70, "Average", bottom_);
  average->addWidget(average_);
  connect(average_, &QuarbelText::valueEntered, this, [this, &controls](double count) {
    controls.SetAverageCount(static_cast<int>(count));
    Refresh();
  });
  auto* averageUp = SmallButton("^", 16, bottom_);
  auto* averageDown = SmallButton("v", 16, bottom_);
  averageUp->setObjectName("AverageUp");
  averageDown->setObjectName("AverageDown");
  average->addWidget(averageUp);
  average->addWidget(averageDown);
  connect(averageUp, &QPushButton::clicked, this, [&controls] { controls.StepAverageCount(1); });
  connect(averageDown, &QPushButton::clicked, this, [&controls] { controls.StepAverageCount(-1); });
  QHBoxLayout* time = Group(statusRow, bottom_);
  time->addWidget(Label("timer", bottom_));
  timer_ = new QLineEdit(bottom_);
  timer_->setObjectName("Timer");
  // Output only: ShowElapsed writes the text, and the box takes neither typing nor focus.
  timer_->setReadOnly(true);
  timer_->setFocusPolicy(Qt::NoFocus);
  timer_->setFixedSize(64, kRowHeight);
  time->addWidget(timer_);
  auto* reset = Push("reset", bottom_);
  auto* resetScales = Push("Re. Sc.", bottom_);
  time->addWidget(reset);
  time->addWidget(resetScales);
  connect(reset, &QPushButton::clicked, this, [&commands] { commands.ResetElapsedTimer(); });
  connect(resetScales, &QPushButton::clicked, this, [&controls] { controls.ResetScales(); });

  FlowLayout* displayRow = Row(strip);
  QHBoxLayout* holding = Group(displayRow, bottom_);
  // This label and the unit "mV" below are starting texts; Refresh replaces both with what
  // HoldingPotential gives for the current settings.
  holdingLabel_ = Label("VHold", bottom_);
  holdingLabel_->setObjectName("HoldingLabel");
  holding_ = Box(NumericField::Real(-1e6, 1e6), 70, "Holding", bottom_);
  holdingUnit_ = Label("mV", bottom_);
  auto* holdingUp = SmallButton("^", 16, bottom_);
  auto* holdingDown = SmallButton("v", 16, bottom_);
  holdingUp->setObjectName("HoldingUp");
  holdingDown->setObjectName("HoldingDown");
  for (QWidget* widget :
       {static_cast<QWidget*>(holdingLabel_), static_cast<QWidget*>(holding_), static_cast<QWidget*>(holdingUnit_),
        static_cast<QWidget*>(holdingUp), static_cast<QWidget*>(holdingDown)})
    holding->addWidget(widget);
  connect(holding_, &QuarbelText::valueEntered, this, [this, &commands](double value) {
    commands.SetHolding(value);
    // Shows the holding value the core now has, which need not be the one typed.
    Refresh();
  });
  connect(holdingUp, &QPushButton::clicked, this, [&commands] { commands.StepHoldingByIncrement(1); });
  connect(holdingDown, &QPushButton::clicked, this, [&commands] { commands.StepHoldingByIncrement(-1); });
  QHBoxLayout* display = Group(displayRow, bottom_);
  using T = DisplayControls::Toggle;
  // Ties each toggle to its caption and object name. Refresh uses all six without a null check, so
  // each needs a row here.
  const struct {
    T toggle;
    const char* text;
    const char* name;
  } toggles[] = {{T::ShowPn, "P/n", "ShowPn"},
                 {T::LeakSubtraction, "Leak sub.", "LeakSubtraction"},
                 {T::Overlay, "Overlay", "Overlay"},
                 {T::OverlayAll, "Ovl. all", "OverlayAll"},
                 {T::CapacitySubtract, "Cap. sub.", "CapacitySubtract"},
                 {T::SubtractBaseline, "Baseline", "SubtractBaseline"}};
  for (const auto& entry : toggles) {
    ColorButton* button = ToggleButton(entry.text, entry.name, bottom_);
    // The enum value is the array index, so the values of these toggles must lie within 0 to 5.
    toggles_[static_cast<int>(entry.toggle)] = button;
    display->addWidget(button);
    // The toggle is copied into the handler because this local table is gone by the time of a
    // click.
    connect(button, &QAbstractButton::clicked, this, [&controls, toggle = entry.toggle] { controls.Flip(toggle); });
  }

  FlowLayout* scalingRow = Row(strip);
  QHBoxLayout* scaling = Group(scalingRow, bottom_);
  scaling->addWidget(Label("Disp. Gain", bottom_));
  gain_ = Box(NumericField::Real(-1e6, 1e6), 64, "DisplayGain", bottom_);
  scaling->addWidget(gain_);
  connect(gain_, &QuarbelText::valueEntered, this, [&controls](double gain) { controls.SetDisplayGain(gain); });
  // The variable is reused: from here on, each new group replaces the one before, and controls go
  // to the latest.
  scaling = Group(scalingRow, bottom_);
  scaling->addWidget(Label("Offset", bottom_));
  offset_ = Box(NumericField::Real(-1e6, 1e6), 64, "DisplayOffset", bottom_);
  scaling->addWidget(offset_);
  connect(offset_, &QuarbelText::valueEntered, this, [&controls](double offset) { controls.SetDisplayOffset(offset); });
  scaling = Group(scalingRow, bottom_);
  scaling->addWidget(Label("Act. Ch.", bottom_));
  // The count of four matches the size of channelButtons_ and the limits 0 to 3 used for the
  // active channel in Refresh.
  for (int channel = 0; channel < 4; ++channel) {
    channelButtons_[channel] = new ActiveChannelButton(channel, bottom_);
    scaling->addWidget(channelButtons_[channel]);
    connect(channelButtons_[channel], &QAbstractButton::clicked, this, [this, &controls, channel] {
      controls.SelectActiveChannel(channel);
      // The gain and offset boxes show the active channel's values, so they must change along with
      // the selection.
      Refresh();
    });
  }
  scaling = Group(scalingRow, bottom_);
  scaling->addWidget(Label("% Time", bottom_));
  timeWindow_ = Box(NumericField::Real(0.0, 100.0), 54, "TimeWindow", bottom_);
  scaling->addWidget(timeWindow_);
  connect(timeWindow_, &QuarbelText::valueEntered, this, [this, &controls](double percent) {
    controls.SetTimeWindowPercent(percent);
    Refresh();
  });
  timeWindowSlider_ = new QSlider(Qt::Horizontal, bottom_);
  timeWindowSlider_->setObjectName("TimeWindowSlider");
  timeWindowSlider_->setRange(0, 100);
  timeWindowSlider_->setFixedWidth(100);
  timeWindowSlider_->setFocusPolicy(Qt::NoFocus);
  scaling->addWidget(timeWindowSlider_);
  connect(timeWindowSlider_, &QSlider::valueChanged, this, [this, &controls](int position) {
    // valueChanged also fires when Refresh moves the slider. Without this check the rounded
    // position would be written back: a window of 33.4 % puts the slider at 33, and the setting
    // would follow it.
    if (!refreshing_) controls.SetTimeWindowFromSlider(position);
  });
  scaling = Group(scalingRow, bottom_);
  scaling->addWidget(Label("%Off. Time", bottom_));
  timeOffset_ = Box(NumericField::Real(0.0, 100.0), 54, "TimeOffset", bottom_);
  scaling->addWidget(timeOffset_);
  connect(timeOffset_, &QuarbelText::valueEntered, this, [this, &controls](double percent) {
    controls.SetTimeOffsetPercent(percent);
    Refresh();
  });
  timeOffsetBar_ = new QScrollBar(Qt::Horizontal, bottom_);
  timeOffsetBar_->setObjectName("TimeOffsetScrollBar");
  timeOffsetBar_->setRange(0, 100);
  timeOffsetBar_->setFixedWidth(140);
  timeOffsetBar_->setFocusPolicy(Qt::NoFocus);
  scaling->addWidget(timeOffsetBar_);
  // actionTriggered comes from the user's scrolling and tells what kind it was; setValue does not
  // emit it, so no check of refreshing_ is needed here.
  connect(timeOffsetBar_, &QAbstractSlider::actionTriggered, this, &ViewControlPanel::ScrollBarAction);
}

// Translates Qt's scroll action into the core's and lets the core work out the new offset. Refresh
// then puts the bar where the core has set the offset, so the bar does not follow its own step
// sizes.
void ViewControlPanel::ScrollBarAction(int action) {
  using S = DisplayControls::Scroll;
  // Keyed by int because the signal passes the action as a plain int.
  static const std::map<int, S> kScrolls{
      {QAbstractSlider::SliderSingleStepAdd, S::LineRight},
      {QAbstractSlider::SliderSingleStepSub, S::LineLeft},
      {QAbstractSlider::SliderPageStepAdd, S::PageRight},
      {QAbstractSlider::SliderPageStepSub, S::PageLeft},
      {QAbstractSlider::SliderToMinimum, S::Home},
      {QAbstractSlider::SliderToMaximum, S::End},
      {QAbstractSlider::SliderMove, S::Track},
  };
  const auto scroll = kScrolls.find(action);
  // An action without an entry, such as SliderNoAction, changes nothing.
  if (scroll == kScrolls.end()) return;
  // Qt has already moved sliderPosition when it emits the signal, but value() still holds the old
  // position, so value() would lag one step behind.
  core_.Controls().ScrollTimeOffset(scroll->second, timeOffsetBar_->sliderPosition());
  Refresh();
}

void ViewControlPanel::BuildRightStrip() {
  right_ = new QWidget(&view_);
  right_->setObjectName("ChannelStrip");
  auto* strip = new QVBoxLayout(right_);
  strip->setContentsMargins(2, 2, 2, 2);
  strip->setSpacing(2);
  strip->addWidget(Label("N chan.", right_));
  // The field lets through counts that make no sense, such as -5. The number goes to
  // SetChannelCount as typed, and Refresh then shows the count held in the settings.
  channelCount_ = Box(NumericField::Integer(-1000, 1000), 36, "ChannelCount", right_);
  strip->addWidget(channelCount_);
  auto* arrows = new QHBoxLayout;
  auto* up = SmallButton("^", 16, right_);
  auto* down = SmallButton("v", 16, right_);
  up->setObjectName("ChannelsUp");
  down->setObjectName("ChannelsDown");
  arrows->addWidget(up);
  arrows->addWidget(down);
  arrows->addStretch(1);
  strip->addLayout(arrows);
  // Takes up the spare height, so the controls stay at the top of the strip.
  strip->addStretch(1);
  DisplayControls& controls = core_.Controls();
  connect(channelCount_, &QuarbelText::valueEntered, this, [this, &controls](double count) {
    controls.SetChannelCount(static_cast<int>(count));
    Refresh();
  });
  connect(up, &QPushButton::clicked, this, [this, &controls] {
    controls.StepChannelCount(1);
    Refresh();
  });
  connect(down, &QPushButton::clicked, this, [this, &controls] {
    controls.StepChannelCount(-1);
    Refresh();
  });
}

int ViewControlPanel::TopHeight(int viewWidth) const {
  // The fixed height is a minimum: if the wrapped row needs 26 pixels the strip gets 30, if it
  // needs 56 it gets 56.
  return std::max(kTopStripHeight, top_->layout()->heightForWidth(viewWidth));
}

int ViewControlPanel::BottomHeight(int viewWidth) const {
  // Counts all three rows at this width: 70 pixels needed still gives 85, while 110 gives 110.
  return std::max(kBottomStripHeight, bottom_->layout()->heightForWidth(viewWidth));
}

// Positions depend on the strip heights, which depend on the width through wrapping, so this has
// to run again whenever the view's size or the right margin changes.
void ViewControlPanel::Place(int viewWidth, int viewHeight, int rightMargin) {
  const int top = TopHeight(viewWidth);
  const int bottom = BottomHeight(viewWidth);
  top_->setGeometry(0, 0, viewWidth, top);
  // The bottom strip never covers the top one. With a height of 100, a top of 30 and a bottom of
  // 85, it starts at 30 and not at 15, and runs past the view's lower edge.
  bottom_->setGeometry(0, std::max(top, viewHeight - bottom), viewWidth, bottom);
  // A margin above 60 shifts the strip 23 pixels further in. Width 800 with margin 100 gives left
  // 723 and width 77; margin 50 gives left 750 and width 50.
  const int stripLeft = std::max(0, viewWidth - rightMargin) + (rightMargin > 60 ? 23 : 0);
  // The limits at zero keep a small view from producing a negative size: a height of 100 with
  // strips of 30 and 85 would leave -15.
  right_->setGeometry(stripLeft, top, std::max(0, viewWidth - stripLeft), std::max(0, viewHeight - top - bottom));
}

// Writes settings and state into the controls. It does not relabel the sequence buttons; that is
// left to RelabelSequences.
void ViewControlPanel::Refresh() {
  // Must be cleared again on every way out: an early return added below would leave the time
  // window slider deaf to the user.
  refreshing_ = true;
  // Comes before the values are shown, because it may change the time offset that the box and
  // scroll bar display.
  core_.Controls().LimitTimeOffset();
  const SettingsRecord& settings = core_.Settings();
  const MainViewState& state = core_.State();
  runningLamp_->SetState(state.runningLamp);
  gapFree_->SetState(state.gapFreeLamp);
  gapFree_->setEnabled(core_.Services().Has(ViewService::GapFree));
  break_->SetState(state.breakPressed);
  stop_->SetState(state.stopPressed);
  hold_->SetState(state.holdPressed);
  store_->SetState(settings.storeOnFile != 0);
  using T = DisplayControls::Toggle;
  for (T toggle : {T::ShowPn, T::LeakSubtraction, T::Overlay, T::OverlayAll, T::CapacitySubtract, T::SubtractBaseline})
    Toggle(toggle)->SetState(DisplayControls::IsOn(settings, toggle));
  // Hides or shows the button only; the toggle itself keeps its value while hidden.
  Toggle(T::CapacitySubtract)->setVisible(settings.showCapacitySubtractButton != 0);
  // A mode outside 0 to 4 selects index -1, which leaves the list without a current entry.
  mode_->setCurrentIndex(settings.recordingMode >= 0 && settings.recordingMode < 5 ? settings.recordingMode : -1);
  filter_->SetValue(settings.filterFrequencyHz);
  average_->SetValue(settings.averageCount);
  // While averaging has progress to report, its text takes the place of the count. It must follow
  // SetValue, which would otherwise put the plain count back.
  if (!state.averageProgressText.empty()) average_->ShowText(QString::fromStdString(state.averageProgressText));
  holdingLabel_->setText(QString::fromStdString(HoldingPotential::Label(settings)));
  holdingUnit_->setText(QString::fromStdString(HoldingPotential::Unit(settings)));
  holding_->SetValue(core_.Holding().Value());
  // Keeps the array index valid whatever the settings hold. The buttons below compare with the
  // unlimited value: with an active channel of 5, the boxes show channel 3 and no button is
  // checked.
  const int active = std::clamp(settings.activeChannel, 0, 3);
  gain_->SetValue(settings.displayGain[active]);
  offset_->SetValue(DisplayControls::OffsetShown(settings.displayOffset[active]));
  for (int channel = 0; channel < 4; ++channel) {
    channelButtons_[channel]->setChecked(channel == settings.activeChannel);
    // Channels count from 0, so with two channels buttons 0 and 1 are enabled and 2 and 3 are not.
    channelButtons_[channel]->setEnabled(channel < settings.numberOfChannels);
  }
  // The settings hold fractions and the boxes show percent: 0.25 appears as 25.
  timeWindow_->SetValue(settings.timeWindowFraction[0] * 100.0);
  timeOffset_->SetValue(settings.timeOffsetFraction[0] * 100.0);
  // Rounds because a plain cast cuts off: 0.29 * 100.0 comes out just below 29 and would put the
  // slider at 28.
  timeWindowSlider_->setValue(static_cast<int>(std::lround(settings.timeWindowFraction[0] * 100.0)));
  // At least 1, so that the bar keeps a usable page step even if the core reports a page of 0.
  timeOffsetBar_->setPageStep(std::max(1, core_.Controls().ScrollPage()));
  timeOffsetBar_->setValue(static_cast<int>(std::lround(settings.timeOffsetFraction[0] * 100.0)));
  channelCount_->SetValue(settings.numberOfChannels);
  SettingsSets& sets = core_.Context().settings;
  for (int set = 0; set < 2; ++set) {
    setButtons_[set]->SetSelected(sets.CurrentIndex() == set);
    setCaptions_[set]->setText(FileTitle(sets.Set(set).fileName));
  }
  ShowElapsed();
  refreshing_ = false;
}

// Call this after the sequences have moved, changed names or another one has become current. The
// number shown is the sequence's own index, not the position: after a move, position 0 may well
// show 10. Both buttons of a pair carry the mark of the current sequence.
void ViewControlPanel::RelabelSequences() {
  const auto labels = core_.Sequences().Labels();
  for (int position = 0; position < SequenceSelector::kPositions; ++position) {
    const SequenceSelector::Label& label = labels[position];
    sequenceNumbers_[position]->setText(QString::number(label.index));
    sequenceNames_[position]->setText(QString::fromStdString(label.name));
    sequenceNumbers_[position]->SetSelected(label.current);
    sequenceNames_[position]->SetSelected(label.current);
  }
}

// The core supplies the text ready to show, so a timer tick can call this alone without the cost
// of a full Refresh.
void ViewControlPanel::ShowElapsed() { timer_->setText(QString::fromStdString(core_.State().elapsedText)); }
