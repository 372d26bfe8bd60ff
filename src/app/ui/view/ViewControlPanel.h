#pragma once

#include <QObject>
#include <array>

#include "app/mainview/DisplayControls.h"
#include "app/mainview/SequenceSelector.h"

class ActiveChannelButton;
class Button;
class ColorButton;
class MainViewCore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QWidget;
class QuarbelText;

// The controls around the trace area of the main view: the sequence selector and set buttons above it,
// the status, mode, filter, averaging, timer, holding, display and scaling controls below it, and the
// channel count at its right. Each control calls one operation of the view's core; Refresh shows the
// settings and state again.
class ViewControlPanel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTopStripHeight = 30;
  static constexpr int kBottomStripHeight = 85;

  ViewControlPanel(MainViewCore& core, QWidget& view);

  // The heights of the strips above and below the trace area for a view of that width: at least the
  // design's, more where their controls wrap onto further rows.
  int TopHeight(int viewWidth) const;
  int BottomHeight(int viewWidth) const;
  // Places the strips around the trace area of a view of that size.
  void Place(int viewWidth, int viewHeight, int rightMargin);
  void Refresh();
  void RelabelSequences();
  void ShowElapsed();

  // --- for tests and the view's commands
  Button* SequenceNumberButton(int position) const { return sequenceNumbers_[position]; }
  Button* SequenceNameButton(int position) const { return sequenceNames_[position]; }
  Button* SetButton(int set) const { return setButtons_[set]; }
  QLabel* SetCaption(int set) const { return setCaptions_[set]; }
  ColorButton* RunningLamp() const { return runningLamp_; }
  ColorButton* GapFreeButton() const { return gapFree_; }
  ColorButton* BreakButton() const { return break_; }
  ColorButton* StopButton() const { return stop_; }
  ColorButton* HoldButton() const { return hold_; }
  ColorButton* StoreButton() const { return store_; }
  ColorButton* Toggle(DisplayControls::Toggle toggle) const { return toggles_[static_cast<int>(toggle)]; }
  QComboBox* ModeList() const { return mode_; }
  QuarbelText* FilterBox() const { return filter_; }
  QuarbelText* AverageBox() const { return average_; }
  QuarbelText* HoldingBox() const { return holding_; }
  QLabel* HoldingLabel() const { return holdingLabel_; }
  QuarbelText* GainBox() const { return gain_; }
  QuarbelText* OffsetBox() const { return offset_; }
  QuarbelText* TimeWindowBox() const { return timeWindow_; }
  QuarbelText* TimeOffsetBox() const { return timeOffset_; }
  QSlider* TimeWindowSlider() const { return timeWindowSlider_; }
  QScrollBar* TimeOffsetScrollBar() const { return timeOffsetBar_; }
  QuarbelText* ChannelCountBox() const { return channelCount_; }
  ActiveChannelButton* ChannelButton(int channel) const { return channelButtons_[channel]; }
  QLineEdit* TimerBox() const { return timer_; }

 signals:
  // A right click on a sequence button asks for its pop-up (sequence index), on a set button (set index),
  // and on the gap-free button.
  void sequenceMenuRequested(int index);
  void setMenuRequested(int set);
  void gapFreeMenuRequested();

 private:
  void BuildTopStrip();
  void BuildBottomStrip();
  void BuildRightStrip();
  void ScrollBarAction(int action);

  MainViewCore& core_;
  QWidget& view_;
  QWidget* top_ = nullptr;
  QWidget* bottom_ = nullptr;
  QWidget* right_ = nullptr;
  bool refreshing_ = false;

  std::array<Button*, SequenceSelector::kPositions> sequenceNumbers_{};
  std::array<Button*, SequenceSelector::kPositions> sequenceNames_{};
  std::array<Button*, 2> setButtons_{};
  std::array<QLabel*, 2> setCaptions_{};
  ColorButton* runningLamp_ = nullptr;
  ColorButton* gapFree_ = nullptr;
  ColorButton* break_ = nullptr;
  ColorButton* stop_ = nullptr;
  ColorButton* hold_ = nullptr;
  ColorButton* store_ = nullptr;
  std::array<ColorButton*, 6> toggles_{};
  QComboBox* mode_ = nullptr;
  QuarbelText* filter_ = nullptr;
  QuarbelText* average_ = nullptr;
  QLineEdit* timer_ = nullptr;
  QLabel* holdingLabel_ = nullptr;
  QLabel* holdingUnit_ = nullptr;
  QuarbelText* holding_ = nullptr;
  QuarbelText* gain_ = nullptr;
  QuarbelText* offset_ = nullptr;
  QuarbelText* timeWindow_ = nullptr;
  QuarbelText* timeOffset_ = nullptr;
  QSlider* timeWindowSlider_ = nullptr;
  QScrollBar* timeOffsetBar_ = nullptr;
  QuarbelText* channelCount_ = nullptr;
  std::array<ActiveChannelButton*, 4> channelButtons_{};
};
