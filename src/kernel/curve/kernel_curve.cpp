#include "kernel/curve/kernel_curve.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/corner_point.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
RecordPool g_curve_pool;

void CurveCleanup(void* record) { FreeCurveGeometry(static_cast<KernelCurve*>(record)); }

ArcRecord* Arc(const KernelCurve* c) { return static_cast<ArcRecord*>(c->geometry); }

// Takes an arc-kind curve, gives it the geometry and finishes it.
KernelCurve* ArcCurveWith(ArcRecord* geometry, double end_t) {
  KernelCurve* c = NewArcKindCurve();
  if (!c) {
    FreeArcRecord(geometry);
    return nullptr;
  }
  c->geometry = geometry;
  c->end.t = end_t;
  FinishArcCurve(&c);
  return c;
}
}  // namespace

int32_t SetCurvePoolSize(int32_t slots) {
  if (g_curve_pool.live_count == 0) g_curve_pool.slot_count = slots;
  return g_curve_pool.slot_count;
}

int32_t CurvePoolLiveCount() { return g_curve_pool.live_count; }

KernelCurve* TakeCurveRecord() {
  return static_cast<KernelCurve*>(
      PoolTake(&g_curve_pool.slots, g_curve_pool.slot_count, &g_curve_pool.live_count, sizeof(KernelCurve)));
}

KernelCurve* NewEmptyCurve() {
  KernelCurve* c = TakeCurveRecord();
  if (!c) return nullptr;
  c->kind = kCurveLine;
  c->geometry = nullptr;
  c->box = {0, 0, 0, 0};
  c->start = {0, 0};
  c->end = {0, 0};
  return c;
}

KernelCurve* NewArcKindCurve() {
  KernelCurve* c = NewEmptyCurve();
  if (c) c->kind = kCurveArc;
  return c;
}

void FreeCurveGeometry(KernelCurve* c) {
  if (!c || !c->geometry) return;
  switch (c->kind) {
    case kCurveLine: FreeLineRecord(static_cast<LineRecord*>(c->geometry)); break;
    case kCurveArc: FreeArcRecord(Arc(c)); break;
    case kCurveCorner: FreeCornerPoint(static_cast<CornerPoint*>(c->geometry)); break;
    case kCurvePcurve: FreePcurve(static_cast<Pcurve*>(c->geometry)); break;
    default: break;
  }
  c->geometry = nullptr;
}

void FreeCurve(KernelCurve* c) {
  PoolGive(c, &g_curve_pool.slots, g_curve_pool.slot_count, &g_curve_pool.live_count, CurveCleanup);
}

void FreeCurveData(void* c) { FreeCurve(static_cast<KernelCurve*>(c)); }

void FinishArcCurve(KernelCurve** c) {
  KernelCurve* k = *c;
  if (!k) return;
  if (!k->geometry) {
    FreeCurve(k);
    *c = nullptr;
    return;
  }
  k->start = {0, 0};
  k->end.j = k->end.t > 1 + BaseTolerance() ? 1 : 0;
  ArcBox(Arc(k), k->start.t, k->end.t, &k->box);
}

KernelCurve* CopyCurve(const KernelCurve* c) {
  if (!c) return nullptr;
  KernelCurve* k = TakeCurveRecord();
  if (!k) return nullptr;
  if (!CopyCurveInto(c, k)) {
    FreeCurve(k);
    return nullptr;
  }
  return k;
}

Point2* NewPoint2Record(double x, double y) {
  auto* p = static_cast<Point2*>(KernelAlloc(sizeof(Point2)));
  return p ? MakePoint2(x, y, p) : nullptr;
}

void FreePoint2Record(Point2* p) { KernelFree(p); }

CurveIntersection* NewIntersectionRecord() {
  return static_cast<CurveIntersection*>(KernelAlloc(sizeof(CurveIntersection)));
}

void FreeIntersectionRecord(void* record) { KernelFree(record); }

KernelCurve* NewLineCurve(const Point2* start, const Point2* end) {
  KernelCurve* c = NewEmptyCurve();
  if (!c) return nullptr;
  auto* l = NewLine(start, end);
  if (!l) {
    FreeCurve(c);
    return nullptr;
  }
  c->geometry = l;
  c->start = {0, 1};
  c->end = {1, 2};
  LineBox(l, 0, 1, &c->box);
  return c;
}

KernelCurve* NewLineCurveByVector(const Point2* start, const Point2* v) {
  const Point2 e{start->x + v->x, start->y + v->y};
  return NewLineCurve(start, &e);
}

KernelCurve* NewLineCurveAtAngle(const Point2* start, double angle) {
  const double l = GetCoarseToleranceRatio();
  const Point2 v{l * std::cos(angle), l * std::sin(angle)};
  return NewLineCurveByVector(start, &v);
}

KernelCurve* NewArcCurve(const Point2* centre, double radius, double a0, double sweep, int direction) {
  double end_t = 1;
  ArcRecord* a = NewArcFromAngles(centre, radius, a0, sweep, direction, &end_t);
  return a ? ArcCurveWith(a, end_t) : nullptr;
}

KernelCurve* NewArcCurveByBulge(const Point2* start, const Point2* end, double bulge) {
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  MakeArcByBulge(start, end, bulge, a);
  return ArcCurveWith(a, 1);
}

KernelCurve* NewArcCurveThrough(const Point2* start, const Point2* middle, const Point2* end) {
  ArcRecord* a = NewArcThrough(start, middle, end);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewArcCurveFromTangent(const Point2* start, const Point2* dir, const Point2* end) {
  ArcRecord* a = NewArcFromTangent(start, dir, end);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewArcCurveToTangent(const Point2* start, const Point2* end, const Point2* end_dir) {
  ArcRecord* a = NewArcToTangent(start, end, end_dir);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewArcCurveFromTangents(const Point2* start, const Point2* p, const Point2* end, const Point2* q) {
  ArcRecord* a = NewArcFromTangents(start, p, end, q);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewArcCurveAroundCentre(const Point2* centre, const Point2* start, const Point2* end, int direction) {
  if (Point2Equal(start, end)) return NewCircleCurveThrough(centre, start);
  ArcRecord* a = NewArcAroundCentre(centre, start, end, direction);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewComplementArcCurve(const KernelCurve* arc) {
  if (!arc || arc->kind != kCurveArc || !arc->geometry) return nullptr;
  ArcRecord* a = TakeArcRecord();
  if (!a) return nullptr;
  if (!ArcComplement(Arc(arc), a)) {  // a straight segment has no rest of circle
    FreeArcRecord(a);
    return nullptr;
  }
  return ArcCurveWith(a, 1);
}

KernelCurve* NewCornerArcCurve(const Point2* corner, double radius, const Point2* in_dir, const Point2* out_dir) {
  ArcRecord* a = NewCornerArc(corner, radius, in_dir, out_dir);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewJoinArcCurve(const Point2* p1, const Point2* p2, const Point2* d1, const Point2* d2,
                             double distance) {
  ArcRecord* a = NewJoinArc(p1, p2, d1, d2, distance);
  return a ? ArcCurveWith(a, 1) : nullptr;
}

KernelCurve* NewCircleCurve(const Point2* centre, double radius) {
  ArcRecord* a = NewCircle(centre, radius);
  return a ? ArcCurveWith(a, 2) : nullptr;
}

KernelCurve* NewCircleCurveThrough(const Point2* centre, const Point2* p) {
  ArcRecord* a = NewCircleThrough(centre, p);
  return a ? ArcCurveWith(a, 2) : nullptr;
}

KernelCurve* NewCircleCurveThroughDir(const Point2* centre, const Point2* p, uint8_t direction) {
  ArcRecord* a = NewCircleThrough(centre, p);
  if (!a) return nullptr;
  if (direction != 1) ArcNegateBulge(a);
  return ArcCurveWith(a, 2);
}

KernelCurve* NewCornerCurve(const Point2* point, const Point2* start_tangent, const Point2* end_tangent) {
  KernelCurve* c = NewEmptyCurve();
  if (!c) return nullptr;
  CornerPoint* k = NewCornerPoint(point, start_tangent, end_tangent);
  if (!k) {
    FreeCurve(c);
    return nullptr;
  }
  c->kind = kCurveCorner;
  c->geometry = k;
  c->start = {0, 0};
  c->end = {1, 0};
  BoxFromPoint(&c->box, point);
  return c;
}

KernelCurve* CopyCurveFromParam(const KernelCurve* c, const CurveParam* p) {
  KernelCurve* k = CopyCurve(c);
  return k ? SetCurveStartParam(k, p) : nullptr;
}

KernelCurve* CopyCurveToParam(const KernelCurve* c, const CurveParam* p) {
  KernelCurve* k = CopyCurve(c);
  return k ? SetCurveEndParam(k, p) : nullptr;
}

KernelCurve* CopyCurveBetweenParams(const KernelCurve* c, const CurveParam* start, const CurveParam* end) {
  const double t0 = start ? start->t : c->start.t;
  const double t1 = end ? end->t : c->end.t;
  // A range within the tolerance, or an inverted one, gives no curve.
  if (std::fabs(t1 - t0) <= CoarseTolerance() || t0 > t1) return nullptr;
  KernelCurve* k = CopyCurve(c);
  if (!k) return nullptr;
  if (start) k->start = *start;
  if (end) k->end = *end;
  UpdateCurveBox(k);
  return k;
}

KernelCurve* CopyCurveFromT(const KernelCurve* c, double t) {
  KernelCurve* k = CopyCurve(c);
  return k ? SetCurveStartT(k, t) : nullptr;
}

KernelCurve* CopyCurveToT(const KernelCurve* c, double t) {
  KernelCurve* k = CopyCurve(c);
  return k ? SetCurveEndT(k, t) : nullptr;
}

KernelCurve* CopyCurveBetweenT(const KernelCurve* c, double t0, double t1) {
  if (t0 > t1) return nullptr;
  KernelCurve* k = CopyCurve(c);
  return k ? SetCurveRangeT(k, t0, t1) : nullptr;
}

bool OffsetCurveInto(const KernelCurve* c, double d, KernelCurve* r) {
  r->kind = kCurveLine;
  r->geometry = nullptr;
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: {
      if (!CopyCurveInto(c, r)) return false;
      auto* l = static_cast<LineRecord*>(r->geometry);
      OffsetLine(l, d, l);
      LineBox(l, r->start.t, r->end.t, &r->box);
      return true;
    }
    case kCurveArc: {
      if (!CopyCurveInto(c, r)) return false;
      if (!OffsetArc(Arc(c), d, Arc(r))) return false;
      ArcBox(Arc(r), r->start.t, r->end.t, &r->box);
      return !ArcIsPoint(Arc(r));
    }
    case kCurveCorner: {
      ArcRecord* a = TakeArcRecord();
      if (!a) return false;
      a->zero_radius = 0;
      r->kind = kCurveArc;
      r->geometry = a;
      r->start = {0, 0};
      r->end = {1, 0};
      if (!CornerOffsetArc(static_cast<CornerPoint*>(c->geometry), d, a)) return false;
      ArcBox(a, 0, 1, &r->box);
      return !ArcIsPoint(a);
    }
    default: return false;
  }
}

KernelCurve* NewOffsetCurve(const KernelCurve* c, double d) {
  if (!c) return nullptr;
  if (c->kind == kCurvePcurve) {
    KernelList* list = ListCreate();
    if (!list) return nullptr;
    const int n = OffsetCurveToList(c, d, list);
    if (n == 1 && ListCount(list) == 1) {
      auto* k = static_cast<KernelCurve*>(ListFirstData(list));
      ListDestroy(list);
      return k;
    }
    ListDestroyWith(list, FreeCurveData);
    return nullptr;
  }
  if (c->kind == kCurveArc && c->geometry) {
    // The offset arc is worked out before any record is taken: an arc
    // tighter than the distance gives none (as OffsetCurveInto answers),
    // and that is a frequent case in a whole loop's offset.
    ArcRecord o;
    if (!OffsetArc(Arc(c), d, &o) || ArcIsPoint(&o)) return nullptr;
    KernelCurve* r = NewArcKindCurve();
    ArcRecord* a = r ? TakeArcRecord() : nullptr;
    if (!a) {
      FreeCurve(r);
      return nullptr;
    }
    *a = o;
    r->geometry = a;
    r->start = c->start;
    r->end = c->end;
    ArcBox(a, r->start.t, r->end.t, &r->box);
    return r;
  }
  KernelCurve* r = NewEmptyCurve();
  if (!r) return nullptr;
  if (!OffsetCurveInto(c, d, r)) {
    FreeCurve(r);
    return nullptr;
  }
  return r;
}

int OffsetCurveToList(const KernelCurve* c, double d, KernelList* list) {
  if (!c) return 0;
  switch (c->kind) {
    case kCurveLine:
    case kCurveArc:
    case kCurveCorner: {
      KernelCurve* k = NewOffsetCurve(c, d);
      if (!k) return 0;
      if (!ListAppend(list, k)) {
        FreeCurve(k);
        return 0;
      }
      return 1;
    }
    case kCurvePcurve: return OffsetPcurveCurveToList(c, d, list);
    default: return 0;
  }
}

int OffsetPcurveCurveToList(const KernelCurve* c, double d, KernelList* list) {
  if (!c || c->kind != kCurvePcurve || !c->geometry) return 0;
  if (std::fabs(d) <= CoarseTolerance()) {
    KernelCurve* k = CopyCurve(c);
    if (!k) return 0;
    if (!ListAppend(list, k)) {
      FreeCurve(k);
      return 0;
    }
    return 1;
  }
  KernelList* pieces = OffsetPcurveChain(static_cast<const Pcurve*>(c->geometry), d);
  if (!pieces) return 0;
  int added = 0;
  ListNode* n = ListFirst(pieces);
  for (; n; n = n->next) {
    auto* p = static_cast<Pcurve*>(n->data);
    KernelCurve* k = NewEmptyCurve();
    if (!k) break;
    k->kind = kCurvePcurve;
    k->geometry = p;
    n->data = nullptr;  // the curve owns it now
    const int32_t total = PcurveTotalVertices(p);
    k->start = {0, 0};
    k->end = {static_cast<double>(total - 1), total - 2};
    PcurveChainBox(p, 0, total - 1, &k->box);
    if (!ListAppend(list, k)) {
      FreeCurve(k);
      n = n->next;
      break;
    }
    ++added;
  }
  for (; n; n = n->next) FreePcurve(static_cast<Pcurve*>(n->data));  // pieces left over after a failure
  ListDestroy(pieces);
  return added;
}

}  // namespace kernel
