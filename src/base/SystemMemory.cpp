/*
 * Reads the memory figures from the kernel's text first and fills each one still at zero from
 * sysconf, so that zero means unknown from there on. The fit check lets any size pass when the
 * available figure is unknown. Nothing is cached: each call asks the system again.
 */
#include "base/SystemMemory.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The value of one "Name:   123 kB" line of /proc/meminfo in bytes, 0 when absent.
std::uint64_t MeminfoBytes(const char* text, const char* name) {
  const char* line = std::strstr(text, name);
  if (line == nullptr) return 0;
  unsigned long long kilobytes = 0;
  if (std::sscanf(line + std::strlen(name), " %llu kB", &kilobytes) != 1) return 0;
  return static_cast<std::uint64_t>(kilobytes) * 1024u;
}

std::uint64_t Pages(int name) {
  // sysconf answers -1 for a figure it cannot give, which becomes 0 below.
  const long pages = sysconf(name);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace

MemoryFigures SystemMemory() {
  MemoryFigures memory;
  if (std::FILE* file = std::fopen("/proc/meminfo", "r")) {
    char text[4096];
    // One byte is held back for the terminating zero that strstr and sscanf rely on.
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    memory.totalBytes = MeminfoBytes(text, "MemTotal:");
    memory.availableBytes = MeminfoBytes(text, "MemAvailable:");
  }
  if (memory.totalBytes == 0) memory.totalBytes = Pages(_SC_PHYS_PAGES);
  if (memory.availableBytes == 0) memory.availableBytes = Pages(_SC_AVPHYS_PAGES);
  return memory;
}

bool FitsInAvailableMemory(std::uint64_t bytes, const MemoryFigures& memory) {
  return memory.availableBytes == 0 || bytes <= memory.availableBytes;
}

std::string ByteSizeText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // The limit is 999.5, not 1000, because rounding would otherwise print "1000 kB": 999600 bytes
  // are 999.6 kB, go one unit up and print as "1.0 MB".
  while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
    value /= 1000.0;
    ++unit;
  }
  // Integers only, so that the text does not follow the process locale.
  const long long tenths = std::llround(value * 10.0);
  // Tested after rounding: 9960 bytes give 100 tenths and print as "10 kB", not "10.0 kB".
  if (tenths < 100) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
  return std::to_string(std::llround(value)) + " " + kUnits[unit];
}
