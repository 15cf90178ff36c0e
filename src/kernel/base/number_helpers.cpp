#include "kernel/base/number_helpers.h"

#include <cmath>
#include <utility>

#include "kernel/base/tolerances.h"

namespace kernel {

int RationalStationaryParams(double p0, double p1, double p2, double q0, double q1, double q2,
                             double roots[2], int32_t flags[2]) {
  flags[0] = flags[1] = 0;
  const double sp = std::fabs(p0) + std::fabs(p1) + std::fabs(p2);
  const double sq = std::fabs(q0) + std::fabs(q1) + std::fabs(q2);
  if (sp == 0.0 || sq == 0.0) return 0;
  p0 /= sp, p1 /= sp, p2 /= sp;
  q0 /= sq, q1 /= sq, q2 /= sq;
  return SolveQuadratic(p1 * q0 - p0 * q1, 2.0 * (p2 * q0 - p0 * q2), p2 * q1 - p1 * q2, roots, flags);
}

bool RationalMinimumParam(double p0, double p1, double p2, double q0, double q1, double q2, double* t) {
  double roots[2];
  int32_t flags[2];
  const int n = RationalStationaryParams(p0, p1, p2, q0, q1, q2, roots, flags);
  const double base = BaseTolerance();
  bool found = false;
  double best = 0.0;
  for (int i = 0; i < n; ++i) {
    const double r = roots[i];
    if (r < -base || r > 1.0 + base) continue;
    const double value = ((p0 * r + p1) * r + p2) / ((q0 * r + q1) * r + q2);
    if (!found || value < best) {
      found = true;
      best = value;
      *t = r;
    }
  }
  return found;
}

void SwapDoubleArrays(double* a, double* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) std::swap(a[i], b[i]);
}

void ZeroDoubles(double* array, int32_t count) {
  for (int32_t i = 0; i < count; ++i) array[i] = 0.0;
}

double MaxAbsDouble(const double* array, int32_t count) {
  if (array == nullptr) return 1.0;
  double largest = 0.0;
  for (int32_t i = 0; i < count; ++i) largest = std::fmax(largest, std::fabs(array[i]));
  return largest;
}

}  // namespace kernel
