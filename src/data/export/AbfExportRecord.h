#pragma once

#include <array>
#include <cstdint>

#include "data/export/AbfHeaderLayout.h"

// What one ABF export describes: timing, channel scaling, episode shape and the stimulus epochs.
// Levels in V, durations and the sample interval in s.
struct AbfExportRecord {
  double holdingLevelV = 0.0;
  double sampleIntervalS = 0.001;  // between two samples of one channel
  // ScaleFactor of each exported channel (physical unit per raw unit), in export order.
  std::array<double, abf::kMaxChannels> scaleFactors = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                                                        1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  // The recorded channel each exported channel comes from; it gives the channel's name and unit.
  std::array<int, abf::kMaxChannels> recordedChannels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::int32_t channelCount = 1;
  std::int32_t episodeCount = 1;
  std::int32_t pointsPerEpisode = 1;
  std::int32_t epochCount = 1;
  std::int32_t resolution = abf::kAdcResolution;
  std::array<double, abf::kMaxEpochs> epochLevelsV{};
  std::array<double, abf::kMaxEpochs> epochLevelIncrementsV{};
  std::array<double, abf::kMaxEpochs> epochDurationsS = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
  std::array<double, abf::kMaxEpochs> epochDurationIncrementsS{};
};
