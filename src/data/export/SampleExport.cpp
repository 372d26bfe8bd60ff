/*
 * Writes the samples of the chosen sweeps and channels to a stream the caller has opened, as text
 * columns, raw 16-bit values or scaled doubles. Write looks up the kind in a table, gets the
 * sweeps and channels from the ExportRange functions and passes them to the matching writer. In
 * the three layouts the sweeps form the outer order and the channels the inner one. Write errors
 * are gathered while writing and reported once at the end; the stream is left open.
 */
#include "data/export/SampleExport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/BinaryWriter.h"
#include "base/NumberFormat.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/export/ExportRange.h"

namespace {

using Writer = SampleExport::Writer;

// A kind's number is its index here, so the order of the rows must not change and the ABF row must
// stay at kAbfKind. The multiplier converts from A to the unit named in the text: 2e-12 A times
// 1e12 is written as 2 pA.
constexpr SampleExport::Kind kKindTable[SampleExport::kKinds] = {
    {"ASCII time, trace1, trace2, ... in s, A", Writer::kTextColumns, true, 1.0},
    {"ASCII time, trace1, trace2, ... in ms, A", Writer::kTextColumns, false, 1.0},
    {"ASCII time, trace1, trace2, ... in ms, microA", Writer::kTextColumns, false, 1e6},
    {"ASCII time, trace1, trace2, ... in ms, pA", Writer::kTextColumns, false, 1e12},
    {"binary, only data (no time) in 2 bytes/point", Writer::kRawSamples, false, 1.0},
    {"binary, double (8bytes) in A", Writer::kDoubleSamples, false, 1.0},
    {"binary, double (8bytes) in microA", Writer::kDoubleSamples, false, 1e6},
    {"binary, double (8bytes) in pA", Writer::kDoubleSamples, false, 1e12},
    {"ABF", Writer::kAbf, false, 1.0},
};

constexpr int kTextDigits = 5;
constexpr std::size_t kTextBufferBytes = 1 << 16;
constexpr std::size_t kRealsPerBlock = 8192;

// Numbers formatted straight into a buffer that goes to the file whenever it is full.
class TextColumns {
 public:
  // The stream is borrowed. Nothing is flushed on destruction, so the last part of the text
  // reaches the file only through Finish.
  explicit TextColumns(std::FILE* stream) : stream_(stream), buffer_(kTextBufferBytes) {}

  void Number(double value) {
    // The room is reserved before formatting because the number is written straight into the
    // buffer; the 2 is for the blanks that follow it.
    Reserve(kGeneralTextBytes + 2);
    used_ += FormatGeneralTo(buffer_.data() + used_, value, kTextDigits);
    buffer_[used_++] = ' ';
    buffer_[used_++] = ' ';
  }
  void EndRow() {
    Reserve(2);
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Reserve(std::size_t bytes) {
    // Flushing makes the whole buffer free, which is enough as long as a single request is no
    // larger than the buffer.
    if (used_ + bytes > buffer_.size()) Flush();
  }
  void Flush() {
    // After a failed write the rest of the text is dropped, but used_ still goes back to 0. Number
    // and EndRow can therefore go on without checks, and Finish reports the failure.
    if (ok_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, stream_) != used_) ok_ = false;
    used_ = 0;
  }

  std::FILE* stream_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace

const SampleExport::Kind& SampleExport::KindOf(int kind) { return kKindTable[kind >= 0 && kind < kKinds ? kind : 0]; }

SampleExport::Result SampleExport::Write(int kind, const QrSeries& series, const SettingsRecord& settings,
                                         bool wholeSeries, int sweepIndex, std::FILE* stream) {
  const std::vector<const Sweep*> sweeps = ExportSweeps(series, wholeSeries, sweepIndex);
  // An empty range ends here, before anything has been written to the stream.
  if (sweeps.empty()) return Result::kNoSweep;
  const std::vector<int> channels = ExportChannels(series, settings);
  const Kind& chosen = KindOf(kind);
  bool written = false;
  switch (chosen.writer) {
    case Writer::kTextColumns:
      written = WriteTextColumns(series, sweeps, channels, chosen.timeInSeconds, chosen.multiplier, stream);
      break;
    case Writer::kRawSamples:
      written = WriteRawSamples(sweeps, channels, stream);
      break;
    case Writer::kDoubleSamples:
      written = WriteDoubleSamples(series, sweeps, channels, chosen.multiplier, stream);
      break;
    case Writer::kAbf:
      return Result::kNoSweep;
  }
  return written ? Result::kWritten : Result::kWriteFailed;
}

bool SampleExport::WriteTextColumns(const QrSeries& series, std::span<const Sweep* const> sweeps,
                                    std::span<const int> channels, bool timeInSeconds, double multiplier,
                                    std::FILE* stream) {
  // columns and scales run in parallel, one entry per sweep and channel. Two sweeps with two
  // channels give sweep 1 channel 0, sweep 1 channel 1, sweep 2 channel 0, sweep 2 channel 1.
  std::vector<std::span<const std::int16_t>> columns;
  std::vector<double> scales;
  std::size_t rows = 0;
  for (const Sweep* sweep : sweeps) {
    // The row count follows the stated number of points, not the buffers, so rows past the end of
    // a short buffer still appear, with 0 as their value.
    rows = std::max(rows, static_cast<std::size_t>(std::max(sweep->numberOfPoints, 0)));
    for (const int channel : channels) {
      columns.push_back(SweepSamples(*sweep, channel));
      scales.push_back(series.ScaleFactor[static_cast<std::size_t>(channel)]);
    }
  }
  const double intervalMs = ExportSampleIntervalMs(series);
  const double interval = timeInSeconds ? intervalMs / 1000.0 : intervalMs;
  TextColumns text(stream);
  for (std::size_t j = 0; j < rows; ++j) {
    // The time is multiplied out for each row instead of summed up, so rounding errors do not
    // build up over a long sweep.
    text.Number(static_cast<double>(j) * interval);
    for (std::size_t k = 0; k < columns.size(); ++k)
      text.Number(j < columns[k].size() ? columns[k][j] * scales[k] * multiplier : 0.0);
    text.EndRow();
  }
  return text.Finish();
}

bool SampleExport::WriteRawSamples(std::span<const Sweep* const> sweeps, std::span<const int> channels,
                                   std::FILE* stream) {
  // No lengths or separators go between the blocks, so a reader must already know the channel
  // count and the sweep lengths.
  BinaryWriter writer(stream);
  for (const Sweep* sweep : sweeps) {
    for (const int channel : channels) {
      const std::span<const std::int16_t> samples = SweepSamples(*sweep, channel);
      writer.WriteI16Array(samples.data(), samples.size());
    }
  }
  return writer.ok();
}

bool SampleExport::WriteDoubleSamples(const QrSeries& series, std::span<const Sweep* const> sweeps,
                                      std::span<const int> channels, double multiplier, std::FILE* stream) {
  BinaryWriter writer(stream);
  // One block is reused for the conversion, so memory use does not grow with the sweep: 10000
  // samples go out as 8192 and then 1808.
  std::vector<double> block(kRealsPerBlock);
  for (const Sweep* sweep : sweeps) {
    for (const int channel : channels) {
      const std::span<const std::int16_t> samples = SweepSamples(*sweep, channel);
      const double scale = series.ScaleFactor[static_cast<std::size_t>(channel)];
      for (std::size_t first = 0; first < samples.size(); first += kRealsPerBlock) {
        const std::size_t count = std::min(kRealsPerBlock, samples.size() - first);
        for (std::size_t i = 0; i < count; ++i) block[i] = samples[first + i] * scale * multiplier;
        writer.WriteF64Array(block.data(), count);
      }
    }
  }
  return writer.ok();
}
