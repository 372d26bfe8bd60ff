/*
 * Holds the help texts of the commands and prints them. The table kCommands is the single source:
 * PrintUsage walks through all of it, while PrintCommandUsage and IsCommand look up one row
 * through Find. A command missing from the table is therefore unknown to all three.
 */
#include "ToolUsage.h"

#include <algorithm>
#include <array>

#include "ExportCommand.h"

namespace {

// One of text and print is set and the other is null; Print tests text first and calls print
// without a further check, so a row with neither would crash.
struct CommandUsage {
  const char* command;
  const char* text;  // null for a text made when it is printed, by print
  void (*print)(std::FILE* out);
};

// The text goes out through fputs, so a percent sign in it needs no doubling, unlike in the
// fprintf calls below.
void Print(const CommandUsage& usage, std::FILE* out) {
  if (usage.text != nullptr) {
    std::fputs(usage.text, out);
  } else {
    usage.print(out);
  }
}

// Each usage text ends with a line end, so the texts can be printed one after another. The
// defaults named here, such as -80 mV and the example file names, are plain words: a change of
// SimulateOptions or of the example names must be repeated by hand.
constexpr const char* kSimulateUsage =
    "  quarbel-tool simulate [--model FILE] [--stim FILE] [--sequence NAME] [--settings FILE]\n"
    "                        [--holding MV] [--timeout SECONDS] [--no-wait] -o OUT.dat\n"
    "      plays a sequence of the stimulus file (the first one unless named) as a pulsed series on\n"
    "      the simulated cell whose channels FILE describes (a model file \".mod\" or a model text),\n"
    "      and writes the recorded series to OUT.dat; the holding potential is -80 mV unless given.\n"
    "      A file not given is the example's (PotassiumChannel.mod, ExampleProtocols.stm,\n"
    "      SimulatedCell.set), and a bare file name not found here is looked for among the examples.\n"
    "      SIGINT, SIGTERM or the timeout break the series off: the sweeps recorded so far are\n"
    "      written, the status is 1. --no-wait plays the sweeps one after the other without the\n"
    "      protocol's sweep, repeat and link waits\n";

// The parser also takes --output for -o, which is not listed here.
constexpr const char* kRunUsage =
    "  quarbel-tool run FILE.cmd [--settings FILE] [--stim FILE] [--model FILE] [-o OUT.dat]\n"
    "                   [--answer TEXT]...\n"
    "      runs a command file as \"Read command file\" does, on the offline interface or, with a\n"
    "      model, on the simulated cell; writes the recorded series to OUT.dat; prompts take the\n"
    "      answers in order; exits 0 when the batch ends normally, 1 on an error or interruption\n";

constexpr const char* kInfoUsage =
    "  quarbel-tool info FILE.dat [--series N] [--salvage [-o OUT.dat]]\n"
    "      prints the series, sweeps and main header fields of a data file; with --series what the\n"
    "      application's Show Info and Show series info print about series N; with --salvage, of a\n"
    "      damaged file the series read completely before the damage (status 1 all the same), and\n"
    "      with -o writes them to OUT.dat\n";

constexpr const char* kRecoverUsage =
    "  quarbel-tool recover JOURNAL -o OUT.dat\n"
    "      writes the series a recording journal (\".NAME.dat.journal\") holds as a data file\n";

constexpr const char* kFigureUsage =
    "  quarbel-tool figure FILE.dat --series N [--sweep M] [--dpi D] [--size WxH] -o OUT.{png,pdf,svg}\n"
    "      draws series N (all its sweeps, or sweep M) as the main view shows it, with its caption;\n"
    "      PNG at D dots per inch (300 unless given), the view WxH screen pixels (800x600)\n";

constexpr const char* kMakeExamplesUsage =
    "  quarbel-tool make-examples FOLDER\n"
    "      writes the example stimulus file, settings file and models (text and \".mod\") into FOLDER\n";

// The order of the rows is the order in the printed usage. A new command needs its row and a
// higher count: too low a count does not compile, too high a count leaves rows with a null name
// for Find to compare.
constexpr std::array<CommandUsage, 7> kCommands = {{
    {"simulate", kSimulateUsage, nullptr},
    {"run", kRunUsage, nullptr},
    {"info", kInfoUsage, nullptr},
    {"recover", kRecoverUsage, nullptr},
    {"export", nullptr, PrintExportUsage},
    {"figure", kFigureUsage, nullptr},
    {"make-examples", kMakeExamplesUsage, nullptr},
}};

// Compares the whole name with case, so "Run" is not found. The pointer leads into the constant
// table and stays valid as long as the program runs; null means no such command.
const CommandUsage* Find(const std::string& command) {
  const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&command](const CommandUsage& usage) { return command == usage.command; });
  return found != kCommands.end() ? &*found : nullptr;
}

}  // namespace

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const CommandUsage& usage : kCommands) Print(usage, out);
  std::fprintf(out,
               "  quarbel-tool COMMAND --help\n"
               "      prints the usage of that command\n"
               "  quarbel-tool --help | --version\n"
               "      prints this usage, or the version\n");
}

// Prints nothing for an unknown command, not even the heading, so the caller can give its own
// message on false.
bool PrintCommandUsage(const std::string& command, std::FILE* out) {
  const CommandUsage* usage = Find(command);
  if (usage == nullptr) return false;
  std::fprintf(out, "usage:\n");
  Print(*usage, out);
  return true;
}

bool IsCommand(const std::string& command) { return Find(command) != nullptr; }
