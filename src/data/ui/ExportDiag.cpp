/*
 * Shows the stored export choice as radio buttons and writes the user's choice back. The
 * constructor presets the buttons, Apply reads them, and Edit puts a modal run between the two, so
 * the settings change only after OK.
 */
#include "data/ui/ExportDiag.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/SettingsRecord.h"

ExportDiag::ExportDiag(const SettingsRecord& settings, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export");
  auto* layout = new QVBoxLayout(this);
  // The group carries the kind as button id. The channel pair below has its own parent box, so
  // choosing a channel option does not uncheck the kind.
  auto* kindGroup = new QButtonGroup(this);
  for (int kind = 0; kind < SampleExport::kKinds; ++kind) {
    auto* button = new QRadioButton(SampleExport::KindOf(kind).optionText, this);
    kindGroup->addButton(button, kind);
    layout->addWidget(button);
    kinds_[static_cast<std::size_t>(kind)] = button;
  }
  // The stored number becomes an array index, so one outside the range falls back: -1 or kKinds
  // selects button 0.
  const int stored = settings.exportKind >= 0 && settings.exportKind < SampleExport::kKinds ? settings.exportKind : 0;
  kinds_[static_cast<std::size_t>(stored)]->setChecked(true);

  auto* channels = new QGroupBox("Channels", this);
  auto* channelLayout = new QVBoxLayout(channels);
  allChannels_ = new QRadioButton("Export all channels", channels);
  activeChannel_ = new QRadioButton("Export active channel", channels);
  channelLayout->addWidget(allChannels_);
  channelLayout->addWidget(activeChannel_);
  (settings.exportAllChannels != 0 ? allChannels_ : activeChannel_)->setChecked(true);
  layout->addWidget(channels);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ExportDiag::Apply(SettingsRecord& settings) const {
  // The buttons exclude each other, so at most one assignment happens; with none checked the old
  // kind would stay.
  for (int kind = 0; kind < SampleExport::kKinds; ++kind)
    if (kinds_[static_cast<std::size_t>(kind)]->isChecked()) settings.exportKind = kind;
  settings.exportAllChannels = allChannels_->isChecked() ? 1 : 0;
}

bool ExportDiag::Edit(SettingsRecord& settings, QWidget* parent) {
  ExportDiag dialog(settings, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Apply(settings);
  return true;
}
