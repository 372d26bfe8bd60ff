/*
 * Writes small synthetic series as text columns, raw integers and doubles, and compares the output
 * with values computed from a simple sample formula. One fixture sends a series through the file
 * export by its kind number, another builds the tab-separated channel text, and both cut their
 * text into rows and fields with the same helper. The closing test checks the descriptive lines
 * for series and sweeps. The sample value tells sweep, channel and point apart, and each channel
 * has its own scale, so mixed-up columns do not go unnoticed.
 */
#include "data/export/SampleExport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "AbfFixtures.h"
#include "base/NumberFormat.h"
#include "data/export/ChannelText.h"
#include "data/export/InfoText.h"
#include "settings/SettingsRecord.h"

namespace {

// Sweep s of the series holds, in channel c, sample i = 1000 s + 100 c + i - 50 (so negatives occur).
std::unique_ptr<QrSeries> SeriesOfLengths(const std::vector<int>& lengths, int channels, double intervalMs) {
  auto series = std::make_unique<QrSeries>();
  series->NumberOfChannels = channels;
  series->stimulation = std::make_unique<QrStimulation>();
  series->stimulation->name = "Ramp";
  series->stimulation->sampleIntervalMs = intervalMs;
  QrStimSegment* segment = series->stimulation->AppendSegment();
  int longest = 0;
  // The stimulation has to span the longest sweep, because the channel text takes its number of
  // rows from it: 100 points at 0.1 ms need a segment of 10 ms.
  for (int length : lengths) longest = std::max(longest, length);
  segment->durationMs = longest * intervalMs;
  for (int c = 0; c < channels; ++c) series->ScaleFactor[c] = 1e-12 * (c + 1);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    auto sweep = std::make_unique<Sweep>();
    sweep->numberOfChannels = channels;
    sweep->numberOfPoints = lengths[s];
    sweep->AllocateBuffers();
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < lengths[s]; ++i) sweep->data[c][i] = static_cast<std::int16_t>(1000 * s + 100 * c + i - 50);
    series->AddSweep(std::move(sweep));
  }
  return series;
}

// Splits exported text into rows and fields. A blank as separator stands for the file format,
// where two blanks follow each number, the last one included; any other character simply divides
// the fields.
std::vector<std::vector<std::string>> Rows(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every row ends in CR LF";
    // The expectation above only records the failure. Without leaving the loop, npos + 2 would
    // wrap round to 1 and the scan would start over again and again.
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    std::vector<std::string> fields;
    if (separator == ' ') {
      std::size_t at = 0;
      while (at < line.size()) {
        const std::size_t blanks = line.find("  ", at);
        EXPECT_NE(blanks, std::string::npos) << "every number is followed by two blanks";
        if (blanks == std::string::npos) break;
        fields.push_back(line.substr(at, blanks - at));
        at = blanks + 2;
      }
    } else {
      std::stringstream stream(line);
      for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
    }
    rows.push_back(fields);
    start = end + 2;
  }
  return rows;
}

class SampleExportTest : public ::testing::Test {
 protected:
  // Runs one export and returns the bytes written, after checking that it reported success. The
  // settings are read at the time of the call, so a test changes them beforehand.
  std::string Export(int kind, const QrSeries& series, bool wholeSeries = true, int sweepIndex = 0) {
    return WrittenBy([&](std::FILE* stream) {
             EXPECT_EQ(SampleExport::Write(kind, series, settings, wholeSeries, sweepIndex, stream),
                       SampleExport::Result::kWritten);
           })
        .file;
  }

  SettingsRecord settings;
};

TEST_F(SampleExportTest, KindsAreTheDialogsNineInOrder) {
  const char* const texts[] = {"ASCII time, trace1, trace2, ... in s, A",
                               "ASCII time, trace1, trace2, ... in ms, A",
                               "ASCII time, trace1, trace2, ... in ms, microA",
                               "ASCII time, trace1, trace2, ... in ms, pA",
                               "binary, only data (no time) in 2 bytes/point",
                               "binary, double (8bytes) in A",
                               "binary, double (8bytes) in microA",
                               "binary, double (8bytes) in pA",
                               "ABF"};
  // The position in this list is the kind number that the other tests pass to Export, so
  // reordering the kinds would change what they write.
  for (int kind = 0; kind < SampleExport::kKinds; ++kind)
    EXPECT_STREQ(SampleExport::KindOf(kind).optionText, texts[kind]) << kind;
  EXPECT_EQ(SampleExport::KindOf(SampleExport::kAbfKind).writer, SampleExport::Writer::kAbf);
  // A number outside the list falls back to the first kind.
  EXPECT_STREQ(SampleExport::KindOf(42).optionText, texts[0]);
}

TEST_F(SampleExportTest, TimeColumnInSecondsOrMilliseconds) {
  const auto series = SeriesOfLengths({5}, 1, 0.05);
  const auto seconds = Rows(Export(0, *series), ' ');
  const auto milliseconds = Rows(Export(1, *series), ' ');
  ASSERT_EQ(seconds.size(), 5u);
  ASSERT_EQ(milliseconds.size(), 5u);
  // Numbers keep their decimal point even when nothing follows it, and exponents have three
  // digits.
  const char* const inSeconds[] = {"0.", "5.e-005", "0.0001", "0.00015", "0.0002"};
  const char* const inMilliseconds[] = {"0.", "0.05", "0.1", "0.15", "0.2"};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(seconds[j][0], inSeconds[j]);
    EXPECT_EQ(milliseconds[j][0], inMilliseconds[j]);
    // The text must also read back as the time it stands for, despite the bare point in "5.e-005".
    EXPECT_DOUBLE_EQ(ParseDecimal(seconds[j][0]), j * 0.00005);
  }
  // Sample -50 of channel 0 at 1 pA per count, in A with five digits.
  EXPECT_EQ(seconds[0][1], "-5.e-011");
}

TEST_F(SampleExportTest, ShorterSweepsAreFilledWithZerosInTextColumns) {
  settings.exportAllChannels = 1;
  const auto series = SeriesOfLengths({100, 80, 100}, 2, 0.1);
  const auto rows = Rows(Export(2, *series), ' ');
  ASSERT_EQ(rows.size(), 100u);
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // One time column, then a column for each of the 2 channels of the 3 sweeps.
    ASSERT_EQ(rows[j].size(), 1u + 3 * 2) << j;
    // Columns: sweep 1 channels 0 and 1, sweep 2 channels 0 and 1, sweep 3 channels 0 and 1; in microA.
    for (int s = 0; s < 3; ++s) {
      for (int c = 0; c < 2; ++c) {
        const std::string& value = rows[j][1 + 2 * s + c];
        // Sweep 2 has only 80 points, so its two columns go on with zeros while the others still
        // carry data.
        if (s == 1 && j >= 80) {
          EXPECT_EQ(value, "0.") << j;
        } else {
          // Count times the channel's scale in A, then times 1e6 for microA: the first row of
          // sweep 1, channel 1 is 50 x 2e-12 x 1e6 = 0.0001.
          const double expected = (1000.0 * s + 100 * c + j - 50) * 1e-12 * (c + 1) * 1e6;
          EXPECT_EQ(value, FormatGeneral(expected, 5)) << j;
        }
      }
    }
  }
  // The last row is point 99 at 0.1 ms.
  EXPECT_EQ(rows[99][0], "9.9");
}

TEST_F(SampleExportTest, RawSamplesFollowEachOtherAsRecorded) {
  settings.exportAllChannels = 1;
  const auto series = SeriesOfLengths({100, 80, 100}, 2, 0.1);
  const std::string bytes = Export(4, *series);
  // Unlike the text columns, the raw form pads nothing: 280 points, 2 channels, 2 bytes each.
  // Every sweep is written channel by channel, so sweep 2 starts at 200, its second channel at 200
  // + 80 = 280, and sweep 3 at 360.
  ASSERT_EQ(bytes.size(), (100u + 80u + 100u) * 2u * 2u);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  EXPECT_EQ(samples[0], -50);                            // sweep 1, channel 0
  EXPECT_EQ(samples[100], 50);                           // sweep 1, channel 1
  EXPECT_EQ(samples[200], 950);                          // sweep 2, channel 0
  EXPECT_EQ(samples[280], 1050);                         // sweep 2, channel 1
  EXPECT_EQ(samples[360], 1950);                         // sweep 3, channel 0
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xCE);  // -50, little-endian
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 0xFF);
}

TEST_F(SampleExportTest, RealSamplesInTheKindsUnit) {
  const auto series = SeriesOfLengths({3, 2}, 1, 0.1);
  struct Case {
    int kind;
    double multiplier;
  };
  for (const Case c : {Case{5, 1.0}, Case{6, 1e6}, Case{7, 1e12}}) {
    const std::string bytes = Export(c.kind, *series);
    // The sweeps of 3 and 2 points follow each other directly, 5 doubles of 8 bytes.
    ASSERT_EQ(bytes.size(), 5u * 8u) << c.kind;
    std::vector<double> values(5);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    const double raw[] = {-50, -49, -48, 950, 951};
    // The comparison is exact, so the product must be formed in the same order as in the export:
    // first the scale, then the multiplier of the unit. Another grouping could differ in the last
    // bit.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], raw[i] * 1e-12 * c.multiplier) << c.kind << " " << i;
  }
}

TEST_F(SampleExportTest, OneSweepAndTheActiveChannelClampedIntoTheRecordedOnes) {
  const auto series = SeriesOfLengths({4, 6}, 2, 0.1);
  // Channel 7 is brought down to the last recorded one, channel 1. The 12 bytes expected below are
  // the 6 points of that channel alone, as the default settings do not export all channels.
  settings.activeChannel = 7;
  const std::string bytes = Export(4, *series, false, 1);
  ASSERT_EQ(bytes.size(), 6u * 2u);
  std::int16_t first = 0;
  std::memcpy(&first, bytes.data(), 2);
  EXPECT_EQ(first, 1050);  // sweep 2, channel 1
  // Index 2 is one past the last sweep: the export reports it and leaves the stream empty.
  EXPECT_EQ(WrittenBy([&](std::FILE* stream) {
              EXPECT_EQ(SampleExport::Write(4, *series, settings, false, 2, stream), SampleExport::Result::kNoSweep);
            }).file,
            "");
}

TEST_F(SampleExportTest, SeriesWithoutAUsableIntervalIsTakenAsOneMillisecond) {
  auto series = SeriesOfLengths({3}, 1, 0.1);
  // Both a negative interval and a missing stimulation give 1 ms per point, so the third row is at
  // 2 ms, or 0.002 s.
  series->stimulation->sampleIntervalMs = -2.0;
  EXPECT_EQ(Rows(Export(1, *series), ' ')[2][0], "2.");
  series->stimulation.reset();
  EXPECT_EQ(Rows(Export(0, *series), ' ')[2][0], "0.002");
}

class ChannelTextTest : public ::testing::Test {
 protected:
  // A sweep index of -1 asks for all sweeps side by side; otherwise the text has one data column.
  // The format member must be set before the call.
  std::vector<std::vector<std::string>> Text(const QrSeries& series, int sweep, int channel) {
    std::string text;
    EXPECT_TRUE(ChannelText::Build(series, sweep, channel, format, host, text));
    return Rows(text, '\t');
  }

  FakeHost host;
  ChannelText::Format format;
};

TEST_F(ChannelTextTest, ColumnsOfEverySweepWithZerosBeyondShorterOnes) {
  format = {ChannelText::kMilliseconds, ChannelText::kRaw, false};
  const auto series = SeriesOfLengths({4, 2, 3}, 2, 0.05);
  const auto rows = Text(*series, -1, 1);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0.", "50", "1050", "2050"}));
  // Sample 3 of channel 1 is 100 + 3 - 50 = 53. The sweeps of 2 and 3 points have ended by then,
  // and their zeros are plain integers like the raw counts.
  EXPECT_EQ(rows[3], (std::vector<std::string>{"0.15", "53", "0", "0"}));
  EXPECT_EQ(Text(*series, 1, 0)[1], (std::vector<std::string>{"0.05", "951"}));
}

TEST_F(ChannelTextTest, TimeAndDataFormats) {
  const auto series = SeriesOfLengths({2}, 1, 0.05);
  struct Case {
    int time;
    int data;
    const char* row1[2];
  };
  // All cases describe row 1, which is 0.05 ms after the start and holds the count -49, that is
  // -4.9e-11 A. In nA this gives -0.049, in pA -49.
  const Case cases[] = {
      {ChannelText::kIndex, ChannelText::kRaw, {"1", "-49"}},
      {ChannelText::kSeconds, ChannelText::kFullScale, {"5.e-005", "-4.9e-011"}},
      {ChannelText::kMilliseconds, ChannelText::kMicro, {"0.05", "-4.9e-005"}},
      {ChannelText::kMicroseconds, ChannelText::kNano, {"50.", "-0.049"}},
      {ChannelText::kMicroseconds, ChannelText::kPico, {"50.", "-49."}},
  };
  for (const Case& c : cases) {
    format = {c.time, c.data, false};
    const auto rows = Text(*series, -1, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{c.row1[0], c.row1[1]})) << c.time << " " << c.data;
  }
}

TEST_F(ChannelTextTest, RawMinusOneStaysMinusOne) {
  format = {ChannelText::kIndex, ChannelText::kRaw, false};
  auto series = SeriesOfLengths({1}, 1, 0.1);
  // A count of -1 is an ordinary sample and must reach the text unchanged.
  series->sweeps->data[0][0] = -1;
  EXPECT_EQ(Text(*series, 0, 0)[0][1], "-1");
}

TEST_F(ChannelTextTest, GapFreeSeriesAsOneSweepNumbersItsRowsOnward) {
  format = {ChannelText::kIndex, ChannelText::kRaw, true};
  auto series = SeriesOfLengths({1000, 1000}, 1, 0.1);
  series->gapFree = 1;
  const auto rows = Text(*series, -1, 0);
  ASSERT_EQ(rows.size(), 2000u);
  for (int k = 0; k < 2000; ++k) ASSERT_EQ(rows[k][0], std::to_string(k));
  // Row 1000 is the first point of the second sweep, 1000 - 50 = 950, so the sweeps are joined end
  // to end while the index keeps counting.
  EXPECT_EQ(rows[1000][1], "950");
  format.gapFreeAsOneSweep = false;
  EXPECT_EQ(Text(*series, -1, 0).size(), 1000u);  // columns, as for a pulsed series
  // Joining needs both the format flag and a gap-free series. With either one missing, the sweeps
  // stand side by side in 1000 rows.
  series->gapFree = 0;
  format.gapFreeAsOneSweep = true;
  EXPECT_EQ(Text(*series, -1, 0).size(), 1000u);
}

TEST_F(ChannelTextTest, RowsFollowTheStimulationButNeverBeyondTheData) {
  format = {ChannelText::kIndex, ChannelText::kRaw, false};
  auto series = SeriesOfLengths({10, 8}, 1, 0.1);
  // 0.65 ms at 0.1 ms per point is 6.5, and only whole points count, so each sweep is cut to 6
  // rows.
  series->stimulation->SegmentAt(0)->durationMs = 0.65;  // 6 points
  EXPECT_EQ(Text(*series, -1, 0).size(), 6u);
  series->stimulation->SegmentAt(0)->durationMs = 2e8;  // a damaged protocol: two billion points
  const auto rows = Text(*series, -1, 0);
  // The longest sweep limits the rows, so the absurd duration neither adds rows nor raises an
  // alert.
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_TRUE(host.Alerts().empty());
  // The channel text refuses an interval of zero with an alert, whereas the file export above
  // replaces an unusable interval with 1 ms.
  series->stimulation->sampleIntervalMs = 0.0;
  std::string text;
  EXPECT_FALSE(ChannelText::Build(*series, -1, 0, format, host, text));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"invalid sample interval"});
  EXPECT_FALSE(ChannelText::Build(*series, 2, 0, format, host, text));
}

TEST(InfoTextTest, SeriesSweepAndSummaryLines) {
  auto series = SeriesOfLengths({100, 80, 100}, 2, 0.05);
  series->timeStamp = StampAt(2026, 12, 5, 8, 4, 9, 37);
  series->timeStamp.dayOfWeek = 6;
  series->RecordingMode = kWholeCell;
  series->temperatureC = 21.5;
  series->bandwidthHz = 10000.0;
  series->userParam1 = 7.3;
  // A parameter of zero still gets its line, "UserParam2: 0.".
  series->userParam2 = 0.0;
  series->motorPositionUm = 12.5f;
  // Capacitance and series resistance belong to the sweep, and the info line of the series shows
  // those of the first one, rounded to 7 significant digits.
  series->sweeps->cmF = 1.2345678e-11;
  series->sweeps->rsOhm = 5.5e6;
  EXPECT_EQ(
      InfoText::SeriesLines(*series),
      (std::vector<std::string>{" ", "Saturday, December 05, 2026, 08:04, 09 sec", "2 channels", "Sweep Type: pulsed",
                                "Recording mode: whole-cell", "3 sweeps. Max. number of data points: 100. ",
                                "Sample interval: 0.05 ms. ", "Temperature: 21.5 deg. C. ", "Bandwidth: 10000. Hz. ",
                                "UserParam1: 7.3", "UserParam2: 0."}));
  // The index counts from 0 and the printed number from 1. The time is printed without leading
  // zeros here, unlike in the lines above.
  EXPECT_EQ(InfoText::SeriesInfoLine(*series, 1),
            "Series 2;  whole-cell; 3 sweeps; Cm = 1.234568e-011 F; Rs = 5500000. Ohm; Filter = 10000. Hz; "
            "Temperature = 21.5 deg; Time = 8:4:9.37;  Dist. in \xC2\xB5M 12.5");
  Sweep& sweep = *series->SweepAt(1);
  sweep.numberOfChannels = 1;
  sweep.timeStamp = StampAt(2026, 1, 31, 23, 59, 58, 0);
  // A weekday outside the known range prints as "?" while the rest of the date stays readable.
  sweep.timeStamp.dayOfWeek = 9;  // damaged
  EXPECT_EQ(InfoText::SweepLines(sweep), (std::vector<std::string>{" ", "?, January 31, 2026, 23:59, 58 sec",
                                                                   "1 channel", "Number of data points: 80. "}));

  // With no sweeps and no stimulation, the lines keep their positions, and the interval is called
  // unknown instead of being replaced by a default.
  QrSeries empty;
  empty.gapFree = 1;
  empty.RecordingMode = kOnCell;
  const auto lines = InfoText::SeriesLines(empty);
  EXPECT_EQ(lines[3], "Sweep Type: gap-free");
  EXPECT_EQ(lines[4], "Recording mode: on-cell");
  EXPECT_EQ(lines[5], "0 sweep. Max. number of data points: 0. ");
  EXPECT_EQ(lines[6], "Sample interval: unknown. ");
  // Without a first sweep there is nothing to take Cm and Rs from, so the line goes straight from
  // the sweep count to the filter. Only this beginning is compared.
  EXPECT_EQ(InfoText::SeriesInfoLine(empty, 0).rfind("Series 1;  on-cell; 0 sweeps; Filter = 0. Hz; ", 0), 0u);
}

}  // namespace
