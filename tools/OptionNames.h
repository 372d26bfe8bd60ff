#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

// Whether option is one of a command's options that take a value: an unknown one is named as such before its
// missing value is.
inline bool IsOneOf(const std::string& option, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), option) != names.end();
}
