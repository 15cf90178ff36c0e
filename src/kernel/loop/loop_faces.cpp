#include "kernel/loop/loop_faces.h"

#include <algorithm>
#include <cmath>

#include "kernel/loop/boundary_healing.h"
#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using DirectedPiece = CurveGraph::DirectedPiece;

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// The loop's edges cut at its marks into curves (each in its curve's own
// order); the marks are dropped.
void CutAtMarks(KernelLoop* loop, std::vector<KernelCurve*>* pieces) {
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    std::vector<double> cuts{e->curve->start.t, e->curve->end.t};
    for (ListNode* m = ListFirst(loop->marks); m; m = m->next) {
      const auto* k = static_cast<const CrossMark*>(m->data);
      if (k->edge == e) cuts.push_back(k->param.t);
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      if (cuts[i + 1] - cuts[i] <= BaseTolerance()) continue;
      if (KernelCurve* c = CopyCurveBetweenT(e->curve, cuts[i], cuts[i + 1])) pieces->push_back(c);
    }
  }
  DropLoopMarks(loop);
}

bool Ends(const KernelCurve* c, Point2* s, Point2* e) { return CurveStartPoint(c, s) && CurveEndPoint(c, e); }

// Pieces of a lying on pieces of b with matching ends (either way round)
// are freed from both lists.
void SetAsideSharedPieces(std::vector<KernelCurve*>* a, std::vector<KernelCurve*>* b) {
  const double tb = BaseTolerance();
  for (KernelCurve*& x : *a) {
    Point2 xm, xs, xe;
    if (!x || !CurveMidPoint(x, &xm) || !Ends(x, &xs, &xe)) continue;
    for (KernelCurve*& y : *b) {
      Point2 ys, ye;
      CurveParam q;
      double d = 0;
      if (!y || !Ends(y, &ys, &ye) || !CurveFindPoint(y, &xm, 30 * tb, &q, &d)) continue;
      const bool same = Point2Distance(&xs, &ys) <= tb && Point2Distance(&xe, &ye) <= tb;
      const bool swapped = Point2Distance(&xs, &ye) <= tb && Point2Distance(&xe, &ys) <= tb;
      if (!same && !swapped) continue;
      FreeCurve(x);
      FreeCurve(y);
      x = nullptr;
      y = nullptr;
      break;
    }
  }
  a->erase(std::remove(a->begin(), a->end(), nullptr), a->end());
  b->erase(std::remove(b->begin(), b->end(), nullptr), b->end());
}

int32_t NodeAt(CurveGraph* g, const Point2& p, double tol) {
  for (size_t i = 0; i < g->nodes.size(); ++i)
    if (Point2Distance(&g->nodes[i].point, &p) < tol) return static_cast<int32_t>(i);
  g->nodes.push_back({p, {}, 0});
  return static_cast<int32_t>(g->nodes.size() - 1);
}

// Direction of travel along a piece a hundredth of its range from its
// start (or before its end), in the sense walked.
bool DirectionNear(const KernelCurve* c, bool at_end, uint8_t side, Point2* out) {
  const double t0 = c->start.t, t1 = c->end.t, h = 0.01 * (t1 - t0);
  const bool near_curve_end = side == 1 ? at_end : !at_end;
  CurveParam q{near_curve_end ? t1 - h : t0 + h, 0};
  SetParamIndexForCurve(c, &q);
  if (!CurveTangentAt(c, &q, out)) return false;
  if (side == 0) *out = {-out->x, -out->y};
  return true;
}

int32_t StartNode(const CurveGraph& g, const DirectedPiece& d) {
  const auto& p = g.piece_ends[static_cast<size_t>(d.piece)];
  return d.side == 1 ? p.start_node : p.end_node;
}

int32_t EndNode(const CurveGraph& g, const DirectedPiece& d) {
  const auto& p = g.piece_ends[static_cast<size_t>(d.piece)];
  return d.side == 1 ? p.end_node : p.start_node;
}

// Side 0 when the area on the right of the piece is inside: a ray along the
// right-hand normal from its middle crosses the pieces an odd number of times.
uint8_t OrientFirst(const CurveGraph& g, const KernelCurve* c) {
  const double t0 = c->start.t, t1 = c->end.t, h = 0.01 * (t1 - t0);
  CurveParam q{0.5 * ((t0 + h) + (t1 - h)), 0};
  SetParamIndexForCurve(c, &q);
  Point2 p, t;
  if (!CurvePointAt(c, &q, &p) || !CurveTangentAt(c, &q, &t) || !VectorNormalize(&t, &t)) return 1;
  const double diag = std::hypot(g.box.xmax - g.box.xmin, g.box.ymax - g.box.ymin);
  const Point2 far{p.x + 5 * diag * t.y, p.y - 5 * diag * t.x};
  KernelCurve* ray = NewLineCurve(&p, &far);
  if (!ray) return 1;
  KernelList* hits = ListCreate();
  int count = 0;
  const double tb = BaseTolerance();
  for (const auto& pe : g.piece_ends) {
    if (!hits) break;
    IntersectCurves(ray, pe.piece, 0, 1, hits);
    for (ListNode* n = ListFirst(hits); n; n = n->next) {
      const auto* r = static_cast<const CurveIntersection*>(n->data);
      if (!IsCrossingCode(r->code) && r->code != 2) continue;
      if (std::fabs(r->first.t - ray->start.t) <= tb) continue;
      if (std::fabs(r->second.t - pe.piece->start.t) <= tb || std::fabs(r->second.t - pe.piece->end.t) <= tb) continue;
      ++count;
    }
    ListDestroyWith(hits, FreeIntersectionRecord);
    hits = ListCreate();
  }
  ListDestroyWith(hits, FreeIntersectionRecord);
  FreeCurve(ray);
  return (count % 2 == 1) ? 0 : 1;
}

}  // namespace

CurveGraph NewCurveGraph(const std::vector<KernelCurve*>& pieces, double node_tolerance) {
  CurveGraph g;
  bool first = true;
  for (KernelCurve* c : pieces) {
    Point2 s, e;
    if (!Ends(c, &s, &e)) continue;
    const int32_t index = static_cast<int32_t>(g.piece_ends.size());
    const int32_t sn = NodeAt(&g, s, node_tolerance), en = NodeAt(&g, e, node_tolerance);
    g.piece_ends.push_back({c, sn, en, 0});
    g.nodes[static_cast<size_t>(sn)].ends.push_back(index);
    if (en != sn) g.nodes[static_cast<size_t>(en)].ends.push_back(index);
    if (first) g.box = c->box;
    else BoxAddBox(&g.box, &c->box);
    first = false;
  }
  for (auto& node : g.nodes) {
    if (node.dead) continue;
    // A piece that starts and ends at the node (a whole circle, one edge)
    // meets it with both ends: it alone keeps the node alive.
    int unused = 0;
    for (const int32_t k : node.ends) {
      const auto& pe = g.piece_ends[static_cast<size_t>(k)];
      if (!pe.used) unused += pe.start_node == pe.end_node ? 2 : 1;
    }
    if (unused >= 2) continue;
    for (const int32_t k : node.ends) g.piece_ends[static_cast<size_t>(k)].used = 1;
    node.dead = 1;
  }
  return g;
}

std::vector<DirectedPiece> TraceFace(CurveGraph* g) {
  std::vector<DirectedPiece> face;
  size_t first = 0;
  while (first < g->piece_ends.size() && g->piece_ends[first].used) ++first;
  if (first == g->piece_ends.size()) return face;
  g->piece_ends[first].used = 1;
  DirectedPiece current{static_cast<int32_t>(first), OrientFirst(*g, g->piece_ends[first].piece)};
  const int32_t start = StartNode(*g, current);
  // Every round uses up one piece, so the face ends.
  for (;;) {
    face.push_back(current);
    const int32_t at = EndNode(*g, current);
    if (at == start) break;
    Point2 d;
    if (!DirectionNear(g->piece_ends[static_cast<size_t>(current.piece)].piece, true, current.side, &d)) break;
    d = {-d.x, -d.y};
    double best = 0;
    DirectedPiece next{-1, 1};
    for (const int32_t k : g->nodes[static_cast<size_t>(at)].ends) {
      auto& pe = g->piece_ends[static_cast<size_t>(k)];
      if (pe.used) continue;
      for (const uint8_t side : {uint8_t{1}, uint8_t{0}}) {
        if ((side == 1 ? pe.start_node : pe.end_node) != at) continue;
        Point2 v;
        if (!DirectionNear(pe.piece, false, side, &v)) continue;
        const double angle = VectorAngleBetween(&d, &v);
        if (angle > 0 && angle > best) {
          best = angle;
          next = {k, side};
        }
      }
    }
    if (next.piece < 0) break;  // no way on: the face stays open
    g->piece_ends[static_cast<size_t>(next.piece)].used = 1;
    current = next;
  }
  return face;
}

void TraceAllFaces(CurveGraph* g) {
  for (;;) {
    std::vector<DirectedPiece> face = TraceFace(g);
    if (face.empty()) return;
    g->faces.push_back(std::move(face));
  }
}

KernelList* LoopFaces(const KernelLoop* a, const KernelLoop* b, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!a || !b) return out;
  KernelLoop* ca = CopyLoop(a);
  KernelLoop* cb = CopyLoop(b);
  KernelProfile* pa = ca ? ProfileOfLoop(ca) : nullptr;
  KernelProfile* pb = cb ? ProfileOfLoop(cb) : nullptr;
  if (!pa || !pb) {
    if (pa) FreeProfile(pa);
    else if (ca) FreeLoop(ca);
    if (pb) FreeProfile(pb);
    else if (cb) FreeLoop(cb);
    return out;
  }
  UpdateLoopClosed(ca);
  UpdateLoopClosed(cb);
  // Healed as the booleans heal their operands: short edges out, b's edge
  // ends onto a (100 x base), then the junctions of each onto the other,
  // so that boundaries a hair apart give no sliver faces.
  HealBooleanOperands(pa, pb);
  KernelList* scratch = ListCreate();
  if (scratch) CrossLoops(ca, cb, 0, 0, scratch);
  ListDestroy(scratch);
  std::vector<KernelCurve*> pieces_a, pieces_b;
  CutAtMarks(ca, &pieces_a);
  CutAtMarks(cb, &pieces_b);
  FreeProfile(pa);
  FreeProfile(pb);
  SetAsideSharedPieces(&pieces_a, &pieces_b);
  std::vector<KernelCurve*> pieces = pieces_a;
  pieces.insert(pieces.end(), pieces_b.begin(), pieces_b.end());
  if (!pieces.empty()) {
    CurveGraph g = NewCurveGraph(pieces, 10 * BaseTolerance());
    TraceAllFaces(&g);
    for (const auto& face : g.faces) {
      KernelList* curves = ListCreate();
      if (!curves) break;
      for (const DirectedPiece& d : face)
        if (KernelCurve* c = CopyCurve(g.piece_ends[static_cast<size_t>(d.piece)].piece)) ListAppend(curves, c);
      ProfilesFromCurves(curves, nullptr, 10 * BaseTolerance(), out);
      ListDestroyWith(curves, FreeCurveData);
    }
  }
  for (KernelCurve* c : pieces) FreeCurve(c);
  return out;
}

}  // namespace kernel
