#pragma once

#include <memory>
#include <string>

class HostPort;
class QrStimulation;
class SettingsRecord;

// The example stimulus file and settings file shipped in resources/examples, built here so that they can be
// written again whenever their formats change.
inline constexpr char kExampleProtocolsFile[] = "ExampleProtocols.stm";
inline constexpr char kExampleSettingsFile[] = "SimulatedCell.set";

// "IV" (a family of steps from -80 to +40 mV), "Activation" (steps from -80 to +40 mV after -100 mV, with
// a tail at -40 mV) and "Inactivation" (prepulses from -120 to 0 mV before a test pulse to 0 mV); absolute
// voltages, 10 kHz sampling.
std::unique_ptr<QrStimulation> MakeExampleProtocols();

// The defaults with what the simulated cell needs to show whole-cell currents of the example models: 1000
// channels, deterministic, Rs/Cm/leak included, current (0.5 mV/pA) and membrane voltage (10 Vm) recorded.
void ApplyExampleSettings(SettingsRecord& settings);

// Writes both files into folder (replacing them only when complete); false with the reason in error.
bool WriteExampleFiles(const std::string& folder, HostPort& host, std::string& error);
