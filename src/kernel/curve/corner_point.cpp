#include "kernel/curve/corner_point.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {

CornerPoint* NewCornerPoint(const Point2* point, const Point2* start_tangent, const Point2* end_tangent) {
  auto* c = static_cast<CornerPoint*>(KernelAlloc(sizeof(CornerPoint)));
  if (!c) return nullptr;
  c->point = *point;
  c->start_tangent = *start_tangent;
  c->end_tangent = *end_tangent;
  return c;
}

CornerPoint* NewCornerPointFrom(const Point2 three[3]) { return NewCornerPoint(&three[0], &three[1], &three[2]); }

void FreeCornerPoint(CornerPoint* c) { KernelFree(c); }

int CornerPointAt(const CornerPoint* c, double t, Point2* point, Point2* tangent) {
  if (point) *point = c->point;
  if (!tangent) return 1;
  if (std::fabs(t) <= BaseTolerance()) {
    *tangent = c->start_tangent;
    return 1;
  }
  if (std::fabs(t - 1) <= BaseTolerance()) {
    *tangent = c->end_tangent;
    return 1;
  }
  return 0;
}

bool CornerEvaluate(const CornerPoint* c, double t, int n, Point2* out) {
  if (n < 0) return true;
  out[0] = c->point;
  if (n == 0) return true;
  if (!CornerPointAt(c, t, nullptr, &out[1])) return false;
  for (int k = 2; k <= n; ++k) out[k] = {0, 0};
  return true;
}

int CornerOffsetArc(const CornerPoint* c, double d, ArcRecord* out) {
  if (std::fabs(d) <= CoarseTolerance()) return 0;
  Point2 p = c->start_tangent, q = c->end_tangent;
  VectorNormalize(&c->start_tangent, &p);
  VectorNormalize(&c->end_tangent, &q);
  SegmentCornerArc(&c->point, d, &p, &q, &out->segment);
  out->zero_radius = 0;
  return 1;
}

}  // namespace kernel
