/*
 * Runs a command file headlessly and saves what it recorded. ParseRunOptions turns the arguments
 * into RunOptions; RunCommandFile reads the model, settings and stimulation list, builds the rig,
 * picks the simulated cell or the offline interface, and starts the batch through a
 * HeadlessSession. RunToRest then drives the host's loop until the session is at rest, and
 * WriteRecording saves the rig's current file before the interface is closed. Rig and session hold
 * references to or callbacks into locals of RunCommandFile, so the order of its declarations is
 * also the order of lifetimes.
 */
#include "RunCommand.h"

#include <cstdio>
#include <memory>

#include "ConsoleHost.h"
#include "InterruptWatch.h"
#include "OptionNames.h"
#include "ToolFiles.h"
#include "acq/RecordingRig.h"
#include "app/control/CommandControl.h"
#include "app/control/CommandFile.h"
#include "app/control/HeadlessSession.h"
#include "app/mainview/MainViewCore.h"
#include "base/WindowMessageTable.h"
#include "data/DataFile.h"
#include "model/Formula.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "settings/SettingsSets.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/StimulusFile.h"

namespace {

// The main loop's own bound (about 30 years): a batch ends by itself, by a signal or when it could never go on.
constexpr double kLongestRunS = 1e9;

void Error(const std::string& text) { std::fprintf(stderr, "quarbel-tool run: %s\n", text.c_str()); }

// Null means that the given stimulus file yielded nothing and that the error has already been
// printed; the caller just ends with status 1.
std::unique_ptr<QrStimulation> StimulationList(const RunOptions& options, ConsoleHost& host) {
  if (options.stimulusPath.empty()) return MakeDefaultStimulationList();
  std::unique_ptr<QrStimulation> list = ReadStimulusFile(options.stimulusPath, host);
  if (!list) Error("no stimulation sequence could be read from " + options.stimulusPath);
  return list;
}

// The batch on the session until it has come to rest. false when it was interrupted, its simulation failed or it
// could never go on; the batch is then stopped and the recording broken off, as Alt+Q and Break do.
bool RunToRest(HeadlessSession& session, ConsoleHost& host, SimulatedCellBackend* simulatedCell) {
  // Lives until the function returns, so the wait after a stop request is watched too.
  const InterruptWatch interrupts;
  std::string why;
  host.RunUntil(
      [&] {
        // The first reason found is kept and the stop is requested once; later passes skip this
        // block and only wait for AtRest(), because acquisitions already started may still be
        // ending.
        if (why.empty()) {
          if (InterruptWatch::Signal() != 0) {
            why = std::string("interrupted by ") + InterruptWatch::Name(InterruptWatch::Signal());
          } else if (session.Control().Processor().SuspendedForever()) {
            why = "DONOTHING without a delay would wait for ever";
          } else if (simulatedCell != nullptr && simulatedCell->FailedSweeps() > 0) {
            why = "the simulation failed";
          }
          if (!why.empty()) {
            session.Control().StopBatchExecution();
            session.View().Commands().Break();
          }
        }
        return session.AtRest();
      },
      kLongestRunS);
  if (!why.empty()) Error(why);
  return why.empty();
}

// An empty recording is no error: without a file or a series a line on standard output says so and
// the status is 0. Only a failed save gives 1.
int WriteRecording(const RunOptions& options, RecordingRig& rig, ConsoleHost& host) {
  std::unique_ptr<DataFile>& file = rig.CurrentFile();
  if (!file || file->SeriesCount() == 0) {
    std::printf("No series was recorded; %s is not written\n", options.outputPath.c_str());
    return 0;
  }
  std::string error;
  if (file->SaveToPath(options.outputPath, host, error) != DataFile::SaveResult::kSaved) {
    Error("cannot write " + options.outputPath + (error.empty() ? std::string() : ": " + error));
    return 1;
  }
  std::printf("Recorded %d series into %s\n", file->SeriesCount(), options.outputPath.c_str());
  return 0;
}

}  // namespace

// The one argument without a dash is the command file, each option takes the argument after it,
// and the order is free: batch.cmd --answer yes --answer no -o out.dat gives the command file
// batch.cmd, the answers yes and no, and the output out.dat.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments, std::string& error) {
  RunOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument[0] != '-') {
      if (!options.commandFile.empty()) {
        error = "unexpected argument " + argument;
        return std::nullopt;
      }
      options.commandFile = argument;
      continue;
    }
    if (!IsOneOf(argument, {"--settings", "--stim", "--model", "-o", "--output", "--answer"})) {
      error = "unknown option " + argument;
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) {
      error = "option " + argument + " needs a value";
      return std::nullopt;
    }
    // Moving i past the value keeps the loop from reading it as an option. The value is taken
    // whatever it looks like, so --stim -o makes "-o" the stimulus path. A repeated option
    // overwrites the earlier value, while --answer adds to the list.
    const std::string& value = arguments[++i];
    if (argument == "--settings") {
      options.settingsPath = value;
    } else if (argument == "--stim") {
      options.stimulusPath = value;
    } else if (argument == "--model") {
      options.modelPath = value;
    } else if (argument == "-o" || argument == "--output") {
      options.outputPath = value;
    } else if (argument == "--answer") {
      options.answers.push_back(value);
    } else {
      error = "unknown option " + argument;
      return std::nullopt;
    }
  }
  if (options.commandFile.empty()) {
    error = "the command file is required";
    return std::nullopt;
  }
  if (!options.outputPath.empty()) {
    // Inputs that were not given arrive as empty strings, which OutputReplacesInput skips.
    error = OutputReplacesInput(options.outputPath,
                                {options.commandFile, options.settingsPath, options.stimulusPath, options.modelPath});
    if (!error.empty()) return std::nullopt;
  }
  return options;
}

int RunCommandFile(const RunOptions& options, ConsoleHost& host) {
  for (const std::string& answer : options.answers) host.AddAnswer(answer);
  Model model(host);
  MarkovSimulator simulator(model, host);  // outlives the rig, whose interface uses it until closed
  std::string error;
  if (!options.modelPath.empty() && !ReadModelFromPath(options.modelPath, model, error)) {
    Error(error);
    return 1;
  }
  SettingsSets settings(host);
  if (!options.settingsPath.empty() && !ReadSettingsFile(options.settingsPath, settings.Current(), host, error)) {
    Error(error);
    return 1;
  }
  settings.FillUndoRing();
  // The compiled formula is thrown away; compiling it here turns a leak function that does not
  // parse into an error before the batch starts. Without a model it is not checked.
  if (!options.modelPath.empty() && !Formula(settings.Current().modelLeakFunction).Compile(host)) {
    Error("the leak function \"" + settings.Current().modelLeakFunction + "\" of the settings does not parse");
    return 1;
  }
  std::unique_ptr<QrStimulation> list = StimulationList(options, host);
  if (!list) return 1;

  WindowMessageTable messages;
  host.SetMessageHandler([&messages](int id, std::intptr_t argument) { messages.Dispatch(id, argument); });
  RecordingRig rig(host, [&settings] { return &settings.Current(); });
  rig.Stimulation().list = std::move(list);
  SimulatedCellBackend* simulatedCell = nullptr;
  // Without a model simulatedCell stays null, which selects the offline interface below and turns
  // off the failed-sweep test in RunToRest.
  if (!options.modelPath.empty()) {
    SimulatedCellBackend::Register(host, rig.Interface(), simulator, rig.State(),
                                   [&settings] { return &settings.Current(); });
    simulatedCell = static_cast<SimulatedCellBackend*>(rig.Interface().Backend(InterfaceKind::MarkovModel));
  }
  const InterfaceKind kind = simulatedCell != nullptr ? InterfaceKind::MarkovModel : InterfaceKind::Offline;
  if (!rig.Interface().Initialize(static_cast<int>(kind))) {
    Error("the interface could not be initialised");
    return 1;
  }

  // The block ends the session before the recording is written and the interface closed; status
  // outlives it to collect failures of the wait, the batch and the save.
  int status = 0;
  {
    // Offline, the digital inputs are monitored as in the application (they mirror the outputs).
    HeadlessSession session(rig, settings, messages,
                            HeadlessSession::Options{kind == InterfaceKind::Offline, !options.outputPath.empty()},
                            [&host] { host.RunUntil([] { return true; }, 0.05); });
    session.Start();
    CommandFile file;
    // Loaded here only to name the exact problem; the control below is handed the path, not this
    // object, and answers just true or false.
    const CommandFile::Status read = CommandFile::Load(options.commandFile, file);
    if (read != CommandFile::Status::kRead) {
      Error(CommandFile::Problem(read, options.commandFile) +
            (read == CommandFile::Status::kCannotOpen ? ": " + options.commandFile : ""));
      return 1;
    }
    if (!session.Control().RunCommandFile(options.commandFile)) {
      Error("the command file " + options.commandFile + " was not run");
      return 1;
    }
    // The batch ends where it stops; the tool ends once the acquisitions it started have ended too.
    if (!RunToRest(session, host, simulatedCell)) status = 1;
    // Asked even when RunToRest returned true, since a batch stopped by one of its own commands
    // comes to rest without any of the reasons tested there.
    if (session.Control().Processor().ErrorStops() > 0) {
      Error("the batch was stopped by " + session.Control().Processor().LastStop());
      status = 1;
    }
  }
  // What was recorded before an error or an interruption is kept too; written before the interface is closed,
  // which waits for the simulation of the present sample to end.
  if (!options.outputPath.empty() && WriteRecording(options, rig, host) != 0) status = 1;
  rig.Interface().Close();
  return status;
}
