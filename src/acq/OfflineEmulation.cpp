/*
 * Imitates acquisition without hardware, paced by the host's monotonic clock. A sweep is written
 * to the output in full at its start, and ScanProgress only reports how much of it should have
 * arrived by now. Gap-free sampling is a ring: a timer tick produces noise for the time elapsed,
 * publishes lap and position in one atomic value, and ScanGapFreeProgress copies what lies between
 * its own position and that one. Starting, resizing, freeing and producing are serialised by
 * gapFreeLock_, while the reader takes no lock.
 */
#include "acq/OfflineEmulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#include "base/HostPort.h"

namespace {

// Lap and position share one 64-bit word so that the reader can never see a new position with an
// old lap. The position must fit in 32 bits.
constexpr std::uint64_t Pack(std::uint32_t lap, std::int64_t position) {
  return (std::uint64_t{lap} << 32) | static_cast<std::uint32_t>(position);
}
constexpr std::uint32_t LapOf(std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 32); }
constexpr std::int64_t PositionOf(std::uint64_t packed) { return static_cast<std::int64_t>(packed & 0xffffffffu); }

// Two's complement in 16 bits: -(-32768) stays -32768.
std::int16_t Negated(std::int16_t value) { return static_cast<std::int16_t>(-static_cast<std::int32_t>(value)); }

// Whole sample intervals in an elapsed time, kept far from the integer limits.
std::int64_t WholeIntervals(double elapsedS, double intervalS) {
  const double count = elapsedS / intervalS;
  // Covers a clock that has not advanced, and NaN from a zero time over a zero interval.
  if (!(count > 0.0)) return 0;
  constexpr double kLimit = 4.0e18;
  return count >= kLimit ? static_cast<std::int64_t>(kLimit) : static_cast<std::int64_t>(count);
}

}  // namespace

OfflineEmulation::OfflineEmulation(HostPort& host) : host_(host) {}

OfflineEmulation::~OfflineEmulation() {
  // The exchange lets only the call that finds the flag set kill the timer.
  if (gapFreeRunning_.exchange(false)) host_.KillTimer(kTimerId);
}

// Even channels repeat the stimulus and odd ones carry it inverted, so a stimulus of 100, 200 on
// two channels gives 100, -100, 200, -200. The output must hold channels * points samples; that is
// not checked here.
template <class Sample>
void OfflineEmulation::RecordStimulus(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                                      std::span<const Sample> stimulus) {
  sweepPoints_ = points;
  sweepDurationS_ = points * sampleIntervalS;
  sweepStartS_ = host_.MonotonicSeconds();
  std::int16_t* out = output.data();
  for (int i = 0; i < points; ++i) {
    // A 32-bit stimulus value keeps only its low 16 bits, so 70000 becomes 4464.
    const auto value = static_cast<std::int16_t>(stimulus[i]);
    const std::int16_t negated = Negated(value);
    for (int j = 0; j < channels; ++j) *out++ = (j % 2 == 0) ? value : negated;
  }
}

void OfflineEmulation::StartSweep(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                                  std::span<const std::int16_t> stimulus) {
  RecordStimulus(channels, points, sampleIntervalS, output, stimulus);
}

void OfflineEmulation::StartSweep(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                                  std::span<const std::int32_t> stimulus) {
  RecordStimulus(channels, points, sampleIntervalS, output, stimulus);
}

bool OfflineEmulation::ScanProgress(std::int32_t& pointsAvailable) {
  const double elapsedS = host_.MonotonicSeconds() - sweepStartS_;
  // A sweep of no duration (or a nonsensical one) has ended as soon as it started.
  if (!(sweepDurationS_ > 0.0) || elapsedS > sweepDurationS_) {
    pointsAvailable = sweepPoints_;
    return false;
  }
  // A sweep of 1000 points lasting 0.1 s reports 250 points after 0.025 s.
  const double count = elapsedS / sweepDurationS_ * sweepPoints_;
  pointsAvailable = (count > sweepPoints_ || count < 0.0) ? sweepPoints_ : static_cast<std::int32_t>(count);
  return true;
}

// Called with gapFreeLock_ held. The ring only grows here, and its old contents are dropped before
// the larger one is requested. After a failure there is no ring and the capacity is 0.
bool OfflineEmulation::AllocateRing(std::int64_t samples) {
  if (samples <= ringCapacity_) return true;
  ring_.reset();
  ringCapacity_ = 0;
  // A request above the maximum leaves the ring null and so shares the alert for a failed
  // allocation.
  if (samples <= kMaximumGapFreeSamples) ring_.reset(new (std::nothrow) std::int16_t[samples]);
  if (!ring_) {
    host_.Alert("COULD NOT ALLOCATE GAP FREE BUFFER: BETTER TO TERMINATE THE PROGRAM!!");
    return false;
  }
  ringCapacity_ = samples;
  return true;
}

bool OfflineEmulation::EnsureGapFreeBuffer(std::int64_t samples) {
  std::lock_guard lock(gapFreeLock_);
  // The reader copies from the ring without the lock, so it must not move under a running recording.
  if (gapFreeRunning_.load() && samples > ringCapacity_) return false;
  const bool grown = AllocateRing(samples);
  // The old ring is already gone, so the reader must be kept from using it.
  if (!grown) gapFreeConfigured_ = false;
  return grown;
}

void OfflineEmulation::FreeGapFreeBuffer() {
  if (gapFreeRunning_.exchange(false)) host_.KillTimer(kTimerId);
  // Waits for a tick still in progress before the ring is released. The reader takes no lock, so
  // it must not be copying at this time.
  std::lock_guard lock(gapFreeLock_);
  ring_.reset();
  ringCapacity_ = 0;
  gapFreeConfigured_ = false;
}

std::int64_t OfflineEmulation::GapFreeCapacity() const { return ringCapacity_; }

bool OfflineEmulation::StartGapFree(int channels, int bufferPoints, double sampleIntervalS) {
  if (gapFreeRunning_.exchange(false)) host_.KillTimer(kTimerId);
  {
    std::lock_guard lock(gapFreeLock_);
    gapFreeConfigured_ = false;
    // Widened before multiplying, so that channels times points cannot overflow an int.
    if (!AllocateRing(std::int64_t{channels} * bufferPoints)) return false;
    gapFreeChannels_ = channels;
    ringPoints_ = bufferPoints;
    gapFreeIntervalS_ = sampleIntervalS;
    lastTickS_ = host_.MonotonicSeconds();
    produced_.store(Pack(0, 0), std::memory_order_release);
    readLap_ = 0;
    readPosition_ = 0;
    gapFreeConfigured_ = true;
    // Set last, once ring, positions and clock are ready, because ticks do nothing until they see
    // it.
    gapFreeRunning_.store(true);
  }
  // Two sample intervals in whole milliseconds: 5 ms gives 10, and anything below 0.5 ms gives 0.
  // The period does not fix the number of points, since each tick counts them from elapsed time.
  const double periodMs = std::floor(2.0 * sampleIntervalS * 1000.0);
  const int period =
      periodMs >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(periodMs);
  host_.StartTimer(kTimerId, period, [this] { ProduceTick(); });
  return true;
}

void OfflineEmulation::StopGapFree() {
  if (!gapFreeRunning_.load()) return;
  host_.WriteLine("StopGapFreeScan offline");
  host_.KillTimer(kTimerId);
  // The ring and its configured flag stay, so points already produced can still be read after the
  // stop.
  gapFreeRunning_.store(false);
}

void OfflineEmulation::ProduceTick() {
  if (!gapFreeRunning_.load()) return;
  // A tick arriving while the previous one (or a start or stop) is still being handled is dropped.
  std::unique_lock lock(gapFreeLock_, std::try_to_lock);
  // The flag is tested again because a stop may have come before the lock was obtained. A dropped
  // tick leaves lastTickS_ alone, so the next one makes up its points.
  if (!lock.owns_lock() || !gapFreeRunning_.load()) return;

  const double now = host_.MonotonicSeconds();
  std::int64_t count = WholeIntervals(now - lastTickS_, gapFreeIntervalS_);
  lastTickS_ = now;

  const std::uint64_t packed = produced_.load(std::memory_order_relaxed);
  std::uint32_t lap = LapOf(packed);
  std::int64_t position = PositionOf(packed);
  const std::int64_t room = ringPoints_ - position;
  std::int64_t overflow = 0;
  // In a ring of 1000 at position 900, 250 new points become 100 up to the end and 150 from the
  // start, leaving the next lap at position 150. A tick that exactly fills the ring stays in its
  // lap at position 1000, and the wrap comes with the next point.
  if (count > room) {
    overflow = count - room;
    count = room;
  }
  // More than a whole ring behind: the ring was overwritten at least twice, which the lap count must show
  // so that the reader reports the loss instead of taking the last ring for the continuation.
  std::uint32_t laps = 1;
  if (overflow > ringPoints_) {
    host_.WriteLine("ERROR: BUFFER OVERFLOW");
    overflow = ringPoints_;
    laps = 2;
  }
  ProducePoints(position, count);
  position += count;
  if (overflow > 0) {
    ProducePoints(0, overflow);
    lap += laps;
    position = overflow;
  }
  // Published after the points are written; the release pairs with the reader's acquire, which
  // makes those samples visible to it.
  produced_.store(Pack(lap, position), std::memory_order_release);
}

void OfflineEmulation::ProducePoints(std::int64_t firstPoint, std::int64_t count) {
  const int channels = gapFreeChannels_;
  std::int16_t* point = ring_.get() + firstPoint * channels;
  for (std::int64_t i = 0; i < count; ++i) {
    const auto noise = static_cast<std::int16_t>(static_cast<std::int64_t>(host_.Random() * 16000.0) & 0xffff);
    const std::int16_t negated = Negated(noise);
    // Stored atomically because the reader may be copying the same samples when it has fallen
    // behind. Ordering comes from produced_, so relaxed is enough.
    for (int j = 0; j < channels; ++j)
      std::atomic_ref(*point++).store((j % 2 == 0) ? noise : negated, std::memory_order_relaxed);
  }
}

void OfflineEmulation::CopyPoints(std::int64_t firstPoint, std::int64_t count, std::int16_t* destination) const {
  std::int16_t* sample = ring_.get() + firstPoint * gapFreeChannels_;
  const std::int64_t samples = count * gapFreeChannels_;
  for (std::int64_t i = 0; i < samples; ++i)
    destination[i] = std::atomic_ref(sample[i]).load(std::memory_order_relaxed);
}

void OfflineEmulation::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  pointsDelivered = 0;
  if (!gapFreeConfigured_) return;
  const std::int64_t ringPoints = ringPoints_;
  // Never more than the destination holds; what does not fit stays in the ring for the next call.
  const std::int64_t room =
      std::min<std::int64_t>(ringPoints, static_cast<std::int64_t>(destination.size()) / gapFreeChannels_);
  const std::uint64_t packed = produced_.load(std::memory_order_acquire);
  const std::uint32_t lap = LapOf(packed);
  const std::int64_t writePosition = PositionOf(packed);
  // Unsigned subtraction stays right when the lap counter wraps: lap 0 after 4294967295 is still 1
  // ahead.
  const std::uint32_t lapsAhead = lap - readLap_;

  std::int64_t delivered = 0;
  if (lapsAhead > 1) {
    host_.WriteLine("DATA LOST");
    readLap_ = lap;
  } else if (lapsAhead == 1) {
    // The writer has passed the read position in the next lap, so the oldest unread points are
    // overwritten. Reading goes on from the same position in the new lap.
    if (writePosition > readPosition_) {
      host_.WriteLine("DATA LOST 2");
      readLap_ = lap;
    } else {
      // An ordinary wrap: reading at 900 of 1000 with the writer at 150 takes a tail of 100 and
      // then 150 from the start.
      const std::int64_t tail = ringPoints - readPosition_;
      if (tail > room) {
        CopyPoints(readPosition_, room, destination.data());
        // The lap is left unchanged, so the next call carries on with the rest of the tail.
        readPosition_ += room;
        pointsDelivered = static_cast<std::int32_t>(room);
        return;
      }
      CopyPoints(readPosition_, tail, destination.data());
      delivered = tail;
      readPosition_ = 0;
      readLap_ = lap;
    }
  }
  std::int64_t newPoints = writePosition - readPosition_;
  // Negative after skipped laps, while the writer is still behind the read position in its lap;
  // nothing more is copied and the position stays.
  if (newPoints < 0 || delivered + newPoints > ringPoints) {
    host_.WriteLine("ERROR: SAMPLING TOO FAST");
    pointsDelivered = static_cast<std::int32_t>(delivered);
    return;
  }
  newPoints = std::min(newPoints, room - delivered);
  // Positions and counts are in points, so the offset into the destination is multiplied by the
  // channel count.
  CopyPoints(readPosition_, newPoints, destination.data() + delivered * gapFreeChannels_);
  delivered += newPoints;
  readPosition_ += newPoints;
  readLap_ = lap;
  pointsDelivered = static_cast<std::int32_t>(delivered);
}
