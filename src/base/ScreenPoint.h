#pragma once

#include <cstdint>

// A screen point of a drawn trace, in pixels.
struct ScreenPoint {
  std::int32_t x;
  std::int32_t y;
};
