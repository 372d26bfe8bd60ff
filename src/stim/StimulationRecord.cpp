/*
 * Converts stimulation sequences to and from a flat binary record with no field tags, so the write
 * and read functions must keep the same fields in the same order. A record starts with its segment
 * count and the segments, followed by the sequence's own fields; a list is such records back to
 * back until the data ends. Reading has two stages: range questions on some sequence fields while
 * the record is read, then, for lists, a pass over the finished sequence that checks the values
 * its sweeps use. Failures travel upward as false, and the list reader keeps what it had gathered
 * before.
 */
#include "stim/StimulationRecord.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "base/RangeConfirmation.h"

namespace {
// A value just read is accepted when the read succeeded and the value is in range or confirmed.
template <typename Value>
bool Accepted(const BinaryReader& reader, const char* key, Value value, Value low, Value high, HostPort& host) {
  // The reader's state is tested first, so a failed read never leads to a question about a
  // meaningless value. Both bounds are inclusive, and a NaN fails both comparisons and therefore
  // goes to the question.
  return reader.ok() && ((low <= value && value <= high) || ConfirmOutOfRange(host, key, value));
}

// Bounds of the values a stimulus file's segments may hold without a question: levels and their changes in mV
// (or pA in current clamp), durations and their changes in ms, factors (a sine's frequency in Hz).
constexpr double kLevelLimit = 100000.0;
// 1e8 ms is 100000 s, a little under 28 hours.
constexpr double kDurationLimitMs = 1e8;
constexpr double kFactorLimit = 1e6;

// A value of a sequence played from a stimulus file: one that is not a number is refused with an alert; one
// beyond its bounds is put to the user as the record's own fields are. where names the segment.
bool Playable(const std::string& key, const std::string& where, double value, double limit, HostPort& host) {
  // NaN and the infinities are refused outright; the user is not offered the choice to accept
  // them.
  if (!std::isfinite(value)) {
    host.Alert("Parameter " + key + " " + where + " has the value " + FormatGeneral(value, 8) +
               ", which is no number: the sequence cannot be played and is not loaded");
    return false;
  }
  // The bound applies to the magnitude: with a limit of 100000, a level of -100000 passes silently
  // and -100001 is asked about.
  return std::fabs(value) <= limit || ConfirmOutOfRange(host, key + " " + where + " ", value);
}

// The values of a sequence read from a stimulus file that its sweeps use (a wave's duration and the level of a
// segment at holding are not used); false after an alert or a refused question.
bool SegmentValuesPlayable(const QrStimulation& stimulation, HostPort& host) {
  // The name is available here because the whole record has been read by now; in the record it
  // comes after the segments.
  const std::string sequence = "(sequence \"" + stimulation.name + "\")";
  if (!Playable("LeakSize", sequence, stimulation.leakSize, kFactorLimit, host) ||
      !Playable("LeakHolding", sequence, stimulation.leakHoldingMv, kLevelLimit, host))
    return false;
  // Counts from 0 and includes wave segments, so the number in a message is the segment's position
  // in the list.
  int index = 0;
  for (const QrStimSegment* segment = stimulation.segments.get(); segment != nullptr;
       segment = segment->Next(), ++index) {
    const std::string where = "(sequence \"" + stimulation.name + "\", segment " + std::to_string(index) + ")";
    if (segment->IsWave()) {
      // One question for the whole wave.
      double largest = 0.0;
      // Gathers the largest magnitude, so points 20, -150000 and 120000 lead to a single question,
      // about 150000.
      for (const double point : segment->wavePoints) {
        // Each point needs its own test, because std::max keeps its first argument when the second
        // is NaN and the bad point would vanish from the maximum. For such a point Playable alerts
        // and returns false.
        if (!std::isfinite(point)) return Playable("WavePoint", where, point, kLevelLimit, host);
        largest = std::max(largest, std::fabs(point));
      }
      if (!Playable("WavePoint", where, largest, kLevelLimit, host)) return false;
      continue;
    }
    // The chain stops at the first refusal, so no further questions follow a "No". For a sine,
    // vFactor is its amplitude and tFactor its frequency, so the messages name them that way; the
    // limits are the same for both kinds.
    if ((segment->atHolding == 0 && !Playable("SegmentVoltage", where, segment->voltageMv, kLevelLimit, host)) ||
        !Playable("SegmentDeltaV", where, segment->deltaVMv, kLevelLimit, host) ||
        !Playable(segment->IsSine() ? "SineAmplitude" : "SegmentVFactor", where, segment->vFactor, kLevelLimit, host) ||
        !Playable("SegmentDuration", where, segment->durationMs, kDurationLimitMs, host) ||
        !Playable("SegmentDeltaT", where, segment->deltaTMs, kDurationLimitMs, host) ||
        !Playable(segment->IsSine() ? "SineFrequency" : "SegmentTFactor", where, segment->tFactor, kFactorLimit, host))
      return false;
  }
  return true;
}
}  // namespace

bool WriteOnFile(const QrStimSegment& segment, BinaryWriter& writer, int version) {
  writer.WriteI32(segment.segmentClass);
  writer.WriteI32(segment.atHolding);
  writer.WriteF64(segment.voltageMv);
  writer.WriteF64(segment.durationMs);
  writer.WriteF64(segment.vFactor);
  writer.WriteF64(segment.deltaVMv);
  writer.WriteF64(segment.tFactor);
  writer.WriteF64(segment.deltaTMs);
  // The point count is written for every version, even when the points themselves are left out
  // below, so the fixed part of the record keeps its size.
  writer.WriteI32(segment.WavePointCount());
  for (std::int32_t value : segment.reserved) writer.WriteI32(value);
  if (version > 2) {
    for (double point : segment.wavePoints) writer.WriteF64(point);
  }
  return writer.ok();
}

bool ReadFromFile(QrStimSegment& segment, BinaryReader& reader, int version) {
  segment.segmentClass = reader.ReadI32();
  segment.atHolding = reader.ReadI32();
  segment.voltageMv = reader.ReadF64();
  segment.durationMs = reader.ReadF64();
  segment.vFactor = reader.ReadF64();
  segment.deltaVMv = reader.ReadF64();
  segment.tFactor = reader.ReadF64();
  segment.deltaTMs = reader.ReadF64();
  // Emptied before the count is known, so points from an earlier use of the segment survive
  // neither a record without points nor a failed read.
  segment.wavePoints.clear();
  segment.wavePoints.shrink_to_fit();
  const std::int32_t count = reader.ReadI32();
  for (std::int32_t& value : segment.reserved) value = reader.ReadI32();
  // The count must not be used before the fixed part is known to have been read completely.
  if (!reader.ok()) return false;
  // A zero or negative count leaves the wave empty, and for versions up to 2 a positive count is
  // ignored because no points follow it.
  if (version > 2 && count > 0) {
    // The product is formed in 64 bits since a 32-bit count times 8 can exceed 32 bits. Comparing
    // it with the remaining bytes before the resize keeps a damaged count from causing a huge
    // allocation: a count of 1000000 needs 8000000 bytes still to come.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(double);
    if (bytes > reader.Remaining()) {
      reader.FailPastEnd(bytes);
      return false;
    }
    segment.wavePoints.resize(static_cast<std::size_t>(count));
    for (double& point : segment.wavePoints) point = reader.ReadF64();
  }
  return reader.ok();
}

bool WriteOnFile(const QrStimulation& stimulation, BinaryWriter& writer, int version, HostPort& host) {
  // The reader has no end marker for the segments and relies on this count to know where the
  // sequence's fields begin.
  writer.WriteI32(stimulation.NumberOfSegments());
  for (const QrStimSegment* segment = stimulation.segments.get(); segment != nullptr; segment = segment->Next()) {
    if (!WriteOnFile(*segment, writer, version)) {
      host.Alert("Error writing list of segments in WriteOnFile");
      return false;
    }
  }
  writer.WriteString(stimulation.name);
  writer.WriteF64(stimulation.sampleIntervalMs);
  writer.WriteF64(stimulation.reservedTime);
  writer.WriteF64(stimulation.sweepIntervalS);
  writer.WriteI32(stimulation.numberOfSweeps);
  writer.WriteI32(stimulation.numberOfRepeats);
  writer.WriteF64(stimulation.repeatWaitS);
  writer.WriteString(stimulation.linkedSequence);
  writer.WriteF64(stimulation.linkWaitS);
  writer.WriteI32(stimulation.numberOfLeaks);
  writer.WriteF64(stimulation.leakSize);
  writer.WriteF64(stimulation.leakHoldingMv);
  writer.WriteI32(stimulation.leakAlternate);
  writer.WriteI32(stimulation.reservedInt16);
  writer.WriteF64(stimulation.leakDelayS);
  writer.WriteI32(stimulation.reservedInt18);
  writer.WriteI32(stimulation.relevantXSegment);
  writer.WriteI32(stimulation.relevantYSegment);
  writer.WriteI32(stimulation.writeEnable);
  writer.WriteI32(stimulation.reservedInt22);
  writer.WriteI32(stimulation.secondRelevantYSegment);
  for (std::int32_t value : stimulation.reservedInts24) writer.WriteI32(value);
  writer.WriteI32(stimulation.absoluteVoltages);
  for (std::int32_t value : stimulation.reservedInts28) writer.WriteI32(value);
  // Written member by member, 6 bytes an entry and 96 for all 16, so padding in the struct never
  // reaches the file.
  for (const QrStimulation::ChannelEntry& entry : stimulation.channelEntries) {
    writer.WriteI32(entry.number);
    writer.WriteBytes(&entry.first, 1);
    writer.WriteBytes(&entry.second, 1);
  }
  writer.WriteF64(stimulation.reservedDouble32);
  writer.WriteI32(stimulation.reservedInt33);
  writer.WriteI32(stimulation.useAlternativeOutput);
  writer.WriteI32(stimulation.waitBeforeFirstSweep);
  return writer.ok();
}

bool ReadFromFile(QrStimulation& stimulation, BinaryReader& reader, int version, HostPort& host) {
  const std::int32_t segmentCount = reader.ReadI32();
  if (!Accepted(reader, "NumberOfSegments", segmentCount, -1, 10000, host)) return false;

  // Segments are added one by one as their records are read, so a hostile count costs no more than the file holds.
  stimulation.segments.reset();
  QrStimSegment* last = nullptr;
  int segmentsRead = 0;
  while (segmentsRead < segmentCount) {
    // The segment is tied to the sequence being filled, so that object must stay at its address
    // while it owns the segments.
    auto segment = std::make_unique<QrStimSegment>(&stimulation);
    if (!ReadFromFile(*segment, reader, version)) break;
    last = ListAppendBehindLast(stimulation.segments, last, std::move(segment));
    ++segmentsRead;
  }
  // Reached with fewer segments than announced when a segment read failed; those already appended
  // stay in the sequence. A count of 0 is valid and gives a sequence without segments.
  if (segmentsRead != segmentCount) {
    host.Alert("ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile");
    return false;
  }

  stimulation.name = reader.ReadString();
  stimulation.sampleIntervalMs = reader.ReadF64();
  // Each of these checks also ends the read at once if the data ran out. An interval of exactly 0
  // passes without a question, as do 0 sweeps and 0 repeats below.
  if (!Accepted(reader, "SampleInterval", stimulation.sampleIntervalMs, 0.0, 100000.0, host)) return false;
  stimulation.reservedTime = reader.ReadF64();
  stimulation.sweepIntervalS = reader.ReadF64();
  stimulation.numberOfSweeps = reader.ReadI32();
  if (!Accepted(reader, "NumberSweeps", stimulation.numberOfSweeps, 0, 100000, host)) return false;
  stimulation.numberOfRepeats = reader.ReadI32();
  if (!Accepted(reader, "NumberRepeats", stimulation.numberOfRepeats, 0, 100000, host)) return false;
  stimulation.repeatWaitS = reader.ReadF64();
  if (!Accepted(reader, "RepeatWait", stimulation.repeatWaitS, 0.0, 10000.0, host)) return false;
  stimulation.linkedSequence = reader.ReadString();
  // From here to the end no value is put to the user; the closing ok() reports whether the reads
  // succeeded. Leak size and holding are checked later, when the record belongs to a list.
  stimulation.linkWaitS = reader.ReadF64();
  stimulation.numberOfLeaks = reader.ReadI32();
  stimulation.leakSize = reader.ReadF64();
  stimulation.leakHoldingMv = reader.ReadF64();
  stimulation.leakAlternate = reader.ReadI32();
  stimulation.reservedInt16 = reader.ReadI32();
  stimulation.leakDelayS = reader.ReadF64();
  stimulation.reservedInt18 = reader.ReadI32();
  stimulation.relevantXSegment = reader.ReadI32();
  stimulation.relevantYSegment = reader.ReadI32();
  stimulation.writeEnable = reader.ReadI32();
  stimulation.reservedInt22 = reader.ReadI32();
  stimulation.secondRelevantYSegment = reader.ReadI32();
  for (std::int32_t& value : stimulation.reservedInts24) value = reader.ReadI32();
  stimulation.absoluteVoltages = reader.ReadI32();
  for (std::int32_t& value : stimulation.reservedInts28) value = reader.ReadI32();
  for (QrStimulation::ChannelEntry& entry : stimulation.channelEntries) {
    entry.number = reader.ReadI32();
    reader.ReadBytes(&entry.first, 1);
    reader.ReadBytes(&entry.second, 1);
  }
  stimulation.reservedDouble32 = reader.ReadF64();
  stimulation.reservedInt33 = reader.ReadI32();
  stimulation.useAlternativeOutput = reader.ReadI32();
  stimulation.waitBeforeFirstSweep = reader.ReadI32();
  return reader.ok();
}

// A failed segment write raises two alerts, one from WriteOnFile and this one; a failure in the
// other fields raises just this one. Records written before the failure are not taken back.
bool WriteListOnFile(BinaryWriter& writer, const QrStimulation* list, int version, HostPort& host) {
  for (const QrStimulation* stimulation = list; stimulation != nullptr; stimulation = stimulation->Next()) {
    if (!WriteOnFile(*stimulation, writer, version, host)) {
      host.Alert("Could not write stim segment in procedure WriteListOnFile");
      return false;
    }
  }
  return true;
}

std::unique_ptr<QrStimulation> ReadListFromFile(BinaryReader& reader, int version, HostPort& host) {
  std::unique_ptr<QrStimulation> list;
  QrStimulation* last = nullptr;
  while (reader.ok() && !reader.AtEnd()) {
    auto stimulation = std::make_unique<QrStimulation>();
    // The value check runs after a complete read because it needs the name and leak fields behind
    // the segments. Either failure ends the loop, since records carry no length by which to find
    // the next one after a broken read. If the second of three records is refused, the list holds
    // just the first.
    if (!ReadFromFile(*stimulation, reader, version, host) || !SegmentValuesPlayable(*stimulation, host)) break;
    last = ListAppendBehindLast(list, last, std::move(stimulation));
  }
  return list;
}
