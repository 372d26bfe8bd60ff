#include "app/shell/InstanceCheck.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/HostPort.h"
#include "base/TextCase.h"

namespace {

bool IsProcessFolderName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's file name: the target of "exe" where it can be read (not for other users'
// processes unless privileged), else argv[0] of "cmdline", else the kernel's short name in "comm".
std::string ExecutableName(const std::filesystem::path& folder) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink(folder / "exe", error);
  if (!error && !target.empty()) {
    std::string name = target.filename().string();
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
      name.resize(name.size() - deleted.size());
    return name;
  }
  std::ifstream cmdline(folder / "cmdline", std::ios::binary);
  std::string first;
  if (cmdline && std::getline(cmdline, first, '\0') && !first.empty()) return BaseName(first);
  std::ifstream comm(folder / "comm");
  std::string shortName;
  if (comm && std::getline(comm, shortName)) return shortName;
  return {};
}

// A process that has ended but whose parent has not collected it yet still has a folder and a name.
bool HasEnded(const std::filesystem::path& folder) {
  std::ifstream stat(folder / "stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return false;
  // The state follows the name in parentheses; the name itself may hold a ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

bool InstanceCheck::MultipleInstancesAllowed(HostPort& host) {
  return EqualsNoCase(host.ProfileString(kSection, kEntry), "YES");
}

void InstanceCheck::SetMultipleInstancesAllowed(HostPort& host, bool allowed) {
  host.WriteProfileString(kSection, kEntry, allowed ? "YES" : "NO");
}

bool InstanceCheck::NameMatches(const std::string& executableName) {
  const std::size_t length = std::strlen(kProgramName);
  if (executableName.size() < length) return false;
  return UpperCase(executableName.substr(executableName.size() - length)) == kProgramName;
}

int InstanceCheck::CountMatches(const std::vector<std::string>& executableNames) {
  int count = 0;
  for (const auto& name : executableNames)
    if (NameMatches(name)) ++count;
  return count;
}

std::vector<std::string> InstanceCheck::RunningExecutableNames(const std::string& procRoot) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(procRoot, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!IsProcessFolderName(entry->path().filename().string())) continue;
    if (HasEnded(entry->path())) continue;
    // A process may end while it is being looked at; it then simply has no name.
    std::string name = ExecutableName(entry->path());
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool InstanceCheck::StartAllowed(HostPort& host, const std::vector<std::string>& executableNames) {
  if (MultipleInstancesAllowed(host)) return true;
  if (CountMatches(executableNames) > 1) {
    host.Alert(kRefusal);
    return false;
  }
  return true;
}
