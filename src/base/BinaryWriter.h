#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes little-endian fields one by one to a stdio stream. The first failure sticks:
// later writes do nothing and ok() stays false, so a caller checks once at the end.
class BinaryWriter {
 public:
  explicit BinaryWriter(std::FILE* stream) : stream_(stream) {}

  void WriteI16(std::int16_t value);
  void WriteU16(std::uint16_t value);
  void WriteI32(std::int32_t value);
  void WriteF32(float value);
  void WriteF64(double value);
  // An int32 length followed by that many bytes, no terminator.
  void WriteString(const std::string& text);
  void WriteBytes(const void* data, std::size_t size);
  // Samples as stored on disk (little-endian int16), in one call.
  void WriteI16Array(const std::int16_t* values, std::size_t count);
  // 8-byte reals as stored (little-endian IEEE 754), in one call.
  void WriteF64Array(const double* values, std::size_t count);

  bool ok() const { return ok_; }

 private:
  std::FILE* stream_;
  bool ok_ = true;
};
