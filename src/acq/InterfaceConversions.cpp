/*
 * Converts between physical values and converter counts, using the ranges the AD/DA layer reports
 * and the scales in the settings. DacCountsPerMillivolt is the base for output: HoldingLimit
 * divides by it and WriteHoldingPotential multiplies by it. ReadVolts covers the input side, and
 * the info text lists the same ranges.
 */
#include "acq/InterfaceConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

namespace {

std::string TenDigits(double value) {
  // Ten significant digits without trailing zeros: 10.24 stays 10.24.
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

double DacCountsPerMillivolt(AdDaInterface& adda, const SettingsRecord& settings, DacOutput output) {
  const double scale = output == DacOutput::Alternative ? settings.alternativeOutputScale : settings.stimulusScale;
  // A range of 32768, a scale of 20 and 10.24 V give 0.16 counts per mV.
  const double counts = adda.GetDACRange() / scale / adda.GetDAVoltageCRange() / 1000.0;
  const bool inverted = settings.recordingMode == 0 || settings.recordingMode == 1;
  return (output == DacOutput::Stimulus && inverted) ? -counts : counts;
}

double HoldingLimit(AdDaInterface& adda, const SettingsRecord& settings) {
  const double limit = adda.GetDACRange() / std::fabs(DacCountsPerMillivolt(adda, settings));
  // A DAC range of 0 leads to 0 / 0, which is reported as no limit.
  return std::isnan(limit) ? std::numeric_limits<double>::infinity() : limit;
}

double ReadVolts(AdDaInterface& adda, const SettingsRecord& settings, int adcInput) {
  if (!adda.IsInitialized()) return 0.0;
  const std::int16_t reading = adda.ReadWithClippingCheck(adcInput, settings.noClippingCheck != 0);
  const std::int32_t range = adda.GetADCRange();
  // Half of full scale, 16384 of 32768 at 10.24 V, reads as 5.12 V.
  return range == 0 ? 0.0 : adda.GetADCVoltageRange() * reading / range;
}

bool WriteHoldingPotential(AdDaInterface& adda, const SettingsRecord& settings, double holdingMv) {
  const double counts = std::trunc(DacCountsPerMillivolt(adda, settings) * holdingMv);
  // Clamping lets NaN through, and converting it to an integer is undefined.
  if (std::isnan(counts)) return false;
  // The DAC plays -range .. range - 1; a count beyond would wrap round to the other sign in the device.
  const double range = std::max<std::int32_t>(adda.GetDACRange(), 1);
  // With a range of 32768, a count of 32768 becomes 32767.
  const auto value = static_cast<std::int32_t>(std::clamp(counts, -range, range - 1.0));
  switch (adda.GetDACSampleBytes()) {
    case 2:
      return adda.write(settings.stimulusDac, value);
    case 4:
      return adda.write32(settings.stimulusDac, value);
    default:
      return false;
  }
}

std::string InterfaceInfoText(AdDaInterface& adda) {
  std::string name;
  adda.GetDeviceName(name);
  std::string text = "Device: " + name + "\r\n";
  text += "ADC range: \t" + std::to_string(adda.GetADCRange()) + "\r\n";
  text += "DAC range: \t" + std::to_string(adda.GetDACRange()) + "\r\n";
  text += "ADC Volts: \t" + TenDigits(adda.GetADCVoltageRange()) + "\r\n";
  text += "DAC Volts: \t" + TenDigits(adda.GetDAVoltageCRange()) + "\r\n";
  // The interval is in milliseconds, so 0.005 gives 200000 Hz.
  text += "Max Sample freq: \t" + TenDigits(1000.0 / adda.GetMinimumSampleIntervalInMilliseconds()) + "\r\n";
  return text;
}

void ShowInterfaceSpecifications(AdDaInterface& adda, HostPort& host) {
  host.MessageBox("Interface info", InterfaceInfoText(adda));
}
