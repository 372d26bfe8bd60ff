/*
 * Checks how the command line is turned into one action with a data file or an error text,
 * together with the usage and version texts. Arguments are read from left to right, and the first
 * help, version or faulty argument decides the result.
 */
#include "app/shell/ProgramArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = ProgramArguments::Action;

// One command line with everything expected from it. The data file is expected empty for each
// action but Start, even if a file name came first, as in "cell.dat --version".
struct ArgumentsCase {
  std::vector<std::string> arguments;
  Action action;
  std::string dataFile;
  std::string error;
};

}  // namespace

TEST(ProgramArguments, HelpVersionDataFileAndRefusals) {
  // Order matters in the mixed rows: "-h --bogus" gives help, while "-x --help" is an error.
  // Toolkit options work with one dash or two, and "-reverse" takes no value, so "-reverse=yes" is
  // unknown.
  const std::vector<ArgumentsCase> cases = {
      {{}, Action::Start, "", ""},
      {{"cell.dat"}, Action::Start, "cell.dat", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h", "--bogus"}, Action::Help, "", ""},
      {{"cell.dat", "--version"}, Action::Version, "", ""},
      {{"-v"}, Action::Version, "", ""},
      // The toolkit's options, with their values, are no data file.
      {{"-style", "fusion", "cell.dat"}, Action::Start, "cell.dat", ""},
      {{"--platform", "offscreen", "-reverse", "cell.dat"}, Action::Start, "cell.dat", ""},
      {{"-stylesheet=look.qss"}, Action::Start, "", ""},
      {{"-platform"}, Action::UsageError, "", "option -platform needs a value"},
      {{"--bogus"}, Action::UsageError, "", "unknown option --bogus"},
      {{"-reverse=yes"}, Action::UsageError, "", "unknown option -reverse=yes"},
      {{"-x", "--help"}, Action::UsageError, "", "unknown option -x"},
      {{"a.dat", "b.dat"}, Action::UsageError, "", "only one data file can be opened, not also \"b.dat\""},
      // After "--" a name beginning with "-" is a file; "-" alone is one too.
      {{"--", "-odd.dat"}, Action::Start, "-odd.dat", ""},
      {{"-"}, Action::Start, "-", ""},
  };
  for (const ArgumentsCase& c : cases) {
    const ProgramArguments parsed = ProgramArguments::Parse(c.arguments);
    const std::string shown = testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << shown;
    EXPECT_EQ(parsed.dataFile, c.dataFile) << shown;
    EXPECT_EQ(parsed.error, c.error) << shown;
  }
}

TEST(ProgramArguments, UsageNamesEveryOptionAndVersionLineTheProgram) {
  const std::string usage = ProgramArguments::Usage();
  // Finding the text at position 0 means that the usage begins with it.
  EXPECT_EQ(usage.rfind("usage: quarbel ", 0), 0u);
  for (const char* option : {"--help", "--version", "-platform", "quarbel-tool"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(ProgramArguments::VersionLine("0.1"), "quarbel 0.1\n");
}
