#pragma once

#include <QDialog>

class QLabel;
class QuarbelText;
class SettingsRecord;

// "Gap free parameters": sample time (ms), time window (s) and the points they give per sweep; "OK" stores
// both in the settings.
class GapFreeParametersDiag : public QDialog {
  Q_OBJECT

 public:
  GapFreeParametersDiag(SettingsRecord& settings, QWidget* parent = nullptr);

  void accept() override;

 private:
  void ShowPoints();

  SettingsRecord& settings_;
  QuarbelText* sampleTime_ = nullptr;
  QuarbelText* timeWindow_ = nullptr;
  QLabel* points_ = nullptr;
};
