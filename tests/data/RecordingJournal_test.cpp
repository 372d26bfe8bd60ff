/*
 * Builds a recording journal in memory, damages it in several ways and checks what
 * RecordingJournal::Read still gives back. JournalBytes encodes the records and keeps the expected
 * DataFile beside them; ReadBytes runs the reader over a possibly altered copy, and
 * ExpectSameSweeps compares the two files. The reader keeps what comes before the first record it
 * cannot use, and its Report tells a torn end from damage in the middle. The last tests cover
 * input that is no journal, the file names and the checksum.
 */
#include "data/RecordingJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixtures.h"

namespace {

// A journal of two series as a recording hands them: series 1 with three sweeps, series 2 with two.
class JournalBytes {
 public:
  // Writes six records: the header, series 1, two sweeps, series 2 and one sweep. A series record
  // already carries the series' first sweep, which is why the inner loop adds only two sweeps and
  // then one.
  JournalBytes() {
    Append(RecordingJournal::EncodeHeader(kSampleBytes));
    for (int s = 0; s < 2; ++s) {
      auto series = MakeSeries(2, 1, 50, s == 0, true);
      series->comment = "series " + std::to_string(s + 1);
      // The series is encoded while it holds one sweep. Adding the others first would put them
      // into this record as well as into their own.
      Append(RecordingJournal::EncodeSeries(s + 1, *series, host));
      for (int w = 1; w < 3 - s; ++w) {
        recordStarts.push_back(bytes.size());
        // The last argument sets the samples apart: 1 and 2 for series 1, 11 for series 2.
        // Exchanged sweeps would therefore show.
        auto sweep = MakeSweep(2, 50, s == 0, 10 * s + w);
        // Encoding has to come before the next line, which moves the sweep away.
        Append(RecordingJournal::EncodeSweep(s + 1, *sweep, 2, host));
        series->AddSweep(std::move(sweep));
      }
      expected.AddSeries(std::move(series));
    }
  }

  void Append(const std::vector<std::uint8_t>& record) {
    // The header at byte 0 is not noted, so the first start is that of the series 1 record.
    if (!bytes.empty()) recordStarts.push_back(bytes.size());
    bytes.append(record.begin(), record.end());
  }

  FakeHost host;
  std::string bytes;
  std::vector<std::size_t> recordStarts;  // of every record, with duplicates removed below
  DataFile expected;
};

RecordingJournal::Report ReadBytes(const std::string& bytes, DataFile& file, HostPort& host) {
  // The stream owns what the reader reads from, so it is declared first and outlives it.
  TempStream stream(bytes);
  BinaryReader reader(stream.get());
  return RecordingJournal::Read(reader, file, host);
}

// The first series and sweeps of want, compared sample for sample through their stored records.
void ExpectSameSweeps(const DataFile& got, const DataFile& want, int sweeps, HostPort& host) {
  // The argument sweeps is a total over all series, and seen counts those already compared. For 4,
  // series 1 accounts for 3 and series 2 for min(2, 4 - 3) = 1; for 2, the loop ends before series
  // 2.
  int seen = 0;
  for (int s = 0; s < want.SeriesCount() && seen < sweeps; ++s) {
    // This guards the access on the next line. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_LT(s, got.SeriesCount());
    const QrSeries& a = *got.SeriesAt(s);
    const QrSeries& b = *want.SeriesAt(s);
    EXPECT_EQ(a.comment, b.comment);
    const int here = std::min(b.SweepCount(), sweeps - seen);
    ASSERT_EQ(a.SweepCount(), here);
    for (int w = 0; w < here; ++w) {
      // Both sweeps are written with the same arguments, so a difference in anything stored
      // appears as different bytes.
      const std::string one = BytesOf([&](BinaryWriter& out) { a.SweepAt(w)->WriteOnFile(out, 3, host, 2); });
      const std::string two = BytesOf([&](BinaryWriter& out) { b.SweepAt(w)->WriteOnFile(out, 3, host, 2); });
      EXPECT_EQ(one, two) << "series " << s + 1 << " sweep " << w + 1;
    }
    seen += here;
  }
  EXPECT_EQ(got.SeriesCount(), seen == 0 ? 0 : got.SeriesCount());
}

// The constructor and Append both note a sweep record, so its start is listed twice. Afterwards
// there are five starts: index 0 is series 1, 1 and 2 its separate sweeps, 3 is series 2 and 4 its
// separate sweep.
std::vector<std::size_t> Starts(const JournalBytes& journal) {
  std::vector<std::size_t> starts(journal.recordStarts);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

TEST(RecordingJournal, AWholeJournalGivesBackEverySeriesSampleForSample) {
  JournalBytes journal;
  DataFile file;
  const RecordingJournal::Report report = ReadBytes(journal.bytes, file, journal.host);
  EXPECT_EQ(report.seriesCount, 2);
  EXPECT_EQ(report.sweepCount, 5);
  EXPECT_FALSE(report.tornLastRecord);
  EXPECT_FALSE(report.badRecord);
  ExpectSameSweeps(file, journal.expected, 5, journal.host);
  // Only the sizes are compared here; the samples were compared above.
  EXPECT_EQ(FileBytes(file, journal.host).size(), FileBytes(journal.expected, journal.host).size());
  EXPECT_EQ(report.Summary(), "Recovered from the journal: 2 series with 5 sweeps");
}

TEST(RecordingJournal, AJournalCutAtEveryByteOfItsLastRecordKeepsEveryEarlierRecord) {
  JournalBytes journal;
  const std::size_t last = Starts(journal).back();
  // The first pass cuts exactly where the last record starts, so the journal ends with a whole
  // record and nothing is torn. Every later pass leaves a part of that record.
  for (std::size_t cut = last; cut < journal.bytes.size(); ++cut) {
    DataFile file;
    const RecordingJournal::Report report = ReadBytes(journal.bytes.substr(0, cut), file, journal.host);
    // Four sweeps remain: three of series 1 and the one inside the series 2 record.
    ASSERT_EQ(report.sweepCount, 4) << "cut at " << cut;
    EXPECT_EQ(report.tornLastRecord, cut > last) << "cut at " << cut;
    EXPECT_FALSE(report.badRecord);
    ExpectSameSweeps(file, journal.expected, 4, journal.host);
    if (cut > last) {
      EXPECT_NE(report.Summary().find("a torn last record"), std::string::npos);
    }
  }
  // One host served all the cuts, so this shows that a torn end never raised an alert.
  EXPECT_TRUE(journal.host.Alerts().empty());
}

TEST(RecordingJournal, AFlippedByteInAMiddleRecordStopsThereWithAMessage) {
  JournalBytes journal;
  const std::vector<std::size_t> starts = Starts(journal);
  // The third record: the second sweep of series 1.
  std::string bytes = journal.bytes;
  // The exclusive or changes the byte whatever its value was, so the stored checksum no longer
  // fits.
  bytes[starts[2] + 40] = static_cast<char>(bytes[starts[2] + 40] ^ 0x10);
  DataFile file;
  const RecordingJournal::Report report = ReadBytes(bytes, file, journal.host);
  EXPECT_TRUE(report.badRecord);
  // The reported position is the start of the damaged record, not the changed byte.
  EXPECT_EQ(report.stoppedAt, starts[2]);
  // One sweep came with the series record and one from the record after it. Series 2 lies behind
  // the damage and is not read, though its records are whole.
  EXPECT_EQ(report.sweepCount, 2);
  ExpectSameSweeps(file, journal.expected, 2, journal.host);
  EXPECT_NE(report.Summary().find("damaged record"), std::string::npos);
  EXPECT_NE(report.Summary().find("(bad checksum)"), std::string::npos);
}

// A damaged length that claims more than the journal holds is no torn last record when whole records follow:
// the message must not say that only the sweep in flight was lost.
TEST(RecordingJournal, ALengthDamagedInAMiddleRecordIsNoTornLastRecord) {
  JournalBytes journal;
  const std::vector<std::size_t> starts = Starts(journal);
  std::string bytes = journal.bytes;
  bytes[starts[2] + 7] = static_cast<char>(bytes[starts[2] + 7] ^ 0x40);  // the top byte of the length
  DataFile file;
  const RecordingJournal::Report report = ReadBytes(bytes, file, journal.host);
  EXPECT_FALSE(report.tornLastRecord);
  EXPECT_TRUE(report.badRecord);
  EXPECT_EQ(report.stoppedAt, starts[2]);
  EXPECT_EQ(report.sweepCount, 2);
  ExpectSameSweeps(file, journal.expected, 2, journal.host);
  EXPECT_EQ(report.Summary(),
            "Recovered from the journal: 1 series with 2 sweeps; reading stopped at a damaged record at byte " +
                GroupedDigits(starts[2]) + " (its length runs past the end, yet whole records follow it)");
}

TEST(RecordingJournal, AHeaderOnlySeriesLeavesItsFirstSweepToTheSave) {
  FakeHost host;
  // HeaderOnly drops the sweep that EncodeSeries put into the record, so the one sweep counted
  // below comes from the separate sweep record.
  auto series = MakeSeries(1, 1, 20, false, true);
  std::string bytes;
  for (const auto& record : {RecordingJournal::EncodeHeader(kSampleBytes),
                             RecordingJournal::HeaderOnly(RecordingJournal::EncodeSeries(7, *series, host)),
                             RecordingJournal::EncodeSweep(7, *MakeSweep(1, 20, false, 5), 1, host)})
    bytes.append(record.begin(), record.end());
  DataFile file;
  const RecordingJournal::Report report = ReadBytes(bytes, file, host);
  EXPECT_EQ(report.seriesCount, 1);
  ASSERT_EQ(report.sweepCount, 1);
  // The 5 is the value given to MakeSweep for the separate sweep, so this sample proves which
  // sweep was kept. Journal number 7 lands at index 0: the number only ties the records together.
  EXPECT_EQ(file.SeriesAt(0)->SweepAt(0)->data[0][1], 5 + 3);
}

TEST(RecordingJournal, WhatIsNoJournalIsSaidSo) {
  FakeHost host;
  // The length 15 is given because these texts contain zero bytes, at which a plain literal would
  // end.
  for (const std::string& bytes : {std::string(), std::string("Quarbel"), std::string("QrbJrnl\x03\0\0\0\2\0\0\0", 15),
                                   std::string("QrbJrnl\0\0\0\0\2\0\0\0", 15)}) {
    DataFile file;
    EXPECT_TRUE(ReadBytes(bytes, file, host).notJournal);
    EXPECT_EQ(file.SeriesCount(), 0);
  }
}

TEST(RecordingJournal, TheJournalIsAHiddenFileBesideTheDataFile) {
  EXPECT_EQ(RecordingJournal::PathFor("/data/cells.dat"), "/data/.cells.dat.journal");
  EXPECT_EQ(RecordingJournal::PathFor("cells.dat"), ".cells.dat.journal");
  EXPECT_EQ(RecordingJournal::DataPathFor("/data/.cells.dat.journal"), "/data/cells.dat");
  EXPECT_EQ(RecordingJournal::DataPathFor(".cells.dat.journal"), "cells.dat");
  // DataPathFor answers with an empty path unless the name has the leading dot, the ending and
  // something between them.
  for (const char* notJournal :
       {"/data/cells.dat", "/data/.journal", "/data/cells.dat.journal", "/data/.x.journal.declined"})
    EXPECT_EQ(RecordingJournal::DataPathFor(notJournal), "") << notJournal;
  // The CRC-32C check value.
  const std::string check = "123456789";
  EXPECT_EQ(RecordingJournal::Crc32c(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xE3069283u);
}

}  // namespace
