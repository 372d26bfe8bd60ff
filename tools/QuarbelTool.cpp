// quarbel-tool: the headless companion program.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleHost.h"
#include "ExampleFiles.h"
#include "ExampleModels.h"
#include "ExportCommand.h"
#include "FigureCommand.h"
#include "InfoCommand.h"
#include "ProgramFolder.h"
#include "RecoverCommand.h"
#include "RunCommand.h"
#include "SimulateCommand.h"
#include "ToolUsage.h"
#include "base/AtomicFileWriter.h"
#include "figure/FigureOptions.h"

namespace {

// The exit status for wrong arguments, distinct from the 1 of a command that was understood but
// failed.
constexpr int kUsageError = 2;

// The position does not matter: "info a.dat --help" prints the help and reads no file.
bool AsksForHelp(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

int UsageError(const std::string& command, const std::string& error) {
  std::fprintf(stderr, "quarbel-tool %s: %s\n", command.c_str(), error.c_str());
  PrintCommandUsage(command, stderr);
  return kUsageError;
}

// Where a command takes a file name, an option is a mistake, not a file.
std::optional<std::string> OptionAmong(const std::vector<std::string>& names) {
  // The first offender is named. A lone "-" is let through as a name, since only longer words
  // count as options.
  for (const std::string& name : names)
    if (name.size() > 1 && name[0] == '-') return "unknown option " + name;
  return std::nullopt;
}

// Decides in steps: general help and version, then whether the command exists, then its own help,
// and last its arguments. Each branch returns the exit status that main passes on.
int Run(const char* self, const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    // Help that was asked for is a result, on standard output with status 0; a call without
    // arguments is an error, on standard error with status 2.
    PrintUsage(arguments.empty() ? stderr : stdout);
    return arguments.empty() ? kUsageError : 0;
  }
  const std::string& command = arguments[0];
  if (command == "--version" || command == "-v") {
    std::printf("quarbel-tool %s\n", QUARBEL_VERSION);
    return 0;
  }
  if (!IsCommand(command)) {
    const bool option = command.size() > 1 && command[0] == '-';
    std::fprintf(stderr, "quarbel-tool: unknown %s \"%s\"\n", option ? "option" : "command", command.c_str());
    PrintUsage(stderr);
    return kUsageError;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // Comes before the parsing, so that the help also appears when the other arguments are wrong or
  // incomplete.
  if (AsksForHelp(rest)) {
    PrintCommandUsage(command, stdout);
    return 0;
  }
  if (command == "figure") {
    // Checked here as well, so that a mistake gets the usage without starting the figure program.
    std::string error;
    if (!ParseFigureOptions(rest, error)) return UsageError(command, error);
    return RunFigure(self, rest);
  }
  // Made only after the figure branch, which hands over to another program and needs no host; the
  // commands below share it.
  ConsoleHost host;
  if (command == "simulate") {
    std::string error;
    auto options = ParseSimulateOptions(rest, error);
    if (!options) return UsageError(command, error);
    TakeExampleFiles(*options, FindExampleFolder(self));
    return RunSimulate(*options, host);
  }
  if (command == "run") {
    std::string error;
    const auto options = ParseRunOptions(rest, error);
    if (!options) return UsageError(command, error);
    return RunCommandFile(*options, host);
  }
  if (command == "info") {
    std::string error;
    const auto options = ParseInfoOptions(rest, error);
    if (!options) return UsageError(command, error);
    return RunInfo(options->path, host, stdout, options->seriesNumber, options->salvage);
  }
  // Takes the bare arguments, because this command parses them and reports its usage errors
  // itself.
  if (command == "export") return RunExportCommand(rest, host);
  if (command == "recover") {
    // Only the first argument must be a file name here, as -o rightly follows it. With no
    // arguments an empty string is checked, which passes, and RunRecover then refuses the count.
    if (const auto option = OptionAmong({rest.empty() ? std::string() : rest[0]})) return UsageError(command, *option);
    return RunRecover(rest, host);
  }
  if (command == "make-examples") {
    if (const auto option = OptionAmong(rest)) return UsageError(command, *option);
    if (rest.size() != 1) return UsageError(command, "needs exactly one folder");
    std::string error;
    // The models are written only once the files have succeeded, so error holds the reason of the
    // step that failed.
    if (!WriteExampleFiles(rest[0], host, error) || !WriteExampleModels(rest[0], host, error)) {
      std::fprintf(stderr, "quarbel-tool make-examples: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  // Reached only by a name that IsCommand accepts but no branch above handles.
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  AtomicFileWriter::IgnoreFileSizeSignal();
  // An exception from any command ends here as a message and status 1; uncaught, it would abort
  // the program.
  try {
    return Run(argv[0], std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "quarbel-tool: %s\n", exception.what());
  } catch (...) {
    std::fprintf(stderr, "quarbel-tool: unexpected failure\n");
  }
  return 1;
}
