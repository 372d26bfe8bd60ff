#pragma once

#include <atomic>
#include <string>

class AcquisitionState;
class AdDaInterface;
class SettingsRecord;

// The main frame's holding potential (mV in voltage clamp, pA in current clamp). The user interface
// changes it; the acquisition threads read it at every sweep start, so the value is atomic.
class HoldingPotential {
 public:
  explicit HoldingPotential(AcquisitionState& acquisition) : acquisition_(acquisition) {}

  double Value() const { return value_.load(); }
  // The holding box: ignored within 1e-9 of the present value. True when the value changed.
  bool SetAbsolute(double value);
  // The arrow buttons and Ctrl+Up/Down: ignored for steps below 1e-12 in size.
  bool ChangeBy(double step);

  // "VHold" with "mV" in voltage clamp, "IHold" with "pA" in current clamp.
  static std::string Label(const SettingsRecord& settings);
  static std::string Unit(const SettingsRecord& settings);

  // The refresh timer's write of the holding value to the stimulus DAC (while no acquisition runs).
  bool WriteToInterface(AdDaInterface& adda, const SettingsRecord& settings) const;

 private:
  void Store(double value);

  AcquisitionState& acquisition_;
  std::atomic<double> value_{0.0};
};
