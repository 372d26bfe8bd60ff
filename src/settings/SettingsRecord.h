#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "settings/ChannelDescriptor.h"

class HostPort;

// Every adjustable parameter of the application. The members are declared in settings-file order;
// the file additionally holds the interface's ADC and DAC voltage ranges after voltageInputAdc, which
// are written from the interface and only validated on reading, so the record has no members for them.
// Flags are int32 in the file: 0 off, any other value on.
class SettingsRecord {
 public:
  static constexpr int kChannelDescriptors = 16;
  static constexpr int kDisplayChannels = 16;
  static constexpr int kCommandSlots = 12;

  struct CommandTrigger {
    int onDigitalInput = 0;
    int digitalInputLine = 0;  // "DIG"
    int levelHigh = 1;         // else low
  };

  SettingsRecord();

  void SetDefaults();
  // All fields, strings deep; descriptors keep their own prepared state.
  void CopyFrom(const SettingsRecord& other);

  // Reads the fields in file order from an open stream; path becomes fileName whatever the outcome.
  // Fields read before a failure keep their new values, except an impossible channel count and a value
  // the user refused. Out-of-range values are put to the user as "Please confirm" questions. Without a preparer, each
  // descriptor read gets ChannelDescriptor::Prepare.
  bool ReadFromFile(std::FILE* stream, const std::string& path, HostPort& host, const DescriptorPreparer& prepare = {});
  // Writes every field in file order; the two range fields are the present interface's
  // ADC and DAC voltage ranges (GetADCVoltageRange, GetDAVoltageCRange).
  bool WriteToFile(std::FILE* stream, double adcVoltageRangeV, double dacVoltageRangeV) const;

  // Prepares all twenty descriptors, e.g. after they were restored or edited.
  void PrepareDescriptors(HostPort& host, const DescriptorPreparer& prepare = {});

  // Accepted only for 0 <= index < numberOfChannels.
  bool SetActiveChannel(int index);
  // Accepted only for 1..4; when the count grows the active channel returns to the preferred one.
  bool SetNumberOfChannels(int count);
  // Multiplies display gain and offset of the channel (index clamped to 0..3) by factor.
  void ScaleDisplayGain(int channelIndex, double factor);

  // --- stored fields, in file order
  int numberOfChannels = 1;    // 1..4
  double stimulusScale = 0.1;  // stimulus units to DAC volts
  int stimulusDac = 0;
  double voltageInputScale = 10.0;
  int voltageInputAdc = 1;
  // (file: ADC voltage range, DAC voltage range)
  int reservedInt1 = 0;
  std::array<ChannelDescriptor, kChannelDescriptors> channelDescriptors;  // gain of recorded channel i
  ChannelDescriptor bandwidth = ChannelDescriptor::DefaultForParameter("Hz");
  ChannelDescriptor temperature = ChannelDescriptor::DefaultForParameter("C");
  ChannelDescriptor userParam1 = ChannelDescriptor::DefaultForParameter("V");
  ChannelDescriptor userParam2 = ChannelDescriptor::DefaultForParameter("V");
  int testPulseSingle = 0;  // 0 "Double", 1 "Single"
  int testPulseAmplitudeMv = 10;
  int testPulseSampleTimeUs = 20;
  double testPulseDurationMs = 5.0;
  double filterFrequencyHz = 0.0;  // display filter, 0 = off
  int showPn = 1;
  int leakSubtraction = 1;
  int overlay = 1;
  int overlayAll = 0;
  int storeOnFile = 1;
  int dimmedOverlay = 1;
  int averageCount = 1;
  // File order interleaves these per index: gain, offset, time offset, time window.
  std::array<double, kDisplayChannels> displayGain;
  std::array<double, kDisplayChannels> displayOffset;
  std::array<double, kDisplayChannels> timeOffsetFraction;  // only element 0 is used
  std::array<double, kDisplayChannels> timeWindowFraction;  // only element 0 is used
  int recordingMode = 3;  // 0 inside-out, 1 cell-attached, 2 outside-out, 3 whole-cell, 4 voltage clamp
  int activeChannel = 0;
  double gapFreeSampleTimeMs = 0.1;
  double gapFreeTimeWindowS = 1.0;
  int noOnlineAnalysis = 0;
  int exportKind = 0;    // 0..8, 8 = ABF
  int onlineYValue = 0;  // index in the online plot's "Y" list, 0..200
  int onlineXValue = 0;  // index in the "X" list, 0..200
  int invertY = 0;
  int xSegmentOffset = 0;
  int ySegmentOffset = 0;
  int initialBufferSizeBytes = 100;
  int writeParametersOnFile = 0;
  // From here on a file may end early; the fields behind its end keep their values.
  std::string parametersFileName;
  int exportAllChannels = 0;
  int showNoiseBox = 1;
  int gapFreeExportAsOneTrace = 0;
  int noClippingCheck = 0;
  int showDigitalOutButtons = 0;
  std::string commandFileName;
  int calcRsCmContinuously = 0;
  int rsCmMethod = 0;  // 0 simple (I0, Q), 1 extrapolate exponential
  int playSound = 0;
  int soundFollowsVm = 0;  // 0 frequency follows Rm, 1 follows Vm
  int hideRsCmButton = 0;
  int showPlaySoundBox = 0;
  int showZapButton = 0;
  double zapAmplitudeMv = 300.0;
  double zapDurationS = 0.0005;
  int showCapacitySubtractButton = 0;
  int capacitySubtract = 0;
  int reservedInt2 = 0;
  int alternativeOutputChannel = 1;
  double alternativeOutputScale = 1.0;
  std::array<std::string, kCommandSlots> commandStrings;
  std::array<CommandTrigger, kCommandSlots> commandTriggers;
  int keepLastUnsavedSeries = 0;
  int parameterUpdateTimeMs = 250;
  int updateDiskFileAfterEachSeries = 0;
  int redrawShowsNumbers = 0;
  int exportTimeFormat = 1;  // 0 index, 1 s, 2 ms, 3 µs
  int exportDataFormat = 1;  // 0 raw, 1 full scale, 2 micro, 3 nano, 4 pico
  int gapFreeAsOneSweep = 0;
  int showRecordingModeOnStartup = 1;
  int noTreePopupMenu = 0;
  double holdingIncrementMv = 5.0;
  int onlineYSegment2Offset = 0;
  double onlineStartPercent = 10.0;
  double onlineEndPercent = 90.0;
  int onlineRatioMode = 0;
  int onlineChannel1 = 0;
  int onlineChannel2 = 1;
  double onlineK = 1.0;
  double onlineA = 0.0;
  double onlineB = 0.0;
  int onlineIntegralMode = 0;
  std::array<double, kDisplayChannels> channelHeightFractions;
  int usePolluxController = 0;
  double soundF0Hz = 500.0;
  double soundR0MOhm = 1.2;
  double soundSensitivity = 100.0;
  double soundHzPerMv = 100.0;
  int subtractBaseline = 0;
  int capacityAnalysisOn = 1;
  int cyclesToSkip = 1;
  double offsetPhi = -0.445;
  int rsCmCompensationUsed = 0;
  double compensatedRsMOhm = 2.0;
  double compensatedCmPf = 20.0;
  double modelCmPf = 10.0;
  double modelRsMOhm = 2.0;
  std::string modelLeakFunction = "0";
  int modelIncludesRsCmLeak = 1;
  int modelStochastic = 0;  // 1 stochastic, 0 deterministic
  int modelNumberOfChannels = 1;
  int modelIterationsPerStep = 100;  // shown only, used by no computation
  double reservedDouble = 1e-8;
  double modelErrorTolerance = 1e-7;
  double modelStimulusFilterTauUs = 0.0;
  int largeSealWindow = 0;
  int fastSealTest = 0;
  int modelMaxIterations = 2000;
  int continuousSealTest = 0;
  double extraSealTestTimeS = 0.1;
  int sealTestOption1 = 0;
  int sealTestOption2 = 0;
  int sealTestMaxPulses = 10000;
  double plotMultiplier = 1.0;
  double plotOffset = 0.0;
  int currentClamp = 0;  // 0 "VC", 1 "CC"
  int showClampModeOnStartup = 0;

  // --- in memory only
  std::string fileName;            // path last read from or saved to
  int preferredActiveChannel = 0;  // last active channel chosen while more than one channel was recorded
  bool reopen = false;
};
