#include "base/InMemoryProfile.h"

std::string InMemoryProfile::String(const std::string& section, const std::string& entry,
                                    const std::string& fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = strings_.find(section);
  if (found == strings_.end()) return fallback;
  const auto value = found->second.find(entry);
  return value == found->second.end() ? fallback : value->second;
}

void InMemoryProfile::WriteString(const std::string& section, const std::string& entry, const std::string& value) {
  std::lock_guard lock(mutex_);
  strings_[section][entry] = value;
}

bool InMemoryProfile::HasString(const std::string& section, const std::string& entry) const {
  std::lock_guard lock(mutex_);
  const auto found = strings_.find(section);
  return found != strings_.end() && found->second.count(entry) != 0;
}

std::vector<std::uint8_t> InMemoryProfile::Binary(const std::string& section, const std::string& entry) const {
  std::lock_guard lock(mutex_);
  const auto found = binaries_.find(section);
  if (found == binaries_.end()) return {};
  const auto value = found->second.find(entry);
  return value == found->second.end() ? std::vector<std::uint8_t>{} : value->second;
}

void InMemoryProfile::WriteBinary(const std::string& section, const std::string& entry,
                                  const std::vector<std::uint8_t>& value) {
  std::lock_guard lock(mutex_);
  binaries_[section][entry] = value;
}
