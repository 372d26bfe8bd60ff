// quarbel-tool: the headless companion program.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ConsoleHost.h"
#include "ExampleFiles.h"
#include "ExampleModels.h"
#include "ExportCommand.h"
#include "FigureCommand.h"
#include "InfoCommand.h"
#include "RecoverCommand.h"
#include "RunCommand.h"
#include "SimulateCommand.h"
#include "base/AtomicFileWriter.h"

namespace {

constexpr int kUsageError = 2;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage:\n"
               "  quarbel-tool simulate --model FILE --stim FILE [--sequence NAME] [--settings FILE]\n"
               "                        [--holding MV] [--timeout SECONDS] [--no-wait] -o OUT.dat\n"
               "      plays a sequence of the stimulus file (the first one unless named) as a pulsed series on\n"
               "      the simulated cell whose channels FILE describes (a model file \".mod\" or a model text),\n"
               "      and writes the recorded series to OUT.dat; the holding potential is -80 mV unless given.\n"
               "      SIGINT, SIGTERM or the timeout break the series off: the sweeps recorded so far are\n"
               "      written, the status is 1. --no-wait plays the sweeps one after the other without the\n"
               "      protocol's sweep, repeat and link waits\n"
               "  quarbel-tool run FILE.cmd [--settings FILE] [--stim FILE] [--model FILE] [-o OUT.dat]\n"
               "                   [--answer TEXT]...\n"
               "      runs a command file as \"Read command file\" does, on the offline interface or, with a\n"
               "      model, on the simulated cell; writes the recorded series to OUT.dat; prompts take the\n"
               "      answers in order; exits 0 when the batch ends normally, 1 on an error or interruption\n"
               "  quarbel-tool info FILE.dat [--series N]\n"
               "      prints the series, sweeps and main header fields of a data file; with --series what the\n"
               "      application's Show Info and Show series info print about series N\n"
               "  quarbel-tool recover JOURNAL -o OUT.dat\n"
               "      writes the series a recording journal (\".NAME.dat.journal\") holds as a data file\n");
  PrintExportUsage(out);
  std::fprintf(out,
               "  quarbel-tool figure FILE.dat --series N [--sweep M] [--dpi D] [--size WxH] -o OUT.{png,pdf,svg}\n"
               "      draws series N (all its sweeps, or sweep M) as the main view shows it, with its caption;\n"
               "      PNG at D dots per inch (300 unless given), the view WxH screen pixels (800x600)\n"
               "  quarbel-tool make-examples FOLDER\n"
               "      writes the example stimulus file, settings file and models (text and \".mod\") into FOLDER\n");
}

int Run(const char* self, const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    PrintUsage(arguments.empty() ? stderr : stdout);
    return arguments.empty() ? kUsageError : 0;
  }
  const std::string& command = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "figure") return RunFigure(self, rest);
  ConsoleHost host;
  if (command == "simulate") {
    std::string error;
    const auto options = ParseSimulateOptions(rest, error);
    if (!options) {
      std::fprintf(stderr, "quarbel-tool simulate: %s\n", error.c_str());
      PrintUsage(stderr);
      return kUsageError;
    }
    return RunSimulate(*options, host);
  }
  if (command == "run") {
    std::string error;
    const auto options = ParseRunOptions(rest, error);
    if (!options) {
      std::fprintf(stderr, "quarbel-tool run: %s\n", error.c_str());
      PrintUsage(stderr);
      return kUsageError;
    }
    return RunCommandFile(*options, host);
  }
  if (command == "info") {
    int seriesNumber = 0;
    if (rest.size() == 3 && rest[1] == "--series") {
      char* end = nullptr;
      const long number = std::strtol(rest[2].c_str(), &end, 10);
      if (*end != '\0' || number < 1 || number > INT_MAX) {
        std::fprintf(stderr, "quarbel-tool info: --series needs a series number from 1 on, not \"%s\"\n",
                     rest[2].c_str());
        return kUsageError;
      }
      seriesNumber = static_cast<int>(number);
    } else if (rest.size() != 1) {
      std::fprintf(stderr, "quarbel-tool info: needs exactly one data file (and --series N)\n");
      return kUsageError;
    }
    return RunInfo(rest[0], host, stdout, seriesNumber);
  }
  if (command == "export") return RunExportCommand(rest, host);
  if (command == "recover") return RunRecover(rest, host);
  if (command == "make-examples") {
    if (rest.size() != 1) {
      std::fprintf(stderr, "quarbel-tool make-examples: needs exactly one folder\n");
      return kUsageError;
    }
    std::string error;
    if (!WriteExampleFiles(rest[0], host, error) || !WriteExampleModels(rest[0], host, error)) {
      std::fprintf(stderr, "quarbel-tool make-examples: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "quarbel-tool: unknown command \"%s\"\n", command.c_str());
  PrintUsage(stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  AtomicFileWriter::IgnoreFileSizeSignal();
  try {
    return Run(argv[0], std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "quarbel-tool: %s\n", exception.what());
  } catch (...) {
    std::fprintf(stderr, "quarbel-tool: unexpected failure\n");
  }
  return 1;
}
