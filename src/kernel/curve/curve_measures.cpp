#include "kernel/curve/curve_measures.h"

#include <cmath>

#include "kernel/curve/arc_operations.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

const LineRecord* LineOf(const KernelCurve* c) { return static_cast<const LineRecord*>(c->geometry); }
ArcRecord* ArcOf(const KernelCurve* c) { return static_cast<ArcRecord*>(c->geometry); }
bool Has(const KernelCurve* c) { return c && c->geometry; }

// Runs fn on the pieces of an arc range split at parameter 1; fn gets the
// segment, its sub-range and the parameter offset (0 or 1).
template <class Fn>
void SplitRange(const ArcRecord* arc, double t0, double t1, Fn&& fn) {
  const double base = BaseTolerance();
  if (t1 <= 1 + base) {
    fn(&arc->segment, t0, t1, 0.0);
    return;
  }
  BulgeSegment rest;
  if (!SegmentComplement(&arc->segment, &rest)) {
    fn(&arc->segment, t0, t1, 0.0);
    return;
  }
  if (t0 >= 1 - base) {
    fn(&rest, t0 - 1, t1 - 1, 1.0);
    return;
  }
  fn(&arc->segment, t0, 1.0, 0.0);
  fn(&rest, 0.0, t1 - 1, 1.0);
}

}  // namespace

double ArcSpan(const ArcRecord* arc, double t0, double t1) {
  Point2 a, b, m;
  ArcPointAt(arc, t0, &a, nullptr);
  ArcPointAt(arc, t1, &b, nullptr);
  ArcPointAt(arc, (t0 + t1) / 2, &m, nullptr);
  const double chord = Point2Distance(&a, &b);
  const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double sagitta = Point2Distance(&mid, &m);
  return chord > sagitta ? chord : sagitta;
}

double CurveSpan(const KernelCurve* c) {
  if (!Has(c)) return -1;
  if (c->kind == kCurveLine) return LineLength(LineOf(c), c->start.t, c->end.t);
  if (c->kind == kCurveArc) return ArcSpan(ArcOf(c), c->start.t, c->end.t);
  return -1;
}

int CurveRangeShortAndFlat(KernelCurve* c, double length) {
  if (!Has(c)) return 0;
  if (c->kind == kCurveLine) return LineLength(LineOf(c), c->start.t, c->end.t) <= length ? 1 : 0;
  if (c->kind == kCurveArc) return ArcRangeShortAndFlat(ArcOf(c), c->start.t, c->end.t, length);
  return 0;
}

int ArcChordCount(const ArcRecord* arc, double t0, double t1, double tolerance) {
  if (arc->zero_radius) return 0;
  int total = 0;
  SplitRange(arc, t0, t1, [&](const BulgeSegment* s, double a, double b, double) {
    const ArcRecord piece{*s, 0};
    total += ArcSegmentCount(&piece, a, b, tolerance);
  });
  return total;
}

int CurveChordCount(const KernelCurve* c, const double* a, const double* b, double tolerance) {
  if (!Has(c)) return 0;
  const double t0 = a ? *a : 0.0, t1 = b ? *b : 1.0;
  if (std::fabs(t0 - t1) <= BaseTolerance() || c->kind == kCurveLine) return 1;
  if (c->kind == kCurveArc) return ArcChordCount(ArcOf(c), t0, t1, tolerance);
  return 0;
}

bool IsHorizontalLine(const LineRecord* l) { return std::fabs(l->sy - l->ey) <= CoarseTolerance(); }

int IsHorizontalLineCurve(const KernelCurve* c) {
  return Has(c) && c->kind == kCurveLine && IsHorizontalLine(LineOf(c)) ? 1 : 0;
}

int ArcFarthestOnRange(const ArcRecord* arc, const Point2* p, double t0, double t1, Point2* out) {
  const double base = BaseTolerance();
  if (t0 > base || t1 < 1 - base) {
    ArcRecord sub{arc->segment, arc->zero_radius};
    SegmentSubRange(&arc->segment, t0, t1, &sub.segment);
    return ArcFarthestPoint(&sub, p, out);
  }
  return ArcFarthestPoint(arc, p, out);
}

uint8_t CurveFarthestPoint(const KernelCurve* c, const Point2* p, const double* a, const double* b, Point2* out) {
  if (!Has(c)) return 0;
  const double t0 = a ? *a : c->start.t, t1 = b ? *b : c->end.t;
  if (c->kind == kCurveLine) return LineFartherEnd(LineOf(c), p, t0, t1, out) ? 1 : 0;
  if (c->kind == kCurveArc) return ArcFarthestOnRange(ArcOf(c), p, t0, t1, out) ? 1 : 0;
  return 0;
}

int SegmentTangentParams(const BulgeSegment* s, double t0, double t1, double angle, double out[2]) {
  const double dx = s->ex - s->sx, dy = s->ey - s->sy, b = s->bulge;
  const double f = 2 * b / (b * b + 1), g = 1 - b * f, sn = std::sin(angle), cs = std::cos(angle);
  const double b0 = (g * dx + f * dy) * sn - (g * dy - f * dx) * cs;
  const double b1 = dx * sn - dy * cs;
  const double b2 = (g * dx - f * dy) * sn - (f * dx + g * dy) * cs;
  double roots[2];
  int32_t flags[2] = {0, 0};
  const int n = SolveBernsteinQuadratic(b0, b1, b2, roots, flags);
  const double base = BaseTolerance();
  int kept = 0;
  for (int i = 0; i < n && i < 2 && flags[i] != 0; ++i)
    if (roots[i] >= t0 - base && roots[i] <= t1 + base) out[kept++] = roots[i];
  return kept;
}

int ArcTangentParams(const ArcRecord* arc, double t0, double t1, double angle, double out[4]) {
  if (arc->zero_radius) return 0;
  int total = 0;
  SplitRange(arc, t0, t1, [&](const BulgeSegment* s, double a, double b, double offset) {
    double r[2];
    const int n = SegmentTangentParams(s, a, b, angle, r);
    for (int i = 0; i < n && total < 4; ++i) out[total++] = r[i] + offset;
  });
  return total;
}

int CurveTangentParams(const KernelCurve* c, double angle, CurveParam out[4]) {
  if (!Has(c) || c->kind != kCurveArc) return 0;
  double t[4];
  const int n = ArcTangentParams(ArcOf(c), c->start.t, c->end.t, angle, t);
  for (int i = 0; i < n; ++i) {
    out[i].t = t[i];
    SetParamSegmentIndex(&out[i]);
  }
  return n;
}

int LineTurnsLeftOf(const LineRecord* l, Point2 p, double angle, Point2* out) {
  if (std::cos(angle) * (l->ey - l->sy) - std::sin(angle) * (l->ex - l->sx) > 0) {
    *out = p;
    return 2;
  }
  return 0;
}

double LineParamAtDistance(const LineRecord* l, double t, double d, int direction) {
  const double len = std::hypot(l->ex - l->sx, l->ey - l->sy);
  const double step = len <= CoarseTolerance() ? 0.0 : d / len;
  return direction == 1 ? t + step : t - step;
}

bool ArcRecordParamAtDistance(const ArcRecord* arc, double t, double d, int direction, CurveParam* out) {
  const double r = ArcRadius(arc), base = BaseTolerance();
  if (!(r > 0)) return false;
  Point2 m, p, tan;
  ArcCentre(arc, &m);
  ArcPointAt(arc, t, &p, &tan);
  const Point2 v{p.x - m.x, p.y - m.y};
  if (!VectorNormalize(&tan, &tan)) return false;
  VectorScale(&tan, r, &tan);
  const double phi = d / r, co = std::cos(phi), si = direction == -1 ? -std::sin(phi) : std::sin(phi);
  const Point2 x{m.x + co * v.x + si * tan.x, m.y + co * v.y + si * tan.y};
  double u = 0;
  bool ok = ArcFindParam(arc, 0, 2, &x, &u, nullptr);
  if (direction == 1 && u < t - base) {
    ok = std::fabs(u) <= base;
    u = 2;
  } else if (direction != 1 && u > t + base) {
    ok = std::fabs(u - 2) <= base;
    u = 0;
  }
  out->t = u;
  return ok;
}

uint8_t CurveParamAtDistance(const KernelCurve* c, const double* s, const double* l, double d, int direction,
                             CurveParam* out) {
  if (!Has(c)) return 0;
  const double base = BaseTolerance();
  const double from = s ? *s : (direction == 1 ? c->start.t : c->end.t);
  const double limit = l ? *l : (direction == 1 ? c->end.t : c->start.t);
  if (c->kind == kCurveLine) {
    out->t = LineParamAtDistance(LineOf(c), from, d, direction);
    const double lo = direction == 1 ? from : limit, hi = direction == 1 ? limit : from;
    if (out->t > hi + base) {
      out->j = 2;
      return 0;
    }
    if (out->t >= lo - base) {
      out->j = 1;
      return 1;
    }
    out->j = 0;
    return 0;
  }
  if (c->kind == kCurveArc) {
    if (ArcRecordParamAtDistance(ArcOf(c), from, d, direction, out)) {
      SetParamSegmentIndex(out);
      return 1;
    }
    if (out->t > limit + base) out->j = 2;
    else if (out->t < from - base) out->j = 0;
    return 0;
  }
  return 0;
}

bool ArcWalkDistanceOnCircle(const ArcRecord* arc, int direction, double t, double limit, double* remaining,
                             Point2* out, CurveParam* param) {
  const double base = BaseTolerance();
  CurveParam u{t, 0};
  if (ArcRecordParamAtDistance(arc, t, *remaining, direction, &u) && u.t >= t - base && u.t <= limit + base) {
    *remaining = 0;
    if (out) ArcPointAt(arc, u.t, out, nullptr);
    if (param) *param = {u.t, 0};
    return true;
  }
  *remaining -= ArcLength(arc, t, limit);
  return false;
}

bool LineWalkDistance(const LineRecord* l, int direction, double t, double limit, double* remaining, Point2* out,
                      CurveParam* param) {
  const double len = std::hypot(l->ex - l->sx, l->ey - l->sy), base = BaseTolerance();
  if (!(len > 0)) return false;
  const double u = *remaining / len;
  const double to = direction == 1 ? t + u : t - u;
  const bool arrived = direction == 1 ? limit + base >= to : limit - base <= to;
  if (arrived) {
    *remaining = 0;
    if (out) *out = {(1 - to) * l->sx + to * l->ex, (1 - to) * l->sy + to * l->ey};
    if (param) *param = {to, 1};
  } else {
    *remaining -= std::fabs(limit - t) * len;
  }
  return arrived;
}

int CurveNoOp(const KernelCurve*) { return 0; }

}  // namespace kernel
