/*
 * Sets up the large resistance display, whose single read-only field changes only through
 * ShowResistance.
 */
#include "analysis/ui/RSealWnd.h"

#include <QFont>
#include <QVBoxLayout>
#include <limits>

#include "base/ui/QuarbelText.h"

// Qt::Window makes this a top-level window despite its parent; the owner still deletes it.
RSealWnd::RSealWnd(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("RSealWnd");
  setWindowTitle("Seal");
  // Left 300, top 400, right 723, bottom 520.
  setGeometry(300, 400, 723 - 300, 520 - 400);
  constexpr double kLargest = std::numeric_limits<double>::max();
  field_ = new QuarbelText(NumericField::RealWithUnit("Oh", -kLargest, kLargest), this);
  field_->setObjectName("SealResistance");
  field_->setReadOnly(true);
  field_->setFocusPolicy(Qt::NoFocus);
  field_->setFont(QFont("arial", 50));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(field_);
}

void RSealWnd::ShowResistance(double ohm) { field_->SetValue(ohm); }
