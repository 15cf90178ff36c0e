// Higher derivatives of rational (homogeneous) points and of offset points.
#pragma once

#include "kernel/base/point2.h"

namespace kernel {

/// Homogeneous point (x w, y w, w).
struct Homogeneous {
  double x, y, w;
};

/// H(t) = c[0] + t c[1] + t^2 c[2] and its derivatives 0..max(n, 2) into out
/// (orders 3..n are zero).
void QuadraticDerivatives(const Homogeneous c[3], double t, int n, Homogeneous* out);
/// Derivatives 0..n of (x, y) / w; false when |w0| <= base or out of memory.
bool RationalDerivatives(const Homogeneous* h, int n, Point2* out);
/// Derivatives 0..n of |T|; false when |T0| <= base.
bool SpeedDerivatives(const Point2* t, const double* binomial, int n, double* out);
/// Derivatives 0..n of the unit right normal of T = d[1]; d holds n + 2 entries.
bool UnitNormalDerivatives(const Point2* d, int n, Point2* out);
/// Derivatives 0..n of d[0] + e N; d holds n + 2 entries.
bool OffsetPointDerivatives(const Point2* d, double e, int n, Point2* out);

}  // namespace kernel
