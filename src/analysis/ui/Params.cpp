/*
 * Builds the front panel once and afterwards only copies the core's state into its widgets. User
 * input goes from a widget's signal to one operation of FrontPanelCore, and what the panel then
 * shows is read back from the core, so a refused or adjusted value does not stay as if it had been
 * accepted. ShowValues can be called at any time after Build, since it sets check states with
 * setChecked, which does not emit the clicked signal the handlers listen to. The focus policies
 * matter for this refresh: only editable fields can hold the focus, and a focused field is
 * skipped.
 */
#include "analysis/ui/Params.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "analysis/ui/RSealWnd.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsRecord.h"

namespace {

constexpr int kRowHeight = 22;
// Used with its negative as a range that takes in every finite double. numeric_limits::min() would
// not do as the lower end, being the smallest positive normal number.
constexpr double kLargest = std::numeric_limits<double>::max();
// The index is shared with kParameterNames, kParameterLabels, ParameterDescriptor and the widget
// arrays of Params; a change of order must be made in all of them.
constexpr FrontPanelCore::Parameter kParameterOrder[] = {
    FrontPanelCore::Parameter::Bandwidth, FrontPanelCore::Parameter::Temperature, FrontPanelCore::Parameter::UserParam1,
    FrontPanelCore::Parameter::UserParam2};
// Object names, and the labels unless a user parameter has a name of its own.
constexpr const char* kParameterNames[] = {"Bandwidth", "Temperature", "User Param 1", "User Param 2"};
constexpr const char* kParameterLabels[] = {"Bandw.", "Temp.", "Param 1", "Param 2"};
constexpr int kFieldWidth = 96;

// A field that is not editable also refuses the focus, so clicking a reading does not end the
// typing in another field.
QuarbelText* Field(NumericField field, const char* name, bool editable, QWidget* parent) {
  auto* box = new QuarbelText(std::move(field), parent);
  box->setObjectName(name);
  box->setFixedHeight(kRowHeight);
  box->setFixedWidth(kFieldWidth);
  if (!editable) {
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
  }
  return box;
}

QuarbelText* Reading(const char* unit, const char* name, QWidget* parent) {
  return Field(NumericField::RealWithUnit(unit, -kLargest, kLargest), name, false, parent);
}

// Without a focus policy of its own, a button leaves the focus in the field being edited when it
// is clicked. The text doubles as the object name, and a width of 0 leaves the width to the
// layout.
QPushButton* Push(const QString& text, QWidget* parent, int width = 0) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(text);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedHeight(kRowHeight);
  if (width > 0) button->setFixedWidth(width);
  return button;
}

QLabel* Label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedHeight(kRowHeight);
  return label;
}

// The index must be 0 to 3 and is not checked. The result refers into the settings record, not to
// the local array, so it is valid as long as the record is.
const ChannelDescriptor& ParameterDescriptor(const SettingsRecord& settings, int index) {
  const ChannelDescriptor* descriptors[] = {&settings.bandwidth, &settings.temperature, &settings.userParam1,
                                            &settings.userParam2};
  return *descriptors[index];
}

// Typing a number keeps the focus rule: a field being edited is not overwritten.
void ShowUnlessFocused(QuarbelText* field, double value) {
  if (!field->hasFocus()) field->SetValue(value);
}

}  // namespace

Params::Params(FrontPanelCore& core, QWidget* parent) : QScrollArea(parent), core_(core) {
  setObjectName("Params");
  setWidgetResizable(true);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  Build();
  ShowValues();
}

Params::~Params() = default;

void Params::Build() {
  inner_ = new QWidget(this);
  auto* rows = new QVBoxLayout(inner_);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(3);
  auto* readingsGrid = new QGridLayout;
  auto* settingsGrid = new QGridLayout;
  for (QGridLayout* grid : {readingsGrid, settingsGrid}) {
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
  }

  // The seal test and its switches.
  auto* buttons = new QHBoxLayout;
  sealTest_ = Push("Seal Test", inner_);
  sealTest_->setCheckable(true);
  // A checkable button has already toggled itself when clicked arrives. ShowValues then sets it to
  // the state the core reports, which may differ.
  connect(sealTest_, &QPushButton::clicked, this, [this] {
    emit sealTestClicked();
    ShowValues();
  });
  calcRsCm_ = Push("Calc RsCm", inner_);
  calcRsCm_->setCheckable(true);
  connect(calcRsCm_, &QPushButton::clicked, this, [this] { core_.RequestRsCm(); });
  playSound_ = new QCheckBox("Play sound", inner_);
  playSound_->setObjectName("Play sound");
  playSound_->setFocusPolicy(Qt::NoFocus);
  connect(playSound_, &QCheckBox::clicked, this, [this] { core_.TogglePlaySound(); });
  clip_ = Label("Clip", inner_);
  clip_->setObjectName("Clip");
  clip_->setAlignment(Qt::AlignCenter);
  clip_->setFixedWidth(34);
  // Needed for the indicator's colour: a label does not fill its background by default, and
  // ShowValues changes only the palette's Window colour.
  clip_->setAutoFillBackground(true);
  for (QWidget* widget : std::initializer_list<QWidget*>{sealTest_, calcRsCm_, playSound_, clip_})
    buttons->addWidget(widget);
  buttons->addStretch();
  rows->addLayout(buttons);

  // The readings.
  voltage_ = Field(NumericField::Real(-kLargest, kLargest), "Voltage", false, inner_);
  current_ = Reading("A", "Current", inner_);
  resistance_ = Reading("Ohm", "Resistance", inner_);
  noise_ = Reading("A", "Noise", inner_);
  rs_ = Reading("Ohm", "Rs", inner_);
  cm_ = Reading("F", "Cm", inner_);
  noiseLabel_ = Label("Noise", inner_);
  const std::pair<QWidget*, QuarbelText*> readings[] = {
      {Label("I", inner_), current_}, {Label("R", inner_), resistance_}, {Label("V", inner_), voltage_},
      {noiseLabel_, noise_},          {Label("Rs", inner_), rs_},        {Label("Cm", inner_), cm_}};
  // Two rows of three pairs, each a label column followed by a field column: pair 4 ("Rs") goes to
  // row 1, columns 2 and 3.
  for (int i = 0; i < 6; ++i) {
    readingsGrid->addWidget(readings[i].first, i / 3, 2 * (i % 3));
    readingsGrid->addWidget(readings[i].second, i / 3, 2 * (i % 3) + 1);
  }
  // Columns 0 to 5 are in use; the empty column 6 takes the spare width, so the fields stay
  // together at the left.
  readingsGrid->setColumnStretch(6, 1);
  rows->addLayout(readingsGrid);

  // The active channel's gain and the four parameters, editable.
  gainLabel_ = Label("Gain", inner_);
  gain_ = Field(NumericField::Real(-kLargest, kLargest), "Gain", true, inner_);
  connect(gain_, &QuarbelText::valueEntered, this, [this](double value) {
    core_.SetGain(value);  // refused while a recording runs: the field shows the gain again
    // Written directly and not through ShowUnlessFocused, which would skip the field if it still
    // has the focus after the entry.
    gain_->SetValue(core_.Values().gains[ActiveChannel()]);
  });
  auto* gainRow = new QHBoxLayout;
  gainRow->addWidget(gain_);
  QPushButton* up = Push("+", inner_, 24);
  QPushButton* down = Push("-", inner_, 24);
  // The step handlers do not write the gain field themselves; ShowValues brings the new gain into
  // it.
  connect(up, &QPushButton::clicked, this, [this] { core_.StepGain(LookupTable::Direction::Up); });
  connect(down, &QPushButton::clicked, this, [this] { core_.StepGain(LookupTable::Direction::Down); });
  gainRow->addWidget(up);
  gainRow->addWidget(down);
  gainRow->addStretch();
  settingsGrid->addWidget(gainLabel_, 0, 0);
  settingsGrid->addLayout(gainRow, 0, 1, 1, 3);
  for (int i = 0; i < kParameters; ++i) {
    parameterLabels_[i] = Label(kParameterLabels[i], inner_);
    parameters_[i] = Field(NumericField::Real(-kLargest, kLargest), kParameterNames[i], true, inner_);
    // The handler runs long after this loop has ended, so it captures copies of the parameter and
    // the field pointer instead of the loop index.
    const FrontPanelCore::Parameter parameter = kParameterOrder[i];
    QuarbelText* field = parameters_[i];
    connect(field, &QuarbelText::valueEntered, this, [this, parameter, field](double value) {
      core_.SetParameter(parameter, value);
      field->SetValue(core_.ParameterValue(parameter));
    });
    // Row 0 belongs to the gain; the parameters follow two to a row, so index 3 lands in row 2,
    // columns 2 and 3.
    const int row = 1 + i / 2;
    settingsGrid->addWidget(parameterLabels_[i], row, 2 * (i % 2));
    settingsGrid->addWidget(parameters_[i], row, 2 * (i % 2) + 1);
  }
  settingsGrid->setColumnStretch(4, 1);
  rows->addLayout(settingsGrid);

  // The zap and its fields.
  zapRow_ = new QWidget(inner_);
  auto* zapLayout = new QHBoxLayout(zapRow_);
  zapLayout->setContentsMargins(0, 0, 0, 0);
  zap_ = Push("Zap", zapRow_, 44);
  connect(zap_, &QPushButton::clicked, this, [this] { core_.Zap(); });
  zapDuration_ = Field(NumericField::Real(0.0, kLargest), "Zap duration", true, zapRow_);
  zapAmplitude_ = Field(NumericField::Real(-kLargest, kLargest), "Zap amplitude", true, zapRow_);
  connect(zapDuration_, &QuarbelText::valueEntered, this, [this](double seconds) {
    core_.SetZapDurationS(seconds);
    ShowValues();
  });
  connect(zapAmplitude_, &QuarbelText::valueEntered, this, [this](double millivolts) {
    core_.SetZapAmplitudeMv(millivolts);
    ShowValues();
  });
  // "<-"/"->" halve and double the duration, "v"/"^" the amplitude.
  const auto addScaleButtons = [this, zapLayout](const char* halve, const char* twice,
                                                 void (FrontPanelCore::*scale)(double)) {
    for (const auto& [text, factor] : {std::pair{halve, 0.5}, std::pair{twice, 2.0}}) {
      QPushButton* button = Push(text, zapRow_, 26);
      // The init-capture copies factor out of the structured binding, which C++17 does not let a
      // lambda capture by name. The member pointer is copied as well, as both must outlive this
      // call.
      connect(button, &QPushButton::clicked, this, [this, scale, factor = factor] {
        (core_.*scale)(factor);
        ShowValues();
      });
      zapLayout->addWidget(button);
    }
  };
  zapLayout->addWidget(zap_);
  zapLayout->addWidget(zapDuration_);
  zapLayout->addWidget(Label("s", zapRow_));
  // The layout keeps the order of the calls, so the scale buttons must be added here to stand
  // between their own field and the next one.
  addScaleButtons("<-", "->", &FrontPanelCore::ScaleZapDuration);
  zapLayout->addWidget(zapAmplitude_);
  zapLayout->addWidget(Label("mV", zapRow_));
  addScaleButtons("v", "^", &FrontPanelCore::ScaleZapAmplitude);
  zapLayout->addStretch();
  rows->addWidget(zapRow_);
  // This stretch has to stay the last item, because AddSection inserts directly before it.
  rows->addStretch();
  setWidget(inner_);
}

void Params::ShowValues() {
  const FrontPanelValues& values = core_.Values();
  const SettingsRecord& settings = core_.Settings();
  sealTest_->setChecked(core_.SealTestButtonDown());
  calcRsCm_->setChecked(core_.RsCmRequested());
  calcRsCm_->setVisible(settings.hideRsCmButton == 0);
  playSound_->setChecked(settings.playSound != 0);
  playSound_->setVisible(settings.showPlaySoundBox != 0);
  QPalette palette = clip_->palette();
  // The normal colour is taken from the Button role, which is not changed here, so the indicator
  // finds its way back from red.
  palette.setColor(QPalette::Window, core_.ClippingShown() ? Qt::red : palette.color(QPalette::Button));
  clip_->setPalette(palette);

  // The readings cannot hold the focus, so they are written without the check that the editable
  // fields need.
  current_->SetValue(values.currentA);
  noise_->SetValue(values.noiseA);
  noise_->setVisible(settings.showNoiseBox != 0);
  noiseLabel_->setVisible(settings.showNoiseBox != 0);
  voltage_->SetValue(values.voltageReading);
  resistance_->SetValue(values.resistanceOhm);
  rs_->SetValue(values.rsOhm);
  cm_->SetValue(values.cmF);

  const std::size_t channel = ActiveChannel();
  gainLabel_->setText(
      QString("Gain %1 (V/%2)").arg(channel).arg(QString::fromStdString(settings.channelDescriptors[channel].unit)));
  ShowUnlessFocused(gain_, values.gains[channel]);
  ShowParameters();

  zapRow_->setVisible(settings.showZapButton != 0);
  ShowUnlessFocused(zapDuration_, settings.zapDurationS);
  ShowUnlessFocused(zapAmplitude_, settings.zapAmplitudeMv);
  ShowLargeSealWindow();
}

// Sections keep the order of their calls. Build leaves five items, the stretch at index 4, so the
// first section goes in at 4 and the second at 5. The section becomes a child of inner_, which
// then deletes it.
void Params::AddSection(QWidget* section) {
  auto* rows = static_cast<QVBoxLayout*>(inner_->layout());
  section->setParent(inner_);
  rows->insertWidget(rows->count() - 1, section);  // above the closing stretch
}

// The clamp keeps a stored channel number usable as an index into the gains and descriptors: -1
// gives channel 0, a number too large gives the last gain channel.
std::size_t Params::ActiveChannel() const {
  return static_cast<std::size_t>(std::clamp(core_.Settings().activeChannel, 0, FrontPanelValues::kGainChannels - 1));
}

void Params::ShowParameters() {
  const SettingsRecord& settings = core_.Settings();
  for (int i = 0; i < kParameters; ++i) {
    const ChannelDescriptor& descriptor = ParameterDescriptor(settings, i);
    const QString name =
        (i >= 2 && !descriptor.name.empty()) ? QString::fromStdString(descriptor.name) : QString(kParameterLabels[i]);
    // The two-argument form of arg replaces both markers in one pass, so a "%2" inside a user's
    // parameter name is left as it is.
    parameterLabels_[i]->setText(QString("%1 (%2)").arg(name, QString::fromStdString(descriptor.unit)));
    ShowUnlessFocused(parameters_[i], core_.ParameterValue(kParameterOrder[i]));
  }
}

// The window is created at the first need and then only hidden, so its pointer stays valid for
// later calls. While the setting is on, a window the user has closed comes back with the next
// ShowValues.
void Params::ShowLargeSealWindow() {
  if (core_.Settings().largeSealWindow == 0) {
    if (sealWindow_ != nullptr) sealWindow_->hide();
    return;
  }
  if (sealWindow_ == nullptr) sealWindow_ = new RSealWnd(this);
  sealWindow_->ShowResistance(core_.Values().resistanceOhm);
  if (!sealWindow_->isVisible()) sealWindow_->show();
}
