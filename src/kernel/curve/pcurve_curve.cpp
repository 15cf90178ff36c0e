#include "kernel/curve/pcurve_curve.h"

#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_chain.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
Pcurve* Pc(const KernelCurve* c) { return static_cast<Pcurve*>(c->geometry); }
bool IsPcurve(const KernelCurve* c) { return c && c->kind == kCurvePcurve && c->geometry; }

void Grow(KernelCurve* c) {
  c->end.t += 1;
  c->end.j += 1;
}

// Runs a chain append; on success grows the range and renews the box.
template <typename Fn>
KernelCurve* Append(KernelCurve* c, Fn fn, bool box_by_last_segment) {
  if (!IsPcurve(c)) return nullptr;
  if (!fn(Pc(c))) return nullptr;
  Grow(c);
  if (box_by_last_segment) {
    PcurveExtendBoxLast(Pc(c), &c->box);
  } else {
    Point2 e;
    if (PcurveChainEndPoint(Pc(c), &e)) BoxAddPoint(&c->box, &e);
  }
  return c;
}
}  // namespace

KernelCurve* NewPcurveCurve(int32_t capacity, int32_t n) {
  KernelCurve* c = NewEmptyCurve();
  if (!c) return nullptr;
  Pcurve* p = NewPcurve(capacity, n);
  if (!p) {
    FreeCurve(c);
    return nullptr;
  }
  c->kind = kCurvePcurve;
  c->geometry = p;
  c->start = {0, 0};
  c->end = {static_cast<double>(n - 1), n - 2};
  return c;
}

KernelCurve* NewPcurveCurveFromPoints(const Point2* points, int32_t n) {
  if (n < 1) return nullptr;
  KernelCurve* c = NewPcurveCurve(n, n);
  if (!c) return nullptr;
  PcurveSetVertices(points, n, &Pc(c)->piece);
  PcurveChainBox(Pc(c), c->start.t, c->end.t, &c->box);
  return c;
}

KernelCurve* NewPcurveCurveAt(const Point2* start, int32_t capacity) {
  KernelCurve* c = NewPcurveCurve(capacity < 1 ? 1 : capacity, 1);
  if (!c) return nullptr;
  PcurveChainSetStart(Pc(c), start);
  BoxFromPoint(&c->box, start);
  return c;
}

KernelCurve* NewPcurveCurveAtPoint(const Point2* start) { return NewPcurveCurveAt(start, 10); }

KernelCurve* PcurveCurveAppendThrough(KernelCurve* c, const Point2* middle, const Point2* end) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendThrough(p, middle, end) != nullptr; }, true);
}

KernelCurve* PcurveCurveAppendArcAround(KernelCurve* c, const Point2* centre, const Point2* end) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendArcAround(p, centre, end) != nullptr; }, true);
}

KernelCurve* PcurveCurveAppendTangentArc(KernelCurve* c, const Point2* end) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendTangentArc(p, end) != nullptr; }, true);
}

KernelCurve* PcurveCurveAppendArcWithTangent(KernelCurve* c, const Point2* dir, const Point2* end) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendArcWithTangent(p, dir, end) != nullptr; }, true);
}

KernelCurve* PcurveCurveAppendLine(KernelCurve* c, const Point2* end) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendLine(p, end) != nullptr; }, false);
}

KernelCurve* PcurveCurveAppendTangentFoot(KernelCurve* c, const Point2* point) {
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendTangentFoot(p, point) != nullptr; }, true);
}

KernelCurve* PcurveCurveAppendSegment(KernelCurve* c, const Point2* start, const Point2* end, double bulge,
                                      double tolerance) {
  // Chaining may turn a lone first segment round; its box stays the same.
  return Append(c, [&](Pcurve* p) { return PcurveChainAppendSegment(p, start, end, bulge, tolerance) != nullptr; },
                true);
}

KernelCurve* PcurveCurveAppendCurve(KernelCurve* c, const KernelCurve* other, double tolerance) {
  if (!other || (other->kind != kCurveLine && other->kind != kCurveArc)) return nullptr;
  Point2 s, e;
  double b = 0;
  if (!CurveSubRangeEnds(other, &s, &e, &b)) return nullptr;
  return PcurveCurveAppendSegment(c, &s, &e, b, tolerance);
}

KernelCurve* PcurveCurveRemoveLast(KernelCurve* c) {
  if (!IsPcurve(c)) return nullptr;
  Pcurve* r = PcurveChainRemoveLast(Pc(c));
  c->end.t -= 1;
  c->end.j -= 1;
  return r ? c : nullptr;
}

KernelCurve* PcurveCurveClose(KernelCurve* c) {
  if (!IsPcurve(c)) return nullptr;
  if (!PcurveChainClose(Pc(c))) return nullptr;
  Grow(c);
  return c;
}

KernelCurve* PcurveCurveSegment(const KernelCurve* c, int32_t i) {
  if (!IsPcurve(c)) return nullptr;
  const int32_t k = c->start.j + i;
  if (k > c->end.j || i < 0) return nullptr;
  Point2 s, e;
  double b;
  if (!PcurveSegmentData(Pc(c), k, &s, &e, &b)) return nullptr;
  KernelCurve* r = std::fabs(b) <= BaseTolerance() ? NewLineCurve(&s, &e) : NewArcCurveByBulge(&s, &e, b);
  if (!r) return nullptr;
  if (k == c->start.j) r->start.t = c->start.t - c->start.j;
  if (k == c->end.j) {
    r->end.t = c->end.t - c->end.j;
    if (r->kind == kCurveLine && r->end.t < 1 - BaseTolerance()) r->end.j = 1;
  }
  return r;
}

KernelList* ExplodePcurveCurve(const KernelCurve* c, KernelList* list) {
  if (!IsPcurve(c)) return nullptr;
  if (!list) list = ListCreate();
  if (!list) return nullptr;
  for (int32_t i = 0;; ++i) {
    KernelCurve* s = PcurveCurveSegment(c, i);
    if (!s) break;
    if (!ListAppend(list, s)) {
      FreeCurve(s);
      break;
    }
  }
  return list;
}

KernelCurve* JoinCurvesToPcurve(KernelList* curves, double tolerance) {
  if (!curves || !curves->first) return nullptr;
  ChainCurves(curves, CurveStartPointFn, CurveEndPointFn, 0, curves);
  Point2 s;
  if (!CurveStartPoint(static_cast<KernelCurve*>(ListFirstData(curves)), &s)) return nullptr;
  KernelCurve* p = NewPcurveCurveAtPoint(&s);
  if (!p) return nullptr;
  for (ListNode* n = ListFirst(curves); n; n = n->next)
    if (!PcurveCurveAppendCurve(p, static_cast<KernelCurve*>(n->data), tolerance)) break;
  return p;
}

KernelList* JoinCurvesToPcurves(KernelList* curves, double tolerance, KernelList* out) {
  if (!out) out = ListCreate();
  if (!out) return nullptr;
  if (!curves || !curves->first) return out;
  ChainCurves(curves, CurveStartPointFn, CurveEndPointFn, 0, curves);
  Point2 s;
  if (!CurveStartPoint(static_cast<KernelCurve*>(ListFirstData(curves)), &s)) return out;
  KernelCurve* p = NewPcurveCurveAtPoint(&s);
  if (!p) return out;
  for (ListNode* n = ListFirst(curves); n; n = n->next) {
    auto* c = static_cast<KernelCurve*>(n->data);
    if (PcurveCurveAppendCurve(p, c, tolerance)) continue;
    if (!ListAppend(out, p)) FreeCurve(p);
    if (!CurveStartPoint(c, &s) || !(p = NewPcurveCurveAtPoint(&s))) return out;
    PcurveCurveAppendCurve(p, c, tolerance);
  }
  if (!ListAppend(out, p)) FreeCurve(p);
  return out;
}

}  // namespace kernel
