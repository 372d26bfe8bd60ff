/*
 * Finds the equilibrium occupancies of a state scheme by direct linear algebra, without stepping
 * in time. InitMarkov has to size the buffers before rates are stored, and each solve derives the
 * diagonal from the stored rates again, so callers fill in only the pairs between different
 * states.
 */
#include "model/MarkovWorkspace.h"

#include <libalglib/linalg.h>

#include "base/HostPort.h"

bool MarkovWorkspace::InitMarkov(int n, HostPort& host) {
  if (n <= 1) {
    host.Alert("less than 2 states in InitMarkov");
    return false;
  }
  if (n > kMaxStates) {
    host.NumberBox(kMaxStates, "this is max number of states handled by Markov: error");
    return false;
  }
  // An unchanged size keeps the rates of the last scheme; ClearRates removes those that are not
  // set again.
  if (n == size_) return true;
  size_ = n;
  const auto count = static_cast<std::size_t>(n);
  rates_.assign(count * count, 0.0);
  outflow_.assign(count, 0.0);
  reduced_.setlength(n - 1, n - 1);
  rightSide_.assign(count - 1, 0.0);
  result_.assign(count, 0.0);
  return true;
}

void MarkovWorkspace::ClearRates() { std::fill(rates_.begin(), rates_.end(), 0.0); }

bool MarkovWorkspace::SolveSteadyState(double* p) {
  const int n = size_;
  if (n < 2) return false;
  const int last = n - 1;
  // Generator A[j][i] = k(i -> j) for i != j, A[j][j] = -(flow out of j).
  for (int j = 0; j < n; ++j) {
    double out = 0.0;
    for (int i = 0; i < n; ++i)
      if (i != j) out += Rate(j, i);
    outflow_[j] = out;
  }
  const auto generator = [&](int j, int i) { return i == j ? -outflow_[j] : Rate(i, j); };
  for (int j = 0; j < last; ++j) {
    const double toLast = generator(j, last);
    // With rates 0 to 1 = 1 and 1 to 0 = 3, this is -1 - 3 = -4 and the right side -3, so p =
    // 0.75, 0.25.
    for (int i = 0; i < last; ++i) reduced_(j, i) = generator(j, i) - toLast;
    rightSide_[j] = -toLast;
  }
  try {
    alglib::ae_int_t info = 0;
    alglib::matinvreport report;
    // The inverse overwrites reduced_, which is therefore refilled on each call.
    alglib::rmatrixinverse(reduced_, last, info, report);
    if (info != 1) return false;
  } catch (const alglib::ap_error&) {
    return false;  // NaN or infinite rates
  }
  double sum = 0.0;
  for (int j = 0; j < last; ++j) {
    double value = 0.0;
    for (int i = 0; i < last; ++i) value += reduced_(j, i) * rightSide_[i];
    result_[j] = value;
    sum += value;
  }
  result_[last] = 1.0 - sum;
  std::copy(result_.begin(), result_.end(), p);
  return true;
}
