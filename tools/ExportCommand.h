#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class HostPort;

// quarbel-tool export: a series or a sweep of a data file written by the application's export writers.
struct ExportOptions {
  std::string dataPath;
  std::string kind;                       // a name of the kinds table
  int seriesNumber = -1;                  // from 1; 0 for every series ("--series all"); -1 when not given
  int sweepNumber = 0;                    // from 1; 0 for the whole series
  bool allChannels = false;               // else one channel
  int channelNumber = 1;                  // from 1: the channel exported when not all are
  std::optional<bool> gapFreeAsOneTrace;  // a gap-free series of several sweeps; unset: as many traces
  std::string outputPath;
};

// The options from the arguments after "export"; nothing, with the reason in error, when they are wrong.
std::optional<ExportOptions> ParseExportOptions(const std::vector<std::string>& arguments, std::string& error);

// Parses, exports and reports: 0 when the export was written, 1 after an error (on standard error), 2 for
// wrong arguments (with the command's usage).
int RunExportCommand(const std::vector<std::string>& arguments, HostPort& host);

void PrintExportUsage(std::FILE* out);
