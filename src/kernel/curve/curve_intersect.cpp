#include "kernel/curve/curve_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/line_arc_intersect.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/curve/segment_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

CurveIntersection* RecordOf(const ListNode* n) { return static_cast<CurveIntersection*>(n->data); }

CurveParam ParamFor(const KernelCurve* c, double t) {
  CurveParam p{t, 1};
  if (c->kind != kCurveLine) SetParamSegmentIndex(&p);
  return p;
}

bool IsLineOrArc(const KernelCurve* c) { return c->kind == kCurveLine || c->kind == kCurveArc; }

// Dispatch of two line/arc geometries into arrays of four; -4 for other kinds.
int GeometryArrays(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* pts, int32_t* codes,
                   uint8_t* markers) {
  const auto* la = static_cast<const LineRecord*>(a->geometry);
  const auto* lb = static_cast<const LineRecord*>(b->geometry);
  const auto* aa = static_cast<const ArcRecord*>(a->geometry);
  const auto* ab = static_cast<const ArcRecord*>(b->geometry);
  for (int i = 0; i < 4; ++i) markers[i] = 0;
  if (a->kind == kCurveLine && b->kind == kCurveLine) return IntersectLineRecords(la, lb, ta, tb, pts, codes, markers);
  if (a->kind == kCurveLine && b->kind == kCurveArc) return IntersectLineArc(la, ab, ta, tb, pts, codes, markers);
  if (a->kind == kCurveArc && b->kind == kCurveLine) return IntersectLineArc(lb, aa, tb, ta, pts, codes, markers);
  if (a->kind == kCurveArc && b->kind == kCurveArc) return IntersectArcs(aa, ab, ta, tb, pts, codes, markers);
  return -4;
}

// An arc range that runs up to the end of its circle without starting at its
// beginning meets the circle's parameter 0 at 2 instead.
void MoveSeamParams(const KernelCurve* c, double* t, int n) {
  if (c->kind == kCurveArc) SeamParamsToEnd(c->start.t, c->end.t, t, n < 2 ? n : 2);
}

// The same for the arc side (1 first, 2 second) of the last n records that a
// polyline routine made against the arc's whole circle.
void MoveSeamRecords(const KernelCurve* c, int side, KernelList* list, int n) {
  const double base = BaseTolerance(), coarse = CoarseTolerance();
  if (c->kind != kCurveArc || !(c->start.t > base && c->end.t >= 2 - base)) return;
  ListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i, node = node->prev) {
    CurveIntersection* r = RecordOf(node);
    if (!r) continue;
    CurveParam& p = side == 1 ? r->first : r->second;
    if (std::fabs(p.t) <= coarse) p = {2.0, 2};
  }
}

void RemoveRecordNode(KernelList* list, ListNode* node) {
  KernelFree(node->data);
  node->data = nullptr;
  ListRemoveNode(list, node);
}

// Removes the closing duplicates of a closed curve among the last n records.
int DropClosing(const KernelCurve* c, int side, KernelList* list, int n) {
  if (!CurveIsClosed(c)) return n;
  return n - DropEndIntersections(&c->end, side, list, n);
}

}  // namespace

bool MergeIntersectionRecord(CurveIntersection* r, const CurveParam* p1, const CurveParam* p2, const Point2* point,
                             double distance, int32_t code) {
  const double base = BaseTolerance();
  const int32_t m = code > r->code ? code : r->code;
  const double tol = m < 2 ? base : (m == 2 ? std::sqrt(base) : std::pow(base, 1.0 / m));
  if (std::fabs(r->first.t - p1->t) > tol || std::fabs(r->second.t - p2->t) > tol) return false;
  if ((code < 0 && r->code > 0) || distance < r->distance) {
    r->first = *p1;
    r->second = *p2;
    r->x = point->x;
    r->y = point->y;
    r->distance = distance;
    r->code = code;
  }
  return true;
}

bool AddIntersectionRecord(KernelList* list, const CurveParam* p1, const CurveParam* p2, const Point2* point,
                           double distance, int32_t code, uint8_t marker) {
  if (!list) return false;
  for (ListNode* n = ListLast(list); n; n = n->prev) {
    CurveIntersection* r = RecordOf(n);
    if (r && MergeIntersectionRecord(r, p1, p2, point, distance, code)) return false;
  }
  CurveIntersection* r = NewIntersectionRecord();
  if (!r) return false;
  r->x = point->x;
  r->y = point->y;
  r->distance = distance;
  r->first = *p1;
  r->second = *p2;
  r->code = code;
  r->marker = marker;
  if (!ListAppend(list, r)) {
    FreeIntersectionRecord(r);
    return false;
  }
  return true;
}

void SwapIntersectionParams(KernelList* list, int n) {
  ListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i, node = node->prev) {
    CurveIntersection* r = RecordOf(node);
    if (r) std::swap(r->first, r->second);
  }
}

int DropEndIntersections(const CurveParam* end, int side, KernelList* list, int n) {
  if (side != 1 && side != 2) return 0;
  const double base = BaseTolerance();
  int removed = 0;
  ListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i) {
    ListNode* prev = node->prev;
    const CurveIntersection* r = RecordOf(node);
    if (r && r->code > 0) {
      const CurveParam& p = side == 1 ? r->first : r->second;
      if (p.j == end->j && std::fabs(p.t - end->t) <= base) {
        RemoveRecordNode(list, node);
        ++removed;
      }
    }
    node = prev;
  }
  return removed;
}

int CurveSelfIntersections(const KernelCurve* c, KernelList* list) {
  if (!c || c->kind != kCurvePcurve || !c->geometry) return 0;
  int n = PcurveChainSelfIntersect(static_cast<const Pcurve*>(c->geometry), list);
  // A closed polyline's first and last segments meet at its closing vertex,
  // which the pairs of segments report as (0, end): a joint, not a crossing.
  // The self-pairs are recorded with the smaller parameter first, so the
  // end parameter is the second one.
  return DropClosing(c, 2, list, n);
}

int IntersectCurveGeometry(const KernelCurve* a, const KernelCurve* b, KernelList* list) {
  if (!a || !b || !list) return 0;
  if (a == b) return CurveSelfIntersections(a, list);
  KernelList* w = ListCreate();
  if (!w) return 0;
  int n = 0;
  const bool pa = a->kind == kCurvePcurve, pb = b->kind == kCurvePcurve;
  if (pa || pb) {
    if (pa && pb) {
      n = PcurveChainIntersect(static_cast<const Pcurve*>(a->geometry), static_cast<const Pcurve*>(b->geometry), w);
      n = DropClosing(a, 1, w, n);
      n = DropClosing(b, 2, w, n);
    } else if (pa && IsLineOrArc(b)) {
      const auto* p = static_cast<const Pcurve*>(a->geometry);
      if (b->kind == kCurveLine)
        n = PcurveChainIntersectLine(p, static_cast<const LineRecord*>(b->geometry), w);
      else
        n = PcurveChainIntersectArc(p, &static_cast<const ArcRecord*>(b->geometry)->segment, 1, w);
      n = DropClosing(a, 1, w, n);
      MoveSeamRecords(b, 2, w, n);
    } else if (pb && IsLineOrArc(a)) {
      const auto* p = static_cast<const Pcurve*>(b->geometry);
      if (a->kind == kCurveLine)
        n = PcurveChainIntersectLine(p, static_cast<const LineRecord*>(a->geometry), w);
      else
        n = PcurveChainIntersectArc(p, &static_cast<const ArcRecord*>(a->geometry)->segment, 1, w);
      SwapIntersectionParams(w, n);
      n = DropClosing(b, 2, w, n);
      MoveSeamRecords(a, 1, w, n);
    }
    ListConcat(list, w);
    ListDestroy(w);
    return n;
  }
  if (!IsLineOrArc(a) || !IsLineOrArc(b)) {
    ListDestroy(w);
    return 0;
  }
  double ta[4], tb[4];
  Point2 pts[4];
  int32_t codes[4];
  uint8_t markers[4];
  int k = GeometryArrays(a, b, ta, tb, pts, codes, markers);
  if (k < 0) {
    ListDestroy(w);
    return k;
  }
  if (a->kind == kCurveArc) {
    MoveSeamParams(a, ta, k);
    if (k == 2 && ta[0] > ta[1]) {
      std::swap(ta[0], ta[1]);
      std::swap(tb[0], tb[1]);
      std::swap(pts[0], pts[1]);
      std::swap(codes[0], codes[1]);
      std::swap(markers[0], markers[1]);
    }
  }
  MoveSeamParams(b, tb, k);
  n = 0;
  for (int i = 0; i < k; ++i) {
    const CurveParam p1 = ParamFor(a, ta[i]), p2 = ParamFor(b, tb[i]);
    if (AddIntersectionRecord(w, &p1, &p2, &pts[i], 0.0, codes[i], markers[i])) ++n;
  }
  ListConcat(list, w);
  ListDestroy(w);
  return n;
}

int OverlapLineCurves(const KernelCurve* a, const KernelCurve* b, KernelList* list) {
  if (!a || !b || a->kind != kCurveLine || b->kind != kCurveLine) return 0;
  double ta[4], tb[4];
  Point2 pts[4];
  int32_t codes[4];
  const int k = OverlapLines(static_cast<const LineRecord*>(a->geometry), a->start.t, a->end.t,
                             static_cast<const LineRecord*>(b->geometry), b->start.t, b->end.t, ta, tb, pts, codes);
  int n = 0;
  for (int i = 0; i < k; ++i) {
    const CurveParam p1{ta[i], 1}, p2{tb[i], 1};
    if (AddIntersectionRecord(list, &p1, &p2, &pts[i], 0.0, codes[i], 0)) ++n;
  }
  return n;
}

int OverlapArcCurves(const KernelCurve* a, const KernelCurve* b, KernelList* list) {
  if (!a || !b || a->kind != kCurveArc || b->kind != kCurveArc) return 0;
  double ta[4], tb[4];
  Point2 pts[4];
  int32_t codes[4];
  const int k = OverlapArcs(static_cast<const ArcRecord*>(a->geometry), a->start.t, a->end.t,
                            static_cast<const ArcRecord*>(b->geometry), b->start.t, b->end.t, ta, tb, pts, codes);
  int n = 0;
  for (int i = 0; i < k; ++i) {
    const CurveParam p1 = ParamFor(a, ta[i]), p2 = ParamFor(b, tb[i]);
    if (AddIntersectionRecord(list, &p1, &p2, &pts[i], 0.0, codes[i], 0)) ++n;
  }
  return n;
}

int IntersectCurvesGeneric(const KernelCurve* a, const KernelCurve* b, KernelList* list) {
  if (!a || !b || !list) return 0;
  if (a == b) return CurveSelfIntersections(a, list);
  if (!BoxesOverlap(&a->box, &b->box)) return 0;
  const int n = IntersectCurveGeometry(a, b, list);
  if (n == -1) {
    if (a->kind == kCurveLine && b->kind == kCurveLine) return OverlapLineCurves(a, b, list);
    if (a->kind == kCurveArc && b->kind == kCurveArc) return OverlapArcCurves(a, b, list);
    return -1;
  }
  if (n <= 0) return n;
  const double base = BaseTolerance();
  int kept = n;
  ListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i) {
    ListNode* prev = node->prev;
    const CurveIntersection* r = RecordOf(node);
    const bool in_a = r->first.t >= a->start.t - base && r->first.t <= a->end.t + base;
    const bool in_b = r->second.t >= b->start.t - base && r->second.t <= b->end.t + base;
    if (!in_a || !in_b) {
      RemoveRecordNode(list, node);
      --kept;
    }
    node = prev;
  }
  return kept;
}

int IntersectCurveGeometryArrays(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                                 int32_t* codes, uint8_t* markers) {
  if (!a || !b) return -4;
  if (a == b) return -25;
  if (!IsLineOrArc(a) || !IsLineOrArc(b)) return -4;
  uint8_t local[4];
  return GeometryArrays(a, b, ta, tb, points, codes, markers ? markers : local);
}

int KeepIntersectionsInRanges(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                              int32_t* codes, int n) {
  const double base = BaseTolerance();
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (ta[i] < a->start.t - base || ta[i] > a->end.t + base) continue;
    if (tb[i] < b->start.t - base || tb[i] > b->end.t + base) continue;
    ta[kept] = ta[i];
    tb[kept] = tb[i];
    if (points) points[kept] = points[i];
    codes[kept] = codes[i];
    ++kept;
  }
  return kept;
}

int IntersectCurvesToArrays(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                            int32_t* codes, uint8_t* markers) {
  if (!a || !b || !BoxesOverlap(&a->box, &b->box)) return 0;
  const int n = IntersectCurveGeometryArrays(a, b, ta, tb, points, codes, markers);
  if (n <= 0) return n;
  MoveSeamParams(a, ta, n);
  MoveSeamParams(b, tb, n);
  return KeepIntersectionsInRanges(a, b, ta, tb, points, codes, n);
}

}  // namespace kernel
