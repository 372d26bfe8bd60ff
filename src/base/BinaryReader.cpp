/*
 * Checks each request against the bytes left before it touches the stream, using a size measured
 * once in the constructor and a position counted here. Typed reads, strings and arrays all pass
 * through ReadBytes, which zeroes the destination on failure. Because the position is counted,
 * nothing else may move the stream between reads.
 */
#include "base/BinaryReader.h"

#include <cerrno>
#include <cstring>

BinaryReader::BinaryReader(std::FILE* stream) : stream_(stream) {
  if (stream_ == nullptr) {
    ok_ = false;
    return;
  }
  // Positions are absolute even when reading starts inside the file. If the stream cannot seek,
  // size_ stays 0 and the first non-empty read fails as past the end.
  const long start = std::ftell(stream_);
  if (start >= 0 && std::fseek(stream_, 0, SEEK_END) == 0) {
    const long end = std::ftell(stream_);
    if (end >= start) size_ = static_cast<std::uint64_t>(end);
    position_ = static_cast<std::uint64_t>(start);
    std::fseek(stream_, start, SEEK_SET);
  }
}

std::uint64_t BinaryReader::Remaining() const { return size_ > position_ ? size_ - position_ : 0; }

void BinaryReader::RecordFailure(Failure failure, std::uint64_t wanted, int errorNumber) {
  if (!ok_) return;
  ok_ = false;
  failure_ = failure;
  // position_ has not advanced yet, so this is the start of the failed field.
  failedAt_ = position_;
  failedWanting_ = wanted;
  failureErrno_ = errorNumber;
}

bool BinaryReader::ReadBytes(void* data, std::size_t size) {
  if (!ok_) {
    std::memset(data, 0, size);
    return false;
  }
  if (size == 0) return true;
  if (size > Remaining()) {
    std::memset(data, 0, size);
    FailPastEnd(size);
    return false;
  }
  if (std::fread(data, 1, size, stream_) != size) {
    std::memset(data, 0, size);
    // Without a stream error, a short read means the file ended before the measured size.
    RecordFailure(std::ferror(stream_) ? Failure::kReadError : Failure::kPastEnd, size, errno);
    return false;
  }
  position_ += size;
  return true;
}

bool BinaryReader::Skip(std::uint64_t size) {
  if (!ok_) return false;
  if (size > Remaining()) {
    FailPastEnd(size);
    return false;
  }
  if (std::fseek(stream_, static_cast<long>(position_ + size), SEEK_SET) != 0) {
    RecordFailure(Failure::kReadError, size, errno);
    return false;
  }
  position_ += size;
  return true;
}

template <typename T>
static T ReadValue(BinaryReader& reader) {
  T value{};
  reader.ReadBytes(&value, sizeof value);
  return value;
}

std::int16_t BinaryReader::ReadI16() { return ReadValue<std::int16_t>(*this); }
std::uint16_t BinaryReader::ReadU16() { return ReadValue<std::uint16_t>(*this); }
std::int32_t BinaryReader::ReadI32() { return ReadValue<std::int32_t>(*this); }
float BinaryReader::ReadF32() { return ReadValue<float>(*this); }
double BinaryReader::ReadF64() { return ReadValue<double>(*this); }

std::string BinaryReader::ReadString(std::size_t maxLength) {
  const std::int32_t length = ReadI32();
  // A length of 0 or less consumes just its own four bytes and leaves the reader ok.
  if (!ok_ || length < 1) return {};
  const auto size = static_cast<std::size_t>(length);
  // Tested before the bytes left, so a length breaking both limits is reported as kTextTooLong.
  if (size > maxLength) {
    RecordFailure(Failure::kTextTooLong, size);
    return {};
  }
  if (size > Remaining()) {
    FailPastEnd(size);
    return {};
  }
  std::string text(size, '\0');
  ReadBytes(text.data(), size);
  return ok_ ? text : std::string{};
}

bool BinaryReader::ReadI16Array(std::int16_t* values, std::size_t count) {
  return ReadBytes(values, count * sizeof(std::int16_t));
}
