#include "kernel/base/point2.h"

#include <cmath>

#include "kernel/base/tolerances.h"

namespace kernel {

double VectorLength(const Point2* v) { return std::hypot(v->x, v->y); }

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
