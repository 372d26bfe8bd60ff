/*
 * Holds a list of distinct paths in memory and copies it from and to numbered profile entries. Add
 * and Remove change only the memory, so a change reaches the profile when Save runs.
 */
#include "data/document/RecentFileList.h"

#include <algorithm>

#include "base/HostPort.h"
#include "base/PathNames.h"

namespace {

std::string EntryName(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFileList::Load(HostPort& host) {
  files_.clear();
  for (int i = 0; i < kMaximumFiles; ++i) {
    std::string path = host.ProfileString(kSection, EntryName(i));
    if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end())
      files_.push_back(std::move(path));
  }
}

void RecentFileList::Save(HostPort& host) const {
  // Unused entries are written as empty text, so a shortened list leaves no old path for Load to
  // find.
  for (int i = 0; i < kMaximumFiles; ++i)
    host.WriteProfileString(kSection, EntryName(i), i < static_cast<int>(files_.size()) ? files_[i] : std::string());
}

void RecentFileList::Add(const std::string& named) {
  const std::string path = AbsolutePath(named);
  if (path.empty()) return;
  Remove(path);
  files_.insert(files_.begin(), path);
  if (files_.size() > kMaximumFiles) files_.resize(kMaximumFiles);
}

void RecentFileList::Remove(const std::string& path) { std::erase(files_, path); }
