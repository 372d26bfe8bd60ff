/*
 * Keeps a fixed table of board models and copies the row for the board in use into its
 * NidaqmxDevice. ApplyModelTable reads productType and ratesReported, so both have to be filled in
 * before the call. A product type found in no row leaves the device exactly as it was.
 */
#include "hw/nidaqmx/NidaqmxDevice.h"

#include <initializer_list>
#include <string_view>

namespace {

struct ModelRow {
  std::initializer_list<std::string_view> productTypes;
  std::int32_t adcRange;
  std::int32_t dacRange;
  double adcVolts;
  double dacVolts;
  double maximumAiRateHz;
  double maximumAoRateHz;
  // With true, as for PCI-6035E, 200000 Hz replaces even a reported rate; with false, as for
  // USB-6009, 48000 Hz counts only when ratesReported is false.
  bool ratesAlways;  // otherwise only when the board did not report its rate
  bool noAnalogOutputNoDigitalLines = false;
  bool defaultTerminalConfiguration = false;
  bool digitalPort1 = false;
  bool usbDevice = false;
};

// Values are matched to fields by position, and flags left off the end stay false. USB-6015
// therefore spells out four false flags to reach usbDevice.
const ModelRow kModelTable[] = {
    {{"PCI-6035E", "PCI-6024E"}, 32768, 2048, 10, 10, 200000, 10000, true},
    {{"USB-6008"}, 32768, 32768, 10, 5, 10000, 150, false, true},
    {{"USB-6009"}, 32768, 32768, 10, 5, 48000, 150, false},
    {{"PCI-6036E"}, 32768, 32768, 10, 10, 200000, 10000, false},
    {{"PCI-6052E"}, 32768, 32768, 10, 10, 333000, 333000, false},
    {{"PCI-6221"}, 32768, 32768, 10, 10, 250000, 250000, false},
    {{"PCI-6251", "USB-6251", "USB-6259"}, 32768, 32768, 10, 10, 1000000, 1000000, false},
    {{"PCI-6110"}, 2048, 32768, 10, 10, 5000000, 4000000, true, false, true},
    {{"USB-6211", "USB-6215", "USB-6218"}, 32768, 32768, 10, 10, 250000, 250000, false, false, false, true},
    {{"USB-6015"}, 32768, 32768, 10, 10, 200000, 300, false, false, false, false, true},
    {{"USB-9201", "USB-9221"}, 32768, 32768, 10, 10, 250000, 250000, false, true},
};

}  // namespace

void ApplyModelTable(NidaqmxDevice& device) {
  for (const ModelRow& row : kModelTable) {
    bool matches = false;
    for (std::string_view type : row.productTypes) matches = matches || device.productType == type;
    if (!matches) continue;
    device.adcRange = row.adcRange;
    device.dacRange = row.dacRange;
    device.adcVolts = row.adcVolts;
    device.dacVolts = row.dacVolts;
    if (row.ratesAlways || !device.ratesReported) {
      device.maximumAiRateHz = row.maximumAiRateHz;
      device.maximumAoRateHz = row.maximumAoRateHz;
    }
    if (row.noAnalogOutputNoDigitalLines) {
      device.hasAnalogOutput = false;
      device.hasDigitalLines = false;
    }
    // These flags are only ever raised, so a value set earlier survives a row that leaves them
    // false.
    if (row.defaultTerminalConfiguration) device.defaultTerminalConfiguration = true;
    if (row.digitalPort1) device.digitalPort1 = true;
    if (row.usbDevice) device.usbDevice = true;
  }
}
