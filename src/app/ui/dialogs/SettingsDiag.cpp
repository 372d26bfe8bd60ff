/*
 * Edits one settings set on a copy, spread over two tab pages. The build methods create the
 * controls and Bind() notes which record member a numeric field stands for; Fill() then carries
 * the copy into the controls and Gather() carries them back. Edited() is the way to read the
 * result, as it first settles a field still being typed in. EditSettings() runs the dialog,
 * applies the copy and repeats while the record asks to be reopened. Load() is the exception to
 * the copy: it changes the set itself.
 */
#include "app/ui/dialogs/SettingsDiag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "acq/GapFreeControl.h"
#include "app/ui/dialogs/EscapeClosesDialog.h"
#include "base/HostPort.h"
#include "base/ui/QuarbelText.h"
#include "settings/LookupTable.h"
#include "settings/SettingsEdits.h"
#include "settings/SettingsFieldRules.h"

namespace {

using Rules = SettingsFieldRules;

// The index in the list is the sourceKind stored in the descriptor, so "ADC" is stored as 2;
// reordering the entries would change the meaning of existing settings.
const QStringList kChannelSources = {"Default", "Value", "ADC"};
// The first three entries agree with the channel list. "Eqn." is kind 3, which the channel list
// does not offer.
const QStringList kParameterSources = {"Default", "Value", "ADC", "Eqn."};
// The order must be that of ParameterDescriptors(), as both are indexed by the same row number.
const char* const kParameterNames[SettingsDiag::kParameterRows] = {"Bandwidth", "Temperature", "User Param 1",
                                                                   "User Param 2"};
constexpr int kNarrowField = 56;
constexpr int kPathWidth = 260;

QLineEdit* ReadOnlyLine(const char* name, QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setObjectName(name);
  line->setReadOnly(true);
  return line;
}

// Hands back two objects: the group as the result and its layout through form, whose former value
// is overwritten. The group owns the layout.
QGroupBox* FormGroup(const QString& title, QWidget* parent, QFormLayout*& form) {
  auto* group = new QGroupBox(title, parent);
  form = new QFormLayout(group);
  return group;
}

}  // namespace

SettingsDiag::SettingsDiag(SettingsSets& sets, int set, const InterfaceVoltageRanges& ranges, HostPort& host,
                           QWidget* parent)
    : QDialog(parent), sets_(sets), set_(set), ranges_(ranges), host_(host) {
  setObjectName("SettingsDiag");
  // From here on the controls work on the copy, so "Cancel" drops the edits without touching the
  // set.
  edited_.CopyFrom(sets.Set(set));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(BuildDescriptorPage(), "Gains and parameters");
  tabs_->addTab(BuildGeneralPage(), "General");
  layout->addWidget(tabs_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  // Buttons with the action role trigger neither accepted nor rejected, so "Load" and "Save" need
  // the connections of their own below.
  load_ = buttons->addButton("Load", QDialogButtonBox::ActionRole);
  save_ = buttons->addButton("Save", QDialogButtonBox::ActionRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(load_, &QPushButton::clicked, this, &SettingsDiag::Load);
  connect(save_, &QPushButton::clicked, this, &SettingsDiag::Save);
  layout->addWidget(buttons);
  // Must follow the building of the pages, because only numeric boxes that already exist are
  // watched.
  new EscapeClosesDialog(*this);
  // Comes last because it writes to controls of both pages. The numeric fields made by Bind() have
  // no value from the record until now.
  Fill();
}

// --- building

QuarbelText* SettingsDiag::Bind(NumericField rule, const char* name, double SettingsRecord::*real, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  // Exactly one of the two member pointers is set; Fill() and Gather() test real and otherwise use
  // integer, so a binding with neither would break both.
  bindings_.push_back({field, real, nullptr});
  return field;
}

// Chosen by the compiler when the record member is an int. Gather() cuts the field's value to a
// whole number for these.
QuarbelText* SettingsDiag::Bind(NumericField rule, const char* name, int SettingsRecord::*integer, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  bindings_.push_back({field, nullptr, integer});
  return field;
}

// Looks the field up by object name among all descendants and gives null for an unknown name.
// ShowPointsPerSweep() uses the result untested, so the names it asks for must stay in step with
// BuildGapFreeGroup().
QuarbelText* SettingsDiag::Field(const char* name) const { return findChild<QuarbelText*>(name); }

// A channel is not switched on or off here, so row.enabled gets no control; FillRow() and
// GatherRow() test for that and leave the descriptor's flag alone.
SettingsDiag::DescriptorRow SettingsDiag::BuildChannelRow(QWidget* parent) {
  DescriptorRow row;
  row.adc = new QuarbelText(Rules::AdcInput(), parent);
  row.unit = new QLineEdit(parent);
  row.sourceAdc = new QuarbelText(Rules::AdcInput(), parent);
  BuildRowTail(row, kChannelSources, parent);
  return row;
}

// The counterpart of a channel row: it has a check box but no input of its own, so row.adc gets no
// control. The "ADC" column of the parameters shows sourceAdc instead.
SettingsDiag::DescriptorRow SettingsDiag::BuildParameterRow(const QString& name, QWidget* parent) {
  DescriptorRow row;
  row.enabled = new QCheckBox(name, parent);
  row.sourceAdc = new QuarbelText(Rules::AdcInput(), parent);
  row.unit = new QLineEdit(parent);
  BuildRowTail(row, kParameterSources, parent);
  return row;
}

// Adds the controls that both kinds of row share. The caller has to create adc, unit and sourceAdc
// first, since their widths are set here; the null test is for parameter rows, which have no adc.
void SettingsDiag::BuildRowTail(DescriptorRow& row, const QStringList& sources, QWidget* parent) {
  row.source = new QComboBox(parent);
  row.source->addItems(sources);
  row.defaultValue = new QuarbelText(Rules::AnyReal(), parent);
  row.table = new QLineEdit(parent);
  row.table->setMinimumWidth(kPathWidth);
  row.change = new QPushButton("Change", parent);
  // Leaves "OK" as the button that Enter presses, so typing in a row does not end in a file
  // dialog.
  row.change->setAutoDefault(false);
  for (QWidget* narrow :
       {static_cast<QWidget*>(row.adc), static_cast<QWidget*>(row.sourceAdc), static_cast<QWidget*>(row.unit)})
    if (narrow != nullptr) narrow->setFixedWidth(kNarrowField);
}

QWidget* SettingsDiag::BuildDescriptorPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);

  auto* channels = new QGroupBox("source and gain source", page);
  auto* channelGrid = new QGridLayout(channels);
  const QStringList channelHeads = {"", "ADC", "Unit", "Gain ADC", "source", "default", "table-file or equation"};
  for (int column = 0; column < channelHeads.size(); ++column)
    channelGrid->addWidget(new QLabel(channelHeads[column], channels), 0, column);
  for (int i = 0; i < kChannelRows; ++i) {
    // A reference to the member, so the controls built next are stored in channels_, where Fill()
    // and Gather() find them.
    DescriptorRow& row = channels_[i];
    channelGrid->addWidget(new QLabel(QString::number(i), channels), i + 1, 0);
    row = BuildChannelRow(channels);
    const QString number = QString::number(i);
    row.adc->setObjectName("ChannelAdc " + number);
    row.unit->setObjectName("ChannelUnit " + number);
    row.sourceAdc->setObjectName("ChannelGainAdc " + number);
    row.source->setObjectName("ChannelSource " + number);
    row.defaultValue->setObjectName("ChannelDefault " + number);
    row.table->setObjectName("ChannelTable " + number);
    int column = 1;
    // The order here is the column order and must follow channelHeads. Column 0 holds the row
    // number, so counting starts at 1 and "Change" lands in column 7, which has no heading.
    for (QWidget* control : std::initializer_list<QWidget*>{row.adc, row.unit, row.sourceAdc, row.source,
                                                            row.defaultValue, row.table, row.change})
      channelGrid->addWidget(control, i + 1, column++);
    // Captures the index rather than the local reference; the row is looked up in channels_ when
    // the button is clicked.
    connect(row.change, &QPushButton::clicked, this, [this, i] { ChooseTable(channels_[i]); });
  }
  // Column 6 is the table or equation, the one text that can be long, so it takes the spare width.
  channelGrid->setColumnStretch(6, 1);
  layout->addWidget(channels);

  auto* parameters = new QGroupBox("Parameters", page);
  auto* parameterGrid = new QGridLayout(parameters);
  const QStringList parameterHeads = {"", "ADC", "Unit", "source", "default", "table"};
  for (int column = 0; column < parameterHeads.size(); ++column)
    parameterGrid->addWidget(new QLabel(parameterHeads[column], parameters), 0, column);
  for (int i = 0; i < kParameterRows; ++i) {
    DescriptorRow& row = parameters_[i];
    row = BuildParameterRow(kParameterNames[i], parameters);
    // Object names carry no spaces: "User Param 1" gives "UserParam1Enabled", "UserParam1Adc" and
    // so on.
    const QString name = QString(kParameterNames[i]).remove(' ');
    row.enabled->setObjectName(name + "Enabled");
    row.sourceAdc->setObjectName(name + "Adc");
    row.unit->setObjectName(name + "Unit");
    row.source->setObjectName(name + "Source");
    row.defaultValue->setObjectName(name + "Default");
    row.table->setObjectName(name + "Table");
    int column = 0;
    for (QWidget* control : std::initializer_list<QWidget*>{row.enabled, row.sourceAdc, row.unit, row.source,
                                                            row.defaultValue, row.table, row.change})
      parameterGrid->addWidget(control, i + 1, column++);
    connect(row.change, &QPushButton::clicked, this, [this, i] { ChooseTable(parameters_[i]); });
  }
  // The table is in column 5 here, one less than for the channels, because parameter rows have no
  // separate gain input.
  parameterGrid->setColumnStretch(5, 1);
  layout->addWidget(parameters);
  layout->addStretch(1);
  return page;
}

QWidget* SettingsDiag::BuildGeneralPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  grid->addWidget(BuildGeneralGroup(), 0, 0);
  grid->addWidget(BuildModeAndMiscGroups(), 0, 1);
  grid->addWidget(BuildPulseGroups(), 0, 2);
  // The two lower rows span all three columns of the groups above, and the empty row 3 takes up
  // the spare height.
  grid->addWidget(BuildGapFreeGroup(), 1, 0, 1, 3);
  grid->addWidget(BuildFileChoices(), 2, 0, 1, 3);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* SettingsDiag::BuildGeneralGroup() {
  QFormLayout* form = nullptr;
  QGroupBox* group = FormGroup("General", this, form);
  form->addRow("Number of Channels",
               Bind(Rules::ChannelCount(), "NumberOfChannels", &SettingsRecord::numberOfChannels, group));
  form->addRow("Stimulus Scale", Bind(Rules::AnyReal(), "StimulusScale", &SettingsRecord::stimulusScale, group));
  form->addRow("Stim DAC", Bind(Rules::DacOutput(), "StimDac", &SettingsRecord::stimulusDac, group));
  form->addRow("Volt. Input Scale",
               Bind(Rules::VoltageInputScale(), "VoltInputScale", &SettingsRecord::voltageInputScale, group));
  form->addRow("Voltage Inp. ADC", Bind(Rules::AdcInput(), "VoltageInpAdc", &SettingsRecord::voltageInputAdc, group));
  // Both ranges are for information only: Fill() shows them from ranges_, and Gather() does not
  // read them back.
  adcRange_ = ReadOnlyLine("AdcRange", group);
  dacRange_ = ReadOnlyLine("DacRange", group);
  form->addRow("V-Range ADC (+/-) in V", adcRange_);
  form->addRow("V-Range DAC (+/-) in V", dacRange_);
  form->addRow("Initial Buffer Size (Bytes)",
               Bind(Rules::InitialBufferBytes(), "InitialBufferSize", &SettingsRecord::initialBufferSizeBytes, group));
  return group;
}

QWidget* SettingsDiag::BuildModeAndMiscGroups() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* mode = new QGroupBox("Mode", column);
  auto* modeLayout = new QHBoxLayout(mode);
  clampMode_ = new QButtonGroup(mode);
  // The ids are the values of currentClamp, 0 for "VC" and 1 for "CC", and are used that way by
  // Fill() and Gather().
  for (const auto& [text, id] : {std::pair{"VC", 0}, std::pair{"CC", 1}}) {
    auto* button = new QRadioButton(text, mode);
    button->setObjectName(text);
    clampMode_->addButton(button, id);
    modeLayout->addWidget(button);
  }
  layout->addWidget(mode);

  QFormLayout* form = nullptr;
  QGroupBox* misc = FormGroup("Misc", column, form);
  auto* increment = new QWidget(misc);
  auto* incrementLayout = new QHBoxLayout(increment);
  incrementLayout->setContentsMargins(0, 0, 0, 0);
  incrementLayout->addWidget(
      Bind(Rules::HoldingIncrementMv(), "IncVHold", &SettingsRecord::holdingIncrementMv, increment));
  incrementLayout->addWidget(new QLabel("(arrows up/down)", increment));
  form->addRow("Inc. VHold (mV)", increment);
  form->addRow("Parameter update\ntime (ms)",
               Bind(Rules::ParameterUpdateMs(), "ParameterUpdateTime", &SettingsRecord::parameterUpdateTimeMs, misc));
  layout->addWidget(misc);

  QFormLayout* alternativeForm = nullptr;
  QGroupBox* alternative = FormGroup("Alternative output channel", column, alternativeForm);
  alternativeForm->addRow("Alternative output channel", Bind(Rules::DacOutput(), "AlternativeOutputChannel",
                                                             &SettingsRecord::alternativeOutputChannel, alternative));
  alternativeForm->addRow("Alternative output scale", Bind(Rules::AnyReal(), "AlternativeOutputScale",
                                                           &SettingsRecord::alternativeOutputScale, alternative));
  // Serves as a note, not as a setting: it is disabled, has no binding and is not read by
  // Gather().
  auto* inPgf = new QCheckBox("Now specified in pgf!", alternative);
  inPgf->setEnabled(false);
  alternativeForm->addRow(inPgf);
  auto* note = new QLabel("Use alternative output.", alternative);
  note->hide();
  alternativeForm->addRow(note);
  layout->addWidget(alternative);
  layout->addStretch(1);
  return column;
}

QWidget* SettingsDiag::BuildPulseGroups() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  QFormLayout* form = nullptr;
  QGroupBox* test = FormGroup("Test Pulse", column, form);
  pulseType_ = new QComboBox(test);
  pulseType_->setObjectName("PulseType");
  // The index is the value of testPulseSingle, so "Double" must stay at 0 and "Single" at 1.
  pulseType_->addItems({"Double", "Single"});
  form->addRow("Pulse Type", pulseType_);
  form->addRow("Sample Time (µs)",
               Bind(Rules::TestPulseSampleUs(), "TestPulseSampleTime", &SettingsRecord::testPulseSampleTimeUs, test));
  form->addRow("Amplitude (mV)",
               Bind(Rules::TestPulseAmplitudeMv(), "TestPulseAmplitude", &SettingsRecord::testPulseAmplitudeMv, test));
  form->addRow("Duration (ms)",
               Bind(Rules::TestPulseDurationMs(), "TestPulseDuration", &SettingsRecord::testPulseDurationMs, test));
  layout->addWidget(test);

  QFormLayout* zapForm = nullptr;
  QGroupBox* zap = FormGroup("Zap Pulse", column, zapForm);
  zapForm->addRow("Amplitude (mV)", Bind(Rules::AnyReal(), "ZapAmplitude", &SettingsRecord::zapAmplitudeMv, zap));
  zapForm->addRow("Duration (s)", Bind(Rules::ZapDurationS(), "ZapDuration", &SettingsRecord::zapDurationS, zap));
  layout->addWidget(zap);
  layout->addStretch(1);
  return column;
}

QWidget* SettingsDiag::BuildGapFreeGroup() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QFormLayout* form = nullptr;
  QGroupBox* gapFree = FormGroup("Gap free parameters", row, form);
  QuarbelText* sampleTime =
      Bind(Rules::GapFreeSampleMs(), "GapFreeSampleTime", &SettingsRecord::gapFreeSampleTimeMs, gapFree);
  QuarbelText* timeWindow =
      Bind(Rules::GapFreeWindowS(), "GapFreeTimeWindow", &SettingsRecord::gapFreeTimeWindowS, gapFree);
  pointsPerSweep_ = ReadOnlyLine("PointsPerSweep", gapFree);
  form->addRow("Sample Time (ms)", sampleTime);
  form->addRow("Time window (s)", timeWindow);
  form->addRow("Number of points per sweep", pointsPerSweep_);
  // The count is derived from both fields, so an entry in either one has to refresh it. Fill()
  // also calls ShowPointsPerSweep() itself after setting the values.
  connect(sampleTime, &QuarbelText::valueEntered, this, &SettingsDiag::ShowPointsPerSweep);
  connect(timeWindow, &QuarbelText::valueEntered, this, &SettingsDiag::ShowPointsPerSweep);
  layout->addWidget(gapFree);

  auto* extra = new QWidget(row);
  auto* extraForm = new QFormLayout(extra);
  extraForm->addRow("Additional Time in Continuou Seal-Test (sec)",
                    Bind(Rules::ExtraSealTestS(), "ExtraSealTestTime", &SettingsRecord::extraSealTestTimeS, extra));
  layout->addWidget(extra, 1);
  return row;
}

QWidget* SettingsDiag::BuildFileChoices() {
  auto* files = new QWidget(this);
  auto* grid = new QGridLayout(files);
  grid->setContentsMargins(0, 0, 0, 0);
  writeParameters_ = new QCheckBox("Do write parameter values on file", files);
  writeParameters_->setObjectName("WriteParameters");
  // The two file names can be changed only through their buttons. The text in these lines is
  // nevertheless what counts, because Gather() takes the names from there.
  parametersFile_ = ReadOnlyLine("ParametersFile", files);
  auto* changeParameters = new QPushButton("Change parameters file name", files);
  commandFile_ = ReadOnlyLine("CommandFile", files);
  auto* changeCommand = new QPushButton("Change command file name", files);
  for (QPushButton* button : {changeParameters, changeCommand}) button->setAutoDefault(false);
  grid->addWidget(writeParameters_, 0, 0);
  grid->addWidget(parametersFile_, 0, 1);
  grid->addWidget(changeParameters, 0, 2);
  grid->addWidget(commandFile_, 1, 1);
  grid->addWidget(changeCommand, 1, 2);
  grid->setColumnStretch(1, 1);
  connect(changeParameters, &QPushButton::clicked, this, &SettingsDiag::ChooseParametersFile);
  connect(changeCommand, &QPushButton::clicked, this, &SettingsDiag::ChooseCommandFile);
  return files;
}

// --- exchange with the record

std::array<ChannelDescriptor*, SettingsDiag::kParameterRows> SettingsDiag::ParameterDescriptors(
    SettingsRecord& record) {
  // The pointers lead into the given record, so writing through them changes that record, and they
  // are valid only as long as it lives.
  return {&record.bandwidth, &record.temperature, &record.userParam1, &record.userParam2};
}

// Runs at construction and again after a load, replacing whatever stood in the controls. A value
// added to the dialog outside bindings_ needs a line both here and in Gather().
void SettingsDiag::Fill() {
  setWindowTitle(edited_.fileName.empty() ? QString("Settings") : QString::fromStdString(edited_.fileName));
  for (const Binding& binding : bindings_)
    binding.field->SetValue(binding.real != nullptr ? edited_.*binding.real : edited_.*binding.integer);
  // Has to run before the text of row 0 is set below, since that text is formatted from the value
  // FillRow() puts into the field.
  for (int i = 0; i < kChannelRows; ++i) FillRow(channels_[i], edited_.channelDescriptors[i]);
  const auto descriptors = ParameterDescriptors(edited_);
  for (int i = 0; i < kParameterRows; ++i) FillRow(parameters_[i], *descriptors[i]);
  // The first gain is often large (1e9 V/A): it opens with all its digits.
  channels_[0].defaultValue->setText(
      QString::fromStdString(Rules::AnyReal(Rules::kFirstGainDigits).Format(channels_[0].defaultValue->Value())));

  adcRange_->setText(QString::number(ranges_.adcVoltageRangeV));
  dacRange_->setText(QString::number(ranges_.dacVoltageRangeV));
  if (QAbstractButton* mode = clampMode_->button(edited_.currentClamp != 0 ? 1 : 0)) mode->setChecked(true);
  pulseType_->setCurrentIndex(edited_.testPulseSingle != 0 ? 1 : 0);
  writeParameters_->setChecked(edited_.writeParametersOnFile != 0);
  parametersFile_->setText(QString::fromStdString(edited_.parametersFileName));
  commandFile_->setText(QString::fromStdString(edited_.commandFileName));
  ShowPointsPerSweep();
}

// Besides showing the descriptor, it remembers the stored kind and the list index shown for it, so
// that GatherRow() can tell an untouched list from a changed one.
void SettingsDiag::FillRow(DescriptorRow& row, const ChannelDescriptor& descriptor) {
  if (row.enabled != nullptr) row.enabled->setChecked(descriptor.enabled != 0);
  if (row.adc != nullptr) row.adc->SetValue(descriptor.adc);
  row.unit->setText(QString::fromStdString(descriptor.unit));
  row.sourceAdc->SetValue(descriptor.sourceAdc);
  row.openedKind = descriptor.sourceKind;
  // A kind the list has no entry for shows "Default".
  row.shownIndex =
      descriptor.sourceKind >= 0 && descriptor.sourceKind < row.source->count() ? descriptor.sourceKind : 0;
  row.source->setCurrentIndex(row.shownIndex);
  row.defaultValue->SetValue(descriptor.defaultValue);
  row.table->setText(QString::fromStdString(descriptor.tableOrEquation));
}

void SettingsDiag::GatherRow(const DescriptorRow& row, ChannelDescriptor& descriptor) const {
  if (row.enabled != nullptr) descriptor.enabled = row.enabled->isChecked() ? 1 : 0;
  if (row.adc != nullptr) descriptor.adc = static_cast<int>(row.adc->Value());
  descriptor.unit = row.unit->text().toStdString();
  descriptor.sourceAdc = static_cast<int>(row.sourceAdc->Value());
  // An equation gain keeps its kind unless the user chooses another source for it.
  const int chosen = row.source->currentIndex();
  // A channel with kind 3 shows index 0, as its list has only three entries. Left alone, index 0
  // equals shownIndex and 3 is written back; choosing "ADC" gives 2. Without this step, merely
  // pressing "OK" would turn the equation into "Default".
  descriptor.sourceKind = chosen == row.shownIndex ? row.openedKind : chosen;
  descriptor.defaultValue = row.defaultValue->Value();
  descriptor.tableOrEquation = row.table->text().toStdString();
}

// The reverse of Fill(): it writes to edited_ only, never to the set. Record members that have no
// control in this dialog keep the values copied from the set.
void SettingsDiag::Gather() {
  for (const Binding& binding : bindings_) {
    if (binding.real != nullptr)
      edited_.*binding.real = binding.field->Value();
    else
      edited_.*binding.integer = static_cast<int>(binding.field->Value());
  }
  for (int i = 0; i < kChannelRows; ++i) GatherRow(channels_[i], edited_.channelDescriptors[i]);
  const auto descriptors = ParameterDescriptors(edited_);
  for (int i = 0; i < kParameterRows; ++i) GatherRow(parameters_[i], *descriptors[i]);
  edited_.currentClamp = clampMode_->checkedId() == 1 ? 1 : 0;
  edited_.testPulseSingle = pulseType_->currentIndex() == 1 ? 1 : 0;
  edited_.writeParametersOnFile = writeParameters_->isChecked() ? 1 : 0;
  // The choosers put a picked path only into the read-only lines, so this is where it reaches the
  // record.
  edited_.parametersFileName = parametersFile_->text().toStdString();
  edited_.commandFileName = commandFile_->text().toStdString();
}

// edited_ is out of date while the user works, so callers must come through here instead of
// reading it directly. The reference points into the dialog and ends with it.
const SettingsRecord& SettingsDiag::Edited() {
  // A field being typed in takes its value as it loses the focus.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  Gather();
  return edited_;
}

void SettingsDiag::ShowPointsPerSweep() {
  // A temporary record carries just the two times to ChunkPoints(). This shows the count
  // GapFreeControl itself computes and leaves edited_ alone until the values are gathered.
  SettingsRecord times;
  times.gapFreeSampleTimeMs = Field("GapFreeSampleTime")->Value();
  times.gapFreeTimeWindowS = Field("GapFreeTimeWindow")->Value();
  // Without a sample time there is no sweep: the division would give every point there is.
  const bool timed = times.gapFreeSampleTimeMs > 0.0;
  pointsPerSweep_->setText(QString::number(timed ? GapFreeControl::ChunkPoints(times) : 0));
}

// --- buttons

void SettingsDiag::accept() {
  // Gathers before the dialog closes, so a number still being typed is not lost. EditSettings()
  // calls Edited() once more for the result.
  Edited();
  QDialog::accept();
}

// Writes no file itself. It closes the dialog with kSaved, and EditSettings() then applies the
// edits before saving the set, so the file contains them.
void SettingsDiag::Save() {
  Edited();
  // kSaved must differ from QDialog's own Accepted and Rejected, or EditSettings() could not tell
  // the three endings apart.
  done(kSaved);
}

// Loads into the set itself, so a later "Cancel" does not take it back; loaded_ tells
// EditSettings() about the change. On success the copy is renewed and edits not yet applied are
// replaced. On failure the dialog stays as it is.
void SettingsDiag::Load() {
  if (!sets_.LoadSettings(set_)) return;
  loaded_ = true;
  edited_.CopyFrom(sets_.Set(set_));
  Fill();
}

// The row is const, but only its pointers are: the text of the table line still changes. Without a
// chosen path the old text stays.
void SettingsDiag::ChooseTable(const DescriptorRow& row) {
  const auto path = host_.ChooseFileToOpen({"Load table file ... ", row.table->text().toStdString(), "", ""});
  if (!path) return;
  row.table->setText(QString::fromStdString(*path));
  // Loaded here so that a table that cannot be read is reported at once; the descriptor takes it on "OK".
  LookupTable::Load(*path, host_);
}

// Changes only the displayed name, so "Cancel" still discards it. The present name goes along with
// the request, and no chosen path means no change.
void SettingsDiag::ChooseParametersFile() {
  const auto path = host_.ChooseFileToSave(
      {"File to write continuously parameters (resistance, ...) ...", parametersFile_->text().toStdString(), "", ""});
  if (path) parametersFile_->setText(QString::fromStdString(*path));
}

// Asks for a file to open, not to save, because the command is read from it. As with the
// parameters file, the name reaches the record through Gather().
void SettingsDiag::ChooseCommandFile() {
  const auto path =
      host_.ChooseFileToOpen({"File to read a command with Ctrl+K ...", commandFile_->text().toStdString(), "", ""});
  if (path) commandFile_->setText(QString::fromStdString(*path));
}

bool SettingsDiag::EditSettings(SettingsSets& sets, int set, const InterfaceVoltageRanges& ranges, HostPort& host,
                                QWidget* parent) {
  // Refers to the set itself, not to a copy, so the loop condition sees a reopen request made on
  // the set during the turn.
  SettingsRecord& record = sets.Set(set);
  bool changed = false;
  do {
    // Cleared before each turn, so a request left over from earlier cannot start another one; only
    // a flag raised after this point repeats the loop.
    record.reopen = false;
    // A new dialog for each turn, built from what the set holds by then, including what the
    // previous turn applied.
    SettingsDiag dialog(sets, set, ranges, host, parent);
    const int result = dialog.exec();
    const bool accepted = result == QDialog::Accepted || result == kSaved;
    if (accepted) {
      SettingsEdits::ApplySettingsDialog(sets, set, dialog.Edited());
    } else if (dialog.Loaded() && &record == &sets.Current()) {
      // Reached when a file was loaded and the dialog then cancelled: nothing is applied, yet the
      // set has changed, so the undo snapshot is taken here. The address comparison limits this to
      // the current set.
      sets.TakeUndoSnapshot();
    }
    // Once true, it stays true: "OK" in the first turn and "Cancel" in a reopened one still
    // answers that the set changed.
    changed = changed || accepted || dialog.Loaded();
    // Must come after the edits are applied, because the set is saved, not the dialog's copy.
    if (result == kSaved) sets.SaveSettings(set, ranges);
  } while (record.reopen);
  return changed;
}
