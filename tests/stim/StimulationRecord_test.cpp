/*
 * Pins the byte layout of stimulus records and the behaviour of loading and saving them. Expected
 * bytes are built by hand and compared with what the writer produces; the same bytes, cut short or
 * patched at known offsets, are then fed to the reader to see what it refuses, what it asks about
 * and what it says. The later tests go through the store, checking that its list, its path and the
 * remembered profile entry change together on success and stay put on failure. A FakeHost supplies
 * the answers and records the reports.
 */
#include "stim/StimulationRecord.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "FakeHost.h"
#include "TempDir.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "stim/StimulusFile.h"

namespace {
// Little-endian bytes built by hand, independent of the code under test.
struct Bytes {
  // Raw copies a value's memory as it stands, so the result is little-endian on a little-endian
  // machine. Str writes a 4-byte length and then the characters without a terminator: "IV" takes 6
  // bytes.
  std::string data;
  void I32(std::int32_t v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void U8(std::uint8_t v) { Raw(&v, 1); }
  void Str(const std::string& s) {
    I32(static_cast<std::int32_t>(s.size()));
    data += s;
  }
  void Raw(const void* p, std::size_t n) { data.append(static_cast<const char*>(p), n); }
};

// A segment takes 76 bytes. From its start the class lies at 0, the holding flag at 4, v at 8, d
// at 16, vf at 24, dv at 32, tf at 40, dt at 48, the wave count at 56 and four reserved integers
// from 60. Tests further down patch single values by these offsets, so a change of order here has
// to be carried over to them.
void AddSegment(Bytes& b, int cls, int atHolding, double v, double d, double vf, double dv, double tf, double dt,
                int count) {
  b.I32(cls);
  b.I32(atHolding);
  for (double x : {v, d, vf, dv, tf, dt}) b.F64(x);
  b.I32(count);
  for (int i = 0; i < 4; ++i) b.I32(0);
}

// The stimulation record of the default sequence "IV", field by field in table order.
std::string DefaultRecordBytes() {
  // The count and three segments fill bytes 0 to 231, the name field 232 to 237, and the sample
  // interval starts at 238. Several tests cut the string at 232 to put other segments before an
  // intact remainder, and others patch values from 238 on. The whole comes to 497 bytes.
  Bytes b;
  b.I32(3);
  AddSegment(b, 0, 1, 0, 10, 1, 0, 1, 0, 0);
  AddSegment(b, 0, 0, 100, 10, 1, -20, 1, 0, 0);
  AddSegment(b, 0, 1, 0, 10, 1, 0, 1, 0, 0);
  b.Str("IV");
  b.F64(0.1);  // sample interval
  b.F64(3.0);  // reserved time
  b.F64(0.2);  // sweep interval
  b.I32(5);    // sweeps
  b.I32(1);    // repeats
  b.F64(0.0);  // repeat wait
  b.Str("NIL");
  b.F64(0.0);   // link wait
  b.I32(0);     // leaks
  b.F64(0.25);  // leak size
  b.F64(0.0);   // leak holding
  b.I32(0);     // leak alternate
  b.I32(0);     // reserved
  b.F64(0.0);   // leak delay
  b.I32(0);     // reserved
  b.I32(1);     // relevant x
  b.I32(1);     // relevant y
  b.I32(1);     // write enable
  b.I32(0);     // reserved
  b.I32(1);     // second relevant y
  for (int v : {0, 1, 0}) b.I32(v);
  b.I32(1);  // absolute
  for (int v : {0, 0, 0}) b.I32(v);
  for (int i = 0; i < 16; ++i) {
    b.I32(i);
    b.U8('A');
    b.U8(0);
  }
  b.F64(0.0);
  b.I32(0);
  b.I32(0);  // alternative output
  b.I32(0);  // wait before first sweep
  return b.data;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Goes through a real file because the writer works on a FILE pointer. The file is closed before
// it is read back, since bytes may still sit in the stdio buffer until then.
std::string Serialise(const QrStimulation* list, int version, FakeHost& host) {
  TempDir dir;
  const auto path = dir.File("list.stm");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  BinaryWriter writer(file);
  EXPECT_TRUE(WriteListOnFile(writer, list, version, host));
  std::fclose(file);
  return ReadAll(path);
}

// Returns null when not even the first record could be read; otherwise the list holds the records
// before the first bad one. WriteAll closes its stream on return, so the bytes are on file before
// fopen.
std::unique_ptr<QrStimulation> Parse(const std::string& bytes, int version, FakeHost& host) {
  TempDir dir;
  const auto path = dir.File("list.stm");
  WriteAll(path, bytes);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  BinaryReader reader(file);
  auto list = ReadListFromFile(reader, version, host);
  std::fclose(file);
  return list;
}

// A sequence with every field away from its new value, a wave and a sine.
std::unique_ptr<QrStimulation> Unusual() {
  // Distinct values make a swapped or skipped field show up, and many reserved fields hold the
  // number in their own name. The 200 in the channel entry would come back as -56 if that byte
  // were read as signed.
  auto s = std::make_unique<QrStimulation>();
  s->name = "odd name";
  s->sampleIntervalMs = 0.05;
  s->reservedTime = 4.5;
  s->sweepIntervalS = 1.5;
  s->numberOfSweeps = 7;
  s->numberOfRepeats = 3;
  s->repeatWaitS = 2.5;
  s->linkedSequence = "IV";
  s->linkWaitS = 0.75;
  s->numberOfLeaks = 4;
  s->leakSize = -0.125;
  s->leakHoldingMv = -110;
  s->leakAlternate = 1;
  s->reservedInt16 = 16;
  s->leakDelayS = 0.3;
  s->reservedInt18 = 18;
  s->relevantXSegment = 2;
  s->relevantYSegment = 1;
  s->writeEnable = 0;
  s->reservedInt22 = 22;
  s->secondRelevantYSegment = 2;
  s->reservedInts24 = {24, 25, 26};
  s->absoluteVoltages = 0;
  s->reservedInts28 = {28, 29, 30};
  s->channelEntries[5] = {55, 'Z', 200};
  s->reservedDouble32 = 32.5;
  s->reservedInt33 = 33;
  s->useAlternativeOutput = 1;
  s->waitBeforeFirstSweep = 1;
  QrStimSegment* sine = s->AppendSegment();
  sine->segmentClass = QrStimSegment::kSine;
  sine->voltageMv = -10;
  sine->durationMs = 20;
  sine->vFactor = 5;
  sine->tFactor = 100;
  sine->deltaTMs = 1;
  sine->reserved = {1, -2, 3, -4};
  QrStimSegment* wave = s->AppendSegment();
  wave->segmentClass = QrStimSegment::kWave;
  // 100 points at the sample interval of 0.05 ms match the 5 ms duration set below. They run from
  // -20 to 29.5 in steps of 0.5, values a double holds exactly.
  for (int i = 0; i < 100; ++i) wave->wavePoints.push_back(i * 0.5 - 20);
  wave->durationMs = 5;
  return s;
}
}  // namespace

TEST(StimulationRecord, DefaultSequenceFileIs497BytesInFieldOrder) {
  FakeHost host;
  auto list = MakeDefaultStimulationList();
  const std::string bytes = Serialise(list.get(), kStimulusFileVersion, host);
  EXPECT_EQ(bytes.size(), 497u);
  // The 2 and 3 are the characters of "IV" and "NIL". Their 4-byte lengths belong to the fixed
  // part, which is therefore 497 - 5 - 228 = 264 bytes.
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kStimulationRecordFixedBytes + 2 + 3 + 3 * kSegmentRecordBytes));
  EXPECT_EQ(bytes, DefaultRecordBytes());
}

TEST(StimulationRecord, RoundTripIsByteExact) {
  FakeHost host;
  std::unique_ptr<QrStimulation> list = Unusual();
  ListAppend(list, MakeDefaultStimulationList());
  const std::string bytes = Serialise(list.get(), kStimulusFileVersion, host);
  // The unusual record adds 264 fixed bytes, 8 for "odd name", 2 for "IV", 152 for two segments
  // and 800 for 100 wave points of 8 bytes, making 1723 with the default record.
  EXPECT_EQ(bytes.size(), 497u + kStimulationRecordFixedBytes + 8 + 2 + 2 * kSegmentRecordBytes + 800);

  auto read = Parse(bytes, kStimulusFileVersion, host);
  ASSERT_EQ(ListCount(read.get()), 2);
  // Writing the parsed list again covers every stored field at once; the checks below look at
  // single fields so that an error made alike in reading and writing is still noticed.
  EXPECT_EQ(Serialise(read.get(), kStimulusFileVersion, host), bytes);
  const QrStimulation& odd = *read;
  EXPECT_EQ(odd.name, "odd name");
  EXPECT_EQ(odd.linkedSequence, "IV");
  EXPECT_EQ(odd.reservedInts28, (std::array<std::int32_t, 3>{28, 29, 30}));
  EXPECT_EQ(odd.channelEntries[5].second, 200);
  EXPECT_EQ(odd.SegmentAt(0)->reserved, (std::array<std::int32_t, 4>{1, -2, 3, -4}));
  EXPECT_EQ(odd.SegmentAt(1)->wavePoints, Unusual()->SegmentAt(1)->wavePoints);
  // The back pointer must lead to the sequence that ended up in the list, not to an object used
  // while reading.
  EXPECT_EQ(odd.SegmentAt(1)->owner, &odd);
  EXPECT_TRUE(host.Reports().empty());
}

TEST(StimulationRecord, Version2CarriesNoWavePoints) {
  FakeHost host;
  auto list = Unusual();
  const std::string v3 = Serialise(list.get(), 3, host);
  const std::string v2 = Serialise(list.get(), 2, host);
  // The versions differ by the 100 points of 8 bytes and nothing else.
  EXPECT_EQ(v3.size() - v2.size(), 800u);
  auto read = Parse(v2, 2, host);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->SegmentAt(1)->segmentClass, QrStimSegment::kWave);
  EXPECT_TRUE(read->SegmentAt(1)->wavePoints.empty());
  // This is the last field of the record, so its right value shows that the reader stayed in step
  // after a wave segment without points.
  EXPECT_EQ(read->waitBeforeFirstSweep, 1);

  // A version-2 record whose wave count is set is read without points, the count taken as 0.
  Bytes old;
  old.I32(1);
  AddSegment(old, QrStimSegment::kWave, 0, 0, 5, 1, 0, 1, 0, 100);
  // Everything after the three segments of the default record, from the name on. If the reader
  // took the count of 100 seriously, it would swallow these bytes as wave points and the name
  // would be lost.
  const std::string rest = DefaultRecordBytes().substr(4 + 3 * kSegmentRecordBytes);
  auto fromOld = Parse(old.data + rest, 2, host);
  ASSERT_TRUE(fromOld);
  EXPECT_EQ(fromOld->name, "IV");
  EXPECT_EQ(fromOld->SegmentAt(0)->WavePointCount(), 0);
  EXPECT_TRUE(host.Reports().empty());
}

TEST(StimulationRecord, TheFirstDamagedRecordEndsTheList) {
  FakeHost host;
  std::unique_ptr<QrStimulation> list;
  for (const char* name : {"rec1", "rec2", "rec3", "rec4"}) {
    auto s = QrStimulation::MakeDefault();
    s->name = name;
    ListAppend(list, std::move(s));
  }
  const std::string bytes = Serialise(list.get(), 3, host);
  // All four names have four characters, so the records are equally long: 499 bytes, two more than
  // with "IV".
  const std::size_t recordBytes = bytes.size() / 4;
  struct Cut {
    std::size_t keep;  // bytes of the fourth record left
    bool segmentAlert;
  };
  // Only damage among the segments raises the alert. One byte cuts the segment count itself; 4
  // bytes leave a count of 3 with no segments; 100 leave one whole segment and 20 bytes of the
  // next. With 4 + 3 * 76 + 1 = 233 bytes the segments are complete and the name's length is cut,
  // and the last case lacks just the final byte.
  for (const Cut& cut :
       {Cut{1, false}, Cut{4, true}, Cut{100, true}, Cut{4 + 3 * 76 + 1, false}, Cut{recordBytes - 1, false}}) {
    host.ClearReports();
    auto read = Parse(bytes.substr(0, 3 * recordBytes + cut.keep), 3, host);
    ASSERT_EQ(ListCount(read.get()), 3) << "keeping " << cut.keep;
    EXPECT_EQ(ListItemAt(read, 2)->name, "rec3");
    EXPECT_EQ(ListItemAt(read, 2)->NumberOfSegments(), 3);
    EXPECT_EQ(host.Alerts().size(), cut.segmentAlert ? 1u : 0u) << "keeping " << cut.keep;
    if (cut.segmentAlert) {
      EXPECT_EQ(host.Alerts()[0], "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile");
    }
  }
  // No bytes at all give no list, as there is no earlier record to keep.
  EXPECT_EQ(Parse(std::string(), 3, host), nullptr);
}

TEST(StimulationRecord, HostileCountsAndLengthsFailWithoutAllocating) {
  FakeHost host;
  const std::string good = DefaultRecordBytes();
  // Wave count beyond the file.
  Bytes wave;
  // The count asks for some 17 GB of points while only 265 bytes follow, so it has to be checked
  // against what the file still holds before memory is reserved.
  wave.I32(1);
  AddSegment(wave, QrStimSegment::kWave, 0, 0, 0, 1, 0, 1, 0, 0x7fffffff);
  EXPECT_EQ(Parse(wave.data + good.substr(4 + 3 * kSegmentRecordBytes), 3, host), nullptr);
  // Name length beyond the file.
  Bytes name;
  // With zero segments the reader gets straight to the name, whose length claims nearly 2 GB with
  // two characters present.
  name.I32(0);
  name.I32(0x7ffffff0);
  name.data += "IV";
  EXPECT_EQ(Parse(name.data, 3, host), nullptr);
  // Negative segment count is in range but can never match.
  Bytes negative;
  negative.I32(-1);
  EXPECT_EQ(Parse(negative.data + good.substr(4 + 3 * kSegmentRecordBytes), 3, host), nullptr);
  // The two alerts belong to the wave and the negative count. The bad name length fails silently,
  // just as a record cut behind its segments does.
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile",
                                                     "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile"}));
  EXPECT_TRUE(host.TextsOf(FakeHost::ReportKind::Confirm).empty());
}

TEST(StimulationRecord, OutOfRangeValuesAskForConfirmation) {
  struct Case {
    const char* key;
    std::size_t offset;  // within the default record
    bool isDouble;
    double value;
    const char* shown;
  };
  // Byte 238, where the sample interval starts. The reserved time and the sweep interval follow,
  // which puts the sweeps at +24, the repeats at +28 and the repeat wait at +32.
  const std::size_t afterName = 4 + 3 * kSegmentRecordBytes + 4 + 2;
  const std::vector<Case> cases = {
      {"SampleInterval", afterName, true, 200000.0, "200000"},
      {"SampleInterval", afterName, true, -0.5, "-0.5"},
      {"NumberSweeps", afterName + 24, false, 100001, "100001"},
      {"NumberRepeats", afterName + 28, false, -3, "-3"},
      {"RepeatWait", afterName + 32, true, 12345.678, "12345.678"},
      // As the settings prompts show reals: up to 8 significant digits, no trailing point.
      {"RepeatWait", afterName + 32, true, 1e300, "1e+300"},
      {"SampleInterval", afterName, true, 123456.789, "123456.79"},
  };
  for (const Case& c : cases) {
    std::string bytes = DefaultRecordBytes();
    if (c.isDouble) {
      // Copied bytewise because the offsets are not aligned for a double: 238 is no multiple of 8.
      std::memcpy(bytes.data() + c.offset, &c.value, 8);
    } else {
      const auto v = static_cast<std::int32_t>(c.value);
      std::memcpy(bytes.data() + c.offset, &v, 4);
    }
    const std::string expectedText = std::string("Warning: Parameter ") + c.key + "has a value of " + c.shown +
                                     " - This seems to be incorrect\r\n Do you want to continue anyway to load this "
                                     "setting file?";
    // The answer decides whether the record is loaded. The exact comparison of the list of
    // questions also proves that one bad value asks only once.
    for (bool yes : {true, false}) {
      FakeHost host;
      yes ? host.AnswerYes() : host.AnswerNo();
      auto read = Parse(bytes, 3, host);
      EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Confirm), std::vector<std::string>{expectedText}) << c.key;
      EXPECT_EQ(read != nullptr, yes) << c.key;
      if (read && std::string(c.key) == "SampleInterval") {
        // Going on keeps the odd value as it is in the file; it is not clamped or replaced by a
        // default.
        EXPECT_EQ(read->sampleIntervalMs, c.value);
      }
    }
  }
}

// Segment values of a stimulus file that are no number (they played as 0 mV) fail the record with an alert; huge
// ones ask first, naming the sequence and the segment. A value the sweeps never use (the level of a segment at
// holding) is not looked at.
TEST(StimulationRecord, SegmentValuesThatCannotBePlayed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Skips the 4-byte count and segment 0. Segment 1 is the one not at holding, so its level is
  // really played, and the added offsets are those within a segment record.
  const std::size_t segment1 = 4 + kSegmentRecordBytes;
  struct Case {
    std::size_t offset;  // within the default record
    double value;
    const char* alert;    // empty: none
    const char* confirm;  // empty: none
  };
  const Case cases[] = {
      {segment1 + 8, nan,
       "Parameter SegmentVoltage (sequence \"IV\", segment 1) has the value nan, which is no number: "
       "the sequence cannot be played and is not loaded",
       ""},
      {segment1 + 32, -inf,
       "Parameter SegmentDeltaV (sequence \"IV\", segment 1) has the value -inf, which is no "
       "number: the sequence cannot be played and is not loaded",
       ""},
      {segment1 + 8, 1e300, "", "SegmentVoltage (sequence \"IV\", segment 1) has a value of 1e+300"},
      {segment1 + 32, -2e5, "", "SegmentDeltaV (sequence \"IV\", segment 1) has a value of -200000"},
      {segment1 + 16, 1e12, "", "SegmentDuration (sequence \"IV\", segment 1) has a value of 1e+12"},
      {segment1 + 24, 1e7, "", "SegmentVFactor (sequence \"IV\", segment 1) has a value of 10000000"},
      {segment1 + 48, inf,
       "Parameter SegmentDeltaT (sequence \"IV\", segment 1) has the value inf, which is no "
       "number: the sequence cannot be played and is not loaded",
       ""},
      {4 + 8, nan, "", ""},  // segment 0 sits at holding: its level is not used
  };
  for (const Case& c : cases) {
    std::string bytes = DefaultRecordBytes();
    // One value is replaced in an otherwise good record, so whatever is reported comes from that
    // value.
    std::memcpy(bytes.data() + c.offset, &c.value, 8);
    for (bool yes : {true, false}) {
      FakeHost host;
      yes ? host.AnswerYes() : host.AnswerNo();
      const auto read = Parse(bytes, 3, host);
      const std::string confirm = *c.confirm ? std::string("Warning: Parameter ") + c.confirm +
                                                   " - This seems to be incorrect\r\n Do you want to continue anyway "
                                                   "to load this setting file?"
                                             : "";
      // An alert ends the matter: the expected questions are then empty, and answering yes cannot
      // rescue the record. A question leaves the decision to the answer, and a case with neither
      // loads both times.
      EXPECT_EQ(host.Alerts(), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{}) << c.value;
      EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Confirm),
                *c.confirm ? std::vector<std::string>{confirm} : std::vector<std::string>{})
          << c.value;
      EXPECT_EQ(read != nullptr, !*c.alert && (!*c.confirm || yes)) << c.value;
    }
  }
}

TEST(StimulationRecord, WavePointsAreCheckedOnceForTheWholeWave) {
  struct Case {
    std::vector<double> points;
    const char* alert;
    const char* confirm;
  };
  // The question names the largest magnitude without its sign: of 2e5, -7e5 and 3e5 it shows
  // 700000. A NaN anywhere takes precedence, so the second wave raises the alert and does not ask
  // about its -7e5 as well. The last wave stays within the limit and passes unasked.
  const Case cases[] = {
      {{1.0, 2e5, -7e5, 3e5}, "", "WavePoint (sequence \"W\", segment 0) has a value of 700000"},
      {{1.0, std::numeric_limits<double>::quiet_NaN(), -7e5},
       "Parameter WavePoint (sequence \"W\", segment 0) has the value nan, which is no number: the sequence cannot "
       "be played and is not loaded",
       ""},
      {{-99999.0, 5.0}, "", ""},
  };
  for (const Case& c : cases) {
    QrStimulation wave;
    wave.name = "W";
    QrStimSegment* segment = wave.AppendSegment();
    segment->segmentClass = QrStimSegment::kWave;
    segment->wavePoints = c.points;
    // A separate host for writing keeps anything reported there out of the counts checked after
    // reading.
    FakeHost writing;
    const std::string bytes = Serialise(&wave, 3, writing);
    FakeHost host;
    host.AnswerNo();
    const auto read = Parse(bytes, 3, host);
    EXPECT_EQ(host.Alerts(), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    const auto confirms = host.TextsOf(FakeHost::ReportKind::Confirm);
    ASSERT_EQ(confirms.size(), *c.confirm ? 1u : 0u);
    if (*c.confirm) {
      // A match found by rfind from position 0 means that the text starts with the expected words;
      // the closing question is left unchecked.
      EXPECT_EQ(confirms[0].rfind(std::string("Warning: Parameter ") + c.confirm, 0), 0u) << confirms[0];
    }
    EXPECT_EQ(read != nullptr, !*c.alert && !*c.confirm);
  }
}

TEST(StimulationRecord, TwentyThousandSegmentsAskFirst) {
  Bytes b;
  // The count promises 20000 segments but only three are written, so the record fails either way.
  // The alert tells the two ways apart: answering no stops before any segment is read, while yes
  // goes on until the fourth is missing.
  b.I32(20000);
  for (int i = 0; i < 3; ++i) AddSegment(b, 0, 0, 0, 10, 1, 0, 1, 0, 0);
  for (bool yes : {false, true}) {
    FakeHost host;
    yes ? host.AnswerYes() : host.AnswerNo();
    EXPECT_EQ(Parse(b.data, 3, host), nullptr);
    EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Confirm),
              std::vector<std::string>{"Warning: Parameter NumberOfSegmentshas a value of 20000 - This seems to be "
                                       "incorrect\r\n Do you want to continue anyway to load this setting file?"});
    // Going on finds only three segments.
    EXPECT_EQ(host.Alerts().size(), yes ? 1u : 0u);
  }
}

TEST(StimulusFile, LoadReplacesTheListAndRemembersThePath) {
  TempDir dir;
  FakeHost host;
  auto two = MakeDefaultStimulationList();
  ListAppend(two, Unusual());
  const auto path = dir.File("protocols.pgf");
  WriteAll(path, Serialise(two.get(), 3, host));

  // The store starts with a different list and path, so each can be seen to change. The old path
  // must still be offered as the starting point of the file choice.
  StimulationStore store;
  store.list = MakeDefaultStimulationList();
  store.currentIndex = 0;
  store.filePath = dir.File("old.pgf");
  host.AnswerFile(path);
  ASSERT_TRUE(LoadStimulusFile(store, host));
  EXPECT_EQ(ListCount(store.list.get()), 2);
  EXPECT_EQ(ListItemAt(store.list, 1)->name, "odd name");
  EXPECT_EQ(store.filePath, path);
  EXPECT_EQ(store.currentIndex, 0);
  EXPECT_EQ(host.ProfileString("StimSection", "StimItem"), path);
  EXPECT_EQ(host.FileRequests().at(0).initialPath, dir.File("old.pgf"));
  EXPECT_TRUE(host.FileRequests().at(0).filter.empty());
  EXPECT_FALSE(host.WaitCursorOn());
}

TEST(StimulusFile, LoadFailuresKeepTheOldList) {
  TempDir dir;
  const auto empty = dir.File("empty.pgf");
  WriteAll(empty, "");
  const auto garbage = dir.File("garbage.pgf");
  WriteAll(garbage, "abc");
  struct Case {
    std::optional<std::string> answer;
    const char* sorry;
  };
  // Covers an empty file, one of three bytes that cannot even hold the 4-byte count, a missing
  // file, a directory and a cancelled choice. A directory must be reported like a file that cannot
  // be opened, not as bad content, and cancelling must say nothing at all.
  for (const Case& c : {Case{empty, "ERROR READING STIM FILE"}, Case{garbage, "ERROR READING STIM FILE"},
                        Case{dir.File("missing.pgf"), "could not open stim file for read"},
                        Case{dir.Path(), "could not open stim file for read"}, Case{std::nullopt, nullptr}}) {
    FakeHost host;
    c.answer ? host.AnswerFile(*c.answer) : host.CancelFileChoice();
    StimulationStore store;
    store.list = MakeDefaultStimulationList();
    // Comparing the address later shows that the very same list object is still in place, where
    // comparing contents would miss a replacement by an equal default list.
    QrStimulation* before = store.list.get();
    store.filePath = "kept.pgf";
    EXPECT_FALSE(LoadStimulusFile(store, host));
    EXPECT_EQ(store.list.get(), before);
    EXPECT_EQ(store.filePath, "kept.pgf");
    EXPECT_FALSE(host.HasProfileEntry("StimSection", "StimItem"));
    const auto sorries = host.TextsOf(FakeHost::ReportKind::Sorry);
    if (c.sorry) {
      // Only reached with a text, because the cancelled case carries a null pointer, from which no
      // string may be built.
      EXPECT_EQ(sorries, std::vector<std::string>{c.sorry});
    } else {
      EXPECT_TRUE(sorries.empty());
    }
  }
}

TEST(StimulusFile, SaveWritesTheListAfterApplyingPendingEdits) {
  TempDir dir;
  FakeHost host;
  StimulationStore store;
  store.list = MakeDefaultStimulationList();
  const auto path = dir.File("saved.pgf");
  host.AnswerFile(path);
  bool applied = false;
  // The callback changes the list itself, so the new name reaches the file only if it runs before
  // the writing starts.
  ASSERT_TRUE(SaveStimulusFile(store, host, [&] {
    applied = true;
    store.list->name = "edited";
  }));
  EXPECT_TRUE(applied);
  EXPECT_EQ(store.filePath, path);
  EXPECT_EQ(host.ProfileString("StimSection", "StimItem"), path);
  auto back = ReadStimulusFile(path, host);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "edited");
  // "edited" is four characters longer than "IV", and nothing else in the record grows.
  EXPECT_EQ(ReadAll(path).size(), 497u + 4u);

  // Without the optional callback this time, and into a folder that does not exist. The failure
  // must leave the path of the successful save in the store.
  host.AnswerFile(dir.File("no/such/folder/x.pgf"));
  EXPECT_FALSE(SaveStimulusFile(store, host));
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"Could not open file for output."});
  EXPECT_EQ(store.filePath, path);
}

TEST(StimulusFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  FakeHost host;
  const auto path = dir.File("kept.pgf");
  // The old content differs in length and bytes from any stimulus list, so even a partial
  // overwrite would be seen.
  const std::string old(300, 'x');
  WriteAll(path, old);

  StimulationStore store;
  store.list = MakeDefaultStimulationList();
  host.AnswerFile(path);
  // Files may not grow past 100 bytes while saving: the write fails part way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, it turns
  // into a failed write that the code can report.
  auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered, since a process without privileges may raise that again up to
  // the hard limit but could not restore a lowered hard one.
  rlimit limited = saved;
  limited.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved_ok = SaveStimulusFile(store, host);
  // The limit and the signal handler apply to the whole process, so both are put back before the
  // checks, which may themselves write output.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"Could not write stim on file."});
  // The old bytes survive only if saving does not truncate the target before the new content is
  // completely written. The default list needs 497 bytes and so cannot fit under the limit of 100.
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_FALSE(host.HasProfileEntry("StimSection", "StimItem"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(StimulusFile, StartUpReading) {
  TempDir dir;
  {
    FakeHost host;
    StimulationStore store;
    // With no remembered file the store gets the default list and no path.
    ReadStimulationListAtStartUp(store, host);
    ASSERT_TRUE(store.list);
    EXPECT_EQ(store.list->name, "IV");
    EXPECT_TRUE(store.filePath.empty());
  }
  {
    FakeHost host;
    auto list = MakeDefaultStimulationList();
    ListAppend(list, Unusual());
    const auto path = dir.File("start.pgf");
    WriteAll(path, Serialise(list.get(), 3, host));
    host.WriteProfileString("StimSection", "StimItem", path);
    StimulationStore store;
    // A remembered file that can be read supplies both the list and the path.
    ReadStimulationListAtStartUp(store, host);
    EXPECT_EQ(ListCount(store.list.get()), 2);
    EXPECT_EQ(store.filePath, path);
  }
  {
    FakeHost host;
    host.WriteProfileString("StimSection", "StimItem", dir.File("gone.pgf"));
    StimulationStore store;
    // A remembered file that is gone leaves the list null instead of falling back to the default,
    // so callers must cope with a store without a list. The path is kept and nothing is reported.
    ReadStimulationListAtStartUp(store, host);
    EXPECT_EQ(store.list, nullptr);
    EXPECT_EQ(store.filePath, dir.File("gone.pgf"));
    EXPECT_TRUE(host.Reports().empty());
  }
}
