/*
 * Finds the steady state of a Markov scheme by turning the balance equations of n states into n -
 * 1 linear equations and inverting their matrix. InitMarkov sizes the buffers, the caller fills
 * the rates, and SolveSteadyState picks the route by size: elimination or cofactors in the
 * workspace's own buffers for small systems, ALGLIB for larger ones. Sizes 2 to 5 go through
 * templates with the size fixed at compile time. The result is gathered in result_ and copied out
 * only after a successful inversion. InvertInPlace offers the same small inversions to other
 * callers and touches no member.
 */
#include "model/MarkovWorkspace.h"

#include <libalglib/linalg.h>

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"

struct MarkovWorkspace::LargeMatrix {
  alglib::real_2d_array matrix;
};

// Defined here because delete needs the complete type, which the header only declares.
void MarkovWorkspace::LargeMatrixDeleter::operator()(LargeMatrix* matrix) const { delete matrix; }

namespace {

// Below this reciprocal condition number ALGLIB's inverse reports failure.
constexpr double kRefusedCondition = 1e-75;
// Length of the fixed local arrays below, so neither m in Invert nor n in SmallSteadyState may
// exceed it.
constexpr int kSmall = MarkovWorkspace::kInPlaceStates;

// The reciprocal condition numbers in the 1- and infinity-norms of a matrix and its inverse are both at
// least kRefusedCondition.
bool Conditioned(double normA1, double normAInf, double normInverse1, double normInverseInf) {
  if (!std::isfinite(normInverse1) || !std::isfinite(normInverseInf)) return false;
  // Norms of 1e40 and 1e36 give a reciprocal of 1e-76, which is refused. A product that overflows
  // to infinity gives 0 and is refused as well.
  return !(1.0 / (normA1 * normInverse1) < kRefusedCondition || 1.0 / (normAInf * normInverseInf) < kRefusedCondition);
}

// Gauss-Jordan elimination with partial pivoting on [A | I] in scratch (m rows of 2m), rows reached
// through pointers; the inverse replaces the m x m row-major matrix.
bool Invert(double* matrix, int m, double* scratch) {
  // Each scratch row holds a row of the matrix in its left half and a row of the identity in its
  // right half. The norms of the matrix are summed during the copy, since the matrix itself is
  // overwritten at the end.
  const int width = 2 * m;
  double* rows[kSmall];
  double normA1 = 0.0;
  double normAInf = 0.0;
  double columnSums[kSmall] = {};
  for (int j = 0; j < m; ++j) {
    double* row = scratch + static_cast<std::size_t>(j) * width;
    rows[j] = row;
    const double* source = matrix + static_cast<std::size_t>(j) * m;
    double rowSum = 0.0;
    for (int i = 0; i < m; ++i) {
      const double value = source[i];
      if (!std::isfinite(value)) return false;
      row[i] = value;
      row[m + i] = i == j ? 1.0 : 0.0;
      rowSum += std::fabs(value);
      columnSums[i] += std::fabs(value);
    }
    normAInf = std::max(normAInf, rowSum);
  }
  for (int i = 0; i < m; ++i) normA1 = std::max(normA1, columnSums[i]);
  for (int column = 0; column < m; ++column) {
    int pivot = column;
    // Taking the largest remaining entry of the column as pivot keeps the division below from
    // magnifying rounding errors.
    double largest = std::fabs(rows[column][column]);
    for (int row = column + 1; row < m; ++row) {
      const double magnitude = std::fabs(rows[row][column]);
      if (magnitude > largest) {
        largest = magnitude;
        pivot = row;
      }
    }
    // No usable pivot is left in this column: the matrix is singular. The caller's matrix has not
    // been written yet at this point.
    if (largest == 0.0) return false;
    // Only the pointers change places, no row is moved. This is why the result is later read
    // through rows and not straight from scratch.
    std::swap(rows[pivot], rows[column]);
    double* pivotRow = rows[column];
    const double scale = 1.0 / pivotRow[column];
    // Starts at column because the columns to its left are finished and not read again.
    for (int i = column; i < width; ++i) pivotRow[i] *= scale;
    for (int row = 0; row < m; ++row) {
      double* target = rows[row];
      // Read before the loop below, whose first pass overwrites target[column].
      const double factor = target[column];
      if (row == column || factor == 0.0) continue;
      for (int i = column; i < width; ++i) target[i] -= factor * pivotRow[i];
    }
  }
  double normInverse1 = 0.0;
  double normInverseInf = 0.0;
  for (int i = 0; i < m; ++i) columnSums[i] = 0.0;
  for (int j = 0; j < m; ++j) {
    // The left half has become the identity, so the right half of row j, in pivoted order, is row
    // j of the inverse.
    const double* inverse = rows[j] + m;
    double* target = matrix + static_cast<std::size_t>(j) * m;
    double rowSum = 0.0;
    for (int i = 0; i < m; ++i) {
      target[i] = inverse[i];
      rowSum += std::fabs(inverse[i]);
      columnSums[i] += std::fabs(inverse[i]);
    }
    normInverseInf = std::max(normInverseInf, rowSum);
  }
  for (int i = 0; i < m; ++i) normInverse1 = std::max(normInverse1, columnSums[i]);
  return Conditioned(normA1, normAInf, normInverse1, normInverseInf);
}

// The norms of a matrix and of its inverse, and their check, for the closed forms below.
template <int M>
bool ConditionedPair(const double* matrix, const double* inverse) {
  constexpr int m = M;
  double normA1 = 0.0;
  double normAInf = 0.0;
  double normInverse1 = 0.0;
  double normInverseInf = 0.0;
#pragma GCC unroll 8
  for (int j = 0; j < m; ++j) {
    double rowA = 0.0;
    double rowInverse = 0.0;
    double columnA = 0.0;
    double columnInverse = 0.0;
#pragma GCC unroll 8
    for (int i = 0; i < m; ++i) {
      // In these four sums j is the row for the first two and the column for the last two, so one
      // double loop yields both norms of both matrices.
      rowA += std::fabs(matrix[j * m + i]);
      rowInverse += std::fabs(inverse[j * m + i]);
      columnA += std::fabs(matrix[i * m + j]);
      columnInverse += std::fabs(inverse[i * m + j]);
    }
    normAInf = std::max(normAInf, rowA);
    normInverseInf = std::max(normInverseInf, rowInverse);
    normA1 = std::max(normA1, columnA);
    normInverse1 = std::max(normInverse1, columnInverse);
  }
  return Conditioned(normA1, normAInf, normInverse1, normInverseInf);
}

// 3 x 3 by its cofactors: no pivot to choose and no branch, about a third of the elimination's work; the same
// inverse to rounding, and refused on the same condition.
bool InvertByCofactors(double* matrix) {
  const double* a = matrix;
  bool finite = true;
#pragma GCC unroll 9
  for (int i = 0; i < 9; ++i) finite = finite && std::isfinite(a[i]);
  if (!finite) return false;
  double inverse[9];
  // The first column of the cofactor inverse comes first, because with the first row of the matrix
  // it gives the determinant. For a diagonal of 2, 4, 5 the entry is 20, the determinant 40, and
  // scaling by 1/40 gives 0.5.
  inverse[0] = a[4] * a[8] - a[5] * a[7];
  inverse[3] = a[5] * a[6] - a[3] * a[8];
  inverse[6] = a[3] * a[7] - a[4] * a[6];
  const double determinant = a[0] * inverse[0] + a[1] * inverse[3] + a[2] * inverse[6];
  // Zero fails the first test, NaN and infinity the second; products of finite entries can still
  // overflow.
  if (!(determinant != 0.0) || !std::isfinite(determinant)) return false;
  inverse[1] = a[2] * a[7] - a[1] * a[8];
  inverse[4] = a[0] * a[8] - a[2] * a[6];
  inverse[7] = a[1] * a[6] - a[0] * a[7];
  inverse[2] = a[1] * a[5] - a[2] * a[4];
  inverse[5] = a[2] * a[3] - a[0] * a[5];
  inverse[8] = a[0] * a[4] - a[1] * a[3];
  const double scale = 1.0 / determinant;
  for (double& value : inverse) value *= scale;
  // Checked against the untouched input, so the copy comes last and a refused matrix keeps its
  // values.
  if (!ConditionedPair<3>(matrix, inverse)) return false;
  std::copy(inverse, inverse + 9, matrix);
  return true;
}

// The same for a size fixed at compile time (the clusters of fast-equilibrium states have a few states):
// every loop has a fixed length, so the compiler lays them out in full and keeps [A | I] in registers.
template <int M>
bool InvertFixed(double* matrix) {
  if constexpr (M == 3) return InvertByCofactors(matrix);
  constexpr int kWidth = 2 * M;
  double a[M][kWidth];
  double normA1 = 0.0;
  double normAInf = 0.0;
  bool finite = true;
#pragma GCC unroll 16
  for (int j = 0; j < M; ++j) {
    double rowSum = 0.0;
#pragma GCC unroll 16
    for (int i = 0; i < M; ++i) {
      const double value = matrix[j * M + i];
      finite = finite && std::isfinite(value);
      a[j][i] = value;
      a[j][M + i] = i == j ? 1.0 : 0.0;
      rowSum += std::fabs(value);
    }
    normAInf = std::max(normAInf, rowSum);
  }
  // One exit after the whole matrix is read, before any pivot is compared: a comparison with NaN
  // is false and would pick pivots at random.
  if (!finite) return false;
#pragma GCC unroll 16
  for (int i = 0; i < M; ++i) {
    double columnSum = 0.0;
#pragma GCC unroll 16
    for (int j = 0; j < M; ++j) columnSum += std::fabs(a[j][i]);
    normA1 = std::max(normA1, columnSum);
  }
#pragma GCC unroll 16
  for (int column = 0; column < M; ++column) {
    int pivot = column;
    double largest = std::fabs(a[column][column]);
#pragma GCC unroll 16
    for (int row = column + 1; row < M; ++row) {
      const double magnitude = std::fabs(a[row][column]);
      if (magnitude > largest) {
        largest = magnitude;
        pivot = row;
      }
    }
    if (largest == 0.0) return false;
    if (pivot != column) {
#pragma GCC unroll 32
      // Here the rows themselves are exchanged, unlike the pointer swap in Invert, so the inverse
      // can be read out in plain row order.
      for (int i = 0; i < kWidth; ++i) std::swap(a[pivot][i], a[column][i]);
    }
    const double scale = 1.0 / a[column][column];
#pragma GCC unroll 32
    for (int i = column; i < kWidth; ++i) a[column][i] *= scale;
#pragma GCC unroll 16
    for (int row = 0; row < M; ++row) {
      const double factor = a[row][column];
      if (row == column || factor == 0.0) continue;
#pragma GCC unroll 32
      for (int i = column; i < kWidth; ++i) a[row][i] -= factor * a[column][i];
    }
  }
  double normInverse1 = 0.0;
  double normInverseInf = 0.0;
#pragma GCC unroll 16
  for (int j = 0; j < M; ++j) {
    double rowSum = 0.0;
#pragma GCC unroll 16
    for (int i = 0; i < M; ++i) {
      matrix[j * M + i] = a[j][M + i];
      rowSum += std::fabs(a[j][M + i]);
    }
    normInverseInf = std::max(normInverseInf, rowSum);
  }
#pragma GCC unroll 16
  for (int i = 0; i < M; ++i) {
    double columnSum = 0.0;
#pragma GCC unroll 16
    for (int j = 0; j < M; ++j) columnSum += std::fabs(a[j][M + i]);
    normInverse1 = std::max(normInverse1, columnSum);
  }
  return Conditioned(normA1, normAInf, normInverse1, normInverseInf);
}

template <int M>
bool InvertSized(double* matrix, int m, double* scratch) {
  // M = 0 stands for a size known only at run time. With M above 0 the caller must pass m equal to
  // M, and scratch is not used.
  if constexpr (M > 0) {
    return InvertFixed<M>(matrix);
  } else {
    return Invert(matrix, m, scratch);
  }
}

// The steady state of n <= kSmall states from their rates (n x n, row = from): the reduced generator is
// built into reduced ((n-1) x (n-1)), inverted in place with scratch, and applied to the right side.
template <int N>
bool SmallSteadyState(const double* rates, int runtimeN, double* reduced, double* scratch, double* p) {
  // Steady state means A p = 0 with the probabilities summing to 1. Putting p[last] = 1 - sum of
  // the others into row j leaves (A[j][i] - A[j][last]) p[i] = -A[j][last], and the last row is
  // dropped because it follows from the rest.
  const int n = N > 0 ? N : runtimeN;
  const int last = n - 1;
  // Generator A[j][i] = k(i -> j) for i != j, A[j][j] = -(flow out of j).
  double outflow[kSmall];
  for (int j = 0; j < n; ++j) {
    const double* row = rates + static_cast<std::size_t>(j) * n;
    double out = 0.0;
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
      if (i != j) out += row[i];
    outflow[j] = out;
  }
  double rightSide[kSmall];
  for (int j = 0; j < last; ++j) {
    // The rate from the last state into j, that is A[j][last]. With two states, k(0 -> 1) = 2 and
    // k(1 -> 0) = 3, the single entry is -2 - 3 = -5 and the right side -3, so p = 0.6 and 0.4.
    const double toLast = rates[static_cast<std::size_t>(last) * n + j];
    double* row = reduced + static_cast<std::size_t>(j) * last;
#pragma GCC unroll 16
    for (int i = 0; i < last; ++i)
      row[i] = (i == j ? -outflow[j] : rates[static_cast<std::size_t>(i) * n + j]) - toLast;
    rightSide[j] = -toLast;
  }
  if (!InvertSized<(N > 0 ? N - 1 : 0)>(reduced, last, scratch)) return false;
  double sum = 0.0;
  for (int j = 0; j < last; ++j) {
    const double* row = reduced + static_cast<std::size_t>(j) * last;
    double value = 0.0;
#pragma GCC unroll 16
    for (int i = 0; i < last; ++i) value += row[i] * rightSide[i];
    p[j] = value;
    sum += value;
  }
  // Recovers the eliminated probability, which also makes the sum 1 up to rounding.
  p[last] = 1.0 - sum;
  return true;
}

}  // namespace

// A refused size leaves size_ and the buffers alone, so an earlier system stays usable.
bool MarkovWorkspace::InitMarkov(int n, HostPort& host) {
  if (n <= 1) {
    host.Alert("less than 2 states in InitMarkov");
    return false;
  }
  if (n > kMaxStates) {
    host.NumberBox(kMaxStates, "this is max number of states handled by Markov: error");
    return false;
  }
  // The same size returns with the earlier rates still in place; a caller that sets only some of
  // them must call ClearRates first.
  if (n == size_) return true;
  size_ = n;
  const auto count = static_cast<std::size_t>(n);
  rates_.assign(count * count, 0.0);
  result_.assign(count, 0.0);
  if (n <= kInPlaceStates) {
    small_.assign((count - 1) * (count - 1), 0.0);
    // The reduced matrix has m = n - 1 rows and Invert wants m x 2m beside it: for n = 4 that is 9
    // values in small_ and 18 here.
    scratch_.assign((count - 1) * (count - 1) * 2, 0.0);
  } else {
    outflow_.assign(count, 0.0);
    if (!large_) large_.reset(new LargeMatrix());
    large_->matrix.setlength(n - 1, n - 1);
    rightSide_.assign(count - 1, 0.0);
  }
  return true;
}

void MarkovWorkspace::ClearRates() { std::fill(rates_.begin(), rates_.end(), 0.0); }

bool MarkovWorkspace::SolveSteadyState(double* p) {
  const int n = size_;
  // Also the case before the first successful InitMarkov, when size_ is 0.
  if (n < 2) return false;
  if (n <= kInPlaceStates) {
    // The result goes to p only when the inversion worked.
    double* result = result_.data();
    bool solved = false;
    switch (n) {
      case 2:
        solved = SmallSteadyState<2>(rates_.data(), n, small_.data(), scratch_.data(), result);
        break;
      case 3:
        solved = SmallSteadyState<3>(rates_.data(), n, small_.data(), scratch_.data(), result);
        break;
      case 4:
        solved = SmallSteadyState<4>(rates_.data(), n, small_.data(), scratch_.data(), result);
        break;
      case 5:
        solved = SmallSteadyState<5>(rates_.data(), n, small_.data(), scratch_.data(), result);
        break;
      default:
        solved = SmallSteadyState<0>(rates_.data(), n, small_.data(), scratch_.data(), result);
        break;
    }
    if (solved) std::copy(result_.begin(), result_.end(), p);
    return solved;
  }
  const int last = n - 1;
  for (int j = 0; j < n; ++j) {
    double out = 0.0;
    for (int i = 0; i < n; ++i)
      if (i != j) out += Rate(j, i);
    outflow_[j] = out;
  }
  // Row j collects what flows into state j, so the rate is read with its indices turned round:
  // Rate(i, j) goes from i to j.
  const auto generator = [&](int j, int i) { return i == j ? -outflow_[j] : Rate(i, j); };
  for (int j = 0; j < last; ++j) {
    const double toLast = generator(j, last);
    for (int i = 0; i < last; ++i) large_->matrix(j, i) = generator(j, i) - toLast;
    rightSide_[j] = -toLast;
  }
  try {
    alglib::ae_int_t info = 0;
    alglib::matinvreport report;
    // Replaces the matrix by its inverse, so it is filled anew from the rates at each solve.
    alglib::rmatrixinverse(large_->matrix, last, info, report);
    if (info != 1) return false;
  } catch (const alglib::ap_error&) {
    return false;  // NaN or infinite rates
  }
  double sum = 0.0;
  for (int j = 0; j < last; ++j) {
    double value = 0.0;
    for (int i = 0; i < last; ++i) value += large_->matrix(j, i) * rightSide_[i];
    result_[j] = value;
    sum += value;
  }
  result_[last] = 1.0 - sum;
  std::copy(result_.begin(), result_.end(), p);
  return true;
}

bool MarkovWorkspace::InvertInPlace(double* matrix, int m, double* scratch) {
  // Sizes 1 to 4 ignore scratch. The default branch uses it and holds its row pointers in arrays
  // of kInPlaceStates, so m may not be larger than that.
  switch (m) {
    case 1:
      return InvertFixed<1>(matrix);
    case 2:
      return InvertFixed<2>(matrix);
    case 3:
      return InvertFixed<3>(matrix);
    case 4:
      return InvertFixed<4>(matrix);
    default:
      return Invert(matrix, m, scratch);
  }
}
