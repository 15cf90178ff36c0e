#include "kernel/curve/corner_join.h"

#include <cmath>
#include <initializer_list>

#include "kernel/curve/arc_operations.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/line_arc_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

Point2 LineAt(const LineRecord* l, double t) { return {(1 - t) * l->sx + t * l->ex, (1 - t) * l->sy + t * l->ey}; }

// Of two candidates the one nearer (by the sum of distances) to p and q; ties to x1.
Point2 Choose(const Point2& x0, const Point2& x1, const Point2& p, const Point2& q) {
  const double d0 = Point2Distance(&x0, &p) + Point2Distance(&x0, &q);
  const double d1 = Point2Distance(&x1, &p) + Point2Distance(&x1, &q);
  return d1 <= d0 ? x1 : x0;
}

}  // namespace

void FitLineThroughPoints(LineRecord* l, const Point2* p, const Point2* q, double a, double b) {
  if (std::fabs(b - a) <= BaseTolerance()) return;
  const double k = b - a;
  l->sx = (b * p->x - a * q->x) / k;
  l->sy = (b * p->y - a * q->y) / k;
  l->ex = ((1 - a) * q->x - (1 - b) * p->x) / k;
  l->ey = ((1 - a) * q->y - (1 - b) * p->y) / k;
}

int JoinLines(LineRecord* l1, double f1, double j1, LineRecord* l2, double j2, double f2) {
  const Point2 F1 = LineAt(l1, f1), J1 = LineAt(l1, j1), J2 = LineAt(l2, j2), F2 = LineAt(l2, f2);
  Point2 u1{J1.x - F1.x, J1.y - F1.y}, u2{F2.x - J2.x, F2.y - J2.y};
  VectorNormalize(&u1, &u1);
  VectorNormalize(&u2, &u2);
  const double cross = u1.x * u2.y - u1.y * u2.x;
  Point2 x;
  double t[2], u[2];
  Point2 pts[2];
  int32_t codes[2];
  if (std::fabs(cross) <= BaseTolerance() && VectorDot(&u1, &u2) < 0) {
    Point2Midpoint(&J1, &J2, &x);
  } else if (std::fabs(cross) > 0.001 && IntersectLineRecords(l1, l2, t, u, pts, codes, nullptr) == 1) {
    x = pts[0];
  } else {
    const double e1 = Point2Distance(&F1, &J1), e2 = Point2Distance(&J2, &F2);
    // Two pieces of no length: the corner halves the way between the fixed ends.
    const double k = e1 + e2 > 0 ? e1 / (e1 + e2) : 0.5;
    x = {(1 - k) * F1.x + k * F2.x, (1 - k) * F1.y + k * F2.y};
  }
  FitLineThroughPoints(l1, &F1, &x, f1, j1);
  FitLineThroughPoints(l2, &x, &F2, j2, f2);
  return 1;
}

int JoinLineArc(LineRecord* l, double f1, double j1, int s1, ArcRecord* a, double j2, double f2, int s2) {
  if (a->zero_radius) return 0;
  const double base = BaseTolerance();
  const Point2 F = LineAt(l, f1), J = LineAt(l, j1);
  Point2 d{l->ex - l->sx, l->ey - l->sy};
  Point2 Q, Tq, R, Tr;
  ArcPointAt(a, j2, &Q, &Tq);
  ArcPointAt(a, f2, &R, &Tr);
  VectorNormalize(&d, &d);
  VectorNormalize(&Tq, &Tq);
  if (s1 == -1) VectorNegate(&d, &d);
  if (s2 == -1) {
    VectorNegate(&Tq, &Tq);
    VectorNegate(&Tr, &Tr);
  }
  Point2 xk;
  double tl[2], ta[2];
  Point2 pts[2];
  int32_t codes[2];
  if (std::fabs(Tq.x * d.y - Tq.y * d.x) > base && IntersectLineArc(l, a, tl, ta, pts, codes, nullptr) == 2) {
    xk = Choose(pts[0], pts[1], J, Q);
  } else {
    VectorNormalize(&Tr, &Tr);
    const Point2 rf{R.x - F.x, R.y - F.y};
    const double c = VectorDot(&Tr, &d), e = VectorDot(&Tr, &rf), g = VectorDot(&d, &rf);
    if (std::fabs(c) >= 1 - base) {
      ArcAimTo(a, &J, f2, s2);
      return 1;
    }
    const Point2 x0{F.x + (g + e) / (1 + c) * d.x, F.y + (g + e) / (1 + c) * d.y};
    const Point2 x1{F.x + (g - e) / (1 - c) * d.x, F.y + (g - e) / (1 - c) * d.y};
    xk = Choose(x0, x1, J, Q);
  }
  FitLineThroughPoints(l, &F, &xk, f1, j1);
  ArcAimTo(a, &xk, f2, s2);
  return 1;
}

int JoinArcLine(ArcRecord* a, double f1, double j1, int s1, LineRecord* l, double j2, double f2, int s2) {
  return JoinLineArc(l, f2, j2, -s2, a, j1, f1, -s1);
}

int JoinArcs(ArcRecord* a1, double f1, double j1, int s1, ArcRecord* a2, double j2, double f2, int s2) {
  if (a1->zero_radius || a2->zero_radius) return 0;
  Point2 p1, t1, p2, t2;
  ArcPointAt(a1, j1, &p1, &t1);
  ArcPointAt(a2, j2, &p2, &t2);
  VectorNormalize(&t1, &t1);
  VectorNormalize(&t2, &t2);
  if (s1 == -1) VectorNegate(&t1, &t1);
  if (s2 == -1) VectorNegate(&t2, &t2);
  double u[2], v[2];
  Point2 pts[2];
  int32_t codes[2];
  if (std::fabs(t1.x * t2.y - t1.y * t2.x) > BaseTolerance() &&
      IntersectArcs(a1, a2, u, v, pts, codes, nullptr) == 2) {
    const Point2 xk = Choose(pts[0], pts[1], p1, p2);
    ArcAimFrom(a1, &xk, f1, s1);
    ArcAimTo(a2, &xk, f2, s2);
    return 1;
  }
  if (VectorDot(&t1, &t2) >= 0) return ArcBiarcJoin(a1, f1, s1, &p1, &t1, a2, f2, s2, &p2, &t2);
  Point2 m;
  Point2Midpoint(&p1, &p2, &m);
  ArcAimFrom(a1, &m, f1, s1);
  ArcAimTo(a2, &m, f2, s2);
  return 1;
}

uint8_t JoinCurveEnds(KernelCurve* c1, int s1, KernelCurve* c2, int s2) {
  if (!c1 || !c2 || !c1->geometry || !c2->geometry) return 0;
  const double f1 = s1 == 1 ? c1->start.t : c1->end.t, j1 = s1 == 1 ? c1->end.t : c1->start.t;
  const double j2 = s2 == 1 ? c2->start.t : c2->end.t, f2 = s2 == 1 ? c2->end.t : c2->start.t;
  auto* l1 = static_cast<LineRecord*>(c1->geometry);
  auto* l2 = static_cast<LineRecord*>(c2->geometry);
  auto* a1 = static_cast<ArcRecord*>(c1->geometry);
  auto* a2 = static_cast<ArcRecord*>(c2->geometry);
  int r;
  if (c1->kind == kCurveLine && c2->kind == kCurveLine) r = JoinLines(l1, f1, j1, l2, j2, f2);
  else if (c1->kind == kCurveLine && c2->kind == kCurveArc) r = JoinLineArc(l1, f1, j1, s1, a2, j2, f2, s2);
  else if (c1->kind == kCurveArc && c2->kind == kCurveLine) r = JoinArcLine(a1, f1, j1, s1, l2, j2, f2, s2);
  else if (c1->kind == kCurveArc && c2->kind == kCurveArc) r = JoinArcs(a1, f1, j1, s1, a2, j2, f2, s2);
  else return 0;
  for (KernelCurve* c : {c1, c2}) {
    if (c->kind == kCurveArc) {
      c->start = {0, 0};
      c->end = {1, 0};
    }
    UpdateCurveBox(c);
  }
  return r ? 1 : 0;
}

void MoveLineStart(LineRecord* l, const Point2* p, double t0, double t1) {
  const Point2 q = LineAt(l, t1);
  FitLineThroughPoints(l, p, &q, t0, t1);
}

void MoveLineEnd(LineRecord* l, const Point2* p, double t0, double t1) {
  const Point2 q = LineAt(l, t0);
  FitLineThroughPoints(l, &q, p, t0, t1);
}

void MoveArcStart(ArcRecord* a, const Point2* p, double t0, double t1) {
  Point2 q;
  ArcPointAt(a, t1, &q, nullptr);
  ArcFitThroughPoints(a, p, &q, t0, t1);
}

void MoveArcEnd(ArcRecord* a, const Point2* p, double t0, double t1) {
  Point2 q;
  ArcPointAt(a, t0, &q, nullptr);
  ArcFitThroughPoints(a, &q, p, t0, t1);
}

void SetCurveStart(KernelCurve* c, const Point2* p) {
  if (!c || !c->geometry) return;
  if (c->kind == kCurveLine) MoveLineStart(static_cast<LineRecord*>(c->geometry), p, c->start.t, c->end.t);
  else if (c->kind == kCurveArc) MoveArcStart(static_cast<ArcRecord*>(c->geometry), p, c->start.t, c->end.t);
  UpdateCurveBox(c);
}

void SetCurveEnd(KernelCurve* c, const Point2* p) {
  if (!c || !c->geometry) return;
  if (c->kind == kCurveLine) MoveLineEnd(static_cast<LineRecord*>(c->geometry), p, c->start.t, c->end.t);
  else if (c->kind == kCurveArc) MoveArcEnd(static_cast<ArcRecord*>(c->geometry), p, c->start.t, c->end.t);
  UpdateCurveBox(c);
}

}  // namespace kernel
