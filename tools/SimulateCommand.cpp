/*
 * Plays one stimulus sequence on the simulated cell and saves the recorded sweeps.
 * ParseSimulateOptions checks the arguments, TakeExampleFiles can fill in paths left empty, and
 * RunSimulate does the work: it reads model, stimulus and settings, wires them into a rig, starts
 * the series and lets WaitForTheSeries run the host's loop until the series has ended. Whatever
 * the ending, the sweeps recorded so far are saved first, then the interface is closed, and only
 * then is the outcome reported. ReadTextLines stands apart and serves the reading of model texts.
 */
#include "SimulateCommand.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "ConsoleHost.h"
#include "ExampleFiles.h"
#include "InterruptWatch.h"
#include "OptionNames.h"
#include "ProgramFolder.h"
#include "ToolFiles.h"
#include "acq/RecordingRig.h"
#include "analysis/OnlineAnalysis.h"
#include "base/NumberFormat.h"
#include "data/DataFile.h"
#include "model/Formula.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelFileCommands.h"
#include "settings/SettingsRecord.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"

namespace {

// A model text of the largest model (100 states, every transition, 100 variables and functions) stays far
// below this.
constexpr std::streamoff kMaxModelTextBytes = 16 * 1024 * 1024;
// The main loop's own bound (about 30 years): a run ends with its series, its timeout or a signal.
constexpr double kLongestRunS = 1e9;
// The longest pause between two looks at a sweep's progress without waits: a look costs far less than the
// host's wake-up from a pause this short.
constexpr std::chrono::microseconds kNoWaitPause{50};
// Holding potentials beyond this are no sensible command for the simulated cell.
constexpr double kMaxHoldingMv = 1000.0;

void Error(const std::string& text) { std::fprintf(stderr, "quarbel-tool simulate: %s\n", text.c_str()); }

// The whole text must be one finite number within the limit: "-65.5" and "1000" pass, "-65mV" and
// "1000.5" do not. errno is cleared first because strtod sets it on a range error but never resets
// it. "inf" and "nan" are numbers to strtod, hence the test for a finite value. On failure
// holdingMv keeps its old value.
bool ParseHolding(const std::string& text, double& holdingMv) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxHoldingMv)
    return false;
  holdingMv = value;
  return true;
}

// Works as ParseHolding does, but needs a value above 0, because 0 in the options already means no
// timeout. "2.5" passes; "0", "-1" and "5s" are refused. Text without any number leaves end at its
// first character, so the test of *end catches it.
bool ParseTimeout(const std::string& text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value) || !(value > 0.0)) return false;
  seconds = value;
  return true;
}

// Quoted and separated by commas for the error message: sequences A and B give "A", "B".
std::string SequenceNames(const QrStimulation* list) {
  std::string names;
  for (const QrStimulation* sequence = list; sequence != nullptr; sequence = sequence->Next())
    names += (names.empty() ? "\"" : ", \"") + sequence->name + "\"";
  return names;
}

// Clears the waits of the whole list, not just of the chosen sequence, since a series can go on
// into linked sequences. Only the list in memory changes, and it has to happen before the series
// starts.
void DropWaits(QrStimulation* list) {
  for (QrStimulation* sequence = list; sequence != nullptr; sequence = sequence->Next()) {
    sequence->sweepIntervalS = 0.0;
    sequence->repeatWaitS = 0.0;
    sequence->linkWaitS = 0.0;
  }
}

// Completed also serves as "nothing has gone wrong yet" while the series runs. A sweep given up by
// the simulated cell need not show here, so RunSimulate asks the backend for failed sweeps as
// well.
enum class SeriesEnding { Completed, Failed, Interrupted, TimedOut };

// Counts over all series of the file: two series of 3 and 5 sweeps give 8.
int SweepsIn(const DataFile& file) {
  int sweeps = 0;
  for (int i = 0; i < file.SeriesCount(); ++i) sweeps += file.SeriesAt(i)->SweepCount();
  return sweeps;
}

// Runs the main thread's loop until the series has ended. A box during the series means something went wrong
// (a template that cannot be built, a failed preparation of the model), and SIGINT, SIGTERM or the end of
// timeoutS (0: none) break the series off as the Break command does; a sweep the simulated cell gave up ends
// the series by itself, after its alert.
SeriesEnding WaitForTheSeries(PulsedSeriesControl& control, ConsoleHost& host, int boxesBefore, double timeoutS) {
  const InterruptWatch interrupts;
  // Without a timeout the deadline is infinite, so the comparison in the loop never becomes true.
  const double deadline = timeoutS > 0.0 ? host.MonotonicSeconds() + timeoutS : HUGE_VAL;
  SeriesEnding ending = SeriesEnding::Completed;
  host.RunUntil(
      [&] {
        // Only the first cause is recorded and the break requested once. Boxes are tested first,
        // so a failure wins over a signal or a timeout seen in the same pass.
        if (ending == SeriesEnding::Completed) {
          if (host.BoxCount() > boxesBefore) {
            ending = SeriesEnding::Failed;
          } else if (InterruptWatch::Signal() != 0) {
            ending = SeriesEnding::Interrupted;
          } else if (host.MonotonicSeconds() >= deadline) {
            ending = SeriesEnding::TimedOut;
          }
          if (ending != SeriesEnding::Completed) {
            if (ending != SeriesEnding::Failed) host.WriteLine("Break");
            control.RequestBreak();
          }
        }
        // RequestBreak only asks for the end; the loop goes on until Reap() reports that the
        // series is over, so the caller does not save the file while sweeps are still coming in.
        return control.Reap();
      },
      kLongestRunS);
  return ending;
}

}  // namespace

// Opened in binary mode, so CR LF arrives unchanged and the CR is taken off by hand: "a\r\nb"
// gives the lines a and b, and a final line end adds no empty line. The size is checked before
// lines is touched, so a file refused for its size leaves the caller's lines as they were.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  input.seekg(0, std::ios::end);
  const std::streamoff size = input.tellg();
  if (size < 0) {
    error = "cannot read " + path;
    return false;
  }
  // A file of exactly 16777216 bytes is still read.
  if (size > kMaxModelTextBytes) {
    error = path + " is too large for a model text";
    return false;
  }
  input.seekg(0, std::ios::beg);
  lines.clear();
  std::string line;
  while (std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // The loop ends with eof and fail set on a normal end too; only bad() tells a read error from
  // that.
  if (input.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

std::optional<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& arguments, std::string& error) {
  SimulateOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Handled before the others because it is the one option without a value.
    if (option == "--no-wait") {
      options.noWait = true;
      continue;
    }
    if (option.rfind("-", 0) == 0 && !IsOneOf(option, {"--model", "--stim", "--sequence", "--settings", "-o",
                                                       "--output", "--timeout", "--holding"})) {
      error = "unknown option " + option;
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) {
      error = option.rfind("-", 0) == 0 ? "option " + option + " needs a value" : "unexpected argument " + option;
      return std::nullopt;
    }
    // The value is taken even when it begins with a dash, which --holding -65 depends on.
    const std::string& value = arguments[++i];
    if (option == "--model") {
      options.modelPath = value;
    } else if (option == "--stim") {
      options.stimulusPath = value;
    } else if (option == "--sequence") {
      options.sequenceName = value;
    } else if (option == "--settings") {
      options.settingsPath = value;
    } else if (option == "-o" || option == "--output") {
      options.outputPath = value;
    } else if (option == "--timeout") {
      if (!ParseTimeout(value, options.timeoutS)) {
        error = "--timeout needs a number of seconds above 0, not \"" + value + "\"";
        return std::nullopt;
      }
    } else if (option == "--holding") {
      if (!ParseHolding(value, options.holdingMv)) {
        error = "--holding needs a potential in mV between -1000 and 1000, not \"" + value + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
  }
  // Only the output is demanded here. Model and stimulus may still be empty, since
  // TakeExampleFiles can supply them; RunSimulate checks them again.
  if (options.outputPath.empty()) {
    error = "-o is required";
    return std::nullopt;
  }
  error = OutputReplacesInput(options.outputPath, {options.modelPath, options.stimulusPath, options.settingsPath});
  if (!error.empty()) return std::nullopt;
  return options;
}

void TakeExampleFiles(SimulateOptions& options, const std::optional<std::filesystem::path>& examples) {
  if (!examples) return;
  std::string taken;
  // An empty path becomes the example's, whether or not that file exists; a given one goes through
  // InExampleFolderIfThere. Only paths that changed are added to the printed list, by file name
  // alone.
  const auto take = [&](std::string& path, const char* example) {
    const std::string given = path;
    path = given.empty() ? (*examples / example).string() : InExampleFolderIfThere(given, examples);
    if (path != given) taken += (taken.empty() ? "" : ", ") + std::filesystem::path(path).filename().string();
  };
  take(options.modelPath, ModelFileCommands::kExampleModel);
  take(options.stimulusPath, kExampleProtocolsFile);
  take(options.settingsPath, kExampleSettingsFile);
  if (!taken.empty()) std::printf("Example files from %s: %s\n", examples->c_str(), taken.c_str());
}

int RunSimulate(const SimulateOptions& options, ConsoleHost& host) {
  // Ends with 2, unlike the errors further down, which end with 1. The settings file is not asked
  // for, as the default record serves without one.
  if (options.modelPath.empty() || options.stimulusPath.empty()) {
    Error("--model and --stim are needed: the example files were not found beside the program");
    return 2;
  }
  Model model(host);
  std::string readError;
  if (!ReadModelFromPath(options.modelPath, model, readError)) {
    Error(readError);
    return 1;
  }

  std::unique_ptr<QrStimulation> list = ReadStimulusFile(options.stimulusPath, host);
  if (!list) {
    Error("no stimulation sequence could be read from " + options.stimulusPath);
    return 1;
  }
  // A plain pointer into the list. It stays valid when the list is moved into the rig below,
  // because the move hands over ownership and leaves the items where they are.
  QrStimulation* sequence = list.get();
  if (!options.sequenceName.empty()) {
    const int index = FindByName(list.get(), options.sequenceName);
    if (index < 0) {
      Error("no sequence \"" + options.sequenceName + "\" in " + options.stimulusPath + "; it has " +
            SequenceNames(list.get()));
      return 1;
    }
    sequence = ListItemAt(list, index);
  }
  if (options.noWait) {
    DropWaits(list.get());
    host.LimitPauses(kNoWaitPause);
  }
  if (sequence->writeEnable == 0) {
    Error("sequence \"" + sequence->name + "\" has write enable off, so nothing of it would be stored");
    return 1;
  }

  SettingsRecord settings;
  if (!options.settingsPath.empty() && !ReadSettingsFile(options.settingsPath, settings, host, readError)) {
    Error(readError);
    return 1;
  }
  // Recording into a data file is the point of the command.
  settings.storeOnFile = 1;
  // Compiled only as a check, so that a leak function that does not parse is reported before the
  // series starts.
  if (!Formula(settings.modelLeakFunction).Compile(host)) {
    Error("the leak function \"" + settings.modelLeakFunction + "\" of the settings does not parse");
    return 1;
  }

  MarkovSimulator simulator(model, host);  // outlives the rig, whose interface uses it until closed
  // Every sweep is analysed as the application analyses it, its summary line printed with the others.
  OnlineAnalysis analysis(host, [&settings] { return &settings; });
  // Declared after the model, settings, simulator and analysis it refers to, so it is destroyed
  // before them.
  RecordingRig rig(host, [&settings] { return &settings; });
  rig.Frame().SetHoldingSource([holdingMv = options.holdingMv] { return holdingMv; });
  rig.Frame().SetSweepAnalysis(
      [&analysis](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
  rig.Stimulation().list = std::move(list);
  // The backend has to be registered before it can be fetched and initialised; the pointer is kept
  // to ask for failed sweeps once the series has ended.
  SimulatedCellBackend::Register(host, rig.Interface(), simulator, rig.State(), [&settings] { return &settings; });
  auto* backend = static_cast<SimulatedCellBackend*>(rig.Interface().Backend(InterfaceKind::MarkovModel));
  if (!rig.Interface().Initialize(static_cast<int>(InterfaceKind::MarkovModel)) || backend == nullptr) {
    Error("the simulated cell could not be initialised");
    return 1;
  }

  // Counted after the files are read and the interface is set up, so boxes from those steps do not
  // count as a failure of the series, while one shown by StartSeries does.
  const int boxesBefore = host.BoxCount();
  if (!rig.Pulsed().StartSeries(sequence)) {
    Error("the pulsed series could not be started");
    return 1;
  }
  const SeriesEnding ending = WaitForTheSeries(rig.Pulsed(), host, boxesBefore, options.timeoutS);
  // A failed sweep counts as failure even when the series was also interrupted or timed out, and
  // is reported in place of either.
  const bool failed = ending == SeriesEnding::Failed || backend->FailedSweeps() > 0;

  // Written before the interface is closed, which waits for the simulation of the present sample to end.
  std::unique_ptr<DataFile>& currentFile = rig.CurrentFile();
  const int sweeps = currentFile ? SweepsIn(*currentFile) : 0;
  std::string error;
  std::string written;
  // The result of the save becomes a clause for the error messages below, so a broken-off series
  // tells in one line why it ended and what was kept. Only when the series itself completed is a
  // failed save an error of its own.
  if (sweeps > 0) {
    const DataFile::SaveResult saved = currentFile->SaveToPath(options.outputPath, host, error);
    written =
        saved == DataFile::SaveResult::kSaved
            ? "; the " + std::to_string(sweeps) + " sweep(s) recorded before were written to " + options.outputPath
            : "; the " + std::to_string(sweeps) + " sweep(s) recorded could not be written to " + options.outputPath +
                  (error.empty() ? std::string() : ": " + error);
    if (saved != DataFile::SaveResult::kSaved && !failed && ending == SeriesEnding::Completed) {
      Error("cannot write " + options.outputPath + (error.empty() ? std::string() : ": " + error));
      return 1;
    }
  } else {
    written = "; no sweep had been recorded, nothing was written";
  }
  rig.Interface().Close();

  // The texts of the boxes shown since the start give the reason; the fixed sentence stands in
  // when there was none.
  if (failed) {
    const std::string reasons = host.BoxesAfter(boxesBefore);
    Error("the simulation of sequence \"" + sequence->name + "\" failed: " +
          (reasons.empty() ? "the simulated cell stopped before the sweep was complete" : reasons) + written);
    return 1;
  }
  if (ending == SeriesEnding::Interrupted) {
    Error(std::string("interrupted by ") + InterruptWatch::Name(InterruptWatch::Signal()) + written);
    return 1;
  }
  if (ending == SeriesEnding::TimedOut) {
    Error("stopped after the --timeout of " + FormatPlain(options.timeoutS, 6) + " s" + written);
    return 1;
  }
  // A series that completed without a stored sweep is an error here, whereas the run command
  // accepts an empty recording.
  const QrSeries* recorded = currentFile ? currentFile->SeriesAt(0) : nullptr;
  if (recorded == nullptr || recorded->SweepCount() == 0) {
    Error("no sweep of sequence \"" + sequence->name + "\" was recorded");
    return 1;
  }
  std::printf("Recorded %d sweep(s) of sequence \"%s\" into %s\n", recorded->SweepCount(), sequence->name.c_str(),
              options.outputPath.c_str());
  return 0;
}
