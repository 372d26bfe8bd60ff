/*
 * Sizes the buffers of one sweep and moves its record to and from a file. A record is a run of
 * fixed fields followed, channel by channel, by a block of 16-bit samples and, when leakFlag is
 * not 0, a leak block of the same length. WriteOnFile and ReadFromFile must go through the fields
 * in the same order, since nothing in the record marks where a field begins. The channel count is
 * not in the record either, so the caller sets numberOfChannels before reading.
 */
#include "data/Sweep.h"

#include <new>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TimeStamp.h"
#include "data/DataFileReadPlace.h"

namespace {

// Reads one block of count samples into buffer, checking the file can hold it before allocating.
bool ReadBlock(BinaryReader& reader, SampleBuffer& buffer, std::int32_t count, const char* allocationAlert,
               HostPort& host) {
  // The count is widened before the multiplication, so 2,000,000,000 points give 4,000,000,000
  // bytes instead of overflowing 32 bits. ReadFromFile has already refused negative counts, which
  // would turn into huge values here.
  const auto bytes = static_cast<std::uint64_t>(count) * sizeof(std::int16_t);
  if (bytes > reader.Remaining()) {
    reader.FailPastEnd(bytes);
    host.Alert("could not read data");
    return false;
  }
  // A block that the file does hold may still be too large for memory; the reader is then marked
  // as failed, since no read of its own has failed.
  try {
    buffer.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    reader.Fail();
    host.Alert(allocationAlert);
    return false;
  }
  if (!reader.ReadI16Array(buffer.data(), buffer.size())) {
    host.Alert("could not read data");
    return false;
  }
  return true;
}

}  // namespace

Sweep::Sweep(std::int32_t sampleWidth) : Sweep(sampleWidth, CurrentUtcTime()) {}

Sweep::Sweep(std::int32_t width, const SystemTime& stamp) : timeStamp(stamp), sampleWidth(width) {}

Sweep::~Sweep() = default;

std::int64_t Sweep::SweepBytes() const {
  // Widening the first factor makes the whole product 64-bit: 2 bytes x 4 channels x 10000 points
  // is 80000.
  return static_cast<std::int64_t>(sampleWidth) * numberOfChannels * numberOfPoints;
}

// Unused channels, and leak buffers without the leak flag, shrink to nothing. New elements are
// left uninitialised by SampleBuffer's allocator, so the caller has to fill them before they are
// read.
void Sweep::AllocateBuffers() {
  const auto points = static_cast<std::size_t>(numberOfPoints > 0 ? numberOfPoints : 0);
  for (int channel = 0; channel < kMaxChannels; ++channel) {
    const bool used = channel < numberOfChannels;
    data[channel].resize(used ? points : 0);
    leakData[channel].resize(used && leakFlag != 0 ? points : 0);
  }
}

bool Sweep::WriteOnFile(BinaryWriter& writer, int version, HostPort& host) const {
  return WriteOnFile(writer, version, host, numberOfChannels);
}

bool Sweep::WriteOnFile(BinaryWriter& writer, int version, HostPort& host, int channelCount) const {
  // Only versions 0 and 1 hold the gap-free flag and events in the sweep, ahead of the time stamp;
  // ReadFromFile tests the same limit.
  if (version < 2) {
    writer.WriteI32(gapFree);
    if (gapFree == 1) WriteGapFreeEvents(writer, {gapFreeEvents.get()});
  }
  WriteTimeStamp(writer, timeStamp);
  writer.WriteI32(sweepNumber);
  writer.WriteI32(sweepNumberCopy);
  writer.WriteI32(repetitions);
  writer.WriteI32(leakFlag);
  writer.WriteString(label);
  writer.WriteI32(numberOfPoints);
  writer.WriteI32(sampleWidth);
  writer.WriteF64(cmF);
  writer.WriteF64(conductanceS);
  writer.WriteF64(rsOhm);
  for (const double value : reservedDoubles) writer.WriteF64(value);
  writer.WriteI32(analysedPoints);
  writer.WriteI32(reservedInt);
  writer.WriteF64(temperatureC);
  for (const std::int32_t value : reservedInts) writer.WriteI32(value);

  // Samples are held as 16-bit values, so a block of another width cannot be written.
  const auto points = static_cast<std::size_t>(numberOfPoints > 0 ? numberOfPoints : 0);
  const bool widthMatches = points == 0 || sampleWidth == kSampleBytes;
  for (int channel = 0; channel < channelCount; ++channel) {
    // The index is tested first, so that data is not read past its last channel. The fields above
    // have already gone to the writer, so a false return leaves an incomplete record behind. With
    // 100 points and a channelCount of 2, a sweep that filled only channel 0 fails at channel 1.
    if (channel >= kMaxChannels || !widthMatches || data[channel].size() < points) {
      host.Alert(" data pointer not valid");
      return false;
    }
    writer.WriteI16Array(data[channel].data(), points);
    if (leakFlag != 0) {
      if (leakData[channel].size() < points) {
        host.Alert("P4 pointer not valid");
        return false;
      }
      writer.WriteI16Array(leakData[channel].data(), points);
    }
  }
  return writer.ok();
}

bool Sweep::ReadFromFile(BinaryReader& reader, int version, HostPort& host, DataFileReadPlace* place) {
  // A sweep object may be read into more than once; events from an earlier record must not
  // survive.
  gapFreeEvents.reset();
  gapFree = 0;
  if (version < 2) {
    gapFree = reader.ReadI32();
    if (reader.ok() && gapFree == 1) gapFreeEvents = ReadGapFreeEvents(reader);
  }
  timeStamp = ReadTimeStamp(reader);
  sweepNumber = reader.ReadI32();
  sweepNumberCopy = reader.ReadI32();
  repetitions = reader.ReadI32();
  leakFlag = reader.ReadI32();
  label = reader.ReadString();
  numberOfPoints = reader.ReadI32();
  if (!reader.ok()) return false;
  // The alert does not end the read: 0 points go on to empty blocks, while a negative count is
  // refused further down.
  if (numberOfPoints < 1) host.Alert("Data points < 1");
  sampleWidth = reader.ReadI32();
  cmF = reader.ReadF64();
  conductanceS = reader.ReadF64();
  rsOhm = reader.ReadF64();
  for (double& value : reservedDoubles) value = reader.ReadF64();
  analysedPoints = reader.ReadI32();
  reservedInt = reader.ReadI32();
  temperatureC = reader.ReadF64();
  for (std::int32_t& value : reservedInts) value = reader.ReadI32();
  if (!reader.ok()) return false;

  // Every channel is emptied, so those above numberOfChannels keep no samples of an earlier read.
  for (auto& buffer : data) buffer.clear();
  for (auto& buffer : leakData) buffer.clear();
  // A negative count, or samples of a width other than 16 bits, cannot be held.
  const bool holdable = numberOfPoints == 0 || (numberOfPoints > 0 && sampleWidth == kSampleBytes);
  if (!holdable || numberOfChannels > kMaxChannels) {
    host.Alert("could not allocate data while reading file");
    if (place != nullptr)
      place->Refuse("the sweep claims " + std::to_string(numberOfPoints) + " points of " + std::to_string(sampleWidth) +
                    " bytes");
    return false;
  }
  for (int channel = 0; channel < numberOfChannels; ++channel) {
    // The order is that of the file: a channel's leak block comes directly after its data, and is
    // read only if the data block succeeded.
    const bool read =
        ReadBlock(reader, data[channel], numberOfPoints, "could not allocate data while reading file", host) &&
        (leakFlag == 0 ||
         ReadBlock(reader, leakData[channel], numberOfPoints, "could not allocate P4pointer while reading file", host));
    if (read) continue;
    if (place != nullptr && reader.FailureKind() == BinaryReader::Failure::kRefused)
      place->Refuse("the sweep's " + std::to_string(numberOfPoints) + " points do not fit into memory");
    return false;
  }
  return true;
}
