// The data side of the check with the ABF readers of other programs: writes a gap-free data file, and dumps
// what a data file holds (scale factors, sample interval, raw samples) as JSON for the reading script.
#include <cstdio>
#include <string>

#include "FakeHost.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "stim/QrStimulation.h"

namespace {

// Three chunks of unequal length, a current and a voltage channel, every sample different from the next.
int WriteGapFree(const std::string& path) {
  FakeHost host;
  DataFile file;
  auto series = std::make_unique<QrSeries>();
  series->NumberOfChannels = 2;
  series->gapFree = 1;
  series->holdingPotentialMv = -60.0;
  series->ScaleFactor[0] = 10.0 / 32768 / 0.5e9;  // gain 0.5 mV/pA
  series->ScaleFactor[1] = 10.0 / 32768 / 10.0;   // voltage gain 10
  series->stimulation = std::make_unique<QrStimulation>();
  series->stimulation->name = "Gap Free";
  series->stimulation->sampleIntervalMs = 0.05;
  QrStimSegment* segment = series->stimulation->AppendSegment();
  segment->atHolding = 1;
  segment->durationMs = 3000 * 0.05;
  const int lengths[] = {3000, 2000, 1500};
  for (int s = 0; s < 3; ++s) {
    auto sweep = std::make_unique<Sweep>();
    sweep->numberOfChannels = 2;
    sweep->numberOfPoints = lengths[s];
    sweep->sweepNumber = sweep->sweepNumberCopy = s + 1;
    sweep->AllocateBuffers();
    for (int i = 0; i < lengths[s]; ++i) {
      sweep->data[0][i] = static_cast<std::int16_t>((i * 37 + s * 11) % 60001 - 30000);
      sweep->data[1][i] = static_cast<std::int16_t>(-(i * 13 + s * 7) % 20000);
    }
    series->AddSweep(std::move(sweep));
  }
  file.AddSeries(std::move(series));
  std::string error;
  if (file.SaveToPath(path, host, error) != DataFile::SaveResult::kSaved) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int DumpReference(const std::string& dataPath, const std::string& jsonPath) {
  FakeHost host;
  DataFile file;
  int version = 0;
  if (file.LoadFromPath(dataPath, version, host) != DataFile::LoadResult::kRead) {
    std::fprintf(stderr, "cannot read %s\n", dataPath.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(jsonPath.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "{\"series\": [");
  int seriesIndex = 0;
  for (const QrSeries* series = file.series.get(); series != nullptr; series = series->Next(), ++seriesIndex) {
    std::fprintf(out, "%s{\"channels\": %d, \"gapFree\": %d, \"intervalS\": %.17g, \"scale\": [",
                 seriesIndex ? ", " : "", series->NumberOfChannels, series->gapFree,
                 series->stimulation ? series->stimulation->sampleIntervalMs / 1000.0 : 0.001);
    for (int c = 0; c < series->NumberOfChannels; ++c)
      std::fprintf(out, "%s%.17g", c ? ", " : "", series->ScaleFactor[c]);
    std::fprintf(out, "], \"sweeps\": [");
    for (const Sweep* sweep = series->sweeps.get(); sweep != nullptr; sweep = sweep->Next()) {
      std::fprintf(out, "%s[", sweep == series->sweeps.get() ? "" : ", ");
      for (int c = 0; c < series->NumberOfChannels; ++c) {
        std::fprintf(out, "%s[", c ? ", " : "");
        for (int i = 0; i < sweep->numberOfPoints; ++i) std::fprintf(out, "%s%d", i ? "," : "", sweep->data[c][i]);
        std::fprintf(out, "]");
      }
      std::fprintf(out, "]");
    }
    std::fprintf(out, "]}");
  }
  std::fprintf(out, "]}\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "gap-free" && argc == 3) return WriteGapFree(argv[2]);
  if (command == "reference" && argc == 4) return DumpReference(argv[2], argv[3]);
  std::fprintf(stderr, "usage: abf_reader_fixture gap-free OUT.dat | reference FILE.dat OUT.json\n");
  return 2;
}
