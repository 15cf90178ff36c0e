#include "kernel/curve/arc_record.h"

#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
RecordPool g_arc_pool;

// Parameter t with [t0 - base, t1 + base].
bool InRange(double t, double t0, double t1) {
  return t >= t0 - BaseTolerance() && t <= t1 + BaseTolerance();
}

ArcRecord* Taken(ArcRecord* a, uint8_t flag) {
  a->zero_radius = flag;
  return a;
}
}  // namespace

ArcRecord* TakeArcRecord() {
  return static_cast<ArcRecord*>(
      PoolTake(&g_arc_pool.slots, g_arc_pool.slot_count, &g_arc_pool.live_count, sizeof(ArcRecord)));
}

void FreeArcRecord(ArcRecord* a) {
  PoolGive(a, &g_arc_pool.slots, g_arc_pool.slot_count, &g_arc_pool.live_count, nullptr);
}

int32_t ArcPoolLiveCount() { return g_arc_pool.live_count; }

int32_t SetArcPoolSize(int32_t slots) {
  if (g_arc_pool.live_count == 0) g_arc_pool.slot_count = slots;
  return g_arc_pool.slot_count;
}

ArcRecord* CopyArc(const ArcRecord* a) {
  ArcRecord* c = TakeArcRecord();
  return c ? CopyArcInto(a, c) : nullptr;
}

ArcRecord* CopyArcInto(const ArcRecord* source, ArcRecord* target) {
  CopySegment(&source->segment, &target->segment);
  target->zero_radius = source->zero_radius;
  return target;
}

double MakeArcFromAngles(const Point2* c, double r, double a0, double phi, int direction, ArcRecord* out) {
  // A negative sweep runs the other way: the same arc as the positive sweep in
  // the opposite direction (so a signed sweep of -2 pi is a full circle too).
  if (phi < 0) {
    phi = -phi;
    direction = direction == 1 ? -1 : 1;
  }
  if (std::fabs(r) <= CoarseTolerance()) {
    out->zero_radius = 1;
    r = GetCoarseToleranceRatio() * 0.05 / std::fmax(std::fabs(std::sin(phi / 2)), 0.01);
  } else {
    out->zero_radius = 0;
  }
  if (phi >= kTwoPi - BaseTolerance()) {
    SegmentFromArc(c, r, a0, kPi, direction, &out->segment);
    return 2;
  }
  SegmentFromArc(c, r, a0, phi, direction, &out->segment);
  return 1;
}

ArcRecord* MakeArcByBulge(const Point2* start, const Point2* end, double bulge, ArcRecord* out) {
  MakeSegment(start, end, bulge, &out->segment);
  return Taken(out, 0);
}

ArcRecord* MakeCircle(const Point2* c, double radius, ArcRecord* out) {
  uint8_t flag = 0;
  if (std::fabs(radius) <= CoarseTolerance()) {
    flag = 1;
    radius = GetCoarseToleranceRatio() * 0.1;
  }
  SegmentHalfCircle(c, radius, &out->segment);
  return Taken(out, flag);
}

ArcRecord* MakeCircleThrough(const Point2* c, const Point2* p, ArcRecord* out) {
  if (Point2Equal(c, p)) return MakeCircle(c, 0.0, out);
  SegmentHalfCircleFrom(c, p, &out->segment);
  return Taken(out, 0);
}

ArcRecord* NewArcFromAngles(const Point2* c, double r, double a0, double sweep, int direction, double* end_param) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  const double e = MakeArcFromAngles(c, r, a0, sweep, direction, a);
  if (end_param) *end_param = e;
  return a;
}

ArcRecord* NewCircle(const Point2* c, double radius) {
  ArcRecord* a = TakeArcRecord();
  return a ? MakeCircle(c, radius, a) : nullptr;
}

ArcRecord* NewCircleThrough(const Point2* c, const Point2* p) {
  ArcRecord* a = TakeArcRecord();
  return a ? MakeCircleThrough(c, p, a) : nullptr;
}

ArcRecord* NewArcThrough(const Point2* s, const Point2* m, const Point2* e) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  SegmentThroughPoint(s, m, e, &a->segment);
  return Taken(a, 0);
}

ArcRecord* NewArcAroundCentre(const Point2* c, const Point2* s, const Point2* e, int direction) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  SegmentAroundCentre(s, e, c, direction, &a->segment);
  return Taken(a, 0);
}

ArcRecord* NewCornerArc(const Point2* corner, double radius, const Point2* in_dir, const Point2* out_dir) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  uint8_t flag = 0;
  if (std::fabs(radius) <= BaseTolerance()) {
    flag = 1;
    radius = GetCoarseToleranceRatio() * 0.1;
  }
  SegmentCornerArc(corner, radius, in_dir, out_dir, &a->segment);
  return Taken(a, flag);
}

ArcRecord* NewJoinArc(const Point2* p1, const Point2* p2, const Point2* d1, const Point2* d2, double distance) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  SegmentJoinArc(p1, p2, d1, d2, distance, &a->segment);
  return Taken(a, 1);
}

ArcRecord* NewArcFromTangent(const Point2* s, const Point2* dir, const Point2* e) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  SegmentFromTangent(s, dir, e, &a->segment);
  return Taken(a, 0);
}

ArcRecord* NewArcToTangent(const Point2* s, const Point2* e, const Point2* end_dir) {
  const Point2 back{-end_dir->x, -end_dir->y};
  ArcRecord* a = NewArcFromTangent(e, &back, s);
  if (a) SegmentReverse(&a->segment, &a->segment);
  return a;
}

ArcRecord* NewArcFromTangents(const Point2* s, const Point2* p, const Point2* e, const Point2* q) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  if (!SegmentFromTangents(s, p, e, q, &a->segment)) {
    FreeArcRecord(a);
    return nullptr;
  }
  return Taken(a, 0);
}

bool ArcIsPoint(const ArcRecord* a) { return a->zero_radius != 0; }

namespace {
// Clamps t to 0..2 as the arc evaluation does; NaN becomes 0.
double ClampArcParam(double t) {
  if (!(t > 0)) return 0;
  return t;
}
}  // namespace

bool ArcDerivatives(const ArcRecord* a, double t, int n, Point2* out) {
  if (a->zero_radius) {
    if (n < 0) return true;
    SegmentCentre(&a->segment, &out[0]);
    for (int k = 1; k <= n; ++k) out[k] = {0, 0};
    return true;
  }
  t = ClampArcParam(t);
  if (t <= 1) return SegmentEvaluate(&a->segment, t, n, out) != 0;
  if (t >= 2) t = 2;
  BulgeSegment rest;
  if (!SegmentComplement(&a->segment, &rest)) return SegmentEvaluate(&a->segment, 1.0, n, out) != 0;
  return SegmentEvaluate(&rest, t - 1, n, out) != 0;
}

bool ArcPointAt(const ArcRecord* a, double t, Point2* point, Point2* tangent) {
  t = ClampArcParam(t);
  if (t <= 1) {
    SegmentPointAt(&a->segment, t, point, tangent);
  } else {
    if (t >= 2) t = 2;
    BulgeSegment rest;
    // A straight segment has no rest of circle; its end stands for it.
    if (SegmentComplement(&a->segment, &rest)) SegmentPointAt(&rest, t - 1, point, tangent);
    else SegmentPointAt(&a->segment, 1.0, point, tangent);
  }
  if (a->zero_radius && point) SegmentCentre(&a->segment, point);
  return true;
}

double ArcLength(const ArcRecord* a, double t0, double t1) {
  if (a->zero_radius) return 0;
  const double tc = CoarseTolerance();
  const BulgeSegment* s = &a->segment;
  BulgeSegment rest, sub;
  const bool has_rest = SegmentComplement(s, &rest) != nullptr;
  if (std::fabs(t0) <= tc && std::fabs(t1 - 1) <= tc) return SegmentLength(s);
  if (std::fabs(t0) <= tc && std::fabs(t1 - 2) <= tc) return SegmentLength(s) + (has_rest ? SegmentLength(&rest) : 0);
  if (t1 < 1) return SegmentLength(SegmentSubRange(s, t0, t1, &sub));
  if (!has_rest) return SegmentLength(SegmentSubRange(s, t0, 1, &sub));
  if (t0 > 1) return SegmentLength(SegmentSubRange(&rest, t0 - 1, t1 - 1, &sub));
  double len = SegmentLength(SegmentSubRange(s, t0, 1, &sub));
  len += SegmentLength(SegmentSubRange(&rest, 0, t1 - 1, &sub));
  return len;
}

double ArcRadius(const ArcRecord* a) { return a->zero_radius ? 0 : SegmentRadius(&a->segment); }

double ArcStartAngle(const ArcRecord* a) {
  double angle = 0;
  SegmentArcData(&a->segment, nullptr, nullptr, nullptr, &angle, nullptr, nullptr);
  return angle;
}

double ArcSweep(const ArcRecord* a, double t0, double t1) {
  return a->zero_radius ? 0 : SegmentSweep(&a->segment, t0, t1);
}

double ArcAngleAt(const ArcRecord* a, double t) { return a->zero_radius ? 0 : SegmentAngleAt(&a->segment, t); }

double ArcParamAtAngle(const ArcRecord* a, double angle) {
  return a->zero_radius ? 0 : SegmentParamAtAngle(&a->segment, angle);
}

int ArcDirection(const ArcRecord* a) { return a->zero_radius ? 0 : SegmentDirection(&a->segment); }

Point2* ArcCentre(const ArcRecord* a, Point2* out) { return SegmentCentre(&a->segment, out); }

double ArcBulge(const ArcRecord* a) { return a->zero_radius ? 0 : a->segment.bulge; }

bool ArcCurvature(const ArcRecord* a, double* curvature) {
  if (a->zero_radius) return false;
  *curvature = SegmentCurvature(&a->segment);
  return true;
}

bool ArcSubRangeEnds(const ArcRecord* a, double t0, double t1, Point2* start, Point2* end, double* bulge) {
  if (a->zero_radius) return false;
  if (t1 <= 1 + BaseTolerance()) return SegmentSubRangeEnds(&a->segment, t0, t1, start, end, bulge);
  // A range running on into the rest of the circle: the sub-arc of the
  // circle from t0 to t1 as one segment, through its middle point.
  Point2 mid;
  ArcPointAt(a, t0, start, nullptr);
  ArcPointAt(a, t1, end, nullptr);
  ArcPointAt(a, (t0 + t1) / 2, &mid, nullptr);
  if (Point2Equal(start, end)) return false;  // a whole circle is no single segment
  BulgeSegment s;
  SegmentThroughPoint(start, &mid, end, &s);
  *bulge = s.bulge;
  return true;
}

bool ArcCentreFromTangent(const Point2* p, const Point2* dir, const Point2* q, Point2* centre) {
  return CentreFromTangent(p, dir, q, centre);
}

CurveBox* ArcBox(const ArcRecord* a, double t0, double t1, CurveBox* box) {
  if (a->zero_radius) {
    Point2 c;
    SegmentCentre(&a->segment, &c);
    return BoxFromPoint(box, &c);
  }
  if (t1 <= 1 + BaseTolerance()) return SegmentBox(&a->segment, t0, t1, box);
  const double r = SegmentRadius(&a->segment);
  if (r >= 0) {
    Point2 c;
    SegmentCentre(&a->segment, &c);
    return MakeBoxAround(box, &c, 2 * r, 2 * r);
  }
  Point2 p0, p1;
  ArcPointAt(a, t0, &p0, nullptr);
  ArcPointAt(a, t1, &p1, nullptr);
  BoxFromPoint(box, &p0);
  return BoxAddPoint(box, &p1);
}

bool ArcFindPoint(const ArcRecord* a, double t0, double t1, const Point2* p, double e, double* t_out,
                  double* distance) {
  if (a->zero_radius) {
    if (t_out) *t_out = 0.5;
    Point2 c;
    SegmentCentre(&a->segment, &c);
    if (Point2TaxicabDistance(&c, p) > e) return false;
    if (distance) *distance = Point2Distance(&c, p);
    return true;
  }
  double t = 0, d = 0;
  if (SegmentFindPoint(&a->segment, p, e, &t, &d) && InRange(t, t0, t1)) {
    if (t_out) *t_out = t;
    if (distance) *distance = d;
    return true;
  }
  if (t1 <= 1 + BaseTolerance()) return false;
  BulgeSegment rest;
  if (!SegmentComplement(&a->segment, &rest)) return false;
  if (!SegmentFindPoint(&rest, p, e, &t, &d)) return false;
  t += 1;
  if (!InRange(t, t0, t1)) return false;
  if (t_out) *t_out = t;
  if (distance) *distance = d;
  return true;
}

bool ArcFindParam(const ArcRecord* a, double t0, double t1, const Point2* p, double* t_out, Point2* foot) {
  const BulgeSegment* s = &a->segment;
  double ta = 0, tb = 0;
  Point2 fa, fb;
  bool first = false, second = false;
  if (t1 <= 1) {
    if (SegmentProjectPoint(s, p, &ta, &fa)) {
      *t_out = ta;
      if (foot) *foot = fa;
      return InRange(ta, t0, t1);
    }
  } else {
    first = t0 < 1 && SegmentProjectPoint(s, p, &ta, &fa) && InRange(ta, t0, t1);
    BulgeSegment rest;
    second = SegmentComplement(s, &rest) && SegmentProjectPoint(&rest, p, &tb, &fb) && InRange(tb + 1, t0, t1) &&
             tb <= 1 - BaseTolerance();
    if (first && second) {
      if (Point2Distance(&fb, p) < Point2Distance(&fa, p)) first = false;
      else second = false;
    }
    if (first) {
      *t_out = ta;
      if (foot) *foot = fa;
      return true;
    }
    if (second) {
      *t_out = tb + 1;
      if (foot) *foot = fb;
      return true;
    }
  }
  Point2 c;
  SegmentCentre(s, &c);
  if (Point2Equal(p, &c)) {
    *t_out = (t0 + t1) / 2;
    if (foot) SegmentPointAt(s, *t_out, foot, nullptr);
    return true;
  }
  return false;
}

int ArcAddExtreme(const ArcRecord* a, const Point2* p, double t0, double t1, int axis, int side, KernelList* list) {
  double t;
  if (!ArcFindParam(a, t0, t1, p, &t, nullptr)) return 0;
  auto* x = static_cast<AxisExtreme*>(KernelAlloc(sizeof(AxisExtreme)));
  if (!x) return -1;
  x->param.t = t;
  x->param.j = t > 1 ? 1 : 0;
  x->value = axis == 0 ? p->x : p->y;
  x->side = side;
  if (!ListAppend(list, x)) {
    KernelFree(x);
    return -1;
  }
  return 1;
}

int ArcAxisExtremes(const ArcRecord* a, double t0, double t1, int axis, KernelList* list) {
  double r = SegmentRadius(&a->segment);
  if (r < 0) r = 0;
  Point2 c;
  SegmentCentre(&a->segment, &c);
  const Point2 hi = axis == 0 ? Point2{c.x + r, c.y} : Point2{c.x, c.y + r};
  const Point2 lo = axis == 0 ? Point2{c.x - r, c.y} : Point2{c.x, c.y - r};
  const int n1 = ArcAddExtreme(a, &hi, t0, t1, axis, 1, list);
  if (n1 < 0) return -1;
  const int n2 = ArcAddExtreme(a, &lo, t0, t1, axis, -1, list);
  if (n2 < 0) return -1;
  return n1 + n2;
}

ArcRecord* ArcComplement(const ArcRecord* a, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  if (!SegmentComplement(&a->segment, &out->segment)) return nullptr;
  out->zero_radius = flag;
  return out;
}

ArcRecord* ArcReverse(const ArcRecord* a, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  SegmentReverse(&a->segment, &out->segment);
  out->zero_radius = flag;
  return out;
}

void ArcNegateBulge(ArcRecord* a) { SegmentNegateBulge(&a->segment); }

int OffsetArc(const ArcRecord* a, double d, ArcRecord* out) {
  if (a->zero_radius) {
    const ArcRecord src = *a;
    out->zero_radius = 0;
    return SegmentConcentricSigned(&src.segment, d, &out->segment) ? 1 : 0;
  }
  BulgeSegment o;
  if (OffsetSegment(&a->segment, d, &o) && SegmentRadius(&o) > CoarseTolerance()) {
    out->segment = o;
    out->zero_radius = 0;
    return 1;
  }
  CopyArcInto(a, out);
  out->zero_radius = 1;
  return 1;
}

const ArcRecord* TranslateArc(const ArcRecord* a, const Point2* v, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  TranslateSegment(&a->segment, v, &out->segment);
  out->zero_radius = flag;
  return a;
}

const ArcRecord* ScaleArc(const ArcRecord* a, const Point2* v, double k, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  ScaleSegment(&a->segment, v, k, &out->segment);
  out->zero_radius = flag;
  return a;
}

uint8_t RotateArc(const ArcRecord* a, const Point2* c, double cs, double sn, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  RotateSegment(&a->segment, c, cs, sn, &out->segment);
  out->zero_radius = flag;
  return flag;
}

const ArcRecord* MirrorArc(const ArcRecord* a, const Point2* point, const Point2* n, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  MirrorSegment(&a->segment, point, n, &out->segment);
  out->zero_radius = flag;
  return a;
}

bool TransformArc(const ArcRecord* a, const AffineTransform* m, ArcRecord* out) {
  const uint8_t flag = a->zero_radius;
  const bool ok = TransformSegment(&a->segment, m, &out->segment);
  out->zero_radius = flag;
  return ok;
}

}  // namespace kernel
