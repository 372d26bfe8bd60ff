#pragma once

#include <QDialog>

class QuarbelText;

// "Variable to show": the index of a variable and a voltage in mV.
class DiagShowVariable : public QDialog {
  Q_OBJECT

 public:
  DiagShowVariable(int index, double voltageMv, QWidget* parent = nullptr);

  int Index() const;
  double VoltageMv() const;
  QuarbelText* IndexBox() const { return index_; }
  QuarbelText* VoltageBox() const { return voltage_; }

 private:
  QuarbelText* index_ = nullptr;
  QuarbelText* voltage_ = nullptr;
};
