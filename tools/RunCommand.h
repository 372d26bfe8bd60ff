#pragma once

#include <optional>
#include <string>
#include <vector>

class ConsoleHost;

// quarbel-tool run: a command file run by the application's command interpreter on the main view's and the front
// panel's cores, against the offline interface or, with a model, the simulated cell; the recorded series written to
// a data file at the end.
struct RunOptions {
  std::string commandFile;
  std::string settingsPath;          // empty: the default settings
  std::string stimulusPath;          // empty: the default stimulation list
  std::string modelPath;             // empty: the offline interface
  std::string outputPath;            // empty: nothing is written
  std::vector<std::string> answers;  // for the prompts, in order
};

// The options from the arguments after "run"; nothing, with the reason in error, when they are wrong.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments, std::string& error);

// 0 when the batch ended normally (and OUT.dat was written if asked for); 1 after an error, a command that stopped
// the batch, or an interruption by SIGINT or SIGTERM. What was recorded is written to OUT.dat in every case.
int RunCommandFile(const RunOptions& options, ConsoleHost& host);
