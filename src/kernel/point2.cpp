#include "kernel/point2.h"

#include <cmath>

#include "kernel/tolerances.h"

namespace kernel {

Point2* MakePoint2(double x, double y, Point2* out) {
  out->x = x;
  out->y = y;
  return out;
}

Point2* CopyPoint2(const Point2* source, Point2* destination) {
  destination->x = source->x;
  destination->y = source->y;
  return destination;
}

Point2* ZeroPoint2(Point2* p) { return MakePoint2(0.0, 0.0, p); }

Point2* VectorAdd(const Point2* a, const Point2* b, Point2* out) { return MakePoint2(a->x + b->x, a->y + b->y, out); }
Point2* VectorSub(const Point2* a, const Point2* b, Point2* out) { return MakePoint2(a->x - b->x, a->y - b->y, out); }
Point2* VectorNegate(const Point2* v, Point2* out) { return MakePoint2(-v->x, -v->y, out); }
Point2* VectorScale(const Point2* v, double s, Point2* out) { return MakePoint2(s * v->x, s * v->y, out); }

Point2* VectorAddScaled(const Point2* p, const Point2* v, double s, Point2* out) {
  return MakePoint2(p->x + s * v->x, p->y + s * v->y, out);
}

Point2* VectorCombine(const Point2* p, double a, const Point2* q, double b, Point2* out) {
  return MakePoint2(a * p->x + b * q->x, a * p->y + b * q->y, out);
}

Point2* VectorCombine3(const Point2* p, const Point2* v, double a, const Point2* w, double b, Point2* out) {
  return MakePoint2(p->x + a * v->x + b * w->x, p->y + a * v->y + b * w->y, out);
}

Point2* Point2Lerp(const Point2* p, const Point2* q, double t, Point2* out) {
  return MakePoint2((1.0 - t) * p->x + t * q->x, (1.0 - t) * p->y + t * q->y, out);
}

Point2* Point2Midpoint(const Point2* p, const Point2* q, Point2* out) {
  return MakePoint2((p->x + q->x) / 2.0, (p->y + q->y) / 2.0, out);
}

Point2* VectorPerpRight(const Point2* v, Point2* out) { return MakePoint2(v->y, -v->x, out); }

Point2* Point2OffsetRight(const Point2* p, const Point2* v, double s, Point2* out) {
  return MakePoint2(p->x + s * v->y, p->y - s * v->x, out);
}

double VectorDot(const Point2* a, const Point2* b) { return a->x * b->x + a->y * b->y; }
double VectorCross(const Point2* a, const Point2* b) { return a->x * b->y - a->y * b->x; }
double VectorLength(const Point2* v) { return std::hypot(v->x, v->y); }
double VectorLengthSquared(const Point2* v) { return v->x * v->x + v->y * v->y; }
double VectorTaxicabLength(const Point2* v) { return std::fabs(v->x) + std::fabs(v->y); }
// The square root of the squares: hypot's care against overflow costs a
// tenth of a large offset, and coordinates the kernel accepts stay far below
// where the squares overflow.
double Point2Distance(const Point2* p, const Point2* q) {
  const double dx = p->x - q->x, dy = p->y - q->y;
  return std::sqrt(dx * dx + dy * dy);
}

double Point2DistanceSquared(const Point2* p, const Point2* q) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  return dx * dx + dy * dy;
}

double Point2TaxicabDistance(const Point2* p, const Point2* q) {
  return std::fabs(p->x - q->x) + std::fabs(p->y - q->y);
}

bool VectorIsZero(const Point2* v) {
  return std::fabs(v->x) <= CoarseTolerance() && std::fabs(v->y) <= CoarseTolerance();
}

bool Point2Equal(const Point2* p, const Point2* q) {
  return std::fabs(p->x - q->x) <= CoarseTolerance() && std::fabs(p->y - q->y) <= CoarseTolerance();
}

int VectorNormalize(const Point2* v, Point2* out) {
  const double s = std::fabs(v->x) + std::fabs(v->y);
  if (s <= BaseTolerance()) return 0;
  const double x = v->x / s, y = v->y / s;
  const double l = std::hypot(x, y);
  MakePoint2(x / l, y / l, out);
  return 1;
}

bool VectorNormalizeTaxicab(const Point2* v, Point2* out) {
  const double s = std::fabs(v->x) + std::fabs(v->y);
  if (s <= CoarseTolerance()) return false;
  MakePoint2(v->x / s, v->y / s, out);
  return true;
}

bool VectorsParallel(const Point2* a, const Point2* b) {
  return std::fabs(VectorCross(a, b)) <=
         BaseTolerance() * (std::fabs(a->x) + std::fabs(a->y)) * (std::fabs(b->x) + std::fabs(b->y));
}

double VectorSinAngle(const Point2* a, const Point2* b) {
  return VectorCross(a, b) / (VectorLength(a) * VectorLength(b));
}

double VectorCosAngle(const Point2* a, const Point2* b) {
  return VectorDot(a, b) / (VectorLength(a) * VectorLength(b));
}

double VectorAngleBetween(const Point2* a, const Point2* b) {
  return AngleFromComponents(VectorCross(a, b), VectorDot(a, b));
}

double VectorAngle(const Point2* v) {
  Point2 n;
  if (!VectorNormalize(v, &n)) return 0.0;
  return AngleFromComponents(n.y, n.x);
}

bool VectorInsideAngle(const Point2* a, const Point2* b, const Point2* v) {
  const double c = VectorCross(a, b);
  if (c > 0) return VectorCross(a, v) > 0 && VectorCross(v, b) > 0;
  if (c < 0) return VectorCross(a, v) < 0 && VectorCross(v, b) < 0;
  return true;
}

Point2* VectorRotate(const Point2* v, double angle, Point2* out) {
  return VectorRotateCosSin(v, std::cos(angle), std::sin(angle), out);
}

Point2* VectorRotateCosSin(const Point2* v, double c, double s, Point2* out) {
  return MakePoint2(v->x * c - v->y * s, v->x * s + v->y * c, out);
}

Point2* Point2Rotate(const Point2* p, const Point2* centre, double angle, Point2* out) {
  return Point2RotateCosSin(p, centre, std::cos(angle), std::sin(angle), out);
}

Point2* Point2RotateCosSin(const Point2* p, const Point2* centre, double c, double s, Point2* out) {
  Point2 d{p->x - centre->x, p->y - centre->y};
  VectorRotateCosSin(&d, c, s, &d);
  return MakePoint2(centre->x + d.x, centre->y + d.y, out);
}

Point2* Point2Mirror(const Point2* p, const Point2* q, const Point2* n, Point2* out) {
  const double k = 2.0 * ((p->x - q->x) * n->x + (p->y - q->y) * n->y);
  return MakePoint2(p->x - k * n->x, p->y - k * n->y, out);
}

double Point2ProjectParam(const Point2* p, const Point2* q, const Point2* x, Point2* foot) {
  const Point2 d{q->x - p->x, q->y - p->y};
  const Point2 w{x->x - p->x, x->y - p->y};
  const double t = VectorDot(&d, &w) / VectorLengthSquared(&d);
  if (foot) MakePoint2(p->x + t * d.x, p->y + t * d.y, foot);
  return t;
}

int Point2Side(const Point2* p, const Point2* q, const Point2* d) {
  const Point2 w{p->x - q->x, p->y - q->y};
  const double c = VectorCross(&w, d);
  if (c > CoarseTolerance()) return 1;
  if (c < -CoarseTolerance()) return -1;
  return 0;
}

void ChordCoordinates(const Point2* s, const Point2* e, const Point2* x, double* u, double* v) {
  const Point2 d{e->x - s->x, e->y - s->y};
  const Point2 w{x->x - s->x, x->y - s->y};
  const double l2 = VectorLengthSquared(&d);
  *u = VectorDot(&d, &w) / l2;
  *v = VectorCross(&d, &w) / l2;
}

}  // namespace kernel
