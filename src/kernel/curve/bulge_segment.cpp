#include "kernel/curve/bulge_segment.h"

#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
// Derived quantities of a segment.
struct Geo {
  double dx, dy, c, b, s, g, mx, my;
};

Geo GeoOf(const BulgeSegment* seg) {
  Geo q;
  q.dx = seg->ex - seg->sx;
  q.dy = seg->ey - seg->sy;
  q.c = 0;
  q.b = seg->bulge;
  q.s = 2 * q.b / (1 + q.b * q.b);
  q.g = 1 - q.b * q.s;
  q.mx = (seg->sx + seg->ex) / 2;
  q.my = (seg->sy + seg->ey) / 2;
  return q;
}

// The chord length costs a hypot; only the measures that need it ask for it.
Geo GeoWithChord(const BulgeSegment* seg) {
  Geo q = GeoOf(seg);
  q.c = std::hypot(q.dx, q.dy);
  return q;
}

bool IsStraight(const BulgeSegment* s) { return std::fabs(4 * s->bulge) <= BaseTolerance(); }
}  // namespace

bool SegmentPointAtFormula(const BulgeSegment* seg, double t, Point2* point, Point2* tangent) {
  const Geo q = GeoOf(seg);
  const double A = (1 - t) * (1 - t), B = t * t, m = 2 * t * (1 - t);
  const double w = A + B + m * q.g;
  if (point) {
    const double gqx = q.g * q.mx + (q.s / 2) * q.dy, gqy = q.g * q.my - (q.s / 2) * q.dx;
    MakePoint2((A * seg->sx + B * seg->ex + m * gqx) / w, (A * seg->sy + B * seg->ey + m * gqy) / w, point);
  }
  if (tangent) {
    const double K = m + q.g * (A + B);
    const double w2 = w * w;
    MakePoint2((q.dx * K - q.s * q.dy * (B - A)) / w2, (q.dy * K + q.s * q.dx * (B - A)) / w2, tangent);
  }
  return true;
}

int SegmentEvaluate(const BulgeSegment* s, double t, int n, Point2* out) {
  if (n < 0) return 1;
  if (n == 0) SegmentPointAt(s, t, &out[0], nullptr);
  else if (n == 1) SegmentPointAt(s, t, &out[0], &out[1]);
  else if (!SegmentDerivatives(s, t, n, out)) return 0;
  return 1;
}

void SegmentMiddleControl(const BulgeSegment* seg, Homogeneous* out) {
  const Geo q = GeoOf(seg);
  *out = {q.g * q.mx + (q.s / 2) * q.dy, q.g * q.my - (q.s / 2) * q.dx, q.g};
}

void SegmentHomogeneous(const BulgeSegment* seg, Homogeneous out[3]) {
  out[0] = {seg->sx, seg->sy, 1};
  SegmentMiddleControl(seg, &out[1]);
  out[2] = {seg->ex, seg->ey, 1};
}

bool SegmentDerivatives(const BulgeSegment* seg, double t, int n, Point2* out) {
  Homogeneous h[3];
  SegmentHomogeneous(seg, h);
  const Homogeneous c[3] = {
      h[0],
      {2 * (h[1].x - h[0].x), 2 * (h[1].y - h[0].y), 2 * (h[1].w - h[0].w)},
      {h[2].x - 2 * h[1].x + h[0].x, h[2].y - 2 * h[1].y + h[0].y, h[2].w - 2 * h[1].w + h[0].w}};
  const int m = n < 2 ? 2 : n;
  auto* work = static_cast<Homogeneous*>(KernelAlloc(sizeof(Homogeneous) * static_cast<size_t>(m + 1)));
  if (!work) return false;
  QuadraticDerivatives(c, t, m, work);
  const bool ok = RationalDerivatives(work, n, out);
  KernelFree(work);
  return ok;
}

Point2* SegmentStartTangent(const BulgeSegment* seg, Point2* out) {
  const Geo q = GeoOf(seg);
  return MakePoint2(q.g * q.dx + q.s * q.dy, q.g * q.dy - q.s * q.dx, out);
}

Point2* SegmentEndTangent(const BulgeSegment* seg, Point2* out) {
  const Geo q = GeoOf(seg);
  return MakePoint2(q.g * q.dx - q.s * q.dy, q.g * q.dy + q.s * q.dx, out);
}

double SegmentLength(const BulgeSegment* seg) {
  const Geo q = GeoWithChord(seg);
  if (IsStraight(seg)) return q.c;
  return q.c * (1 + q.b * q.b) * std::atan(q.b) / q.b;
}

double SegmentRadius(const BulgeSegment* seg) {
  if (IsStraight(seg)) return -1;
  const Geo q = GeoWithChord(seg);
  return q.c * (1 + q.b * q.b) / (4 * std::fabs(q.b));
}

Point2* SegmentCentre(const BulgeSegment* seg, Point2* out) {
  if (IsStraight(seg)) return MakePoint2(seg->ex, seg->ey, out);
  const Geo q = GeoOf(seg);
  const double k = (1 - q.b * q.b) / (4 * q.b);
  return MakePoint2(q.mx - k * q.dy, q.my + k * q.dx, out);
}

double SegmentCurvature(const BulgeSegment* seg) {
  const Geo q = GeoWithChord(seg);
  if (q.c <= CoarseTolerance()) return 0;
  return 4 * q.b / ((1 + q.b * q.b) * q.c);
}

int SegmentDirection(const BulgeSegment* s) { return s->bulge > 0 ? 1 : -1; }
double SegmentBulge(const BulgeSegment* s) { return s->bulge; }

void SegmentGetData(const BulgeSegment* s, Point2* start, Point2* end, double* bulge) {
  if (start) MakePoint2(s->sx, s->sy, start);
  if (end) MakePoint2(s->ex, s->ey, end);
  if (bulge) *bulge = s->bulge;
}

bool SegmentArcData(const BulgeSegment* s, Point2* centre, Point2* end, double* radius, double* start_angle,
                    double* included, int* direction) {
  if (end) MakePoint2(s->ex, s->ey, end);
  if (IsStraight(s)) return false;
  const double r = SegmentRadius(s);
  if (r < 0) return false;
  Point2 c;
  SegmentCentre(s, &c);
  if (centre) *centre = c;
  if (radius) *radius = r;
  if (start_angle) {
    const Point2 v{s->sx - c.x, s->sy - c.y};
    *start_angle = VectorAngle(&v);
  }
  if (included) *included = 4 * std::atan(s->bulge);
  if (direction) *direction = SegmentDirection(s);
  return true;
}

double SegmentSweep(const BulgeSegment* s, double t0, double t1) {
  const double tol = BaseTolerance();
  const double b = s->bulge;
  if (std::fabs(t0) <= tol && std::fabs(t1 - 1) <= tol) return std::fabs(4 * std::atan(b));
  if (std::fabs(t0) <= tol && std::fabs(t1 - 2) <= tol) return kTwoPi;
  if (t1 <= 1) return std::fabs(4 * std::atan(SubArcBulge(b, t0, t1)));
  if (t0 >= 1) return std::fabs(4 * std::atan(SubArcBulge(1 / b, t0 - 1, t1 - 1)));
  return std::fabs(4 * std::atan(SubArcBulge(b, t0, 1)) + 4 * std::atan(SubArcBulge(1 / b, 0, t1 - 1)));
}

double SegmentAngleAt(const BulgeSegment* s, double t) {
  if (t <= 1) return BulgeParamToAngle(t, s->bulge);
  return BulgeParamToAngle(t - 1, 1 / s->bulge);
}

double SegmentParamAtAngle(const BulgeSegment* s, double angle) {
  // A clockwise segment sweeps its angles the other way round: its angle
  // (as SegmentAngleAt gives it, 2 pi less the swept amount, or the swept
  // amount negative) is read as that of its mirror image, which runs
  // counter-clockwise through the same parameters. Taken as they stand,
  // every angle of a clockwise segment lies above its negative included
  // angle and would be sent to the rest of the circle.
  double b = s->bulge;
  if (b < 0) {
    b = -b;
    angle = angle <= 0 ? -angle : kTwoPi - angle;
  }
  const double alpha = BulgeToAngle(b);
  if (angle > alpha) return 1 + BulgeAngleToParam(angle - alpha, 1 / b);
  return BulgeAngleToParam(angle, b);
}

bool SegmentProjectPoint(const BulgeSegment* seg, const Point2* p, double* t_out, Point2* foot) {
  const double base = BaseTolerance();
  const Point2 s{seg->sx, seg->sy}, e{seg->ex, seg->ey};
  if (Point2Equal(&s, &e)) return false;  // no chord: nothing to project on
  const Geo q = GeoOf(seg);
  double u, v;
  ChordCoordinates(&s, &e, p, &u, &v);
  const double ee = q.g * u - q.s * v;
  const double f = u - 0.5;
  const double qq = ee * ee - 2 * q.g * ee * f + f * f;
  if (qq < -base) return false;
  const double r = qq > base ? std::sqrt(qq) : 0.0;
  double t;
  if (std::fabs(ee - f + r) > base) {
    t = ee / (ee - f + r);
  } else {
    Point2 c;
    SegmentCentre(seg, &c);
    if (std::fabs(ee) > base || Point2Equal(p, &c)) {
      *t_out = 0.5;
      return false;
    }
    t = 1 / (1 - q.g);
  }
  *t_out = t;
  if (t < -base || t > 1 + base) return false;
  if (foot) SegmentPointAt(seg, t, foot, nullptr);
  return true;
}

bool SegmentFindPoint(const BulgeSegment* s, const Point2* p, double tolerance, double* t, double* distance) {
  Point2 foot;
  double tt = 0;
  if (!SegmentProjectPoint(s, p, &tt, &foot)) return false;
  if (Point2TaxicabDistance(&foot, p) > tolerance) return false;
  if (t) *t = tt;
  if (distance) *distance = Point2Distance(&foot, p);
  return true;
}

namespace {

// The extremes along an axis given the end tangents.
[[gnu::always_inline]] inline int AxisExtremesWith(const BulgeSegment* s, const Point2& t0, const Point2& t1, int axis, double out[2]) {
  const Point2 d{s->ex - s->sx, s->ey - s->sy};
  auto pick = [axis](const Point2& v) { return axis == 0 ? v.x : v.y; };
  const double b0 = pick(t0), b1 = pick(d), b2 = pick(t1);
  const double base = BaseTolerance();
  // The quadratic with these Bernstein coefficients is at least half the
  // smaller end one over [0, 1] when the middle one has their sign. With both
  // ends beyond 1e5 tolerances of the coefficients' sum it stays that far
  // from zero over the range widened by the tolerance, and its roots lie
  // farther out than the solver's round-off (at worst about 1e-16 over the
  // tolerance) can move them, so the solver gives no root that is kept.
  // Most short arcs turn through no axis direction.
  const double least = 1e5 * base * (std::fabs(b0) + std::fabs(b1) + std::fabs(b2));
  if ((b0 > least && b2 > least && b1 >= 0) || (b0 < -least && b2 < -least && b1 <= 0)) return 0;
  double roots[2];
  int32_t flags[2];
  const int n = SolveBernsteinQuadratic(b0, b1, b2, roots, flags);
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (roots[i] >= -base && roots[i] <= 1 + base) out[count++] = roots[i];
  return count;
}

}  // namespace

int SegmentAxisExtremes(const BulgeSegment* s, int axis, double out[2]) {
  Point2 t0, t1;
  SegmentStartTangent(s, &t0);
  SegmentEndTangent(s, &t1);
  return AxisExtremesWith(s, t0, t1, axis, out);
}

CurveBox* SegmentBox(const BulgeSegment* s, double t0, double t1, CurveBox* box) {
  Point2 p;
  SegmentPointAt(s, t0, &p, nullptr);
  BoxFromPoint(box, &p);
  return SegmentBoxRange(s, t0, t1, box);
}

CurveBox* SegmentExtendBox(const BulgeSegment* s, double t0, double t1, CurveBox* box) {
  return SegmentBoxRange(s, t0, t1, box);
}

CurveBox* SegmentBoxRange(const BulgeSegment* s, double t0, double t1, CurveBox* box) {
  Point2 p;
  SegmentPointAt(s, t1, &p, nullptr);
  BoxAddPoint(box, &p);
  if (IsStraight(s)) return box;
  const double base = BaseTolerance();
  // Both axes read the same end tangents, worked out from one set of the
  // bulge's terms (as SegmentStartTangent and SegmentEndTangent do).
  const Geo q = GeoOf(s);
  const Point2 s0{q.g * q.dx + q.s * q.dy, q.g * q.dy - q.s * q.dx};
  const Point2 s1{q.g * q.dx - q.s * q.dy, q.g * q.dy + q.s * q.dx};
  for (int axis = 0; axis < 2; ++axis) {
    double ts[2];
    const int n = AxisExtremesWith(s, s0, s1, axis, ts);
    for (int i = 0; i < n; ++i) {
      if (ts[i] >= t0 - base && ts[i] <= t1 + base) {
        SegmentPointAt(s, ts[i], &p, nullptr);
        BoxAddPoint(box, &p);
      }
    }
  }
  return box;
}

BulgeSegment* SegmentSubRange(const BulgeSegment* s, double t0, double t1, BulgeSegment* out) {
  Point2 a, b;
  double bulge;
  SegmentSubRangeEnds(s, t0, t1, &a, &b, &bulge);
  *out = {a.x, a.y, bulge, b.x, b.y};
  return out;
}

bool SegmentSubRangeEnds(const BulgeSegment* s, double t0, double t1, Point2* start, Point2* end, double* bulge) {
  const double b = SubArcBulge(s->bulge, t0, t1);
  SegmentPointAt(s, t0, start, nullptr);
  SegmentPointAt(s, t1, end, nullptr);
  *bulge = b;
  return true;
}

BulgeSegment* SegmentExtendToRange(const BulgeSegment* s, double a, double b, BulgeSegment* out) {
  if (std::fabs(b - a) <= BaseTolerance()) return nullptr;
  // A straight segment's parameter is proportional to the length: the
  // whole runs from -a / (b - a) to (1 - a) / (b - a) of this one.
  if (IsStraight(s)) return SegmentSubRange(s, -a / (b - a), (1 - a) / (b - a), out);
  // On an arc it is not. The point at t of a segment of bulge e lies
  // 2 atan(e (2 t - 1)) round from that segment's middle, so its part a..b
  // turns through 2 (atan(e db) - atan(e da)) (da = 2 a - 1, db = 2 b - 1),
  // which must be this segment's included angle: with this segment's
  // half-angle sine and cosine s and g, s da db e^2 - g (db - da) e + s = 0.
  const Geo q = GeoOf(s);
  const double da = 2 * a - 1, db = 2 * b - 1;
  const double half = 2 * std::atan(s->bulge);
  double roots[2];
  int n = 0;
  const double qa = q.s * da * db, qb = -q.g * (db - da), qc = q.s;
  if (std::fabs(qa) <= BaseTolerance() * (std::fabs(qb) + std::fabs(qc))) {
    if (std::fabs(qb) > BaseTolerance()) roots[n++] = -qc / qb;
  } else {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      // The small root of a nearly straight arc without cancellation.
      const double h = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
      roots[n++] = h / qa;
      if (h != 0) roots[n++] = qc / h;
    }
  }
  // A root whose part a..b turns the same way and as far (the other may turn
  // half a circle less or more); when both do, two segments of the circle
  // have this one as that part, and the lesser is taken.
  const double fit = 1e-9 * (1 + std::fabs(half));
  double e = 0;
  bool found = false;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(std::atan(roots[i] * db) - std::atan(roots[i] * da) - half) > fit) continue;
    if (!found || std::fabs(roots[i]) < std::fabs(e)) e = roots[i];
    found = true;
  }
  // None when no segment of one circle has this one as that part (it would
  // have to turn through a whole circle or more).
  if (!found) return nullptr;
  // The whole's ends lie the turns 2 (-atan(e) - atan(e da)) and
  // 2 (atan(e) - atan(e da)) on from this one's start. A turn f from a point
  // with unit tangent u ends 2 k sin(f / 2) along u turned by f / 2, k the
  // signed radius: no centre is needed, which lies far off a nearly
  // straight arc.
  const double k = GeoWithChord(s).c * (1 + s->bulge * s->bulge) / (4 * s->bulge);
  Point2 u;
  SegmentStartTangent(s, &u);
  VectorNormalize(&u, &u);
  const double turns[2] = {-2 * (std::atan(e) + std::atan(e * da)), 2 * (std::atan(e) - std::atan(e * da))};
  const Point2 start = SegmentStart(s);
  Point2 ends[2];
  for (int i = 0; i < 2; ++i) {
    const double f = turns[i];
    Point2 along;
    VectorRotateCosSin(&u, std::cos(f / 2), std::sin(f / 2), &along);
    VectorAddScaled(&start, &along, 2 * k * std::sin(f / 2), &ends[i]);
  }
  *out = {ends[0].x, ends[0].y, e, ends[1].x, ends[1].y};
  return out;
}

BulgeSegment* SegmentSplitHalf(const BulgeSegment* s, BulgeSegment* first, BulgeSegment* second) {
  Point2 m;
  SegmentPointAt(s, 0.5, &m, nullptr);
  const double hb = HalfArcBulge(s->bulge);
  const BulgeSegment src = *s;
  *first = {src.sx, src.sy, hb, m.x, m.y};
  *second = {m.x, m.y, hb, src.ex, src.ey};
  return second;
}

BulgeSegment* SegmentReverse(const BulgeSegment* s, BulgeSegment* out) {
  const BulgeSegment src = *s;
  *out = {src.ex, src.ey, -src.bulge, src.sx, src.sy};
  return out;
}

BulgeSegment* SegmentComplement(const BulgeSegment* s, BulgeSegment* out) {
  const BulgeSegment src = *s;
  out->sx = src.ex;
  out->sy = src.ey;
  out->ex = src.sx;
  out->ey = src.sy;
  if (IsStraight(&src)) return nullptr;
  out->bulge = 1 / src.bulge;
  return out;
}

void SegmentNegateBulge(BulgeSegment* s) { s->bulge = -s->bulge; }

int OffsetSegment(const BulgeSegment* seg, double r, BulgeSegment* out) {
  const Geo q = GeoWithChord(seg);
  if (std::fabs(q.dx) <= CoarseTolerance() && std::fabs(q.dy) <= CoarseTolerance()) return 0;
  const double k = r / q.c;
  const BulgeSegment src = *seg;
  *out = {src.sx - k * q.s * q.dx + k * q.g * q.dy, src.sy - k * q.s * q.dy - k * q.g * q.dx, src.bulge,
          src.ex + k * q.s * q.dx + k * q.g * q.dy, src.ey + k * q.s * q.dy - k * q.g * q.dx};
  return k * q.s > BaseTolerance() - 0.5 ? 1 : 0;
}

BulgeSegment* SegmentConcentric(const BulgeSegment* s, double r, BulgeSegment* out) {
  if (IsStraight(s)) return CopySegment(s, out);
  Point2 c;
  SegmentCentre(s, &c);
  const double k = r / SegmentRadius(s);
  const BulgeSegment src = *s;
  *out = {c.x + k * (src.sx - c.x), c.y + k * (src.sy - c.y), src.bulge, c.x + k * (src.ex - c.x),
          c.y + k * (src.ey - c.y)};
  return out;
}

bool SegmentConcentricSigned(const BulgeSegment* s, double r, BulgeSegment* out) {
  const double signed_r = s->bulge > 0 ? r : -r;
  SegmentConcentric(s, signed_r, out);
  return signed_r > 0;
}

Point2* SegmentOffsetStart(const BulgeSegment* s, double distance, Point2* out) {
  Point2 d[3];
  SegmentDerivatives(s, 0.0, 2, d);
  Point2 o;
  if (!OffsetPointDerivatives(d, distance, 0, &o)) return MakePoint2(s->sx, s->sy, out);
  return CopyPoint2(&o, out);
}

BulgeSegment* MakeSegment(const Point2* start, const Point2* end, double bulge, BulgeSegment* out) {
  *out = {start->x, start->y, bulge, end->x, end->y};
  return out;
}

BulgeSegment* MakeLineSegment(const Point2* start, const Point2* end, BulgeSegment* out) {
  return MakeSegment(start, end, 0.0, out);
}

BulgeSegment* CopySegment(const BulgeSegment* s, BulgeSegment* out) {
  if (!s || !out) return nullptr;
  *out = *s;
  return out;
}

BulgeSegment* SegmentFromArc(const Point2* c, double r, double a0, double phi, int direction, BulgeSegment* out) {
  const double a1 = direction == 1 ? a0 + phi : a0 - phi;
  const double b = direction == 1 ? std::tan(phi / 4) : -std::tan(phi / 4);
  *out = {c->x + r * std::cos(a0), c->y + r * std::sin(a0), b, c->x + r * std::cos(a1), c->y + r * std::sin(a1)};
  return out;
}

BulgeSegment* SegmentHalfCircle(const Point2* c, double r, BulgeSegment* out) {
  *out = {c->x + r, c->y, 1.0, c->x - r, c->y};
  return out;
}

BulgeSegment* SegmentHalfCircleFrom(const Point2* c, const Point2* p, BulgeSegment* out) {
  *out = {p->x, p->y, 1.0, 2 * c->x - p->x, 2 * c->y - p->y};
  return out;
}

BulgeSegment* SegmentThroughPoint(const Point2* s, const Point2* x, const Point2* e, BulgeSegment* out) {
  double b = 0;
  if (!Point2Equal(s, e)) {
    double u, v;
    ChordCoordinates(s, e, x, &u, &v);
    if (std::fabs(v) > BaseTolerance()) {
      const double h = u * (1 - u) - v * v;
      b = -v / (std::sqrt(v * v + h * h) + h);
    }
  }
  return MakeSegment(s, e, b, out);
}

BulgeSegment* SegmentFromTangent(const Point2* s, const Point2* t, const Point2* e, BulgeSegment* out) {
  MakeSegment(s, e, 0.0, out);
  if (Point2Equal(s, e) || VectorIsZero(t)) return nullptr;
  const Point2 d{e->x - s->x, e->y - s->y};
  const double denom = VectorLength(&d) * VectorLength(t) + VectorDot(&d, t);
  if (std::fabs(denom) <= CoarseTolerance() * VectorLength(&d) * VectorLength(t)) {
    return nullptr;  // the end lies straight behind the start along the tangent: no arc
  }
  out->bulge = -VectorCross(&d, t) / denom;
  return out;
}

double HalfAngleTangent(double x, double y) {
  if (std::fabs(y) <= CoarseTolerance()) return 0;
  const double r = std::hypot(x, y);
  if (r <= CoarseTolerance()) return 1;
  if (x > 0) return (r - x) / y;
  if (x < 0) return (-x - r) / y;
  return 0;
}

BulgeSegment* SegmentFromTangents(const Point2* p0, const Point2* p, const Point2* r0, const Point2* q,
                                  BulgeSegment* out) {
  MakeSegment(p0, r0, 0.0, out);
  if (Point2Equal(p0, r0)) return nullptr;
  Point2 pn, qn;
  if (!VectorNormalizeTaxicab(p, &pn) || !VectorNormalizeTaxicab(q, &qn)) return nullptr;
  const Point2 d{r0->x - p0->x, r0->y - p0->y};
  const double b1 = HalfAngleTangent(VectorDot(&pn, &d), VectorCross(&pn, &d));
  const double b2 = HalfAngleTangent(VectorDot(&d, &qn), VectorCross(&d, &qn));
  if (std::fabs(b1) > BaseTolerance() && std::fabs(b2) > BaseTolerance()) {
    out->bulge = (b1 + b2) / 2;
    return out;
  }
  return nullptr;
}

BulgeSegment* SegmentAroundCentre(const Point2* s, const Point2* e, const Point2* c, int direction,
                                  BulgeSegment* out) {
  const Point2 p{s->x - c->x, s->y - c->y};
  const Point2 q{e->x - c->x, e->y - c->y};
  const double pp = VectorLengthSquared(&p), qq = VectorLengthSquared(&q), pq = VectorDot(&p, &q);
  if (std::fabs(pp - qq) > CoarseTolerance()) {
    Point2 t = direction == 1 ? Point2{-p.y, p.x} : Point2{p.y, -p.x};
    VectorNormalizeTaxicab(&t, &t);
    return SegmentFromTangent(s, &t, e, out);
  }
  Point2 x;
  if (std::fabs(pp + pq) <= BaseTolerance() * pp) {
    x = direction == 1 ? Point2{c->x - p.y, c->y + p.x} : Point2{c->x + p.y, c->y - p.x};
  } else {
    double k = std::sqrt(0.5 * pp / (pp + pq));
    if ((VectorCross(&p, &q) > 0) != (direction == 1)) k = -k;
    x = {c->x + k * (p.x + q.x), c->y + k * (p.y + q.y)};
  }
  return SegmentThroughPoint(s, &x, e, out);
}

namespace {
// tan(theta / 4) of the signed turn theta from unit p to unit q, in (-180, 180).
// An exact reversal has no signed measure; it is taken as the counter-clockwise
// half turn (bulge 1) rather than 0 / 0.
double SignedTurnBulge(const Point2* p, const Point2* q) {
  const double dd = VectorDot(p, q), k = VectorCross(p, q);
  const double denominator = std::sqrt(2 * (1 + dd)) + 1 + dd;
  if (!(denominator > 0)) return 1.0;
  return k / denominator;
}

// As SignedTurnBulge up to 90 degrees; a sharper turn is measured
// counter-clockwise, in (90, 270) degrees.
double CornerBulge(const Point2* p, const Point2* q) {
  const double dd = VectorDot(p, q), k = VectorCross(p, q);
  if (dd >= 0) return SignedTurnBulge(p, q);
  return (std::sqrt(2 * (1 - dd)) - k) / (1 - dd);
}
}  // namespace

BulgeSegment* SegmentCornerArc(const Point2* c, double r, const Point2* p, const Point2* q, BulgeSegment* out) {
  *out = {c->x + r * p->y, c->y - r * p->x, CornerBulge(p, q), c->x + r * q->y, c->y - r * q->x};
  return out;
}

BulgeSegment* SegmentJoinArc(const Point2* p1, const Point2* p2, const Point2* p, const Point2* q, double r,
                             BulgeSegment* out) {
  Point2 pu = *p, qu = *q;
  VectorNormalize(p, &pu);
  VectorNormalize(q, &qu);
  *out = {p1->x + r * pu.y, p1->y - r * pu.x, SignedTurnBulge(&pu, &qu), p2->x + r * qu.y, p2->y - r * qu.x};
  return out;
}

bool CentreFromTangent(const Point2* p, const Point2* v, const Point2* r, Point2* centre) {
  if (Point2Equal(p, r) || VectorIsZero(v)) return false;
  const Point2 w{r->x - p->x, r->y - p->y};
  const double G = VectorLengthSquared(&w), h = VectorDot(&w, v), vv = VectorLengthSquared(v);
  const double D = 2 * (G * vv - h * h);
  if (std::fabs(D) <= BaseTolerance()) return false;
  const double k1 = G * vv / D, k2 = -G * h / D;
  MakePoint2(p->x + k1 * w.x + k2 * v->x, p->y + k1 * w.y + k2 * v->y, centre);
  return true;
}

BulgeSegment* TranslateSegment(const BulgeSegment* s, const Point2* v, BulgeSegment* out) {
  const BulgeSegment src = *s;
  *out = {src.sx + v->x, src.sy + v->y, src.bulge, src.ex + v->x, src.ey + v->y};
  return out;
}

const BulgeSegment* ScaleSegment(const BulgeSegment* s, const Point2* v, double k, BulgeSegment* out) {
  const BulgeSegment src = *s;
  out->sx = k * src.sx + v->x;
  out->sy = k * src.sy + v->y;
  out->ex = k * src.ex + v->x;
  out->ey = k * src.ey + v->y;
  return s;
}

BulgeSegment* RotateSegment(const BulgeSegment* s, const Point2* c, double cs, double sn, BulgeSegment* out) {
  const BulgeSegment src = *s;
  Point2 a{src.sx, src.sy}, b{src.ex, src.ey};
  Point2RotateCosSin(&a, c, cs, sn, &a);
  Point2RotateCosSin(&b, c, cs, sn, &b);
  *out = {a.x, a.y, src.bulge, b.x, b.y};
  return out;
}

BulgeSegment* MirrorSegment(const BulgeSegment* s, const Point2* point, const Point2* n, BulgeSegment* out) {
  const BulgeSegment src = *s;
  Point2 a{src.sx, src.sy}, b{src.ex, src.ey};
  Point2Mirror(&a, point, n, &a);
  Point2Mirror(&b, point, n, &b);
  *out = {a.x, a.y, -src.bulge, b.x, b.y};
  return out;
}

bool TransformSegment(const BulgeSegment* s, const AffineTransform* m, BulgeSegment* out) {
  if (!TransformIsConformal(m)) return false;
  const BulgeSegment src = *s;
  Point2 a{src.sx, src.sy}, b{src.ex, src.ey};
  TransformPoint(&a, m, &a);
  TransformPoint(&b, m, &b);
  *out = {a.x, a.y, TransformKeepsOrientation(m) ? src.bulge : -src.bulge, b.x, b.y};
  return true;
}

}  // namespace kernel
