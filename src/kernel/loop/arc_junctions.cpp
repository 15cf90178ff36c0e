#include "kernel/loop/arc_junctions.h"

#include <cmath>
#include <initializer_list>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

bool IsArc(const KernelEdge* e) { return e && e->curve && e->curve->kind == kCurveArc; }

// a's end point and unit end tangent, b's unit start tangent; false when one
// is missing.
bool JunctionFrame(const KernelEdge* a, const KernelEdge* b, Point2* p, Point2* t1, Point2* t2) {
  Point2 u, v;
  return EdgeEndPointTangent(a, p, &u) && EdgeStartTangent(b, &v) && VectorNormalize(&u, t1) &&
         VectorNormalize(&v, t2);
}

bool Tangent(const Point2& t1, const Point2& t2) {
  return std::fabs(1 - (t1.x * t2.x + t1.y * t2.y)) < BaseTolerance();
}

// Replaces the edge's curve by the arc through the three points.
bool Rebuild(KernelEdge* e, const Point2& s, const Point2& m, const Point2& t) {
  KernelCurve* c = NewArcCurveThrough(&s, &m, &t);
  if (!c) return false;
  FreeCurve(e->curve);
  e->curve = c;
  return true;
}

}  // namespace

bool SmoothArcJunction(KernelEdge* a, KernelEdge* b) {
  if (!IsArc(a) || !IsArc(b)) return true;
  for (KernelEdge* e : {a, b})
    if (e->direction != 1) {
      ReverseCurve(e->curve);
      e->direction = 1;
    }
  Point2 p, t1, t2;
  if (!JunctionFrame(a, b, &p, &t1, &t2) || !Tangent(t1, t2)) return true;
  double moved = 1.0;
  // A round that finds the arcs no longer tangent changes nothing, so the
  // rounds are bounded as well as ended by a small move.
  for (int round = 0; round < kArcJunctionRounds && moved > BaseTolerance(); ++round) {
    if (!JunctionFrame(a, b, &p, &t1, &t2) || !Tangent(t1, t2)) break;
    const Point2 m{p.x + 0.5 * (t2.x - t1.x), p.y + 0.5 * (t2.y - t1.y)};
    Point2 as, am, bm, be;
    if (!EdgeStartPoint(a, &as) || !EdgeCurveMidPoint(a, &am) || !EdgeCurveMidPoint(b, &bm) || !EdgeEndPoint(b, &be))
      break;
    if (!Rebuild(a, as, am, m) || !Rebuild(b, m, bm, be)) return false;
    moved = Point2Distance(&p, &m);
  }
  return true;
}

void LinkLoopArcJunctions(KernelLoop* loop) {
  if (!loop) return;
  for (ListNode* n = ListFirst(loop->edges); n && n->next; n = n->next)
    SmoothArcJunction(static_cast<KernelEdge*>(n->data), static_cast<KernelEdge*>(n->next->data));
  if (loop->closed && ListCount(loop->edges) > 1)
    SmoothArcJunction(LoopLastEdge(loop), LoopFirstEdge(loop));
  UpdateLoopBox(loop);
}

void LinkProfileArcJunctions(KernelProfile* profile) {
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next)
    LinkLoopArcJunctions(static_cast<KernelLoop*>(n->data));
}

void LinkProfileEdges(KernelList* profiles) {
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    LinkProfileArcJunctions(static_cast<KernelProfile*>(n->data));
}

bool LoopIsAllArcs(const KernelLoop* loop, Point2* centre, double* radius) {
  if (!loop || !loop->closed || ListCount(loop->edges) == 0) return false;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    if (!IsArc(static_cast<const KernelEdge*>(n->data))) return false;
  return GetArcCurveData(LoopLastEdge(loop)->curve, centre, radius, nullptr, nullptr, nullptr);
}

}  // namespace kernel
