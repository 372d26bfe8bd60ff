/*
 * Estimates when the queued sound will have played and sleeps the writer once that lies more than
 * one ring ahead of now.
 */
#include "hw/alsa/PlaybackPacer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "hw/alsa/SineToneGenerator.h"

namespace {
constexpr double kLeadSeconds = static_cast<double>(SineToneGenerator::kRingBlocks) * SineToneGenerator::kBlockSamples /
                                SineToneGenerator::kSampleRate;
// Faster than any sound card's clock is off from the system's.
constexpr double kRateMargin = 1.005;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
}  // namespace

PlaybackPacer::PlaybackPacer() : PlaybackPacer(SteadySeconds, SleepSeconds) {}

PlaybackPacer::PlaybackPacer(Clock now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void PlaybackPacer::Restart() { queuedUntil_ = 0.0; }

void PlaybackPacer::Played(std::size_t frames) {
  // A queue that already ran out counts from now, so a pause earns no credit. Five blocks written
  // at once reach 5 * 23.1 = 115.5 ms; less the lead of 92.9 ms, the writer sleeps about 22.6 ms.
  const double now = now_();
  queuedUntil_ =
      std::max(queuedUntil_, now) + static_cast<double>(frames) / (SineToneGenerator::kSampleRate * kRateMargin);
  const double ahead = queuedUntil_ - now - kLeadSeconds;
  if (ahead > 0.0) sleep_(ahead);
}
