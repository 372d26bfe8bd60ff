/*
 * Puts the most used online analysis settings in two rows of controls above the plot and applies
 * each change at once. A user action goes through Apply, which runs a command on the settings,
 * reads all controls back from them and redraws. The settings are the shared state: the controls
 * only mirror them. Analysis changes may arrive from another thread and are queued to the
 * user-interface thread, where they only trigger a redraw.
 */
#include "analysis/ui/OnlinePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "analysis/OnlineAnalysis.h"
#include "analysis/ui/OnlinePlotWindow.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"

namespace {

constexpr int kRowHeight = 22;
constexpr int kOffsetLimit = 1000;
constexpr double kLargest = std::numeric_limits<double>::max();
// The position in each list is the value passed to SetXValue or SetYValue, and RefreshControls
// selects entries by the same number. The order must therefore match the numbering in
// OnlineAnalysisData: Index is 2 and Time is 3.
constexpr const char* kXNames[] = {"Voltage", "Duration", "Index", "Time", "Temperature"};
constexpr const char* kYNames[] = {"Mean", "Min", "Max", "Ratio", "Integral", "Temperature", "Capacitance"};

QuarbelText* Field(NumericField rule, const char* name, int width, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  field->setFixedSize(width, kRowHeight);
  return field;
}

// Reads count entries without a check, so the array must hold at least that many.
QComboBox* List(const char* name, const char* const* entries, int count, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (int i = 0; i < count; ++i) list->addItem(entries[i]);
  list->setFixedHeight(kRowHeight);
  return list;
}

// The label takes its parent from the widget, so the widget needs its parent before this call.
void AddLabelled(QHBoxLayout* row, const char* label, QWidget* widget) {
  row->addWidget(new QLabel(label, widget->parentWidget()));
  row->addWidget(widget);
}

}  // namespace

// The panel keeps references to analysis and settings, so both must outlive it. commands_ receives
// a function instead of a pointer, which lets it ask for the set that is current at the time.
OnlinePanel::OnlinePanel(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent)
    : QWidget(parent),
      analysis_(analysis),
      settings_(settings),
      commands_([&settings] { return &settings.Current(); }) {
  setObjectName("OnlinePanel");
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // The message pane may be small: the page then shows what fits rather than growing the window.
  setMinimumSize(1, 1);
  // Build must come first, because RefreshControls uses the widgets it creates.
  Build();
  RefreshControls();
  // A sweep may be analysed on the recording thread; the plot is drawn on the user-interface thread, and the weak
  // pointer tells whether the panel still exists there.
  QPointer<OnlinePanel> self(this);
  // The call is posted to qApp, so it does not depend on the panel as a receiver, and the
  // recording thread goes on without waiting for the drawing.
  analysis_.SetChangeListener([self] {
    QMetaObject::invokeMethod(
        qApp,
        [self] {
          if (self) self->Redraw();
        },
        Qt::QueuedConnection);
  });
}

// Stops further notifications. A redraw that is already queued finds its weak pointer null and
// does nothing.
OnlinePanel::~OnlinePanel() { analysis_.SetChangeListener({}); }

void OnlinePanel::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);

  auto* first = new QHBoxLayout;
  xOffset_ = Field(NumericField::Integer(-kOffsetLimit, kOffsetLimit), "XSegmentOffset", 40, this);
  yOffset_ = Field(NumericField::Integer(-kOffsetLimit, kOffsetLimit), "YSegmentOffset", 40, this);
  invert_ = new QCheckBox("Invert y", this);
  invert_->setObjectName("InvertY");
  xList_ = List("X", kXNames, OnlineAnalysisData::kXValues, this);
  yList_ = List("Y", kYNames, OnlineAnalysisData::kYValues, this);
  AddLabelled(first, "offs. rel x", xOffset_);
  AddLabelled(first, "offs. rel y", yOffset_);
  first->addWidget(invert_);
  AddLabelled(first, "X", xList_);
  AddLabelled(first, "Y", yList_);
  first->addStretch(1);

  auto* second = new QHBoxLayout;
  multiplier_ = Field(NumericField::Real(-kLargest, kLargest), "Multiplier", 70, this);
  offset_ = Field(NumericField::Real(-kLargest, kLargest), "Offset", 70, this);
  AddLabelled(second, "multiplier", multiplier_);
  // Plus and minus undo each other: a multiplier of 3 becomes 6 and then 3 again.
  second->addWidget(Button("+", [this] { Apply([](OnlinePanelCommands& c) { c.ScaleMultiplier(2.0); }); }));
  second->addWidget(Button("-", [this] { Apply([](OnlinePanelCommands& c) { c.ScaleMultiplier(0.5); }); }));
  AddLabelled(second, "offset", offset_);
  second->addWidget(Button("^", [this] { Apply([](OnlinePanelCommands& c) { c.ShiftOffset(0.1); }); }));
  second->addWidget(Button("v", [this] { Apply([](OnlinePanelCommands& c) { c.ShiftOffset(-0.1); }); }));
  second->addWidget(Button("Reset", [this] { Apply([](OnlinePanelCommands& c) { c.ResetZoom(); }); }));
  // Only repaints; unlike the other buttons it runs no command and leaves the settings alone.
  second->addWidget(Button("Refresh", [this] { Redraw(); }));
  second->addStretch(1);

  plot_ = new OnlinePlotWindow(analysis_, settings_, this);
  layout->addLayout(first);
  layout->addLayout(second);
  // The stretch factor gives the plot the height left over by the two rows.
  layout->addWidget(plot_, 1);

  connect(xOffset_, &QuarbelText::valueEntered, this, [this](double value) {
    Apply([value](OnlinePanelCommands& c) { c.SetXSegmentOffset(static_cast<int>(value)); });
  });
  connect(yOffset_, &QuarbelText::valueEntered, this, [this](double value) {
    Apply([value](OnlinePanelCommands& c) { c.SetYSegmentOffset(static_cast<int>(value)); });
  });
  // clicked and activated follow user actions, not setChecked or setCurrentIndex. RefreshControls
  // can therefore set these controls without starting another command.
  connect(invert_, &QCheckBox::clicked, this,
          [this](bool on) { Apply([on](OnlinePanelCommands& c) { c.SetInvertY(on); }); });
  connect(xList_, &QComboBox::activated, this,
          [this](int index) { Apply([index](OnlinePanelCommands& c) { c.SetXValue(index); }); });
  connect(yList_, &QComboBox::activated, this,
          [this](int index) { Apply([index](OnlinePanelCommands& c) { c.SetYValue(index); }); });
  connect(multiplier_, &QuarbelText::valueEntered, this,
          [this](double value) { Apply([value](OnlinePanelCommands& c) { c.SetMultiplier(value); }); });
  connect(offset_, &QuarbelText::valueEntered, this,
          [this](double value) { Apply([value](OnlinePanelCommands& c) { c.SetOffset(value); }); });
}

QPushButton* OnlinePanel::Button(const QString& text, std::function<void()> action) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(text);
  // A click leaves the keyboard focus where it was, for example in a number field.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedHeight(kRowHeight);
  // Single-character buttons are 24 to 28 pixels wide, longer texts 56 to 72.
  button->setMinimumWidth(text.size() > 1 ? 56 : 24);
  button->setMaximumWidth(text.size() > 1 ? 72 : 28);
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

// The order matters: the command changes the settings first, then the controls show what was
// really stored, including values changed by a button such as "+", and the plot is redrawn last.
void OnlinePanel::Apply(const std::function<void(OnlinePanelCommands&)>& command) {
  command(commands_);
  RefreshControls();
  Redraw();
}

void OnlinePanel::RefreshControls() {
  const SettingsRecord& settings = settings_.Current();
  xOffset_->SetValue(settings.xSegmentOffset);
  yOffset_->SetValue(settings.ySegmentOffset);
  invert_->setChecked(settings.invertY != 0);
  // The stored number goes through XValueOf before it becomes a list position.
  xList_->setCurrentIndex(static_cast<int>(OnlineAnalysisData::XValueOf(settings.onlineXValue)));
  yList_->setCurrentIndex(static_cast<int>(OnlineAnalysisData::YValueOf(settings.onlineYValue)));
  multiplier_->SetValue(settings.plotMultiplier);
  offset_->SetValue(settings.plotOffset);
}

// update() only schedules a paint, so several calls in a row can be merged into one.
void OnlinePanel::Redraw() { plot_->update(); }

// The settings can change while the panel is hidden, so the controls are read again each time it
// is shown.
void OnlinePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RefreshControls();
}
