#pragma once

#include <string>
#include <vector>

class HostPort;

// The most recently used data files, newest first, kept in the profile as "File1".."File9".
class RecentFileList {
 public:
  static constexpr int kMaximumFiles = 9;
  static constexpr const char* kSection = "Recent File List";

  void Load(HostPort& host);
  void Save(HostPort& host) const;
  // Puts the path first, made absolute; an earlier entry of the same path is dropped, the tenth falls off.
  void Add(const std::string& path);
  void Remove(const std::string& path);
  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<std::string> files_;
};
