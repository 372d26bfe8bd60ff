#pragma once

#include <array>
#include <cstring>
#include <string>

// Names and units of fixed width: copied up to the width, the rest zero; a text of the full width or
// longer fills the field without terminator.
template <std::size_t N>
void SetFixedText(std::array<char, N>& field, const std::string& text) {
  field.fill('\0');
  std::memcpy(field.data(), text.data(), text.size() < N ? text.size() : N);
}

// The text up to the first zero byte or the field's end.
template <std::size_t N>
std::string FixedText(const std::array<char, N>& field) {
  const void* zero = std::memchr(field.data(), '\0', N);
  const std::size_t length = zero == nullptr ? N : static_cast<const char*>(zero) - field.data();
  return std::string(field.data(), length);
}
