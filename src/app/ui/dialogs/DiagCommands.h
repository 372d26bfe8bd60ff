#pragma once

#include <QDialog>
#include <array>

#include "app/control/CommandSlots.h"

class QCheckBox;
class QLineEdit;
class QuarbelText;

// "Command strings": the ten command strings of the Execute entries ("Ctrl + F1" ... "Ctrl + F10"), each with its
// digital-input trigger: "Trigger", the input line "DIG" and "high (else: low)". The trigger controls are disabled
// while the digital inputs are not monitored. Slots() gives what was edited (the last two slots as they came).
class DiagCommands : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = CommandSlots::kEditedSlots;

  DiagCommands(const CommandSlots& commandSlots, bool digitalInputMonitoring, QWidget* parent = nullptr);

  CommandSlots Slots() const;

  QLineEdit* StringEdit(int row) const { return strings_[row]; }
  QCheckBox* TriggerBox(int row) const { return triggers_[row]; }
  QuarbelText* LineEdit(int row) const { return lines_[row]; }
  QCheckBox* HighBox(int row) const { return highs_[row]; }

 private:
  CommandSlots slots_;
  std::array<QLineEdit*, kRows> strings_{};
  std::array<QCheckBox*, kRows> triggers_{};
  std::array<QuarbelText*, kRows> lines_{};
  std::array<QCheckBox*, kRows> highs_{};
};
