#pragma once

#include <cstdint>

// The kinds of AD/DA interface the application can drive; the numbers are those stored in the profile.
enum class InterfaceKind : std::int32_t {
  Offline = 0,
  Nidaq = 1,  // National Instruments board, traditional NI-DAQ driver
  Itc16 = 2,
  Itc18 = 3,
  Nidaqmx = 4,  // National Instruments board, NI-DAQmx driver
  ElementsUsb = 5,
  MarkovModel = 6,  // the simulated cell
};

inline constexpr int kInterfaceKindCount = 7;
