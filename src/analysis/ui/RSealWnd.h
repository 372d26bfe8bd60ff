#pragma once

#include <QWidget>

class QuarbelText;

// The seal resistance in a large separate window: titled "Seal", one value field with the unit "Oh" in a
// 50-point "arial" font. Created hidden.
class RSealWnd : public QWidget {
  Q_OBJECT

 public:
  explicit RSealWnd(QWidget* owner = nullptr);

  void ShowResistance(double ohm);
  QuarbelText* Field() const { return field_; }

 private:
  QuarbelText* field_ = nullptr;
};
