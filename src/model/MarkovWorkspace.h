#pragma once

#include <memory>
#include <vector>

class HostPort;

// Solves the steady state of a Markov scheme of n states: the rates are filled in with SetRate, then
// SolveSteadyState replaces the last probability by one minus the others and inverts the reduced generator.
// Sized by InitMarkov and re-created only when the size changes; solving allocates nothing up to
// kInPlaceStates states, whose reduced generator is inverted here in the workspace (larger ones by ALGLIB).
class MarkovWorkspace {
 public:
  static constexpr int kMaxStates = 5000;
  static constexpr int kInPlaceStates = 17;

  // Shows an alert (fewer than 2 states) or a number box (more than kMaxStates) and fails for a bad size.
  bool InitMarkov(int n, HostPort& host);
  int Size() const { return size_; }

  void ClearRates();
  void SetRate(int from, int to, double rate) { rates_[static_cast<std::size_t>(from) * size_ + to] = rate; }
  double Rate(int from, int to) const { return rates_[static_cast<std::size_t>(from) * size_ + to]; }
  // All Size() x Size() rates, row = from, for filling them at once.
  double* Rates() { return rates_.data(); }

  // Writes the Size() steady-state probabilities to p; a failed inversion leaves p as it was and fails.
  bool SolveSteadyState(double* p);

  // Inverts the m x m matrix (row-major) in place, with the m x 2m scratch; false, the matrix then undefined,
  // for a singular one, one with a value that is not finite, or one so badly conditioned (reciprocal
  // condition below 1e-75 in the 1- or infinity-norm) that ALGLIB would refuse it too.
  static bool InvertInPlace(double* matrix, int m, double* scratch);

 private:
  int size_ = 0;
  std::vector<double> rates_;  // size_ x size_, row = from, column = to
  std::vector<double> outflow_;
  // The reduced generator of a larger system, in ALGLIB's matrix; kept out of this header.
  struct LargeMatrix;
  struct LargeMatrixDeleter {
    void operator()(LargeMatrix* matrix) const;
  };
  std::unique_ptr<LargeMatrix, LargeMatrixDeleter> large_;
  std::vector<double> small_;  // the reduced generator of a small one, row-major
  std::vector<double> scratch_;
  std::vector<double> rightSide_;
  std::vector<double> result_;
};
