/*
 * Lays out one row per editable command slot and hands the edited slots back as a new value. The
 * constructor keeps a copy of the incoming slots in slots_ and fills the controls from it; Slots()
 * starts from that copy and overwrites the shown rows. Nothing is written to the caller's object,
 * so the caller has to fetch the result itself, and do so while the dialog still exists.
 */
#include "app/ui/dialogs/DiagCommands.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/ui/QuarbelText.h"

namespace {

// Bounds both the numeric field's rule and the clamp on the stored line, so the two have to stay
// the same.
constexpr int kHighestLine = 15;

}  // namespace

DiagCommands::DiagCommands(const CommandSlots& commandSlots, bool digitalInputMonitoring, QWidget* parent)
    : QDialog(parent), slots_(commandSlots) {
  setObjectName("DiagCommands");
  setWindowTitle("Command strings");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setColumnStretch(1, 1);
  for (int row = 0; row < kRows; ++row) {
    const QString number = QString::number(row + 1);
    grid->addWidget(new QLabel(QString("Ctrl + F%1").arg(number), this), row, 0);
    strings_[row] = new QLineEdit(QString::fromStdString(commandSlots.strings[row]), this);
    strings_[row]->setObjectName("String " + number);
    strings_[row]->setMinimumWidth(420);
    grid->addWidget(strings_[row], row, 1);

    const SettingsRecord::CommandTrigger& trigger = commandSlots.triggers[row];
    triggers_[row] = new QCheckBox("Trigger", this);
    triggers_[row]->setChecked(trigger.onDigitalInput != 0);
    lines_[row] = new QuarbelText(NumericField::Integer(0, kHighestLine), this);
    lines_[row]->setObjectName("DIG " + number);
    lines_[row]->setFixedWidth(40);
    // A stored line outside the range is pulled to the nearest end: 20 opens as 15 and -3 as 0,
    // and Slots() then gives back that shown value.
    lines_[row]->SetValue(std::clamp(trigger.digitalInputLine, 0, kHighestLine));
    highs_[row] = new QCheckBox("high (else: low)", this);
    highs_[row]->setChecked(trigger.levelHigh != 0);
    auto* line = new QLabel("DIG", this);
    grid->addWidget(triggers_[row], row, 2);
    grid->addWidget(line, row, 3);
    grid->addWidget(lines_[row], row, 4);
    grid->addWidget(highs_[row], row, 5);
    for (QWidget* control : std::initializer_list<QWidget*>{triggers_[row], line, lines_[row], highs_[row]})
      control->setEnabled(digitalInputMonitoring);
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// The way the dialog was closed plays no part here, so a caller that honours "Cancel" has to check
// the result first. Disabled trigger controls are read too, which keeps the triggers when
// monitoring is off.
CommandSlots DiagCommands::Slots() const {
  CommandSlots edited = slots_;
  for (int row = 0; row < kRows; ++row) {
    edited.strings[row] = strings_[row]->text().toStdString();
    SettingsRecord::CommandTrigger& trigger = edited.triggers[row];
    trigger.onDigitalInput = triggers_[row]->isChecked() ? 1 : 0;
    trigger.digitalInputLine = static_cast<int>(lines_[row]->Value());
    trigger.levelHigh = highs_[row]->isChecked() ? 1 : 0;
  }
  return edited;
}
