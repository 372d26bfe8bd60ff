#pragma once

#include <optional>
#include <string>

#include "app/trace/TracePath.h"

class HostPort;
class QrStimSegment;
class QrStimulation;

// The protocol drawing of the stimulation editor: the holding level, then every sweep of the sequence overlaid when
// its segments change from sweep to sweep (else sweep 1 alone), in window pixels (y grows downwards). A long sine
// or wave is reduced to one stroke per pixel column, so the drawing costs the width of the window, not the points.
class PulseDrawing {
 public:
  static constexpr int kWidth = 380;
  static constexpr int kHeight = 170;
  // Where a text instead of the protocol is written.
  static constexpr int kTextX = 40;
  static constexpr int kTextY = 40;
  // Runs of more points are drawn as the trace display draws long traces.
  static constexpr int kPolylinePoints = 100;
  // A sine of more points is drawn from its envelope per pixel column rather than point by point.
  static constexpr long long kPointByPointLimit = 100000;
  // The most points worked through for one drawing (it is made again after every entry). Overlaid sweeps that
  // would take more are thinned to an even spread that keeps the first and the last.
  static constexpr long long kPointBudget = 4'000'000;

  // The sequence's maxima, as the editor shows them: nothing when the sequence fails them.
  struct Extent {
    std::optional<double> maxTimeMs;
    std::optional<int> maxPoints;
  };

  // sequence may be null ("NO STIM").
  static PulseDrawing Draw(const QrStimulation* sequence, double vHoldMv, const Extent& extent, HostPort& host,
                           int width = kWidth, int height = kHeight);

  const std::string& Text() const { return text_; }               // "NO STIM", "NEGATIVE TIME", "0 POINTS" or empty
  const TracePath& Holding() const { return holding_; }           // dotted red
  const TracePath& Segments() const { return segments_; }         // black
  const TracePath& RelevantSegment() const { return relevant_; }  // blue: the relevant x segment
  int SweepsDrawn() const { return sweepsDrawn_; }

 private:
  class Scale;
  static long long SweepWork(const QrStimulation& sequence, int k, const Scale& scale, HostPort& host);
  void DrawSweep(const QrStimulation& sequence, int k, double vHoldMv, const Scale& scale, HostPort& host);

  std::string text_;
  TracePath holding_;
  TracePath segments_;
  TracePath relevant_;
  int sweepsDrawn_ = 0;
};
