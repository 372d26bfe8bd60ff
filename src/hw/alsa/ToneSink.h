#pragma once

#include <cstdint>
#include <span>

// Where the tone's blocks go: the sound device, or a capture in tests. Used by one thread at a time.
class ToneSink {
 public:
  virtual ~ToneSink() = default;

  // False when the device does not open.
  virtual bool Open() = 0;
  // Queues the samples, waiting while the device's queue is full; false when the device failed.
  virtual bool Write(std::span<const std::int16_t> samples) = 0;
  // Waits until everything queued has played.
  virtual void Drain() = 0;
  // Drops what is still queued and closes the device.
  virtual void Close() = 0;
};
