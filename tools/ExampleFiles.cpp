/*
 * Builds a list of three example protocols and a set of example settings in memory and writes each
 * to its own file in the given folder. MakeProtocol turns a short table of steps into one
 * protocol, and WriteExampleFiles sends the list and then the settings through an
 * AtomicFileWriter. The first failure ends the work, so a failure with the settings leaves the new
 * protocol file in place.
 */
#include "ExampleFiles.h"

#include "base/AtomicFileWriter.h"
#include "base/BinaryWriter.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/StimulationRecord.h"

namespace {

// One segment of a protocol; deltaVMv is the change of its level from sweep to sweep, and a step
// that leaves it out stays constant.
struct Step {
  double levelMv;
  double durationMs;
  double deltaVMv = 0.0;
};

// The segment numbers count from 0. In each of the three protocols segment 1 is the one that
// changes, hence the fixed relevantXSegment; relevantY is the segment whose current is of
// interest.
std::unique_ptr<QrStimulation> MakeProtocol(const std::string& name, std::initializer_list<Step> steps, int relevantY) {
  auto protocol = std::make_unique<QrStimulation>();
  protocol->name = name;
  protocol->sampleIntervalMs = 0.1;
  protocol->sweepIntervalS = 0.2;
  // 13 sweeps make 12 increments: with 10 mV each, a step from -80 mV ends at +40 mV and one from
  // -120 mV at 0 mV. Changing this number shifts those end levels.
  protocol->numberOfSweeps = 13;
  protocol->absoluteVoltages = 1;
  protocol->relevantXSegment = 1;
  protocol->relevantYSegment = relevantY;
  protocol->secondRelevantYSegment = relevantY;
  for (const Step& step : steps) {
    QrStimSegment* segment = protocol->AppendSegment();
    segment->voltageMv = step.levelMv;
    segment->durationMs = step.durationMs;
    segment->deltaVMv = step.deltaVMv;
  }
  return protocol;
}

}  // namespace

std::unique_ptr<QrStimulation> MakeExampleProtocols() {
  auto list = MakeProtocol("IV", {{-80.0, 20.0}, {-80.0, 40.0, 10.0}, {-80.0, 20.0}}, 1);
  ListAppend(list, MakeProtocol("Activation", {{-100.0, 20.0}, {-80.0, 20.0, 10.0}, {-40.0, 20.0}}, 1));
  // Here relevantY is 2, the test pulse to 0 mV, because the prepulse in segment 1 is varied but
  // the response is read after it.
  ListAppend(list,
             MakeProtocol("Inactivation", {{-120.0, 10.0}, {-120.0, 100.0, 10.0}, {0.0, 20.0}, {-80.0, 10.0}}, 2));
  return list;
}

void ApplyExampleSettings(SettingsRecord& settings) {
  // Must come first, as the lines below replace single defaults.
  settings.SetDefaults();
  // Channel 0 is the current and channel 1 the membrane voltage, the order in which the
  // descriptors are filled below.
  settings.SetNumberOfChannels(2);
  settings.modelNumberOfChannels = 1000;
  settings.modelStochastic = 0;
  settings.modelIncludesRsCmLeak = 1;
  settings.modelRsMOhm = 2.0;
  settings.modelCmPf = 10.0;
  // 0.5 mV/pA: +-20 nA, room for the capacitive current of a 120 mV step on 10 pF within one sample.
  ChannelDescriptor& current = settings.channelDescriptors[0];
  // In V/A: 0.5 mV/pA is 0.5e-3 / 1e-12 = 5e8, and 10 V divided by it gives the 20 nA.
  current.value = 5e8;
  current.defaultValue = 5e8;
  // The membrane voltage as an amplifier's 10 Vm output: 0.03 mV per count.
  ChannelDescriptor& voltage = settings.channelDescriptors[1];
  voltage.unit = std::string(1, 'V');
  voltage.value = 10.0;
  voltage.defaultValue = 10.0;
  // The set-up's readings as a rig without telegraphs states them: the filter setting and the bath.
  settings.bandwidth.sourceKind = ChannelDescriptor::kSourceValue;
  settings.bandwidth.value = 10000.0;
  settings.temperature.defaultValue = 21.5;
  settings.userParam1.name = "pH";
  settings.userParam1.unit = "";
  settings.userParam1.sourceKind = ChannelDescriptor::kSourceValue;
  settings.userParam1.value = 7.3;
}

bool WriteExampleFiles(const std::string& folder, HostPort& host, std::string& error) {
  const std::string protocolsPath = folder + "/" + kExampleProtocolsFile;
  AtomicFileWriter protocols(protocolsPath);
  if (!protocols.IsOpen()) {
    error = "cannot create " + protocolsPath + ": " + protocols.ErrorText();
    return false;
  }
  BinaryWriter writer(protocols.Stream());
  const auto list = MakeExampleProtocols();
  // Commit is reached only when the whole list was written, so a failed write is not put in place
  // of an older file.
  if (!WriteListOnFile(writer, list.get(), kStimulusFileVersion, host) || !protocols.Commit()) {
    error = "cannot write " + protocolsPath + ": " + protocols.ErrorText();
    return false;
  }

  const std::string settingsPath = folder + "/" + kExampleSettingsFile;
  AtomicFileWriter settingsFile(settingsPath);
  if (!settingsFile.IsOpen()) {
    error = "cannot create " + settingsPath + ": " + settingsFile.ErrorText();
    return false;
  }
  SettingsRecord settings;
  ApplyExampleSettings(settings);
  // The simulated cell's converters span 10 V.
  if (!settings.WriteToFile(settingsFile.Stream(), 10.0, 10.0) || !settingsFile.Commit()) {
    error = "cannot write " + settingsPath + ": " + settingsFile.ErrorText();
    return false;
  }
  return true;
}
