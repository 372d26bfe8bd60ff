#pragma once

#include <cstddef>
#include <functional>

// Keeps a writer at most a ring of blocks ahead of real time for a device that accepts samples faster than it
// plays them (ALSA's null device takes everything at once). Its clock runs slightly fast, so a real device,
// whose own queue blocks the writer, always holds the writer back first and never runs dry because of it.
class PlaybackPacer {
 public:
  using Clock = std::function<double()>;      // seconds
  using Sleep = std::function<void(double)>;  // seconds

  PlaybackPacer();
  PlaybackPacer(Clock now, Sleep sleep);

  // A new stream: nothing queued.
  void Restart();
  // After frames were handed to the device; sleeps while more than the ring is ahead of real time.
  void Played(std::size_t frames);

 private:
  Clock now_;
  Sleep sleep_;
  double queuedUntil_ = 0.0;
};
