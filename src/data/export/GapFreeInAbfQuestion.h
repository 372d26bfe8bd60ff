#pragma once

// The "Export Gap free in abf file" question: a gap-free series of several sweeps goes into the ABF file
// either as many traces (one episode per sweep) or as 1 trace (the sweeps joined). The application asks
// with a dialog; headless callers answer without asking.
class GapFreeInAbfQuestion {
 public:
  virtual ~GapFreeInAbfQuestion() = default;
  // The choice the user leaves the question with, starting from asOneTrace.
  virtual bool ExportAsOneTrace(bool asOneTrace) = 0;
};

// Keeps the choice it is given, or the one it was made with.
class FixedGapFreeChoice : public GapFreeInAbfQuestion {
 public:
  FixedGapFreeChoice() = default;
  explicit FixedGapFreeChoice(bool asOneTrace) : fixed_(true), asOneTrace_(asOneTrace) {}
  bool ExportAsOneTrace(bool asOneTrace) override { return fixed_ ? asOneTrace_ : asOneTrace; }

 private:
  bool fixed_ = false;
  bool asOneTrace_ = false;
};
