/*
 * Lets the user choose the time format, the data format and the gap-free display, all stored as
 * numbers in the settings. The constructor turns the numbers into checked buttons through
 * RadioGroup, and Apply turns them back through Checked. Edit calls Apply only after OK, so
 * cancelling changes nothing.
 */
#include "data/ui/ExportFormatDiag.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/SettingsRecord.h"

namespace {

// A group of radio buttons with the given labels, the one at checked (or the first) checked.
template <std::size_t N>
QGroupBox* RadioGroup(const char* title, const char* const (&labels)[N], int checked,
                      std::array<QRadioButton*, N>& buttons, QWidget* parent) {
  // The box is the parent of its buttons, and Qt makes radio buttons exclusive within one parent,
  // so Time and Data are chosen independently.
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(group);
  for (std::size_t i = 0; i < N; ++i) {
    buttons[i] = new QRadioButton(QString::fromUtf8(labels[i]), group);
    layout->addWidget(buttons[i]);
  }
  // With N = 4, values 0 to 3 check their own button, while -1 or 4 checks button 0.
  buttons[checked >= 0 && checked < static_cast<int>(N) ? static_cast<std::size_t>(checked) : 0]->setChecked(true);
  return group;
}

// The inverse of RadioGroup: gives the position of the checked button, or 0 if none is checked.
template <std::size_t N>
int Checked(const std::array<QRadioButton*, N>& buttons) {
  for (std::size_t i = 0; i < N; ++i)
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

}  // namespace

ExportFormatDiag::ExportFormatDiag(const SettingsRecord& settings, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Format for data export");
  // A label's position is the number kept in the settings, so reordering the labels would change
  // what stored values mean.
  static const char* const kTimes[kTimeFormats] = {"Index", "Seconds", "ms", "\xC2\xB5s"};
  static const char* const kData[kDataFormats] = {"Raw binary (16 bit integer)", "Full scale", "micro", "nano", "pico"};
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroup("Time", kTimes, settings.exportTimeFormat, times_, this));
  groups->addWidget(RadioGroup("Data", kData, settings.exportDataFormat, data_, this));
  layout->addLayout(groups);
  gapFreeAsOneSweep_ = new QCheckBox("Show gap-free series as one sweep", this);
  gapFreeAsOneSweep_->setChecked(settings.gapFreeAsOneSweep != 0);
  layout->addWidget(gapFreeAsOneSweep_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ExportFormatDiag::Apply(SettingsRecord& settings) const {
  settings.exportTimeFormat = Checked(times_);
  settings.exportDataFormat = Checked(data_);
  settings.gapFreeAsOneSweep = gapFreeAsOneSweep_->isChecked() ? 1 : 0;
}

bool ExportFormatDiag::Edit(SettingsRecord& settings, QWidget* parent) {
  ExportFormatDiag dialog(settings, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Apply(settings);
  return true;
}
