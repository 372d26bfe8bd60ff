#pragma once

#include <QDialog>

#include "analysis/CapacityAnalysisSettings.h"

class OnlineAnalysis;
class QCheckBox;
class QuarbelText;
class SettingsSets;

// "Capacity Analysis": the admittance analysis of the relevant sine segment (on or off, the cycles to skip, the
// phase offset) and the amplifier's Rs-Cm compensation to add back, on a copy of the settings that OK writes back.
class CapacityAnalysisDiag : public QDialog {
  Q_OBJECT

 public:
  CapacityAnalysisDiag(const CapacityAnalysisSettings& values, QWidget* parent = nullptr);

  CapacityAnalysisSettings Values() const;

  // The menu's "Capacity Analysis Settings": refused while a recording other than a seal test runs; true when OK
  // wrote the dialog's values into the current settings.
  static bool EditCapacitySettings(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent);

 private:
  QCheckBox* analysisOn_ = nullptr;
  QuarbelText* cyclesToSkip_ = nullptr;
  QuarbelText* offsetPhi_ = nullptr;
  QCheckBox* compensationUsed_ = nullptr;
  QuarbelText* rs_ = nullptr;
  QuarbelText* cm_ = nullptr;
};
