#pragma once

#include <string>

// What the main view's status controls show besides the settings.
struct MainViewState {
  bool runningLamp = false;  // an acquisition started from the view runs
  bool gapFreeLamp = false;
  bool stopPressed = false;
  bool breakPressed = false;
  bool holdPressed = false;
  bool notStoredShown = false;      // "NOT STORED ON FILE"
  std::string averageProgressText;  // while averaging runs: "done/count"; empty otherwise
  std::string elapsedText = "00:00:00";
};
