/*
 * Splits a chosen path into the data file's folder and name, keeps the folder in the profile, and
 * derives the next name of a numbered sequence by text operations alone.
 */
#include "data/document/DataFilePath.h"

#include "base/HostPort.h"
#include "base/PathNames.h"

namespace {

// Adds one to a text of decimal digits, however long it is.
std::string Increment(std::string digits) {
  // Carries from the right: "199" turns its two nines into zeros, raises the 1 and gives "200".
  for (auto position = digits.rbegin(); position != digits.rend(); ++position) {
    if (*position != '9') {
      ++*position;
      return digits;
    }
    *position = '0';
  }
  // Reached only when every digit was a nine, or there was none: "99" has become "00" and gives
  // "100".
  return "1" + digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void DataFilePath::ReadDirectoryFromProfile(HostPort& host) {
  directory_ = AbsolutePath(host.ProfileString(kProfileSection, kProfileEntry));
}

void DataFilePath::WriteDirectoryToProfile(HostPort& host) const {
  host.WriteProfileString(kProfileSection, kProfileEntry, directory_);
}

void DataFilePath::SetFromChosenPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    directory_.clear();
    fileName_ = path;
    return;
  }
  // For "/data.dat" the folder is empty, and FullPath puts the slash back.
  directory_ = slash == 0 ? std::string() : path.substr(0, slash);
  fileName_ = path.substr(slash + 1);
}

std::string DataFilePath::InitialPathFor(const std::string& proposedName) const {
  return directory_.empty() ? proposedName : directory_ + "/" + proposedName;
}

std::string DataFilePath::NextFileName(const std::string& name) {
  const auto separator = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  // A dot before the last separator belongs to a folder: "run.1/cell" has no extension.
  const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  std::string base = hasExtension ? name.substr(0, dot) : name;

  std::size_t numberStart = base.size();
  while (numberStart > 0 && IsDigit(base[numberStart - 1])) --numberStart;
  std::string number = base.substr(numberStart);
  base.resize(numberStart);
  if (number.empty()) return base + "-1" + extension;

  // Leading zeros belong to the base; a number of zeros only keeps its last zero.
  const std::size_t firstNonZero = number.find_first_not_of('0');
  // For "009" two zeros move to the base and 9 becomes 10; for "000" also two move, leaving a 0 to
  // count up.
  const std::size_t zeros = firstNonZero == std::string::npos ? number.size() - 1 : firstNonZero;
  base += number.substr(0, zeros);
  number.erase(0, zeros);
  return base + Increment(number) + extension;
}
