/*
 * Turns the arguments of one command into options and prints what a data file holds as plain text.
 * RunInfo loads the whole file first, then, where asked, cuts a damaged one back to its complete
 * series and saves a copy, and only then prints. Without a series number the text goes down from
 * the file line through PrintSeries to PrintSweep; with one, InfoText supplies the lines instead.
 * The results go to the given stream and the error messages to standard error, so that the two can
 * be redirected apart.
 */
#include "InfoCommand.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdlib>

#include "ToolFiles.h"
#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/FixedText.h"
#include "data/RecordingMode.h"
#include "data/export/InfoText.h"
#include "stim/QrStimulation.h"

namespace {

// Fixed widths keep the times aligned: 5 March 2024, 7:08:09 and 12 ms gives "2024-03-05
// 07:08:09.012 UTC". snprintf cuts off what would not fit, so odd values from a file cannot
// overrun the buffer.
std::string TimeText(const SystemTime& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", time.year, time.month, time.day, time.hour,
                time.minute, time.second, time.milliseconds);
  return text;
}

// The range of channel 0 in its physical unit, the quickest sign of what a sweep holds.
void PrintSweep(const Sweep& sweep, int index, double scale, std::FILE* out) {
  std::fprintf(out, "    sweep %d: number %d, %d points x %d channels, repetitions %d, leak %s, %s", index + 1,
               sweep.sweepNumber, sweep.numberOfPoints, sweep.numberOfChannels, sweep.repetitions,
               sweep.leakFlag != 0 ? "yes" : "no", TimeText(sweep.timeStamp).c_str());
  const auto& samples = sweep.data[0];
  // For an empty range minmax_element returns the end iterator, which must not be dereferenced;
  // such a sweep just gets no range.
  if (!samples.empty()) {
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    // The search runs over the stored samples, and only the two extremes are multiplied by the
    // scale factor.
    std::fprintf(out, ", channel 0 from %.6g to %.6g", *lowest * scale, *highest * scale);
  }
  std::fprintf(out, "\n");
}

void PrintSeries(const QrSeries& series, int index, std::FILE* out) {
  const char* mode = RecordingModeName(series.RecordingMode);
  std::fprintf(out, "series %d: \"%s\", %s, %d sweep(s), %d channel(s)%s\n", index + 1,
               series.stimulation ? series.stimulation->name.c_str() : "(no stimulation)",
               TimeText(series.timeStamp).c_str(), series.SweepCount(), series.NumberOfChannels,
               series.gapFree != 0 ? ", gap-free" : "");
  // A mode without a name gives an empty string, and the space before it is then left out too.
  std::fprintf(out, "  holding potential %.6g mV, recording mode %d%s%s, averaging %d, temperature %.6g C\n",
               series.holdingPotentialMv, series.RecordingMode, *mode != '\0' ? " " : "", mode, series.averagingCount,
               series.temperatureC);
  std::fprintf(out, "  bandwidth %.6g Hz, %s %.6g %s, %s %.6g %s\n", series.bandwidthHz,
               FixedText(series.userParam1Name).c_str(), series.userParam1, FixedText(series.userParam1Unit).c_str(),
               FixedText(series.userParam2Name).c_str(), series.userParam2, FixedText(series.userParam2Unit).c_str());
  if (series.stimulation)
    std::fprintf(out, "  sample interval %.6g ms, %d segment(s)\n", series.stimulation->sampleIntervalMs,
                 series.stimulation->NumberOfSegments());
  std::fprintf(out, "  scale factors:");
  // The count comes from the file, so it is brought into 1 to kMaxChannels before it bounds the
  // loop: 0 still prints one factor, and a count too large stops at the maximum.
  const int channels = std::clamp(series.NumberOfChannels, 1, QrSeries::kMaxChannels);
  for (int channel = 0; channel < channels; ++channel) std::fprintf(out, " %.6g", series.ScaleFactor[channel]);
  std::fprintf(out, "\n");
  if (!series.comment.empty()) std::fprintf(out, "  comment: %s\n", series.comment.c_str());
  int sweepIndex = 0;
  // The sweeps form a linked list owned by the series; the index is counted alongside only for the
  // printed number.
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next(), ++sweepIndex)
    PrintSweep(*sweep, sweepIndex, series.ScaleFactor[0], out);
}

}  // namespace

// One pass over the arguments, in which an option with a value moves i past that value. The checks
// that concern several options together wait until the loop is over, so that the order of the
// arguments does not matter.
std::optional<InfoOptions> ParseInfoOptions(const std::vector<std::string>& arguments, std::string& error) {
  InfoOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--series" && hasValue) {
      const std::string& text = arguments[++i];
      char* end = nullptr;
      const long number = std::strtol(text.c_str(), &end, 10);
      // The whole text must be a number: "3x" stops at the x and is refused, as is 0. The upper
      // bound keeps the cast to int below from changing the value.
      if (text.empty() || *end != '\0' || number < 1 || number > INT_MAX) {
        error = "--series needs a series number from 1 on, not \"" + text + "\"";
        return std::nullopt;
      }
      options.seriesNumber = static_cast<int>(number);
    } else if (argument == "--salvage") {
      options.salvage.wanted = true;
    } else if (argument == "-o" && hasValue) {
      // The value is taken as it stands, even when it begins with a dash.
      options.salvage.out = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option " + argument;  // where a file name goes, an option is a mistake
      return std::nullopt;
    } else if (!options.path.empty()) {
      error = "needs exactly one data file (and --series N, --salvage, -o OUT.dat)";
      return std::nullopt;
    } else {
      options.path = argument;
    }
  }
  if (options.path.empty()) {
    error = "needs exactly one data file (and --series N, --salvage, -o OUT.dat)";
    return std::nullopt;
  }
  // Checked after the loop because -o may come before --salvage.
  if (!options.salvage.out.empty() && !options.salvage.wanted) {
    error = "-o goes with --salvage";
    return std::nullopt;
  }
  // The salvaged copy leaves the damaged part out: written over the damaged file, it would lose that for good.
  error = OutputReplacesInput(options.salvage.out, {options.path});
  if (!error.empty()) return std::nullopt;
  return options;
}

// The status is kept apart from the printing: a salvaged file is shown like a whole one, yet the
// command still ends with 1.
int RunInfo(const std::string& path, HostPort& host, std::FILE* out, int seriesNumber, const InfoSalvage& salvage) {
  DataFile file;
  int version = 0;
  std::string diagnosis;
  DataFileReadPlace place;
  int status = 0;
  switch (file.LoadFromPath(path, version, host, &diagnosis, &place)) {
    case DataFile::LoadResult::kRead:
      break;
    case DataFile::LoadResult::kCouldNotOpen:
      std::fprintf(stderr, "quarbel-tool info: cannot open %s\n%s\n", path.c_str(), diagnosis.c_str());
      return 1;
    case DataFile::LoadResult::kReadFailed: {
      std::fprintf(stderr, "quarbel-tool info: %s is not a readable data file\n%s\n", path.c_str(), diagnosis.c_str());
      if (!salvage.wanted) return 1;
      // place, filled in by the failed load, tells where the reading stopped, and SalvageLine
      // needs the same value for its text.
      const int kept = file.KeepCompleteSeries(place);
      // Only the file name is shown: "data/a.dat" has its last slash at 4, so the name starts at
      // 5. Without a slash, npos + 1 wraps to 0 and the whole path is used.
      std::fprintf(out, "%s\n", DataFile::SalvageLine(kept, place, path.substr(path.find_last_of('/') + 1)).c_str());
      if (kept == 0) return 1;
      status = 1;
      break;
    }
  }
  // Reached for an undamaged file too, which is then written out whole. This comes before the
  // printing, so a failed save ends the command without the listing.
  if (!salvage.out.empty()) {
    std::string reason;
    if (file.SaveToPath(salvage.out, host, reason) != DataFile::SaveResult::kSaved) {
      std::fprintf(stderr, "quarbel-tool info: %s cannot be written: %s\n", salvage.out.c_str(), reason.c_str());
      return 1;
    }
  }
  // Numbers count from 1 for the user and from 0 in SeriesAt; 0 stands for no choice and leads to
  // the full listing below.
  if (seriesNumber > 0) {
    const QrSeries* series = file.SeriesAt(seriesNumber - 1);
    if (series == nullptr) {
      std::fprintf(stderr, "quarbel-tool info: %s holds %d series, not %d\n", path.c_str(), file.SeriesCount(),
                   seriesNumber);
      return 1;
    }
    for (const std::string& line : InfoText::SeriesLines(*series)) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "%s\n", InfoText::SeriesInfoLine(*series, seriesNumber - 1).c_str());
    return status;
  }
  std::fprintf(out, "%s: data file, %d series, sample width %d bytes, created %s, %" PRId64 " data bytes\n",
               path.c_str(), file.SeriesCount(), file.sampleWidth, TimeText(file.creationTime).c_str(),
               file.DataBytes());
  int index = 0;
  for (const QrSeries* series = file.series.get(); series != nullptr; series = series->Next(), ++index)
    PrintSeries(*series, index, out);
  return status;
}
