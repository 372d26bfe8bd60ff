#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ConsoleHost;

// quarbel-tool simulate: one sequence of a stimulus file played as a pulsed series on the simulated cell
// (interface kind 6) through the AD/DA layer and the pulsed-series thread the application uses, the
// recorded series written to a data file.
struct SimulateOptions {
  std::string modelPath;     // model file (".mod") or model text; empty: none (see TakeExampleFiles)
  std::string stimulusPath;  // stimulus file
  std::string sequenceName;  // empty: the first sequence of the file
  std::string settingsPath;  // empty: the default settings
  std::string outputPath;
  double holdingMv = -80.0;
  double timeoutS = 0.0;  // 0: none; else the series is broken off after this long
  // Sweeps, repeats and linked sequences follow each other at once instead of keeping the protocol's timing.
  bool noWait = false;
};

// The options from the arguments after "simulate"; nothing, with the reason in error, when they are wrong.
std::optional<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& arguments, std::string& error);

// Each of model, stimulus and settings file not given is the example's, and a bare file name that is not in the
// working folder is looked for among the examples; prints which example files were taken. Without an example
// folder the options stay as they are.
void TakeExampleFiles(SimulateOptions& options, const std::optional<std::filesystem::path>& examples);

// 0 when the series was recorded to its end and written; 1 after an error, which has been written to standard
// error. SIGINT, SIGTERM and the timeout break the series off as the Break command does, and a simulation
// that fails ends it: the sweeps recorded until then are written all the same, and the status is 1.
int RunSimulate(const SimulateOptions& options, ConsoleHost& host);

// The lines of a text file (line ends LF or CR LF); false with the reason in error for a missing, unreadable
// or implausibly large file.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string& error);
