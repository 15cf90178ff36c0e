#include "kernel/curve/arc_operations.h"

#include <cmath>
#include <utility>

#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

bool IsStraight(const BulgeSegment* s) { return std::fabs(4 * s->bulge) <= BaseTolerance(); }

void Rebuild(ArcRecord* arc, const Point2* p, const Point2* dir, const Point2* q, bool reverse) {
  BulgeSegment s;
  SegmentFromTangent(p, dir, q, &s);
  if (reverse) SegmentReverse(&s, &s);
  arc->segment = s;
}

void Aim(ArcRecord* arc, const Point2* q, double t, bool q_first) {
  Point2 p, tan;
  ArcPointAt(arc, t, &p, &tan);
  if (q_first) {
    VectorNegate(&tan, &tan);
    Rebuild(arc, &p, &tan, q, true);
  } else {
    Rebuild(arc, &p, &tan, q, false);
  }
}

}  // namespace

int ArcFarthestPoint(const ArcRecord* arc, const Point2* x, Point2* out) {
  const BulgeSegment* s = &arc->segment;
  const Point2 p0 = SegmentStart(s), p1 = SegmentEnd(s);
  if (IsStraight(s)) {
    *out = Point2Distance(x, &p0) >= Point2Distance(x, &p1) ? p0 : p1;
    return 1;
  }
  Point2 c;
  SegmentCentre(s, &c);
  if (Point2Distance(x, &c) <= CoarseTolerance()) {
    SegmentPointAt(s, 0.5, out, nullptr);
    return 1;
  }
  Point2 best = Point2Distance(x, &p0) >= Point2Distance(x, &p1) ? p0 : p1;
  double best_d = Point2Distance(x, &best);
  const double r = SegmentRadius(s), k = r / Point2Distance(x, &c);
  const Point2 cands[2] = {{c.x + (x->x - c.x) * k, c.y + (x->y - c.y) * k},
                           {c.x - (x->x - c.x) * k, c.y - (x->y - c.y) * k}};
  for (const Point2& q : cands) {
    double t = 0;
    Point2 foot;
    if (!SegmentProjectPoint(s, &q, &t, &foot) || t < 0 || t > 1) continue;
    const double d = Point2Distance(x, &foot);
    if (d > best_d) {
      best = foot;
      best_d = d;
    }
  }
  *out = best;
  return 1;
}

int ArcParamAtDistance(const ArcRecord* arc, double t, double s, int k, double* out) {
  const BulgeSegment* seg = &arc->segment;
  const double base = BaseTolerance(), coarse = CoarseTolerance();
  const Point2 p0 = SegmentStart(seg), p1 = SegmentEnd(seg);
  const double chord = Point2Distance(&p0, &p1);
  if (chord <= coarse) {
    *out = t;
    return 1;
  }
  double u;
  if (std::fabs(seg->bulge) <= coarse) {
    u = k == -1 ? t - s / chord : t + s / chord;
  } else if (seg->bulge <= 0) {
    // Clockwise: the same walk on the arc run the other way, from 1 - t
    // the other way round, and its answer read back (u on the reversed arc
    // is 1 - u here).
    BulgeSegment rev;
    SegmentReverse(seg, &rev);
    ArcRecord r{rev, arc->zero_radius};
    double back = 0;
    const int found = ArcParamAtDistance(&r, 1 - t, s, -k, &back);
    *out = 1 - back;
    return found;
  } else {
    if (t > 1 + base) {
      *out = 1;
      return 0;
    }
    if (t < -base) {
      *out = 0;
      return 0;
    }
    const double r = SegmentRadius(seg), included = BulgeToAngle(seg->bulge);
    const double angle = BulgeParamToAngle(t, seg->bulge) + (k == -1 ? -s : s) / r;
    if (angle > included) {
      *out = 1;
      return 0;
    }
    if (angle < 0) {
      *out = 0;
      return 0;
    }
    u = BulgeAngleToParam(angle, seg->bulge);
  }
  if (u > 1 + base) {
    *out = 1;
    return 0;
  }
  if (u < -base) {
    *out = 0;
    return 0;
  }
  *out = u;
  return 1;
}

bool ArcWalkDistance(const ArcRecord* arc, int k, double t, double limit, double* remaining, Point2* point,
                     CurveParam* param) {
  const double base = BaseTolerance();
  double u = 0;
  if (ArcParamAtDistance(arc, t, *remaining, k, &u) && u >= t - base && u <= limit + base) {
    *remaining = 0;
    if (point) SegmentPointAt(&arc->segment, u, point, nullptr);
    if (param) *param = {u, 0};
    return true;
  }
  BulgeSegment sub;
  SegmentSubRange(&arc->segment, t < limit ? t : limit, t < limit ? limit : t, &sub);
  *remaining -= SegmentLength(&sub);
  return false;
}

int ArcSegmentCount(const ArcRecord* arc, double t0, double t1, double e) {
  const BulgeSegment* s = &arc->segment;
  const double c = SubArcBulge(s->bulge, t0, t1), theta = BulgeToAngle(c);
  const Point2 p0 = SegmentStart(s), p1 = SegmentEnd(s);
  const double chord = Point2Distance(&p0, &p1);
  if (chord <= CoarseTolerance()) return 1;
  if (0.5 * e >= std::fabs(c) * chord)
    return static_cast<int>(std::trunc(std::sqrt(std::fabs(theta) * 0.5 * (c * c + 1) * chord / e) + 1));
  const double q = std::sqrt(2 * std::fabs(c) * e / ((c * c + 1) * chord));
  const double alpha = q > 1 ? kHalfPi : std::asin(q);
  return static_cast<int>(std::trunc(std::fabs(theta) * 0.5 / alpha + 1));
}

int ArcRangeShortAndFlat(ArcRecord* arc, double t0, double t1, double length) {
  Point2 a, b;
  double bulge = 0;
  SegmentSubRangeEnds(&arc->segment, t0, t1, &a, &b, &bulge);
  const double c = Point2Distance(&a, &b);
  if (c > length) return 0;
  const double h = bulge * c, coarse = CoarseTolerance();
  if (h <= (1 - bulge * bulge) * coarse) return 1;
  if (h <= 2 * coarse) arc->segment.bulge = 0;
  return 0;
}

void ArcAimFrom(ArcRecord* arc, const Point2* q, double t, int side) { Aim(arc, q, t, side == -1); }
void ArcAimTo(ArcRecord* arc, const Point2* q, double t, int side) { Aim(arc, q, t, side == 1); }

int SolveBiarcRadii(double a, double b, double c, double d, double e, double f, double g, double x[2], double y[2]) {
  const double base = BaseTolerance();
  if (std::fabs(e) <= base && std::fabs(f) <= base) return 0;
  double r[2];
  int32_t flags[2];
  int n;
  if (std::fabs(f) <= std::fabs(e)) {
    n = SolveQuadratic(a * f, b * f + a * g - c * e, b * g - d * e, r, flags);
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) {
      y[i] = r[i];
      x[i] = -(f * y[i] + g) / e;
    }
  } else {
    n = SolveQuadratic(a * e, c * e + a * g - b * f, c * g - d * f, r, flags);
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) {
      x[i] = r[i];
      y[i] = -(e * x[i] + g) / f;
    }
  }
  if (n > 2) n = 2;
  auto invalid = [base](double u, double v) { return u < -base || v < -base || (u < base && v < base); };
  if (n >= 1 && invalid(x[0], y[0])) {
    --n;
    if (n == 1) {
      x[0] = x[1];
      y[0] = y[1];
    }
  }
  if (n == 2 && invalid(x[1], y[1])) n = 1;
  if (n == 1 && invalid(x[0], y[0])) n = 0;
  return n;
}

int ArcBiarcJoin(ArcRecord* arc1, double t1, int k1, const Point2* pa, const Point2* va, ArcRecord* arc2, double t2,
                 int k2, const Point2* pb, const Point2* vb) {
  Point2 p1, tan1, p2, tan2;
  SegmentPointAt(&arc1->segment, t1, &p1, &tan1);
  SegmentPointAt(&arc2->segment, t2, &p2, &tan2);
  VectorNormalize(&tan1, &tan1);
  VectorNormalize(&tan2, &tan2);
  if (k1 == -1) VectorNegate(&tan1, &tan1);
  if (k2 == -1) VectorNegate(&tan2, &tan2);
  const Point2 d{p2.x - p1.x, p2.y - p1.y};
  Point2 m{(va->x + vb->x) / 2, (va->y + vb->y) / 2};
  VectorNormalize(&m, &m);
  Point2 n1{-tan1.y, tan1.x}, n2{-tan2.y, tan2.x};
  if (arc1->segment.bulge < 0) VectorNegate(&n1, &n1);
  if (arc2->segment.bulge < 0) VectorNegate(&n2, &n2);
  double x[2], y[2];
  const int n = SolveBiarcRadii(VectorDot(&n1, &n2) + 1, VectorDot(&d, &n1), -VectorDot(&d, &n2),
                                -VectorLengthSquared(&d) / 2, -VectorDot(&n1, &m), VectorDot(&n2, &m),
                                VectorDot(&d, &m), x, y);
  Point2 cand[2];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const double s = x[i] + y[i];
    if (s == 0) continue;
    cand[count++] = {(x[i] * p2.x + y[i] * p1.x + x[i] * y[i] * (n1.x + n2.x)) / s,
                     (x[i] * p2.y + y[i] * p1.y + x[i] * y[i] * (n1.y + n2.y)) / s};
  }
  const Point2 mid{(pa->x + pb->x) / 2, (pa->y + pb->y) / 2};
  if (count == 0) {
    const double r1 = SegmentRadius(&arc1->segment), r2 = SegmentRadius(&arc2->segment);
    const ArcRecord* big = r1 > r2 ? arc1 : arc2;
    Point2 c;
    SegmentCentre(&big->segment, &c);
    const double r = r1 > r2 ? r1 : r2, len = Point2Distance(&mid, &c);
    cand[count++] = len > 0 ? Point2{c.x + (mid.x - c.x) * r / len, c.y + (mid.y - c.y) * r / len} : mid;
  } else if (count == 1) {
    cand[count++] = mid;
  }
  Point2 xk = cand[0];
  if (count == 2) {
    const double d0 = Point2Distance(pa, &cand[0]) + Point2Distance(pb, &cand[0]);
    const double d1 = Point2Distance(pa, &cand[1]) + Point2Distance(pb, &cand[1]);
    if (d1 < d0) xk = cand[1];
  }
  // How the two arcs run on at a joint x, once aimed at it: the cosine
  // between the first's way in and the second's way out (-1 a cusp).
  auto run_on = [&](const Point2& x) {
    ArcRecord b1 = *arc1, b2 = *arc2;
    ArcAimFrom(&b1, &x, t1, k1);
    ArcAimTo(&b2, &x, t2, k2);
    Point2 p, u1, u2;
    ArcPointAt(&b1, k1 == -1 ? 0 : 1, &p, &u1);
    ArcPointAt(&b2, k2 == -1 ? 1 : 0, &p, &u2);
    if (k1 == -1) VectorNegate(&u1, &u1);
    if (k2 == -1) VectorNegate(&u2, &u2);
    if (!VectorNormalize(&u1, &u1) || !VectorNormalize(&u2, &u2)) return 1.0;
    return VectorDot(&u1, &u2);
  };
  // A joint where the arcs turn back on themselves (a cusp: the chosen root
  // of the equations can have one arc turn the other way round) is no
  // join. Then the candidate where they run on best is taken, the two
  // roots, the midpoint of A and B, that midpoint on the larger circle and
  // the joint of the biarc of equal tangent lengths among them.
  if (run_on(xk) < 0) {
    Point2 others[5];
    int n_others = 0;
    for (int i = 0; i < count; ++i) others[n_others++] = cand[i];
    others[n_others++] = mid;
    const double r1 = SegmentRadius(&arc1->segment), r2 = SegmentRadius(&arc2->segment);
    Point2 c;
    SegmentCentre(&(r1 > r2 ? arc1 : arc2)->segment, &c);
    const double r = r1 > r2 ? r1 : r2, len = Point2Distance(&mid, &c);
    if (len > 0 && std::isfinite(r)) others[n_others++] = {c.x + (mid.x - c.x) * r / len, c.y + (mid.y - c.y) * r / len};
    // The biarc of equal tangent lengths d from P1 along T1 and back from
    // P2 along T2: its joint lies midway between the two tangent points
    // and the arcs through it share the tangent there.
    const Point2 t{tan1.x + tan2.x, tan1.y + tan2.y};
    const double vt = VectorDot(&d, &t), vv = VectorLengthSquared(&d), q = 2 * (1 - VectorDot(&tan1, &tan2));
    double along = -1;
    if (q > 1e-12) along = (-vt + std::sqrt(vt * vt + q * vv)) / q;
    else if (vt > 0) along = vv / (2 * vt);
    if (along > 0 && std::isfinite(along))
      others[n_others++] = {(p1.x + along * tan1.x + p2.x - along * tan2.x) / 2,
                            (p1.y + along * tan1.y + p2.y - along * tan2.y) / 2};
    double best = run_on(xk);
    for (int i = 0; i < n_others; ++i) {
      const double v = run_on(others[i]);
      if (v > best) {
        best = v;
        xk = others[i];
      }
    }
  }
  ArcAimFrom(arc1, &xk, t1, k1);
  ArcAimTo(arc2, &xk, t2, k2);
  return 1;
}

void ArcFitThroughPoints(ArcRecord* arc, const Point2* p, const Point2* q, double s, double u) {
  const double b = arc->segment.bulge, f = 2 * b / (b * b + 1), w = 1 - b * f;
  auto alpha = [w](double v) { return (1 - v) * ((1 - v) + w * v); };
  auto beta = [w](double v) { return v * (v + w * (1 - v)); };
  auto gamma = [f](double v) { return 2 * v * (1 - v) * f; };
  const double as = alpha(s), au = alpha(u), bs = beta(s), bu = beta(u), gs = gamma(s), gu = gamma(u);
  const double ws = as + bs, wu = au + bu;
  const double d1 = as * bu - au * bs;
  if (std::fabs(d1) <= BaseTolerance()) return;
  const double e = gs * wu - gu * ws;
  const double d2 = (gs * e + d1 * as) * (d1 * bu - gu * e) - (gu * e + d1 * au) * (d1 * bs - gs * e);
  if (std::fabs(d2) <= CoarseTolerance()) return;
  // Unknowns x0, y0, x1, y1: two equations per point.
  double m[4][5] = {
      {as, -gs / 2, bs, gs / 2, ws * p->x},
      {gs / 2, as, -gs / 2, bs, ws * p->y},
      {au, -gu / 2, bu, gu / 2, wu * q->x},
      {gu / 2, au, -gu / 2, bu, wu * q->y},
  };
  for (int col = 0; col < 4; ++col) {
    int piv = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[piv][col])) piv = r;
    if (m[piv][col] == 0) return;
    if (piv != col)
      for (int k = 0; k < 5; ++k) std::swap(m[piv][k], m[col][k]);
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double factor = m[r][col] / m[col][col];
      for (int k = col; k < 5; ++k) m[r][k] -= factor * m[col][k];
    }
  }
  arc->segment.sx = m[0][4] / m[0][0];
  arc->segment.sy = m[1][4] / m[1][1];
  arc->segment.ex = m[2][4] / m[2][2];
  arc->segment.ey = m[3][4] / m[3][3];
}

}  // namespace kernel
