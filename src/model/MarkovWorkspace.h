#pragma once

#include <libalglib/ap.h>

#include <vector>

class HostPort;

// Solves the steady state of a Markov scheme of n states: the rates are filled in with SetRate, then
// SolveSteadyState replaces the last probability by one minus the others and inverts the reduced generator.
// Sized by InitMarkov and re-created only when the size changes.
class MarkovWorkspace {
 public:
  static constexpr int kMaxStates = 5000;

  // Shows an alert (fewer than 2 states) or a number box (more than kMaxStates) and fails for a bad size.
  bool InitMarkov(int n, HostPort& host);
  int Size() const { return size_; }

  void ClearRates();
  void SetRate(int from, int to, double rate) { rates_[static_cast<std::size_t>(from) * size_ + to] = rate; }
  double Rate(int from, int to) const { return rates_[static_cast<std::size_t>(from) * size_ + to]; }

  // Writes the Size() steady-state probabilities to p; a failed inversion leaves p as it was and fails.
  bool SolveSteadyState(double* p);

 private:
  int size_ = 0;
  std::vector<double> rates_;  // size_ x size_, row = from, column = to
  std::vector<double> outflow_;
  alglib::real_2d_array reduced_;
  std::vector<double> rightSide_;
  std::vector<double> result_;
};
