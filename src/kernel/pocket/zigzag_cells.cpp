#include "kernel/pocket/zigzag_cells.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/loop_transform.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/edge_bands.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }
KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// Within the coarse tolerance in x and in y.
bool SamePoint(const Point2& a, const Point2& b) { return Point2Equal(&a, &b); }

bool Unit(Point2* v) {
  const double l = std::hypot(v->x, v->y);
  if (!(l > 0)) return false;
  v->x /= l;
  v->y /= l;
  return true;
}

void AddEvent(std::vector<TurningEvent>* out, KernelEdge* e, const CurveParam& q, const Point2& p) {
  for (const TurningEvent& t : *out)
    if (t.edge && t.edge->loop == e->loop && SamePoint(t.point, p)) return;
  TurningEvent t{};
  t.point = p;
  t.edge = e;
  t.param = q;
  out->push_back(t);
}

// y-extremes inside the edge where the area (left of the loop) lies beyond
// the boundary point: a minimum run in -x, a maximum run in +x.
void EdgeTurningEvents(KernelEdge* e, std::vector<TurningEvent>* out) {
  KernelList* list = ListCreate();
  if (!list) return;
  CurveAxisExtremes(e->curve, 1, list);
  const double s = EdgeStartParam(e).t, u = EdgeEndParam(e).t;
  const double lo = std::min(s, u), hi = std::max(s, u);
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    const auto* x = static_cast<const AxisExtreme*>(n->data);
    if (x->param.t > lo + BaseTolerance() && x->param.t < hi - BaseTolerance()) {
      Point2 p, t;
      CurveParam q = x->param;
      if (EdgePointTangentAt(e, &q, &p, &t) && ((x->side < 0 && t.x < 0) || (x->side > 0 && t.x > 0)))
        AddEvent(out, e, q, p);
    }
    KernelFree(n->data);
  }
  ListDestroy(list);
}

// Walking the loop edge by edge from e (backwards, or forwards), whether
// the boundary goes up from p: the first edge whose middle lies more than
// the coarse tolerance above p says yes, the first one below says no; no
// when the walk comes back round.
bool BoundaryGoesUp(KernelEdge* e, const Point2& p, bool backwards) {
  const double tc = CoarseTolerance();
  const int32_t count = e && e->loop ? ListCount(e->loop->edges) : 0;
  KernelEdge* g = e;
  for (int32_t i = 0; g && i < count; ++i) {
    Point2 m;
    if (EdgeCurveMidPoint(g, &m)) {
      if (m.y > p.y + tc) return true;
      if (m.y < p.y - tc) return false;
    }
    g = backwards ? PrevEdge(g) : NextEdge(g);
    if (g == e) break;
  }
  return false;
}

// Junction mode 0: a junction counts when either tangent has a y part
// beyond the coarse tolerance; between two level tangents not when the
// way in runs -x on a line or the way out runs +x on a line, otherwise when
// the boundary goes the same way (up or not) on both sides.
bool FlatJunctionIsTurning(KernelEdge* e, KernelEdge* f, const Point2& p, const Point2& a, const Point2& b) {
  const double tc = CoarseTolerance();
  if (std::fabs(a.y) > tc || std::fabs(b.y) > tc) return true;
  if ((a.x < 0 && e->curve->kind == kCurveLine) || (b.x > 0 && f->curve->kind == kCurveLine)) return false;
  return BoundaryGoesUp(e, p, true) == BoundaryGoesUp(f, p, false);
}

// The junction after e (e's end, f's start): a y-extreme without a left
// turn (in junction mode 0 a level one only where FlatJunctionIsTurning
// agrees).
void JunctionTurningEvent(KernelEdge* e, KernelEdge* f, int mode, std::vector<TurningEvent>* out) {
  Point2 p, a, b;
  if (!EdgeEndPointTangent(e, &p, &a) || !EdgeStartTangent(f, &b) || !Unit(&a) || !Unit(&b)) return;
  const double tb = BaseTolerance();
  const bool extreme = (a.y >= -tb && b.y <= tb) || (b.y >= -tb && a.y <= tb);
  if (extreme && a.x * b.y - a.y * b.x <= tb && (mode != 0 || FlatJunctionIsTurning(e, f, p, a, b)))
    AddEvent(out, e, EdgeEndParam(e), p);
}

// Direction leaving the node along the edge (from its start, or backwards
// from its end): a short chord, so that an arc leaving tangent to a line is
// told apart from it by its bend.
Point2 LeavingDirection(const KernelEdge* e, bool from_start) {
  const double s = EdgeStartParam(e).t, u = EdgeEndParam(e).t;
  const double f = e->curve->kind == kCurveLine ? 0.5 : 1e-3;
  CurveParam at = from_start ? EdgeStartParam(e) : EdgeEndParam(e);
  CurveParam q{from_start ? s + (u - s) * f : u - (u - s) * f, 0};
  NormaliseEdgeParam(e, &q);
  Point2 p0, p1;
  EdgePointAt(e, &at, &p0);
  EdgePointAt(e, &q, &p1);
  Point2 d{p1.x - p0.x, p1.y - p0.y};
  if (!Unit(&d)) {
    EdgeTangentAt(e, &at, &d);
    if (!from_start) d = {-d.x, -d.y};
    Unit(&d);
  }
  return d;
}

struct HalfEdge {
  int from, to;
  int twin;  // the other direction of a bridge, or -1
  KernelEdge* edge;
  Point2 out_dir;   // leaving `from`
  Point2 back_dir;  // leaving `to` backwards along the edge
  bool used;
};

// Nodes: boundary points within the coarse tolerance are one node. Each
// grid cell's points are chained in the order they came (the first found
// within the tolerance is the node); the grid cells sit in an open table.
class NodeIndex {
 public:
  int Find(const Point2& p) {
    // The same point as the last one asked for (an edge's end and the next
    // edge's start) finds the same node: nothing came in since.
    if (asked_ >= 0 && p.x == last_.x && p.y == last_.y) return asked_;
    last_ = p;
    asked_ = Look(p);
    return asked_;
  }
  void Reserve(size_t n) {
    points_.reserve(n);
    next_.reserve(n);
    size_t size = 16;
    while (size < 2 * n + 2) size *= 2;
    Rehash(size);
  }
  size_t size() const { return points_.size(); }

 private:
  int Look(const Point2& p) {
    const double cell = std::max(CoarseTolerance() * 4, 1e-300);
    const long long kx = static_cast<long long>(std::floor(p.x / cell));
    const long long ky = static_cast<long long>(std::floor(p.y / cell));
    // A neighbouring cell can hold a point within the tolerance only when
    // p lies that near its side of its own cell (cells are four tolerances
    // wide; twice the tolerance leaves room for the rounding of the cell
    // numbers): the others are not looked up.
    const double reach = 2 * CoarseTolerance();
    const double fx = p.x - static_cast<double>(kx) * cell, fy = p.y - static_cast<double>(ky) * cell;
    const bool near[2][2] = {{fx <= reach, cell - fx <= reach}, {fy <= reach, cell - fy <= reach}};
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        if ((dx != 0 && !near[0][dx > 0]) || (dy != 0 && !near[1][dy > 0])) continue;
        const Slot& slot = slots_.empty() ? Slot{} : slots_[SlotOf(kx + dx, ky + dy)];
        for (int id = slot.head; id >= 0; id = next_[static_cast<size_t>(id)])
          if (SamePoint(points_[static_cast<size_t>(id)], p)) return id;
      }
    const int id = static_cast<int>(points_.size());
    points_.push_back(p);
    next_.push_back(-1);
    if ((filled_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[SlotOf(kx, ky)];
    if (slot.head < 0) {
      slot = {kx, ky, id, id};
      ++filled_;
    } else {
      next_[static_cast<size_t>(slot.tail)] = id;
      slot.tail = id;
    }
    return id;
  }

  struct Slot {
    long long kx = 0, ky = 0;
    int head = -1, tail = -1;  // the cell's first and last point; -1 empty
  };
  static size_t Hash(long long kx, long long ky) {
    const auto h = static_cast<unsigned long long>(kx) * 0x9E3779B97F4A7C15ull ^
                   static_cast<unsigned long long>(ky) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The slot of the grid cell, or the empty one where it would go.
  size_t SlotOf(long long kx, long long ky) const {
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(kx, ky) & mask;
    while (slots_[i].head >= 0 && (slots_[i].kx != kx || slots_[i].ky != ky)) i = (i + 1) & mask;
    return i;
  }
  void Grow() { Rehash(slots_.empty() ? 16 : slots_.size() * 2); }
  void Rehash(size_t size) {
    if (size <= slots_.size()) return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    for (const Slot& s : old)
      if (s.head >= 0) slots_[SlotOf(s.kx, s.ky)] = s;
  }

  std::vector<Point2> points_;
  std::vector<int> next_;  // the next point of the same grid cell, or -1
  std::vector<Slot> slots_;
  size_t filled_ = 0;
  Point2 last_{0, 0};  // the last point asked for and its node (-1 none yet)
  int asked_ = -1;
};

void FreeHalfEdges(std::vector<HalfEdge>* h) {
  for (HalfEdge& x : *h)
    if (x.edge) FreeEdge(x.edge);
  h->clear();
}

}  // namespace

std::vector<TurningEvent> CollectTurningEvents(const KernelProfile* profile, uint32_t mask, int mode) {
  std::vector<TurningEvent> out;
  for (ListNode* ln = profile ? ListFirst(profile->loops) : nullptr; ln; ln = ln->next) {
    KernelLoop* loop = LoopOf(ln);
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      KernelEdge* e = EdgeOf(n);
      if (mask && !(e->flags & mask)) continue;
      EdgeTurningEvents(e, &out);
      ListNode* next = n->next ? n->next : (loop->closed ? ListFirst(loop->edges) : nullptr);
      if (next && (!mask || (EdgeOf(next)->flags & mask))) JunctionTurningEvent(e, EdgeOf(next), mode, &out);
    }
  }
  const double tc = CoarseTolerance();
  std::stable_sort(out.begin(), out.end(), [tc](const TurningEvent& a, const TurningEvent& b) {
    if (std::fabs(a.point.y - b.point.y) > tc) return a.point.y > b.point.y;
    return a.point.x > b.point.x;
  });
  return out;
}

namespace {

// ProfileRayHit; with ready bands, widened by more than the unit the box
// test below widens by, a ray of angle 0 looks only at the edges listed for
// its height: the others are those the box test leaves out.
bool RayHit(const KernelProfile* profile, const EdgeBands* bands, const Point2* point, double angle, Point2* hit,
            KernelEdge** edge, CurveParam* param, double beyond = -1) {
  if (beyond < 0) beyond = CoarseTolerance();
  const auto* outer = profile ? static_cast<const KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
  if (!outer) return false;
  const CurveBox& b = outer->box;
  const double reach = std::hypot(b.xmax - b.xmin, b.ymax - b.ymin) + std::fabs(point->x - b.xmin) +
                       std::fabs(point->y - b.ymin) + 1;
  const Point2 dir{std::cos(angle), std::sin(angle)};
  const Point2 far{point->x + dir.x * reach, point->y + dir.y * reach};
  KernelCurve* ray = NewLineCurve(point, &far);
  if (!ray) return false;
  KernelList* hits = ListCreate();
  bool found = false;
  double best = 0;
  // The edge's box against the ray's, a unit wider on every side.
  auto try_edge = [&](KernelEdge* e) {
    const CurveBox& eb = e->curve->box;
    if (eb.ymax < std::min(point->y, far.y) - 1 || eb.ymin > std::max(point->y, far.y) + 1 ||
        eb.xmax < std::min(point->x, far.x) - 1 || eb.xmin > std::max(point->x, far.x) + 1)
      return true;
    IntersectCurves(ray, e->curve, 0, 0, hits);
    for (ListNode* h = ListFirst(hits); h; h = h->next) {
      const auto* r = static_cast<const CurveIntersection*>(h->data);
      const double d = (r->x - point->x) * dir.x + (r->y - point->y) * dir.y;
      if (d > beyond && (!found || d < best)) {
        found = true;
        best = d;
        *hit = {r->x, r->y};
        *edge = e;
        *param = r->second;
      }
    }
    ListDestroyWith(hits, FreeIntersectionRecord);
    hits = ListCreate();
    return hits != nullptr;
  };
  if (bands && bands->Ready() && far.y == point->y && !std::isnan(point->y)) {
    for (const KernelEdge* const* e = bands->Begin(point->y); hits && e != bands->End(point->y); ++e)
      if (!try_edge(const_cast<KernelEdge*>(*e))) break;
  } else {
    for (ListNode* ln = ListFirst(profile->loops); ln && hits; ln = ln->next) {
      for (ListNode* n = ListFirst(LoopOf(ln)->edges); n; n = n->next)
        if (!try_edge(EdgeOf(n))) break;
    }
  }
  ListDestroyWith(hits, FreeIntersectionRecord);
  FreeCurve(ray);
  return found;
}

std::vector<const KernelLoop*> LoopsOf(const KernelProfile* profile) {
  std::vector<const KernelLoop*> loops;
  for (ListNode* ln = profile ? ListFirst(profile->loops) : nullptr; ln; ln = ln->next) loops.push_back(LoopOf(ln));
  return loops;
}

}  // namespace

bool ProfileRayHit(const KernelProfile* profile, const Point2* point, double angle, Point2* hit, KernelEdge** edge,
                   CurveParam* param) {
  return RayHit(profile, nullptr, point, angle, hit, edge, param);
}

// With a few events or more, the rays and the middles' sides look only at
// the edges of their height.
void CastCellRays(const KernelProfile* profile, std::vector<TurningEvent>* events) {
  const std::vector<const KernelLoop*> loops = events->size() >= 4 ? LoopsOf(profile) : std::vector<const KernelLoop*>{};
  const EdgeBands near_ray(loops, 2), near_middle(loops, 2 * CoarseTolerance());
  std::vector<TurningEvent> kept;
  // A ray from an extreme inside an arc next to a nearly level line (rows
  // at a small angle to an island's side) grazes the event's own loop a
  // short way on, where the line leaves the arc: the middle of that hit lies
  // on the boundary or a hair beyond it, and the event would be dropped,
  // leaving the island without a ray and its cell without a boundary. Such
  // a graze, on the event's own loop within a thousand coarse tolerances or
  // a ten-thousandth of the outer loop's size (the gap is about the arc's
  // radius times the rows' angle to the side, whatever the tolerance), is
  // passed by.
  const auto* outer = profile ? static_cast<const KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
  const double size = outer ? std::max(outer->box.xmax - outer->box.xmin, outer->box.ymax - outer->box.ymin) : 0;
  const double graze = std::max(1000 * CoarseTolerance(), 1e-4 * size);
  for (TurningEvent& e : *events) {
    const TurningEvent* prev = kept.empty() ? nullptr : &kept.back();
    double beyond = -1;
    bool hit = false, passed = false;
    for (int tries = 0; tries < 4; ++tries) {
      hit = RayHit(profile, &near_ray, &e.point, 0, &e.hit, &e.hit_edge, &e.hit_param, beyond);
      if (!hit || !e.hit_edge || !e.edge || e.hit_edge->loop != e.edge->loop) break;
      const double along = e.hit.x - e.point.x;
      if (along > graze) break;
      const Point2 mid{(e.point.x + e.hit.x) / 2, (e.point.y + e.hit.y) / 2};
      if (PointInProfileBanded(profile, near_middle, &mid) == 0) break;
      beyond = along + CoarseTolerance();
      passed = true;
    }
    if (!hit) {
      if (passed || !prev || std::fabs(prev->point.y - e.point.y) > CoarseTolerance()) continue;
      e.hit = prev->point;
      e.hit_edge = prev->edge;
      e.hit_param = prev->param;
    }
    if (SamePoint(e.hit, e.point)) continue;
    const Point2 mid{(e.point.x + e.hit.x) / 2, (e.point.y + e.hit.y) / 2};
    if (PointInProfileBanded(profile, near_middle, &mid) != 0) continue;
    if (prev && SamePoint(prev->hit, e.hit)) continue;
    kept.push_back(e);
  }
  *events = std::move(kept);
}

bool CutIntoCells(const KernelProfile* profile, const std::vector<TurningEvent>& events, KernelList* out) {
  if (!profile || !out) return false;
  // Where each edge is cut: the two ends of every ray.
  std::unordered_map<const KernelEdge*, std::vector<double>> cuts;
  for (const TurningEvent& e : events) {
    cuts[e.edge].push_back(e.param.t);
    cuts[e.hit_edge].push_back(e.hit_param.t);
  }
  size_t count = 0;
  for (ListNode* ln = ListFirst(profile->loops); ln; ln = ln->next) count += static_cast<size_t>(ListCount(LoopOf(ln)->edges));
  NodeIndex nodes;
  nodes.Reserve(count + 2 * events.size());
  std::vector<HalfEdge> half;
  half.reserve(count + 4 * events.size());
  const double tb = BaseTolerance();
  auto add = [&](KernelEdge* k, int twin) {
    Point2 a, b;
    EdgeStartPoint(k, &a);
    EdgeEndPoint(k, &b);
    half.push_back({nodes.Find(a), nodes.Find(b), twin, k, LeavingDirection(k, true), LeavingDirection(k, false),
                    false});
  };
  for (ListNode* ln = ListFirst(profile->loops); ln; ln = ln->next) {
    for (ListNode* n = ListFirst(LoopOf(ln)->edges); n; n = n->next) {
      KernelEdge* e = EdgeOf(n);
      const double s = EdgeStartParam(e).t, u = EdgeEndParam(e).t;
      std::vector<double> at{s};
      auto it = cuts.find(e);
      if (it != cuts.end())
        for (double t : it->second)
          if (std::fabs(t - s) > tb && std::fabs(t - u) > tb && (t - s) * (u - t) > 0) at.push_back(t);
      at.push_back(u);
      std::sort(at.begin() + 1, at.end() - 1, [&](double x, double y) { return (x - y) * (u - s) < 0; });
      for (size_t i = 0; i + 1 < at.size(); ++i) {
        if (std::fabs(at[i + 1] - at[i]) <= tb) continue;
        KernelCurve* c = CopyCurveBetweenT(e->curve, std::min(at[i], at[i + 1]), std::max(at[i], at[i + 1]));
        KernelEdge* k = c ? NewEdge(nullptr, c, e->direction) : nullptr;
        if (!k) {
          if (c) FreeCurve(c);
          FreeHalfEdges(&half);
          return false;
        }
        k->flags = e->flags & ~(kCellBridgeBottom | kCellBridgeTop);
        k->source = e->source ? e->source : e;
        add(k, -1);
      }
    }
  }
  for (const TurningEvent& e : events) {
    KernelCurve* c1 = NewLineCurve(&e.point, &e.hit);
    KernelCurve* c2 = NewLineCurve(&e.hit, &e.point);
    KernelEdge* k1 = c1 ? NewEdge(nullptr, c1, 1) : nullptr;
    KernelEdge* k2 = c2 ? NewEdge(nullptr, c2, 1) : nullptr;
    if (!k1 || !k2) {
      if (k1) FreeEdge(k1);
      else if (c1) FreeCurve(c1);
      if (k2) FreeEdge(k2);
      else if (c2) FreeCurve(c2);
      FreeHalfEdges(&half);
      return false;
    }
    k1->flags = k2->flags = kCellBridge;
    const int i = static_cast<int>(half.size());
    add(k1, i + 1);
    add(k2, i);
  }
  std::vector<std::vector<int>> leaving(nodes.size());
  for (size_t i = 0; i < half.size(); ++i) leaving[static_cast<size_t>(half[i].from)].push_back(static_cast<int>(i));
  // Faces with the area on their left: at every node take the leaving
  // half-edge that comes first turning clockwise from the way back.
  KernelList* cells = ListCreate();
  bool ok = cells != nullptr;
  for (size_t start = 0; ok && start < half.size(); ++start) {
    if (half[start].used) continue;
    KernelList* edges = ListCreate();
    if (!edges) {
      ok = false;
      break;
    }
    int h = static_cast<int>(start);
    for (size_t guard = 0; guard <= half.size(); ++guard) {
      HalfEdge& cur = half[static_cast<size_t>(h)];
      cur.used = true;
      ListAppend(edges, cur.edge);
      cur.edge = nullptr;
      const Point2 back = cur.back_dir;
      const double back_angle = std::atan2(back.y, back.x);
      int next = -1;
      double best = 0;
      for (int g : leaving[static_cast<size_t>(cur.to)]) {
        const HalfEdge& cand = half[static_cast<size_t>(g)];
        if (cand.used && g != static_cast<int>(start)) continue;
        double turn = std::remainder(back_angle - std::atan2(cand.out_dir.y, cand.out_dir.x), 2 * kPi);
        if (turn <= 1e-12) turn += 2 * kPi;
        if (g == cur.twin) turn = 4 * kPi;
        if (next < 0 || turn < best) {
          next = g;
          best = turn;
        }
      }
      if (next < 0 || next == static_cast<int>(start)) break;
      h = next;
    }
    KernelLoop* cell = NewLoop(nullptr, edges);
    if (!cell) {
      ListDestroyWith(edges, FreeEdgeData);
      ok = false;
      break;
    }
    // A face of no area lies between two boundaries on top of each other
    // (two islands whose tool paths touch along a stretch, or a ray that
    // runs along a boundary for a short way): there is nothing to cut in
    // it, and it is left out.
    if (cell->closed && (LoopOrientation(cell) == 2 ||
                         std::fabs(LoopSignedArea(cell)) <= CoarseTolerance() * CoarseTolerance())) {
      FreeLoop(cell);
      continue;
    }
    if (!cell->closed || LoopOrientation(cell) != 0) ok = false;
    MarkBoundarySides(cell);
    ListAppend(cells, cell);
  }
  FreeHalfEdges(&half);
  if (!ok) {
    ListDestroyWith(cells, FreeLoopData);
    return false;
  }
  ListConcat(out, cells);
  ListDestroy(cells);
  return true;
}

void MarkBoundarySides(KernelLoop* cell) {
  for (ListNode* n = cell ? ListFirst(cell->edges) : nullptr; n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    if (!(e->flags & kCellBridge)) continue;
    Point2 a{}, b{};
    EdgeStartPoint(e, &a);
    EdgeEndPoint(e, &b);
    e->flags = (e->flags & ~(kCellBridgeBottom | kCellBridgeTop)) | kCellBridge |
               (b.x > a.x ? kCellBridgeBottom : kCellBridgeTop);
  }
}

KernelList* ZigzagCells(const KernelProfile* given, uint32_t first_mask, uint32_t second_mask, int mode) {
  const auto* outer = given ? static_cast<const KernelLoop*>(ListFirstData(given->loops)) : nullptr;
  if (!outer) return nullptr;
  // The cell marks are this code's own: a copy without them.
  KernelProfile* profile = CopyProfile(given);
  if (!profile) return nullptr;
  for (ListNode* ln = ListFirst(profile->loops); ln; ln = ln->next)
    for (ListNode* n = ListFirst(LoopOf(ln)->edges); n; n = n->next)
      EdgeOf(n)->flags &= ~(kCellBridge | kCellBridgeBottom | kCellBridgeTop);
  std::vector<TurningEvent> events = CollectTurningEvents(profile, first_mask, mode);
  CastCellRays(profile, &events);
  KernelList* first = ListCreate();
  const bool cut = first && CutIntoCells(profile, events, first);
  FreeProfile(profile);
  if (!cut) {
    ListDestroyWith(first, FreeLoopData);
    return nullptr;
  }
  const Point2 c{(outer->box.xmin + outer->box.xmax) / 2, (outer->box.ymin + outer->box.ymax) / 2};
  KernelList* out = ListCreate();
  bool ok = out != nullptr;
  while (ok && ListFirst(first)) {
    KernelLoop* cell = LoopOf(ListFirst(first));
    ListRemoveFirst(first);
    RotateLoopCS(cell, &c, -1, 0);
    KernelList* one = ListCreate();
    if (!one || !ListAppend(one, cell)) {
      FreeLoop(cell);
      ListDestroy(one);
      ok = false;
      break;
    }
    KernelProfile* shell = NewProfile(one);
    if (!shell) {
      ListDestroyWith(one, FreeLoopData);
      ok = false;
      break;
    }
    std::vector<TurningEvent> ev = CollectTurningEvents(shell, second_mask, 1);
    CastCellRays(shell, &ev);
    KernelList* part = ListCreate();
    ok = part && CutIntoCells(shell, ev, part);
    FreeProfile(shell);
    for (ListNode* n = part ? ListFirst(part) : nullptr; n; n = n->next) {
      RotateLoopCS(LoopOf(n), &c, -1, 0);
      MarkBoundarySides(LoopOf(n));
    }
    if (part) {
      ListConcat(out, part);
      ListDestroy(part);
    }
  }
  ListDestroyWith(first, FreeLoopData);
  if (!ok) {
    ListDestroyWith(out, FreeLoopData);
    return nullptr;
  }
  return out;
}

}  // namespace kernel
