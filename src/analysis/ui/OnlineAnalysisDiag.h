#pragma once

#include <QDialog>

#include "analysis/OnlineAnalysisSettings.h"

class OnlineAnalysis;
class QButtonGroup;
class QCheckBox;
class QuarbelText;
class SettingsSets;

// "Online Analysis": the x and y values, the segment offsets, the percent window, "Invert Y", the ratio (from one
// or two channels, with K, A and B) and the integral mode, on a copy of the settings that OK writes back.
class OnlineAnalysisDiag : public QDialog {
  Q_OBJECT

 public:
  OnlineAnalysisDiag(const OnlineAnalysisSettings& values, QWidget* parent = nullptr);

  // The values as the dialog shows them.
  OnlineAnalysisSettings Values() const;

  // The menu's "&Settings" and the plot's "Edit settings": refused while a recording other than a seal test runs;
  // true when OK wrote the dialog's values into the current settings.
  static bool EditOnlineSettings(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent);

 private:
  OnlineAnalysisSettings values_;
  QButtonGroup* xValue_ = nullptr;
  QButtonGroup* yValue_ = nullptr;
  QButtonGroup* ratioMode_ = nullptr;
  QButtonGroup* integralMode_ = nullptr;
  QuarbelText* xOffset_ = nullptr;
  QuarbelText* yOffset_ = nullptr;
  QuarbelText* y2Offset_ = nullptr;
  QuarbelText* startPercent_ = nullptr;
  QuarbelText* endPercent_ = nullptr;
  QCheckBox* invertY_ = nullptr;
  QuarbelText* channel1_ = nullptr;
  QuarbelText* channel2_ = nullptr;
  QuarbelText* k_ = nullptr;
  QuarbelText* a_ = nullptr;
  QuarbelText* b_ = nullptr;
};
