#pragma once

#include <string>

class AdDaInterface;
class HostPort;
class SettingsRecord;

// The main frame's conversions between physical values and interface counts, on top of the AD/DA layer.

enum class DacOutput { Stimulus, Alternative };

// DAC counts for 1 mV at the output: the stimulus output uses the stimulus scale and changes sign in the
// inside-out and on-cell recording modes; the alternative output uses its own scale and never changes sign.
double DacCountsPerMillivolt(AdDaInterface& adda, const SettingsRecord& settings,
                             DacOutput output = DacOutput::Stimulus);

// The largest holding value (mV, or pA in current clamp) the stimulus DAC can play either way: its full scale.
// Infinite when the interface gives no finite scale.
double HoldingLimit(AdDaInterface& adda, const SettingsRecord& settings);

// Volts at an ADC input from one clipping-checked reading; 0 while the layer is not initialised.
double ReadVolts(AdDaInterface& adda, const SettingsRecord& settings, int adcInput);

// The holding potential to the stimulus DAC through the 16- or 32-bit write, as the DAC sample width asks, the
// count kept within the DAC's range. false when nothing was written (another width, a refused write, or a value that is
// not a number).
bool WriteHoldingPotential(AdDaInterface& adda, const SettingsRecord& settings, double holdingMv);

// The text of the "Interface info" box behind "Show interface specifications".
std::string InterfaceInfoText(AdDaInterface& adda);
void ShowInterfaceSpecifications(AdDaInterface& adda, HostPort& host);
