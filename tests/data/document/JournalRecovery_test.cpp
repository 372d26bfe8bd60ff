#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "FakeHost.h"
#include "TempDir.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"
#include "data/document/DataDocument.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A journal of one series with two sweeps beside data, its last record cut short.
void WriteJournal(const std::string& data, HostPort& host) {
  QrSeries series;
  series.stimulation = QrStimulation::MakeDefault();
  auto sweep = std::make_unique<Sweep>();
  sweep->numberOfPoints = 8;
  sweep->AllocateBuffers();
  for (int i = 0; i < 8; ++i) sweep->data[0][i] = static_cast<std::int16_t>(100 + i);
  series.AddSweep(std::move(sweep));
  std::vector<std::uint8_t> bytes = RecordingJournal::EncodeHeader(kSampleBytes);
  for (const auto& record :
       {RecordingJournal::EncodeSeries(1, series, host), RecordingJournal::EncodeSweep(1, *series.SweepAt(0), 1, host),
        RecordingJournal::EncodeSweep(1, *series.SweepAt(0), 1, host)})
    bytes.insert(bytes.end(), record.begin(), record.end());
  bytes.resize(bytes.size() - 5);
  std::FILE* file = std::fopen(RecordingJournal::PathFor(data).c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

struct Case {
  int answer;
  int series;
  int sweeps;
};

TEST(JournalRecovery, TheUserIsAskedAndTheJournalIsKeptAsideEitherWay) {
  for (const Case& test : {Case{0, 1, 2}, Case{1, 0, 0}, Case{-1, 0, 0}}) {
    TempDir folder;
    FakeHost host;
    SettingsSets settings{host};
    DataDocument document{host, settings};
    const std::string data = folder.File("cells.dat");
    WriteJournal(data, host);
    host.AnswerChoice(test.answer);
    EXPECT_EQ(document.OfferJournalRecovery(data), test.series > 0);
    ASSERT_EQ(host.ChoiceRequests().size(), 1u);
    EXPECT_EQ(host.ChoiceRequests()[0].caption, "Please confirm");
    EXPECT_FALSE(Exists(RecordingJournal::PathFor(data)));
    EXPECT_TRUE(Exists(RecordingJournal::PathFor(data) + ".declined"));
    const int series = document.Current() != nullptr ? document.Current()->SeriesCount() : 0;
    EXPECT_EQ(series, test.series);
    if (test.series > 0) {
      EXPECT_EQ(document.Current()->SeriesAt(0)->SweepCount(), test.sweeps);
      EXPECT_EQ(document.Current()->SeriesAt(0)->SweepAt(1)->data[0][7], 107);
      EXPECT_TRUE(document.DataModified());
      EXPECT_EQ(host.Lines()[0],
                "Recovered from the journal: 1 series with 2 sweeps; a torn last record (from byte 1 326) was dropped")
          << host.Lines()[0];
    }
    // Nothing is asked without a journal.
    EXPECT_FALSE(document.OfferJournalRecovery(data));
    EXPECT_EQ(host.ChoiceRequests().size(), 1u);
  }
}

}  // namespace
