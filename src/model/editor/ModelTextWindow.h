#pragma once

#include <string>
#include <vector>

class HostPort;
class Model;

// The rules of the model-text window: the model printed into it, and "Parse", which applies the window's
// lines to the model and marks the line a faulty text stopped at.
class ModelTextWindow {
 public:
  static constexpr std::size_t kMaxLineLength = 10000;
  static constexpr const char* kMarker = ">>>>>>>>>";

  struct ParseOutcome {
    bool success = false;
    int markedLine = -1;             // the line that now begins with the marker, or -1
    std::vector<std::string> lines;  // the window's lines after the parse
  };

  // The window's lines, split at LF (a CR before it is dropped), each cut to kMaxLineLength characters.
  static std::vector<std::string> Lines(const std::string& text);
  // Applies the lines to the model (which changes only when all of them apply) and says how it went in a
  // box captioned "Parse result".
  static ParseOutcome Parse(Model& model, HostPort& host, std::vector<std::string> lines);
};
