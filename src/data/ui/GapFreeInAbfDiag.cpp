/*
 * Asks whether a gap-free series is exported as many traces or as one, with the given choice
 * preset.
 */
#include "data/ui/GapFreeInAbfDiag.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

GapFreeInAbfDiag::GapFreeInAbfDiag(bool asOneTrace, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export Gap free in abf file");
  auto* layout = new QVBoxLayout(this);
  manyTraces_ = new QRadioButton("Export as many traces", this);
  oneTrace_ = new QRadioButton("Export as 1 trace", this);
  (asOneTrace ? oneTrace_ : manyTraces_)->setChecked(true);
  layout->addWidget(manyTraces_);
  layout->addWidget(oneTrace_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

bool GapFreeInAbfDiag::AsOneTrace() const { return oneTrace_->isChecked(); }

bool GapFreeInAbfDiag::Ask(bool asOneTrace, QWidget* parent) {
  GapFreeInAbfDiag dialog(asOneTrace, parent);
  // The result of exec is not needed, as there is no cancel: the dialog object outlives its
  // window, so the checked button can still be read.
  dialog.exec();
  return dialog.AsOneTrace();
}
