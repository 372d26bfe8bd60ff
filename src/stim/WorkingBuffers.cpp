/*
 * Allocates and frees one set of sample buffers whose sizes all derive from a single byte count.
 * Ensure is the way in: it drops the old set, checks the new total against physical memory and
 * allocates the buffers all or none. GrowthBytes repeats the sizes of Ensure as a sum, so the two
 * must change together.
 */
#include "stim/WorkingBuffers.h"

#include <limits>

#include "base/SystemMemory.h"

bool WorkingBuffers::Buffer::Allocate(std::size_t size) {
  // calloc leaves untouched pages unmapped, so a large growth costs no more than what is used.
  memory.reset(static_cast<std::byte*>(std::calloc(size == 0 ? 1 : size, 1)));
  bytes = memory ? size : 0;
  return static_cast<bool>(memory);
}

void WorkingBuffers::Buffer::Release() {
  memory.reset();
  bytes = 0;
}

void WorkingBuffers::ReleaseAll() {
  for (ChannelBuffers& channel : channels_) {
    for (Buffer* buffer :
         {&channel.display, &channel.points, &channel.keptPoints, &channel.testAccumulator, &channel.leakAccumulator}) {
      buffer->Release();
    }
  }
  for (Buffer* buffer :
       {&recording_, &leakRecording_, &stimulusTemplate_, &leakTemplate_, &alternateLeakTemplate_, &scratch_}) {
    buffer->Release();
  }
}

namespace {
// Requests beyond this would overflow the size arithmetic of a growth.
constexpr std::uint64_t kLargestRequest = (std::numeric_limits<std::uint64_t>::max() - 1000) / 64;
}  // namespace

std::uint64_t WorkingBuffers::GrowthBytes(std::uint64_t bytes) {
  if (bytes > kLargestRequest) return std::numeric_limits<std::uint64_t>::max();
  // For 1000 bytes, b is 1010 and each point buffer holds 510 points; the four channels, two
  // recordings and four b-sized buffers then add up to 32360 bytes plus 4080 screen points.
  const std::uint64_t b = bytes + 10;
  const std::uint64_t points = (bytes / 2 + 10) * sizeof(ScreenPoint);
  const std::uint64_t perChannel = b + 2 * points + (bytes + b) + 2 * b;
  return kChannels * perChannel + 2 * (4 * bytes + 80) + 4 * b;
}

bool WorkingBuffers::GrowthFits(std::uint64_t bytes, std::uint64_t totalBytes) {
  return bytes <= kLargestRequest && (totalBytes == 0 || GrowthBytes(bytes) <= totalBytes);
}

bool WorkingBuffers::Ensure(std::size_t bytes) {
  if (capacity_ >= bytes) return true;
  // Freed first so that old and new buffers never occupy memory together; spans handed out before
  // are invalid from here on.
  ReleaseAll();
  capacity_ = 0;
  if (!GrowthFits(bytes, SystemMemory().totalBytes)) return false;

  const std::size_t b = bytes + 10;
  const std::size_t points = (bytes / 2 + 10) * sizeof(ScreenPoint);
  bool ok = true;
  for (ChannelBuffers& channel : channels_) {
    // The && chain stops at the first failed allocation, and the partial set is released below.
    ok = ok && channel.display.Allocate(b) && channel.points.Allocate(points) && channel.keptPoints.Allocate(points) &&
         channel.testAccumulator.Allocate(bytes + b) && channel.leakAccumulator.Allocate(2 * b);
  }
  ok = ok && recording_.Allocate(4 * bytes + 80) && leakRecording_.Allocate(4 * bytes + 80) &&
       stimulusTemplate_.Allocate(b) && leakTemplate_.Allocate(b) && alternateLeakTemplate_.Allocate(b) &&
       scratch_.Allocate(b);
  if (!ok) {
    ReleaseAll();
    return false;
  }
  capacity_ = bytes + 1;
  return true;
}
