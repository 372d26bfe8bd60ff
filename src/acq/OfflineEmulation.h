#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

class HostPort;

// Acquisition without hardware: a pulsed sweep that records its stimulus (negated on odd channels) and takes
// as long as the real one would, and a gap-free ring filled with noise by the periodic timer 504.
// The pulsed part belongs to the pulsed-series thread. Of the gap-free part, the producer runs as the timer's
// tick on the user-interface thread and the reader on the gap-free thread; they share only the ring and one
// atomic word with the producer's lap and position, so the reader never waits for the producer.
class OfflineEmulation {
 public:
  static constexpr int kTimerId = 504;
  // Larger requests are refused as a failed allocation rather than attempted.
  static constexpr std::int64_t kMaximumGapFreeSamples = std::int64_t{1} << 30;

  explicit OfflineEmulation(HostPort& host);
  ~OfflineEmulation();
  OfflineEmulation(const OfflineEmulation&) = delete;
  OfflineEmulation& operator=(const OfflineEmulation&) = delete;

  // The caller has checked output >= points * channels and stimulus >= points.
  // A 32-bit stimulus is kept in 16 bits.
  void StartSweep(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                  std::span<const std::int16_t> stimulus);
  void StartSweep(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                  std::span<const std::int32_t> stimulus);
  bool ScanProgress(std::int32_t& pointsAvailable);
  // No sweep: the polls answer ended with no points.
  void ClearSweep() {
    sweepPoints_ = 0;
    sweepDurationS_ = 0.0;
  }

  // Grows only; a failure shows the allocation alert and leaves no buffer. Refused while gap-free sampling runs.
  bool EnsureGapFreeBuffer(std::int64_t samples);
  void FreeGapFreeBuffer();
  std::int64_t GapFreeCapacity() const;

  // Restarts from an empty ring; false (nothing started) when the ring cannot be allocated.
  bool StartGapFree(int channels, int bufferPoints, double sampleIntervalS);
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered);
  // Sends "StopGapFreeScan offline" and ends the timer when the emulation runs.
  void StopGapFree();
  bool GapFreeRunning() const { return gapFreeRunning_.load(); }

 private:
  template <class Sample>
  void RecordStimulus(int channels, int points, double sampleIntervalS, std::span<std::int16_t> output,
                      std::span<const Sample> stimulus);
  void ProduceTick();
  void ProducePoints(std::int64_t firstPoint, std::int64_t count);
  void CopyPoints(std::int64_t firstPoint, std::int64_t count, std::int16_t* destination) const;
  bool AllocateRing(std::int64_t samples);

  HostPort& host_;

  // pulsed sweep
  std::int32_t sweepPoints_ = 0;
  double sweepDurationS_ = 0.0;
  double sweepStartS_ = 0.0;

  // gap-free ring; gapFreeLock_ serialises the tick with start, stop and buffer changes.
  std::mutex gapFreeLock_;
  std::unique_ptr<std::int16_t[]> ring_;
  std::int64_t ringCapacity_ = 0;
  std::atomic<bool> gapFreeRunning_{false};
  bool gapFreeConfigured_ = false;
  int gapFreeChannels_ = 1;
  std::int64_t ringPoints_ = 0;
  double gapFreeIntervalS_ = 0.0;
  double lastTickS_ = 0.0;
  // lap count in the high 32 bits, write position (points) in the low 32 bits
  std::atomic<std::uint64_t> produced_{0};
  // reader side, gap-free thread only
  std::uint32_t readLap_ = 0;
  std::int64_t readPosition_ = 0;
};
