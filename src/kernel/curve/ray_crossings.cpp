#include "kernel/curve/ray_crossings.h"

#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

const LineRecord* LineOf(const KernelCurve* c) { return static_cast<const LineRecord*>(c->geometry); }
const ArcRecord* ArcOf(const KernelCurve* c) { return static_cast<const ArcRecord*>(c->geometry); }

Point2 LineAt(const LineRecord* l, double t) { return {(1 - t) * l->sx + t * l->ex, (1 - t) * l->sy + t * l->ey}; }

// Range ends of a line piece; the record's own ends when the range reaches them.
void LineRangeEnds(const LineRecord* l, double a, double b, Point2* pa, Point2* pb) {
  const double base = BaseTolerance();
  *pa = std::fabs(a) <= base ? Point2{l->sx, l->sy} : LineAt(l, a);
  *pb = std::fabs(b - 1) <= base ? Point2{l->ex, l->ey} : LineAt(l, b);
}

}  // namespace

int LineRayCrossings(const LineRecord* l, double a, double b, const Point2* p, uint8_t on_flag) {
  const double c = CoarseTolerance(), base = BaseTolerance();
  Point2 A, B;
  LineRangeEnds(l, a, b, &A, &B);
  if (Point2Equal(p, &A) || Point2Equal(p, &B)) return on_flag ? -1 : 0;
  if (A.y > p->y + c && B.y > p->y + c) return 0;
  if (A.y < p->y - c && B.y < p->y - c) return 0;
  if (A.x < p->x - c && B.x < p->x - c) return 0;
  if (std::fabs(B.y - A.y) > c) {
    const double s = (p->y - l->sy) / (l->ey - l->sy);
    if (std::fabs(s - a) <= base || std::fabs(s - b) <= base) return -2;
    if (s < a || s > b) return 0;
    const double x = l->sx + s * (l->ex - l->sx);
    if (x <= p->x - c) return 0;
    if (x >= p->x + c) return 1;
    return on_flag ? -1 : 0;
  }
  const bool ra = A.x > p->x - c, rb = B.x > p->x - c;
  if (!ra && !rb) return 0;
  if (ra != rb) return on_flag ? -1 : 0;
  return -2;
}

int LineRayCrossingsRotated(const LineRecord* l, double a, double b, const Point2* p, double cs, double sn,
                            uint8_t on_flag) {
  LineRecord r;
  RotateLine(l, p, cs, -sn, &r);
  return LineRayCrossings(&r, a, b, p, on_flag);
}

int SegmentRayCrossings(const BulgeSegment* s, double a, double b, const Point2* p, uint8_t on_flag) {
  const double coarse = CoarseTolerance(), base = BaseTolerance();
  const double e0 = s->sy - p->y, e1 = s->ey - p->y, bu = s->bulge, k = bu * bu + 1;
  const double c0 = k * e0, c1 = (e0 + e1) * (1 - bu * bu) / 2 - bu * (s->ex - s->sx), c2 = k * e1;
  if (c0 >= coarse && c1 >= coarse && c2 >= coarse) return 0;
  if (c0 <= -coarse && c1 <= -coarse && c2 <= -coarse) return 0;
  double roots[2];
  int32_t flags[2] = {0, 0};
  const int n = SolveBernsteinQuadratic(c0, c1, c2, roots, flags);
  if (n < 0) return -2;  // the whole segment lies on the ray's line
  int count = 0;
  for (int i = 0; i < n && i < 2 && flags[i] != 0; ++i) {
    const double t = roots[i];
    if (t < a - base || t > b + base) continue;
    Point2 x;
    SegmentPointAt(s, t, &x, nullptr);
    const double dx = x.x - p->x;
    if (dx > coarse) {
      if (std::fabs(t - a) <= base || std::fabs(t - b) <= base) return -2;
      count += flags[i];
    } else if (dx >= -10 * coarse && on_flag) {
      return -1;
    }
  }
  return count;
}

int SegmentRayCrossingsRotated(const BulgeSegment* s, double a, double b, const Point2* p, double cs, double sn,
                               uint8_t on_flag) {
  BulgeSegment r = *s;
  Point2 st{s->sx, s->sy}, en{s->ex, s->ey};
  Point2RotateCosSin(&st, p, cs, -sn, &st);
  Point2RotateCosSin(&en, p, cs, -sn, &en);
  r.sx = st.x;
  r.sy = st.y;
  r.ex = en.x;
  r.ey = en.y;
  return SegmentRayCrossings(&r, a, b, p, on_flag);
}

int ArcRayCrossings(const ArcRecord* arc, double a, double b, const Point2* p, uint8_t on_flag) {
  const double coarse = CoarseTolerance(), base = BaseTolerance();
  if (arc->zero_radius) {
    Point2 m;
    ArcCentre(arc, &m);
    if (std::fabs(m.y - p->y) > coarse || m.x - p->x < -coarse) return 0;
    return -1;
  }
  if (b <= 1 + base) return SegmentRayCrossings(&arc->segment, a, b, p, on_flag);
  BulgeSegment rest;
  if (!SegmentComplement(&arc->segment, &rest)) return SegmentRayCrossings(&arc->segment, a, b, p, on_flag);
  if (a >= 1 - base) return SegmentRayCrossings(&rest, a - 1, b - 1, p, on_flag);
  const int first = SegmentRayCrossings(&arc->segment, a, 1, p, on_flag);
  if (first < 0) return first;
  const int second = SegmentRayCrossings(&rest, 0, b - 1, p, on_flag);
  return second < 0 ? second : first + second;
}

int ArcRayCrossingsRotated(const ArcRecord* arc, double a, double b, const Point2* p, double cs, double sn,
                           uint8_t on_flag) {
  ArcRecord r;
  RotateArc(arc, p, cs, -sn, &r);
  return ArcRayCrossings(&r, a, b, p, on_flag);
}

int CurveRayCrossings(const KernelCurve* c, const Point2* p, uint8_t on_flag) {
  if (!c || !c->geometry) return 0;
  const double coarse = CoarseTolerance();
  if (p->x - coarse > c->box.xmax || p->y - coarse > c->box.ymax || p->y + coarse < c->box.ymin) return 0;
  if (c->kind == kCurveLine) return LineRayCrossings(LineOf(c), c->start.t, c->end.t, p, on_flag);
  if (c->kind == kCurveArc) return ArcRayCrossings(ArcOf(c), c->start.t, c->end.t, p, on_flag);
  return 0;
}

int CurveRayCrossingsAtAngle(const KernelCurve* c, const Point2* p, double cs, double sn, uint8_t on_flag) {
  if (!c || !c->geometry) return 0;
  if (c->kind == kCurveLine) return LineRayCrossingsRotated(LineOf(c), c->start.t, c->end.t, p, cs, sn, on_flag);
  if (c->kind == kCurveArc) return ArcRayCrossingsRotated(ArcOf(c), c->start.t, c->end.t, p, cs, sn, on_flag);
  return 0;
}

bool LineRaiseRightmost(const LineRecord* l, double a, double b, Point2* r, double* t) {
  Point2 A, B;
  LineRangeEnds(l, a, b, &A, &B);
  const bool first = A.x >= B.x;
  const double x = first ? A.x : B.x;
  if (!(x > r->x)) return false;
  r->x = x;
  *t = first ? a : b;
  return true;
}

bool SegmentRaiseRightmost(const BulgeSegment* s, double a, double b, Point2* r, double* t) {
  const double coarse = CoarseTolerance(), base = BaseTolerance();
  if (std::fabs(4 * s->bulge) <= base) {
    const LineRecord l{s->sx, s->sy, s->ex, s->ey};
    return LineRaiseRightmost(&l, a, b, r, t);
  }
  Point2 m;
  SegmentCentre(s, &m);
  const double rad = SegmentRadius(s);
  const Point2 e{m.x + rad, m.y};
  double te = 0;
  Point2 foot;
  double cx, ct;
  if (SegmentProjectPoint(s, &e, &te, &foot) && te >= a && te <= b) {
    cx = foot.x;
    ct = te;
  } else {
    Point2 pa, pb;
    SegmentPointAt(s, a, &pa, nullptr);
    SegmentPointAt(s, b, &pb, nullptr);
    if (pb.x >= pa.x + coarse) {
      cx = pb.x;
      ct = b;
    } else {
      cx = pa.x;
      ct = a;
    }
  }
  if (!(cx >= r->x + coarse)) return false;
  r->x = cx;
  *t = ct;
  return true;
}

bool ArcRaiseRightmost(const ArcRecord* arc, double a, double b, Point2* r, double* t) {
  const double base = BaseTolerance();
  if (arc->zero_radius) {
    Point2 m;
    ArcCentre(arc, &m);
    if (!(m.x > r->x)) return false;
    r->x = m.x;
    *t = a;
    return true;
  }
  if (b <= 1 + base) return SegmentRaiseRightmost(&arc->segment, a, b, r, t);
  BulgeSegment rest;
  if (!SegmentComplement(&arc->segment, &rest)) return SegmentRaiseRightmost(&arc->segment, a, b, r, t);
  if (a >= 1 - base) {
    double u = 0;
    if (!SegmentRaiseRightmost(&rest, a - 1, b - 1, r, &u)) return false;
    *t = u + 1;
    return true;
  }
  Point2 r1 = *r, r2 = *r;
  double u1 = 0, u2 = 0;
  const bool first = SegmentRaiseRightmost(&arc->segment, a, 1, &r1, &u1);
  const bool second = SegmentRaiseRightmost(&rest, 0, b - 1, &r2, &u2);
  if (!first && !second) return false;
  if (first && (!second || !(r2.x > r1.x))) {
    r->x = r1.x;
    *t = u1;
  } else {
    r->x = r2.x;
    *t = u2 + 1;
  }
  return true;
}

bool CurveRaiseRightmost(const KernelCurve* c, Point2* r, CurveParam* param) {
  if (!c || !c->geometry || c->box.xmax < r->x) return false;
  double t = 0;
  if (c->kind == kCurveLine) {
    if (!LineRaiseRightmost(LineOf(c), c->start.t, c->end.t, r, &t)) return false;
    if (param) *param = {t, 1};
    return true;
  }
  if (c->kind == kCurveArc) {
    if (!ArcRaiseRightmost(ArcOf(c), c->start.t, c->end.t, r, &t)) return false;
    if (param) {
      param->t = t;
      SetParamSegmentIndex(param);
    }
    return true;
  }
  return false;
}

double LineSweptArea(const LineRecord* l, double t0, double t1, const Point2* p) {
  const Point2 o = p ? *p : Point2{0, 0};
  const double k = (l->sx - o.x) * (l->ey - o.y) - (l->sy - o.y) * (l->ex - o.x);
  return (t1 - t0) / 2 * k;
}

double SegmentAreaTerm(const BulgeSegment* s, const Point2* p, double u) {
  const Point2 o = p ? *p : Point2{0, 0};
  const double b = s->bulge, f = 2 * b / (b * b + 1), g = 1 - b * f;
  const double m = 1 - u, oo = m + g * u, r = u + g * m, den = m * oo + u * r;
  const double x0 = s->sx, y0 = s->sy, x1 = s->ex, y1 = s->ey;
  const double K = (x0 - o.x) * (y1 - o.y) - (y0 - o.y) * (x1 - o.x);
  const double Cc = (x1 - x0) * (x0 - o.x) + (y1 - y0) * (y0 - o.y);
  const double Dd = (x1 - x0) * (x1 - o.x) + (y1 - y0) * (y1 - o.y);
  return ((u - 0.5) * K / den + std::atan((2 * u - 1) * b) * (Dd - Cc) / (2 * f * f) -
          (Cc * m * r + Dd * u * oo) / (2 * f * den)) /
         2;
}

double SegmentSweptArea(const BulgeSegment* s, double t0, double t1, const Point2* p) {
  if (std::fabs(s->bulge) <= BaseTolerance()) {
    const LineRecord l{s->sx, s->sy, s->ex, s->ey};
    return LineSweptArea(&l, t0, t1, p);
  }
  return SegmentAreaTerm(s, p, t1) - SegmentAreaTerm(s, p, t0);
}

double ArcSweptArea(const ArcRecord* arc, double t0, double t1, const Point2* p) {
  const double base = BaseTolerance();
  if (arc->zero_radius) return 0;
  if (t1 <= 1 + base) return SegmentSweptArea(&arc->segment, t0, t1, p);
  BulgeSegment rest;
  if (!SegmentComplement(&arc->segment, &rest)) return SegmentSweptArea(&arc->segment, t0, t1, p);
  if (t0 >= 1 - base) return SegmentSweptArea(&rest, t0 - 1, t1 - 1, p);
  return SegmentSweptArea(&arc->segment, t0, 1, p) + SegmentSweptArea(&rest, 0, t1 - 1, p);
}

double CurveSweptArea(const KernelCurve* c, const Point2* p) {
  if (!c || !c->geometry) return 0;
  if (c->kind == kCurveLine) return LineSweptArea(LineOf(c), c->start.t, c->end.t, p);
  if (c->kind == kCurveArc) return ArcSweptArea(ArcOf(c), c->start.t, c->end.t, p);
  return 0;
}

int CurveSideOfY(const KernelCurve* c, double y) {
  if (c->box.ymin > y) return 1;
  if (c->box.ymax >= y) return 0;
  return -1;
}

int CurveListSideOfY(const KernelList* curves, double y) {
  int side = 0;
  bool first = true;
  for (ListNode* n = ListFirst(curves); n; n = n->next) {
    const int s = CurveSideOfY(static_cast<const KernelCurve*>(n->data), y);
    if (s == 0) return 0;
    if (first) side = s;
    else if (s != side) return 0;
    first = false;
  }
  return side;
}

int BoxSideOfY(const KernelList* curves, double y) {
  CurveBox box;
  if (!CurveListBox(curves, &box)) return 0;
  if (box.ymin > y) return 1;
  if (box.ymax >= y) return 0;
  return -1;
}

}  // namespace kernel
