#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A profile store kept in memory only: named string entries in sections and binary entries. The hosts
// without a profile file (the headless program, the tests) keep theirs here. Safe to share between threads.
class InMemoryProfile {
 public:
  std::string String(const std::string& section, const std::string& entry, const std::string& fallback) const;
  void WriteString(const std::string& section, const std::string& entry, const std::string& value);
  bool HasString(const std::string& section, const std::string& entry) const;
  std::vector<std::uint8_t> Binary(const std::string& section, const std::string& entry) const;
  void WriteBinary(const std::string& section, const std::string& entry, const std::vector<std::uint8_t>& value);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string>> strings_;
  std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> binaries_;
};
