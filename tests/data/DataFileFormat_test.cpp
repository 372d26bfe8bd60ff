/*
 * Pins the format of data files in both directions. Layout tests look at fixed offsets in written
 * bytes, round-trip tests compare what was read with what was written, and a builder lays out
 * files of versions 0 to 2, since the writer itself produces version 3. A file is a header, its
 * series and a trailer; a series holds its events, sweeps and stimulation before the rest of its
 * own fields. Texts have variable length, so offsets behind a text include its size. FakeHost
 * gathers alerts over writing and reading until they are cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "data/FixedText.h"
#include "data/GapFreeParams.h"
#include "stim/StimulationRecord.h"

namespace {

// An 18-byte time stamp, the lengths of two empty texts, one spare integer and 100 more: 18 + 4 +
// 4 + 4 + 400 = 430. Offsets counted back from the end of a file hold just while both texts are
// empty.
constexpr std::size_t kTrailerBytes = 18 + 4 + 4 + 4 + 400;
// Used to find the series fields behind the stimulation, so it has to follow any change in the
// size of the default record.
constexpr std::size_t kDefaultStimulationBytes = 497;

// Copies instead of casting the pointer, as fields are unpadded and offsets such as 7 are
// unaligned. The bytes are taken in the machine's own order, and the caller keeps offset + 4
// within the string.
std::int32_t I32At(const std::string& bytes, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::int16_t I16At(const std::string& bytes, std::size_t offset) {
  std::int16_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void PutI32(std::string& bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Takes the kind before the position, while the record stores the position first.
std::unique_ptr<GapFreeParams> MakeEvent(std::int32_t kind, std::int32_t position, const std::string& comment,
                                         double holdingMv) {
  auto event = std::make_unique<GapFreeParams>();
  event->kind = kind;
  event->position = position;
  event->comment = comment;
  event->holdingPotentialMv = holdingMv;
  // A single marked element inside the spare block shows whether the block is read at the right
  // offset.
  event->spareDoubles[42] = 0.5;
  return event;
}

// A series with every header field set to a value of its own.
std::unique_ptr<QrSeries> MakeFullSeries() {
  // Two channels, two sweeps and 7 points, with leak blocks and a stimulation.
  auto series = MakeSeries(2, 2, 7, true, true);
  series->timeStamp = StampAt(2023, 11, 30, 23, 58, 59, 999);
  series->bandwidthHz = 3000.0;
  series->voltageReading = -0.065;
  series->holdingPotentialMv = -80.0;
  series->reservedDouble1 = 1.5;
  series->resistanceReadingOhm = 1.5e9;
  series->reservedDouble2 = 2.5;
  series->temperatureC = 21.25;
  series->reservedDouble3 = 3.5;
  series->userParam1 = 7.125;
  series->userParam2 = -1e-12;
  // The name fields hold 14 characters. This name fills its field with no room for a terminator;
  // the next has 17 characters and is cut to "abcdefghijklmn".
  series->SetUserParam1Name("ABCDEFGHIJKLMN");
  series->SetUserParam2Name("abcdefghijklmnopq");
  series->SetUserParam1Unit("Pa");
  series->SetUserParam2Unit("s");
  series->RecordingMode = kVoltageClamp;
  series->comment = "first cell, 3 min after break-in";
  // Values that vary with the index reveal shifted or swapped elements, which equal ones would
  // hide.
  for (int c = 0; c < 16; ++c) series->ScaleFactor[c] = 1e-12 * (c + 1);
  series->averagingCount = 3;
  series->motorPositionUm = 123.456f;
  series->reservedInt = -9;
  for (int i = 0; i < 18; ++i) series->reservedInts[i] = 100 + i;
  return series;
}

// Compares floating-point values exactly, since they are stored and not recomputed. The gap-free
// flag, events, sweeps and stimulation are left to the caller.
void ExpectSameHeader(const QrSeries& read, const QrSeries& written) {
  EXPECT_TRUE(SameTimeStamp(read.timeStamp, written.timeStamp));
  EXPECT_EQ(read.NumberOfChannels, written.NumberOfChannels);
  EXPECT_EQ(read.bandwidthHz, written.bandwidthHz);
  EXPECT_EQ(read.voltageReading, written.voltageReading);
  EXPECT_EQ(read.holdingPotentialMv, written.holdingPotentialMv);
  EXPECT_EQ(read.reservedDouble1, written.reservedDouble1);
  EXPECT_EQ(read.resistanceReadingOhm, written.resistanceReadingOhm);
  EXPECT_EQ(read.reservedDouble2, written.reservedDouble2);
  EXPECT_EQ(read.temperatureC, written.temperatureC);
  EXPECT_EQ(read.reservedDouble3, written.reservedDouble3);
  EXPECT_EQ(read.userParam1, written.userParam1);
  EXPECT_EQ(read.userParam2, written.userParam2);
  EXPECT_EQ(read.userParam1Name, written.userParam1Name);
  EXPECT_EQ(read.userParam2Name, written.userParam2Name);
  EXPECT_EQ(read.userParam1Unit, written.userParam1Unit);
  EXPECT_EQ(read.userParam2Unit, written.userParam2Unit);
  EXPECT_EQ(read.RecordingMode, written.RecordingMode);
  EXPECT_EQ(read.comment, written.comment);
  EXPECT_EQ(read.ScaleFactor, written.ScaleFactor);
  EXPECT_EQ(read.averagingCount, written.averagingCount);
  EXPECT_EQ(read.motorPositionUm, written.motorPositionUm);
  EXPECT_EQ(read.reservedInt, written.reservedInt);
  EXPECT_EQ(read.reservedInts, written.reservedInts);
}

void ExpectSameSweep(const Sweep& read, const Sweep& written) {
  EXPECT_TRUE(SameTimeStamp(read.timeStamp, written.timeStamp));
  EXPECT_EQ(read.sweepNumber, written.sweepNumber);
  EXPECT_EQ(read.sweepNumberCopy, written.sweepNumberCopy);
  EXPECT_EQ(read.repetitions, written.repetitions);
  EXPECT_EQ(read.leakFlag, written.leakFlag);
  EXPECT_EQ(read.label, written.label);
  EXPECT_EQ(read.numberOfPoints, written.numberOfPoints);
  EXPECT_EQ(read.numberOfChannels, written.numberOfChannels);
  EXPECT_EQ(read.sampleWidth, written.sampleWidth);
  EXPECT_EQ(read.cmF, written.cmF);
  EXPECT_EQ(read.conductanceS, written.conductanceS);
  EXPECT_EQ(read.rsOhm, written.rsOhm);
  EXPECT_EQ(read.reservedDoubles, written.reservedDoubles);
  EXPECT_EQ(read.analysedPoints, written.analysedPoints);
  EXPECT_EQ(read.reservedInt, written.reservedInt);
  EXPECT_EQ(read.temperatureC, written.temperatureC);
  EXPECT_EQ(read.reservedInts, written.reservedInts);
  // The written sweep decides how many channels are compared; extra channels in the read one are
  // noticed by the channel count check above.
  for (int c = 0; c < written.numberOfChannels; ++c) {
    EXPECT_EQ(read.data[c], written.data[c]) << "channel " << c;
    // Without the leak flag the file has no leak blocks, so there is nothing to compare.
    if (written.leakFlag != 0) {
      EXPECT_EQ(read.leakData[c], written.leakData[c]) << "channel " << c;
    }
  }
}

// The layout of a data file in an older format version, written field by field independently of the
// readers under test: per-sweep event lists up to version 1, per-series lists from version 2.
class LegacyFileBuilder {
 public:
  // The version decides where the event lists go and is handed to the stimulation writer; the
  // other fields are laid out alike for each version.
  explicit LegacyFileBuilder(int version) : version_(version) {}

  std::string Build(HostPort& host) {
    return BytesOf([&](BinaryWriter& w) {
      w.WriteBytes("Quarbel", 7);
      w.WriteI32(version_);
      w.WriteI32(2);
      // One series follows. This count is the last field of the 19-byte header.
      w.WriteI32(1);
      // series
      if (version_ >= 2) {
        // The gap-free flag. An event list follows because it is nonzero; with 0 the channel count
        // would come next.
        w.WriteI32(1);
        WriteEvents(w, 2, 0);
      }
      w.WriteI32(1);  // channels
      w.WriteI32(2);  // sweeps
      for (int s = 0; s < 2; ++s) {
        if (version_ < 2) {
          w.WriteI32(1);
          // Sweep 0 gets one event at position 0 and sweep 1 gets two at 10 and 11, so a list
          // attached to the wrong sweep shows.
          WriteEvents(w, s + 1, s * 10);
        }
        for (const int word : {17, 5, 9, 250, 30, 30, 5, 15, 2024}) w.WriteU16(static_cast<std::uint16_t>(word));
        // The sweep number and its copy, then one repetition and a leak flag of 0.
        w.WriteI32(s + 1);
        w.WriteI32(s + 1);
        w.WriteI32(1);
        w.WriteI32(0);
        w.WriteString("chunk; ");
        w.WriteI32(3);
        // Bytes per sample. The sweep record carries no channel count; the series supplies it.
        w.WriteI32(2);
        for (int i = 0; i < 7; ++i) w.WriteF64(i);
        w.WriteI32(3);
        w.WriteI32(0);
        w.WriteF64(20.0);
        for (int i = 0; i < 18; ++i) w.WriteI32(0);
        // The first sample tells the sweeps apart, 0 or 10; -1 and 32767 test the sign and the
        // upper end of the 16-bit range.
        for (const std::int16_t sample : {std::int16_t(10 * s), std::int16_t(-1), std::int16_t(32767)}) {
          w.WriteI16(sample);
        }
      }
      // Tells the reader that a stimulation record follows.
      w.WriteI32(1);
      auto stimulation = QrStimulation::MakeDefault();
      stimulation->name = "Gap Free";
      stimulation->SegmentAt(0)->segmentClass = QrStimSegment::kWave;
      // Set to prove that the points do not survive: records below version 3 carry none, and
      // OlderVersionsAreRead expects a count of 0.
      stimulation->SegmentAt(0)->wavePoints = {1.0, 2.0};
      WriteOnFile(*stimulation, w, version_, host);
      for (const int word : {17, 5, 9, 0, 30, 30, 5, 0, 2024}) w.WriteU16(static_cast<std::uint16_t>(word));
      for (int i = 0; i < 10; ++i) w.WriteF64(i * 0.5);
      // The two 14-character names are stored interleaved, one character of each in turn: T, p, e,
      // H, m, a zero and so on. Both literals must therefore supply 14 characters, zero padding
      // included.
      for (int i = 0; i < 14; ++i) {
        w.WriteBytes(&"Temperature\0\0\0"[i], 1);
        w.WriteBytes(&"pH\0\0\0\0\0\0\0\0\0\0\0\0"[i], 1);
      }
      // The 2-character units are interleaved too: the first and third bytes make "C", the second
      // and fourth an empty unit.
      w.WriteBytes("C", 1);
      w.WriteBytes("\0", 1);
      w.WriteBytes("\0", 1);
      w.WriteBytes("\0", 1);
      for (int i = 0; i < 16; ++i) w.WriteF64(1.0);
      w.WriteI32(1);
      w.WriteI32(kWholeCell);
      w.WriteString("legacy");
      w.WriteF32(2.5f);
      w.WriteI32(0);
      for (int i = 0; i < 18; ++i) w.WriteI32(0);
      // trailer
      for (const int word : {17, 5, 9, 0, 29, 29, 5, 0, 2024}) w.WriteU16(static_cast<std::uint16_t>(word));
      w.WriteString("");
      w.WriteString("");
      w.WriteI32(0);
      for (int i = 0; i < 100; ++i) w.WriteI32(0);
    });
  }

 private:
  static void WriteEvents(BinaryWriter& w, int count, int firstPosition) {
    w.WriteI32(count);
    for (int e = 0; e < count; ++e) {
      // The position comes first, then the kind. Called with count 2 and position 10, this writes
      // an event of kind 0 at 10 without text and one of kind 2 at 11 with "drug on".
      w.WriteI32(firstPosition + e);
      w.WriteI32(e == 0 ? 0 : 2);
      w.WriteF64(-60.0 - e);
      w.WriteString(e == 0 ? "" : "drug on");
      w.WriteF64(1.0);
      for (int i = 0; i < 100; ++i) w.WriteF64(0.0);
    }
  }

  int version_;
};

// Follows the chain in list order; a null head gives an empty vector.
std::vector<std::int32_t> Positions(const GapFreeParams* events) {
  std::vector<std::int32_t> positions;
  for (; events != nullptr; events = events->Next()) positions.push_back(events->position);
  return positions;
}

}  // namespace

TEST(DataFileFormat, EmptyFileIsHeaderThenTrailer) {
  FakeHost host;
  DataFile file(2, StampAt(2024, 1, 2, 3, 4, 5, 6));
  const std::string bytes = FileBytes(file, host);
  ASSERT_EQ(bytes.size(), DataFile::kHeaderBytes + kTrailerBytes);
  EXPECT_EQ(bytes.substr(0, 7), "Quarbel");
  EXPECT_EQ(I32At(bytes, 7), 3);
  EXPECT_EQ(I32At(bytes, 11), 2);
  EXPECT_EQ(I32At(bytes, 15), 0);
  // creation time: day, day of week, hour, millisecond, minute, minute, month, second, year
  const std::int16_t words[] = {2, static_cast<std::int16_t>(file.creationTime.dayOfWeek), 3, 6, 4, 4, 1, 5, 2024};
  // With no series in between, the trailer and its stamp start at offset 19. The expected day of
  // week is taken from the object, as the test gives none itself.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(I16At(bytes, 19 + 2 * i), words[i]) << "word " << i;

  DataFile read;
  // Starts at a value that no readable file has, so the check for 3 proves that the reader set it.
  int version = -1;
  ASSERT_TRUE(ReadFileFromBytes(bytes, read, host, &version));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(read.numberOfSeries, 0);
  EXPECT_TRUE(SameTimeStamp(read.creationTime, file.creationTime));
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(DataFileFormat, SweepRecordLayout) {
  FakeHost host;
  for (const bool leak : {false, true}) {
    auto sweep = MakeSweep(1, 1000, leak, 5);
    sweep->label = "test pulse";
    // A failed ASSERT_TRUE leaves the lambda and not the test; the size check below then stops the
    // test before it looks into a short record.
    const std::string bytes = BytesOf([&](BinaryWriter& w) { ASSERT_TRUE(sweep->WriteOnFile(w, 3, host)); });
    const std::size_t fixed = Sweep::kFixedRecordBytes + sweep->label.size();
    // 1000 samples of 2 bytes make a block of 2000 bytes, and the leak block doubles that.
    ASSERT_EQ(bytes.size(), fixed + (leak ? 4000u : 2000u));
    // Behind the 18-byte stamp, the sweep number, its copy and the repetitions take 12 bytes,
    // which puts the leak flag at 30. The label length follows at 34 and its text at 38; the 10
    // characters move the number of points to 48 and the sample width to 52.
    EXPECT_EQ(I32At(bytes, 18 + 12), leak ? 1 : 0);
    EXPECT_EQ(I32At(bytes, 18 + 16), 10);
    EXPECT_EQ(bytes.substr(18 + 20, 10), "test pulse");
    EXPECT_EQ(I32At(bytes, 18 + 30), 1000);
    EXPECT_EQ(I32At(bytes, 18 + 34), 2);
    EXPECT_EQ(I16At(bytes, fixed), 5);
    EXPECT_EQ(I16At(bytes, fixed + 2 * 999), sweep->data[0][999]);
    if (leak) {
      EXPECT_EQ(I16At(bytes, fixed + 2000), -5);
      EXPECT_EQ(I16At(bytes, fixed + 2000 + 2 * 999), sweep->leakData[0][999]);
    }
  }
  // Blocks of several channels: data, leak, data, leak.
  auto sweep = MakeSweep(2, 3, true, 0);
  const std::string bytes = BytesOf([&](BinaryWriter& w) { sweep->WriteOnFile(w, 3, host); });
  const std::size_t fixed = Sweep::kFixedRecordBytes;
  // Channel 0 holds 0, 3, 6 and its leak block the negated values; channel 1 starts at 7. A writer
  // that put both data blocks before the leak blocks would fail at index 3.
  const std::int16_t expected[] = {0, 3, 6, 0, -3, -6, 7, 10, 13, -7, -10, -13};
  ASSERT_EQ(bytes.size(), fixed + sizeof expected);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(I16At(bytes, fixed + 2 * i), expected[i]) << i;
}

TEST(DataFileFormat, EventRecordLayout) {
  auto event = MakeEvent(GapFreeParams::kComment, 12345, "puff", -40.0);
  const std::string bytes = BytesOf([&](BinaryWriter& w) { event->WriteOnFile(w); });
  ASSERT_EQ(bytes.size(), GapFreeParams::kFixedRecordBytes + 4u);
  EXPECT_EQ(I32At(bytes, 0), 12345);
  EXPECT_EQ(I32At(bytes, 4), 2);
  // The position and kind take 8 bytes and the holding potential another 8, so the comment length
  // is at 16 and its text at 20.
  EXPECT_EQ(I32At(bytes, 16), 4);
  EXPECT_EQ(bytes.substr(20, 4), "puff");

  TempStream stream(bytes);
  BinaryReader reader(stream.get());
  GapFreeParams read;
  ASSERT_TRUE(read.ReadFromFile(reader));
  EXPECT_EQ(read.position, 12345);
  EXPECT_EQ(read.kind, GapFreeParams::kComment);
  EXPECT_EQ(read.comment, "puff");
  EXPECT_EQ(read.holdingPotentialMv, -40.0);
  EXPECT_EQ(read.spareDouble, 1.0);
  EXPECT_EQ(read.spareDoubles[42], 0.5);
}

TEST(DataFileFormat, SeriesRecordLayoutWithInterleavedNames) {
  FakeHost host;
  auto series = MakeFullSeries();
  const std::string bytes = SeriesBytes(*series, host);
  // Two channels with a data and a leak block each, 7 points of 2 bytes: 2 * 2 * 7 * 2 = 56 bytes.
  // The labels are empty and add nothing.
  const std::size_t sweepBytes = Sweep::kFixedRecordBytes + 2 * 2 * 7 * 2;
  // The gap-free flag, channel count and sweep count take 12 bytes; the sweeps, the 4-byte
  // stimulation flag and the stimulation follow. As the gap-free flag is 0, no event list lies in
  // between.
  const std::size_t tail = 12 + 2 * sweepBytes + 4 + kDefaultStimulationBytes;
  ASSERT_EQ(bytes.size(), tail + QrSeries::kHeaderTailBytes + series->comment.size());
  EXPECT_EQ(I32At(bytes, 0), 0);
  EXPECT_EQ(I32At(bytes, 4), 2);
  EXPECT_EQ(I32At(bytes, 8), 2);
  EXPECT_EQ(I32At(bytes, 12 + 2 * sweepBytes), 1);
  // Past the 18-byte stamp and ten doubles.
  const std::size_t names = tail + 18 + 80;
  EXPECT_EQ(bytes.substr(names, 28), std::string("AaBbCcDdEeFfGgHhIiJjKkLlMmNn"));
  // "Pa" and "s" interleave to P, s, a and a zero for the missing second character.
  EXPECT_EQ(bytes.substr(names + 28, 4), std::string("Psa\0", 4));
  float motor;
  // Skips 32 bytes of names and units, 16 scale factors, the averaging count and recording mode,
  // then the comment with its length field.
  std::memcpy(&motor, bytes.data() + names + 32 + 128 + 8 + 4 + series->comment.size(), sizeof motor);
  EXPECT_EQ(motor, 123.456f);
}

TEST(DataFileFormat, SeriesRecordReadsBackUnchanged) {
  FakeHost host;
  auto written = MakeFullSeries();
  // The second sweep gets values of its own, so fields read in the wrong order or from the wrong
  // sweep do not match.
  written->SweepAt(1)->label = "second";
  written->SweepAt(1)->cmF = 12e-12;
  written->SweepAt(1)->conductanceS = 1e-7;
  written->SweepAt(1)->rsOhm = 1e7;
  written->SweepAt(1)->reservedDoubles[3] = 4.0;
  written->SweepAt(1)->analysedPoints = 7;
  written->SweepAt(1)->reservedInt = 8;
  written->SweepAt(1)->temperatureC = 36.5;
  written->SweepAt(1)->reservedInts[0] = 9;
  written->SweepAt(1)->repetitions = 4;
  const std::string bytes = SeriesBytes(*written, host);

  TempStream stream(bytes);
  BinaryReader reader(stream.get());
  QrSeries read;
  ASSERT_TRUE(read.ReadFromFile(reader, 3, host));
  // Shows that the reader used exactly the bytes written. In a whole file, a difference would
  // shift whatever follows the series.
  EXPECT_TRUE(reader.AtEnd());
  ExpectSameHeader(read, *written);
  ASSERT_EQ(read.numberOfSweeps, 2);
  for (int s = 0; s < 2; ++s) ExpectSameSweep(*read.SweepAt(s), *written->SweepAt(s));
  ASSERT_NE(read.stimulation, nullptr);
  EXPECT_EQ(read.stimulation->name, "IV");
  EXPECT_EQ(read.stimulation->NumberOfSegments(), 3);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(DataFileFormat, WholeFileRoundTrip) {
  FakeHost host;
  DataFile file(2, StampAt(2024, 2, 29, 8, 0, 0, 1));
  file.firstText = "first";
  file.secondText = "second";
  file.spareInt = 5;
  // Marks the last of the 100 spare integers, which also ends the file, so a trailer read at a
  // shifted offset is noticed.
  file.spareInts[99] = -1;
  file.AddSeries(MakeFullSeries());
  QrSeries* gapFree = file.AddSeries(MakeSeries(4, 3, 100, false, true));
  gapFree->gapFree = 1;
  ListAppend(gapFree->gapFreeEvents, MakeEvent(0, 0, "", -70.0));
  ListAppend(gapFree->gapFreeEvents, MakeEvent(2, 5000, "wash", -70.0));
  ListAppend(gapFree->gapFreeEvents, MakeEvent(0, 9000, "", -50.0));
  // A sweep with 0 points can be stored: reading it raises an alert but succeeds, whereas a
  // negative count makes the read fail.
  file.AddSeries(MakeSeries(1, 1, 0, false, true));

  const std::string bytes = FileBytes(file, host);
  DataFile read;
  int version = 0;
  ASSERT_TRUE(ReadFileFromBytes(bytes, read, host, &version));
  EXPECT_EQ(version, 3);
  ASSERT_EQ(read.numberOfSeries, 3);
  EXPECT_EQ(read.firstText, "first");
  EXPECT_EQ(read.secondText, "second");
  EXPECT_EQ(read.spareInt, 5);
  EXPECT_EQ(read.spareInts[99], -1);
  EXPECT_TRUE(SameTimeStamp(read.creationTime, file.creationTime));
  EXPECT_EQ(read.DataBytes(), file.DataBytes());
  for (int s = 0; s < 3; ++s) {
    const QrSeries& a = *read.SeriesAt(s);
    const QrSeries& b = *file.SeriesAt(s);
    ExpectSameHeader(a, b);
    EXPECT_EQ(a.gapFree, b.gapFree);
    ASSERT_EQ(a.numberOfSweeps, b.numberOfSweeps);
    for (int w = 0; w < b.numberOfSweeps; ++w) ExpectSameSweep(*a.SweepAt(w), *b.SweepAt(w));
  }
  EXPECT_EQ(Positions(read.SeriesAt(1)->gapFreeEvents.get()), (std::vector<std::int32_t>{0, 5000, 9000}));
  EXPECT_EQ(ListItemAt(read.SeriesAt(1)->gapFreeEvents, 1)->comment, "wash");
  // The empty sweep of the last series shows its alert on reading only.
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"Data points < 1"});
  // Written again, the file is the same byte for byte.
  EXPECT_EQ(FileBytes(read, host), bytes);
}

TEST(DataFileFormat, OlderVersionsAreRead) {
  for (const int version : {0, 1, 2}) {
    SCOPED_TRACE(version);
    FakeHost host;
    const std::string bytes = LegacyFileBuilder(version).Build(host);
    DataFile file;
    int readVersion = -1;
    ASSERT_TRUE(ReadFileFromBytes(bytes, file, host, &readVersion));
    // The reported version is 3 although the file announces 0, 1 or 2.
    EXPECT_EQ(readVersion, 3);
    EXPECT_TRUE(host.Alerts().empty());
    ASSERT_EQ(file.numberOfSeries, 1);
    const QrSeries& series = *file.SeriesAt(0);
    ASSERT_EQ(series.numberOfSweeps, 2);
    EXPECT_EQ(series.SweepAt(1)->data[0], (SampleBuffer{10, -1, 32767}));
    EXPECT_EQ(series.SweepAt(0)->label, "chunk; ");
    EXPECT_EQ(FixedText(series.userParam1Name), "Temperature");
    EXPECT_EQ(FixedText(series.userParam2Name), "pH");
    EXPECT_EQ(FixedText(series.userParam1Unit), "C");
    EXPECT_EQ(series.comment, "legacy");
    EXPECT_EQ(series.motorPositionUm, 2.5f);
    EXPECT_EQ(series.RecordingMode, kWholeCell);
    ASSERT_NE(series.stimulation, nullptr);
    EXPECT_EQ(series.stimulation->name, "Gap Free");
    EXPECT_EQ(series.stimulation->SegmentAt(0)->WavePointCount(), 0) << "no wave points below version 3";
    // Below version 2 the events stay with the sweeps they were read from, and the series has
    // neither flag nor list of its own.
    if (version < 2) {
      EXPECT_EQ(series.gapFree, 0);
      EXPECT_EQ(series.gapFreeEvents, nullptr);
      EXPECT_EQ(series.SweepAt(0)->gapFree, 1);
      EXPECT_EQ(Positions(series.SweepAt(0)->gapFreeEvents.get()), (std::vector<std::int32_t>{0}));
      EXPECT_EQ(Positions(series.SweepAt(1)->gapFreeEvents.get()), (std::vector<std::int32_t>{10, 11}));
      EXPECT_EQ(ListItemAt(series.SweepAt(1)->gapFreeEvents, 1)->comment, "drug on");
    } else {
      EXPECT_EQ(series.gapFree, 1);
      EXPECT_EQ(Positions(series.gapFreeEvents.get()), (std::vector<std::int32_t>{0, 1}));
      EXPECT_EQ(series.SweepAt(0)->gapFreeEvents, nullptr);
    }
  }
}

TEST(DataFileFormat, LegacySweepEventsMoveIntoTheSeriesWhenSaved) {
  FakeHost host;
  DataFile file;
  ASSERT_TRUE(ReadFileFromBytes(LegacyFileBuilder(1).Build(host), file, host));
  DataFile saved;
  ASSERT_TRUE(ReadFileFromBytes(FileBytes(file, host), saved, host));
  const QrSeries& series = *saved.SeriesAt(0);
  EXPECT_EQ(series.gapFree, 1);
  // Saving joins the lists in sweep order: 0 from the first sweep, then 10 and 11 from the second.
  // The positions themselves are not changed.
  EXPECT_EQ(Positions(series.gapFreeEvents.get()), (std::vector<std::int32_t>{0, 10, 11}));
  EXPECT_EQ(series.SweepAt(0)->gapFreeEvents, nullptr);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(DataFileFormat, SecondMinuteWordIsTheMinute) {
  FakeHost host;
  DataFile file(2, StampAt(2024, 1, 2, 3, 4, 5, 6));
  std::string bytes = FileBytes(file, host);
  const std::size_t stamp = bytes.size() - kTrailerBytes;
  EXPECT_EQ(I16At(bytes, stamp + 8), I16At(bytes, stamp + 10));
  // Changes the low byte of the second minute word from 4 to 44. The high byte is zero already, so
  // one byte is enough.
  bytes[stamp + 10] = 44;
  DataFile read;
  ASSERT_TRUE(ReadFileFromBytes(bytes, read, host));
  EXPECT_EQ(read.creationTime.minute, 44);
}

TEST(DataFileFormat, TextsOfLengthZeroOrNegativeAreEmpty) {
  FakeHost host;
  DataFile file;
  std::string bytes = FileBytes(file, host);
  const std::size_t texts = bytes.size() - kTrailerBytes + 18;
  // The lowest 32-bit value is written as a subtraction, because 2147483648 does not fit an int
  // before the minus is applied.
  const std::int32_t lengths[][2] = {{0, 0}, {-1, 0}, {-2147483647 - 1, -3}};
  for (const auto& length : lengths) {
    PutI32(bytes, texts, length[0]);
    // With a length of zero or less no text bytes follow, so the second length sits directly
    // behind the first.
    PutI32(bytes, texts + 4, length[1]);
    DataFile read;
    // Preset so that the test fails if the reader leaves the old texts in place.
    read.firstText = read.secondText = "x";
    ASSERT_TRUE(ReadFileFromBytes(bytes, read, host)) << length[0];
    EXPECT_EQ(read.firstText, "");
    EXPECT_EQ(read.secondText, "");
  }
}

TEST(DataFileFormat, SeriesWithoutStimulationWarnsOnWriteAndRead) {
  FakeHost host;
  DataFile file;
  file.AddSeries(MakeSeries(1, 1, 10, false, false));
  file.AddSeries(MakeSeries(1, 1, 10, false, true));
  const std::string bytes = FileBytes(file, host);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"stim not present"});
  host.ClearReports();
  DataFile read;
  ASSERT_TRUE(ReadFileFromBytes(bytes, read, host));
  // The alert comes again on reading, yet the second series is still found: a missing stimulation
  // does not disturb the position in the file.
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"stim not present"});
  EXPECT_EQ(read.SeriesAt(0)->stimulation, nullptr);
  EXPECT_NE(read.SeriesAt(1)->stimulation, nullptr);
}

TEST(DataFileFormat, SeriesWithoutSweepsIsLeftOut) {
  FakeHost host;
  DataFile file;
  file.AddSeries(MakeSeries(1, 1, 10, false, true))->comment = "one";
  file.AddSeries(MakeSeries(1, 0, 10, false, true))->comment = "empty";
  file.AddSeries(MakeSeries(1, 2, 10, false, true))->comment = "three";
  const std::string bytes = FileBytes(file, host);
  // The header counts the series actually written, here 2 of 3. The reader fails on a sweep count
  // below 1, so an empty series in the file would make it unreadable.
  EXPECT_EQ(I32At(bytes, 15), 2);
  DataFile read;
  ASSERT_TRUE(ReadFileFromBytes(bytes, read, host));
  ASSERT_EQ(read.numberOfSeries, 2);
  EXPECT_EQ(read.SeriesAt(0)->comment, "one");
  EXPECT_EQ(read.SeriesAt(1)->comment, "three");
}

TEST(DataFileFormat, SweepsAreWrittenWithTheSeriesChannelCount) {
  FakeHost host;
  DataFile file;
  QrSeries* series = file.AddSeries(MakeSeries(2, 1, 10, false, true));
  // Puts a 3-channel sweep into a 2-channel series. As the sweep record stores no channel count, a
  // third block in the file would make the reader take its samples for the next record.
  series->AddSweep(MakeSweep(3, 10, false, 1));
  DataFile read;
  ASSERT_TRUE(ReadFileFromBytes(FileBytes(file, host), read, host));
  const QrSeries& readSeries = *read.SeriesAt(0);
  ASSERT_EQ(readSeries.numberOfSweeps, 2);
  EXPECT_EQ(readSeries.SweepAt(1)->numberOfChannels, 2);
  EXPECT_EQ(readSeries.SweepAt(1)->data[1], series->SweepAt(1)->data[1]);
  EXPECT_TRUE(readSeries.SweepAt(1)->data[2].empty());
}
