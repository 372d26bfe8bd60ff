#pragma once

#include <cstdio>
#include <string>

class HostPort;

// quarbel-tool info: the header of a data file, its series and their sweeps as text on out. 0 when the file
// was read whole; 1 (after a message on standard error) when it cannot be opened or is damaged.
int RunInfo(const std::string& path, HostPort& host, std::FILE* out = stdout);
