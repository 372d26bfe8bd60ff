#pragma once

#include <QDialog>

// "Trigger Connection for NI interfaces": how to wire a traditional NI-DAQ board so that its sweeps start (the
// falling edge of digital line 0 starts them on PFI0).
class TriggerConnectionDiag : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kHint = "Connect Digital IO 0 (zero) with PFI 0 (zero)";

  explicit TriggerConnectionDiag(QWidget* parent = nullptr);
};
