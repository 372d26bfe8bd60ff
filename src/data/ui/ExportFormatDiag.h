#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QRadioButton;
class SettingsRecord;

// "Format for data export": the time and data format of the clipboard text and whether a gap-free series is
// shown as one sweep, preset from the settings.
class ExportFormatDiag : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimeFormats = 4;
  static constexpr int kDataFormats = 5;

  ExportFormatDiag(const SettingsRecord& settings, QWidget* parent = nullptr);
  void Apply(SettingsRecord& settings) const;
  QRadioButton* TimeButton(int format) const { return times_[static_cast<std::size_t>(format)]; }
  QRadioButton* DataButton(int format) const { return data_[static_cast<std::size_t>(format)]; }
  QCheckBox* GapFreeBox() const { return gapFreeAsOneSweep_; }

  // Edits settings modally; false when cancelled (settings then stay as they were).
  static bool Edit(SettingsRecord& settings, QWidget* parent);

 private:
  std::array<QRadioButton*, kTimeFormats> times_{};
  std::array<QRadioButton*, kDataFormats> data_{};
  QCheckBox* gapFreeAsOneSweep_ = nullptr;
};
