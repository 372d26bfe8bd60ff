#pragma once

#include <cstdio>
#include <string>

class HostPort;

// quarbel-tool info: the header of a data file, its series and their sweeps as text on out; with a series
// number (from 1) instead what the application's "Show Info" and "Show series info" print about that series.
// 0 when the file was read whole (and holds the series); 1 (after a message on standard error) when it cannot
// be opened, is damaged or has no such series.
int RunInfo(const std::string& path, HostPort& host, std::FILE* out = stdout, int seriesNumber = 0);
