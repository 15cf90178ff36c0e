// Point2: the kernel's 2D point and vector, and its arithmetic. Outputs are
// caller storage that may alias an input; functions return the output.
#pragma once

#include <cmath>

#include "kernel/base/tolerances.h"

namespace kernel {

struct Point2 {
  double x;
  double y;
};

// The small operations are inline: the curve and loop code makes millions
// of them in one offset.
inline Point2* MakePoint2(double x, double y, Point2* out) {
  out->x = x;
  out->y = y;
  return out;
}

inline Point2* CopyPoint2(const Point2* source, Point2* destination) {
  destination->x = source->x;
  destination->y = source->y;
  return destination;
}

inline Point2* ZeroPoint2(Point2* p) { return MakePoint2(0.0, 0.0, p); }

inline Point2* VectorAdd(const Point2* a, const Point2* b, Point2* out) {
  return MakePoint2(a->x + b->x, a->y + b->y, out);
}
inline Point2* VectorSub(const Point2* a, const Point2* b, Point2* out) {
  return MakePoint2(a->x - b->x, a->y - b->y, out);
}
inline Point2* VectorNegate(const Point2* v, Point2* out) { return MakePoint2(-v->x, -v->y, out); }
inline Point2* VectorScale(const Point2* v, double s, Point2* out) { return MakePoint2(s * v->x, s * v->y, out); }

/// P + s v.
inline Point2* VectorAddScaled(const Point2* p, const Point2* v, double s, Point2* out) {
  return MakePoint2(p->x + s * v->x, p->y + s * v->y, out);
}

/// a P + b Q.
inline Point2* VectorCombine(const Point2* p, double a, const Point2* q, double b, Point2* out) {
  return MakePoint2(a * p->x + b * q->x, a * p->y + b * q->y, out);
}

/// P + a V + b W.
inline Point2* VectorCombine3(const Point2* p, const Point2* v, double a, const Point2* w, double b, Point2* out) {
  return MakePoint2(p->x + a * v->x + b * w->x, p->y + a * v->y + b * w->y, out);
}

inline Point2* Point2Lerp(const Point2* p, const Point2* q, double t, Point2* out) {
  return MakePoint2((1.0 - t) * p->x + t * q->x, (1.0 - t) * p->y + t * q->y, out);
}

inline Point2* Point2Midpoint(const Point2* p, const Point2* q, Point2* out) {
  return MakePoint2((p->x + q->x) / 2.0, (p->y + q->y) / 2.0, out);
}

/// (v.y, -v.x): turned 90 degrees clockwise.
inline Point2* VectorPerpRight(const Point2* v, Point2* out) { return MakePoint2(v->y, -v->x, out); }

/// P moved by s to the right of direction v (v not normalised here).
inline Point2* Point2OffsetRight(const Point2* p, const Point2* v, double s, Point2* out) {
  return MakePoint2(p->x + s * v->y, p->y - s * v->x, out);
}

inline double VectorDot(const Point2* a, const Point2* b) { return a->x * b->x + a->y * b->y; }
inline double VectorCross(const Point2* a, const Point2* b) { return a->x * b->y - a->y * b->x; }
inline double VectorLengthSquared(const Point2* v) { return v->x * v->x + v->y * v->y; }
inline double VectorTaxicabLength(const Point2* v) { return std::fabs(v->x) + std::fabs(v->y); }
// The square root of the squares: hypot's care against overflow costs a
// tenth of a large offset, and coordinates the kernel accepts stay far below
// where the squares overflow.
inline double Point2Distance(const Point2* p, const Point2* q) {
  const double dx = p->x - q->x, dy = p->y - q->y;
  return std::sqrt(dx * dx + dy * dy);
}

inline double Point2DistanceSquared(const Point2* p, const Point2* q) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  return dx * dx + dy * dy;
}

inline double Point2TaxicabDistance(const Point2* p, const Point2* q) {
  return std::fabs(p->x - q->x) + std::fabs(p->y - q->y);
}

/// Both components within the coarse tolerance.
inline bool VectorIsZero(const Point2* v) {
  return std::fabs(v->x) <= CoarseTolerance() && std::fabs(v->y) <= CoarseTolerance();
}

/// Coordinates agree within the coarse tolerance in x and in y.
inline bool Point2Equal(const Point2* p, const Point2* q) {
  return std::fabs(p->x - q->x) <= CoarseTolerance() && std::fabs(p->y - q->y) <= CoarseTolerance();
}

/// 1 and the unit vector; 0 (out untouched) when |x| + |y| <= base.
inline int VectorNormalize(const Point2* v, Point2* out) {
  const double s = std::fabs(v->x) + std::fabs(v->y);
  if (s <= BaseTolerance()) return 0;
  // x and y lie within [-1, 1] and one of them beyond a half, so the square
  // root of the squares is safe from overflow and underflow here.
  const double x = v->x / s, y = v->y / s;
  const double l = std::sqrt(x * x + y * y);
  MakePoint2(x / l, y / l, out);
  return 1;
}

/// v / (|x| + |y|); false (out untouched) when that sum <= coarse.
inline bool VectorNormalizeTaxicab(const Point2* v, Point2* out) {
  const double s = std::fabs(v->x) + std::fabs(v->y);
  if (s <= CoarseTolerance()) return false;
  MakePoint2(v->x / s, v->y / s, out);
  return true;
}

double VectorLength(const Point2* v);
bool VectorsParallel(const Point2* a, const Point2* b);
double VectorSinAngle(const Point2* a, const Point2* b);
double VectorCosAngle(const Point2* a, const Point2* b);
/// Counter-clockwise angle from a to b in [0, 2 pi).
double VectorAngleBetween(const Point2* a, const Point2* b);
/// Direction angle of v in [0, 2 pi); 0 for a zero vector.
double VectorAngle(const Point2* v);
/// Is v strictly inside the smaller angle between a and b (true for parallel a, b).
bool VectorInsideAngle(const Point2* a, const Point2* b, const Point2* v);
Point2* VectorRotate(const Point2* v, double angle, Point2* out);
Point2* VectorRotateCosSin(const Point2* v, double c, double s, Point2* out);
Point2* Point2Rotate(const Point2* p, const Point2* centre, double angle, Point2* out);
Point2* Point2RotateCosSin(const Point2* p, const Point2* centre, double c, double s, Point2* out);
/// Reflection in the line through Q perpendicular to the unit vector n.
Point2* Point2Mirror(const Point2* p, const Point2* q, const Point2* n, Point2* out);
/// Parameter of the foot of X on the line P -> Q; foot optional.
double Point2ProjectParam(const Point2* p, const Point2* q, const Point2* x, Point2* foot);
/// +1, -1 or 0 by the sign of cross(P - Q, d) beyond the coarse tolerance.
int Point2Side(const Point2* p, const Point2* q, const Point2* d);
/// u along and v across the chord S -> E, both in chord lengths.
void ChordCoordinates(const Point2* s, const Point2* e, const Point2* x, double* u, double* v);

}  // namespace kernel
