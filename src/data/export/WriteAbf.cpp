/*
 * Writes an episodic ABF 1.x file: a header, episodes of equal length with multiplexed 16-bit
 * samples, and a synch array listing each episode's start and length. LoadAbfTemplate must have
 * run before WriteHeader, which fills the kept header from record_. The file positions are worked
 * out from record_ too, so its sizes must stay the same from the header to the synch array. Each
 * writer seeks to its own place first, so the parts need not be written in file order.
 */
#include "data/export/WriteAbf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/BinaryWriter.h"
#include "base/HostPort.h"

namespace {

// Sample counts and synch array times are stored as signed 32-bit numbers, which sets this limit
// for the samples of all channels and episodes together.
constexpr std::int64_t kMaxStoredSamples = std::numeric_limits<std::int32_t>::max();

// Truncated toward zero and clamped into T; NaN gives 0. A value a rounding error away from a whole number
// is that number: 9 ms at 0.1 ms come out of the division as 89.99999999999999 intervals.
template <typename T>
T TruncatedTo(double value) {
  // NaN has to be caught first, since it fails every comparison below and would reach the cast.
  if (std::isnan(value)) return 0;
  const double nearest = std::round(value);
  // The tolerance is 1e-9 for small values and grows with larger ones, so 89.99999999999999
  // becomes 90 while 89.9 is cut to 89.
  const double truncated =
      std::fabs(value - nearest) < 1e-9 * std::max(1.0, std::fabs(value)) ? nearest : std::trunc(value);
  // The limits are checked while the value is still a double, because casting a number outside T's
  // range is undefined. For a 16-bit T, 40000 becomes 32767; infinities end at the limits too.
  if (truncated <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(truncated);
}

double SampleIntervals(double seconds, double sampleIntervalS) {
  const double intervals = seconds / sampleIntervalS;
  // A zero interval makes the quotient infinite or NaN; both count as no intervals.
  return std::isfinite(intervals) ? intervals : 0.0;
}

struct UnitPrefix {
  char letter;  // 0: no prefix
  double factor;
};

// The prefix under which a full-scale sample (x) reads as a number of sensible size; the base unit from 1 on.
UnitPrefix PrefixForFullScale(double x) {
  if (x >= 1.0) return {0, 1.0};
  // Each test that holds replaces the prefix before it, so the order from large to small matters.
  // For x = 3e-8 the choice goes from m through micro to n and stays there, as x is not below
  // 1e-9.
  UnitPrefix prefix{'m', 1e-3};
  if (x < 1e-3) prefix = {static_cast<char>(0xB5), 1e-6};
  if (x < 1e-6) prefix = {'n', 1e-9};
  if (x < 1e-9) prefix = {'p', 1e-12};
  return prefix;
}

// Collects multiplexed samples and writes them in blocks of WriteAbf::kBufferSamples.
class EpisodeStream {
 public:
  // The file must already stand at the episode's start. Samples left in the buffer reach it only
  // through Finish, as nothing is flushed on destruction.
  explicit EpisodeStream(std::FILE* file) : writer_(file), buffer_(WriteAbf::kBufferSamples) {}

  // Rows first .. last - 1 of the channels, channel 0 first within a row.
  void Rows(std::span<const std::span<const std::int16_t>> channels, std::size_t first, std::size_t last) {
    // The width must be at least 1, since it divides below, and the channels must hold last
    // samples; callers make sure of both.
    const std::size_t width = channels.size();
    std::size_t row = first;
    while (row < last) {
      // Counts the rows that fit whole into the free part of the buffer. With 10 free places and 4
      // channels that is 2 rows, leaving 2 places.
      const std::size_t fullRows = std::min(last - row, (buffer_.size() - used_) / width);
      std::int16_t* out = buffer_.data() + used_;
      for (std::size_t end = row + fullRows; row < end; ++row)
        for (std::size_t c = 0; c < width; ++c) *out++ = channels[c][row];
      used_ += fullRows * width;
      // When less than one row fits, the row is split across two blocks by sending it value by
      // value: with 2 free places and 4 channels, two values fill the block and the other two
      // begin the next one. Without this step the loop would make no progress.
      if (row < last && fullRows == 0) {
        for (std::size_t c = 0; c < width; ++c) Emit(channels[c][row]);
        ++row;
      } else if (used_ == buffer_.size()) {
        Flush();
      }
    }
  }
  void Zeros(std::size_t count) {
    while (count > 0) {
      // The buffer is never full between calls, because whoever fills it flushes it at once. So
      // piece is at least 1 and the loop ends.
      const std::size_t piece = std::min(count, buffer_.size() - used_);
      std::fill_n(buffer_.data() + used_, piece, std::int16_t{0});
      used_ += piece;
      count -= piece;
      if (used_ == buffer_.size()) Flush();
    }
  }
  // A single channel needs no multiplexing: its samples go out as they are.
  void Direct(std::span<const std::int16_t> samples) {
    // Samples still waiting in the buffer belong before these, so they must be written first.
    Flush();
    writer_.WriteI16Array(samples.data(), samples.size());
  }
  bool Finish() {
    Flush();
    return writer_.ok();
  }

 private:
  void Emit(std::int16_t value) {
    buffer_[used_++] = value;
    if (used_ == buffer_.size()) Flush();
  }
  void Flush() {
    writer_.WriteI16Array(buffer_.data(), used_);
    used_ = 0;
  }

  BinaryWriter writer_;
  std::vector<std::int16_t> buffer_;
  std::size_t used_ = 0;
};

// Offsets can pass 2 GiB, as the largest allowed number of 2-byte samples takes nearly 4 GiB, so
// the seek uses off_t instead of long.
bool SeekTo(std::FILE* file, std::int64_t offset) { return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

// Rows and the calls to first() do not check lengths themselves, so this has to hold before
// samples are read.
bool ChannelsHold(std::span<const std::span<const std::int16_t>> channels, std::size_t width, std::size_t samples) {
  // Must come first, as the range below would otherwise run past the end of channels.
  if (channels.size() < width) return false;
  return std::all_of(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(width),
                     [samples](std::span<const std::int16_t> channel) { return channel.size() >= samples; });
}

}  // namespace

WriteAbf::WriteAbf(HostPort& host) : host_(host) {}

bool WriteAbf::LoadAbfTemplate(int resourceNumber) {
  // A loaded header is kept, including what earlier exports put into it, until ReleaseTemplate
  // drops it.
  if (Initialized()) return true;
  if (resourceNumber != kHeaderResource) {
    host_.Alert("failed finding abf-header resource: FATAL ERROR");
    return false;
  }
  AbfHeader header = AbfHeader::Template();
  header.PutI16(abf::nOperationMode, abf::kEpisodicStimulation);
  header.PutI32(abf::lFileStartDate, 0);
  header.PutI32(abf::lFileStartTime, 0);
  header.PutI32(abf::lPreTriggerSamples, 0);
  header.PutI32(abf::lRunsPerTrial, 1);
  header.PutI32(abf::lNumberOfTrials, 1);
  header.PutI16(abf::nAveragingMode, 0);
  header.PutI16(abf::nUndoRunCount, 0);
  header.PutI16(abf::nFirstEpisodeInRun, 1);
  header.PutF32(abf::fADCRange, 1.0f);
  // A resolution of 1 would put every sample but -1, 0 and 1 out of the ADC's range for the readers.
  header.PutI32(abf::lADCResolution, abf::kAdcResolution);
  header.PutF32(abf::fAutosampleAdditGain, 1.0f);
  header.Fill(abf::sFileComment, abf::kFileCommentBytes, 0);
  // With the range and these gains at 1, they drop out of the readers' conversion, and
  // fInstrumentScaleFactor and the resolution carry the whole scaling; see PutChannelScaling. The
  // fields are arrays of 4-byte reals, so channel 3 lies 12 bytes after the field's start.
  for (int channel = 0; channel < abf::kMaxChannels; ++channel) {
    const auto slot = 4 * static_cast<std::size_t>(channel);
    header.PutF32(abf::fADCProgrammableGain + slot, 1.0f);
    header.PutF32(abf::fADCDisplayAmplification + slot, 1.0f);
    header.PutF32(abf::fSignalGain + slot, 1.0f);
  }
  header_ = header;
  return true;
}

// WriteHeader refuses to work after this until LoadAbfTemplate has run again.
void WriteAbf::ReleaseTemplate() { header_.reset(); }

bool WriteAbf::SizesValid() const {
  return record_.channelCount >= 1 && record_.channelCount <= abf::kMaxChannels && record_.pointsPerEpisode >= 1;
}

std::int64_t WriteAbf::EpisodeOffset(const AbfExportRecord& record, int episodeIndex) {
  // The cast comes first so that the whole product is worked out in 64 bits. With 2 channels and
  // 1000 points, episode 3 starts 12000 bytes after the header. An index equal to the episode
  // count gives the end of the data.
  return static_cast<std::int64_t>(abf::kHeaderBytes) +
         2 * static_cast<std::int64_t>(record.channelCount) * record.pointsPerEpisode * episodeIndex;
}

std::int64_t WriteAbf::SynchArrayOffset(const AbfExportRecord& record) {
  const std::int64_t dataEnd = EpisodeOffset(record, record.episodeCount);
  const auto block = static_cast<std::int64_t>(abf::kBlockBytes);
  // Rounds up to the next block border, because the header gives this position in whole blocks.
  // With blocks of 512 bytes an end at 6145 would move to 6656, while 6144 would stay.
  return (dataEnd + block - 1) / block * block;
}

void WriteAbf::PutTiming(AbfHeader& header) const {
  const int channels = record_.channelCount;
  header.PutI16(abf::nOperationMode, abf::kEpisodicStimulation);
  // Readers of 1.x files split the episodes by the synch array alone.
  header.PutI32(abf::lSynchArrayPtr, static_cast<std::int32_t>(SynchArrayOffset(record_) / abf::kBlockBytes));
  // The size counts entries, one per episode, not bytes.
  header.PutI32(abf::lSynchArraySize, record_.episodeCount);
  header.PutI16(abf::nADCNumChannels, static_cast<std::int16_t>(channels));
  // Slots past the last channel get -1, which also clears channels left in the header by an
  // earlier, wider export.
  for (int i = 0; i < abf::kMaxChannels; ++i) {
    header.PutI16(abf::nADCSamplingSeq + 2 * static_cast<std::size_t>(i),
                  static_cast<std::int16_t>(i < channels ? i : -1));
  }
  // The channels are sampled in turn, so the time between two stored samples is the channel's
  // interval divided by the channel count: 0.1 ms with 2 channels gives 50 microseconds.
  const auto multiplexedIntervalUs = static_cast<float>(record_.sampleIntervalS * 1e6 / channels);
  header.PutF32(abf::fADCSampleInterval, multiplexedIntervalUs);
  // Synch array times count multiplexed samples; in this unit they are also times in microseconds.
  header.PutF32(abf::fSynchTimeUnit, multiplexedIntervalUs);
  header.PutI32(abf::lNumSamplesPerEpisode, channels * record_.pointsPerEpisode);
  header.PutI32(abf::lEpisodesPerRun, record_.episodeCount);
  // WriteHeader has already refused a total above kMaxStoredSamples, so this one fits into 32
  // bits.
  header.PutI32(abf::lActualAcqLength, record_.episodeCount * channels * record_.pointsPerEpisode);
  header.PutI32(abf::lActualEpisodes, record_.episodeCount);
  header.PutF32(abf::fDACHoldingLevel, static_cast<float>(record_.holdingLevelV * 1000.0));
  header.PutI32(abf::lADCResolution, record_.resolution);
}

void WriteAbf::PutEpochs(AbfHeader& header) const {
  // Every epoch is switched off first; otherwise epochs of an earlier export with more of them
  // would stay active.
  for (int k = 0; k < abf::kMaxEpochs; ++k) {
    header.PutI16(abf::nEpochTypeOld + 2 * static_cast<std::size_t>(k), 0);
    header.PutI16(abf::nEpochType + 2 * static_cast<std::size_t>(k), 0);
  }
  const int epochs = std::clamp(record_.epochCount, 0, abf::kMaxEpochs);
  const double interval = record_.sampleIntervalS;
  for (int k = 0; k < epochs; ++k) {
    const auto two = 2 * static_cast<std::size_t>(k);
    const auto four = 4 * static_cast<std::size_t>(k);
    const double levelMv = record_.epochLevelsV[k] * 1000.0;
    const double incrementMv = record_.epochLevelIncrementsV[k] * 1000.0;
    // Durations are stored as numbers of sample intervals, not as times: 9 ms at 0.1 ms becomes 90
    // once TruncatedTo has removed the rounding error.
    const double duration = SampleIntervals(record_.epochDurationsS[k], interval);
    const double durationIncrement = SampleIntervals(record_.epochDurationIncrementsS[k], interval);
    header.PutI16(abf::nEpochTypeOld + two, abf::kEpochStep);
    header.PutF32(abf::fEpochInitLevelOld + four, static_cast<float>(levelMv));
    // The old fields hold less than the extended ones below: an increment of 2.5 mV is stored here
    // as 2 and there as 2.5, and a duration of 40000 intervals is stored here as 32767 and there
    // in full.
    header.PutF32(abf::fEpochLevelIncOld + four, static_cast<float>(TruncatedTo<std::int16_t>(incrementMv)));
    header.PutI16(abf::nEpochInitDurationOld + two, TruncatedTo<std::int16_t>(duration));
    header.PutI16(abf::nEpochDurationIncOld + two, TruncatedTo<std::int16_t>(durationIncrement));
    // Readers of 1.6 and later take the stimulus of DAC 0 from the extended fields.
    header.PutI16(abf::nEpochType + two, abf::kEpochStep);
    header.PutF32(abf::fEpochInitLevel + four, static_cast<float>(levelMv));
    header.PutF32(abf::fEpochLevelInc + four, static_cast<float>(incrementMv));
    header.PutI32(abf::lEpochInitDuration + four, TruncatedTo<std::int32_t>(duration));
    header.PutI32(abf::lEpochDurationInc + four, TruncatedTo<std::int32_t>(durationIncrement));
  }
  header.PutI16(abf::nActiveDACChannel, 0);
  header.PutI16(abf::nWaveformEnable, epochs > 0 ? 1 : 0);
  header.PutI16(abf::nWaveformSource, abf::kWaveformFromEpochs);
}

void WriteAbf::PutChannelScaling(AbfHeader& header) const {
  for (int i = 0; i < record_.channelCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    const int recorded = record_.recordedChannels[i];
    const double scale = record_.scaleFactors[i];
    // 32768 is the largest magnitude of a 16-bit sample, so the product is the channel's full
    // scale in its base unit.
    const UnitPrefix prefix = PrefixForFullScale(scale * 32768.0);
    std::string unit;
    if (prefix.letter != 0) unit += prefix.letter;
    unit += AbfHeader::BaseUnit(recorded);
    // Readers take names and units by the channel's place in the sampling sequence or by its number; the
    // two agree when the exported channel's own name and unit stand in its slot.
    header.PutText(abf::sADCChannelName + abf::kChannelNameBytes * slot, AbfHeader::ChannelName(recorded),
                   abf::kChannelNameBytes);
    header.PutText(abf::sADCUnits + abf::kUnitBytes * slot, unit, abf::kUnitBytes);
    // Readers divide a sample by the resolution and by this factor, so the resolution cancels out
    // and sample x scale / prefix remains. With a scale of 1e-12 the full scale is about 3.3e-8,
    // the prefix is n and 1e-9 / 1e-12 = 1000; a raw 500 then reads as 0.5 nA.
    header.PutF32(abf::fInstrumentScaleFactor + 4 * slot,
                  static_cast<float>(prefix.factor / scale / record_.resolution));
  }
}

bool WriteAbf::WriteHeader(std::FILE* file) {
  if (!header_) {
    host_.Alert("FATAL ERROR IN WriteAbf::WriteHeader: NOT initialized");
    return false;
  }
  if (record_.channelCount < 1) {
    host_.Alert("nchannels < 1 in WriteHeader");
    return false;
  }
  if (record_.channelCount > abf::kMaxChannels) {
    host_.Alert("nchannels > MAXCHANNELSINWRTEABF in WriteHeader");
    return false;
  }
  // Multiplied in 64 bits, so that an export that is too long shows up as a large count and not as
  // a wrapped 32-bit one.
  const std::int64_t samples =
      static_cast<std::int64_t>(record_.episodeCount) * record_.channelCount * record_.pointsPerEpisode;
  // Relies on the channel count checks above, which keep the end of this range inside the array.
  // The numbers checked here select the channel names and base units later.
  const bool channelsValid =
      std::all_of(record_.recordedChannels.begin(), record_.recordedChannels.begin() + record_.channelCount,
                  [](int channel) { return channel >= 0 && channel < abf::kMaxChannels; });
  if (record_.episodeCount < 0 || record_.pointsPerEpisode < 0 || samples > kMaxStoredSamples || !channelsValid) {
    host_.Alert(kTooLongMessage);
    return false;
  }
  // These calls change the kept header itself and not a copy, so values from one export are still
  // there at the next unless they are overwritten.
  PutTiming(*header_);
  PutEpochs(*header_);
  PutChannelScaling(*header_);
  if (!SeekTo(file, 0)) return false;
  BinaryWriter writer(file);
  writer.WriteBytes(header_->bytes().data(), header_->bytes().size());
  return writer.ok();
}

bool WriteAbf::WriteEpisode(std::FILE* file, int episodeIndex, std::span<const std::span<const std::int16_t>> channels,
                            int sampleCount) {
  // Sizes or indices that describe no episode count as nothing to do: the file stays untouched and
  // the result is true.
  if (!SizesValid() || sampleCount < 0 || episodeIndex < 0) return true;
  const auto width = static_cast<std::size_t>(record_.channelCount);
  const auto points = static_cast<std::size_t>(record_.pointsPerEpisode);
  // Samples beyond the episode's length are cut off, so they cannot run into the next episode.
  const std::size_t present = std::min(static_cast<std::size_t>(sampleCount), points);
  // Checked before the seek, so channels that are too short leave the file as it was.
  if (!ChannelsHold(channels, width, present)) return false;
  if (!SeekTo(file, EpisodeOffset(record_, episodeIndex))) return false;
  EpisodeStream stream(file);
  if (width == 1) {
    stream.Direct(channels[0].first(present));
  } else {
    stream.Rows(channels.first(width), 0, present);
  }
  // Fills the episode to its full length, which the offsets of later episodes depend on. With 2
  // channels and 800 of 1000 points present, 400 zeros follow.
  stream.Zeros((points - present) * width);
  return stream.Finish();
}

bool WriteAbf::WriteJoinedEpisode(std::FILE* file, int episodeIndex,
                                  std::span<const std::span<const std::span<const std::int16_t>>> pieces) {
  if (!SizesValid() || episodeIndex < 0) return true;
  const auto width = static_cast<std::size_t>(record_.channelCount);
  std::size_t remaining = static_cast<std::size_t>(record_.pointsPerEpisode);
  if (!SeekTo(file, EpisodeOffset(record_, episodeIndex))) return false;
  EpisodeStream stream(file);
  // Each piece holds one span per channel. The pieces follow one another without a gap until the
  // episode is full: three pieces of 400 points in an episode of 1000 give 400, 400 and 200.
  for (const auto& piece : pieces) {
    if (piece.size() < width) return false;
    // Channel 0 sets the length of the piece; the other channels must hold at least as many
    // samples.
    const std::size_t length = std::min(remaining, piece[0].size());
    // This check runs piece by piece, so earlier pieces may already be in the file when it returns
    // false.
    if (!ChannelsHold(piece, width, length)) return false;
    if (width == 1) {
      stream.Direct(piece[0].first(length));
    } else {
      stream.Rows(piece.first(width), 0, length);
    }
    remaining -= length;
  }
  stream.Zeros(remaining * width);
  return stream.Finish();
}

bool WriteAbf::WriteSynchArray(std::FILE* file) {
  if (!SizesValid() || record_.episodeCount < 0) return true;
  // Keeps the start times below within 32 bits.
  if (static_cast<std::int64_t>(record_.episodeCount) * record_.channelCount * record_.pointsPerEpisode >
      kMaxStoredSamples)
    return false;
  const std::int64_t dataEnd = EpisodeOffset(record_, record_.episodeCount);
  if (!SeekTo(file, dataEnd)) return false;
  BinaryWriter writer(file);
  // Zero bytes fill the gap between the last episode and the block border where the header says
  // the array begins; there are none when the data ends on a border.
  const std::vector<std::uint8_t> padding(static_cast<std::size_t>(SynchArrayOffset(record_) - dataEnd), 0);
  writer.WriteBytes(padding.data(), padding.size());
  const std::int32_t length = record_.channelCount * record_.pointsPerEpisode;
  for (std::int32_t episode = 0; episode < record_.episodeCount; ++episode) {
    // Each entry is a start and a length in samples of all channels together. With 2 channels and
    // 1000 points the entries are 0 and 2000, 2000 and 2000, 4000 and 2000.
    writer.WriteI32(episode * length);
    writer.WriteI32(length);
  }
  return writer.ok();
}
