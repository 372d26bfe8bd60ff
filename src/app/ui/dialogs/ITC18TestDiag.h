#pragma once

#include <QDialog>

#include "hw/itc18/Itc18TestSession.h"

class HostPort;

// "Test ITC18 interface": steps through the ITC-18 library on a device handle of its own ("Initialize",
// "Read from ADC", "Write to DAC"); the handle is given back when the dialog closes.
class ITC18TestDiag : public QDialog {
  Q_OBJECT

 public:
  explicit ITC18TestDiag(HostPort& host, QWidget* parent = nullptr);

  Itc18TestSession& Session() { return session_; }

 private:
  Itc18TestSession session_;
};
