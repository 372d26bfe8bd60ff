/*
 * Edits two times directly on the caller's settings record, which must therefore outlive the
 * dialog. The fields are filled once at construction, ShowPoints() derives the count from them
 * whenever a value is entered, and the record is written only in accept().
 */
#include "app/ui/dialogs/GapFreeParametersDiag.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "base/ui/QuarbelText.h"
#include "settings/SettingsRecord.h"

GapFreeParametersDiag::GapFreeParametersDiag(SettingsRecord& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle("Gap free parameters");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  sampleTime_ = new QuarbelText(NumericField::Real(0.0, 20000.0), this);
  sampleTime_->setObjectName("SampleTime");
  sampleTime_->SetValue(settings.gapFreeSampleTimeMs);
  timeWindow_ = new QuarbelText(NumericField::Real(0.0, 20000.0), this);
  timeWindow_->setObjectName("TimeWindow");
  timeWindow_->SetValue(settings.gapFreeTimeWindowS);
  points_ = new QLabel(this);
  points_->setObjectName("Points");
  form->addRow("Sample Time (ms)", sampleTime_);
  form->addRow("Time window (s)", timeWindow_);
  form->addRow("Number of points per sweep", points_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  // accept() is virtual, so this connection reaches the override below, which stores the values
  // first.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(sampleTime_, &QuarbelText::valueEntered, this, &GapFreeParametersDiag::ShowPoints);
  connect(timeWindow_, &QuarbelText::valueEntered, this, &GapFreeParametersDiag::ShowPoints);
  ShowPoints();
}

// The window is in seconds and the sample time in milliseconds, hence the factor 1000. A window of
// 1 s at 3 ms gives 333.33, cut to 333. A sample time of 0 shows 0 points instead of dividing by
// it.
void GapFreeParametersDiag::ShowPoints() {
  const double points =
      sampleTime_->Value() > 0.0 ? std::trunc(timeWindow_->Value() * 1000.0 / sampleTime_->Value()) : 0.0;
  points_->setText(QString::number(points, 'f', 0));
}

void GapFreeParametersDiag::accept() {
  settings_.gapFreeSampleTimeMs = sampleTime_->Value();
  settings_.gapFreeTimeWindowS = timeWindow_->Value();
  QDialog::accept();
}
