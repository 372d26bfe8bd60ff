#pragma once

#include <array>
#include <optional>
#include <string>

class HostPort;

// The sizes of the main window's panes as the user dragged them, kept in the profile beside the window
// placement: the two columns, the data tree over the front panel, the main view over the message window.
struct PaneSizes {
  static constexpr const char* kSection = "MainFrame";
  static constexpr const char* kEntry = "PaneSizes";
  static constexpr int kLargest = 100000;

  std::array<int, 2> columns{};
  std::array<int, 2> left{};
  std::array<int, 2> right{};

  // "columns;left;right", each pair "a,b": "345,676;450,150;560,50".
  std::string Encode() const;
  // Empty for a text of another form, a size that is negative or beyond kLargest, or a pair that is all 0.
  static std::optional<PaneSizes> Decode(const std::string& text);

  static std::optional<PaneSizes> ReadFromProfile(HostPort& host);
  void WriteToProfile(HostPort& host) const;

  bool operator==(const PaneSizes&) const = default;
};
