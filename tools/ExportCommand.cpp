/*
 * Exports series or sweeps of a data file from the command line. ParseExportOptions reads the
 * arguments and checks their combination, RunExportCommand loads the file and compares the series
 * and channel numbers with it, and the entry of kKinds supplies the writer to run. Numbers count
 * from 1 in the options and from 0 in the data, so 1 is subtracted on the way; 0 stands for every
 * series or for the whole series. The exit code is 0 on success, 1 for a failed export and 2 for
 * wrong arguments.
 */
#include "ExportCommand.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "OptionNames.h"
#include "ToolFiles.h"
#include "base/AtomicFileWriter.h"
#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/export/AbfSeriesExport.h"
#include "data/export/SampleExport.h"
#include "data/export/WriteAbf.h"
#include "settings/SettingsRecord.h"

namespace {

constexpr int kUsageError = 2;

// What an export kind's writer gets: the data file read whole and the settings the options made.
struct ExportJob {
  // The members are references to objects of RunExportCommand, so a job must not outlive that
  // call.
  const ExportOptions& options;
  HostPort& host;
  const DataFile& file;
  SettingsRecord& settings;
};

void Error(const std::string& text) { std::fprintf(stderr, "quarbel-tool export: %s\n", text.c_str()); }

// "/data/a.dat" gives "/data" and "a.dat" gives an empty string. "/a.dat" needs its own case,
// because cutting at position 0 would make the root look like no folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reports the success on standard output and returns the exit code 0, so that a writer can end
// with it.
int Exported(const ExportOptions& options) {
  const bool wholeSeries = options.sweepNumber == 0;
  std::printf("Exported %s %d of %s into %s\n", wholeSeries ? "series" : "sweep",
              wholeSeries ? options.seriesNumber : options.sweepNumber, options.dataPath.c_str(),
              options.outputPath.c_str());
  return 0;
}

int RunAbf(const ExportJob& job) {
  WriteAbf writer(job.host);
  if (!writer.LoadAbfTemplate(WriteAbf::kHeaderResource)) return 1;
  // The settings made from the options hold the gap-free choice, so no question is asked.
  AbfSeriesExport exporter(job.host, writer);
  const ExportOptions& options = job.options;
  // Series 0 is "--series all": no output path is passed, only the folder and name of the data
  // file from which the names are made.
  if (options.seriesNumber == 0) {
    if (!exporter.ExportAllSeriesAbf(&job.file, job.settings, FolderOf(options.dataPath), NameOf(options.dataPath)))
      return 1;
    std::printf("Exported %d series of %s\n", job.file.SeriesCount(), options.dataPath.c_str());
    return 0;
  }
  const bool wholeSeries = options.sweepNumber == 0;
  // For a whole series the sweep index passed is -1, and wholeSeries tells that no single sweep is
  // meant.
  if (!exporter.ExportSeriesAbfToPath(job.file, job.settings, wholeSeries, options.seriesNumber - 1,
                                      options.sweepNumber - 1, options.outputPath))
    return 1;
  return Exported(options);
}

// Kinds 0..7: the samples as the application's Export writes them, through a temporary file.
int RunSamples(const ExportJob& job) {
  const ExportOptions& options = job.options;
  // The number is at least 1 here: CheckCombination refuses 0 for kinds without everySeries, and
  // RunExportCommand has compared it with the series count.
  const QrSeries& series = *job.file.SeriesAt(options.seriesNumber - 1);
  const bool wholeSeries = options.sweepNumber == 0;
  // Each return before Commit leaves the output uncommitted, so a failed export does not replace
  // an existing file.
  AtomicFileWriter output(options.outputPath);
  if (!output.IsOpen()) {
    Error("cannot create " + options.outputPath + ": " + output.ErrorText());
    return 1;
  }
  switch (SampleExport::Write(job.settings.exportKind, series, job.settings, wholeSeries, options.sweepNumber - 1,
                              output.Stream())) {
    case SampleExport::Result::kWritten:
      break;
    // The sweep number is not compared with the data before this point, so a sweep that the series
    // lacks is first noticed here.
    case SampleExport::Result::kNoSweep:
      Error("series " + std::to_string(options.seriesNumber) + " of " + options.dataPath + " has " +
            std::to_string(series.SweepCount()) + " sweep(s), not " + std::to_string(options.sweepNumber));
      return 1;
    case SampleExport::Result::kWriteFailed:
      Error("could not write " + options.outputPath);
      return 1;
  }
  if (!output.Commit()) {
    Error("could not write " + options.outputPath + ": " + output.ErrorText());
    return 1;
  }
  return Exported(options);
}

// One row ties a name of --kind to the number kept in the settings and to its writer. A new kind
// needs only a row if one of the writers can handle its number.
struct ExportKind {
  const char* name;
  int settingsKind;  // the export kind of the settings (0..8)
  bool everySeries;  // "--series all" writes one file per series beside the data file
  int (*run)(const ExportJob& job);
};

// The kinds of the Export dialog by name, in its order.
constexpr ExportKind kKinds[] = {
    {"ascii-s-A", 0, false, RunSamples},
    {"ascii-ms-A", 1, false, RunSamples},
    {"ascii-ms-microA", 2, false, RunSamples},
    {"ascii-ms-pA", 3, false, RunSamples},
    {"binary-int16", 4, false, RunSamples},
    {"binary-double-A", 5, false, RunSamples},
    {"binary-double-microA", 6, false, RunSamples},
    {"binary-double-pA", 7, false, RunSamples},
    {"abf", 8, true, RunAbf},
};

// Returns a pointer into the constant table, or null. The comparison is exact, so "ABF" and an
// empty name find nothing.
const ExportKind* FindKind(const std::string& name) {
  for (const ExportKind& kind : kKinds)
    if (name == kind.name) return &kind;
  return nullptr;
}

std::string KindNames() {
  std::string names;
  for (const ExportKind& kind : kKinds) names += (names.empty() ? "" : ", ") + std::string(kind.name);
  return names;
}

// Reads a whole number from 1 to INT_MAX and leaves number untouched when it fails. "0" is refused
// because 0 has a meaning of its own in the options.
bool ParsePositive(const std::string& text, int& number) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // "12x" fails because reading stops at the x. A value too large for long sets errno, and one
  // that fits long but not int, such as 2147483648, fails the last comparison.
  if (errno != 0 || *end != '\0' || value < 1 || value > INT_MAX) return false;
  number = static_cast<int>(value);
  return true;
}

// One option and its value; false with the reason in error.
bool ApplyOption(const std::string& option, const std::string& value, ExportOptions& options, std::string& error) {
  if (option == "--kind") {
    options.kind = value;
  } else if (option == "--series") {
    if (value == "all") {
      // ParsePositive cannot give 0, so a typed number is never mistaken for "all".
      options.seriesNumber = 0;
    } else if (!ParsePositive(value, options.seriesNumber)) {
      error = "--series needs a series number from 1 on or \"all\", not \"" + value + "\"";
    }
  } else if (option == "--sweep") {
    if (!ParsePositive(value, options.sweepNumber))
      error = "--sweep needs a sweep number from 1 on, not \"" + value + "\"";
  } else if (option == "--channel") {
    if (!ParsePositive(value, options.channelNumber))
      error = "--channel needs a channel number from 1 on, not \"" + value + "\"";
  } else if (option == "--gap-free") {
    if (value == "one" || value == "many") {
      // Stays unset unless the option is given, which lets CheckCombination tell an explicit
      // "many" from no choice at all.
      options.gapFreeAsOneTrace = value == "one";
    } else {
      error = "--gap-free needs \"one\" (the sweeps joined into one trace) or \"many\", not \"" + value + "\"";
    }
  } else if (option == "-o" || option == "--output") {
    options.outputPath = value;
  } else {
    // ParseExportOptions filters the names first, so a new option has to be added both there and
    // here.
    error = "unknown option " + option;
  }
  // Success is read from error itself, so it must be empty on entry.
  return error.empty();
}

// Returns the reason for refusing the options, or an empty string when they fit together. The kind
// is looked up early because the later checks read its row.
std::string CheckCombination(const ExportOptions& options) {
  if (options.dataPath.empty()) return "needs a data file";
  const ExportKind* kind = FindKind(options.kind);
  if (kind == nullptr)
    return options.kind.empty() ? "--kind is required (" + KindNames() + ")"
                                : "unknown kind \"" + options.kind + "\"; the kinds are " + KindNames();
  // A negative number means that --series was not given.
  if (options.seriesNumber < 0) return "--series is required";
  // Only the ABF writer joins the sweeps of a gap-free series; the other kinds always write them as they are.
  if (options.gapFreeAsOneTrace.has_value() && kind->run != RunAbf)
    return "--gap-free is only used by kind abf; kind " + options.kind + " writes every sweep as it was recorded";
  // The files of an export of every series are named after the data file, so this branch ends
  // before an output path is demanded.
  if (options.seriesNumber == 0) {
    if (!kind->everySeries) return "--series all is not offered for kind " + options.kind;
    if (options.sweepNumber != 0) return "--sweep needs a single series";
    if (!options.outputPath.empty()) return "-o is not used with --series all: the files go beside the data file";
    return std::string();
  }
  if (options.outputPath.empty()) return "-o is required";
  // The result is passed on as the reason, so an empty one lets the export go ahead.
  return OutputReplacesInput(options.outputPath, {options.dataPath});
}

}  // namespace

void PrintExportUsage(std::FILE* out) {
  std::fprintf(out,
               "  quarbel-tool export FILE.dat --kind KIND --series N|all [--sweep M] [--all-channels]\n"
               "                      [--channel C] [--gap-free one|many] -o OUT\n"
               "      writes series N (or its sweep M) of a data file as the application's Export does; kinds:\n"
               "      %s. One channel (C, the first unless given) or all; kind abf writes a gap-free series\n"
               "      as many traces or as one (--gap-free). With --series all (abf) every series goes to\n"
               "      FILE-s<n>.abf beside FILE.dat\n",
               KindNames().c_str());
}

// Options and the data file may come in any order. A repeated option replaces the earlier value,
// while a second data file is an error.
std::optional<ExportOptions> ParseExportOptions(const std::vector<std::string>& arguments, std::string& error) {
  ExportOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--all-channels") {
      options.allChannels = true;
      continue;
    }
    // True when the argument does not begin with "-". A data file whose name does begin with it
    // has to be given with a folder, as in "./-a.dat".
    if (argument.rfind("-", 0) != 0) {
      if (!options.dataPath.empty()) {
        error = "unexpected argument " + argument;
        return std::nullopt;
      }
      options.dataPath = argument;
      continue;
    }
    if (!IsOneOf(argument, {"--kind", "--series", "--sweep", "--channel", "--gap-free", "-o", "--output"})) {
      error = "unknown option " + argument;
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) {
      error = "option " + argument + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like: in "--kind --series" the
    // kind becomes "--series", which CheckCombination then refuses as unknown.
    if (!ApplyOption(argument, arguments[++i], options, error)) return std::nullopt;
  }
  // Checked after the loop, since the rules depend on several options and not on their order.
  error = CheckCombination(options);
  if (!error.empty()) return std::nullopt;
  return options;
}

int RunExportCommand(const std::vector<std::string>& arguments, HostPort& host) {
  std::string error;
  const auto options = ParseExportOptions(arguments, error);
  if (!options) {
    Error(error);
    std::fprintf(stderr, "usage:\n");
    PrintExportUsage(stderr);
    return kUsageError;
  }
  DataFile file;
  int version = 0;
  switch (file.LoadFromPath(options->dataPath, version, host)) {
    case DataFile::LoadResult::kRead:
      break;
    case DataFile::LoadResult::kCouldNotOpen:
      Error("cannot open " + options->dataPath);
      return 1;
    case DataFile::LoadResult::kReadFailed:
      Error(options->dataPath + " is not a readable data file");
      return 1;
  }
  // Series 0 passes this check, so a file without series is not refused when every series is asked
  // for.
  if (options->seriesNumber > file.SeriesCount()) {
    Error(options->dataPath + " holds " + std::to_string(file.SeriesCount()) + " series, not " +
          std::to_string(options->seriesNumber));
    return 1;
  }
  // The application clamps its active channel into the series; a channel named here that the series lacks
  // would silently export another one.
  if (!options->allChannels) {
    const int first = options->seriesNumber == 0 ? 0 : options->seriesNumber - 1;
    // For every series the range is 0 to the count less 1; with no series last is -1 and the loop
    // does not run.
    const int last = options->seriesNumber == 0 ? file.SeriesCount() - 1 : first;
    for (int index = first; index <= last; ++index) {
      const int channels = file.SeriesAt(index)->NumberOfChannels;
      // With --channel 3, a series of two channels ends the command. Under --series all one such
      // series is enough, and this happens before any file is written.
      if (options->channelNumber > channels) {
        Error("series " + std::to_string(index + 1) + " of " + options->dataPath + " has " + std::to_string(channels) +
              " channel(s), not " + std::to_string(options->channelNumber));
        return 1;
      }
    }
  }
  SettingsRecord settings;
  // Not null, because CheckCombination has already refused unknown names.
  const ExportKind* kind = FindKind(options->kind);
  settings.exportKind = kind->settingsKind;
  settings.exportAllChannels = options->allChannels ? 1 : 0;
  settings.activeChannel = options->channelNumber - 1;
  // Without --gap-free the setting is 0, the same as for "many".
  settings.gapFreeExportAsOneTrace = options->gapFreeAsOneTrace.value_or(false) ? 1 : 0;
  return kind->run(ExportJob{*options, host, file, settings});
}
