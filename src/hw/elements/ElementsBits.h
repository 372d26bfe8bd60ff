#pragma once

#include <cstdint>

// Single bits of a byte, numbered 0..7; a number outside that leaves the byte as it is and tests as 0.
class ElementsBits {
 public:
  static constexpr std::uint8_t Mask(int bit) { return bit >= 0 && bit < 8 ? static_cast<std::uint8_t>(1u << bit) : 0; }
  static constexpr std::uint8_t Set(std::uint8_t byte, int bit) { return static_cast<std::uint8_t>(byte | Mask(bit)); }
  static constexpr std::uint8_t Clear(std::uint8_t byte, int bit) {
    return static_cast<std::uint8_t>(byte & ~Mask(bit));
  }
  // The bit's weight (1 << bit) when it is set, else 0.
  static constexpr std::uint8_t Test(std::uint8_t byte, int bit) { return static_cast<std::uint8_t>(byte & Mask(bit)); }
};
