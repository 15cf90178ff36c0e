#include "kernel/loop/simple_shapes.h"

#include <cmath>

#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_transform.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

// The closing polygon's line curves; null when one fails.
KernelList* PolygonCurves(const Point2* points, int count) {
  if (!points || count < 2) return nullptr;
  KernelList* curves = ListCreate();
  for (int i = 0; i < count && curves; ++i) {
    KernelCurve* c = NewLineCurve(&points[i], &points[(i + 1) % count]);
    if (!c || !ListAppend(curves, c)) {
      if (c) FreeCurve(c);
      ListDestroyWith(curves, FreeCurveData);
      curves = nullptr;
    }
  }
  return curves;
}

KernelList* CircleCurves(const Point2* centre, double radius) {
  KernelList* curves = ListCreate();
  KernelCurve* c = curves && centre ? NewCircleCurve(centre, radius) : nullptr;
  if (!c || !ListAppend(curves, c)) {
    if (c) FreeCurve(c);
    ListDestroy(curves);
    return nullptr;
  }
  return curves;
}

KernelLoop* LoopOfCurves(KernelList* curves) {
  if (!curves) return nullptr;
  KernelLoop* loop = LoopFromCurves(nullptr, curves, nullptr, CoarseTolerance());
  ListDestroyWith(curves, FreeCurveData);
  return loop;
}

KernelProfile* ProfileOfCurves(KernelList* curves) {
  if (!curves) return nullptr;
  KernelProfile* p = ProfileFromCurves(curves, nullptr, CoarseTolerance());
  ListDestroyWith(curves, FreeCurveData);
  return p;
}

void RectanglePoints(const Point2* p0, double a, double b, double angle, Point2 out[4]) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  out[0] = *p0;
  out[1] = {p0->x + a * cs, p0->y + b * sn};
  out[3] = {p0->x - a * sn, p0->y + b * cs};
  out[2] = {out[1].x + out[3].x - p0->x, out[1].y + out[3].y - p0->y};
}

const KernelEdge* EdgeOf(const ListNode* n) { return static_cast<const KernelEdge*>(n->data); }

// True when the run may go on from e to f.
bool ContinuesRun(const KernelEdge* e, const KernelEdge* f, double tolerance) {
  const int ke = e->curve->kind, kf = f->curve->kind;
  if (ke != kf || (ke != kCurveLine && ke != kCurveArc)) return false;
  Point2 te, tf;
  if (!EdgeEndTangent(e, &te) || !EdgeStartTangent(f, &tf)) return false;
  const double turn = VectorAngleBetween(&te, &tf);
  if (turn > tolerance && turn < 2 * kPi - tolerance) return false;
  if (ke == kCurveLine) return true;
  Point2 ce, cf;
  return ArcCurveCentre(e->curve, &ce) && ArcCurveCentre(f->curve, &cf) && Point2Equal(&ce, &cf);
}

}  // namespace

KernelLoop* PolygonLoop(const Point2* points, int count) { return LoopOfCurves(PolygonCurves(points, count)); }
KernelProfile* PolygonProfile(const Point2* points, int count) {
  return ProfileOfCurves(PolygonCurves(points, count));
}
KernelLoop* CircleLoop(const Point2* centre, double radius) { return LoopOfCurves(CircleCurves(centre, radius)); }
KernelProfile* CircleProfile(const Point2* centre, double radius) {
  return ProfileOfCurves(CircleCurves(centre, radius));
}

KernelLoop* RectangleLoop(const Point2* corner, double a, double b, double angle) {
  if (!corner) return nullptr;
  Point2 p[4];
  RectanglePoints(corner, a, b, angle, p);
  return PolygonLoop(p, 4);
}

KernelProfile* RectangleProfile(const Point2* corner, double a, double b, double angle) {
  if (!corner) return nullptr;
  Point2 p[4];
  RectanglePoints(corner, a, b, angle, p);
  return PolygonProfile(p, 4);
}

KernelCurve* MergeTangentRun(const KernelLoop* loop, const ListNode* start, double angle_tolerance) {
  if (!loop) return nullptr;
  const ListNode* first = start ? start : ListFirst(loop->edges);
  if (!first) return nullptr;
  const KernelEdge* e0 = EdgeOf(first);
  if (e0->curve->kind != kCurveLine && e0->curve->kind != kCurveArc) return CopyCurve(e0->curve);
  const ListNode* last = first;
  for (;;) {
    const ListNode* next = last->next ? last->next : (loop->closed ? ListFirst(loop->edges) : nullptr);
    if (!next || !ContinuesRun(EdgeOf(last), EdgeOf(next), angle_tolerance)) break;
    if (next == first) return nullptr;
    last = next;
  }
  Point2 s, e;
  if (!EdgeStartPoint(e0, &s) || !EdgeEndPoint(EdgeOf(last), &e)) return nullptr;
  if (e0->curve->kind == kCurveLine) return NewLineCurve(&s, &e);
  if (Point2Equal(&s, &e)) {
    Point2 c;
    return ArcCurveCentre(e0->curve, &c) ? NewCircleCurveThrough(&c, &s) : nullptr;
  }
  Point2 m;
  if (!EdgeCurveMidPoint(e0, &m)) return nullptr;
  return NewArcCurveThrough(&s, &m, &e);
}

KernelLoop* SplitLoopAtExtremesRotated(KernelLoop* loop, double angle, uint32_t mask) {
  if (!loop) return nullptr;
  const Point2 centre{0.5 * (loop->box.xmin + loop->box.xmax), 0.5 * (loop->box.ymin + loop->box.ymax)};
  RotateLoop(loop, &centre, -angle);
  SplitLoopEdgesAtExtremes(loop, 1, mask);
  RotateLoop(loop, &centre, angle);
  return loop;
}

}  // namespace kernel
