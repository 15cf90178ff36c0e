#include "kernel/curve/line_arc_intersect.h"

#include <cmath>
#include <initializer_list>

#include "kernel/curve/segment_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

void Put(int i, double ta, double tb, const Point2& p, int32_t code, double* oa, double* ob, Point2* pts,
         int32_t* codes) {
  oa[i] = ta;
  ob[i] = tb;
  pts[i] = p;
  codes[i] = code;
}

bool WithinBase(double t, double lo, double hi) {
  return t >= lo - BaseTolerance() && t <= hi + BaseTolerance();
}

// Keeps the entries whose parameters lie in both ranges, in order.
int FilterRanges(int n, double t0, double t1, double u0, double u1, double* ta, double* tb, Point2* pts,
                 int32_t* codes) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (!WithinBase(ta[i], t0, t1) || !WithinBase(tb[i], u0, u1)) continue;
    Put(k++, ta[i], tb[i], pts[i], codes[i], ta, tb, pts, codes);
  }
  return k;
}

bool RangeOnStoredSegment(double t0, double t1) {
  return t0 >= -BaseTolerance() && t1 <= 1 + BaseTolerance();
}

}  // namespace

int IntersectLineRecords(const LineRecord* l1, const LineRecord* l2, double* t, double* u, Point2* point,
                         int32_t* code, uint8_t* flag) {
  if (flag) *flag = 0;
  const Point2 d1{l1->ex - l1->sx, l1->ey - l1->sy};
  const Point2 d2{l2->ex - l2->sx, l2->ey - l2->sy};
  const Point2 w{l2->sx - l1->sx, l2->sy - l1->sy};
  const double D = d1.x * d2.y - d1.y * d2.x;
  const double n1 = std::fabs(d1.x) + std::fabs(d1.y), n2 = std::fabs(d2.x) + std::fabs(d2.y);
  if (std::fabs(D) <= BaseTolerance() * n1 * n2) {
    return std::fabs(w.x * d1.y - w.y * d1.x) > CoarseTolerance() * n1 ? 0 : -1;
  }
  *t = (w.x * d2.y - w.y * d2.x) / D;
  *u = (w.x * d1.y - w.y * d1.x) / D;
  if (point) MakePoint2(l1->sx + *t * d1.x, l1->sy + *t * d1.y, point);
  *code = 1;
  return 1;
}

int IntersectLinesWithin(const LineRecord* l1, double t0, double t1, const LineRecord* l2, double u0, double u1,
                         double* t, double* u, Point2* point, int32_t* code) {
  double tt, uu;
  Point2 p;
  int32_t c;
  const int n = IntersectLineRecords(l1, l2, &tt, &uu, &p, &c, nullptr);
  if (n != 1) return n;
  if (!WithinBase(tt, t0, t1) || !WithinBase(uu, u0, u1)) return 0;
  *t = tt;
  *u = uu;
  if (point) *point = p;
  *code = c;
  return 1;
}

int IntersectLineArc(const LineRecord* l, const ArcRecord* a, double* tl, double* ta, Point2* points, int32_t* codes,
                     uint8_t* flags) {
  Point2 c;
  SegmentCentre(&a->segment, &c);
  const double r = SegmentRadius(&a->segment);
  Point2 f;
  LineParamOfPoint(l, &c, &f);
  const double h = Point2Distance(&f, &c);
  const double D = r - h;
  if (D < -CoarseTolerance()) return 0;
  const Point2 d{l->ex - l->sx, l->ey - l->sy};
  const double len = VectorLength(&d);
  if (len <= 0) return 0;
  const double k = D > 0 ? std::sqrt(r * r - h * h) / len : 0.0;
  const Point2 c1{f.x + k * d.x, f.y + k * d.y}, c2{f.x - k * d.x, f.y - k * d.y};
  int n = 0;
  if (!Point2Equal(&c1, &c2)) {
    const uint8_t near = D < CoarseTolerance() ? 1 : 0;
    for (const Point2& p : {c1, c2}) {
      double t = 0;
      ArcFindParam(a, 0, 2, &p, &t, nullptr);
      Put(n, LineParamOfPoint(l, &p, nullptr), t, p, 1, tl, ta, points, codes);
      if (flags) flags[n] = near;
      ++n;
    }
  } else {
    Point2 m;
    Point2Midpoint(&c1, &c2, &m);
    double t = 0;
    ArcFindParam(a, 0, 2, &m, &t, nullptr);
    Put(n, LineParamOfPoint(l, &m, nullptr), t, m, 2, tl, ta, points, codes);
    if (flags) flags[n] = 0;
    ++n;
  }
  return n;
}

int IntersectArcs(const ArcRecord* a1, const ArcRecord* a2, double* t1, double* t2, Point2* points, int32_t* codes,
                  uint8_t* flags) {
  const double tc = CoarseTolerance(), base = BaseTolerance();
  if (!a1->zero_radius && !a2->zero_radius) {
    Point2 c1, c2;
    SegmentCentre(&a1->segment, &c1);
    SegmentCentre(&a2->segment, &c2);
    const double r1 = SegmentRadius(&a1->segment), r2 = SegmentRadius(&a2->segment);
    const Point2 w{c2.x - c1.x, c2.y - c1.y};
    if (std::fabs(w.x) <= tc && std::fabs(w.y) <= tc) return std::fabs(r1 - r2) <= tc ? -1 : 0;
    const double ww = VectorDot(&w, &w);
    const double q1 = r1 * r1 / ww, q2 = r2 * r2 / ww;
    const double a = (1 + q1 - q2) / 2;
    const double s = q1 - a * a;
    const double h = s > 0 ? std::sqrt(s) : 0.0;
    const Point2 m{c1.x + a * w.x, c1.y + a * w.y};
    const Point2 cand[2] = {{m.x - h * w.y, m.y + h * w.x}, {m.x + h * w.y, m.y - h * w.x}};
    int n = 0;
    for (const Point2& p : cand) {
      double u = 0, v = 0;
      Point2 f1, f2;
      if (!ArcFindParam(a1, 0, 2, &p, &u, &f1) || !ArcFindParam(a2, 0, 2, &p, &v, &f2)) continue;
      if (!Point2Equal(&f1, &f2)) continue;
      Point2 mid;
      Point2Midpoint(&f1, &f2, &mid);
      Put(n, u, v, mid, 1, t1, t2, points, codes);
      if (flags) flags[n] = 0;
      ++n;
    }
    if (n == 2 && Point2Equal(&points[0], &points[1])) {
      auto merge = [](double x, double y) {
        if (x < 0.5 && y > 1.5) return x;
        if (y < 0.5 && x > 1.5) return y;
        return (x + y) / 2;
      };
      Point2 mid;
      Point2Midpoint(&points[0], &points[1], &mid);
      Put(0, merge(t1[0], t1[1]), merge(t2[0], t2[1]), mid, 2, t1, t2, points, codes);
      if (flags) flags[0] = 0;
      return 1;
    }
    if (n == 2 && flags) {
      const double len = std::sqrt(ww);
      const uint8_t near =
          (std::fabs(len - (r1 + r2)) <= tc || std::fabs(len - (r1 - r2)) <= tc || std::fabs(len - (r2 - r1)) <= tc)
              ? 1
              : 0;
      flags[0] = flags[1] = near;
    }
    return n;
  }
  // A zero-radius arc: work on the stored segments and the rests of their circles.
  double ta[2], tb[2];
  Point2 pts[2];
  int32_t cs[2];
  int n = IntersectSegments(&a1->segment, &a2->segment, ta, tb, pts, cs);
  if (n < 0) return n;
  for (int i = 0; i < n; ++i) {
    Put(i, ta[i], tb[i], pts[i], cs[i], t1, t2, points, codes);
    if (flags) flags[i] = 0;
  }
  BulgeSegment rest1, rest2;
  const bool has1 = SegmentComplement(&a1->segment, &rest1) != nullptr;
  const bool has2 = SegmentComplement(&a2->segment, &rest2) != nullptr;
  auto interior = [base](double t) { return t > base && t < 1 - base; };
  struct Pair {
    const BulgeSegment* x;
    const BulgeSegment* y;
    bool rx, ry;
  };
  const Pair pairs[3] = {{&rest1, &a2->segment, true, false},
                         {&a1->segment, &rest2, false, true},
                         {&rest1, &rest2, true, true}};
  for (const Pair& p : pairs) {
    if ((p.rx && !has1) || (p.ry && !has2)) continue;
    const int m = IntersectSegments(p.x, p.y, ta, tb, pts, cs);
    for (int i = 0; i < m && n < 2; ++i) {
      if ((p.rx && !interior(ta[i])) || (p.ry && !interior(tb[i]))) continue;
      Put(n, ta[i] + (p.rx ? 1 : 0), tb[i] + (p.ry ? 1 : 0), pts[i], cs[i], t1, t2, points, codes);
      if (flags) flags[n] = 0;
      ++n;
    }
  }
  return n;
}

int IntersectLineArcWithin(const LineRecord* l, double t0, double t1, const ArcRecord* a, double u0, double u1,
                           double* tl, double* ta, Point2* points, int32_t* codes) {
  int n;
  if (RangeOnStoredSegment(u0, u1)) n = IntersectSegmentWithLine(&a->segment, l, ta, tl, points, codes);
  else n = IntersectLineArc(l, a, tl, ta, points, codes, nullptr);
  if (n < 0) return n;
  SeamParamsToEnd(u0, u1, ta, n);
  return FilterRanges(n, t0, t1, u0, u1, tl, ta, points, codes);
}

int IntersectArcsWithin(const ArcRecord* a1, double t0, double t1, const ArcRecord* a2, double u0, double u1,
                        double* ta, double* tb, Point2* points, int32_t* codes) {
  int n;
  if (RangeOnStoredSegment(t0, t1) && RangeOnStoredSegment(u0, u1))
    n = IntersectSegments(&a1->segment, &a2->segment, ta, tb, points, codes);
  else n = IntersectArcs(a1, a2, ta, tb, points, codes, nullptr);
  if (n < 0) return n;
  SeamParamsToEnd(t0, t1, ta, n);
  SeamParamsToEnd(u0, u1, tb, n);
  return FilterRanges(n, t0, t1, u0, u1, ta, tb, points, codes);
}

bool ArcOverlapAccept(const double* ta, const double* tb, int32_t code, int k) {
  return IsNewOverlapContact(ta, tb, code, k);
}

int OverlapArcs(const ArcRecord* a1, double t0, double t1, const ArcRecord* a2, double u0, double u1, double* ta,
                double* tb, Point2* points, int32_t* codes) {
  const double base = BaseTolerance();
  auto full = [base](double lo, double hi) { return std::fabs(lo) <= base && std::fabs(hi - 2) <= base; };
  auto near = [base](double x, double y) { return std::fabs(x - y) <= base; };
  const bool full1 = full(t0, t1), full2 = full(u0, u1);
  int n = 0;
  for (double t : {t0, t1}) {
    Point2 p;
    ArcPointAt(a1, t, &p, nullptr);
    double u;
    if (!ArcFindParam(a2, u0, u1, &p, &u, nullptr)) continue;
    const int32_t code = (full1 || full2 || (!near(u, u0) && !near(u, u1))) ? -2 : -1;
    Put(n, t, u, p, code, ta, tb, points, codes);
    if (ArcOverlapAccept(ta, tb, code, n)) ++n;
  }
  if (!(full1 && full2 && n == 2)) {
    for (double u : {u0, u1}) {
      Point2 p;
      ArcPointAt(a2, u, &p, nullptr);
      double t;
      if (!ArcFindParam(a1, t0, t1, &p, &t, nullptr)) continue;
      const int32_t code = ((near(t, t0) || near(t, t1)) && !full1 && !full2) ? -1 : -2;
      Put(n, t, u, p, code, ta, tb, points, codes);
      if (ArcOverlapAccept(ta, tb, code, n)) ++n;
    }
  }
  int at_start = -1, at_end = -1;
  for (int i = 0; i < n; ++i) {
    if (codes[i] != -1) continue;
    if (near(ta[i], t0) && near(tb[i], u0)) at_start = i;
    if (near(ta[i], t1) && near(tb[i], u1)) at_end = i;
  }
  if (at_start >= 0 && at_end >= 0 && at_start != at_end) codes[at_start] = codes[at_end] = -2;
  return SortIntersectionsByFirst(ta, tb, points, codes, n);
}

}  // namespace kernel
