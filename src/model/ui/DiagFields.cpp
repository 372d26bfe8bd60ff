#include "model/ui/DiagFields.h"

#include <QString>
#include <limits>

#include "base/HostPort.h"
#include "base/ui/QuarbelText.h"

namespace {
constexpr double kLargest = 1e300;
constexpr int kShownDigits = 10;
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

bool CheckRange(HostPort& host, QuarbelText* box, double minimum, double maximum) {
  if (box->Value() >= minimum && box->Value() <= maximum) return true;
  host.MessageBox("Quarbel", QString("Please enter a number between %1 and %2.")
                                 .arg(QString::number(minimum), QString::number(maximum))
                                 .toStdString());
  box->setFocus();
  box->selectAll();
  return false;
}
