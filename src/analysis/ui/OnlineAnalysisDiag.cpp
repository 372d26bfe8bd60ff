/*
 * Lets the user edit the online analysis settings in a modal form and writes them back on OK. The
 * constructor keeps the opening values in values_ and fills the controls from them; Values() lays
 * the state of the controls over that copy. Radio button ids are the stored setting values, so
 * choices are read straight from the button groups. EditOnlineSettings runs the whole exchange,
 * from the check that editing is allowed to the write into the current settings.
 */
#include "analysis/ui/OnlineAnalysisDiag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/OnlineAnalysis.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"

namespace {

constexpr int kOffsetLimit = 1000;
// The channel fields accept 0 to 15, so sixteen channels can be chosen.
constexpr int kChannelLimit = 15;
constexpr double kLargest = std::numeric_limits<double>::max();

QuarbelText* Field(NumericField rule, const char* name, double value, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  field->SetValue(value);
  return field;
}

// Radio buttons in a group box, each with the setting value it stands for; a value of -1 marks a button that is
// there but not implemented (disabled).
QButtonGroup* Choices(const QString& title, const std::vector<std::pair<const char*, int>>& buttons, int current,
                      QBoxLayout* into, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const auto& [text, id] : buttons) {
    auto* button = new QRadioButton(text, box);
    button->setObjectName(text);
    layout->addWidget(button);
    // The button stays out of the group, so it can never be the checked choice. It also keeps -1
    // away from addButton, where Qt takes it as a request to assign an id of its own.
    if (id < 0) {
      button->setEnabled(false);
      continue;
    }
    group->addButton(button, id);
    // When current matches no id, no button is checked, and Chosen later falls back to the opening
    // value.
    button->setChecked(id == current);
  }
  into->addWidget(box);
  return group;
}

// The checked button's value, or the value the dialog was opened with when none is checked (a choice the dialog
// has no button for).
int Chosen(const QButtonGroup* group, int previous) {
  // checkedId() is -1 when no button is checked. An x value of 4 has no button in this dialog, so
  // it comes back as 4 and is not overwritten with -1.
  const int id = group->checkedId();
  return id >= 0 ? id : previous;
}

}  // namespace

// Each control is filled from values, while values_ keeps what has no control or no matching
// button. The Qt parents own the widgets, so the member pointers are only for reading them later.
OnlineAnalysisDiag::OnlineAnalysisDiag(const OnlineAnalysisSettings& values, QWidget* parent)
    : QDialog(parent), values_(values) {
  setObjectName("OnlineAnalysisDiag");
  setWindowTitle("Online Analysis");
  auto* layout = new QVBoxLayout(this);

  auto* choices = new QHBoxLayout;
  // The ids are the stored values, not positions: time is 3 and index is 2, although time is
  // listed first. Buttons can be reordered freely, but a changed id changes what is stored.
  xValue_ = Choices("X value", {{"voltage", 0}, {"duration", 1}, {"time", 3}, {"index", 2}, {"not impl.", -1}},
                    values.xValue, choices, this);
  yValue_ = Choices("Y value", {{"mean", 0}, {"min", 1}, {"max", 2}, {"ratio", 3}, {"Integral", 4}, {"Not Impl.", -1}},
                    values.yValue, choices, this);
  layout->addLayout(choices);

  auto* form = new QFormLayout;
  // The three offsets are limited to -1000 to 1000, which fits the cast to int in Values().
  xOffset_ = Field(NumericField::Integer(-kOffsetLimit, kOffsetLimit), "XSegmentOffset", values.xSegmentOffset, this);
  yOffset_ = Field(NumericField::Integer(-kOffsetLimit, kOffsetLimit), "YSegmentOffset", values.ySegmentOffset, this);
  y2Offset_ =
      Field(NumericField::Integer(-kOffsetLimit, kOffsetLimit), "YSegment2Offset", values.ySegment2Offset, this);
  startPercent_ = Field(NumericField::Real(0.0, 100.0), "StartPercent", values.startPercent, this);
  endPercent_ = Field(NumericField::Real(0.0, 100.0), "EndPercent", values.endPercent, this);
  form->addRow("Offset relevant x segment", xOffset_);
  form->addRow("Offset relevant y segment", yOffset_);
  form->addRow("Offset relevant y segment 2", y2Offset_);
  form->addRow("Offset in % for start of analysis of segment", startPercent_);
  form->addRow("Offset in % for end of analysis of segment", endPercent_);
  invertY_ = new QCheckBox("Invert Y", this);
  invertY_->setObjectName("InvertY");
  invertY_->setChecked(values.invertY != 0);
  form->addRow(invertY_);
  layout->addLayout(form);

  auto* ratio = new QGroupBox("Ratio", this);
  auto* ratioLayout = new QGridLayout(ratio);
  ratioMode_ = new QButtonGroup(ratio);
  const char* ratioTexts[] = {"Calculate the ratio (mean, integral, .. ) from one channel",
                              "Calculate the ratio from two channels (can be the same)"};
  // The loop index is the text index, the button id, the stored mode and the grid row at once, so
  // these must stay in step. Each button spans the four columns that the channel row below needs.
  for (int mode = 0; mode < 2; ++mode) {
    auto* button = new QRadioButton(ratioTexts[mode], ratio);
    button->setObjectName(mode == 0 ? "RatioFromOneChannel" : "RatioFromTwoChannels");
    ratioMode_->addButton(button, mode);
    button->setChecked(values.ratioMode == mode);
    ratioLayout->addWidget(button, mode, 0, 1, 4);
  }
  channel1_ = Field(NumericField::Integer(0, kChannelLimit), "Channel1", values.channel1, ratio);
  channel2_ = Field(NumericField::Integer(0, kChannelLimit), "Channel2", values.channel2, ratio);
  ratioLayout->addWidget(new QLabel("Channel 1", ratio), 2, 0);
  ratioLayout->addWidget(channel1_, 2, 1);
  ratioLayout->addWidget(new QLabel("Channel 2", ratio), 2, 2);
  ratioLayout->addWidget(channel2_, 2, 3);
  // The three constants may be any finite double, negative ones included, as the range runs to the
  // largest double on both sides.
  k_ = Field(NumericField::Real(-kLargest, kLargest), "K", values.k, ratio);
  a_ = Field(NumericField::Real(-kLargest, kLargest), "A", values.a, ratio);
  b_ = Field(NumericField::Real(-kLargest, kLargest), "B", values.b, ratio);
  ratioLayout->addWidget(new QLabel("K", ratio), 3, 0);
  ratioLayout->addWidget(k_, 3, 1);
  ratioLayout->addWidget(new QLabel("A", ratio), 4, 0);
  ratioLayout->addWidget(a_, 4, 1);
  ratioLayout->addWidget(new QLabel("B", ratio), 5, 0);
  ratioLayout->addWidget(b_, 5, 1);
  // The spaces line up the fraction only in a fixed-width font. The label covers rows 3 to 5 in
  // columns 2 and 3, beside the fields for K, A and B.
  auto* formula = new QLabel("             Y1 - A\nRatio = K -------------\n             Y2 - B", ratio);
  formula->setFont(QFont("monospace"));
  ratioLayout->addWidget(formula, 3, 2, 3, 2);
  layout->addWidget(ratio);

  auto* integral = new QHBoxLayout;
  // Both integral modes have a button, but Values() still reads them through Chosen, so a stored
  // value other than 0 or 1 is kept until a button is chosen.
  integralMode_ =
      Choices("Integral", {{"Simple Integral", 0}, {"Subtract Baseline", 1}}, values.integralMode, integral, this);
  layout->addLayout(integral);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Starting from values_ lets settings without a control pass through unchanged. The widgets are
// read at the time of the call, so the result follows the form even before OK.
OnlineAnalysisSettings OnlineAnalysisDiag::Values() const {
  OnlineAnalysisSettings values = values_;
  values.xValue = Chosen(xValue_, values_.xValue);
  values.yValue = Chosen(yValue_, values_.yValue);
  // The fields deliver doubles; the cast drops a fraction toward zero.
  values.xSegmentOffset = static_cast<int>(xOffset_->Value());
  values.ySegmentOffset = static_cast<int>(yOffset_->Value());
  values.ySegment2Offset = static_cast<int>(y2Offset_->Value());
  values.startPercent = startPercent_->Value();
  values.endPercent = endPercent_->Value();
  values.invertY = invertY_->isChecked() ? 1 : 0;
  values.ratioMode = Chosen(ratioMode_, values_.ratioMode);
  values.channel1 = static_cast<int>(channel1_->Value());
  values.channel2 = static_cast<int>(channel2_->Value());
  values.k = k_->Value();
  values.a = a_->Value();
  values.b = b_->Value();
  values.integralMode = Chosen(integralMode_, values_.integralMode);
  return values;
}

bool OnlineAnalysisDiag::EditOnlineSettings(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent) {
  // Checked first, so no dialog appears when editing is refused. The caller gets the same false as
  // after Cancel.
  if (!analysis.SettingsEditable()) return false;
  OnlineAnalysisDiag dialog(OnlineAnalysisSettings::From(settings.Current()), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Closing the window or pressing Escape counts as a rejection in Qt, so those also leave the
  // settings unchanged.
  dialog.Values().ApplyTo(settings.Current());
  return true;
}
