#pragma once

#include <string>

// A path as the program keeps it: absolute (a relative one is taken from the working folder at the time of
// the call), with "." and ".." steps and doubled or trailing separators removed. Links are not followed,
// so the path stays the one the user named. An empty path stays empty.
std::string AbsolutePath(const std::string& path);
