/*
 * Supplies the number boxes, the range check and the grid rows that the model dialogs share. The
 * boxes themselves accept nearly the whole range of their type; a narrower limit applies only
 * where a dialog calls CheckRange.
 */
#include "model/ui/DiagFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <limits>

#include "base/HostPort.h"
#include "base/ui/QuarbelText.h"

namespace {
// Close to the largest double, about 1.8e308, so the limits hardly restrict what can be entered.
constexpr double kLargest = 1e300;
constexpr int kShownDigits = 10;
constexpr int kRowsPerColumn = 12;
}  // namespace

QuarbelText* MakeRealBox(double value, QWidget* parent) {
  auto* box = new QuarbelText(NumericField::Real(-kLargest, kLargest, kShownDigits), parent);
  box->SetValue(value);
  return box;
}

QuarbelText* MakeIntegerBox(int value, QWidget* parent) {
  auto* box =
      new QuarbelText(NumericField::Integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), parent);
  box->SetValue(value);
  return box;
}

// Both ends belong to the range. NaN fails the comparisons and so gets the message too. After a
// refusal the box has the focus with its content selected, so typing replaces the number; the
// caller must keep its dialog open on false.
bool CheckRange(HostPort& host, QuarbelText* box, double minimum, double maximum) {
  if (box->Value() >= minimum && box->Value() <= maximum) return true;
  host.MessageBox("Quarbel", QString("Please enter a number between %1 and %2.")
                                 .arg(QString::number(minimum), QString::number(maximum))
                                 .toStdString());
  box->setFocus();
  box->selectAll();
  return false;
}

ValueRow AddValueRow(QGridLayout* grid, int k, const QString& name, double value, bool fit, QWidget* parent) {
  ValueRow row{MakeRealBox(value, parent), new QCheckBox("Fit?", parent)};
  row.field->setObjectName(name);
  row.fit->setObjectName(name + " Fit?");
  row.fit->setChecked(fit);
  // Rows fill downwards, and each block of twelve takes three grid columns. For k = 14 the line is
  // 2 and the column 3, so label, box and "Fit?" sit in columns 3, 4 and 5.
  const int line = k % kRowsPerColumn;
  const int column = (k / kRowsPerColumn) * 3;
  grid->addWidget(new QLabel(name, parent), line, column);
  grid->addWidget(row.field, line, column + 1);
  grid->addWidget(row.fit, line, column + 2);
  return row;
}
