/*
 * Feeds damaged copies of one small valid file to the reader and checks that each is refused with
 * the expected alerts and a plain diagnosis; further tests cover writing and saving. The valid
 * bytes come from writing a known file, which is then cut short or has one 4-byte field
 * overwritten. The field offsets are worked out by hand from the record layout and the small
 * file's contents, so a change to either must be carried over to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "TempDir.h"
#include "data/GapFreeParams.h"

namespace {

// Overwrites four bytes in the machine's own byte order and never grows the string, so offset + 4
// must not exceed its size. Copying bytes also suits fields that are not aligned, such as the
// version at offset 7.
void PutI32(std::string& bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// One pulsed series of two 2-channel sweeps with leak blocks, one gap-free series with events.
DataFile& SmallFile(DataFile& file) {
  QrSeries* pulsed = file.AddSeries(MakeSeries(2, 2, 5, true, true));
  // The length of this label is built into kPoints and kFirstBlock as the + 2; a longer one would
  // shift every later offset.
  pulsed->SweepAt(0)->label = "ab";
  pulsed->comment = "pulsed";
  QrSeries* gapFree = file.AddSeries(MakeSeries(1, 1, 4, false, true));
  gapFree->gapFree = 1;
  for (int e = 0; e < 2; ++e) {
    auto event = std::make_unique<GapFreeParams>();
    event->position = e * 100;
    // One empty and one filled comment, so both forms of a text field are in the file.
    event->comment = e == 0 ? "" : "go";
    ListAppend(gapFree->gapFreeEvents, std::move(event));
  }
  return file;
}

// Offsets in the small file's first series.
constexpr std::size_t kChannels = DataFile::kHeaderBytes + 4;
// Each offset builds on the field before it, so an error in one moves those derived from it.
constexpr std::size_t kSweeps = kChannels + 4;
constexpr std::size_t kFirstSweep = kSweeps + 4;
constexpr std::size_t kLabelLength = kFirstSweep + 18 + 16;
constexpr std::size_t kPoints = kLabelLength + 4 + 2;
constexpr std::size_t kWidth = kPoints + 4;
// Counted from the start of the sweep: its fixed bytes plus the two label bytes. Channel 0's
// samples begin here and take 5 points of 2 bytes, so its leak block follows at kFirstBlock + 10.
constexpr std::size_t kFirstBlock = kFirstSweep + Sweep::kFixedRecordBytes + 2;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The truncation test accepts no alert outside this set. The texts are compared letter for letter,
// odd spelling included.
const std::set<std::string> kReadAlerts = {"no of series < 0",
                                           "could not allocate a series",
                                           "NumberOfChannels <1 in QrSeries::ReadFromFile",
                                           "NumberOfChannels >16 in QrSeries::ReadFromFile",
                                           "Number of sweeps <1 in QrSeries::ReadFromFile",
                                           "could not allocate sweep",
                                           "stim not present",
                                           "Data points < 1",
                                           "could not allocate data while reading file",
                                           "could not read data",
                                           "could not allocate P4pointer while reading file",
                                           "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile"};

}  // namespace

TEST(DataFileDamage, RefusesWhatIsNoDataFile) {
  FakeHost host;
  DataFile source;
  const std::string good = FileBytes(SmallFile(source), host);
  // The last entry gives its length of 10 because a plain literal would end at the first zero
  // byte; it stops one byte short of a full version field.
  std::vector<std::string> refused = {"", "Quarbel", "Quarbel\x03", std::string("Quarbel\x03\0\0", 10)};
  for (const std::size_t at : {0, 3, 6}) {
    std::string bytes = good;
    bytes[at] ^= 0x20;  // another character, or the same one in the other case
    refused.push_back(bytes);
  }
  // The version follows the seven letters at once, at offset 7. Files are saved as version 3, so 4
  // is the first one too new.
  for (const std::int32_t version : {4, 99, -1}) {
    std::string bytes = good;
    PutI32(bytes, 7, version);
    refused.push_back(bytes);
  }
  for (const auto& bytes : refused) {
    DataFile file;
    EXPECT_FALSE(ReadFileFromBytes(bytes, file, host)) << bytes.size();
  }
  // A file refused for its opening bytes or version raises no alert; those come from the readers
  // of the records.
  EXPECT_TRUE(host.Alerts().empty());
}

// Every cut of a valid file fails without a crash, with nothing but the readers' own messages.
TEST(DataFileDamage, TruncatedAtEveryByte) {
  FakeHost host;
  DataFile source;
  const std::string bytes = FileBytes(SmallFile(source), host);
  // The full length is left out, since the uncut file is valid.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    host.ClearReports();
    DataFile file;
    ASSERT_FALSE(ReadFileFromBytes(bytes.substr(0, length), file, host)) << length;
    for (const auto& alert : host.Alerts()) EXPECT_TRUE(kReadAlerts.count(alert)) << length << ": " << alert;
    // A read that stopped early may keep what it had, but never more sample data than the source
    // holds.
    EXPECT_LE(file.DataBytes(), source.DataBytes());
  }
}

TEST(DataFileDamage, TruncationMessages) {
  FakeHost host;
  DataFile source;
  const std::string bytes = FileBytes(SmallFile(source), host);
  struct Case {
    std::size_t length;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {9, {}},                                          // shorter than 10 bytes
      {kSweeps + 2, {}},                                // inside a field: no message of its own
      {kFirstBlock + 3, {"could not read data"}},       // inside channel 0's data block
      {kFirstBlock + 10 + 4, {"could not read data"}},  // inside channel 0's leak block
      {bytes.size() - 1, {}},                           // inside the trailer
  };
  for (const auto& c : cases) {
    host.ClearReports();
    DataFile file;
    EXPECT_FALSE(ReadFileFromBytes(bytes.substr(0, c.length), file, host));
    // The whole list is compared, so an additional alert fails the case as well.
    EXPECT_EQ(host.Alerts(), c.alerts) << c.length;
  }
}

// Beside the readers' own messages, one line says in plain words where and why reading stopped.
TEST(DataFileDamage, DiagnosisNamesTheRecordTheByteAndTheReason) {
  FakeHost host;
  DataFile source;
  const std::string good = FileBytes(SmallFile(source), host);
  const auto G = [](std::size_t value) { return GroupedDigits(value); };
  const std::string cut = " — the file is cut short";
  const std::string damaged = " — the file is damaged";
  struct Case {
    std::string bytes;
    std::string diagnosis;
  };
  const auto cutAt = [&](std::size_t length) { return good.substr(0, length); };
  const auto with = [&](std::size_t offset, std::int32_t value) {
    std::string bytes = good;
    PutI32(bytes, offset, value);
    return bytes;
  };
  std::string otherMagic = good;
  otherMagic[0] = 'q';
  // The expected position depends on the kind of failure. A field that is cut short is reported at
  // its start: with the file ending at kSweeps + 2, reading stopped at kSweeps. A bad value has to
  // be read before it is judged, so the position lies behind it: a series count of -1 at byte 15
  // gives byte 19. The sample width is judged later still, once the rest of the sweep's fixed
  // record is read, which gives kFirstBlock.
  const Case cases[] = {
      {cutAt(9), "cells.dat: the file is 9 bytes long, too short for a data file"},
      {otherMagic, "cells.dat: it does not begin with \"Quarbel\" — it is no data file"},
      {with(7, 99), "cells.dat: its format version is 99, which this program does not read"},
      {cutAt(kSweeps + 2), "cells.dat: reading stopped at byte " + G(kSweeps) +
                               ", in the header of series 1 of 2: 4 bytes were needed there, but the file ends at "
                               "byte " +
                               G(kSweeps + 2) + cut},
      {cutAt(kFirstBlock + 3), "cells.dat: reading stopped at byte " + G(kFirstBlock) +
                                   ", in sweep 1 of 2 of series 1 of 2: 10 bytes were needed there, but the file "
                                   "ends at byte " +
                                   G(kFirstBlock + 3) + cut},
      {cutAt(good.size() - 1), "cells.dat: reading stopped at byte " + G(good.size() - 4) +
                                   ", in the closing fields of the file: 4 bytes were needed there, but the file "
                                   "ends at byte " +
                                   G(good.size() - 1) + cut},
      {with(15, -1), "cells.dat: reading stopped at byte 19, in the file header: the number of series is -1" + damaged},
      {with(kChannels, 0), "cells.dat: reading stopped at byte " + G(kChannels + 4) +
                               ", in the header of series 1 of 2: the series claims 0 channels" + damaged},
      {with(kSweeps, -3), "cells.dat: reading stopped at byte " + G(kSweeps + 4) +
                              ", in the header of series 1 of 2: the series claims -3 sweeps" + damaged},
      {with(kWidth, 4), "cells.dat: reading stopped at byte " + G(kFirstBlock) +
                            ", in sweep 1 of 2 of series 1 of 2: the sweep claims 5 points of 4 bytes" + damaged},
      {with(kLabelLength, 0x7fffffff), "cells.dat: reading stopped at byte " + G(kLabelLength + 4) +
                                           ", in sweep 1 of 2 of series 1 of 2: a text there claims 2 147 483 647 "
                                           "bytes" +
                                           damaged},
  };
  // The description is built from both the place that the read filled in and the reader itself, so
  // the reader must still exist after the failure.
  for (const auto& c : cases) {
    TempStream stream(c.bytes);
    BinaryReader reader(stream.get());
    DataFile file;
    DataFileReadPlace place;
    int version = 0;
    EXPECT_FALSE(file.ReadFromFile(reader, version, host, &place));
    EXPECT_EQ(DescribeReadFailure("cells.dat", place, reader), c.diagnosis);
  }
  // Digits are grouped in threes from the right, and numbers below 1000 stay as they are.
  EXPECT_EQ(G(0), "0");
  EXPECT_EQ(G(999), "999");
  EXPECT_EQ(G(1000), "1 000");
  EXPECT_EQ(G(120394), "120 394");
}

TEST(DataFileDamage, HostileCounts) {
  FakeHost host;
  DataFile source;
  const std::string good = FileBytes(SmallFile(source), host);
  struct Case {
    const char* what;
    std::size_t offset;
    std::int32_t value;
    std::vector<std::string> alerts;  // the first alerts shown
  };
  // The largest 32-bit signed value. As a number of points it means 4 294 967 294 bytes at 2 bytes
  // each, which no longer fits in 32 signed bits. The lowest value is written as -huge - 1 to
  // avoid an overflow in the expression.
  const std::int32_t huge = 0x7fffffff;
  const Case cases[] = {
      {"negative series count", 15, -1, {"no of series < 0"}},
      {"no channels", kChannels, 0, {"NumberOfChannels <1 in QrSeries::ReadFromFile"}},
      {"negative channels", kChannels, -5, {"NumberOfChannels <1 in QrSeries::ReadFromFile"}},
      {"more channels than a sweep holds", kChannels, 17, {"NumberOfChannels >16 in QrSeries::ReadFromFile"}},
      {"no sweeps", kSweeps, 0, {"Number of sweeps <1 in QrSeries::ReadFromFile"}},
      {"negative sweeps", kSweeps, -1, {"Number of sweeps <1 in QrSeries::ReadFromFile"}},
      {"negative points", kPoints, -5, {"Data points < 1", "could not allocate data while reading file"}},
      {"most negative points", kPoints, -huge - 1, {"Data points < 1", "could not allocate data while reading file"}},
      {"more points than the file holds", kPoints, huge, {"could not read data"}},
      {"points just beyond the file", kPoints, 1000, {"could not read data"}},
      {"samples of 4 bytes", kWidth, 4, {"could not allocate data while reading file"}},
      {"negative sample width", kWidth, -2, {"could not allocate data while reading file"}},
      {"huge label", kLabelLength, huge, {}},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    PutI32(bytes, c.offset, c.value);
    host.ClearReports();
    DataFile file;
    EXPECT_FALSE(ReadFileFromBytes(bytes, file, host)) << c.what;
    const auto alerts = host.Alerts();
    // This has to stop the test when it fails, because the range built below would run past the
    // end of a shorter list.
    ASSERT_GE(alerts.size(), c.alerts.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(alerts.begin(), alerts.begin() + c.alerts.size()), c.alerts) << c.what;
  }

  // Counts far beyond the file end the read at the file's end.
  for (const std::size_t offset : {std::size_t{15}, kSweeps}) {
    std::string bytes = good;
    PutI32(bytes, offset, huge);
    host.ClearReports();
    DataFile file;
    EXPECT_FALSE(ReadFileFromBytes(bytes, file, host)) << offset;
    // The file holds two series; at most one more may have been added from the bytes after them.
    EXPECT_LE(file.numberOfSeries, 3);
  }
}

TEST(DataFileDamage, EventCounts) {
  FakeHost host;
  DataFile source;
  SmallFile(source);
  // Writing the first series alone gives its length, from which the place of the second one's
  // event count follows.
  const std::string pulsed = SeriesBytes(*source.SeriesAt(0), host);
  const std::size_t eventCount = DataFile::kHeaderBytes + pulsed.size() + 4;
  const std::string good = FileBytes(source, host);
  std::int32_t announced = 0;
  std::memcpy(&announced, good.data() + eventCount, sizeof announced);
  // Reading back the true count of 2 shows that the offset is right before anything is patched
  // there.
  ASSERT_EQ(announced, 2);

  // More records announced than the file holds: what follows the events is read as further records.
  std::string bytes = good;
  PutI32(bytes, eventCount, 0x7fffffff);
  DataFile file;
  EXPECT_FALSE(ReadFileFromBytes(bytes, file, host));
  // The events read before the damage stay with the series.
  ASSERT_EQ(file.numberOfSeries, 2);
  // Still the two real events: nothing made from the bytes after them was added to the list.
  EXPECT_EQ(ListCount(file.SeriesAt(1)->gapFreeEvents.get()), 2);
}

TEST(DataFileDamage, WriterRefusesSweepsWithoutTheirSamples) {
  FakeHost host;
  struct Case {
    const char* what;
    // Applied to the second sweep, so the first is still in order and the write has to fail
    // partway through the series.
    std::function<void(Sweep&)> damage;
    const char* alert;
  };
  const Case cases[] = {
      {"no data", [](Sweep& s) { s.data[1].clear(); }, " data pointer not valid"},
      {"short data", [](Sweep& s) { s.data[0].resize(3); }, " data pointer not valid"},
      {"no leak data", [](Sweep& s) { s.leakData[1].clear(); }, "P4 pointer not valid"},
      {"samples of another width", [](Sweep& s) { s.sampleWidth = 4; }, " data pointer not valid"},
  };
  for (const auto& c : cases) {
    host.ClearReports();
    DataFile file;
    QrSeries* series = file.AddSeries(MakeSeries(2, 2, 10, true, true));
    c.damage(*series->SweepAt(1));
    TempStream stream;
    BinaryWriter writer(stream.get());
    EXPECT_FALSE(file.WriteOnFile(writer, host)) << c.what;
    // Exactly one alert, so the writer stops at the first fault and does not report it again
    // further up.
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{c.alert}) << c.what;
  }
}

TEST(DataFileDamage, SaveReplacesTheFileOnlyWhenComplete) {
  FakeHost host;
  TempDir dir;
  const std::string path = dir.File("cell.dat");
  DataFile file;
  SmallFile(file);
  std::string error;
  ASSERT_EQ(file.SaveToPath(path, host, error), DataFile::SaveResult::kSaved) << error;
  const std::string saved = ReadAll(path);
  // Saving to a path and writing to a stream have to give the same bytes.
  EXPECT_EQ(saved, FileBytes(file, host));

  int version = -1;
  DataFile loaded;
  ASSERT_EQ(loaded.LoadFromPath(path, version, host), DataFile::LoadResult::kRead);
  // The -1 set above cannot pass for a version, so the 3 must come from the file.
  EXPECT_EQ(version, 3);
  EXPECT_EQ(loaded.DataBytes(), file.DataBytes());

  // A record that cannot be written leaves the previous file and no temporary file behind.
  file.SeriesAt(1)->SweepAt(0)->data[0].clear();
  host.ClearReports();
  EXPECT_EQ(file.SaveToPath(path, host, error), DataFile::SaveResult::kWriteFailed);
  EXPECT_EQ(ReadAll(path), saved);
  // One entry is cell.dat alone; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // Here the folder itself is missing, so the save fails before any record is written, which has a
  // result of its own.
  EXPECT_EQ(file.SaveToPath(dir.File("missing/cell.dat"), host, error), DataFile::SaveResult::kCouldNotCreate);
  EXPECT_FALSE(error.empty());

  EXPECT_EQ(loaded.LoadFromPath(dir.File("absent.dat"), version, host), DataFile::LoadResult::kCouldNotOpen);
  std::ofstream(dir.File("text.dat")) << "not a data file";
  // The file opens but its content is refused, which is told apart from a file that cannot be
  // opened.
  EXPECT_EQ(loaded.LoadFromPath(dir.File("text.dat"), version, host), DataFile::LoadResult::kReadFailed);
}

TEST(DataFileDamage, AFolderIsNamedAsOne) {
  FakeHost host;
  TempDir dir;
  std::filesystem::create_directory(dir.File("cells.dat"));
  DataFile loaded;
  int version = 0;
  std::string diagnosis;
  // On Linux fopen can open a folder for reading and only the first read fails, so opening alone
  // does not tell a folder from a file.
  EXPECT_EQ(loaded.LoadFromPath(dir.File("cells.dat"), version, host, &diagnosis), DataFile::LoadResult::kCouldNotOpen);
  // The message names the last part of the path only, not the temporary folder around it.
  EXPECT_EQ(diagnosis, "cells.dat: it is a folder, not a data file");
}
