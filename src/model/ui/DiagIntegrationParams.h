#pragma once

#include <QDialog>

class ModelEditor;
class QuarbelText;

// "Integration Parameters Markov Model": the error tolerance of the current settings, and the iterations per
// integration step, shown but not editable. OK hands the tolerance to the settings.
class DiagIntegrationParams : public QDialog {
  Q_OBJECT

 public:
  DiagIntegrationParams(ModelEditor& editor, QWidget* parent = nullptr);

  QuarbelText* ToleranceBox() const { return tolerance_; }
  QuarbelText* IterationsBox() const { return iterations_; }

  void accept() override;

 private:
  ModelEditor& editor_;
  QuarbelText* tolerance_ = nullptr;
  QuarbelText* iterations_ = nullptr;
};
