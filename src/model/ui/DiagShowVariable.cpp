/*
 * Asks for a variable index and a voltage and gives both back through getters. The caller supplies
 * the starting values and reads the fields once the dialog has been accepted.
 */
#include "model/ui/DiagShowVariable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <cmath>

#include "base/ui/QuarbelText.h"
#include "model/ui/DiagFields.h"

DiagShowVariable::DiagShowVariable(int index, double voltageMv, QWidget* parent) : QDialog(parent) {
  setObjectName("DiagShowVariable");
  setWindowTitle("Variable to show");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  index_ = MakeIntegerBox(index, this);
  index_->setObjectName("Index");
  voltage_ = MakeRealBox(voltageMv, this);
  voltage_->setObjectName("Voltage");
  form->addRow("Index", index_);
  form->addRow("Voltage (in mV!)", voltage_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The field yields a double, so the index is rounded to the nearest integer: 2.9999 gives 3, where
// a plain cast would give 2.
int DiagShowVariable::Index() const { return static_cast<int>(std::lround(index_->Value())); }

double DiagShowVariable::VoltageMv() const { return voltage_->Value(); }
