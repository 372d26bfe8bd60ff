/*
 * Funnels each write through WriteBytes, the one place where a failure is noticed and later output
 * suppressed.
 */
#include "base/BinaryWriter.h"

#include <bit>
#include <cstring>

// Values go out exactly as they lie in memory, so a big-endian build must stop here.
static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

void BinaryWriter::WriteBytes(const void* data, std::size_t size) {
  if (!ok_ || size == 0) return;
  // Success may only mean the bytes reached the stdio buffer; flush and close errors are left to
  // the stream's owner.
  if (std::fwrite(data, 1, size, stream_) != size) ok_ = false;
}

void BinaryWriter::WriteI16(std::int16_t value) { WriteBytes(&value, sizeof value); }
void BinaryWriter::WriteU16(std::uint16_t value) { WriteBytes(&value, sizeof value); }
void BinaryWriter::WriteI32(std::int32_t value) { WriteBytes(&value, sizeof value); }
void BinaryWriter::WriteF32(float value) { WriteBytes(&value, sizeof value); }
void BinaryWriter::WriteF64(double value) { WriteBytes(&value, sizeof value); }

void BinaryWriter::WriteString(const std::string& text) {
  // "abc" becomes 3 0 0 0 and three text bytes; an empty text is four zero bytes.
  WriteI32(static_cast<std::int32_t>(text.size()));
  WriteBytes(text.data(), text.size());
}

void BinaryWriter::WriteI16Array(const std::int16_t* values, std::size_t count) {
  WriteBytes(values, count * sizeof(std::int16_t));
}

void BinaryWriter::WriteF64Array(const double* values, std::size_t count) {
  WriteBytes(values, count * sizeof(double));
}
