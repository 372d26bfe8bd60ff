/*
 * Connects three buttons to the checks of a test object that belongs to the caller. The dialog
 * keeps no results and only forwards the clicks.
 */
#include "app/ui/dialogs/NidaqTestDiag.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "hw/nidaq/NidaqInterfaceTest.h"

NidaqTestDiag::NidaqTestDiag(NidaqInterfaceTest& test, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Test NI interface");
  auto* layout = new QVBoxLayout(this);
  identify_ = new QPushButton("Identify", this);
  read_ = new QPushButton("Read from ADC", this);
  write_ = new QPushButton("Write to DAC", this);
  for (QPushButton* button : {identify_, read_, write_}) {
    button->setAutoDefault(false);
    layout->addWidget(button);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  // The lambdas refer to the caller's object, not to a copy, so it has to outlive the dialog.
  connect(identify_, &QPushButton::clicked, this, [&test] { test.Identify(); });
  connect(read_, &QPushButton::clicked, this, [&test] { test.ReadFromAdc(); });
  connect(write_, &QPushButton::clicked, this, [&test] { test.WriteToDac(); });
  // "Close" has the reject role in a button box, so rejected is the signal it sends.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
