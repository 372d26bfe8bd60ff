#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/export/AbfHeaderLayout.h"

// The 8192 bytes of an ABF 1.8 header, read and written field by field in little-endian order.
class AbfHeader {
 public:
  using Bytes = std::array<std::uint8_t, abf::kHeaderBytes>;

  // All bytes zero.
  AbfHeader() = default;
  explicit AbfHeader(const Bytes& bytes) : bytes_(bytes) {}

  // The header every export starts from: an episodic file of 16-bit samples with the channel names, units,
  // filters and DAC settings of a two-channel patch-clamp set-up, everything else zero.
  static AbfHeader Template();
  // The template's name of a recorded channel ("Imemb", "Vm", "IN 2" ...) and the unit it measures in,
  // without prefix: "A" for channel 0, "V" for the others.
  static std::string ChannelName(int channel);
  static char BaseUnit(int channel) { return channel == 0 ? 'A' : 'V'; }

  void PutI16(std::size_t offset, std::int16_t value);
  void PutI32(std::size_t offset, std::int32_t value);
  void PutF32(std::size_t offset, float value);
  // The text in a field of width bytes, cut at the width and filled up with fill.
  void PutText(std::size_t offset, const std::string& text, std::size_t width, char fill = ' ');
  void Fill(std::size_t offset, std::size_t count, std::uint8_t value);

  std::int16_t I16(std::size_t offset) const;
  std::int32_t I32(std::size_t offset) const;
  float F32(std::size_t offset) const;
  std::string Text(std::size_t offset, std::size_t width) const;

  const Bytes& bytes() const { return bytes_; }

 private:
  void PutU32(std::size_t offset, std::uint32_t value);
  std::uint32_t U32(std::size_t offset) const;

  Bytes bytes_{};
};
