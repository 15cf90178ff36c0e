#include "kernel/curve/curve_list_convert.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelCurve* CurveOf(const ListNode* n) { return static_cast<KernelCurve*>(n->data); }

bool IsFullCircle(const KernelCurve* c) {
  const double coarse = CoarseTolerance();
  return c->kind == kCurveArc && std::fabs(c->start.t) <= coarse && std::fabs(c->end.t - 2) <= coarse;
}

bool SplitCircleAt(KernelList* list, ListNode* node) {
  KernelCurve* c = CurveOf(node);
  KernelCurve* rest = NewComplementArcCurve(c);
  if (!rest) return false;
  if (!ListInsertAfter(list, node, rest)) {
    FreeCurve(rest);
    return false;
  }
  SetCurveEndT(c, 1.0);
  return true;
}

bool ExplodeAt(KernelList* list, ListNode* node) {
  KernelCurve* c = CurveOf(node);
  const int32_t n = CurveVertexCount(c);
  for (int32_t i = 0; i + 1 < n; ++i) {
    KernelCurve* s = PcurveCurveSegment(c, i);
    if (!s) continue;
    if (!ListInsertBefore(list, node, s)) FreeCurve(s);
  }
  FreeCurve(c);
  ListRemoveNode(list, node);
  return true;
}

uint8_t Walk(KernelList* list, bool circles, bool pcurves) {
  uint8_t changed = 0;
  ListNode* n = ListFirst(list);
  while (n) {
    ListNode* next = n->next;
    KernelCurve* c = CurveOf(n);
    if (c && circles && IsFullCircle(c)) {
      if (SplitCircleAt(list, n)) changed = 1;
    } else if (c && pcurves && c->kind == kCurvePcurve) {
      if (ExplodeAt(list, n)) changed = 1;
    }
    n = next;
  }
  return changed;
}

double Cross(const Point2& a, const Point2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

uint8_t SplitCirclesAndPcurves(KernelList* curves) { return Walk(curves, true, true); }
uint8_t SplitFullCircles(KernelList* curves) { return Walk(curves, true, false); }
uint8_t ExplodePcurveCurves(KernelList* curves) { return Walk(curves, false, true); }

KernelList* MergeCollinearLineCurves(KernelList* curves, double tol) {
  if (!curves) return nullptr;
  ListNode* a = ListFirst(curves);
  while (a && a->next) {
    ListNode* b = a->next;
    KernelCurve* ca = CurveOf(a);
    KernelCurve* cb = CurveOf(b);
    Point2 s, m, m2, e;
    bool merged = false;
    if (ca->kind == kCurveLine && cb->kind == kCurveLine && CurveStartPoint(ca, &s) && CurveEndPoint(ca, &m) &&
        CurveStartPoint(cb, &m2) && CurveEndPoint(cb, &e) && Point2Equal(&m, &m2)) {
      const double d = std::fabs(s.x - e.x) + std::fabs(s.y - e.y);
      if (d >= tol && 2 * std::fabs(Cross(s, m) + Cross(m, e) + Cross(e, s)) / d <= tol) {
        KernelCurve* line = NewLineCurve(&s, &e);
        if (line) {
          FreeCurve(ca);
          FreeCurve(cb);
          ListRemoveNode(curves, a);
          b->data = line;
          merged = true;
        }
      }
    }
    a = merged ? b->next : b;
  }
  return curves;
}

int SegmentCornerPoints(const BulgeSegment* s, int n, Point2 out[4]) {
  const double b = s->bulge;
  if (n == 3 && std::fabs(b) >= 1 - BaseTolerance()) n = 4;
  const Point2 S = SegmentStart(s), E = SegmentEnd(s);
  const Point2 D{E.x - S.x, E.y - S.y}, N{-D.y, D.x};
  out[0] = S;
  out[n - 1] = E;
  if (n == 3) {
    const double k = b / (1 - b * b);
    out[1] = {(S.x + E.x) / 2 - k * N.x, (S.y + E.y) / 2 - k * N.y};
  } else {
    const double c = (1 - b * b) / 4;
    out[1] = {S.x + c * D.x - b / 2 * N.x, S.y + c * D.y - b / 2 * N.y};
    out[2] = {E.x - c * D.x - b / 2 * N.x, E.y - c * D.y - b / 2 * N.y};
  }
  return n;
}

int ArcCornerPoints(const KernelCurve* c, int n, Point2 out[4]) {
  if (!c || c->kind != kCurveArc || !c->geometry) return 0;
  return SegmentCornerPoints(&static_cast<const ArcRecord*>(c->geometry)->segment, n, out);
}

void CurveSlotOutline(const KernelCurve* c, double d, KernelCurve** o1, KernelCurve** o2, KernelCurve** c1,
                      KernelCurve** c2) {
  *o1 = NewOffsetCurve(c, d);
  *o2 = NewOffsetCurve(c, -d);
  if (!*o1 && !*o2) return;
  if (!*o1) *o1 = CopyCurve(c);
  if (!*o2) *o2 = CopyCurve(c);
  Point2 s1{0, 0}, s2{0, 0}, e1{0, 0}, e2{0, 0};
  if (*o1) {
    CurveStartPoint(*o1, &s1);
    CurveEndPoint(*o1, &e1);
  }
  if (*o2) {
    CurveStartPoint(*o2, &s2);
    CurveEndPoint(*o2, &e2);
  }
  *c1 = NewArcCurveByBulge(&s2, &s1, 1.0);
  *c2 = NewArcCurveByBulge(&e1, &e2, 1.0);
}

}  // namespace kernel
