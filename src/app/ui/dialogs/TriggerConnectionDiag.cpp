/*
 * Shows one fixed wiring hint above a single OK button, which closes the dialog as accepted; the
 * dialog owns its layout and widgets as their Qt parent.
 */
#include "app/ui/dialogs/TriggerConnectionDiag.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TriggerConnectionDiag::TriggerConnectionDiag(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Trigger Connection for NI interfaces");
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(kHint, this);
  hint->setObjectName("Hint");
  layout->addWidget(hint);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
