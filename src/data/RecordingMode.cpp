/*
 * Uses the mode as table index, so the names must stay in enum order.
 */
#include "data/RecordingMode.h"

const char* RecordingModeName(std::int32_t mode) {
  static const char* const kNames[] = {"inside-out", "on-cell", "outside-out", "whole-cell", "voltage-clamp"};
  return mode >= kInsideOut && mode <= kVoltageClamp ? kNames[mode] : "";
}
