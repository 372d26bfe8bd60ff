/*
 * Turns channel numbers and a sample interval into the instruction words and tick counts of either
 * device, choosing by one flag. A channel number out of range falls back to channel 0, while an
 * unusable interval comes back as an alert text with zero ticks.
 */
#include "hw/itc/ItcDeviceModel.h"

#include <cmath>

const ItcDeviceModel& ItcDeviceModel::Itc16() {
  static const ItcDeviceModel model(false, "ITC16");
  return model;
}

const ItcDeviceModel& ItcDeviceModel::Itc18() {
  static const ItcDeviceModel model(true, "ITC18");
  return model;
}

// Input 2 gives 0x100 on the ITC-18 and 5 on the ITC-16, which numbers its inputs downwards.
std::int32_t ItcDeviceModel::AdcSelect(int input) const {
  if (itc18_) return input >= 1 && input <= 7 ? input * 0x80 : 0;
  return input >= 0 && input <= 7 ? 7 - input : 7;
}

std::int32_t ItcDeviceModel::DacSelect(int output) const {
  if (itc18_) return output >= 1 && output <= 3 ? output * 0x800 : 0;
  return output >= 0 && output <= 3 ? (3 - output) * 8 : 24;
}

// On the ITC-18, inputs {0, 1} with DAC 0 give {0x80, 0xF800}.
std::vector<std::int32_t> ItcDeviceModel::AcquisitionList(std::span<const std::int16_t> inputs, int dacOutput) const {
  const auto m = static_cast<int>(inputs.size());
  std::vector<std::int32_t> list(inputs.size());
  for (int i = 0; i < m; ++i) {
    const int position = m - 1 - i;
    const bool drivesDac = dacOutput != kNoDac && position == 0;
    list[static_cast<std::size_t>(position)] =
        AdcSelect(inputs[static_cast<std::size_t>(i)]) | (drivesDac ? DacSelect(dacOutput) : NoDac());
  }
  // With one word the end marker joins the DAC select.
  if (itc18_ && m > 0) list.back() |= 0xC000;
  return list;
}

ItcDeviceModel::Ticks ItcDeviceModel::TicksFor(double sampleIntervalS, int channels) const {
  // A decimal interval such as 0.1 ms is not exact in binary; the tolerance keeps its whole microseconds.
  const double perInstructionUs = sampleIntervalS * 1e6 / channels;
  // Infinity or NaN must not reach the conversion to int, so it is refused as too large.
  const double whole = std::isfinite(perInstructionUs) ? std::floor(perInstructionUs + 1e-7) : 1e12;
  const double lowest = itc18_ ? 4.0 : 5.0;
  if (whole < lowest) return {0, "sample time to small"};
  if (whole > 65535.0) return {0, "sample time to large"};
  const int t = static_cast<int>(whole);
  // An ITC-18 tick is 1.25 µs; the 0.4 lets 6 µs give 5 ticks instead of 4.
  return {itc18_ ? static_cast<int>((t + 0.4) / 1.25) : t, nullptr};
}
