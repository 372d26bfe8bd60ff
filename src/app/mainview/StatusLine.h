#pragma once

#include <string>

// The main window's status line: what runs, at a glance beyond the lamp.
// "offline | IV: sweep 3 of 13, average 2 of 4 | 00:01:05"; "Markov Model | seal test | ..."; "... | idle | ...".
class StatusLine {
 public:
  enum class Activity { Idle, Series, SealTest, GapFree };

  struct Facts {
    std::string interfaceName;
    Activity activity = Activity::Idle;
    std::string sequence;
    int sweep = 0;   // of the series, from 1
    int sweeps = 0;  // of its sequence
    int averageCount = 1;
    int sweepOfAverage = 0;  // which of the averaged sweeps is recorded, from 1
    std::string elapsed;     // the view's timer
  };

  static std::string Compose(const Facts& facts);
};
