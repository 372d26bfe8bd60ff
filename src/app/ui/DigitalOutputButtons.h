#pragma once

#include <QWidget>
#include <array>

#include "app/control/DigitalLines.h"

class DigIOButton;
class QLabel;

// The front panel's digital outputs: the caption "Digital output" and one check button per line of the interface
// (at most 16), placed as DigitalLines says, shown while the settings flag is on. Refresh sets the check marks from
// the lines' states.
class DigitalOutputButtons : public QWidget {
  Q_OBJECT

 public:
  DigitalOutputButtons(DigitalLines& lines, QWidget* parent = nullptr);

  void Refresh();
  DigIOButton* ButtonOf(int line) const { return buttons_[line]; }
  QLabel* Caption() const { return caption_; }

 signals:
  void lineClicked(int line);

 private:
  DigitalLines& lines_;
  QLabel* caption_ = nullptr;
  std::array<DigIOButton*, DigitalLines::kButtons> buttons_{};
};
