/*
 * Holds the settings in memory and moves them to and from the binary settings file. ReadFromFile
 * and WriteToFile run the same field walk, VisitFields, with a reading or a writing visitor, so
 * the file order is defined in one place. The walk stops at the first field that fails; a short
 * read in the optional tail still counts as success. Outside the file work, the record supplies
 * defaults, copies itself, prepares its descriptors and keeps the active channel in step with the
 * channel count.
 */
#include "settings/SettingsRecord.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/HostPort.h"
#include "base/RangeConfirmation.h"

namespace {

// Inclusive limits of a field, with the name shown when the user is asked about a value outside
// them. The limits are doubles so that one type serves int and double fields.
struct Range {
  const char* key;
  double low;
  double high;
};

constexpr Range kVoltageInputScale{"VoltageInputScale", -20.0, 20.0};
constexpr Range kAdcRange{"VoltageRangeADCInV", -20.0, 20.0};
constexpr Range kDacRange{"VoltageRangeDACInV", -20.0, 20.0};
constexpr Range kTestPulseAmplitude{"TestPulseAmplitude", -20000, 20000};
constexpr Range kTestPulseSampleTime{"TestPulseSampleTimeInus", 0, 20000};
constexpr Range kTestPulseDuration{"TestPulseDurationInms", 0, 20000};
constexpr Range kGapFreeSampleTime{"GapFreeSampleTimeInms", 0, 20000};
constexpr Range kGapFreeTimeWindow{"GapFreeTimeToShowInSecs", 0, 20000};
constexpr Range kOnlineYValue{"YValueToUseInOnlineAnalysis", 0, 200};
constexpr Range kOnlineXValue{"XValueToUseInOnlineAnalysis", 0, 200};
constexpr Range kInitialBufferSize{"InitialBufferSize", 0, 1000000000};

constexpr int kMinChannels = 1;
constexpr int kMaxChannels = 4;
constexpr int kBufferSizeForNonPositive = 500000;

// Reads fields into the record one at a time. A field is assigned only when its full width was read.
// Once the optional tail has begun, the first short read ends the reading without failing it.
class FieldReader {
 public:
  // Read by VisitFields at compile time to include the corrections and checks that only a read
  // needs.
  static constexpr bool kReading = true;

  FieldReader(BinaryReader& reader, HostPort& host, const DescriptorPreparer& prepare)
      : reader_(reader), host_(host), prepare_(prepare) {}

  bool Int(int& field) {
    const std::int32_t value = reader_.ReadI32();
    return Take(field, value);
  }
  bool Int(int& field, const Range& range) { return Checked(field, range); }
  bool Double(double& field) {
    const double value = reader_.ReadF64();
    return Take(field, value);
  }
  bool Double(double& field, const Range& range) { return Checked(field, range); }
  // The string is read into a local first, so a short read leaves the field as it was.
  bool String(std::string& field) {
    std::string value = reader_.ReadString();
    return Take(field, std::move(value));
  }

  bool Descriptor(ChannelDescriptor& descriptor) {
    if (!String(descriptor.name)) {
      host_.Alert("could not read name of channel descriptor");
      return false;
    }
    if (!(Int(descriptor.enabled) && Int(descriptor.adc) && String(descriptor.unit) && Double(descriptor.value) &&
          Double(descriptor.defaultValue) && Int(descriptor.sourceKind) && Int(descriptor.sourceAdc)))
      return false;
    if (!String(descriptor.tableOrEquation)) {
      host_.Alert("could not read table name of channel descriptor");
      return false;
    }
    // Runs only after the whole descriptor was read, since preparation depends on the source kind
    // and on the table or equation text, which is the last field. A failed preparation does not
    // fail the read.
    descriptor.PrepareWith(prepare_, host_);
    return true;
  }

  // The stored interface ranges are checked for plausibility but never applied.
  bool InterfaceRanges(double /*adcVoltageRangeV*/, double /*dacVoltageRangeV*/) {
    // Both values must be consumed although they are dropped, or the fields after them would be
    // read from the wrong position. A range the user refuses still fails the read.
    double scratch = 0.0;
    if (!Double(scratch, kAdcRange)) return false;
    return Double(scratch, kDacRange);
  }

  // There is no way back to the required part, so a reader serves one pass over one file.
  void BeginOptionalTail() { optionalTail_ = true; }
  bool EndedEarly() const { return endedEarly_; }

 private:
  // A value the user refused does not stay behind in the record.
  template <typename T>
  bool Checked(T& field, const Range& range) {
    // The field is overwritten before the range is checked, so the old value is kept for a
    // refusal. With a test pulse amplitude of 25000 the user is asked; on refusal the record keeps
    // its earlier amplitude and the read fails.
    const T previous = field;
    if constexpr (std::is_same_v<T, int>) {
      if (!Int(field)) return false;
    } else {
      if (!Double(field)) return false;
    }
    if (Confirmed(range, field)) return true;
    field = previous;
    return false;
  }

  // The common end of every read: the value has already been fetched, but it is stored only if the
  // reader is still good. A failed reader marks an early end only inside the optional tail; a
  // refused value never gets that mark, so it remains a real failure.
  template <typename T, typename V>
  bool Take(T& field, V&& value) {
    if (!reader_.ok()) {
      endedEarly_ = optionalTail_;
      return false;
    }
    field = std::forward<V>(value);
    return true;
  }

  // A NaN fails both comparisons and is therefore put to the user like a value out of range.
  bool Confirmed(const Range& range, double value) {
    return (value >= range.low && value <= range.high) || ConfirmOutOfRange(host_, range.key, value);
  }
  bool Confirmed(const Range& range, int value) {
    return (value >= range.low && value <= range.high) ||
           ConfirmOutOfRange(host_, range.key, static_cast<std::int32_t>(value));
  }

  // The reader, host and preparer are borrowed, so they must outlive this object.
  BinaryReader& reader_;
  HostPort& host_;
  const DescriptorPreparer& prepare_;
  bool optionalTail_ = false;
  bool endedEarly_ = false;
};

// The writing counterpart of FieldReader. It offers the same calls so that VisitFields compiles
// for both; a call that reads a field there writes it here, and the result tells whether the
// writer is still good.
class FieldWriter {
 public:
  static constexpr bool kReading = false;

  explicit FieldWriter(BinaryWriter& writer) : writer_(writer) {}

  // The range is accepted only to match the reader's signature. Values are written unchecked, so
  // one outside its range brings up the question at the next read.
  bool Int(int field, const Range& = {}) {
    writer_.WriteI32(field);
    return writer_.ok();
  }
  bool Double(double field, const Range& = {}) {
    writer_.WriteF64(field);
    return writer_.ok();
  }
  bool String(const std::string& field) {
    writer_.WriteString(field);
    return writer_.ok();
  }
  // The order must match FieldReader::Descriptor, because descriptors are not covered by the
  // shared walk: each visitor lists their nine fields itself.
  bool Descriptor(const ChannelDescriptor& descriptor) {
    return String(descriptor.name) && Int(descriptor.enabled) && Int(descriptor.adc) && String(descriptor.unit) &&
           Double(descriptor.value) && Double(descriptor.defaultValue) && Int(descriptor.sourceKind) &&
           Int(descriptor.sourceAdc) && String(descriptor.tableOrEquation);
  }
  bool InterfaceRanges(double adcVoltageRangeV, double dacVoltageRangeV) {
    return Double(adcVoltageRangeV) && Double(dacVoltageRangeV);
  }
  // The writer has no use for the mark, since it writes the tail in full.
  void BeginOptionalTail() {}

 private:
  BinaryWriter& writer_;
};

// The settings file's fields in order, shared by reading and writing; the corrections and the checks
// that fail a read apply only when reading.
template <typename Visitor, typename Record>
bool VisitFields(Visitor& v, Record& r, double adcVoltageRangeV, double dacVoltageRangeV) {
  // The branches on this must be if constexpr: the writer visits a const record, and the
  // assignments in them would not compile for it.
  constexpr bool reading = Visitor::kReading;

  if constexpr (reading) {
    // An impossible channel count is not kept even by a failed read.
    int count = 0;
    // The count goes into a local first. A stored 5 ends the read here with the record's earlier
    // count intact.
    if (!v.Int(count) || count < kMinChannels || count > kMaxChannels) return false;
    r.numberOfChannels = count;
  } else {
    if (!v.Int(r.numberOfChannels)) return false;
  }
  // The chained && both fixes the file order, left to right, and stops at the first failure.
  // Moving a field within these chains changes the file format.
  if (!v.Double(r.stimulusScale) || !v.Int(r.stimulusDac)) return false;
  if constexpr (reading) {
    // A negative output fails the read, but the record is left with 0 instead of the negative
    // number.
    if (r.stimulusDac < 0) {
      r.stimulusDac = 0;
      return false;
    }
  }
  if (!v.Double(r.voltageInputScale, kVoltageInputScale) || !v.Int(r.voltageInputAdc)) return false;
  if (!v.InterfaceRanges(adcVoltageRangeV, dacVoltageRangeV) || !v.Int(r.reservedInt1)) return false;

  for (auto& descriptor : r.channelDescriptors)
    if (!v.Descriptor(descriptor)) return false;
  if (!v.Descriptor(r.bandwidth) || !v.Descriptor(r.temperature) || !v.Descriptor(r.userParam1) ||
      !v.Descriptor(r.userParam2))
    return false;

  if (!(v.Int(r.testPulseSingle) && v.Int(r.testPulseAmplitudeMv, kTestPulseAmplitude) &&
        v.Int(r.testPulseSampleTimeUs, kTestPulseSampleTime) && v.Double(r.testPulseDurationMs, kTestPulseDuration) &&
        v.Double(r.filterFrequencyHz) && v.Int(r.showPn) && v.Int(r.leakSubtraction) && v.Int(r.overlay) &&
        v.Int(r.overlayAll) && v.Int(r.storeOnFile) && v.Int(r.dimmedOverlay) && v.Int(r.averageCount)))
    return false;
  // At least one sweep must be averaged, so a stored 0 or a negative count becomes 1 without a
  // question.
  if constexpr (reading) {
    if (r.averageCount < 1) r.averageCount = 1;
  }

  // The four values are stored together per channel, not array by array: gain, offset, time offset
  // and time window of channel 0, then those of channel 1, and so on.
  for (int i = 0; i < SettingsRecord::kDisplayChannels; ++i)
    if (!(v.Double(r.displayGain[i]) && v.Double(r.displayOffset[i]) && v.Double(r.timeOffsetFraction[i]) &&
          v.Double(r.timeWindowFraction[i])))
      return false;

  if (!(v.Int(r.recordingMode) && v.Int(r.activeChannel) && v.Double(r.gapFreeSampleTimeMs, kGapFreeSampleTime) &&
        v.Double(r.gapFreeTimeWindowS, kGapFreeTimeWindow) && v.Int(r.noOnlineAnalysis) && v.Int(r.exportKind) &&
        v.Int(r.onlineYValue, kOnlineYValue) && v.Int(r.onlineXValue, kOnlineXValue) && v.Int(r.invertY) &&
        v.Int(r.xSegmentOffset) && v.Int(r.ySegmentOffset) && v.Int(r.initialBufferSizeBytes, kInitialBufferSize)))
    return false;
  if constexpr (reading) {
    // Runs after the range question. A stored 0 is within range and becomes 500000 silently; a
    // stored -5 is asked about first and becomes 500000 only if the user accepts it.
    if (r.initialBufferSizeBytes < 1) r.initialBufferSizeBytes = kBufferSizeForNonPositive;
  }
  if (!v.Int(r.writeParametersOnFile)) return false;

  // Everything up to here is required. A file that ends at this point still loads, and the fields
  // below keep the values the record had before the read. New fields belong at the very end, so
  // that shorter files stay readable.
  v.BeginOptionalTail();
  if (!(v.String(r.parametersFileName) && v.Int(r.exportAllChannels) && v.Int(r.showNoiseBox) &&
        v.Int(r.gapFreeExportAsOneTrace) && v.Int(r.noClippingCheck) && v.Int(r.showDigitalOutButtons) &&
        v.String(r.commandFileName) && v.Int(r.calcRsCmContinuously) && v.Int(r.rsCmMethod) && v.Int(r.playSound) &&
        v.Int(r.soundFollowsVm) && v.Int(r.hideRsCmButton) && v.Int(r.showPlaySoundBox) && v.Int(r.showZapButton) &&
        v.Double(r.zapAmplitudeMv) && v.Double(r.zapDurationS) && v.Int(r.showCapacitySubtractButton) &&
        v.Int(r.capacitySubtract) && v.Int(r.reservedInt2) && v.Int(r.alternativeOutputChannel) &&
        v.Double(r.alternativeOutputScale)))
    return false;
  for (auto& command : r.commandStrings)
    if (!v.String(command)) return false;
  for (auto& trigger : r.commandTriggers)
    if (!(v.Int(trigger.onDigitalInput) && v.Int(trigger.digitalInputLine) && v.Int(trigger.levelHigh))) return false;
  if (!(v.Int(r.keepLastUnsavedSeries) && v.Int(r.parameterUpdateTimeMs) && v.Int(r.updateDiskFileAfterEachSeries) &&
        v.Int(r.redrawShowsNumbers) && v.Int(r.exportTimeFormat) && v.Int(r.exportDataFormat) &&
        v.Int(r.gapFreeAsOneSweep) && v.Int(r.showRecordingModeOnStartup) && v.Int(r.noTreePopupMenu) &&
        v.Double(r.holdingIncrementMv)))
    return false;
  if (!(v.Int(r.onlineYSegment2Offset) && v.Double(r.onlineStartPercent) && v.Double(r.onlineEndPercent) &&
        v.Int(r.onlineRatioMode) && v.Int(r.onlineChannel1) && v.Int(r.onlineChannel2) && v.Double(r.onlineK) &&
        v.Double(r.onlineA) && v.Double(r.onlineB) && v.Int(r.onlineIntegralMode)))
    return false;
  for (auto& fraction : r.channelHeightFractions)
    if (!v.Double(fraction)) return false;
  if (!(v.Int(r.usePolluxController) && v.Double(r.soundF0Hz) && v.Double(r.soundR0MOhm) &&
        v.Double(r.soundSensitivity) && v.Double(r.soundHzPerMv) && v.Int(r.subtractBaseline) &&
        v.Int(r.capacityAnalysisOn) && v.Int(r.cyclesToSkip) && v.Double(r.offsetPhi) &&
        v.Int(r.rsCmCompensationUsed) && v.Double(r.compensatedRsMOhm) && v.Double(r.compensatedCmPf) &&
        v.Double(r.modelCmPf) && v.Double(r.modelRsMOhm) && v.String(r.modelLeakFunction) &&
        v.Int(r.modelIncludesRsCmLeak) && v.Int(r.modelStochastic) && v.Int(r.modelNumberOfChannels) &&
        v.Int(r.modelIterationsPerStep) && v.Double(r.reservedDouble) && v.Double(r.modelErrorTolerance) &&
        v.Double(r.modelStimulusFilterTauUs) && v.Int(r.largeSealWindow)))
    return false;
  // Cleared first so that a file ending right before this field gives 0 and not the earlier value.
  // A file that ends sooner never gets here and leaves the field alone.
  if constexpr (reading) r.fastSealTest = 0;
  return v.Int(r.fastSealTest) && v.Int(r.modelMaxIterations) && v.Int(r.continuousSealTest) &&
         v.Double(r.extraSealTestTimeS) && v.Int(r.sealTestOption1) && v.Int(r.sealTestOption2) &&
         v.Int(r.sealTestMaxPulses) && v.Double(r.plotMultiplier) && v.Double(r.plotOffset) && v.Int(r.currentClamp) &&
         v.Int(r.showClampModeOnStartup);
}

}  // namespace

SettingsRecord::SettingsRecord() {
  for (int i = 0; i < kChannelDescriptors; ++i) channelDescriptors[i] = ChannelDescriptor::DefaultForChannel(i);
  displayGain.fill(1.0);
  displayOffset.fill(0.0);
  timeOffsetFraction.fill(0.0);
  timeWindowFraction.fill(1.0);
  channelHeightFractions.fill(0.0625);
}

// Copies a fresh record over this one. Descriptor assignment takes stored fields only, so tables
// and equations loaded earlier remain until the descriptors are prepared again.
void SettingsRecord::SetDefaults() { CopyFrom(SettingsRecord()); }

void SettingsRecord::CopyFrom(const SettingsRecord& other) {
  if (this != &other) *this = other;
}

// Reads straight into this record, so after a failure it holds a mix of new and old fields, and
// the new file name. A caller that needs the old settings must keep a copy. The two zeros passed
// to the walk are ignored when reading.
bool SettingsRecord::ReadFromFile(std::FILE* stream, const std::string& path, HostPort& host,
                                  const DescriptorPreparer& prepare) {
  fileName = path;
  BinaryReader reader(stream);
  FieldReader fields(reader, host, prepare);
  return VisitFields(fields, *this, 0.0, 0.0) || fields.EndedEarly();
}

// The two interface ranges come from the caller because the record does not keep them. Writing
// stops at the first error, which can leave an incomplete file behind.
bool SettingsRecord::WriteToFile(std::FILE* stream, double adcVoltageRangeV, double dacVoltageRangeV) const {
  if (stream == nullptr) return false;
  BinaryWriter writer(stream);
  FieldWriter fields(writer);
  return VisitFields(fields, *this, adcVoltageRangeV, dacVoltageRangeV) && writer.ok();
}

// Serves records whose stored fields were set by other means than ReadFromFile, which prepares
// each descriptor as it reads it.
void SettingsRecord::PrepareDescriptors(HostPort& host, const DescriptorPreparer& prepare) {
  for (auto& descriptor : channelDescriptors) descriptor.PrepareWith(prepare, host);
  for (auto* descriptor : {&bandwidth, &temperature, &userParam1, &userParam2}) descriptor->PrepareWith(prepare, host);
}

bool SettingsRecord::SetActiveChannel(int index) {
  if (index < 0 || index >= numberOfChannels) return false;
  activeChannel = index;
  // With a single channel the index can only be 0, and storing it would lose the user's choice.
  // After picking channel 2 of 4, going down to one channel and picking 0, a return to 4 channels
  // makes channel 2 active again.
  if (numberOfChannels > 1) preferredActiveChannel = index;
  return true;
}

bool SettingsRecord::SetNumberOfChannels(int count) {
  if (count < kMinChannels || count > kMaxChannels) return false;
  // Compared before the count is overwritten. With a preferred channel of 3, growing from 1 to 2
  // channels gives min(3, 1) = 1 as the active one.
  const bool grew = count > numberOfChannels;
  numberOfChannels = count;
  // The preferred channel may have been chosen with more channels than there are now.
  if (grew) activeChannel = std::min(preferredActiveChannel, count - 1);
  return true;
}

void SettingsRecord::ScaleDisplayGain(int channelIndex, double factor) {
  const int index = std::clamp(channelIndex, 0, kMaxChannels - 1);
  displayGain[index] *= factor;
  displayOffset[index] *= factor;
}
