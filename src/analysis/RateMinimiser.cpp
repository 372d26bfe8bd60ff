/*
 * Searches for the parameter point with the smallest residual by moving a simplex of n + 1
 * vertices. Each evaluation goes through Budget, which counts it and records the best point seen,
 * so the result does not depend on what the simplex keeps. Each round replaces the worst vertex by
 * a reflected, expanded or contracted one, or else shrinks the simplex toward its best vertex. The
 * loop ends when the budget is used up.
 */
#include "analysis/RateMinimiser.h"

#include <cmath>
#include <limits>

namespace {

struct Vertex {
  std::vector<double> point;
  double residual = 0.0;
};

// The evaluations within the budget; every call counts, whatever step asks for it.
class Budget {
 public:
  Budget(int evaluations, const RateMinimiser::Residual& residual) : left_(evaluations), residual_(residual) {}

  bool Left() const { return left_ > 0; }
  int Used() const { return used_; }

  // false when the budget is spent (the point is then not evaluated).
  bool Evaluate(Vertex& vertex, RateMinimiser::Result& best) {
    if (left_ <= 0) return false;
    --left_;
    ++used_;
    const double value = residual_(vertex.point);
    // NaN would make the comparisons in BestIndex and WorstIndex false and disturb the ranking; as
    // infinity it counts as worst.
    vertex.residual = std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
    if (vertex.residual < best.residual) {
      best.residual = vertex.residual;
      best.point = vertex.point;
    }
    return true;
  }

 private:
  int left_;
  int used_ = 0;
  // Held by reference, so the callable must outlive the budget; in Minimise it does.
  const RateMinimiser::Residual& residual_;
};

// Smallest and largest residual, the first one on ties.
std::size_t BestIndex(const std::vector<Vertex>& simplex) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < simplex.size(); ++i)
    if (simplex[i].residual < simplex[best].residual) best = i;
  return best;
}

std::size_t WorstIndex(const std::vector<Vertex>& simplex) {
  std::size_t worst = 0;
  for (std::size_t i = 1; i < simplex.size(); ++i)
    if (simplex[i].residual > simplex[worst].residual) worst = i;
  return worst;
}

// a + factor (b - a), coordinate by coordinate.
std::vector<double> Along(const std::vector<double>& a, const std::vector<double>& b, double factor) {
  std::vector<double> result(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) result[k] = a[k] + factor * (b[k] - a[k]);
  return result;
}

std::vector<Vertex> StartSimplex(std::span<const double> start) {
  const std::size_t n = start.size();
  const double dimensions = static_cast<double>(n);
  const double root = std::sqrt(dimensions + 1.0);
  const double common = 1.0 + RateMinimiser::kStartStep * (root - 1.0) / (dimensions * std::sqrt(2.0));
  const double own = 1.0 + RateMinimiser::kStartStep * (root + dimensions - 1.0) / (dimensions * std::sqrt(2.0));
  std::vector<Vertex> simplex(n + 1);
  simplex[0].point.assign(start.begin(), start.end());
  // Vertex i scales coordinate i - 1 by own and the others by common. In one dimension own is 1.2,
  // so a start of 10 gives the vertices 10 and 12. In two, the factors are about 1.193 and 1.052,
  // so (10, 10) gives (11.93, 10.52) and (10.52, 11.93).
  for (std::size_t i = 1; i <= n; ++i) {
    simplex[i].point.resize(n);
    for (std::size_t k = 0; k < n; ++k) simplex[i].point[k] = start[k] * (k == i - 1 ? own : common);
  }
  return simplex;
}

}  // namespace

RateMinimiser::Result RateMinimiser::Minimise(std::span<const double> start, int evaluations,
                                              const Residual& residual) {
  Result best{std::vector<double>(start.begin(), start.end()), std::numeric_limits<double>::infinity(), 0};
  const std::size_t n = start.size();
  if (n == 0 || n > static_cast<std::size_t>(kMaxParameters)) return best;
  Budget budget(evaluations, residual);
  std::vector<Vertex> simplex = StartSimplex(start);
  // If the budget runs out here, the loop below does not start, so vertices still at residual 0
  // are never ranked.
  for (Vertex& vertex : simplex) budget.Evaluate(vertex, best);

  while (budget.Left()) {
    const std::size_t b = BestIndex(simplex);
    const std::size_t w = WorstIndex(simplex);
    // The mean of all vertices except the worst, which is the one to be moved.
    std::vector<double> centroid(n, 0.0);
    for (std::size_t i = 0; i <= n; ++i) {
      if (i == w) continue;
      for (std::size_t k = 0; k < n; ++k) centroid[k] += simplex[i].point[k] / static_cast<double>(n);
    }
    // Factor -1 mirrors the worst point through the centroid: with centroid 4 and worst 10 this
    // gives -2. Expansion would then try -8 and contraction 7.
    Vertex reflected{Along(centroid, simplex[w].point, -1.0)};
    if (!budget.Evaluate(reflected, best)) break;
    if (reflected.residual < simplex[b].residual) {
      Vertex expanded{Along(centroid, reflected.point, 2.0)};
      if (!budget.Evaluate(expanded, best)) break;
      // The expansion is measured against the old best, not against the reflection, so it may be
      // taken even when the reflection was lower; best has recorded that one anyway.
      simplex[w] = expanded.residual < simplex[b].residual ? std::move(expanded) : std::move(reflected);
    } else if (reflected.residual >= simplex[w].residual) {
      Vertex contracted{Along(centroid, simplex[w].point, 0.5)};
      if (!budget.Evaluate(contracted, best)) break;
      if (contracted.residual < simplex[w].residual) {
        simplex[w] = std::move(contracted);
      } else {
        // Every vertex halfway toward the best, which moves to position 0 and keeps its residual.
        std::swap(simplex[0], simplex[b]);
        // Costs n evaluations. If the budget ends midway, the vertex just moved still has its old
        // residual, but the outer loop stops too, so it is not used again.
        for (std::size_t i = 1; i <= n; ++i) {
          simplex[i].point = Along(simplex[0].point, simplex[i].point, 0.5);
          if (!budget.Evaluate(simplex[i], best)) break;
        }
      }
    } else {
      // Between best and worst: the reflection is accepted as it is, after a single evaluation.
      simplex[w] = std::move(reflected);
    }
  }
  best.evaluations = budget.Used();
  return best;
}
