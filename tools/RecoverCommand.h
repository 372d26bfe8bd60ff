#pragma once

#include <string>
#include <vector>

class HostPort;

// quarbel-tool recover JOURNAL -o OUT.dat: the series a recording journal holds, written as a data file.
// 0 when at least one sweep came back (a torn last record is said but is no failure); 1 otherwise; 2 for a
// usage error.
int RunRecover(const std::vector<std::string>& arguments, HostPort& host);
