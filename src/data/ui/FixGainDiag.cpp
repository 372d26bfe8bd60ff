/*
 * Shows one numeric box per channel, filled from the given gains, and hands the edited values back
 * as a new set.
 */
#include "data/ui/FixGainDiag.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "base/ui/QuarbelText.h"

FixGainDiag::FixGainDiag(const SeriesGains::Gains& gains, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Fix gain");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (int c = 0; c < SeriesGains::kChannels; ++c) {
    // The box index is the channel number, here and in Gains, and each box is set up for values
    // from -1e30 to 1e30.
    boxes_[c] = new QuarbelText(NumericField::Real(-1e30, 1e30), this);
    boxes_[c]->setObjectName(QString("Channel%1").arg(c));
    boxes_[c]->SetValue(gains[c]);
    form->addRow(QString("Channel %1").arg(c), boxes_[c]);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the boxes at the time of the call, so it must be called while the dialog still exists.
SeriesGains::Gains FixGainDiag::Gains() const {
  SeriesGains::Gains gains{};
  for (int c = 0; c < SeriesGains::kChannels; ++c) gains[c] = boxes_[c]->Value();
  return gains;
}
