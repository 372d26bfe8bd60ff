#pragma once

#include <string>
#include <vector>

class HostPort;

// The single-instance rule: unless the profile allows several processes, start-up fails when another
// process of this program runs. A process counts when the upper-cased end of its executable name is
// the program's name, so extra characters in front still count.
class InstanceCheck {
 public:
  static constexpr const char* kSection = "AllowMultipleInstancesSection";
  static constexpr const char* kEntry = "AllowMultipleInstancesItem";
  static constexpr const char* kProgramName = "QUARBEL";
  static constexpr const char* kRefusal = "Only one instance of Quarbel allowed! This can be changed in flags dialog.";

  static bool MultipleInstancesAllowed(HostPort& host);
  // The Flags dialog's choice: "YES" or "NO" in the profile.
  static void SetMultipleInstancesAllowed(HostPort& host, bool allowed);
  static bool NameMatches(const std::string& executableName);
  static int CountMatches(const std::vector<std::string>& executableNames);
  // The executable file names of all processes, read from a proc file system.
  static std::vector<std::string> RunningExecutableNames(const std::string& procRoot = "/proc");

  // The whole check; shows the refusal and returns false when start-up must end. The running
  // process is among the names, so a count above 1 means another instance.
  static bool StartAllowed(HostPort& host, const std::vector<std::string>& executableNames);
};
