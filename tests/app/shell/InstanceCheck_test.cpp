/*
 * Checks how a second running instance is detected: executable names are gathered from a proc-like
 * directory, those ending in the program's name are counted, and the start is refused with an
 * alert when more than one matches. A profile entry can lift the refusal. The tests feed the name
 * lists and the directory tree by hand, so the outcome does not depend on what else runs on the
 * machine, except in the last test, which reads the real process list.
 */
#include "app/shell/InstanceCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "TempDir.h"

TEST(InstanceCheck, NameMatchesCompareTheUpperCasedEndOfTheName) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"quarbel", true},     {"QUARBEL", true}, {"QuArBeL", true}, {"oldquarbel", true},
      {"x-quarbel", true},   {"quarbe", false}, {"uarbel", false}, {"quarbel2", false},
      {"quarbel.sh", false}, {"", false},       {"bash", false},   {"quarbel-tool", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(InstanceCheck::NameMatches(name), expected) << name;
}

TEST(InstanceCheck, ASecondInstanceIsRefusedUnlessTheProfileSaysYes) {
  // Two names match here, "quarbel" and "myquarbel". The other list has one match, the starting
  // program itself, which is allowed without any report.
  const std::vector<std::string> two = {"bash", "quarbel", "Xvfb", "myquarbel"};
  const std::vector<std::string> one = {"bash", "quarbel", "quarbe"};
  {
    FakeHost host;
    EXPECT_TRUE(InstanceCheck::StartAllowed(host, one));
    EXPECT_TRUE(host.Reports().empty());
    EXPECT_FALSE(InstanceCheck::StartAllowed(host, two));
    EXPECT_EQ(host.Alerts(),
              std::vector<std::string>{"Only one instance of Quarbel allowed! This can be changed in flags dialog."});
  }
  for (const char* value : {"YES", "yes", "Yes"}) {
    FakeHost host;
    host.WriteProfileString("AllowMultipleInstancesSection", "AllowMultipleInstancesItem", value);
    EXPECT_TRUE(InstanceCheck::StartAllowed(host, two)) << value;
    EXPECT_TRUE(host.Reports().empty());
  }
  // The whole value must be "yes" in some casing; a value that merely begins with it does not
  // count.
  for (const char* value : {"NO", "", "y", "yes please"}) {
    FakeHost host;
    host.WriteProfileString("AllowMultipleInstancesSection", "AllowMultipleInstancesItem", value);
    EXPECT_FALSE(InstanceCheck::StartAllowed(host, two)) << value;
  }
}

TEST(InstanceCheck, ProcessNamesComeFromTheProcFileSystem) {
  TempDir proc;
  auto write = [&](const std::string& relative, const std::string& content) {
    const auto path = std::filesystem::path(proc.Path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  };
  // The explicit length keeps the NUL characters inside the string, where a plain literal would
  // end at the first one. The 34 characters are 20 for the path, 11 for the argument, two
  // separators and the literal's own terminator.
  write("12/cmdline", std::string("/opt/lab/bin/quarbel\0/data/a.dat\0", 34));
  write("12/comm", "quarbel\n");
  // With an empty command line the name comes from comm, without its newline and with its slash
  // kept.
  write("13/cmdline", "");
  write("13/comm", "kworker/0:1\n");
  write("self/comm", "ignored\n");
  write("cpuinfo", "not a process");
  std::filesystem::create_directories(std::filesystem::path(proc.Path()) / "14");  // ended meanwhile
  std::filesystem::create_directories(std::filesystem::path(proc.Path()) / "15");
  // The link's target need not exist; the last part of its path is the name.
  std::filesystem::create_symlink("/usr/local/bin/otherquarbel", std::filesystem::path(proc.Path()) / "15" / "exe");
  // A process that has ended but not been reaped yet is no running instance.
  write("16/comm", "quarbel\n");
  write("16/stat", "16 (quarbel) Z 1 16 16 0 -1 4228108 0 0 0 0");
  write("17/comm", "quarbel)\n");
  // The process name itself contains ") Z", so the state has to be read after the last closing
  // parenthesis. It is S here, and the process counts as running.
  write("17/stat", "17 (quarbel) Z) S 1 17 17 0 -1");

  auto names = InstanceCheck::RunningExecutableNames(proc.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kworker/0:1", "otherquarbel", "quarbel", "quarbel)"}));
  // "otherquarbel" and "quarbel" match; "quarbel)" ends in another character.
  EXPECT_EQ(InstanceCheck::CountMatches(names), 2);
}

TEST(InstanceCheck, TheRunningTestProcessIsAmongTheNames) {
  const auto names = InstanceCheck::RunningExecutableNames();
  // Renaming the test executable breaks this expectation.
  EXPECT_NE(std::find(names.begin(), names.end(), "app_shell_tests"), names.end());
  EXPECT_TRUE(InstanceCheck::RunningExecutableNames("/no/such/proc").empty());
}
