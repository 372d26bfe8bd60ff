#pragma once

#include <QDialog>

class NidaqInterfaceTest;
class QPushButton;

// "Test NI interface": one button per check of the traditional NI-DAQ board ("Identify", "Read from ADC",
// "Write to DAC"), each showing its result in a box of its own, and "Close".
class NidaqTestDiag : public QDialog {
  Q_OBJECT

 public:
  NidaqTestDiag(NidaqInterfaceTest& test, QWidget* parent = nullptr);

  QPushButton* IdentifyButton() const { return identify_; }
  QPushButton* ReadButton() const { return read_; }
  QPushButton* WriteButton() const { return write_; }

 private:
  QPushButton* identify_ = nullptr;
  QPushButton* read_ = nullptr;
  QPushButton* write_ = nullptr;
};
