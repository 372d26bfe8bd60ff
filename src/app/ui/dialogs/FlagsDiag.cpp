/*
 * Shows switches and numbers of a settings record and writes them back into a copy of it. While
 * the columns are built, AddBox() and AddField() set each control from edited_ and note which
 * record member it stands for; Gather() later walks these notes in the other direction. The two
 * radio choices and the box for several instances are kept in members of their own. EditFlags()
 * runs the whole exchange and stores the result only after "OK".
 */
#include "app/ui/dialogs/FlagsDiag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/InstanceCheck.h"
#include "app/ui/dialogs/EscapeClosesDialog.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsEdits.h"
#include "settings/SettingsFieldRules.h"
#include "settings/SettingsSets.h"

using Rules = SettingsFieldRules;
using R = SettingsRecord;

FlagsDiag::FlagsDiag(const SettingsRecord& settings, bool multipleInstances, QWidget* parent) : QDialog(parent) {
  setObjectName("FlagsDiag");
  setWindowTitle("Flags");
  // Has to come before the columns are built, because AddBox(), AddField() and AddChoice() read
  // their starting values from edited_.
  edited_.CopyFrom(settings);
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  columns->addWidget(BuildGeneralColumn());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildRsCmGroup());
  right->addWidget(BuildSoundGroup());
  right->addStretch(1);
  columns->addLayout(right);
  layout->addLayout(columns);
  // The box exists only once BuildGeneralColumn() has run. It has no binding because the
  // permission is not part of the settings record.
  multipleInstances_->setChecked(multipleInstances);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Created last, since it watches only the numeric boxes that exist at this moment. The dialog is
  // its parent and deletes it.
  new EscapeClosesDialog(*this);
}

// The parent must already have a layout, as the box is added to it here. The box is checked when
// the flag and inverted differ: noClippingCheck = 1 with inverted gives an unchecked "Check for
// clipping", and Gather() turns the unchecked box back into 1.
QCheckBox* FlagsDiag::AddBox(const QString& text, int SettingsRecord::*flag, QWidget* parent, bool inverted) {
  auto* box = new QCheckBox(text, parent);
  box->setChecked((edited_.*flag != 0) != inverted);
  boxes_.push_back({box, flag, inverted});
  parent->layout()->addWidget(box);
  return box;
}

// Unlike AddBox(), this leaves placing the field to the caller. The type of the record member
// selects the overload, and the binding holds exactly one non-null member pointer, by which
// Gather() tells real from integer fields.
QuarbelText* FlagsDiag::AddField(NumericField rule, const char* name, double SettingsRecord::*real, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  field->SetValue(edited_.*real);
  fields_.push_back({field, real, nullptr});
  return field;
}

QuarbelText* FlagsDiag::AddField(NumericField rule, const char* name, int SettingsRecord::*integer, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  field->SetValue(edited_.*integer);
  fields_.push_back({field, nullptr, integer});
  return field;
}

// Button ids are 0 for the first text and 1 for the second, and Gather() stores the checked id. A
// value other than 0 selects the second, so a stored 5 opens there and is gathered as 1.
QButtonGroup* FlagsDiag::AddChoice(const QString& first, const QString& second, int value, QWidget* parent) {
  auto* group = new QButtonGroup(parent);
  int id = 0;
  for (const QString& text : {first, second}) {
    auto* button = new QRadioButton(text, parent);
    group->addButton(button, id);
    button->setChecked(id == (value != 0 ? 1 : 0));
    parent->layout()->addWidget(button);
    ++id;
  }
  return group;
}

QWidget* FlagsDiag::BuildGeneralColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  AddBox("Dimmed overlay", &R::dimmedOverlay, column);
  AddBox("Do NOT do Online Analysis", &R::noOnlineAnalysis, column);
  AddBox("Check for clipping", &R::noClippingCheck, column, true);
  AddBox("Write continuously parameter values (current, resistance, ....) on file", &R::writeParametersOnFile, column);
  AddBox("Show noise box", &R::showNoiseBox, column);
  AddBox("Show digitial-out buttons", &R::showDigitalOutButtons, column);
  AddBox("Show ZAP button (and allow zapping)", &R::showZapButton, column);
  AddBox("Show capacity subtract button", &R::showCapacitySubtractButton, column);
  AddBox("Keep in memory last unsaved series", &R::keepLastUnsavedSeries, column);
  AddBox("Update disk file after each series", &R::updateDiskFileAfterEachSeries, column);
  AddBox("Show recording mode on startup", &R::showRecordingModeOnStartup, column);
  AddBox("No popup menu on right click in tree", &R::noTreePopupMenu, column);
  AddBox("Use pollux controller", &R::usePolluxController, column);
  multipleInstances_ = new QCheckBox("Allow multiple instances of Quarbel to run", column);
  layout->addWidget(multipleInstances_);
  // The instance check compares the end of every process's executable name with the program's.
  auto* note = new QLabel("(the executable must be named \"quarbel\")", column);
  note->setIndent(20);
  layout->addWidget(note);
  AddBox("Show R-Seal in a large window", &R::largeSealWindow, column);
  AddBox("Fast seal test (no intermediate current/voltage reading)", &R::fastSealTest, column);

  // The box, the label and the field share a line, so they get a widget with a horizontal layout,
  // which must exist before AddBox() uses it.
  auto* continuous = new QWidget(column);
  auto* continuousLayout = new QHBoxLayout(continuous);
  continuousLayout->setContentsMargins(0, 0, 0, 0);
  AddBox("Continuous seal test", &R::continuousSealTest, continuous);
  continuousLayout->addWidget(new QLabel("Max pulses", continuous));
  continuousLayout->addWidget(AddField(Rules::SealTestMaxPulses(), "MaxPulses", &R::sealTestMaxPulses, continuous));
  continuousLayout->addStretch(1);
  layout->addWidget(continuous);
  AddBox("Show Clamp Mode on Startup", &R::showClampModeOnStartup, column);
  layout->addStretch(1);
  return column;
}

QWidget* FlagsDiag::BuildRsCmGroup() {
  auto* group = new QGroupBox("Rs and Cm", this);
  // Needed before the first AddBox(), which adds its box to the layout of the group; the group
  // takes ownership of it.
  new QVBoxLayout(group);
  AddBox("Calc Cm and Rs continuously", &R::calcRsCmContinuously, group);
  rsCmMethod_ =
      AddChoice("Calc with simple method (I0, Q)", "Extrapolate exponential to get I0", edited_.rsCmMethod, group);
  AddBox("Show \"Calc Rs Cm\" button in the front dialog", &R::hideRsCmButton, group, true);
  return group;
}

QWidget* FlagsDiag::BuildSoundGroup() {
  auto* group = new QGroupBox("Sound", this);
  auto* layout = new QVBoxLayout(group);
  AddBox("Play sound", &R::playSound, group);
  AddBox("Show \"Play Sound\" check box in fron panel", &R::showPlaySoundBox, group);
  soundMode_ = AddChoice("Frequency dependent on Rm", "Frequency dependent on Vm", edited_.soundFollowsVm, group);

  auto* rm = new QGroupBox("Rm", group);
  auto* rmForm = new QFormLayout(rm);
  QuarbelText* r0 = AddField(Rules::AnyReal(), "R0", &R::soundR0MOhm, rm);
  r0->setReadOnly(true);  // the reference is measured when the seal test starts
  rmForm->addRow("R0 (MOHM)", r0);
  rmForm->addRow("sensitivity", AddField(Rules::AnyReal(), "Sensitivity", &R::soundSensitivity, rm));
  layout->addWidget(rm);

  auto* vm = new QGroupBox("Vm", group);
  auto* vmForm = new QFormLayout(vm);
  vmForm->addRow("f0 (Hz)", AddField(Rules::SoundF0Hz(), "F0", &R::soundF0Hz, vm));
  vmForm->addRow("Hz/mV", AddField(Rules::AnyReal(), "HzPerMv", &R::soundHzPerMv, vm));
  layout->addWidget(vm);
  return group;
}

// Overwrites the bound members of edited_; members without a control here keep what was copied in
// the constructor. Flags come out as 0 or 1, whatever non-zero value they had before.
void FlagsDiag::Gather() {
  for (const Binding& binding : boxes_) edited_.*binding.flag = binding.box->isChecked() != binding.inverted ? 1 : 0;
  for (const FieldBinding& binding : fields_) {
    if (binding.real != nullptr)
      edited_.*binding.real = binding.field->Value();
    else
      edited_.*binding.integer = static_cast<int>(binding.field->Value());
  }
  edited_.rsCmMethod = rsCmMethod_->checkedId() == 1 ? 1 : 0;
  edited_.soundFollowsVm = soundMode_->checkedId() == 1 ? 1 : 0;
}

// Taking the focus away makes a numeric box accept what is still being typed, so it has to happen
// before Gather() reads the values. Calling this again after accept() does no harm: it gathers the
// same controls once more.
const SettingsRecord& FlagsDiag::Edited() {
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  Gather();
  return edited_;
}

bool FlagsDiag::MultipleInstances() const { return multipleInstances_->isChecked(); }

void FlagsDiag::accept() {
  Edited();
  QDialog::accept();
}

// Finds a box by its exact label, so rewording a label also changes the key; null when none
// matches.
QCheckBox* FlagsDiag::Box(const QString& text) const {
  for (QCheckBox* box : findChildren<QCheckBox*>())
    if (box->text() == text) return box;
  return nullptr;
}

QuarbelText* FlagsDiag::Field(const char* name) const { return findChild<QuarbelText*>(name); }

// The settings and the permission go to different places: the copy is applied to the sets, while
// the permission is written through the host. Any result but "OK" returns before both, leaving
// them as they were.
bool FlagsDiag::EditFlags(SettingsSets& sets, HostPort& host, QWidget* parent) {
  FlagsDiag dialog(sets.Current(), InstanceCheck::MultipleInstancesAllowed(host), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  SettingsEdits::ApplyFlagsDialog(sets, dialog.Edited());
  InstanceCheck::SetMultipleInstancesAllowed(host, dialog.MultipleInstances());
  return true;
}
