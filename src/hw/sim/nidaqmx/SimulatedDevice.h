#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "LoopbackCell.h"

// One board of the simulated driver: what it reports about itself, the limits it enforces, the levels its
// analog outputs hold between generations, its digital lines (PFI0 is wired to line 0 of the output port) and the
// loopback cell on its first output.
struct SimulatedDevice {
  // Flags of QuarbelSimNidaqmxAddDevice.
  static constexpr int kRatesNotReported = 1;
  static constexpr int kNoDigitalPorts = 2;
  static constexpr int kOutputsOnPort1 = 4;
  static constexpr int kMaximumOutputs = 4;

  std::string name;
  std::string productType;
  double maximumAiRateHz = 250000.0;  // aggregate over the channels of a task
  double maximumAoRateHz = 250000.0;
  int outputCount = 2;
  int flags = 0;

  std::array<double, kMaximumOutputs> outputLevelVolts{};
  std::array<std::uint8_t, 8> outputLines{};
  LoopbackCell cell;

  bool RatesReported() const { return (flags & kRatesNotReported) == 0; }
  bool HasDigitalPorts() const { return (flags & kNoDigitalPorts) == 0; }
  int OutputPort() const { return (flags & kOutputsOnPort1) != 0 ? 1 : 0; }
  // Full-scale raw count of the analog outputs (12-bit boards take counts of 2048).
  double OutputFullScaleCount() const {
    return productType == "PCI-6035E" || productType == "PCI-6024E" ? 2048.0 : 32768.0;
  }
};
