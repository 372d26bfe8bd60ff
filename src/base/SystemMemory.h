#pragma once

#include <cstdint>
#include <string>

// The memory of this machine, asked before an allocation whose size comes from a file or a setting.
struct MemoryFigures {
  std::uint64_t totalBytes = 0;      // physical memory
  std::uint64_t availableBytes = 0;  // what can be had now without swapping
};

// From /proc/meminfo (MemTotal, MemAvailable), else from sysconf; 0 for a figure that cannot be had.
MemoryFigures SystemMemory();

// Whether bytes that will all be used fit into the memory available now; true when that is unknown.
bool FitsInAvailableMemory(std::uint64_t bytes, const MemoryFigures& memory = SystemMemory());

// "512 bytes", "1.5 kB", "8.6 GB", "512 GB", ...: decimal units, one decimal below 10.
std::string ByteSizeText(std::uint64_t bytes);
