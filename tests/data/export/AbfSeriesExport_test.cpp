/*
 * Exports numbered series as ABF and compares the resulting header fields and samples with values
 * worked out by hand. The fixture runs the exporter on a temporary stream and hands back the
 * bytes, so a test fills the data file and the settings first, exports, and then inspects the
 * bytes and the host's reports. Because each sample encodes its sweep, channel and point, a wrong
 * order or wrong padding shows up as a wrong number. Later tests cover refusals, proposed file
 * names and exports to real paths.
 */
#include "data/export/AbfSeriesExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AbfFixtures.h"
#include "FakeHost.h"
#include "TempDir.h"
#include "data/export/ExportFileName.h"
#include "data/export/WriteAbf.h"
#include "settings/SettingsRecord.h"

namespace {

// Answers the gap-free question with a scripted choice and remembers what it was asked.
struct ScriptedGapFreeQuestion {
  bool answer = false;
  std::vector<bool> presets;
  // The returned function keeps a pointer to this object, so the object must stay in place for as
  // long as the exporter may ask. A test can change the answer between two exports.
  GapFreeInAbfQuestion Question() {
    return [this](bool asOneTrace) {
      presets.push_back(asOneTrace);
      return answer;
    };
  }
};

class AbfSeriesExportTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests start with a loaded
  // header template.
  void SetUp() override { ASSERT_TRUE(writer.LoadAbfTemplate(WriteAbf::kHeaderResource)); }

  // The result is checked inside the callback, while the stream is open; the bytes are read back
  // afterwards. A refused export therefore returns an empty file rather than failing here,
  // provided the caller expects the refusal.
  AbfBytes Export(bool wholeSeries, int seriesIndex, int sweepIndex,
                  AbfSeriesExport::Result expected = AbfSeriesExport::Result::kWritten) {
    return WrittenBy([&](std::FILE* stream) {
      EXPECT_EQ(exporter.ExportSeriesAbf(file, settings, wholeSeries, seriesIndex, sweepIndex, stream), expected);
    });
  }

  FakeHost host;
  WriteAbf writer{host};
  ScriptedGapFreeQuestion question;
  // Members are constructed in the order of declaration, so host, writer and question have to
  // stand above the exporter that is built from them.
  AbfSeriesExport exporter{host, writer, question.Question()};
  DataFile file;
  SettingsRecord settings;
};

// Segment k starts at -10 k mV, lasts 1 + k ms and grows by 0.5 ms per sweep. Only segment 1 also
// changes its level, by 2.7 mV, which shows whether fractions survive.
std::unique_ptr<QrStimulation> StimulationWithSegments(int count, double sampleIntervalMs) {
  auto stimulation = std::make_unique<QrStimulation>();
  stimulation->sampleIntervalMs = sampleIntervalMs;
  for (int k = 0; k < count; ++k) {
    QrStimSegment* segment = stimulation->AppendSegment();
    segment->voltageMv = -10.0 * k;
    segment->deltaVMv = k == 1 ? 2.7 : 0.0;
    segment->durationMs = 1.0 + k;
    segment->deltaTMs = 0.5;
  }
  return stimulation;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(input), {});
}

}  // namespace

TEST_F(AbfSeriesExportTest, SeriesWithoutStimulationExportsAtOneMillisecond) {
  auto series = NumberedSeries(1, {10}, false);
  series->holdingPotentialMv = -70.0;
  file.AddSeries(std::move(series));
  const AbfHeader header = Export(true, 0, 0).Header();
  // The header counts in microseconds, so the fallback of 1 ms reads 1000 for a single channel.
  EXPECT_FLOAT_EQ(header.F32(abf::fADCSampleInterval), 1000.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fDACHoldingLevel), -70.0f);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(header.I16(abf::nEpochTypeOld + 2 * k), 0);
  EXPECT_FALSE(host.WaitCursorOn());
}

TEST_F(AbfSeriesExportTest, EpochsComeFromTheFirstTenSegments) {
  auto series = NumberedSeries(1, {10}, false);
  series->stimulation = StimulationWithSegments(12, 0.1);
  file.AddSeries(std::move(series));
  const AbfHeader header = Export(true, 0, 0).Header();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(header.I16(abf::nEpochTypeOld + 2 * k), 1) << k;
    EXPECT_FLOAT_EQ(header.F32(abf::fEpochInitLevelOld + 4 * k), -10.0f * k);
    // Durations are stored in points: at 0.1 ms per point, segment 2 lasts 3 ms and gives 30, and
    // the increment of 0.5 ms gives 5.
    EXPECT_EQ(header.I16(abf::nEpochInitDurationOld + 2 * k), 10 * (1 + k));
    EXPECT_EQ(header.I16(abf::nEpochDurationIncOld + 2 * k), 5);
    EXPECT_EQ(header.I32(abf::lEpochInitDuration + 4 * k), 10 * (1 + k));
  }
  // The old field takes only the whole part of 2.7, while the newer one keeps the fraction. The
  // offset of 4 bytes selects the second epoch.
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochLevelIncOld + 4), 2.0f);
  EXPECT_FLOAT_EQ(header.F32(abf::fEpochLevelInc + 4), 2.7f);
}

TEST_F(AbfSeriesExportTest, TwoChannelsAtATenthOfAMillisecond) {
  auto series = NumberedSeries(2, {1000, 800, 1000}, false);
  series->stimulation = StimulationWithSegments(3, 0.1);
  series->ScaleFactor[0] = 1e-12;
  series->ScaleFactor[1] = 10.0 / 32768 / 10;
  file.AddSeries(std::move(series));
  settings.exportAllChannels = 1;
  const AbfBytes bytes = Export(true, 0, 0);
  const AbfHeader header = bytes.Header();
  // Both channels share the 100 microseconds of a point, which leaves 50 for each sample.
  EXPECT_FLOAT_EQ(header.F32(abf::fADCSampleInterval), 50.0f);
  // The longest sweep sets the episode length for all three: 1000 points times 2 channels.
  EXPECT_EQ(header.I32(abf::lNumSamplesPerEpisode), 2000);
  EXPECT_EQ(header.I32(abf::lActualEpisodes), 3);
  EXPECT_EQ(UnitText(header, 0), "nA");
  EXPECT_EQ(UnitText(header, 1), "V");
  EXPECT_EQ(header.I32(abf::lSynchArraySize), 3);
  // Three episodes of 1000 points; the second ends with 200 zero samples per channel.
  ASSERT_GE(bytes.file.size(), abf::kHeaderBytes + 2 * 6000u);
  // Samples alternate between the channels within an episode. Point 800 of the second episode, the
  // first one filled with zero, sits at index 2000 + 1600 = 3600.
  for (int e = 0; e < 3; ++e) {
    const int length = e == 1 ? 800 : 1000;
    for (int i = 0; i < 1000; ++i) {
      for (int c = 0; c < 2; ++c) {
        const std::int16_t expected = i < length ? NumberedSample(e, c, i) : 0;
        ASSERT_EQ(bytes.Sample(2000 * e + 2 * i + c), expected) << e << " " << i << " " << c;
      }
    }
  }
}

TEST_F(AbfSeriesExportTest, ActiveChannelIsClampedAndKeepsItsNameAndUnit) {
  auto series = NumberedSeries(2, {4}, false);
  series->ScaleFactor[1] = 1e-5;
  file.AddSeries(std::move(series));
  settings.exportAllChannels = 0;
  // Channel 5 does not exist in a series of two, so the export falls back to the last one, channel
  // 1. Its samples, name and unit all move to slot 0 of the header, and the second slot is marked
  // unused with -1.
  settings.activeChannel = 5;
  const AbfBytes bytes = Export(false, 0, 0);
  const AbfHeader header = bytes.Header();
  EXPECT_EQ(header.I16(abf::nADCNumChannels), 1);
  EXPECT_EQ(header.I16(abf::nADCSamplingSeq), 0);
  EXPECT_EQ(header.I16(abf::nADCSamplingSeq + 2), -1);
  EXPECT_EQ(header.Text(abf::sADCChannelName, 10), "Vm        ");
  EXPECT_EQ(UnitText(header, 0), "mV");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes.Sample(i), NumberedSample(0, 1, i));
}

TEST_F(AbfSeriesExportTest, GapFreeSeriesAsOneTraceOrAsManyTraces) {
  file.AddSeries(NumberedSeries(2, {300, 200, 100}, true));
  settings.exportAllChannels = 1;
  settings.gapFreeExportAsOneTrace = 0;
  question.answer = true;
  const AbfBytes joined = Export(true, 0, 0);
  // The preset offered is the stored setting, and the answer is written back to it. That is why
  // the second export below is offered true.
  EXPECT_EQ(question.presets, std::vector<bool>{false});
  EXPECT_EQ(settings.gapFreeExportAsOneTrace, 1);
  EXPECT_EQ(joined.Header().I32(abf::lActualEpisodes), 1);
  EXPECT_EQ(joined.Header().I32(abf::lNumSamplesPerEpisode), 2 * 600);
  // The index runs on across the sweeps: joined into one trace, they follow each other without
  // padding.
  std::size_t index = 0;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 300 - 100 * s; ++i)
      for (int c = 0; c < 2; ++c) ASSERT_EQ(joined.Sample(index++), NumberedSample(s, c, i));

  question.answer = false;
  const AbfBytes many = Export(true, 0, 0);
  EXPECT_EQ(question.presets, (std::vector<bool>{false, true}));
  EXPECT_EQ(settings.gapFreeExportAsOneTrace, 0);
  EXPECT_EQ(many.Header().I32(abf::lActualEpisodes), 3);
  // As many traces, every episode is as long as the longest sweep, 300 points.
  EXPECT_EQ(many.Header().I32(abf::lNumSamplesPerEpisode), 2 * 300);

  // A single sweep of a gap-free series is exported without the question.
  const AbfBytes single = Export(false, 0, 1);
  EXPECT_EQ(question.presets.size(), 2u);
  EXPECT_EQ(single.Header().I32(abf::lNumSamplesPerEpisode), 2 * 200);
  EXPECT_EQ(single.Sample(0), NumberedSample(1, 0, 0));
}

TEST_F(AbfSeriesExportTest, MissingSeriesOrSweepWritesNothing) {
  file.AddSeries(NumberedSeries(1, {4}, false));
  EXPECT_TRUE(Export(true, 1, 0, AbfSeriesExport::Result::kRefused).file.empty());
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR GETTING SERIES"});
  EXPECT_TRUE(Export(false, 0, 1, AbfSeriesExport::Result::kRefused).file.empty());
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Sorry, "Error in getting sweep"));
  // Released last, because from here on the header can no longer be written and further exports
  // are refused.
  writer.ReleaseTemplate();
  EXPECT_TRUE(Export(true, 0, 0, AbfSeriesExport::Result::kRefused).file.empty());
  EXPECT_EQ(host.Alerts().back(), "FATAL ERROR IN WriteAbf::WriteHeader: NOT initialized");
}

TEST(ExportFileName, ProposalsFollowTheDataFileName) {
  // Indices count from 0 and names from 1, so sweep index 3 becomes e4. SeriesAbfPath, in
  // contrast, takes the number as it is printed. Only the last extension is dropped, which keeps
  // the ".2" of run.2.
  EXPECT_EQ(ProposedExportName("cells.dat", false, 1, 3, "dat"), "cells-e4.dat");
  EXPECT_EQ(ProposedExportName("cells.dat", true, 1, 0, "abf"), "cells-s2.abf");
  EXPECT_EQ(ProposedExportName("cells", true, 0, 0, "abf"), "cells-s1.abf");
  EXPECT_EQ(ProposedExportName("run.2.dat", true, 0, 0, "abf"), "run.2-s1.abf");
  EXPECT_EQ(SeriesAbfPath("/data/day1", "exp12.dat", 3), "/data/day1/exp12-s3.abf");
  EXPECT_EQ(SeriesAbfPath("", "exp12.dat", 3), "exp12-s3.abf");
}

TEST_F(AbfSeriesExportTest, ExportAllSeriesWritesOneFileEachBesideTheDataFile) {
  TempDir folder;
  // No data file at all counts as success and stays silent, whereas a data file without series is
  // an error.
  EXPECT_TRUE(exporter.ExportAllSeriesAbf(nullptr, settings, folder.Path(), "exp12.dat"));
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_FALSE(exporter.ExportAllSeriesAbf(&file, settings, folder.Path(), "exp12.dat"));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR GETTING SERIES"});
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

  file.AddSeries(NumberedSeries(1, {10, 10}, false));
  file.AddSeries(NumberedSeries(2, {20}, false));
  { std::ofstream(folder.File("exp12-s2.abf")) << "old"; }
  host.ClearReports();
  EXPECT_TRUE(exporter.ExportAllSeriesAbf(&file, settings, folder.Path(), "exp12.dat"));
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{
                              "Exporting series 1 to the abf file: " + folder.File("exp12-s1.abf"),
                              "Exporting series 2 to the abf file: " + folder.File("exp12-s2.abf"),
                          }));
  // The file on disk must match a stream export of the same series byte for byte, so nothing of
  // the old contents of exp12-s2.abf may remain.
  EXPECT_EQ(ReadWhole(folder.File("exp12-s1.abf")), Export(true, 0, 0).file);
  EXPECT_EQ(ReadWhole(folder.File("exp12-s2.abf")), Export(true, 1, 0).file);
  EXPECT_FALSE(host.WaitCursorOn());
}

TEST_F(AbfSeriesExportTest, AFileThatCannotBeWrittenIsReported) {
  file.AddSeries(NumberedSeries(1, {10}, false));
  TempDir folder;
  const std::string path = folder.File("missing/cells-s1.abf");
  EXPECT_FALSE(exporter.ExportSeriesAbfToPath(file, settings, true, 0, 0, path));
  ASSERT_EQ(host.Alerts().size(), 1u);
  // Only the start of the message is compared, since the reason after the colon comes from the
  // system.
  EXPECT_EQ(host.Alerts()[0].rfind("Could not create the abf file " + path + ": ", 0), 0u);

  // A full disk: nothing replaces the target.
  if (std::filesystem::exists("/dev/full")) {
    // This Linux device opens normally but fails every write for lack of space. Output is
    // buffered, so the error may only surface when the stream is flushed.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(exporter.ExportSeriesAbf(file, settings, true, 0, 0, full), AbfSeriesExport::Result::kWriteFailed);
    std::fclose(full);
  }
}
