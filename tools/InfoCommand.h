#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class HostPort;

// quarbel-tool info: the header of a data file, its series and their sweeps as text on out; with a series
// number (from 1) instead what the application's "Show Info" and "Show series info" print about that series.
// 0 when the file was read whole (and holds the series); 1 (after a message on standard error) when it cannot
// be opened, is damaged or has no such series.
// With salvage, a damaged file shows the series read completely before the damage, after the reason and a
// line telling how many of how many came back (the status stays 1); out, when given, receives them as a data file.
struct InfoSalvage {
  bool wanted = false;
  std::string out;
};
int RunInfo(const std::string& path, HostPort& host, std::FILE* out = stdout, int seriesNumber = 0,
            const InfoSalvage& salvage = {});

struct InfoOptions {
  std::string path;
  int seriesNumber = 0;
  InfoSalvage salvage;
};
// FILE.dat [--series N] [--salvage [-o OUT.dat]]; empty, with the reason in error, when they do not fit.
std::optional<InfoOptions> ParseInfoOptions(const std::vector<std::string>& arguments, std::string& error);
