#pragma once

// Two doubles at once for the integrator's and the kinetics' inner loops; the arithmetic of each lane is the
// scalar one, in the same order, so the results are those of the plain loops.
namespace double_lanes {

using Lanes = double __attribute__((vector_size(16)));
inline constexpr int kCount = 2;
static_assert(sizeof(Lanes) == kCount * sizeof(double));

inline Lanes Load(const double* values) {
  Lanes lanes;
  __builtin_memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

inline void Store(double* values, Lanes lanes) { __builtin_memcpy(values, &lanes, sizeof lanes); }

}  // namespace double_lanes
