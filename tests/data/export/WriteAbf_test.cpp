/*
 * Checks the ABF 1.8 output of WriteAbf by reading the written bytes back. A test fills the
 * writer's Record(), writes inside a lambda passed to WrittenBy and examines the bytes that come
 * back, so the expectations concern the file and not the writer's state. The template must be
 * loaded before a header can be written, which the fixture does ahead of the test body. Header,
 * episode data and synch array come from separate calls that derive their positions from the same
 * record, so its channel, episode and point counts must not change between those calls.
 */
#include "data/export/WriteAbf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "AbfFixtures.h"
#include "FakeHost.h"

namespace {

class WriteAbfTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a writer without its
  // template.
  void SetUp() override { ASSERT_TRUE(writer.LoadAbfTemplate(WriteAbf::kHeaderResource)); }

  // Writes a new header from the record as it stands at the call, so a test can change the record
  // and call this again.
  AbfBytes HeaderOnly() {
    return WrittenBy([this](std::FILE* file) { EXPECT_TRUE(writer.WriteHeader(file)); });
  }

  // Declared ahead of the writer because members are initialized in order and the writer is
  // constructed from it.
  FakeHost host;
  WriteAbf writer{host};
};

using Span = std::span<const std::int16_t>;

}  // namespace

// The record is left alone here, so the values come from the template and the load step. Section
// pointers count blocks of 512 bytes: 16 puts the data at byte 8192. Per-channel fields are
// arrays, so offsets advance by 2 bytes for 16-bit integers, 4 for floats and 8 or 10 for padded
// text; + 60 is therefore the float of channel 15.
TEST_F(WriteAbfTest, TemplateHoldsWhatReadersRelyOn) {
  const AbfHeader header = HeaderOnly().Header();
  EXPECT_EQ(header.Text(abf::lFileSignature, 4), "ABF ");
  EXPECT_FLOAT_EQ(header.F32(abf::fFileVersionNumber), 1.8f);
  EXPECT_FLOAT_EQ(header.F32(abf::fHeaderVersionNumber), 1.8f);
  EXPECT_EQ(header.I16(abf::nFileType), 1);
  EXPECT_EQ(header.I16(abf::nMSBinFormat), 0);
  EXPECT_EQ(header.I32(abf::lDataSectionPtr), 16);
  EXPECT_EQ(header.I32(abf::lScopeConfigPtr), 12);
  EXPECT_EQ(header.I32(abf::lNumScopes), 1);
  EXPECT_EQ(header.I16(abf::nDataFormat), 0);
  EXPECT_EQ(header.I32(abf::lStatisticsConfigPtr), 14);
  EXPECT_FLOAT_EQ(header.F32(abf::fDACRange), 10.0f);
  EXPECT_EQ(header.I32(abf::lDACResolution), 32768);
  EXPECT_EQ(header.I16(abf::nExperimentType), 2);
  EXPECT_EQ(header.Text(abf::sADCChannelName, 20), "Imemb     Vm        ");
  EXPECT_EQ(header.Text(abf::sADCChannelName + 10 * 15, 10), "IN 15     ");
  EXPECT_EQ(header.Text(abf::sADCUnits + 8 * 1, 8), "mV      ");
  EXPECT_EQ(header.Text(abf::sADCUnits + 8 * 2, 8), " V      ");
  EXPECT_FLOAT_EQ(header.F32(abf::fADCDisplayOffset + 4), -0.0152587890625f);
  EXPECT_FLOAT_EQ(header.F32(abf::fADCDisplayOffset + 8), 0.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fSignalLowpassFilter), 5000.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fSignalLowpassFilter + 4), 1000.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fSignalLowpassFilter + 8), 10000.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fSignalHighpassFilter + 60), 1.0f);
  EXPECT_EQ(header.Text(abf::sDACChannelName, 40), "Cmd 0     Cmd 1     AO #2     AO #3     ");
  EXPECT_EQ(header.Text(abf::sDACChannelUnits, 32), "mV       V      mV      mV      ");
  EXPECT_FLOAT_EQ(header.F32(abf::fDACScaleFactor), 100.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fDACScaleFactor + 8), 20.0f);
  EXPECT_EQ(header.I16(abf::nWaveformSourceOld), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(header.I16(abf::nADCPtoLChannelMap + 2 * i), i);
  // The load step.
  EXPECT_EQ(header.I16(abf::nOperationMode), 5);
  EXPECT_EQ(header.I32(abf::lFileStartTime), 0);
  EXPECT_EQ(header.I32(abf::lRunsPerTrial), 1);
  EXPECT_EQ(header.I16(abf::nFirstEpisodeInRun), 1);
  EXPECT_FLOAT_EQ(header.F32(abf::fADCRange), 1.0f);
  // The length is given explicitly because a string built from a plain literal would end at its
  // first NUL.
  EXPECT_EQ(header.Text(abf::sFileComment, 56), std::string(56, '\0'));
  EXPECT_FLOAT_EQ(header.F32(abf::fSignalGain + 60), 1.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fADCProgrammableGain + 60), 1.0f);
  EXPECT_EQ(header.I16(abf::nTelegraphEnable), 0);
}

TEST_F(WriteAbfTest, HeaderDescribesTimingAndShape) {
  writer.Record().channelCount = 2;
  writer.Record().sampleIntervalS = 0.0001;
  writer.Record().episodeCount = 3;
  writer.Record().pointsPerEpisode = 1000;
  writer.Record().holdingLevelV = -0.08;
  const AbfHeader header = HeaderOnly().Header();
  // Two channels share one 100 µs interval, which leaves 50 µs between successive samples in the
  // file.
  EXPECT_FLOAT_EQ(header.F32(abf::fADCSampleInterval), 50.0f);
  EXPECT_EQ(header.I16(abf::nADCNumChannels), 2);
  // Counts cover both channels: 2 x 1000 points make 2000 samples per episode, and 3 episodes make
  // 6000.
  EXPECT_EQ(header.I32(abf::lNumSamplesPerEpisode), 2000);
  EXPECT_EQ(header.I32(abf::lEpisodesPerRun), 3);
  EXPECT_EQ(header.I32(abf::lActualEpisodes), 3);
  EXPECT_EQ(header.I32(abf::lActualAcqLength), 6000);
  // The record holds volts, the header millivolts.
  EXPECT_FLOAT_EQ(header.F32(abf::fDACHoldingLevel), -80.0f);
  EXPECT_EQ(header.I16(abf::nADCSamplingSeq), 0);
  EXPECT_EQ(header.I16(abf::nADCSamplingSeq + 2), 1);
  // Entries behind the recorded channels are -1, so a reader does not take them for channel 0.
  EXPECT_EQ(header.I16(abf::nADCSamplingSeq + 4), -1);
  EXPECT_EQ(header.I32(abf::lADCResolution), 32768);
  // The synch array starts at the first block boundary behind 8192 + 12000 bytes.
  EXPECT_EQ(header.I32(abf::lSynchArrayPtr), 40);
  EXPECT_EQ(header.I32(abf::lSynchArraySize), 3);
  EXPECT_FLOAT_EQ(header.F32(abf::fSynchTimeUnit), 50.0f);
}

// Unit and factor are chosen together from the scale, so a reader must get the same physical value
// whichever prefix was picked. The x in the notes is the scale times 32768, the value at full
// scale: 1e-12 x 32768 = 3.28e-8 A is stated in nA, and a stored 1000 then reads as 1000 x 1e-12 A
// = 1 nA.
TEST_F(WriteAbfTest, UnitsAndFactorsAgreeForEveryFullScale) {
  struct Case {
    int recordedChannel;
    double scale;
    std::string unit;
    double valueOf1000;  // what a reader makes of a stored 1000, in the unit
  };
  // The micro sign is the single byte 0xB5. It stays apart from the "A" because a hex escape takes
  // in every hex digit that follows, and A is one.
  const std::string micro = "\xB5";
  const std::vector<Case> cases = {
      {0, 1e-12, "nA", 1.0},                                  // x = 3.28e-8
      {0, 1e-15, "pA", 1.0},                                  // x = 3.28e-11
      {0, 1e-9, micro + "A", 1.0},                            // x = 3.28e-5
      {1, 1e-5, "mV", 10.0},                                  // x = 0.328
      {1, 10.0 / 32768 / 10, "V", 1000 * 10.0 / 32768 / 10},  // gain 10: x = 1
      {2, 10.0 / 32768, "V", 1000 * 10.0 / 32768},            // gain 1: x = 10
      {0, 0.01, "A", 10.0},                                   // a current channel keeps its own letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    writer.Record().channelCount = 1;
    writer.Record().recordedChannels[0] = c.recordedChannel;
    writer.Record().scaleFactors[0] = c.scale;
    const AbfHeader header = HeaderOnly().Header();
    EXPECT_EQ(UnitText(header, 0), c.unit);
    // The name comes from the template slot of the recorded channel but lands in slot 0: recorded
    // channel 1 gives "Vm" as the first name.
    EXPECT_EQ(header.Text(abf::sADCChannelName, 10),
              AbfHeader::Template().Text(abf::sADCChannelName + 10 * c.recordedChannel, 10));
    EXPECT_NEAR(ReaderValue(header, 0, 1000), c.valueOf1000, 1e-6 * c.valueOf1000);
  }
  // The nA example: factor 1e-9 over the scale 1e-12, per ADC count of the resolution.
  writer.Record().recordedChannels[0] = 0;
  writer.Record().scaleFactors[0] = 1e-12;
  // Check of the factor: with the range 1.0 and the resolution 32768, a stored 1000 reads as 1000
  // / 32768 / (1000 / 32768) = 1 nA.
  EXPECT_FLOAT_EQ(HeaderOnly().Header().F32(abf::fInstrumentScaleFactor), 1000.0f / 32768);
}

// The same epochs are stored twice: the old fields have coarser steps and 16-bit durations, the
// extended ones keep fractions of a millivolt and 32-bit durations.
TEST_F(WriteAbfTest, EpochsFillTheOldAndTheExtendedFields) {
  AbfExportRecord& record = writer.Record();
  record.sampleIntervalS = 0.0001;
  record.epochCount = 2;
  record.epochLevelsV = {-0.08, 0.02};
  record.epochLevelIncrementsV = {0.0, 0.0027};
  record.epochDurationsS = {0.01, 5.0};  // 100 and 50000 sample intervals
  record.epochDurationIncrementsS = {0.0, 0.00125};
  const AbfHeader header = HeaderOnly().Header();
  EXPECT_EQ(header.I16(abf::nEpochTypeOld), 1);
  EXPECT_EQ(header.I16(abf::nEpochTypeOld + 2), 1);
  EXPECT_EQ(header.I16(abf::nEpochTypeOld + 4), 0);
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochInitLevelOld + 4), 20.0f);
  // 0.0027 V is 2.7 mV, which is cut to 2 and not rounded to 3; the extended field below keeps
  // 2.7.
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochLevelIncOld + 4), 2.0f);  // whole millivolts only
  EXPECT_EQ(header.I16(abf::nEpochInitDurationOld), 100);
  EXPECT_EQ(header.I16(abf::nEpochInitDurationOld + 2), 32767);  // does not fit 16 bits
  // 0.00125 s is 12.5 sample intervals; both the old and the extended field store 12.
  EXPECT_EQ(header.I16(abf::nEpochDurationIncOld + 2), 12);

  EXPECT_EQ(header.I16(abf::nWaveformEnable), 1);
  EXPECT_EQ(header.I16(abf::nWaveformSource), 1);
  EXPECT_EQ(header.I16(abf::nEpochType + 2), 1);
  EXPECT_EQ(header.I16(abf::nEpochType + 4), 0);
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochInitLevel), -80.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochLevelInc + 4), 2.7f);
  EXPECT_EQ(header.I32(abf::lEpochInitDuration + 4), 50000);
  EXPECT_EQ(header.I32(abf::lEpochDurationInc + 4), 12);

  // Levels and durations stay in the record on purpose: the count alone decides which epochs are
  // switched on.
  record.epochCount = 0;
  const AbfHeader none = HeaderOnly().Header();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(none.I16(abf::nEpochTypeOld + 2 * k), 0);
    EXPECT_EQ(none.I16(abf::nEpochType + 2 * k), 0);
  }
  EXPECT_EQ(none.I16(abf::nWaveformEnable), 0);
}

TEST_F(WriteAbfTest, RefusedHeadersWriteNothing) {
  struct Case {
    int channels;
    const char* alert;
  };
  // The counts just outside the accepted range of 1 to 16. The file must stay empty, so the check
  // has to come before the first write.
  for (const Case& c :
       {Case{0, "nchannels < 1 in WriteHeader"}, Case{17, "nchannels > MAXCHANNELSINWRTEABF in WriteHeader"}}) {
    writer.Record().channelCount = c.channels;
    const AbfBytes bytes = WrittenBy([this](std::FILE* file) { EXPECT_FALSE(writer.WriteHeader(file)); });
    EXPECT_TRUE(bytes.file.empty());
    EXPECT_EQ(host.Alerts().back(), c.alert);
  }
  writer.Record().channelCount = 16;
  writer.Record().episodeCount = 2;
  // 16 x 2 x 100,000,000 = 3.2e9 samples exceed a signed 32-bit count, although one episode with
  // 1.6e9 would still fit. The channel count is the largest allowed one, so only the length can
  // cause the refusal.
  writer.Record().pointsPerEpisode = 100'000'000;
  EXPECT_TRUE(WrittenBy([this](std::FILE* file) { EXPECT_FALSE(writer.WriteHeader(file)); }).file.empty());
  EXPECT_EQ(host.Alerts().back(), WriteAbf::kTooLongMessage);

  // Shares the host with the fixture's writer, so its alerts are appended to the same list and
  // back() is the latest one.
  WriteAbf unloaded(host);
  EXPECT_TRUE(WrittenBy([&](std::FILE* file) { EXPECT_FALSE(unloaded.WriteHeader(file)); }).file.empty());
  EXPECT_EQ(host.Alerts().back(), "FATAL ERROR IN WriteAbf::WriteHeader: NOT initialized");
  EXPECT_FALSE(unloaded.LoadAbfTemplate(167));
  EXPECT_EQ(host.Alerts().back(), "failed finding abf-header resource: FATAL ERROR");
  EXPECT_FALSE(unloaded.Initialized());
  writer.ReleaseTemplate();
  EXPECT_FALSE(writer.Initialized());
}

// Only episode 1 is written, which shows that an episode is placed by its index: it starts 10
// samples behind the header, after the room for episode 0.
TEST_F(WriteAbfTest, ShortEpisodesArePaddedWithZeros) {
  writer.Record().channelCount = 2;
  writer.Record().pointsPerEpisode = 5;
  const std::vector<std::int16_t> a = {1, 2, 3}, b = {-1, -2, -3};
  const std::array<Span, 2> channels = {Span(a), Span(b)};
  const AbfBytes bytes = WrittenBy([&](std::FILE* file) { EXPECT_TRUE(writer.WriteEpisode(file, 1, channels, 3)); });
  // Two episodes of 2 x 5 samples with 2 bytes each; the skipped episode 0 counts towards the
  // size.
  ASSERT_EQ(bytes.file.size(), abf::kHeaderBytes + 2 * 10 * 2);
  // Samples are interleaved by point, a then b; the two missing points become four zeros.
  const std::vector<std::int16_t> expected = {1, -1, 2, -2, 3, -3, 0, 0, 0, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(bytes.Sample(10 + i), expected[i]) << i;

  // Arrays shorter than the sample count they claim are refused, not read beyond their end.
  EXPECT_FALSE(
      WrittenBy([&](std::FILE* file) { EXPECT_FALSE(writer.WriteEpisode(file, 0, channels, 4)); }).file.size());
  // With zero points per episode there is nothing to store, so the call succeeds without writing,
  // even though three samples are offered.
  writer.Record().pointsPerEpisode = 0;
  EXPECT_TRUE(WrittenBy([&](std::FILE* file) { EXPECT_TRUE(writer.WriteEpisode(file, 0, channels, 3)); }).file.empty());
}

TEST_F(WriteAbfTest, LongEpisodesLoseNoSampleAtTheBufferJoints) {
  // Three channels do not divide the 100000-sample buffer: the joints fall inside a row.
  constexpr int kPoints = 70001;
  // 3 x 70001 = 210003 samples need more than two buffers; the first one ends after 33333 rows and
  // one sample of the next.
  writer.Record().channelCount = 3;
  writer.Record().pointsPerEpisode = kPoints;
  std::vector<std::vector<std::int16_t>> samples(3, std::vector<std::int16_t>(kPoints));
  // Sample i of channel c gets its own position in the interleaved file, 3 * i + c, so the file
  // must simply count up. Both sides wrap alike at 16 bits.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kPoints; ++i) samples[c][i] = static_cast<std::int16_t>(3 * i + c);
  const std::array<Span, 3> channels = {Span(samples[0]), Span(samples[1]), Span(samples[2])};
  const AbfBytes bytes =
      WrittenBy([&](std::FILE* file) { EXPECT_TRUE(writer.WriteEpisode(file, 0, channels, kPoints)); });
  ASSERT_EQ(bytes.file.size(), abf::kHeaderBytes + 2 * 3 * kPoints);
  // ASSERT stops at the first mismatch, since one lost sample would shift all the later ones.
  for (std::size_t i = 0; i < 3 * kPoints; ++i) ASSERT_EQ(bytes.Sample(i), static_cast<std::int16_t>(i)) << i;
}

// No episode is written, so the place of the array follows from the record's counts alone and not
// from the file's current length.
TEST_F(WriteAbfTest, SynchArrayListsEveryEpisodeBehindTheData) {
  writer.Record().channelCount = 2;
  writer.Record().episodeCount = 3;
  writer.Record().pointsPerEpisode = 100;
  const AbfBytes bytes = WrittenBy([&](std::FILE* file) {
    EXPECT_TRUE(writer.WriteHeader(file));
    EXPECT_TRUE(writer.WriteSynchArray(file));
  });
  const std::size_t synch = 512 * static_cast<std::size_t>(bytes.Header().I32(abf::lSynchArrayPtr));
  // 2 x 3 x 100 samples take 1200 bytes, rounded up to three blocks of 512 = 1536.
  EXPECT_EQ(synch, 8192u + 1536u);
  ASSERT_EQ(bytes.file.size(), synch + 3 * 8);
  for (int e = 0; e < 3; ++e) {
    // An entry is a pair of 32-bit numbers, start and length, counted in samples over both
    // channels: episode 2 starts at 400.
    EXPECT_EQ(bytes.I32At(synch + 8 * e), 200 * e);
    EXPECT_EQ(bytes.I32At(synch + 8 * e + 4), 200);
  }
}
