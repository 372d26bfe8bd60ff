/*
 * Shows the capacity analysis settings in a modal form and writes them back on OK.
 * EditCapacitySettings drives the exchange: the constructor fills the controls from a copy of the
 * current settings, and after OK Values() reads the controls into a new object that is applied to
 * the current settings. Cancel skips that last step.
 */
#include "analysis/ui/CapacityAnalysisDiag.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <limits>

#include "analysis/OnlineAnalysis.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// Well within the range of int, which matters because Values() casts the field's double to int.
constexpr int kMostCycles = 1000000;

QuarbelText* Field(NumericField rule, const char* name, double value, QWidget* parent) {
  auto* field = new QuarbelText(std::move(rule), parent);
  field->setObjectName(name);
  field->SetValue(value);
  return field;
}

// The settings hold switches as integers. A value other than 0 shows as checked, and Values()
// gives back 1 or 0, so an untouched 2 comes back as 1.
QCheckBox* Check(const char* text, const char* name, int value, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setChecked(value != 0);
  return box;
}

}  // namespace

// The widgets belong to the dialog through their Qt parents, so they are deleted with it.
CapacityAnalysisDiag::CapacityAnalysisDiag(const CapacityAnalysisSettings& values, QWidget* parent) : QDialog(parent) {
  setObjectName("CapacityAnalysisDiag");
  setWindowTitle("Capacity Analysis");
  auto* layout = new QVBoxLayout(this);

  auto* admittance = new QGroupBox("Admittance analysis", this);
  auto* admittanceForm = new QFormLayout(admittance);
  analysisOn_ = Check("Peform capacity analysis on relevant segment", "AnalysisOn", values.analysisOn, admittance);
  cyclesToSkip_ = Field(NumericField::Integer(0, kMostCycles), "CyclesToSkip", values.cyclesToSkip, admittance);
  offsetPhi_ = Field(NumericField::Real(-kLargest, kLargest), "OffsetPhi", values.offsetPhiRad, admittance);
  admittanceForm->addRow(analysisOn_);
  admittanceForm->addRow("Number of cycles to skip", cyclesToSkip_);
  admittanceForm->addRow("Offset phi", offsetPhi_);
  layout->addWidget(admittance);

  auto* compensation = new QGroupBox("RS-Cm compensation", this);
  auto* compensationForm = new QFormLayout(compensation);
  compensationUsed_ = Check("Rs - Cm compensation used", "CompensationUsed", values.compensationUsed, compensation);
  rs_ = Field(NumericField::Real(-kLargest, kLargest), "RsMOhm", values.rsMOhm, compensation);
  cm_ = Field(NumericField::Real(-kLargest, kLargest), "CmPf", values.cmPf, compensation);
  compensationForm->addRow(compensationUsed_);
  compensationForm->addRow("Rs in MOhm", rs_);
  compensationForm->addRow("Cm in pF", cm_);
  layout->addWidget(compensation);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  // accept and reject end exec() with the code that EditCapacitySettings tests.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Starts from a default object instead of the opening values, so a field added to the settings
// needs a control and a line here to carry its value through.
CapacityAnalysisSettings CapacityAnalysisDiag::Values() const {
  CapacityAnalysisSettings values;
  values.analysisOn = analysisOn_->isChecked() ? 1 : 0;
  values.cyclesToSkip = static_cast<int>(cyclesToSkip_->Value());
  values.offsetPhiRad = offsetPhi_->Value();
  values.compensationUsed = compensationUsed_->isChecked() ? 1 : 0;
  values.rsMOhm = rs_->Value();
  values.cmPf = cm_->Value();
  return values;
}

bool CapacityAnalysisDiag::EditCapacitySettings(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent) {
  if (!analysis.SettingsEditable()) return false;
  CapacityAnalysisDiag dialog(CapacityAnalysisSettings::From(settings.Current()), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Current() is asked again after the dialog has closed, so the values go into the set that is
  // current at that moment.
  dialog.Values().ApplyTo(settings.Current());
  return true;
}
