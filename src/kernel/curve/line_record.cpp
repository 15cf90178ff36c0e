#include "kernel/curve/line_record.h"

#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
RecordPool g_line_pool;
inline Point2 S(const LineRecord* l) { return {l->sx, l->sy}; }
inline Point2 E(const LineRecord* l) { return {l->ex, l->ey}; }
inline Point2 D(const LineRecord* l) { return {l->ex - l->sx, l->ey - l->sy}; }
}  // namespace

LineRecord* TakeLineRecord() {
  return static_cast<LineRecord*>(
      PoolTake(&g_line_pool.slots, g_line_pool.slot_count, &g_line_pool.live_count, sizeof(LineRecord)));
}

void FreeLineRecord(LineRecord* l) {
  PoolGive(l, &g_line_pool.slots, g_line_pool.slot_count, &g_line_pool.live_count, nullptr);
}

int32_t LinePoolLiveCount() { return g_line_pool.live_count; }

int32_t SetLinePoolSize(int32_t slots) {
  // The slot array is sized when the pool is empty; changing it while records
  // are parked would lose them, so the change takes effect on an empty pool.
  if (g_line_pool.live_count == 0) g_line_pool.slot_count = slots;
  return g_line_pool.slot_count;
}

LineRecord* NewLine(const Point2* start, const Point2* end) {
  LineRecord* l = TakeLineRecord();
  return l ? MakeLine(start, end, l) : nullptr;
}

LineRecord* MakeLine(const Point2* start, const Point2* end, LineRecord* out) {
  *out = {start->x, start->y, end->x, end->y};
  return out;
}

LineRecord* CopyLine(const LineRecord* l) {
  LineRecord* c = TakeLineRecord();
  if (c) *c = *l;
  return c;
}

LineRecord* CopyLineInto(const LineRecord* source, LineRecord* target) {
  *target = *source;
  return target;
}

void LineDerivatives(const LineRecord* l, double t, int n, Point2* out) {
  if (n < 0) return;
  const Point2 s = S(l), e = E(l);
  Point2Lerp(&s, &e, t, &out[0]);
  if (n >= 1) out[1] = D(l);
  for (int k = 2; k <= n; ++k) out[k] = {0, 0};
}

void LinePointAt(const LineRecord* l, double t, Point2* point, Point2* tangent) {
  const Point2 s = S(l), e = E(l), d = D(l);
  if (point) Point2Lerp(&s, &e, t, point);
  if (tangent) *tangent = d;
}

double LineParamOfPoint(const LineRecord* l, const Point2* x, Point2* foot) {
  const Point2 s = S(l), d = D(l);
  double t = 0;
  if (!(std::fabs(d.x) <= CoarseTolerance() && std::fabs(d.y) <= CoarseTolerance())) {
    const Point2 w{x->x - s.x, x->y - s.y};
    t = VectorDot(&w, &d) / VectorDot(&d, &d);
  }
  if (foot) MakePoint2(s.x + t * d.x, s.y + t * d.y, foot);
  return t;
}

double LineLength(const LineRecord* l, double t0, double t1) {
  const Point2 d = D(l);
  return VectorLength(&d) * (t1 - t0);
}

bool LineSubRangeEnds(const LineRecord* l, double t0, double t1, Point2* start, Point2* end, double* bulge) {
  LinePointAt(l, t0, start, nullptr);
  LinePointAt(l, t1, end, nullptr);
  *bulge = 0;
  return true;
}

CurveBox* LineBox(const LineRecord* l, double t0, double t1, CurveBox* box) {
  Point2 a, b;
  LinePointAt(l, t0, &a, nullptr);
  LinePointAt(l, t1, &b, nullptr);
  BoxFromPoint(box, &a);
  return BoxAddPoint(box, &b);
}

bool LineFindPoint(const LineRecord* l, double t0, double t1, const Point2* p, double e, double* t_out,
                   double* distance) {
  const Point2 s = S(l), d = D(l);
  const double l2 = VectorLengthSquared(&d);
  const double big = std::fmax(std::fabs(d.x), std::fabs(d.y));
  if (l2 <= 0 || big <= 0) return false;  // no extent: no parameter to give
  const Point2 w{p->x - s.x, p->y - s.y};
  const double t = VectorDot(&w, &d) / l2;
  const double g = e / big;
  if (t < t0 - g || t > t1 + g) return false;
  if (t_out) *t_out = t;
  const Point2 f{s.x + t * d.x, s.y + t * d.y};
  const double dist = Point2Distance(&f, p);
  if (dist > e) return false;
  if (distance) *distance = dist;
  return true;
}

int LineFartherEnd(const LineRecord* l, const Point2* x, double a, double b, Point2* out) {
  Point2 pa, pb;
  LinePointAt(l, a, &pa, nullptr);
  LinePointAt(l, b, &pb, nullptr);
  *out = Point2Distance(x, &pa) >= Point2Distance(x, &pb) ? pa : pb;
  return 1;
}

LineRecord* ReverseLine(const LineRecord* l, LineRecord* out) {
  const LineRecord src = *l;
  *out = {src.ex, src.ey, src.sx, src.sy};
  return out;
}

LineRecord* OffsetLine(const LineRecord* l, double s, LineRecord* out) {
  const Point2 d = D(l);
  Point2 u = d;
  VectorNormalize(&d, &u);
  const LineRecord src = *l;
  *out = {src.sx + s * u.y, src.sy - s * u.x, src.ex + s * u.y, src.ey - s * u.x};
  return out;
}

const LineRecord* TranslateLine(const LineRecord* l, const Point2* v, LineRecord* out) {
  const LineRecord src = *l;
  *out = {src.sx + v->x, src.sy + v->y, src.ex + v->x, src.ey + v->y};
  return l;
}

const LineRecord* ScaleLine(const LineRecord* l, const Point2* v, double k, LineRecord* out) {
  const LineRecord src = *l;
  *out = {k * src.sx + v->x, k * src.sy + v->y, k * src.ex + v->x, k * src.ey + v->y};
  return l;
}

LineRecord* MirrorLine(const LineRecord* l, const Point2* point, const Point2* n, LineRecord* out) {
  Point2 a = S(l), b = E(l);
  Point2Mirror(&a, point, n, &a);
  Point2Mirror(&b, point, n, &b);
  return MakeLine(&a, &b, out);
}

LineRecord* RotateLine(const LineRecord* l, const Point2* c, double cs, double sn, LineRecord* out) {
  Point2 a = S(l), b = E(l);
  Point2RotateCosSin(&a, c, cs, sn, &a);
  Point2RotateCosSin(&b, c, cs, sn, &b);
  return MakeLine(&a, &b, out);
}

LineRecord* TransformLine(const LineRecord* l, const AffineTransform* m, LineRecord* out) {
  Point2 a = S(l), b = E(l);
  TransformPoint(&a, m, &a);
  TransformPoint(&b, m, &b);
  return MakeLine(&a, &b, out);
}

}  // namespace kernel
