#include "kernel/loop/edge_queries.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {


bool Usable(const KernelEdge* e) { return e && e->curve; }

}  // namespace

double EdgeDirectionAngle(const KernelEdge* e, const CurveParam* p) {
  Point2 t;
  if (!Usable(e) || !p || !EdgeTangentAt(e, p, &t) || (t.x == 0 && t.y == 0)) return 0;
  double a = std::atan2(t.y, t.x);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi - BaseTolerance()) a = 0;
  return a;
}

double EdgeStartAngle(const KernelEdge* e) {
  if (!Usable(e)) return 0;
  const CurveParam p = EdgeStartParam(e);
  return EdgeDirectionAngle(e, &p);
}

double EdgeEndAngle(const KernelEdge* e) {
  if (!Usable(e)) return 0;
  const CurveParam p = EdgeEndParam(e);
  return EdgeDirectionAngle(e, &p);
}

bool EdgeOffsetAlongTangent(const KernelEdge* e, const CurveParam* p, double distance, Point2* out) {
  Point2 q, t;
  if (!Usable(e) || !p || !out || !EdgePointTangentAt(e, p, &q, &t)) return false;
  const double l = std::hypot(t.x, t.y);
  if (!(l > 0)) return false;
  *out = {q.x + distance * t.x / l, q.y + distance * t.y / l};
  return true;
}

bool EdgeStartOffsetPoint(const KernelEdge* e, double distance, Point2* out) {
  if (!Usable(e)) return false;
  const CurveParam p = EdgeStartParam(e);
  return EdgeOffsetAlongTangent(e, &p, distance, out);
}

bool EdgeEndOffsetPoint(const KernelEdge* e, double distance, Point2* out) {
  if (!Usable(e)) return false;
  const CurveParam p = EdgeEndParam(e);
  return EdgeOffsetAlongTangent(e, &p, distance, out);
}

bool EdgeMidParam(const KernelEdge* e, CurveParam* out) {
  return Usable(e) && out && CurveMidParam(e->curve, out) != nullptr;
}

bool EdgeMidPoint(const KernelEdge* e, Point2* out) {
  CurveParam m;
  return out && EdgeMidParam(e, &m) && EdgePointAt(e, &m, out);
}

bool EdgeMidPosition(KernelEdge* e, Point2* point, EdgePosition* position) {
  CurveParam m;
  if (!point || !EdgeMidParam(e, &m) || !EdgePointAt(e, &m, point)) return false;
  if (position) *position = {e, m};
  return true;
}

bool EdgeMidPointTangent(const KernelEdge* e, Point2* point, Point2* tangent) {
  CurveParam m;
  return point && tangent && EdgeMidParam(e, &m) && EdgePointTangentAt(e, &m, point, tangent);
}

bool EdgeChord(const KernelEdge* e, Point2* out) {
  Point2 a, b;
  if (!Usable(e) || !out || !EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) return false;
  *out = {b.x - a.x, b.y - a.y};
  return true;
}

bool EdgeIsClosed(const KernelEdge* e) { return Usable(e) && CurveIsClosed(e->curve); }

double EdgeExtent(const KernelEdge* e) {
  if (!Usable(e)) return -1;
  Point2 a, b;
  if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) return -1;
  const double chord = Point2Distance(&a, &b);
  if (e->curve->kind == kCurveLine) return chord;
  if (e->curve->kind != kCurveArc) return -1;
  // The arc's height over its chord: the middle point's distance from it.
  Point2 m;
  if (!EdgeMidPoint(e, &m)) return -1;
  double height;
  if (chord > 0) {
    height = std::fabs((b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x)) / chord;
  } else {
    height = Point2Distance(&a, &m);  // a whole circle: its diameter
  }
  return std::max(chord, height);
}

bool ProjectPointOnEdge(const KernelEdge* e, const Point2* p, CurveParam* param, Point2* foot) {
  if (!Usable(e) || !p) return false;
  CurveParam t;
  Point2 f;
  if (!CurveNearestPoint(e->curve, p, &t, &f)) return false;
  if (param) *param = t;
  if (foot) *foot = f;
  return CurveParamInsideRange(e->curve, &t) != 0;
}

bool ProjectPointOnMarkedEdge(const KernelEdge* e, const Point2* p, uint32_t mask, CurveParam* param, Point2* foot) {
  return Usable(e) && (e->flags & mask) && ProjectPointOnEdge(e, p, param, foot);
}

bool SetEdgeRangeChecked(KernelEdge* e, const CurveParam* from, const CurveParam* to) {
  if (!Usable(e)) return false;
  bool ok = true;
  const double tb = BaseTolerance();
  // In the curve's own order: direction 1 takes `from` as the curve's
  // start, direction -1 as its end.
  const CurveParam* lo = e->direction == -1 ? to : from;
  const CurveParam* hi = e->direction == -1 ? from : to;
  if (lo) {
    if (lo->t > e->curve->end.t + tb) ok = false;
    else SetCurveStartParam(e->curve, lo);
  }
  if (hi) {
    if (hi->t < e->curve->start.t - tb) ok = false;
    else SetCurveEndParam(e->curve, hi);
  }
  return ok;
}

int EdgeArcQuery(const KernelEdge* e, double length, CurveParam out[3]) {
  return e ? CurveArcQuery(e->curve, length, out) : 0;
}

double EdgeArcRangeQuery(const KernelEdge* e, const double* from, const double* to, double length) {
  if (!e || !e->curve) return -1;
  const bool back = e->direction == -1;
  return CurveArcRangeQuery(e->curve, back ? to : from, back ? from : to, length);
}

bool MakeCurveParam(const KernelEdge* e, double t, CurveParam* out) {
  if (!Usable(e) || !out) return false;
  *out = {t, 0};
  SetParamIndexForCurve(e->curve, out);
  return true;
}

bool MakeEdgePosition(KernelEdge* e, double t, EdgePosition* out) {
  if (!out || !MakeCurveParam(e, t, &out->param)) return false;
  out->edge = e;
  return true;
}

bool LoopStartPointTangent(const KernelLoop* loop, Point2* point, Point2* tangent) {
  const KernelEdge* e = loop ? LoopFirstEdge(loop) : nullptr;
  return Usable(e) && point && tangent && EdgeStartPointTangent(e, point, tangent);
}

bool LoopEndPointTangent(const KernelLoop* loop, Point2* point, Point2* tangent) {
  const KernelEdge* e = loop ? LoopLastEdge(loop) : nullptr;
  return Usable(e) && point && tangent && EdgeEndPointTangent(e, point, tangent);
}

bool LoopStartOffsetPoint(const KernelLoop* loop, double distance, Point2* out) {
  return loop && EdgeStartOffsetPoint(LoopFirstEdge(loop), distance, out);
}

bool LoopEndOffsetPoint(const KernelLoop* loop, double distance, Point2* out) {
  return loop && EdgeEndOffsetPoint(LoopLastEdge(loop), distance, out);
}

bool LoopPointAndPosition(const KernelLoop* loop, Point2* point, EdgePosition* position) {
  KernelEdge* e = loop ? LoopFirstEdge(loop) : nullptr;
  if (!Usable(e) || !point) return false;
  if (EdgeMidPosition(e, point, position)) return true;
  if (!EdgeStartPoint(e, point)) return false;
  if (position) *position = {e, EdgeStartParam(e)};
  return true;
}

bool FirstMarkedEdgeMid(const KernelLoop* loop, uint32_t mask, Point2* point, EdgePosition* position) {
  KernelEdge* e = FirstEdgeWithFlags(loop, mask);
  return e && EdgeMidPosition(e, point, position);
}

bool NearestEdgeMidpoint(const KernelLoop* loop, const Point2* p, Point2* point, EdgePosition* position) {
  if (!loop || !loop->edges || !ListFirst(loop->edges) || !p || !point) return false;
  bool found = false;
  double best = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    auto* e = static_cast<KernelEdge*>(ListNodeData(n));
    Point2 m;
    EdgePosition at;
    if (!Usable(e) || !EdgeMidPosition(e, &m, &at)) continue;
    const double d = Point2Distance(&m, p);
    if (!found || d < best) {
      found = true, best = d, *point = m;
      if (position) *position = at;
    }
  }
  if (found) return true;
  KernelEdge* first = LoopFirstEdge(loop);
  if (!Usable(first) || !EdgeStartPoint(first, point)) return false;
  if (position) *position = {first, EdgeStartParam(first)};
  return true;
}

KernelEdge* LastExtendedEdge(const KernelLoop* loop) {
  for (ListNode* n = loop && loop->edges ? ListLast(loop->edges) : nullptr; n; n = ListPrev(n)) {
    auto* e = static_cast<KernelEdge*>(ListNodeData(n));
    if (EdgeExtent(e) > 0) return e;
  }
  return nullptr;
}

KernelEdge* FirstEdgeWithFlags(const KernelLoop* loop, uint32_t mask) {
  for (ListNode* n = loop && loop->edges ? ListFirst(loop->edges) : nullptr; n; n = ListNext(n)) {
    auto* e = static_cast<KernelEdge*>(ListNodeData(n));
    if (e && (e->flags & mask)) return e;
  }
  return nullptr;
}

bool LoopListBox(const KernelList* loops, CurveBox* box) {
  bool any = false;
  for (ListNode* n = loops ? ListFirst(loops) : nullptr; n; n = ListNext(n)) {
    const auto* loop = static_cast<const KernelLoop*>(ListNodeData(n));
    if (!loop) continue;
    if (!any) *box = loop->box;
    else BoxAddBox(box, &loop->box);
    any = true;
  }
  return any;
}

int CompareLoopPositions(const KernelEdge* a, const CurveParam* ta, const KernelEdge* b, const CurveParam* tb) {
  if (!a || !b || !ta || !tb) return 0;
  if (a == b) {
    if (std::fabs(ta->t - tb->t) <= BaseTolerance()) return 0;
    const bool before = a->direction == -1 ? ta->t > tb->t : ta->t < tb->t;
    return before ? -1 : 1;
  }
  const KernelLoop* loop = a->loop;
  ListNode* n = loop && loop->edges ? ListFirst(loop->edges) : nullptr;
  while (n && ListNodeData(n) != a) n = ListNext(n);
  for (n = n ? ListNext(n) : nullptr; n; n = ListNext(n))
    if (ListNodeData(n) == b) return -1;
  return 1;
}

}  // namespace kernel
