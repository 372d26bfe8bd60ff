/*
 * Exports recorded series as ABF files in a fixed order: the writer's record is filled, then the
 * header, the episodes and the synch array go to the stream. WriteEpisodes reads the channel
 * choice back from that shared record, so FillRecord must have run for the same series and sweeps.
 * The path variant wraps this in an atomic file and commits only a complete export; the variant
 * for all series calls it once per series. Refusals are reported where they arise, write failures
 * by the path variant.
 */
#include "data/export/AbfSeriesExport.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/HostPort.h"
#include "base/WaitCursor.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/export/ExportFileName.h"
#include "data/export/ExportRange.h"
#include "data/export/WriteAbf.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

void FillChannels(const QrSeries& series, const SettingsRecord& settings, AbfExportRecord& record) {
  const std::vector<int> channels = ExportChannels(series, settings);
  record.channelCount = static_cast<int>(channels.size());
  for (int i = 0; i < record.channelCount; ++i) {
    // Position i counts exported channels, channels[i] recorded ones: if only recorded channel 1
    // is exported, its factor goes to place 0.
    record.scaleFactors[i] = series.ScaleFactor[channels[i]];
    // A single exported channel keeps the name and unit of the recorded channel rather than of channel 0.
    record.recordedChannels[i] = channels[i];
  }
}

void FillEpochs(const QrSeries& series, AbfExportRecord& record) {
  record.epochCount = 0;
  if (!series.stimulation) return;
  const int epochs = std::min(series.stimulation->NumberOfSegments(), abf::kMaxEpochs);
  const QrStimSegment* segment = series.stimulation->segments.get();
  // The walk ends at the segment count, at kMaxEpochs or at the end of the list, whichever comes
  // first; segments beyond the tenth are left out.
  for (int k = 0; k < epochs && segment != nullptr; ++k, segment = segment->Next()) {
    // The stimulation is in mV and ms, the record in V and s: -70 mV becomes -0.07 V.
    record.epochLevelsV[k] = segment->voltageMv / 1000.0;
    record.epochLevelIncrementsV[k] = segment->deltaVMv / 1000.0;
    record.epochDurationsS[k] = segment->durationMs / 1000.0;
    record.epochDurationIncrementsS[k] = segment->deltaTMs / 1000.0;
    // Counted as segments are copied, so a list shorter than its stated length still gives the
    // right number.
    record.epochCount = k + 1;
  }
}

using ChannelSpans = std::vector<std::span<const std::int16_t>>;

// The spans only refer to the samples, so the sweep must stay alive until they are written.
ChannelSpans SpansOf(const Sweep& sweep, const AbfExportRecord& record) {
  ChannelSpans spans;
  for (int i = 0; i < record.channelCount; ++i) spans.push_back(SweepSamples(sweep, record.recordedChannels[i]));
  return spans;
}

}  // namespace

AbfSeriesExport::AbfSeriesExport(HostPort& host, WriteAbf& writer, GapFreeInAbfQuestion gapFreeQuestion)
    : host_(host), writer_(writer), gapFreeQuestion_(std::move(gapFreeQuestion)) {}

bool AbfSeriesExport::FillRecord(const QrSeries& series, SettingsRecord& settings, bool wholeSeries, int sweepIndex,
                                 bool& joined) {
  const std::vector<const Sweep*> sweeps = ExportSweeps(series, wholeSeries, sweepIndex);
  if (sweeps.empty()) {
    host_.Sorry("Error in getting sweep");
    return false;
  }
  AbfExportRecord& record = writer_.Record();
  // The record belongs to the writer and outlives one export; the reset keeps values of an earlier
  // series, such as unused epochs, out of this one.
  record = AbfExportRecord{};
  record.holdingLevelV = series.holdingPotentialMv / 1000.0;
  record.sampleIntervalS = ExportSampleIntervalMs(series) / 1000.0;
  FillChannels(series, settings, record);

  joined = false;
  // The choice arises only for several sweeps of a gap-free series. The stored setting is the
  // proposed answer, and stands when no question is installed.
  if (sweeps.size() > 1 && series.gapFree == 1) {
    joined = settings.gapFreeExportAsOneTrace != 0;
    if (gapFreeQuestion_) joined = gapFreeQuestion_(joined);
    settings.gapFreeExportAsOneTrace = joined ? 1 : 0;
  }
  std::int64_t points = 0;
  for (const Sweep* sweep : sweeps) {
    const std::int64_t length = std::max(sweep->numberOfPoints, 0);
    // Joined sweeps add up, separate ones share the longest length: 1000 and 800 points give one
    // episode of 1800 or two of 1000. The 64-bit sum cannot wrap before the limit is tested below.
    points = joined ? points + length : std::max(points, length);
  }
  if (points < 1) {
    host_.Sorry("Error in getting sweep");
    return false;
  }
  record.episodeCount = joined ? 1 : static_cast<std::int32_t>(sweeps.size());
  record.pointsPerEpisode =
      static_cast<std::int32_t>(std::min<std::int64_t>(points, std::numeric_limits<std::int32_t>::max()));
  // The record holds the count cut to 32 bits, so a difference means that the episode is too long.
  if (points > record.pointsPerEpisode) {
    host_.Alert(WriteAbf::kTooLongMessage);
    return false;
  }
  FillEpochs(series, record);
  return true;
}

bool AbfSeriesExport::WriteEpisodes(const QrSeries& series, bool wholeSeries, int sweepIndex, bool joined,
                                    std::FILE* stream) {
  const AbfExportRecord& record = writer_.Record();
  const std::vector<const Sweep*> sweeps = ExportSweeps(series, wholeSeries, sweepIndex);
  if (joined) {
    // pieces owns the span arrays that views refers to, so it must live until the joined episode
    // is written.
    std::vector<ChannelSpans> pieces;
    for (const Sweep* sweep : sweeps) pieces.push_back(SpansOf(*sweep, record));
    const std::vector<std::span<const std::span<const std::int16_t>>> views(pieces.begin(), pieces.end());
    return writer_.WriteJoinedEpisode(stream, 0, views);
  }
  for (std::size_t k = 0; k < sweeps.size(); ++k) {
    const ChannelSpans spans = SpansOf(*sweeps[k], record);
    // Each sweep passes its own point count, which may be below the record's pointsPerEpisode.
    if (!writer_.WriteEpisode(stream, static_cast<int>(k), spans, sweeps[k]->numberOfPoints)) return false;
  }
  return true;
}

AbfSeriesExport::Result AbfSeriesExport::ExportSeriesAbf(const DataFile& file, SettingsRecord& settings,
                                                         bool wholeSeries, int seriesIndex, int sweepIndex,
                                                         std::FILE* stream) {
  const QrSeries* series = seriesIndex >= 0 ? file.SeriesAt(seriesIndex) : nullptr;
  if (series == nullptr) {
    host_.Alert("ERROR GETTING SERIES");
    return Result::kRefused;
  }
  bool joined = false;
  if (!FillRecord(*series, settings, wholeSeries, sweepIndex, joined)) return Result::kRefused;
  // A file whose header could not be made is no ABF file: its episodes are not written.
  if (!writer_.WriteHeader(stream)) return std::ferror(stream) != 0 ? Result::kWriteFailed : Result::kRefused;
  // Set only now because FillRecord may put a question to the user.
  WaitCursor waitCursor(host_);
  // The synch array follows only when all episodes were written.
  if (!WriteEpisodes(*series, wholeSeries, sweepIndex, joined, stream) || !writer_.WriteSynchArray(stream))
    return Result::kWriteFailed;
  return Result::kWritten;
}

bool AbfSeriesExport::ExportSeriesAbfToPath(const DataFile& file, SettingsRecord& settings, bool wholeSeries,
                                            int seriesIndex, int sweepIndex, const std::string& path) {
  AtomicFileWriter output(path);
  if (!output.IsOpen()) {
    host_.Alert("Could not create the abf file " + path + ": " + output.ErrorText());
    return false;
  }
  const Result result = ExportSeriesAbf(file, settings, wholeSeries, seriesIndex, sweepIndex, output.Stream());
  // Leaves without Commit, so a file already at the path is kept; the reason has been shown.
  if (result == Result::kRefused) return false;
  // Commit runs only after a complete export, and its failure is reported in the same way as a
  // failed write.
  if (result == Result::kWriteFailed || !output.Commit()) {
    const std::string reason = output.ErrorText().empty() ? std::string() : ": " + output.ErrorText();
    host_.Alert("Could not write the abf file " + path + reason);
    return false;
  }
  return true;
}

bool AbfSeriesExport::ExportAllSeriesAbf(const DataFile* file, SettingsRecord& settings, const std::string& directory,
                                         const std::string& dataFileName) {
  if (file == nullptr) return true;
  const int count = file->SeriesCount();
  if (count == 0) {
    host_.Alert("ERROR GETTING SERIES");
    return false;
  }
  WaitCursor waitCursor(host_);
  for (int n = 1; n <= count; ++n) {
    // File names count series from 1, the data file from 0, hence n - 1 below.
    const std::string path = SeriesAbfPath(directory, dataFileName, n);
    host_.WriteLine("Exporting series " + std::to_string(n) + " to the abf file: " + path);
    // A failure ends the run only if the series has sweeps; an empty series is passed over and
    // does not spoil the result.
    if (!ExportSeriesAbfToPath(*file, settings, true, n - 1, 0, path) && file->SeriesAt(n - 1)->SweepCount() > 0)
      return false;
  }
  return true;
}
