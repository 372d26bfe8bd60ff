#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads little-endian fields one by one from a stdio stream. The first short or failed read sticks:
// later reads return zero values and ok() stays false. Remaining() tells how many bytes the stream
// can still deliver, so counts and lengths from a file can be checked before anything is allocated.
// Where and why the first failure happened is kept, so that it can be told to the user.
class BinaryReader {
 public:
  enum class Failure {
    kNone,
    kPastEnd,      // a field needed more bytes than the file has left
    kTextTooLong,  // a text longer than a text may be
    kRefused,      // the caller refused a value it read
    kReadError,    // the file layer failed
  };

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
  void Fail() { RecordFailure(Failure::kRefused, 0); }
  // A field of wanted bytes at the position does not fit into what the file has left.
  void FailPastEnd(std::uint64_t wanted) { RecordFailure(Failure::kPastEnd, wanted); }

  std::uint64_t Position() const { return position_; }
  std::uint64_t Size() const { return size_; }
  Failure FailureKind() const { return failure_; }
  // The position of the field that failed, and how many bytes it wanted.
  std::uint64_t FailedAt() const { return failedAt_; }
  std::uint64_t FailedWanting() const { return failedWanting_; }
  // The file layer's error number of a kReadError.
  int FailureErrno() const { return failureErrno_; }

 private:
  void RecordFailure(Failure failure, std::uint64_t wanted, int errorNumber = 0);

  std::FILE* stream_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  bool ok_ = true;
  Failure failure_ = Failure::kNone;
  std::uint64_t failedAt_ = 0;
  std::uint64_t failedWanting_ = 0;
  int failureErrno_ = 0;
};
