#pragma once

#include <QLineEdit>

#include "base/NumericField.h"

// The numeric edit box of the application: Return or Escape hands the focus back to the parent, and the
// value is taken when the box loses the focus (parsed, clamped to its range, shown again as stored).
class QuarbelText : public QLineEdit {
  Q_OBJECT

 public:
  QuarbelText(NumericField field, QWidget* parent = nullptr);

  const NumericField& Field() const { return field_; }
  double Value() const { return value_; }
  // Shows a value without announcing it; ignored while the user edits the box.
  void SetValue(double value);
  // Shows a text instead of the value (the averaging progress), without changing the value.
  void ShowText(const QString& text);

 signals:
  // The user entered a value (already clamped).
  void valueEntered(double value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Take();

  NumericField field_;
  double value_ = 0.0;
  bool edited_ = false;
};
