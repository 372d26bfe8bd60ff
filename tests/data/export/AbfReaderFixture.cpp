// The gap-free data file of the check with the ABF readers of other programs.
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

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "gap-free" && argc == 3) return WriteGapFree(argv[2]);
  std::fprintf(stderr, "usage: abf_reader_fixture gap-free OUT.dat\n");
  return 2;
}
