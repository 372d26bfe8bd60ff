/*
 * Shows the error tolerance and the iteration limit of the model's integration and lets the user
 * change the tolerance. Both fields are filled from the model editor when the dialog is built.
 * accept() passes the tolerance straight to the editor, so the caller has nothing to collect after
 * exec().
 */
#include "model/ui/DiagIntegrationParams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "base/ui/QuarbelText.h"
#include "model/editor/ModelEditor.h"
#include "model/ui/DiagFields.h"

DiagIntegrationParams::DiagIntegrationParams(ModelEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName("DiagIntegrationParams");
  setWindowTitle("Integration Parameters Markov Model");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  tolerance_ = MakeRealBox(editor.ErrorTolerance(), this);
  tolerance_->setObjectName("error tolerance");
  iterations_ = MakeIntegerBox(editor.IterationsPerStep(), this);
  iterations_->setObjectName("iterations");
  // Only the tolerance is passed on in accept(), so a number typed here would be lost.
  iterations_->setEnabled(false);
  form->addRow("error tolerance", tolerance_);
  form->addRow("max. no. of iterations for each integration step", iterations_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void DiagIntegrationParams::accept() {
  // Refused while a recording runs (the refusal has said so): the dialog closes without a change.
  if (!editor_.ApplyIntegrationParameters(tolerance_->Value())) {
    QDialog::reject();
    return;
  }
  QDialog::accept();
}
