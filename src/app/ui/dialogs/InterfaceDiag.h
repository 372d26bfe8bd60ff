#pragma once

#include <QDialog>
#include <array>

class HostPort;
class InterfaceChoice;
class QCheckBox;
class QRadioButton;

// "Select Interface": one radio button per interface kind and the two "Monitor digital input" boxes of
// the National Instruments kinds. "OK" applies the choice for the next start.
class InterfaceDiag : public QDialog {
  Q_OBJECT

 public:
  InterfaceDiag(HostPort& host, InterfaceChoice& choice, QWidget* parent = nullptr);

  QRadioButton* KindButton(int kind) const { return kindButtons_[kind]; }
  QCheckBox* MonitorNidaqBox() const { return monitorNidaq_; }
  QCheckBox* MonitorNidaqmxBox() const { return monitorNidaqmx_; }

  void accept() override;

 private:
  HostPort& host_;
  InterfaceChoice& choice_;
  std::array<QRadioButton*, 7> kindButtons_{};
  QCheckBox* monitorNidaq_ = nullptr;
  QCheckBox* monitorNidaqmx_ = nullptr;
};
