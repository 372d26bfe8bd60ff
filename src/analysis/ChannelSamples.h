#pragma once

#include <cstddef>
#include <cstdint>

// The raw samples of one channel of a sweep, in either layout (a block per channel, or interleaved), negated as
// 16-bit numbers for the recording modes whose currents are drawn upside down.
struct ChannelSamples {
  const std::int16_t* first = nullptr;  // point 0 of the channel
  std::ptrdiff_t stride = 1;            // 1 for a block, the channel count when interleaved
  bool negated = false;

  static ChannelSamples Of(const std::int16_t* samples, int points, int channels, int channel, bool interleaved,
                           bool negated) {
    if (interleaved) return {samples + channel, channels, negated};
    return {samples + static_cast<std::ptrdiff_t>(channel) * points, 1, negated};
  }

  // Negation in 16 bits keeps -32768 as it is.
  std::int16_t operator[](long long point) const {
    const std::int16_t raw = first[point * stride];
    return negated ? static_cast<std::int16_t>(-raw) : raw;
  }
};
