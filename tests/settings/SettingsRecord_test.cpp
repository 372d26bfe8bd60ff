/*
 * Exercises the settings record and its binary file form, mostly by writing a record to bytes,
 * changing or cutting those bytes, and reading them back. Serialize and Parse do the two
 * directions through temporary files, while Put patches a field at a known offset and PatternFile
 * builds a file without using the record's own writer. The layout has a required part and an
 * optional tail, and the offset where the tail begins decides whether a short file still loads.
 * Out-of-range values go to FakeHost as a question, so its answer has to be set before parsing.
 */
#include "settings/SettingsRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "TempDir.h"
#include "base/BinaryWriter.h"

namespace {

using Bytes = std::string;

// Field offsets of a file written from default values (a descriptor with unit "A" takes 45 bytes, "Hz" 46).
constexpr std::size_t kAdcRangeOffset = 28;
// Ahead of the ranges lie count 4, scale 8, DAC 4, input scale 8 and ADC 4 bytes, 28 in all; the
// ADC range adds 8.
constexpr std::size_t kDacRangeOffset = 36;
constexpr std::size_t kFirstDescriptorOffset = 48;
// This is 48 plus 16 channel descriptors of 45 bytes, one of 46 for the bandwidth and three more
// of 45: 48 + 720 + 46 + 135 = 949. Changing the length of a default string moves the offsets
// behind it.
constexpr std::size_t kTestPulseSingleOffset = 949;
constexpr std::size_t kAverageCountOffset = 1001;
// Between the average count and here lie four doubles for each of 16 channels: 1001 + 4 + 16 * 32
// = 1517.
constexpr std::size_t kRecordingModeOffset = 1517;
constexpr std::size_t kOnlineYValueOffset = 1549;
constexpr std::size_t kInitialBufferSizeOffset = 1569;
// A file must reach this offset to load; whatever follows may be cut off.
constexpr std::size_t kOptionalTailOffset = 1577;
constexpr std::size_t kFastSealTestOffset = 2238;
constexpr std::size_t kDefaultFileSize = 2294;

// The record does not supply the two interface ranges, so they are passed in. ftell has to run
// before rewind, since the position after writing is the file size.
Bytes Serialize(const SettingsRecord& record, double adcRange = 10.0, double dacRange = 10.0) {
  std::FILE* stream = std::tmpfile();
  EXPECT_TRUE(record.WriteToFile(stream, adcRange, dacRange));
  Bytes bytes(static_cast<std::size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
  std::fclose(stream);
  return bytes;
}

// The path is just a label that ends up in fileName; the content comes from the temporary stream.
bool Parse(const Bytes& bytes, SettingsRecord& record, HostPort& host, const DescriptorPreparer& prepare = {}) {
  std::FILE* stream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::rewind(stream);
  const bool ok = record.ReadFromFile(stream, "/some/where.set", host, prepare);
  std::fclose(stream);
  return ok;
}

template <typename T>
T At(const Bytes& bytes, std::size_t offset) {
  // Copied bytewise because packed offsets such as 28 or 949 are not aligned for the types read
  // there.
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <typename T>
void Put(Bytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Writes a settings file from the layout alone, every field a value of its own, so that a field read
// into the wrong member or a missing field shows up.
class PatternFile {
 public:
  // Explicit values stand where the test looks for a known number or where the reader checks a
  // range; other fields come from the running counter. The comma operator evaluates left to right,
  // so the calls run in file order.
  Bytes Build() {
    std::FILE* stream = std::tmpfile();
    BinaryWriter w(stream);
    writer_ = &w;
    I(3);              // number of channels
    D();               // stimulus scale
    I();               // stimulus DAC
    D(-7.25);          // voltage input scale
    I();               // voltage input ADC
    D(10.24), D(5.0);  // interface ranges
    I();               // reserved
    for (int d = 0; d < 20; ++d) Descriptor(d);
    I(), I(-123), I(456), D(12.5), D(), I(), I(), I(), I(), I(), I(), I(7);  // 13..24
    // Four doubles per channel, interleaved rather than stored array by array.
    for (int i = 0; i < 16; ++i) D(), D(), D(), D();
    I(), I(2), D(3.5), D(17.0), I(), I(), I(199), I(42), I(), I(), I(), I(123456), I();  // 26..38
    S("params.txt"), I(), I(), I(), I(), I(), S("commands.txt");
    for (int i = 0; i < 7; ++i) I();
    D(), D(), I(), I(), I(), I(), D();  // 53..59
    for (int i = 0; i < 12; ++i) S("cmd" + std::to_string(i));
    // Three integers for each of the 12 command triggers.
    for (int i = 0; i < 36; ++i) I();
    for (int i = 0; i < 9; ++i) I();
    D();
    I(), D(), D(), I(), I(), I(), D(), D(), D(), I();  // online analysis parameters
    for (int i = 0; i < 16; ++i) D();
    I(), D(), D(), D(), D(), I(), I(), I(), D(), I(), D(), D(), D(), D(), S("v*0.5");
    I(), I(), I(), I(), D(), D(), D(), I(), I(1), I(), I(), D(), I(), I(), I(), D(), D(), I(), I(999);
    std::fflush(stream);
    Bytes bytes(static_cast<std::size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    std::fread(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    return bytes;
  }

 private:
  void I(int value) { writer_->WriteI32(value); }
  void I() { I(next_++); }
  void D(double value) { writer_->WriteF64(value); }
  void D() { D(next_++ + 0.5); }
  void S(const std::string& text) { writer_->WriteString(text); }
  void Descriptor(int index) {
    S("name" + std::to_string(index)), I(), I(), S("unit" + std::to_string(index)), D(), D(), I(), I();
    S("table" + std::to_string(index));
  }

  // Points at a local of Build, so the helpers work only while Build runs.
  BinaryWriter* writer_ = nullptr;
  int next_ = 1000;
};

}  // namespace

TEST(SettingsRecord, DefaultsFollowTheTables) {
  const SettingsRecord record;
  EXPECT_EQ(record.numberOfChannels, 1);
  EXPECT_DOUBLE_EQ(record.stimulusScale, 0.1);
  EXPECT_EQ(record.recordingMode, 3);
  EXPECT_EQ(record.initialBufferSizeBytes, 100);
  EXPECT_EQ(record.modelLeakFunction, "0");
  EXPECT_DOUBLE_EQ(record.offsetPhi, -0.445);
  EXPECT_EQ(record.sealTestMaxPulses, 10000);
  EXPECT_DOUBLE_EQ(record.displayGain[15], 1.0);
  EXPECT_DOUBLE_EQ(record.timeWindowFraction[0], 1.0);
  EXPECT_DOUBLE_EQ(record.channelHeightFractions[7], 0.0625);
  EXPECT_EQ(record.commandTriggers[11].levelHigh, 1);
  EXPECT_EQ(record.commandTriggers[11].onDigitalInput, 0);

  EXPECT_DOUBLE_EQ(record.channelDescriptors[0].value, 1e9);
  EXPECT_DOUBLE_EQ(record.channelDescriptors[0].defaultValue, 1e9);
  EXPECT_DOUBLE_EQ(record.channelDescriptors[1].value, 1.0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(record.channelDescriptors[i].adc, 2 * i);
    EXPECT_EQ(record.channelDescriptors[i].sourceAdc, 2 * i + 1);
    EXPECT_EQ(record.channelDescriptors[i].unit, "A");
  }
  EXPECT_EQ(record.bandwidth.unit, "Hz");
  EXPECT_EQ(record.temperature.unit, "C");
  EXPECT_EQ(record.userParam1.unit, "V");
  EXPECT_EQ(record.userParam2.unit, "V");
  EXPECT_EQ(record.userParam2.adc, 0);
  EXPECT_EQ(record.userParam2.sourceAdc, 2);
}

TEST(SettingsRecord, SetDefaultsEqualsAFreshRecord) {
  SettingsRecord record;
  record.numberOfChannels = 4;
  record.channelDescriptors[3].tableOrEquation = "x";
  record.commandStrings[2] = "SETMODE 1";
  record.displayGain[2] = 8.0;
  record.SetDefaults();
  // Comparing bytes covers every stored field at once, but not fields such as
  // preferredActiveChannel that stay out of the file.
  EXPECT_EQ(Serialize(record), Serialize(SettingsRecord()));
}

TEST(SettingsRecord, CopyTakesStoredFieldsButNotThePreparedState) {
  SettingsRecord source;
  source.commandStrings[0] = "PULSE";
  source.channelDescriptors[2].tableOrEquation = "gain.txt";
  source.channelDescriptors[2].currentValue = 42.0;
  SettingsRecord copy;
  // currentValue is part of the prepared state, so 7 must survive the copy while 42 stays behind.
  copy.channelDescriptors[2].currentValue = 7.0;
  copy.CopyFrom(source);
  source.commandStrings[0] = "changed";
  EXPECT_EQ(copy.commandStrings[0], "PULSE");
  EXPECT_EQ(copy.channelDescriptors[2].tableOrEquation, "gain.txt");
  EXPECT_DOUBLE_EQ(copy.channelDescriptors[2].currentValue, 7.0);
}

TEST(SettingsFile, DefaultRecordHasTheExpectedLayout) {
  const Bytes bytes = Serialize(SettingsRecord(), 10.24, 5.0);
  ASSERT_EQ(bytes.size(), kDefaultFileSize);
  EXPECT_EQ(At<std::int32_t>(bytes, 0), 1);
  EXPECT_DOUBLE_EQ(At<double>(bytes, 4), 0.1);
  EXPECT_EQ(At<std::int32_t>(bytes, 12), 0);
  EXPECT_DOUBLE_EQ(At<double>(bytes, 16), 10.0);
  EXPECT_EQ(At<std::int32_t>(bytes, 24), 1);
  EXPECT_DOUBLE_EQ(At<double>(bytes, kAdcRangeOffset), 10.24);
  EXPECT_DOUBLE_EQ(At<double>(bytes, kDacRangeOffset), 5.0);
  // First descriptor: empty name, enabled, ADC 0, unit "A" (length 1), value 1e9, default 1e9, kind, source ADC 1.
  EXPECT_EQ(At<std::int32_t>(bytes, kFirstDescriptorOffset), 0);
  // Name length, enabled flag and ADC take 12 bytes, then comes the unit length; one unit
  // character puts the value at 17, the default at 25, the kind at 33 and the source ADC at 37.
  EXPECT_EQ(At<std::int32_t>(bytes, kFirstDescriptorOffset + 12), 1);
  EXPECT_EQ(bytes[kFirstDescriptorOffset + 16], 'A');
  EXPECT_DOUBLE_EQ(At<double>(bytes, kFirstDescriptorOffset + 17), 1e9);
  EXPECT_EQ(At<std::int32_t>(bytes, kFirstDescriptorOffset + 37), 1);
  EXPECT_EQ(At<std::int32_t>(bytes, kTestPulseSingleOffset + 4), 10);
  EXPECT_EQ(At<std::int32_t>(bytes, kAverageCountOffset), 1);
  EXPECT_DOUBLE_EQ(At<double>(bytes, kAverageCountOffset + 4), 1.0);  // display gain[0]
  EXPECT_EQ(At<std::int32_t>(bytes, kRecordingModeOffset), 3);
  EXPECT_EQ(At<std::int32_t>(bytes, kInitialBufferSizeOffset), 100);
  EXPECT_EQ(At<std::int32_t>(bytes, kOptionalTailOffset), 0);
  EXPECT_EQ(At<std::int32_t>(bytes, kFastSealTestOffset + 4), 2000);  // model max iterations
}

TEST(SettingsFile, EveryFieldReadsBackIntoItsMember) {
  const Bytes pattern = PatternFile().Build();
  FakeHost host;
  SettingsRecord record;
  ASSERT_TRUE(Parse(pattern, record, host));
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(record.fileName, "/some/where.set");
  EXPECT_EQ(record.numberOfChannels, 3);
  EXPECT_DOUBLE_EQ(record.voltageInputScale, -7.25);
  EXPECT_EQ(record.channelDescriptors[0].name, "name0");
  EXPECT_EQ(record.channelDescriptors[15].unit, "unit15");
  EXPECT_EQ(record.bandwidth.name, "name16");
  EXPECT_EQ(record.userParam2.tableOrEquation, "table19");
  EXPECT_EQ(record.testPulseAmplitudeMv, -123);
  EXPECT_EQ(record.testPulseSampleTimeUs, 456);
  EXPECT_DOUBLE_EQ(record.testPulseDurationMs, 12.5);
  EXPECT_EQ(record.averageCount, 7);
  EXPECT_EQ(record.activeChannel, 2);
  EXPECT_DOUBLE_EQ(record.gapFreeSampleTimeMs, 3.5);
  EXPECT_DOUBLE_EQ(record.gapFreeTimeWindowS, 17.0);
  EXPECT_EQ(record.onlineYValue, 199);
  EXPECT_EQ(record.onlineXValue, 42);
  EXPECT_EQ(record.initialBufferSizeBytes, 123456);
  EXPECT_EQ(record.parametersFileName, "params.txt");
  EXPECT_EQ(record.commandFileName, "commands.txt");
  EXPECT_EQ(record.commandStrings[11], "cmd11");
  EXPECT_EQ(record.modelLeakFunction, "v*0.5");
  EXPECT_EQ(record.fastSealTest, 1);
  EXPECT_EQ(record.showClampModeOnStartup, 999);
  // Distinct values in neighbouring members show the interleaved groups land where they belong.
  EXPECT_EQ(record.displayGain[1] + 4.0, record.displayGain[2]);
  EXPECT_EQ(record.displayOffset[0] + 1.0, record.timeOffsetFraction[0]);
  EXPECT_EQ(record.commandTriggers[0].onDigitalInput + 1, record.commandTriggers[0].digitalInputLine);
  EXPECT_EQ(record.commandTriggers[1].onDigitalInput, record.commandTriggers[0].levelHigh + 1);
  // The cast drops the 0.5 that D added, leaving the next counter value.
  EXPECT_EQ(record.onlineYSegment2Offset + 1, static_cast<int>(record.onlineStartPercent));

  // The round trip catches a field lost or misplaced in one direction; a swap made alike in
  // reading and writing would pass here, which is why members are also checked by name above.
  EXPECT_EQ(Serialize(record, 10.24, 5.0), pattern);
}

TEST(SettingsFile, WrittenRecordReadsBackIdentical) {
  SettingsRecord original;
  original.numberOfChannels = 2;
  original.channelDescriptors[4].sourceKind = ChannelDescriptor::kSourceEquation;
  original.channelDescriptors[4].tableOrEquation = "v*2";
  original.temperature.enabled = 1;
  original.commandStrings[10] = "WAIT";
  original.displayOffset[3] = -0.25;
  original.fastSealTest = 1;
  original.showClampModeOnStartup = 1;
  original.preferredActiveChannel = 1;
  const Bytes bytes = Serialize(original);

  FakeHost host;
  SettingsRecord copy;
  ASSERT_TRUE(Parse(bytes, copy, host));
  EXPECT_EQ(Serialize(copy), bytes);
  EXPECT_EQ(copy.channelDescriptors[4].tableOrEquation, "v*2");
  EXPECT_EQ(copy.preferredActiveChannel, 0);  // never stored
}

// The callback runs once per descriptor in file order, with the name already read: 16 channels
// plus four single descriptors make 20.
TEST(SettingsFile, EachDescriptorReadIsPrepared) {
  FakeHost host;
  SettingsRecord record;
  std::vector<std::string> prepared;
  ASSERT_TRUE(Parse(PatternFile().Build(), record, host,
                    [&](ChannelDescriptor& descriptor, HostPort&) { prepared.push_back(descriptor.name); }));
  ASSERT_EQ(prepared.size(), 20u);
  EXPECT_EQ(prepared.front(), "name0");
  EXPECT_EQ(prepared.back(), "name19");
}

TEST(SettingsFile, ShortFileFailsBeforeTheTailAndSucceedsWithin) {
  const Bytes full = Serialize(SettingsRecord());
  struct Case {
    std::size_t length;
    bool loads;
  };
  // Lengths sit just before, at and after the start of the tail, and several end inside a field.
  // One byte short of the tail fails, while an end in the middle of a tail field still loads.
  const Case cases[] = {{0, false},
                        {3, false},
                        {kFirstDescriptorOffset + 2, false},
                        {kInitialBufferSizeOffset + 2, false},
                        {kOptionalTailOffset - 1, false},
                        {kOptionalTailOffset, true},
                        {kOptionalTailOffset + 2, true},
                        {kFastSealTestOffset + 1, true},
                        {kDefaultFileSize - 1, true},
                        {kDefaultFileSize, true}};
  for (const auto& c : cases) {
    FakeHost host;
    SettingsRecord record;
    EXPECT_EQ(Parse(full.substr(0, c.length), record, host), c.loads) << c.length;
    // The name is set even when loading fails.
    EXPECT_EQ(record.fileName, "/some/where.set");
  }
}

TEST(SettingsFile, FieldsBehindAnEarlyEndKeepTheirValues) {
  SettingsRecord written;
  written.averageCount = 9;
  written.commandFileName = "new.txt";
  const Bytes full = Serialize(written);

  FakeHost host;
  SettingsRecord record;
  record.commandFileName = "old.txt";
  record.modelCmPf = 33.0;
  // The cut falls exactly at the tail: averageCount lies before it and is read, while
  // commandFileName and modelCmPf lie after it and keep what the record held.
  ASSERT_TRUE(Parse(full.substr(0, kOptionalTailOffset), record, host));
  EXPECT_EQ(record.averageCount, 9);
  EXPECT_EQ(record.commandFileName, "old.txt");
  EXPECT_DOUBLE_EQ(record.modelCmPf, 33.0);
  EXPECT_EQ(record.fastSealTest, 0);

  // A partly present last value does not overwrite the old one.
  SettingsRecord partial;
  partial.showClampModeOnStartup = 5;
  // Two of the four bytes of the last integer remain, and the old 5 must stay.
  ASSERT_TRUE(Parse(full.substr(0, kDefaultFileSize - 2), partial, host));
  EXPECT_EQ(partial.showClampModeOnStartup, 5);
}

TEST(SettingsFile, FastSealTestIsClearedJustBeforeItIsRead) {
  SettingsRecord written;
  written.fastSealTest = 1;
  const Bytes full = Serialize(written);
  FakeHost host;

  SettingsRecord endsInside;
  endsInside.fastSealTest = 1;
  // Unlike the last field of the file, this one loses its old value when two of its four bytes are
  // present, because it is set to 0 before the read.
  ASSERT_TRUE(Parse(full.substr(0, kFastSealTestOffset + 2), endsInside, host));
  EXPECT_EQ(endsInside.fastSealTest, 0);

  SettingsRecord complete;
  ASSERT_TRUE(Parse(full, complete, host));
  EXPECT_EQ(complete.fastSealTest, 1);
}

TEST(SettingsFile, ImpossibleChannelCountFailsAtOnce) {
  for (const int count : {0, 5, -1}) {
    Bytes bytes = Serialize(SettingsRecord());
    Put<std::int32_t>(bytes, 0, count);
    FakeHost host;
    SettingsRecord record;
    // Values that differ from the defaults show that the count is rejected before anything is
    // stored.
    record.numberOfChannels = 2;
    record.stimulusScale = 0.5;
    EXPECT_FALSE(Parse(bytes, record, host));
    EXPECT_EQ(record.numberOfChannels, 2);
    EXPECT_DOUBLE_EQ(record.stimulusScale, 0.5);
    EXPECT_TRUE(host.Reports().empty());
  }
}

TEST(SettingsFile, NamedCorrections) {
  FakeHost host;
  {
    Bytes bytes = Serialize(SettingsRecord());
    // A negative stimulus DAC both fails the load and leaves 0 in the record, so the old 2 is
    // lost.
    Put<std::int32_t>(bytes, 12, -3);
    SettingsRecord record;
    record.stimulusDac = 2;
    EXPECT_FALSE(Parse(bytes, record, host));
    EXPECT_EQ(record.stimulusDac, 0);
  }
  {
    Bytes bytes = Serialize(SettingsRecord());
    Put<std::int32_t>(bytes, kAverageCountOffset, -4);
    Put<std::int32_t>(bytes, kInitialBufferSizeOffset, 0);
    SettingsRecord record;
    EXPECT_TRUE(Parse(bytes, record, host));
    EXPECT_EQ(record.averageCount, 1);
    EXPECT_EQ(record.initialBufferSizeBytes, 500000);
  }
  {
    Bytes bytes = Serialize(SettingsRecord());
    Put<std::int32_t>(bytes, kInitialBufferSizeOffset, -5);
    SettingsRecord record;
    // Even with a yes to any question the -5 is not kept, but replaced by the same 500000 as a
    // zero.
    host.AnswerYes();
    EXPECT_TRUE(Parse(bytes, record, host));
    EXPECT_EQ(record.initialBufferSizeBytes, 500000);
  }
  // Other strange values are kept as they are.
  {
    Bytes bytes = Serialize(SettingsRecord());
    Put<std::int32_t>(bytes, kRecordingModeOffset, 17);
    SettingsRecord record;
    EXPECT_TRUE(Parse(bytes, record, host));
    EXPECT_EQ(record.recordingMode, 17);
  }
}

TEST(SettingsFile, OutOfRangeValuesAskBeforeLoading) {
  // The offset and value say what to patch, and isDouble picks an 8-byte or a 4-byte write. The
  // shown text is the number as the question prints it, with up to eight significant digits:
  // 123456.789 appears as 123456.79.
  struct Case {
    std::size_t offset;
    bool isDouble;
    double value;
    std::string shown;
    std::string key;
  };
  const Case cases[] = {
      {16, true, 25.0, "25", "VoltageInputScale"},
      {16, true, -20.000001, "-20.000001", "VoltageInputScale"},
      {kAdcRangeOffset, true, 1e300, "1e+300", "VoltageRangeADCInV"},
      {kDacRangeOffset, true, -21.5, "-21.5", "VoltageRangeDACInV"},
      {kTestPulseSingleOffset + 4, false, 20001, "20001", "TestPulseAmplitude"},
      {kTestPulseSingleOffset + 8, false, -1, "-1", "TestPulseSampleTimeInus"},
      {kTestPulseSingleOffset + 12, true, 123456.789, "123456.79", "TestPulseDurationInms"},
      {kRecordingModeOffset + 8, true, -0.5, "-0.5", "GapFreeSampleTimeInms"},
      {kRecordingModeOffset + 16, true, 20000.5, "20000.5", "GapFreeTimeToShowInSecs"},
      {kOnlineYValueOffset, false, 201, "201", "YValueToUseInOnlineAnalysis"},
      {kOnlineYValueOffset + 4, false, -2, "-2", "XValueToUseInOnlineAnalysis"},
      {kInitialBufferSizeOffset, false, 1000000001, "1000000001", "InitialBufferSize"},
  };
  for (const auto& c : cases) {
    Bytes bytes = Serialize(SettingsRecord());
    if (c.isDouble)
      Put<double>(bytes, c.offset, c.value);
    else
      Put<std::int32_t>(bytes, c.offset, static_cast<std::int32_t>(c.value));
    // The whole text is compared, so a change to its wording or spacing has to be made here too.
    const std::string question = "Warning: Parameter " + c.key + "has a value of " + c.shown +
                                 " - This seems to be incorrect\r\n Do you want to continue anyway to load this "
                                 "setting file?";
    FakeHost refusing;
    refusing.AnswerNo();
    SettingsRecord refused;
    // The file was written from defaults too, so fields read ahead of the bad one leave these
    // bytes unchanged, and a difference would point to the refused value.
    const Bytes before = Serialize(refused);
    EXPECT_FALSE(Parse(bytes, refused, refusing)) << c.key;
    ASSERT_EQ(refusing.TextsOf(FakeHost::ReportKind::Confirm), std::vector<std::string>{question});
    EXPECT_EQ(Serialize(refused), before) << "a refused value stays out of the record: " << c.key;

    FakeHost accepting;
    accepting.AnswerYes();
    SettingsRecord accepted;
    EXPECT_TRUE(Parse(bytes, accepted, accepting)) << c.key;
  }
}

TEST(SettingsFile, BoundsAreInclusiveAndNotANumberIsQuestioned) {
  FakeHost host;
  Bytes bytes = Serialize(SettingsRecord());
  // Exactly on the limits -20, 20000 and 1000000000, so no question may appear.
  Put<double>(bytes, 16, -20.0);
  Put<std::int32_t>(bytes, kTestPulseSingleOffset + 4, 20000);
  Put<std::int32_t>(bytes, kInitialBufferSizeOffset, 1000000000);
  SettingsRecord record;
  EXPECT_TRUE(Parse(bytes, record, host));
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_DOUBLE_EQ(record.voltageInputScale, -20.0);

  // Every ordered comparison with NaN is false, so a check written as below-minimum or
  // above-maximum would let it through; it has to raise the question, and the load then stops
  // without a yes.
  Put<double>(bytes, 16, std::nan(""));
  EXPECT_FALSE(Parse(bytes, record, host));
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Confirm).size(), 1u);
}

TEST(SettingsFile, DamagedDescriptorsReportAndFail) {
  const Bytes full = Serialize(SettingsRecord());
  struct Case {
    Bytes bytes;
    std::string message;
  };
  // A length far beyond the file must end in the same message as a file cut inside that length
  // field. The table length lies at 41, behind the source ADC at 37.
  Bytes hugeName = full;
  Put<std::int32_t>(hugeName, kFirstDescriptorOffset, 2000000000);
  Bytes hugeTable = full;
  Put<std::int32_t>(hugeTable, kFirstDescriptorOffset + 41, 0x7fffffff);
  const Case cases[] = {
      {full.substr(0, kFirstDescriptorOffset + 2), "could not read name of channel descriptor"},
      {hugeName, "could not read name of channel descriptor"},
      {full.substr(0, kFirstDescriptorOffset + 43), "could not read table name of channel descriptor"},
      {hugeTable, "could not read table name of channel descriptor"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    SettingsRecord record;
    EXPECT_FALSE(Parse(c.bytes, record, host));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{c.message});
  }
}

TEST(SettingsFile, GarbageNeverLoads) {
  FakeHost host;
  SettingsRecord record;
  EXPECT_FALSE(Parse(Bytes(), record, host));
  // The fixed seed gives the same garbage on every run, and the top byte is used because the low
  // bits of such a generator repeat after short periods.
  std::uint32_t state = 12345;
  for (int attempt = 0; attempt < 20; ++attempt) {
    Bytes garbage(3000, '\0');
    for (auto& byte : garbage) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<char>(state >> 24);
    }
    // Puts a valid count from 1 to 4 first, so that parsing gets past the channel count check and
    // meets the garbage behind it.
    Put<std::int32_t>(garbage, 0, 1 + attempt % 4);
    EXPECT_FALSE(Parse(garbage, record, host));
  }
}

TEST(SettingsFile, WriteFailsOnAStreamThatCannotTakeIt) {
  // The stream opens but is read-only, so the failure comes from the writes; a null stream is
  // covered separately below.
  std::FILE* readOnly = std::fopen("/dev/null", "rb");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(SettingsRecord().WriteToFile(readOnly, 10.0, 10.0));
  std::fclose(readOnly);
  EXPECT_FALSE(SettingsRecord().WriteToFile(nullptr, 10.0, 10.0));
}

TEST(SettingsRecord, ActiveChannelAndChannelCount) {
  SettingsRecord record;
  EXPECT_FALSE(record.SetActiveChannel(1));
  ASSERT_TRUE(record.SetNumberOfChannels(4));
  EXPECT_FALSE(record.SetNumberOfChannels(0));
  EXPECT_FALSE(record.SetNumberOfChannels(5));
  EXPECT_FALSE(record.SetActiveChannel(-1));
  EXPECT_FALSE(record.SetActiveChannel(4));
  ASSERT_TRUE(record.SetActiveChannel(2));
  EXPECT_EQ(record.preferredActiveChannel, 2);

  ASSERT_TRUE(record.SetNumberOfChannels(1));
  ASSERT_TRUE(record.SetActiveChannel(0));
  EXPECT_EQ(record.preferredActiveChannel, 2) << "one channel leaves the preference alone";
  // Growing from one channel brings back the preference 2 chosen earlier; setting the same count
  // again changes nothing.
  ASSERT_TRUE(record.SetNumberOfChannels(3));
  EXPECT_EQ(record.activeChannel, 2);
  ASSERT_TRUE(record.SetNumberOfChannels(3));
  EXPECT_EQ(record.activeChannel, 2);

  // With several channels, choosing 0 does change the preference, so growing to four stays on 0.
  record.SetActiveChannel(0);
  record.SetNumberOfChannels(4);
  EXPECT_EQ(record.activeChannel, 0);
  record.SetActiveChannel(3);
  record.SetNumberOfChannels(1);
  // The preference is 3 but only channels 0 and 1 exist now, so the last one, 1, becomes active.
  record.SetNumberOfChannels(2);
  EXPECT_EQ(record.activeChannel, 1) << "a preference beyond the new count is not applied as is";
}

TEST(SettingsRecord, ScaleDisplayGainKeepsTheTraceAboutZero) {
  SettingsRecord record;
  record.displayOffset[2] = 0.5;
  // The offset is multiplied along with the gain: 0.5 * 2 = 1.
  record.ScaleDisplayGain(2, 2.0);
  EXPECT_DOUBLE_EQ(record.displayGain[2], 2.0);
  EXPECT_DOUBLE_EQ(record.displayOffset[2], 1.0);
  // Indices are clamped to channels 0 to 3, although the gain array has 16 entries: 9 lands on 3
  // and -4 on 0.
  record.ScaleDisplayGain(9, 0.5);
  EXPECT_DOUBLE_EQ(record.displayGain[3], 0.5);
  record.ScaleDisplayGain(-4, 3.0);
  EXPECT_DOUBLE_EQ(record.displayGain[0], 3.0);
  EXPECT_DOUBLE_EQ(record.displayGain[4], 1.0);
}
