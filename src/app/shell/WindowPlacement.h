#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class HostPort;

// A rectangle in screen pixels; right and bottom lie just outside it.
struct PlacementRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PlacementRect&) const = default;
};

// The main window's placement, kept in the profile as a 44-byte record: length, flags, show command,
// minimised position, maximised position and normal rectangle, each int32 little-endian.
class WindowPlacement {
 public:
  static constexpr int kRecordBytes = 44;
  static constexpr const char* kSection = "MainFrame";
  static constexpr const char* kEntry = "WP";
  static constexpr int kShowNormal = 1;
  static constexpr int kShowMinimized = 2;
  static constexpr int kShowMaximized = 3;
  // At least this much of the window (or all of it, when smaller) must lie on one screen.
  static constexpr int kMinimumVisiblePixels = 40;

  std::vector<std::uint8_t> Encode() const;
  // Empty for a record of the wrong size or length field, an unknown show command, or a normal
  // rectangle that is empty or absurdly large.
  static std::optional<WindowPlacement> Decode(const std::vector<std::uint8_t>& record);

  static std::optional<WindowPlacement> ReadFromProfile(HostPort& host);
  void WriteToProfile(HostPort& host) const;

  // When the normal rectangle shows too little on every screen, moves it (shrunk to fit if needed) onto
  // the first screen of positive size. True when it was moved. Nothing happens without screens.
  bool MoveOntoScreens(const std::vector<PlacementRect>& screens);

  int flags = 0;
  int showCommand = kShowNormal;
  int minimizedX = -1;
  int minimizedY = -1;
  int maximizedX = -1;
  int maximizedY = -1;
  PlacementRect normal;
};
