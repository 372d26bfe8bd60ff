#pragma once

#include <cstdint>
#include <string>

#include "model/MarkovSimulator.h"

// What one simulated sweep may ask of the machine, checked before anything is allocated for it: the settings'
// "No. Channels" and the sweep's points come from files.

// The stochastic simulation follows every channel event by event: beyond this many a sweep takes hours.
inline constexpr int kMaxStochasticChannels = 10'000'000;

// Bytes a sweep of `points` samples allocates: the command and three outputs per sample, and one state per
// channel in the stochastic simulation.
std::uint64_t SimulatedSweepBytes(const MarkovSimulator::SweepSettings& settings, std::int32_t points);

// Empty when the sweep can be simulated; otherwise why not, naming the setting and the size. availableBytes is
// the memory that can be had now (0: unknown, not checked).
std::string SimulatedSweepRefusal(const MarkovSimulator::SweepSettings& settings, std::int32_t points,
                                  std::uint64_t availableBytes);
