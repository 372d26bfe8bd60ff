#pragma once

#include <QDialog>
#include <array>

#include "data/export/SampleExport.h"

class QRadioButton;
class SettingsRecord;

// "Export": the nine export kinds and the "Channels" pair, preset from the settings.
class ExportDiag : public QDialog {
  Q_OBJECT

 public:
  ExportDiag(const SettingsRecord& settings, QWidget* parent = nullptr);
  // The kind and channel choice into settings.
  void Apply(SettingsRecord& settings) const;
  QRadioButton* KindButton(int kind) const { return kinds_[static_cast<std::size_t>(kind)]; }
  QRadioButton* AllChannelsButton() const { return allChannels_; }
  QRadioButton* ActiveChannelButton() const { return activeChannel_; }

  // Edits settings modally; false when cancelled (settings then stay as they were).
  static bool Edit(SettingsRecord& settings, QWidget* parent);

 private:
  std::array<QRadioButton*, SampleExport::kKinds> kinds_{};
  QRadioButton* allChannels_ = nullptr;
  QRadioButton* activeChannel_ = nullptr;
};
