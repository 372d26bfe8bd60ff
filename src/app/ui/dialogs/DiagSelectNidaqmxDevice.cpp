/*
 * Offers the boards as a fixed number of rows and answers an index into the device list it was
 * given. The constructor fills and enables the rows that have a device, and Choose() runs the
 * dialog and reads the checked row before the dialog is destroyed. The list must keep its order
 * until the answer has been used.
 */
#include "app/ui/dialogs/DiagSelectNidaqmxDevice.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DiagSelectNidaqmxDevice::DiagSelectNidaqmxDevice(const std::vector<AdDaNidaqmx::DeviceEntry>& devices, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Select Nidaqmx device");
  setObjectName("DiagSelectNidaqmxDevice");
  auto* grid = new QGridLayout;
  auto* group = new QButtonGroup(this);
  for (int row = 0; row < kRows; ++row) {
    // Guards the reads of devices[row] below: with two devices, rows 0 and 1 are filled and the
    // others stay empty and disabled. Devices beyond kRows get no row.
    const bool present = row < static_cast<int>(devices.size());
    buttons_[row] = new QRadioButton(this);
    names_[row] = new QLineEdit(present ? QString::fromStdString(devices[row].name) : QString(), this);
    types_[row] = new QLineEdit(present ? QString::fromStdString(devices[row].productType) : QString(), this);
    for (QWidget* widget :
         {static_cast<QWidget*>(buttons_[row]), static_cast<QWidget*>(names_[row]), static_cast<QWidget*>(types_[row])})
      widget->setEnabled(present);
    names_[row]->setReadOnly(true);
    types_[row]->setReadOnly(true);
    group->addButton(buttons_[row], row);
    grid->addWidget(buttons_[row], row, 0);
    grid->addWidget(names_[row], row, 1);
    grid->addWidget(types_[row], row, 2);
  }
  // Done even when the list is empty, so SelectedRow() then answers 0 although no device stands
  // behind it; a caller has to check the list before indexing with it.
  buttons_[0]->setChecked(true);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("CANCEL", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
}

int DiagSelectNidaqmxDevice::SelectedRow() const {
  for (int row = 0; row < kRows; ++row)
    if (buttons_[row]->isChecked()) return row;
  return 0;
}

int DiagSelectNidaqmxDevice::Choose(const std::vector<AdDaNidaqmx::DeviceEntry>& devices, QWidget* parent) {
  DiagSelectNidaqmxDevice dialog(devices, parent);
  dialog.exec();
  return dialog.SelectedRow();
}
