#pragma once

#include <cstdint>

// Stored as int32 in a series; a file may hold any value.
enum RecordingMode : std::int32_t {
  kInsideOut = 0,
  kOnCell = 1,
  kOutsideOut = 2,
  kWholeCell = 3,
  kVoltageClamp = 4,
};

// "inside-out", "on-cell", "outside-out", "whole-cell", "voltage-clamp"; empty for other values.
const char* RecordingModeName(std::int32_t mode);
