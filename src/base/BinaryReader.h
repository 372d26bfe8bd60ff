#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads little-endian fields one by one from a stdio stream. The first short or failed read sticks:
// later reads return zero values and ok() stays false. Remaining() tells how many bytes the stream
// can still deliver, so counts and lengths from a file can be checked before anything is allocated.
class BinaryReader {
 public:
  explicit BinaryReader(std::FILE* stream);

  std::int16_t ReadI16();
  std::uint16_t ReadU16();
  std::int32_t ReadI32();
  float ReadF32();
  double ReadF64();
  // An int32 length and that many bytes; a length below 1 gives the empty string. A length beyond
  // the bytes left, or beyond maxLength, fails the reader.
  std::string ReadString(std::size_t maxLength = 1u << 24);
  bool ReadBytes(void* data, std::size_t size);
  bool ReadI16Array(std::int16_t* values, std::size_t count);
  bool Skip(std::uint64_t size);

  std::uint64_t Remaining() const;
  bool AtEnd() const { return Remaining() == 0; }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  std::FILE* stream_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  bool ok_ = true;
};
