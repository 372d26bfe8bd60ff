#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "hw/nidaqmx/AdDaNidaqmx.h"

class QLineEdit;
class QRadioButton;

// "Select Nidaqmx device": one row per board, a radio button with its device name and product type, read-only;
// rows beyond the boards are disabled and the first row is selected. "OK" and "CANCEL" both answer the selected row.
class DiagSelectNidaqmxDevice : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = AdDaNidaqmx::kMaximumDevices;

  explicit DiagSelectNidaqmxDevice(const std::vector<AdDaNidaqmx::DeviceEntry>& devices, QWidget* parent = nullptr);

  // Shows the dialog and answers the row selected when it was closed.
  static int Choose(const std::vector<AdDaNidaqmx::DeviceEntry>& devices, QWidget* parent = nullptr);

  int SelectedRow() const;
  QRadioButton* RowButton(int row) const { return buttons_[row]; }
  QLineEdit* NameField(int row) const { return names_[row]; }
  QLineEdit* TypeField(int row) const { return types_[row]; }

 private:
  std::array<QRadioButton*, kRows> buttons_{};
  std::array<QLineEdit*, kRows> names_{};
  std::array<QLineEdit*, kRows> types_{};
};
