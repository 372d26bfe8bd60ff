#pragma once

#include <cstdint>
#include <string>

// What the back-end knows of the board in use, filled by the opening from the board's answers and the model table,
// and kept for the application's life.
struct NidaqmxDevice {
  std::string name;
  std::string productType = "unknown device";
  bool usbDevice = false;
  bool hasAnalogOutput = true;
  bool hasDigitalLines = true;
  int analogOutputCount = 2;
  std::int32_t adcRange = 32768;
  std::int32_t dacRange = 32768;
  double adcVolts = 10.0;
  double dacVolts = 10.0;
  double maximumAiRateHz = 100000.0;
  double maximumAoRateHz = 300.0;
  // The board did not answer its maximum input rate: the model table's rates marked "if not reported" apply.
  bool ratesReported = true;
  bool digitalPort1 = false;
  bool defaultTerminalConfiguration = false;
};

// The rows of the model table that match the board's product type override what the board reported.
void ApplyModelTable(NidaqmxDevice& device);
