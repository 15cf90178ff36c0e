// Kernel numbers that the curve and loop code does not call: the stationary
// points of a ratio of two quadratics and three small array helpers, kept
// beside the solvers of tolerances.h for callers outside the kernel's own
// walks.
#pragma once

#include <cstdint>

namespace kernel {

/// Parameters t where (p0 t^2 + p1 t + p2) / (q0 t^2 + q1 t + q2) is
/// stationary: both triples are scaled by the sums of their absolute values
/// and the derivative's numerator (up to sign) is solved by SolveQuadratic;
/// its result and flags. A triple of zeros has no ratio: 0, nothing stored.
int RationalStationaryParams(double p0, double p1, double p2, double q0, double q1, double q2,
                             double roots[2], int32_t flags[2]);
/// The stationary parameter within -base .. 1 + base with the smallest
/// (unscaled) ratio, the first of equal ones; false when none lies there.
bool RationalMinimumParam(double p0, double p1, double p2, double q0, double q1, double q2, double* t);

/// Exchanges a[i] and b[i] for i < count (nothing for count <= 0).
void SwapDoubleArrays(double* a, double* b, int32_t count);
/// Sets count doubles to 0.0 (nothing for count <= 0).
void ZeroDoubles(double* array, int32_t count);
/// The largest |a[i]| for i < count: 0.0 for count <= 0, 1.0 for a null
/// array whatever the count.
double MaxAbsDouble(const double* array, int32_t count);

}  // namespace kernel
