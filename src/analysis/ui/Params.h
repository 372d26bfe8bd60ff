#pragma once

#include <QScrollArea>
#include <array>
#include <memory>

#include "analysis/FrontPanelCore.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QuarbelText;
class RSealWnd;

// The front panel: the live readings (voltage, current, resistance, noise, Rs, Cm), the active channel's gain
// with "+" and "-", the four parameters, the seal test, "Calc RsCm", "Play sound", the clipping indicator and the
// zap with its fields. Each control calls one operation of the panel's core; ShowValues shows the values again,
// leaving a field that has the keyboard focus as the user is typing it.
class Params : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kParameters = 4;

  explicit Params(FrontPanelCore& core, QWidget* parent = nullptr);
  ~Params() override;

  void ShowValues();
  // A part of another window below the panel's own controls (the digital outputs).
  void AddSection(QWidget* section);

  // --- for tests and the application's wiring
  QPushButton* SealTestButton() const { return sealTest_; }
  QPushButton* CalcRsCmButton() const { return calcRsCm_; }
  QCheckBox* PlaySoundBox() const { return playSound_; }
  QLabel* ClipIndicator() const { return clip_; }
  QuarbelText* VoltageField() const { return voltage_; }
  QuarbelText* CurrentField() const { return current_; }
  QuarbelText* ResistanceField() const { return resistance_; }
  QuarbelText* NoiseField() const { return noise_; }
  QuarbelText* RsField() const { return rs_; }
  QuarbelText* CmField() const { return cm_; }
  QuarbelText* GainField() const { return gain_; }
  QLabel* GainLabel() const { return gainLabel_; }
  QuarbelText* ParameterField(int index) const { return parameters_[index]; }
  QPushButton* ZapButton() const { return zap_; }
  QuarbelText* ZapDurationField() const { return zapDuration_; }
  QuarbelText* ZapAmplitudeField() const { return zapAmplitude_; }
  // The large seal window, once it was needed.
  RSealWnd* SealWindow() const { return sealWindow_; }

 signals:
  // The seal-test button: the main view's Seal Test command.
  void sealTestClicked();

 private:
  void Build();
  void ShowParameters();
  void ShowLargeSealWindow();
  std::size_t ActiveChannel() const;

  FrontPanelCore& core_;
  QWidget* inner_ = nullptr;
  QPushButton* sealTest_ = nullptr;
  QPushButton* calcRsCm_ = nullptr;
  QCheckBox* playSound_ = nullptr;
  QLabel* clip_ = nullptr;
  QuarbelText* voltage_ = nullptr;
  QuarbelText* current_ = nullptr;
  QuarbelText* resistance_ = nullptr;
  QLabel* noiseLabel_ = nullptr;
  QuarbelText* noise_ = nullptr;
  QuarbelText* rs_ = nullptr;
  QuarbelText* cm_ = nullptr;
  QLabel* gainLabel_ = nullptr;
  QuarbelText* gain_ = nullptr;
  std::array<QLabel*, kParameters> parameterLabels_{};
  std::array<QuarbelText*, kParameters> parameters_{};
  QWidget* zapRow_ = nullptr;
  QPushButton* zap_ = nullptr;
  QuarbelText* zapDuration_ = nullptr;
  QuarbelText* zapAmplitude_ = nullptr;
  RSealWnd* sealWindow_ = nullptr;
};
