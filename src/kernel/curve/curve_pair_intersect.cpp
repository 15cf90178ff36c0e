#include "kernel/curve/curve_pair_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_intersect.h"
#include "kernel/curve/line_arc_intersect.h"
#include "kernel/curve/segment_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

void Put(int i, double t1, double t2, const Point2& p, int32_t code, double* a1, double* a2, Point2* pts,
         int32_t* codes) {
  a1[i] = t1;
  a2[i] = t2;
  if (pts) pts[i] = p;
  codes[i] = code;
}

Point2 LineAt(const LineRecord* l, double t) { return {(1 - t) * l->sx + t * l->ex, (1 - t) * l->sy + t * l->ey}; }

bool InWidened(double t, double lo, double hi) {
  const double base = BaseTolerance();
  return t >= lo - base && t <= hi + base;
}

// Keeps the results inside both widened ranges, compacted in place.
[[gnu::always_inline]] inline int KeepInRanges(int n, double a, double b, double c, double d, double* t1, double* t2, Point2* pts,
                 int32_t* codes) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (!InWidened(t1[i], a, b) || !InWidened(t2[i], c, d)) continue;
    Point2 p = pts ? pts[i] : Point2{0, 0};
    Put(kept, t1[i], t2[i], p, codes[i], t1, t2, pts, codes);
    ++kept;
  }
  return kept;
}

}  // namespace

bool SameLineRecords(const LineRecord* l1, const LineRecord* l2) {
  const double c = CoarseTolerance();
  return std::fabs(l1->sx - l2->sx) <= c && std::fabs(l1->sy - l2->sy) <= c && std::fabs(l1->ex - l2->ex) <= c &&
         std::fabs(l1->ey - l2->ey) <= c;
}

int OverlapSameLines(const LineRecord* l, double a, double b, double c, double d, double* t1, double* t2,
                     Point2* points, int32_t* codes) {
  const double base = BaseTolerance();
  double lo1, hi1, lo2, hi2;
  SortTwo(a, b, &lo1, &hi1);
  SortTwo(c, d, &lo2, &hi2);
  if (std::fabs(hi1 - lo2) <= base) {
    Put(0, hi1, lo2, LineAt(l, lo2), -2, t1, t2, points, codes);
    return 1;
  }
  if (std::fabs(lo1 - hi2) <= base) {
    Put(0, lo1, hi2, LineAt(l, lo1), -2, t1, t2, points, codes);
    return 1;
  }
  if (hi1 < lo2 || hi2 < lo1) return 0;
  const double s = lo1 > lo2 ? lo1 : lo2, e = hi1 < hi2 ? hi1 : hi2;
  Put(0, s, s, LineAt(l, s), -2, t1, t2, points, codes);
  Put(1, e, e, LineAt(l, e), -2, t1, t2, points, codes);
  return 2;
}

int OverlapCollinearLines(const LineRecord* l1, double a, double b, const LineRecord* l2, double c, double d,
                          double* t1, double* t2, Point2* points, int32_t* codes) {
  const double base = BaseTolerance();
  const Point2 A = LineAt(l1, a), B = LineAt(l1, b), C = LineAt(l2, c), D = LineAt(l2, d);
  const bool same = std::fabs(B.x - A.x) > std::fabs(B.y - A.y) ? ((B.x > A.x) == (D.x > C.x))
                                                                : ((B.y > A.y) == (D.y > C.y));
  Point2 tmp[4];
  Point2* pts = points ? points : tmp;
  if (Point2Equal(&A, &B)) {
    if (Point2Equal(&C, &D)) {
      if (!Point2Equal(&A, &C)) return 0;
      Put(0, a, c, A, -2, t1, t2, pts, codes);
      return 1;
    }
    const double u = LineParamOfPoint(l2, &A, nullptr);
    if (!(c <= u && u <= d)) return 0;
    Put(0, a, u, A, -2, t1, t2, pts, codes);
    return 1;
  }
  if (Point2Equal(&C, &D)) {
    const double s = LineParamOfPoint(l1, &C, nullptr);
    if (!(a <= s && s <= b)) return 0;
    Put(0, s, c, C, -2, t1, t2, pts, codes);
    return 1;
  }
  int n = 0;
  double u = LineParamOfPoint(l2, &A, nullptr);
  if (c <= u && u <= d) Put(n++, a, u, A, -2, t1, t2, pts, codes);
  u = LineParamOfPoint(l2, &B, nullptr);
  if (c <= u && u <= d) Put(n++, b, u, B, -2, t1, t2, pts, codes);
  if (n == 2) return SortIntersectionsByFirst(t1, t2, pts, codes, 2);
  double s = LineParamOfPoint(l1, &C, nullptr);
  if (a <= s && s <= b) {
    Put(n++, s, c, C, -2, t1, t2, pts, codes);
    if (n == 2 && std::fabs(t1[0] - t1[1]) <= base) {
      const double at = same ? b : a;
      if (std::fabs(t1[0] - at) <= base) {
        codes[0] = -1;
        return 1;
      }
      n = 1;
    }
  }
  if (n == 2) return SortIntersectionsByFirst(t1, t2, pts, codes, 2);
  s = LineParamOfPoint(l1, &D, nullptr);
  if (a <= s && s <= b) {
    Put(n++, s, d, D, -2, t1, t2, pts, codes);
    if (n == 2 && std::fabs(t1[0] - t1[1]) <= base) {
      const double at = same ? a : b;
      if (std::fabs(t1[0] - at) <= base) {
        codes[0] = -1;
        return 1;
      }
      n = 1;
    }
  }
  if (n == 1 && same) codes[0] = -1;
  SortIntersectionsByFirst(t1, t2, pts, codes, n);
  return n;
}

int IntersectLineRanges(const LineRecord* l1, double a, double b, const LineRecord* l2, double c, double d,
                        uint8_t /*adjacent*/, uint8_t no_overlap, double* t1, double* t2, Point2* points,
                        int32_t* codes) {
  if (SameLineRecords(l1, l2)) return OverlapSameLines(l1, a, b, c, d, t1, t2, points, codes);
  const double base = BaseTolerance(), coarse = CoarseTolerance();
  const Point2 d1{l1->ex - l1->sx, l1->ey - l1->sy}, d2{l2->ex - l2->sx, l2->ey - l2->sy};
  const Point2 w{l2->sx - l1->sx, l2->sy - l1->sy};
  const double det = d1.x * d2.y - d1.y * d2.x;
  const double m1 = w.x * d1.y - w.y * d1.x, m2 = w.x * d2.y - w.y * d2.x;
  if (!no_overlap) {
    const double tol1 = VectorLength(&d1) * coarse;
    if (std::fabs(det) <= tol1) {
      if (std::fabs(m1) <= tol1) return OverlapCollinearLines(l1, a, b, l2, c, d, t1, t2, points, codes);
      return 0;
    }
    const double tol2 = VectorLength(&d2) * coarse;
    if (std::fabs(det) <= tol2) {
      if (std::fabs(m2) <= tol2) return OverlapCollinearLines(l1, a, b, l2, c, d, t1, t2, points, codes);
      return 0;
    }
  }
  if (det == 0) return 0;  // parallel with the no-overlap flag: the range tests below cannot pass
  const double s = m2 / det, u = m1 / det;
  if (!(a - base < s && s < b + base && c - base < u && u < d + base)) return 0;
  Put(0, s, u, LineAt(l1, s), 1, t1, t2, points, codes);
  return 1;
}

namespace {

// The bodies of the line-arc and arc-arc piece tests, inline in the crossing's
// array form (a pair of edges tried there costs a few hundred instructions,
// and every call level between it and the solver was a tenth of that).
[[gnu::always_inline]] inline int LineArcRangesInline(const LineRecord* l, double a, double b, const ArcRecord* arc,
                                                      double c, double d, double* tl, double* ta, Point2* points,
                                                      int32_t* codes) {
  const double base = BaseTolerance();
  Point2 tmp[4];
  Point2* pts = points ? points : tmp;
  int n;
  if (c >= -base && d <= 1 + base) {
    n = IntersectSegmentWithLine(&arc->segment, l, ta, tl, pts, codes);
  } else {
    n = IntersectLineArc(l, arc, tl, ta, pts, codes, nullptr);
  }
  if (n <= 0) return 0;
  SeamParamsToEnd(c, d, ta, n);
  return KeepInRanges(n, a, b, c, d, tl, ta, pts, codes);
}

[[gnu::always_inline]] inline int ArcRangesInline(const ArcRecord* a1, double a, double b, const ArcRecord* a2,
                                                  double c, double d, uint8_t no_overlap, double* t1, double* t2,
                                                  Point2* points, int32_t* codes) {
  const double base = BaseTolerance();
  Point2 tmp[4];
  Point2* pts = points ? points : tmp;
  int n;
  if (a >= -base && b <= 1 + base && c >= -base && d <= 1 + base)
    n = IntersectSegments(&a1->segment, &a2->segment, t1, t2, pts, codes);
  else
    n = IntersectArcs(a1, a2, t1, t2, pts, codes, nullptr);
  if (!no_overlap && n < 0) return OverlapCircleArcs(a1, a, b, a2, c, d, t1, t2, pts, codes);
  if (n <= 0) return 0;
  SeamParamsToEnd(a, b, t1, n);
  SeamParamsToEnd(c, d, t2, n);
  return KeepInRanges(n, a, b, c, d, t1, t2, pts, codes);
}

}  // namespace

int IntersectLineArcRanges(const LineRecord* l, double a, double b, const ArcRecord* arc, double c, double d,
                           uint8_t /*adjacent*/, double* tl, double* ta, Point2* points, int32_t* codes) {
  return LineArcRangesInline(l, a, b, arc, c, d, tl, ta, points, codes);
}

bool IsNewEndContact(const double* t1, const double* t2, int32_t code, int k) {
  if (code != -1) return true;
  const double base = BaseTolerance();
  auto same = [base](double x, double y) { return std::fabs(x - y) <= base || std::fabs(std::fabs(x - y) - 2) <= base; };
  for (int i = 0; i < k; ++i)
    if (same(t1[i], t1[k]) && same(t2[i], t2[k])) return false;
  return true;
}

int OverlapCircleArcs(const ArcRecord* a1, double a, double b, const ArcRecord* a2, double c, double d, double* t1,
                      double* t2, Point2* points, int32_t* codes) {
  const double base = BaseTolerance();
  const bool full1 = std::fabs(a) <= base && std::fabs(b - 2) <= base;
  const bool full2 = std::fabs(c) <= base && std::fabs(d - 2) <= base;
  const bool any_full = full1 || full2;
  Point2 tmp[4];
  Point2* pts = points ? points : tmp;
  auto far_from = [base](double x, double lo, double hi) {
    return std::fabs(x - lo) > base && std::fabs(x - hi) > base;
  };
  int n = 0;
  for (const double t : {a, b}) {
    if (n >= 4) break;
    Point2 p;
    ArcPointAt(a1, t, &p, nullptr);
    double u = 0;
    if (!ArcFindParam(a2, c, d, &p, &u, nullptr)) continue;
    const int32_t code = (any_full || far_from(u, c, d)) ? -2 : -1;
    Put(n, t, u, p, code, t1, t2, pts, codes);
    if (IsNewEndContact(t1, t2, code, n)) ++n;
  }
  if (full1 && full2 && n == 2) return 2;
  for (const double t : {c, d}) {
    if (n >= 4) break;
    Point2 p;
    ArcPointAt(a2, t, &p, nullptr);
    double s = 0;
    if (!ArcFindParam(a1, a, b, &p, &s, nullptr)) continue;
    const int32_t code = (any_full || far_from(s, a, b)) ? -2 : -1;
    Put(n, s, t, p, code, t1, t2, pts, codes);
    if (IsNewEndContact(t1, t2, code, n)) ++n;
  }
  if (n == 2 && codes[0] == -1 && codes[1] == -1 && std::fabs(t1[0] - a) <= base && std::fabs(t2[0] - c) <= base &&
      std::fabs(t1[1] - b) <= base && std::fabs(t2[1] - d) <= base) {
    codes[0] = codes[1] = -2;
  }
  return n;
}

int IntersectArcRanges(const ArcRecord* a1, double a, double b, const ArcRecord* a2, double c, double d,
                       uint8_t /*adjacent*/, uint8_t no_overlap, double* t1, double* t2, Point2* points,
                       int32_t* codes) {
  return ArcRangesInline(a1, a, b, a2, c, d, no_overlap, t1, t2, points, codes);
}

namespace {

// The contacts of two line or arc curves in the four arrays; -1 for a pair
// that involves another kind of curve.
[[gnu::always_inline]] inline int IntersectLineArcCurves(const KernelCurve* c1, const KernelCurve* c2,
                                                         uint8_t adjacent, uint8_t no_overlap, double* t1, double* t2,
                                                         Point2* pts, int32_t* codes) {
  const uint8_t k1 = c1->kind, k2 = c2->kind;
  if (k1 == kCurveLine && k2 == kCurveLine)
    return IntersectLineRanges(static_cast<const LineRecord*>(c1->geometry), c1->start.t, c1->end.t,
                               static_cast<const LineRecord*>(c2->geometry), c2->start.t, c2->end.t, adjacent,
                               no_overlap, t1, t2, pts, codes);
  if (k1 == kCurveLine && k2 == kCurveArc)
    return LineArcRangesInline(static_cast<const LineRecord*>(c1->geometry), c1->start.t, c1->end.t,
                               static_cast<const ArcRecord*>(c2->geometry), c2->start.t, c2->end.t, t1, t2, pts,
                               codes);
  if (k1 == kCurveArc && k2 == kCurveLine)
    return LineArcRangesInline(static_cast<const LineRecord*>(c2->geometry), c2->start.t, c2->end.t,
                               static_cast<const ArcRecord*>(c1->geometry), c1->start.t, c1->end.t, t2, t1, pts,
                               codes);
  if (k1 == kCurveArc && k2 == kCurveArc)
    return ArcRangesInline(static_cast<const ArcRecord*>(c1->geometry), c1->start.t, c1->end.t,
                           static_cast<const ArcRecord*>(c2->geometry), c2->start.t, c2->end.t, no_overlap, t1, t2,
                           pts, codes);
  return -1;
}

bool IsLineOrArcCurve(const KernelCurve* c) { return c->kind == kCurveLine || c->kind == kCurveArc; }

}  // namespace

int IntersectCurves(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent, uint8_t no_overlap,
                    KernelList* list) {
  if (!c1 || !c2 || !list) return 0;
  if (c1 == c2) return CurveSelfIntersections(c1, list);
  if (!BoxesOverlap(&c1->box, &c2->box)) return 0;
  double t1[4], t2[4];
  Point2 pts[4];
  int32_t codes[4];
  const int n = IntersectLineArcCurves(c1, c2, adjacent, no_overlap, t1, t2, pts, codes);
  if (n < 0) return IntersectCurvesGeneric(c1, c2, list);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    CurveParam p1{t1[i], 1}, p2{t2[i], 1};
    if (c1->kind == kCurveArc) SetParamSegmentIndex(&p1);
    if (c2->kind == kCurveArc) SetParamSegmentIndex(&p2);
    if (AddIntersectionRecord(list, &p1, &p2, &pts[i], 0.0, codes[i], 0)) ++count;
  }
  return count;
}

int IntersectCurvesToRecords(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent, uint8_t no_overlap,
                             CurveIntersection* out) {
  if (!c1 || !c2 || !out) return 0;
  if (!IsLineOrArcCurve(c1) || !IsLineOrArcCurve(c2)) return -1;
  if (!BoxesOverlap(&c1->box, &c2->box)) return 0;
  return IntersectMeetingCurvesToRecords(c1, c2, adjacent, no_overlap, out);
}

int IntersectMeetingCurvesToRecords(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent,
                                    uint8_t no_overlap, CurveIntersection* out) {
  if (!c1 || !c2 || !out) return 0;
  if (!IsLineOrArcCurve(c1) || !IsLineOrArcCurve(c2)) return -1;
  // A line or an arc does not meet itself.
  if (c1 == c2) return 0;
  double t1[4], t2[4];
  Point2 pts[4];
  int32_t codes[4];
  const int n = IntersectLineArcCurves(c1, c2, adjacent, no_overlap, t1, t2, pts, codes);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // An arc's parameter carries its whole part (SetParamSegmentIndex; the
    // conversion truncates as trunc does).
    CurveParam p1{t1[i], 1}, p2{t2[i], 1};
    if (c1->kind == kCurveArc) p1.j = static_cast<int32_t>(p1.t);
    if (c2->kind == kCurveArc) p2.j = static_cast<int32_t>(p2.t);
    // The repeats the list would merge are merged here, the last kept record
    // tried first.
    bool merged = false;
    for (int k = count - 1; k >= 0 && !merged; --k)
      merged = MergeIntersectionRecord(&out[k], &p1, &p2, &pts[i], 0.0, codes[i]);
    if (merged) continue;
    out[count++] = {pts[i].x, pts[i].y, 0.0, p1, p2, codes[i], 0};
  }
  return count;
}

}  // namespace kernel
