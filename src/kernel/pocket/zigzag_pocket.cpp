#include "kernel/pocket/zigzag_pocket.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/loop/loop_sections.h"
#include "kernel/loop/loop_transform.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/pocket/row_crossings.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/zigzag_cells.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }
KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// Within the coarse tolerance in x and in y.
bool SamePoint(const Point2& a, const Point2& b) { return Point2Equal(&a, &b); }

// A place on a cell's boundary where a row crosses it.
struct Crossing {
  Point2 point;
  KernelEdge* edge;
  CurveParam param;
};

struct Row {
  Crossing left, right;
};

// The rows of a cell, lowest first; false when a row crosses the cell more
// than twice (the cell is not one segment wide there). With `parity` 1 or
// 0 the number of intervals is made odd or even (-1 leaves it).
bool CellRows(KernelLoop* cell, double s, std::vector<Row>* rows, int parity = -1) {
  const CurveBox& b = cell->box;
  const double h = b.ymax - b.ymin;
  if (!(h > CoarseTolerance())) return true;
  const int32_t n = ZigzagRowCount(h, s, parity);
  if (n <= 0) return false;
  // The outermost rows keep a hair off the cell's bottom and top, where a
  // row would run along a bridge or a flat boundary edge.
  const double inset = std::min(h / (4.0 * n), 100 * CoarseTolerance());
  const double spacing = (h - 2 * inset) / n;
  const Point2 origin{(b.xmin + b.xmax) / 2, b.ymin + inset};
  CrossingSet* set = LoopRowCrossings(cell, &origin, spacing, 0);
  if (!set) return false;
  bool ok = true;
  for (int32_t i = 0; i < set->count;) {
    int32_t j = i + 1;
    while (j < set->count && std::fabs(set->points[j].y - set->points[i].y) <= spacing / 4) ++j;
    if (j - i == 2) {
      int32_t l = i, r = i + 1;
      if (set->points[l].x > set->points[r].x) std::swap(l, r);
      rows->push_back({{set->points[l], set->edges[l], set->params[l]}, {set->points[r], set->edges[r], set->params[r]}});
    } else if (j - i > 2) {
      ok = false;
    }
    i = j;
  }
  FreeCrossingSet(set);
  std::sort(rows->begin(), rows->end(), [](const Row& x, const Row& y) { return x.left.point.y < y.left.point.y; });
  return ok;
}

// The cell's boundary from a to b, in the loop's order (forward) or
// against it, appended to the chain's edges; the edges it covers whole are
// marked used.
void AppendCellSide(const Crossing& a, const Crossing& b, bool forward, KernelList* chain,
                    uint32_t marks = kEdgeSectionUsed) {
  KernelList* part = ListCreate();
  if (!part) return;
  SectionBetween(a.edge, &a.param, b.edge, &b.param, forward, marks, part);
  ListConcat(chain, part);
  ListDestroy(part);
}

void AppendLine(const Point2& a, const Point2& b, KernelList* chain) {
  if (SamePoint(a, b)) return;
  KernelCurve* c = NewLineCurve(&a, &b);
  KernelEdge* e = c ? NewEdge(nullptr, c, 1) : nullptr;
  if (!e) {
    if (c) FreeCurve(c);
    return;
  }
  if (!ListAppend(chain, e)) FreeEdge(e);
}

// Splits the cell's side edges at the rows' crossings, so that the joins
// along the sides cover whole edges and mark them used: a wall the rows
// cross part way (a slanted or curved side) is then used exactly where it
// was cut, and the walks after the last row stop there. Each crossing is
// moved onto the piece that starts at it. Bridges are left whole (the rows
// keep off them, and a twin must stay one edge).
void SplitSidesAtRows(KernelLoop* cell, std::vector<Row>* rows) {
  std::vector<Crossing*> all;
  for (Row& r : *rows) all.push_back(&r.left), all.push_back(&r.right);
  // A crossing at the end of a side edge is moved to the start of the next
  // edge first, so that it is split with that edge's crossings (moved while
  // that edge is split, it would keep the edge's record, which the splits
  // leave with the edge's last piece).
  for (Crossing* c : all) {
    KernelEdge* e = c->edge;
    if (!e || e->loop != cell || (e->flags & kCellBridge)) continue;
    if (std::fabs(c->param.t - EdgeEndParam(e).t) <= BaseTolerance()) {
      c->edge = NextEdge(e);
      c->param = EdgeStartParam(c->edge);
    }
  }
  // How far along its edge, in the edge's running sense.
  struct Along {
    Crossing* crossing;
    double along;
  };
  std::vector<Along> keyed;
  keyed.reserve(all.size());
  for (Crossing* c : all) {
    if (!c->edge) {
      keyed.push_back({c, 0});
      continue;
    }
    const double s = EdgeStartParam(c->edge).t, e = EdgeEndParam(c->edge).t;
    keyed.push_back({c, (c->param.t - s) * (e >= s ? 1 : -1)});
  }
  // Per edge the farthest crossing first: each split leaves the part before
  // the crossing as a new edge, on which the nearer crossings then lie.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Along& a, const Along& b) {
    return a.crossing->edge != b.crossing->edge ? a.crossing->edge < b.crossing->edge : a.along > b.along;
  });
  for (size_t i = 0; i < keyed.size(); ++i) all[i] = keyed[i].crossing;
  // The cell's list nodes by edge: a split leaves the edge in its node and
  // puts the part before it in the node before.
  std::vector<std::pair<const KernelEdge*, ListNode*>> nodes;
  nodes.reserve(static_cast<size_t>(ListCount(cell->edges)));
  for (ListNode* n = ListFirst(cell->edges); n; n = n->next) nodes.emplace_back(EdgeOf(n), n);
  std::sort(nodes.begin(), nodes.end());
  auto node_of = [&nodes](const KernelEdge* e) -> ListNode* {
    const auto it = std::lower_bound(nodes.begin(), nodes.end(), std::make_pair(e, static_cast<ListNode*>(nullptr)));
    return it != nodes.end() && it->first == e ? it->second : nullptr;
  };
  const double base = BaseTolerance();
  KernelEdge* edge = nullptr;  // the crossings' original edge
  KernelEdge* before = nullptr;  // the part of it before the last split
  ListNode* before_node = nullptr;
  for (Crossing* c : all) {
    if (c->edge != edge) {
      edge = before = c->edge;
      before_node = node_of(edge);
    }
    if (!edge || edge->loop != cell || (edge->flags & kCellBridge)) continue;
    if (std::fabs(c->param.t - EdgeEndParam(before).t) <= base) {
      c->edge = before_node && before_node->next ? EdgeOf(before_node->next) : NextEdge(before);
      c->param = EdgeStartParam(c->edge);
      continue;
    }
    c->edge = before;
    if (std::fabs(c->param.t - EdgeStartParam(before).t) <= base) {
      c->param = EdgeStartParam(before);
      continue;
    }
    KernelEdge* part = before_node ? SplitLoopAtNode(cell, before_node, &c->param) : SplitLoopAt(cell, before, &c->param);
    if (part) {
      c->param = EdgeStartParam(before);
      before = part;
      before_node = before_node ? before_node->prev : nullptr;
    }
  }
}

// How far the outermost rows keep off the cell's bottom and top at most;
// a row that near a horizontal edge runs along it.
double AlongReach() { return 101 * CoarseTolerance(); }

// The edges of the cell that lie along the row-parallel line at height y:
// bridges and row-parallel boundary edges.
std::vector<KernelEdge*> EdgesAlongLine(const KernelLoop* cell, double y) {
  std::vector<KernelEdge*> out;
  for (ListNode* n = ListFirst(cell->edges); n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    Point2 a;
    if (((e->flags & kCellBridge) || IsRowParallelEdge(e)) && EdgeStartPoint(e, &a) &&
        std::fabs(a.y - y) <= AlongReach())
      out.push_back(e);
  }
  return out;
}

// The bridges (and flat boundary edges) the cell's first and last rows ran
// along (they keep a hair off them) are cut now: each is marked used, a
// bridge with its twin, so that the cell beyond lays no row along it and
// no walk cuts it again.
void MarkBridgesAlongRows(const KernelLoop* cell, const std::vector<Row>& rows) {
  if (rows.empty()) return;
  for (const double y : {rows.front().left.point.y, rows.back().left.point.y})
    for (KernelEdge* e : EdgesAlongLine(cell, y))
      MarkEdgeUsed(e);
}

// The edges along the lines of a cell less than a step-over high: every
// row it lays runs along its bottom or top line. Empty for any other cell,
// and for one with no edge along a row's line.
std::vector<KernelEdge*> ThinCellLines(const KernelLoop* cell, const std::vector<Row>& rows) {
  std::vector<KernelEdge*> out;
  if (rows.empty() || rows.size() > 2) return out;
  for (const Row& r : rows) {
    const double y = r.left.point.y;
    if (y - cell->box.ymin > AlongReach() && cell->box.ymax - y > AlongReach()) return {};
  }
  for (const Row& r : rows) {
    const double y = r.left.point.y;
    const std::vector<KernelEdge*> along =
        EdgesAlongLine(cell, y - cell->box.ymin <= AlongReach() ? cell->box.ymin : cell->box.ymax);
    if (along.empty()) return {};
    out.insert(out.end(), along.begin(), along.end());
  }
  return out;
}

// A row along the cell's bottom (or top) is left out when every edge
// there is already cut (bridges cut by the neighbour's rows, or cut on
// entry): the row would run along that line a second time. One row at
// least stays.
void DropRowsAlongCutLines(const KernelLoop* cell, std::vector<Row>* rows) {
  auto cut = [cell](double y) {
    const std::vector<KernelEdge*> along = EdgesAlongLine(cell, y);
    for (const KernelEdge* e : along)
      if (!(e->flags & kEdgeSectionUsed)) return false;
    return !along.empty();
  };
  if (rows->size() >= 2 && rows->front().left.point.y - cell->box.ymin <= AlongReach() && cut(cell->box.ymin))
    rows->erase(rows->begin());
  if (rows->size() >= 2 && cell->box.ymax - rows->back().left.point.y <= AlongReach() && cut(cell->box.ymax))
    rows->pop_back();
}

// The edges the way into a cell entered at the cut edge e walks along the
// line of its first row (its top when `top`) before leaving it, going on
// from e along the loop (forward) or back against it: all of them not cut
// yet, and the rest of the line cut. Empty when the way in does not cover
// what is left of the line.
std::vector<KernelEdge*> EntryLineWalk(const KernelLoop* cell, const KernelEdge* e, bool forward, bool top) {
  const std::vector<KernelEdge*> along = EdgesAlongLine(cell, top ? cell->box.ymax : cell->box.ymin);
  auto on_line = [&along](const KernelEdge* f) { return std::find(along.begin(), along.end(), f) != along.end(); };
  ListNode* n = ListFind(cell->edges, e);
  if (!n || !on_line(e)) return {};
  std::vector<KernelEdge*> walk;
  for (int32_t i = ListCount(cell->edges) - 1; i > 0; --i) {
    n = forward ? (n->next ? n->next : ListFirst(cell->edges)) : (n->prev ? n->prev : ListLast(cell->edges));
    KernelEdge* f = EdgeOf(n);
    if (!on_line(f)) break;
    if (f->flags & kEdgeSectionUsed) return {};
    walk.push_back(f);
  }
  for (const KernelEdge* f : along)
    if (f != e && !(f->flags & kEdgeSectionUsed) && std::find(walk.begin(), walk.end(), f) == walk.end()) return {};
  return walk;
}

// Leaves out the first row of a cell entered at a cut edge when the way
// in walks along what is left of that row's line; true when it did. That
// row may be the only one left (the others ran along cut lines): the way
// in then cuts all the cell still needs.
bool DropEntryLineRow(const KernelLoop* cell, const std::vector<KernelEdge*>& walk, bool top, std::vector<Row>* rows) {
  if (walk.empty() || rows->empty()) return false;
  const double y = top ? cell->box.ymax : cell->box.ymin;
  if (std::fabs((top ? rows->back() : rows->front()).left.point.y - y) > AlongReach()) return false;
  if (top) rows->pop_back();
  else rows->erase(rows->begin());
  return true;
}

// Back-and-forth rows from the chosen corner, joined along the cell's
// sides. The cell is counter-clockwise: its right side runs up in loop
// order, its left side down. The last row's end is the crossing *last.
void CutCell(const std::vector<Row>& rows, bool from_top, bool from_right, KernelList* chain, Point2* end,
             Crossing* last) {
  const size_t n = rows.size();
  bool right = from_right;
  for (size_t k = 0; k < n; ++k) {
    const Row& r = rows[from_top ? n - 1 - k : k];
    const Crossing& a = right ? r.right : r.left;
    const Crossing& b = right ? r.left : r.right;
    AppendLine(a.point, b.point, chain);
    *end = b.point;
    *last = b;
    right = !right;
    if (k + 1 == n) break;
    const Row& next = rows[from_top ? n - 2 - k : k + 1];
    const Crossing& c = right ? next.right : next.left;
    // Going up, the right side follows the loop and the left runs against
    // it; going down the other way round.
    AppendCellSide(b, c, right != from_top, chain);
    *end = c.point;
  }
}

// Whether the straight move stays inside the profile: it meets no edge
// away from its ends and its middle lies inside.
bool SegmentInside(const KernelProfile* profile, const Point2& a, const Point2& b) {
  const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (PointInProfile(profile, &mid) != 0) return false;
  KernelCurve* line = NewLineCurve(&a, &b);
  if (!line) return false;
  bool inside = true;
  KernelList* hits = ListCreate();
  for (ListNode* ln = ListFirst(profile->loops); inside && hits && ln; ln = ln->next)
    for (ListNode* n = ListFirst(LoopOf(ln)->edges); inside && n; n = n->next) {
      IntersectCurves(line, EdgeOf(n)->curve, 0, 0, hits);
      for (ListNode* h = ListFirst(hits); h; h = h->next) {
        const auto* r = static_cast<const CurveIntersection*>(h->data);
        const Point2 p{r->x, r->y};
        if (!SamePoint(p, a) && !SamePoint(p, b)) inside = false;
      }
      ListDestroyWith(hits, FreeIntersectionRecord);
      hits = ListCreate();
    }
  ListDestroyWith(hits, FreeIntersectionRecord);
  FreeCurve(line);
  return inside;
}

// The crossings of the row through p with the cell, sorted by x.
std::vector<Crossing> RowThrough(const KernelLoop* cell, const Point2& p) {
  std::vector<Crossing> out;
  const CurveBox& b = cell->box;
  const Point2 a{std::min(b.xmin, p.x) - 1, p.y}, z{std::max(b.xmax, p.x) + 1, p.y};
  KernelCurve* line = NewLineCurve(&a, &z);
  KernelList* hits = line ? ListCreate() : nullptr;
  for (ListNode* n = hits ? ListFirst(cell->edges) : nullptr; n; n = n->next) {
    IntersectCurves(line, EdgeOf(n)->curve, 0, 0, hits);
    for (ListNode* h = ListFirst(hits); h; h = h->next) {
      const auto* r = static_cast<const CurveIntersection*>(h->data);
      const Point2 q{r->x, r->y};
      bool seen = false;
      for (const Crossing& c : out) seen = seen || SamePoint(c.point, q);
      if (!seen) out.push_back({q, EdgeOf(n), r->second});
    }
    ListDestroyWith(hits, FreeIntersectionRecord);
    hits = ListCreate();
    if (!hits) break;
  }
  ListDestroyWith(hits, FreeIntersectionRecord);
  if (line) FreeCurve(line);
  std::sort(out.begin(), out.end(), [](const Crossing& x, const Crossing& y) { return x.point.x < y.point.x; });
  return out;
}

bool HasBridge(const KernelLoop* cell) {
  for (ListNode* n = ListFirst(cell->edges); n; n = n->next)
    if (EdgeOf(n)->flags & kCellBridge) return true;
  return false;
}

// Splits the cell at index i along the row from a to b (both on its
// boundary) into the part below and the part above.
void SplitCellAtRow(KernelList* cells, ListNode* node, const Crossing& a, const Crossing& b) {
  KernelLoop* cell = LoopOf(node);
  KernelList* one = ListCreate();
  KernelLoop* copy = CopyLoop(cell);
  if (!one || !copy || !ListAppend(one, copy)) {
    if (copy) FreeLoop(copy);
    ListDestroy(one);
    return;
  }
  KernelProfile* shell = NewProfile(one);
  if (!shell) {
    ListDestroyWith(one, FreeLoopData);
    return;
  }
  // Find the crossings again on the copy.
  std::vector<Crossing> row = RowThrough(copy, a.point);
  Crossing ca{}, cb{};
  bool fa = false, fb = false;
  for (const Crossing& c : row) {
    if (SamePoint(c.point, a.point)) ca = c, fa = true;
    if (SamePoint(c.point, b.point)) cb = c, fb = true;
  }
  KernelList* parts = ListCreate();
  if (fa && fb && parts) {
    TurningEvent e{};
    e.point = ca.point;
    e.edge = ca.edge;
    e.param = ca.param;
    e.hit = cb.point;
    e.hit_edge = cb.edge;
    e.hit_param = cb.param;
    if (CutIntoCells(shell, {e}, parts) && ListCount(parts) >= 2) {
      ListRemoveNode(cells, node);
      FreeLoop(cell);
      while (ListFirst(parts)) {
        ListNode* p = ListLast(parts);
        ListPush(cells, p->data, 1);
        ListRemoveNode(parts, p);
      }
    }
  }
  ListDestroyWith(parts, FreeLoopData);
  FreeProfile(shell);
}

// Places the start: splits the cell holding a start point inside along the
// row through it, or for a start outside a profile of one bridgeless cell
// finds the nearer crossing of the row through it. The lead-in line goes
// into the chain; the tool then stands at *current.
void PlaceStart(KernelList* cells, const Point2& s, KernelList* chain, Point2* current) {
  *current = s;
  for (ListNode* n = ListFirst(cells); n; n = n->next) {
    const int side = PointInLoop(LoopOf(n), &s);
    if (side == 2) return;
    if (side != 0) continue;
    std::vector<Crossing> row = RowThrough(LoopOf(n), s);
    const Crossing* left = nullptr;
    const Crossing* right = nullptr;
    for (const Crossing& c : row) {
      if (c.point.x < s.x) left = &c;
      if (c.point.x > s.x && !right) right = &c;
    }
    if (!left || !right) return;
    const Crossing a = *left, b = *right;
    SplitCellAtRow(cells, n, a, b);
    const Point2& to = s.x - a.point.x < b.point.x - s.x ? a.point : b.point;
    AppendLine(s, to, chain);
    *current = to;
    return;
  }
  if (ListCount(cells) != 1 || HasBridge(LoopOf(ListFirst(cells)))) return;
  std::vector<Crossing> row = RowThrough(LoopOf(ListFirst(cells)), s);
  if (row.size() < 2) return;
  const bool use_right = std::fabs(row.back().point.x - s.x) <= std::fabs(row.front().point.x - s.x);
  const Crossing a = row.front(), b = row.back();
  SplitCellAtRow(cells, ListFirst(cells), a, b);
  const Point2 to = use_right ? b.point : a.point;
  AppendLine(s, to, chain);
  *current = to;
}

bool SharesBridge(const KernelLoop* a, const KernelLoop* b) {
  for (ListNode* n = ListFirst(a->edges); n; n = n->next) {
    if (!(EdgeOf(n)->flags & kCellBridge)) continue;
    Point2 p, q;
    EdgeStartPoint(EdgeOf(n), &p);
    EdgeEndPoint(EdgeOf(n), &q);
    for (ListNode* m = ListFirst(b->edges); m; m = m->next) {
      if (!(EdgeOf(m)->flags & kCellBridge)) continue;
      Point2 u, v;
      EdgeStartPoint(EdgeOf(m), &u);
      EdgeEndPoint(EdgeOf(m), &v);
      if (SamePoint(p, v) && SamePoint(q, u)) return true;
    }
  }
  return false;
}

double Coord(const Point2& p, int axis) { return axis ? p.y : p.x; }

// The junction of two island-set edges of the outer loop where the zigzag
// begins, along the axis (0 x, 1 y; the edges split where they turn back
// along it): with a start point the one nearest it; otherwise the lowest
// one when it lies at the loop's least coordinate, else the highest when at
// its greatest, else the end the outer-set edges leave free (a junction of
// theirs at one end prefers the other), else the lowest. False for none.
bool ExtremeEntryCandidate(const KernelLoop* outer, const Point2* start, int axis, Point2* out) {
  KernelLoop* l = CopyLoop(outer);
  if (!l) return false;
  SplitAtAxisExtremes(l, axis);
  Point2 p;
  if (!LoopStartPoint(l, &p)) {
    FreeLoop(l);
    return false;
  }
  double lo = Coord(p, axis), hi = lo;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next)
    if (EdgeStartPoint(EdgeOf(n), &p)) lo = std::min(lo, Coord(p, axis)), hi = std::max(hi, Coord(p, axis));
  const double tc = CoarseTolerance(), tb = BaseTolerance();
  int prefer = 0;  // 1 the greatest, -1 the least
  bool has_a = false, has_b = false;
  Point2 a{0, 0}, b{0, 0};
  double nearest = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    const KernelEdge* f = EdgeOf(n->next ? n->next : ListFirst(l->edges));
    Point2 j;
    if (!EdgeStartPoint(f, &j)) continue;
    const double c = Coord(j, axis);
    if ((e->flags | f->flags) & kEdgeOuter) {
      if (std::fabs(c - lo) <= tc) prefer = 1;
      else if (std::fabs(c - hi) <= tc) prefer = -1;
    }
    if (!(e->flags & kEdgeIsland) || !(f->flags & kEdgeIsland)) continue;
    if (start) {
      const double d = Point2Distance(&j, start);
      if (!has_a || d < nearest) a = j, nearest = d, has_a = true;
      continue;
    }
    if (!has_a || c < Coord(a, axis) - tb) a = j, has_a = true;
    if (!has_b || c > Coord(b, axis)) b = j, has_b = true;
  }
  FreeLoop(l);
  if (has_a && has_b) {
    if (std::fabs(Coord(a, axis) - lo) <= tc) *out = a;
    else if (std::fabs(Coord(b, axis) - hi) <= tc) *out = b;
    else *out = prefer == 1 ? b : a;
    return true;
  }
  if (has_a || has_b) *out = has_a ? a : b;
  return has_a || has_b;
}

// The cell whose boundary passes through e, or null.
KernelLoop* CellThrough(const KernelList* cells, const Point2& e) {
  for (ListNode* n = ListFirst(cells); n; n = n->next)
    if (DistanceToLoop(LoopOf(n), &e) <= CoarseTolerance()) return LoopOf(n);
  return nullptr;
}

// The place on the profile's outer loop where the zigzag begins and the
// cell it lies on: a junction of island-set edges at an extreme along the
// rows' normal, else along the rows; failing both, the middle of the
// island-set edge that reaches farthest in x (with a start point, at the
// side nearer it). Null when the outer loop offers none.
KernelLoop* FindEntryCell(const KernelProfile* p, const KernelList* cells, const Point2* start, Point2* entry) {
  const auto* outer = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  if (!outer) return nullptr;
  if (ExtremeEntryCandidate(outer, start, 1, entry))
    if (KernelLoop* cell = CellThrough(cells, *entry)) return cell;
  const KernelEdge* most = nullptr;
  const KernelEdge* least = nullptr;
  const double tc = CoarseTolerance();
  for (ListNode* n = ListFirst(outer->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (!(e->flags & kEdgeIsland)) continue;
    Point2 a, b;
    if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) continue;
    if (!most && std::max(a.x, b.x) >= outer->box.xmax - tc) most = e;
    if (!least && std::min(a.x, b.x) <= outer->box.xmin + tc) least = e;
  }
  if (!most && !least) return nullptr;
  if (ExtremeEntryCandidate(outer, start, 0, entry))
    if (KernelLoop* cell = CellThrough(cells, *entry)) return cell;
  const KernelEdge* pick = most ? most : least;
  if (most && least && start && start->x - outer->box.xmin < outer->box.xmax - start->x) pick = least;
  Point2 a, b;
  EdgeStartPoint(pick, &a);
  EdgeEndPoint(pick, &b);
  const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (!NearestPointOnLoop(outer, &mid, 1, nullptr, nullptr, entry)) return nullptr;
  return CellThrough(cells, *entry);
}

// Whether the straight move stays within the profile, on its boundary
// allowed: its middle is not outside and it meets no edge away from its
// ends other than along it.
bool SegmentWithin(const KernelProfile* profile, const Point2& a, const Point2& b) {
  if (SamePoint(a, b)) return true;
  const Point2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const int side = PointInProfile(profile, &mid);
  if (side == 0) return SegmentInside(profile, a, b);
  if (side != 2) return false;
  // Along the boundary: every crossing must lie on the boundary itself.
  for (int i = 1; i < 8; ++i) {
    const Point2 q{a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8};
    const int k = PointInProfile(profile, &q);
    if (k != 0 && k != 2) return false;
  }
  return true;
}

void CloseChain(KernelList* chains, KernelList** edges) {
  if (ListCount(*edges) > 0) {
    KernelLoop* l = NewLoop(nullptr, *edges);
    if (!l || !ListAppend(chains, l)) {
      if (l) FreeLoop(l);
    }
  } else {
    ListDestroy(*edges);
  }
  *edges = ListCreate();
}


// Pairs every bridge edge with its twin in the neighbouring cell (`paired`,
// so that the section-side marks reach the twin too): the bridge edge of
// another cell that starts where it ends and ends where it starts. An edge
// without a twin is left unpaired.
void PairBridgeEdges(const std::vector<KernelLoop*>& cells) {
  struct Bridge {
    KernelEdge* edge;
    Point2 a, b;
  };
  std::vector<Bridge> bridges;
  for (KernelLoop* cell : cells)
    for (ListNode* n = ListFirst(cell->edges); n; n = n->next) {
      KernelEdge* e = EdgeOf(n);
      e->paired = nullptr;
      Bridge b{e, {0, 0}, {0, 0}};
      if ((e->flags & kCellBridge) && EdgeStartPoint(e, &b.a) && EdgeEndPoint(e, &b.b)) bridges.push_back(b);
    }
  for (size_t i = 0; i < bridges.size(); ++i) {
    if (bridges[i].edge->paired) continue;
    for (size_t j = i + 1; j < bridges.size(); ++j) {
      if (bridges[j].edge->loop == bridges[i].edge->loop || bridges[j].edge->paired) continue;
      if (SamePoint(bridges[i].a, bridges[j].b) && SamePoint(bridges[i].b, bridges[j].a)) {
        bridges[i].edge->paired = bridges[j].edge;
        bridges[j].edge->paired = bridges[i].edge;
        break;
      }
    }
  }
}

// The entry edge of the cell (mark kCellEntry), or null.
KernelEdge* CellEntryEdge(const KernelLoop* cell) {
  for (ListNode* n = ListFirst(cell->edges); n; n = n->next)
    if (EdgeOf(n)->flags & kCellEntry) return EdgeOf(n);
  return nullptr;
}

bool IsCellTopEdge(const KernelEdge* e);

// Whether the last row should end on the other side than `ends_right`: the
// bridge on the far side into a cell not cut yet lies nearer the other end
// of the last row (along the boundary from there), or, with both ends
// within a step-over, only from the other end is the cell beyond entered
// along the rest of its first row's line.
bool ExitSideIsOther(const KernelLoop* cell, const std::vector<Row>& rows, bool top, bool ends_right,
                     const std::vector<KernelLoop*>& uncut, double step) {
  const Row& last = top ? rows.front() : rows.back();
  double reach[2] = {0, 0};
  bool has[2] = {false, false}, walks[2] = {false, false};
  for (int side = 0; side < 2; ++side) {
    const bool at_right = side == 1;
    const Crossing& c = at_right ? last.right : last.left;
    const bool forward = at_right != top;
    const KernelEdge* e = ZigzagExitBridge(cell, c.edge, forward, !top, uncut);
    Point2 q;
    if (!e || !(forward ? EdgeStartPoint : EdgeEndPoint)(e, &q)) continue;
    reach[side] = Point2Distance(&c.point, &q);
    has[side] = true;
    // Whether the cell beyond, entered at that end of the twin, walks
    // along what is left of its first row's line rather than cutting a
    // row along the bridge again.
    if (const KernelEdge* twin = e->paired)
      walks[side] = !EntryLineWalk(twin->loop, twin, forward, IsCellTopEdge(twin)).empty();
  }
  const int now = ends_right ? 1 : 0, other = 1 - now;
  if (!has[other]) return false;
  if (!has[now]) return true;
  // Within a step-over as near: the end from which the cell beyond is
  // entered along its line; else the nearer end.
  if (walks[other] != walks[now] && std::fabs(reach[other] - reach[now]) <= step) return walks[other];
  return reach[other] < reach[now] - CoarseTolerance();
}

bool Uncut(const std::vector<KernelLoop*>& uncut, const KernelLoop* cell) {
  return std::find(uncut.begin(), uncut.end(), cell) != uncut.end();
}

// The cells of `todo` other than `cell` that are still to be cut once
// `cell` is cut with the rows `r`, and those that need no row of their own
// then (`cleared`): cells less than a step-over high (`lines`, their
// `ThinCellLines`; failed cuts not `wide`) whose every edge along their
// lines is cut, or is the twin of a bridge along `cell`'s first or last
// row (cut with it, `MarkBridgesAlongRows`). Their rows would only cut
// those lines again.
void CellsLeftToCut(const std::vector<KernelLoop*>& todo, const std::vector<std::vector<KernelEdge*>>& lines,
                    const std::vector<bool>& wide, const KernelLoop* cell, const std::vector<Row>& r,
                    std::vector<KernelLoop*>* left, std::vector<KernelLoop*>* cleared) {
  auto cut_now = [&](const KernelEdge* e) {
    Point2 a;
    if (r.empty() || !e->paired || e->paired->loop != cell || !EdgeStartPoint(e, &a)) return false;
    return std::fabs(a.y - r.front().left.point.y) <= AlongReach() ||
           std::fabs(a.y - r.back().left.point.y) <= AlongReach();
  };
  left->clear();
  cleared->clear();
  for (size_t i = 0; i < todo.size(); ++i) {
    if (todo[i] == cell) continue;
    bool clear = wide[i] && !lines[i].empty();
    for (const KernelEdge* e : lines[i]) {
      if (!clear) break;
      clear = (e->flags & kEdgeSectionUsed) || cut_now(e);
    }
    (clear ? cleared : left)->push_back(todo[i]);
  }
}

// The walk along the boundary after the last row: from the last row's end,
// along the cell's boundary in the given sense over edges the rows have
// not used (row-parallel edges and bridges included; bridges into cells
// already cut are cut along), to the first bridge whose twin's cell is not
// cut yet, on either side. Its length along the way goes to *length, the
// edges it passes to *passed. Null when an edge the rows used comes first,
// or after a whole round.
KernelEdge* WalkToBridge(const KernelLoop* cell, const Crossing& from, bool forward,
                         const std::vector<KernelLoop*>& uncut, double* length, std::vector<KernelEdge*>* passed) {
  ListNode* n = ListFind(cell->edges, from.edge);
  if (!n) return nullptr;
  const CurveParam s = EdgeStartParam(from.edge), e = EdgeEndParam(from.edge);
  *length = forward ? EdgeLength(from.edge, &from.param, &e) : EdgeLength(from.edge, &s, &from.param);
  for (int32_t i = ListCount(cell->edges) - 1; i > 0; --i) {
    n = forward ? (n->next ? n->next : ListFirst(cell->edges)) : (n->prev ? n->prev : ListLast(cell->edges));
    KernelEdge* f = EdgeOf(n);
    if (f->flags & kEdgeSectionUsed) return nullptr;
    if ((f->flags & kCellBridge) && f->paired && Uncut(uncut, f->paired->loop)) return f;
    *length += EdgeLength(f, nullptr, nullptr);
    passed->push_back(f);
  }
  return nullptr;
}

// Where a cell whose walk found no bridge on leads the tool next: over the
// cells not cut yet (`usable` ones only), the end nearest p of the edges
// marked used or carrying a section-side mark (the first of equally near
// ones). Such marks come onto a cell not yet cut only through its bridges'
// twins, so the edge is a bridge beside material already cut; *at_start
// tells whether its start was the nearer end. Null when no cell has one.
KernelEdge* NearestMarkedBridge(const std::vector<KernelLoop*>& uncut, const std::vector<bool>& usable,
                                const Point2& p, bool* at_start) {
  constexpr uint32_t kMarks = kEdgeSectionUsed | kEdgeSectionStartSide | kEdgeSectionEndSide;
  KernelEdge* best = nullptr;
  double nearest = 0;
  for (size_t i = 0; i < uncut.size(); ++i) {
    if (!usable[i]) continue;
    for (ListNode* n = ListFirst(uncut[i]->edges); n; n = n->next) {
      KernelEdge* e = EdgeOf(n);
      if (!(e->flags & kMarks) || !((e->flags & kCellBridge) || IsRowParallelEdge(e))) continue;
      Point2 a, b;
      if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) continue;
      const double da = Point2Distance(&p, &a), db = Point2Distance(&p, &b);
      if (!best || std::min(da, db) < nearest) {
        best = e;
        nearest = std::min(da, db);
        *at_start = da <= db;
      }
    }
  }
  return best;
}

// Whether the edge lies on the cell's top: a top bridge, or a row-parallel
// boundary edge running -x (the cell is counter-clockwise).
bool IsCellTopEdge(const KernelEdge* e) {
  if (e->flags & (kCellBridgeTop | kCellBridgeBottom)) return (e->flags & kCellBridgeTop) != 0;
  Point2 a, b;
  return EdgeStartPoint(e, &a) && EdgeEndPoint(e, &b) && b.x < a.x;
}

}  // namespace

bool IsRowParallelEdge(const KernelEdge* e) {
  Point2 a, b;
  return e && e->curve && e->curve->kind == kCurveLine && EdgeStartPoint(e, &a) && EdgeEndPoint(e, &b) &&
         std::fabs(a.y - b.y) <= CoarseTolerance();
}

void MarkEdgeUsed(KernelEdge* e) {
  if (!e) return;
  for (KernelEdge* x : {e, e->paired}) {
    if (!x) continue;
    x->flags |= kEdgeSectionUsed;
    KernelEdge* before = PrevEdge(x);
    KernelEdge* after = NextEdge(x);
    auto side = [](const KernelEdge* f) { return f && ((f->flags & kCellBridge) || IsRowParallelEdge(f)); };
    if (before != x && side(before)) before->flags |= kEdgeSectionEndSide;
    if (after != x && side(after)) after->flags |= kEdgeSectionStartSide;
  }
}

int CellStartSide(const KernelEdge* e, int carried) {
  const uint32_t sides = e->flags & (kEdgeSectionStartSide | kEdgeSectionEndSide);
  if (!(e->flags & kEdgeSectionUsed)) {
    if (sides == kEdgeSectionStartSide) return 0;
    if (sides == kEdgeSectionEndSide) return 1;
  }
  if ((e->flags & kCellEntry) && carried >= 0) return carried;
  const uint32_t ends = e->flags & (kCellEntryAtStart | kCellEntryAtEnd);
  if (ends == kCellEntryAtStart) return 1;
  if (ends == kCellEntryAtEnd) return 0;
  return -1;
}

void MarkEntryEnd(KernelEdge* e, bool at_start) {
  if (!e) return;
  e->flags = (e->flags & ~(kCellEntryAtStart | kCellEntryAtEnd)) | (at_start ? kCellEntryAtStart : kCellEntryAtEnd);
  if (KernelEdge* twin = e->paired)
    twin->flags =
        (twin->flags & ~(kCellEntryAtStart | kCellEntryAtEnd)) | (at_start ? kCellEntryAtEnd : kCellEntryAtStart);
}

// The bridge the cell is left by: from the edge of the last row's end,
// along the boundary in the sense the tool goes on in, the first bridge on
// the far side (top going up, bottom going down) whose twin's cell is not
// cut yet. Null when there is none.
KernelEdge* ZigzagExitBridge(const KernelLoop* cell, const KernelEdge* from, bool forward, bool up,
                             const std::vector<KernelLoop*>& uncut) {
  ListNode* n = ListFind(cell->edges, from);
  const uint32_t side = up ? kCellBridgeTop : kCellBridgeBottom;
  for (int32_t i = ListCount(cell->edges); n && i > 0; --i) {
    KernelEdge* e = EdgeOf(n);
    // Never over an edge the rows (or a walk to a bridge) have used.
    if (e != from && (e->flags & kEdgeSectionUsed)) return nullptr;
    if ((e->flags & kCellBridge) && (e->flags & side) && e->paired &&
        std::find(uncut.begin(), uncut.end(), e->paired->loop) != uncut.end())
      return e;
    n = forward ? (n->next ? n->next : ListFirst(cell->edges)) : (n->prev ? n->prev : ListLast(cell->edges));
  }
  return nullptr;
}

void ZigzagMirrorPoint(Point2* p, int kind) {
  if (!p) return;
  if (kind == 1) p->x = -p->x;
  if (kind == 3) p->y = -p->y;
}

void ZigzagMirrorLoop(KernelLoop* loop, int kind) {
  if (!loop || (kind != 1 && kind != 3)) return;
  const Point2 origin{0, 0};
  const Point2 normal = kind == 1 ? Point2{1, 0} : Point2{0, 1};
  MirrorLoop(loop, &origin, &normal);
  ReversePathChain(loop);
}

void MoveEdgeSetsToChains(KernelList* sets, int kind, KernelList* chains) {
  if (!sets || !chains) return;
  const bool backward = kind == 1 || kind == 3;
  for (ListNode* n = backward ? ListLast(sets) : ListFirst(sets); n; n = backward ? n->prev : n->next) {
    auto* set = static_cast<KernelList*>(n->data);
    if (ListCount(set) == 0) continue;
    KernelList* edges = ListCreate();
    if (!edges) continue;
    ListConcat(edges, set);
    KernelLoop* chain = NewLoop(nullptr, edges);
    if (!chain) {
      // The edges go back rather than be lost.
      ListConcat(set, edges);
      ListDestroy(edges);
      continue;
    }
    ZigzagMirrorLoop(chain, kind);
    if (!ListAppend(chains, chain)) FreeLoop(chain);
  }
}

int32_t ZigzagRowCount(double h, double s, int parity) {
  if (!(h > 0) || !(s > 0) || !std::isfinite(h) || !std::isfinite(s)) return 0;
  const double raw = std::floor(h / s + 1 - BaseTolerance());
  if (!(raw < 1e9)) return 0;
  int32_t n = std::max<int32_t>(1, static_cast<int32_t>(raw));
  if (parity == 1 && n % 2 == 0) ++n;
  if (parity == 0 && n % 2 == 1) ++n;
  return n;
}

void JoinTouchingChains(KernelList* chains) {
  // Every join removes a chain, so there are at most as many passes.
  for (int32_t pass = ListCount(chains); pass >= 0; --pass) {
    bool joined = false;
    for (ListNode* a = ListFirst(chains); a && !joined; a = a->next) {
      Point2 end;
      if (!LoopEndPoint(LoopOf(a), &end)) continue;
      for (ListNode* c = a->next; c; c = c->next) {
        Point2 cs, ce;
        if (!LoopStartPoint(LoopOf(c), &cs) || !LoopEndPoint(LoopOf(c), &ce)) continue;
        const bool forward = SamePoint(cs, end);
        if (!forward && !SamePoint(ce, end)) continue;
        KernelLoop* absorbed = LoopOf(c);
        if (!forward) ReversePathChain(absorbed);
        JoinLoops(LoopOf(a), absorbed);
        ListRemoveNode(chains, c);
        FreeLoop(absorbed);
        joined = true;
        break;
      }
    }
    if (!joined) return;
  }
}

KernelList* ZigzagChains(const KernelProfile* profile, double s, double angle, const Point2* start) {
  const auto* outer0 = profile ? static_cast<const KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
  if (!outer0 || !(s > 0)) return nullptr;
  KernelProfile* p = CopyProfile(profile);
  if (!p) return nullptr;
  const Point2 centre{(outer0->box.xmin + outer0->box.xmax) / 2, (outer0->box.ymin + outer0->box.ymax) / 2};
  const bool turned = std::fabs(angle) > CoarseTolerance();
  const double cs = std::cos(-angle), sn = std::sin(-angle);
  Point2 sp{0, 0};
  if (start) {
    sp = {centre.x + (start->x - centre.x) * cs - (start->y - centre.y) * sn,
          centre.y + (start->x - centre.x) * sn + (start->y - centre.y) * cs};
  }
  if (turned) RotateProfileCS(p, &centre, cs, sn);
  KernelList* cells = ZigzagCells(p);
  if (!cells) {
    FreeProfile(p);
    return nullptr;
  }
  KernelList* chains = ListCreate();
  KernelList* edges = ListCreate();
  Point2 current{0, 0};
  bool have_current = false;
  // The entry on the outer loop: with a start point the lead-in runs
  // across the rows to the entry's row and along it (when both lines stay
  // within the profile); without one the entry's cell is cut first, from
  // its corner nearest the entry.
  Point2 entry{0, 0};
  bool lead_in = false;  // the tool stands at the entry, on the boundary
  KernelLoop* entry_cell = chains && edges ? FindEntryCell(p, cells, start ? &sp : nullptr, &entry) : nullptr;
  if (start && chains && edges) {
    const Point2 knee{sp.x, entry.y};
    if (entry_cell && SegmentWithin(p, sp, knee) && SegmentWithin(p, knee, entry)) {
      AppendLine(sp, knee, edges);
      AppendLine(knee, entry, edges);
      current = entry;
      lead_in = true;
    } else {
      entry_cell = nullptr;
      PlaceStart(cells, sp, edges, &current);
    }
    have_current = true;
  }
  std::vector<KernelLoop*> todo;
  std::vector<std::vector<Row>> rows;
  std::vector<bool> wide;
  std::vector<std::vector<KernelEdge*>> lines;  // of the cells less than a step-over high
  for (ListNode* n = ListFirst(cells); n; n = n->next) {
    todo.push_back(LoopOf(n));
    rows.emplace_back();
    wide.push_back(CellRows(LoopOf(n), s, &rows.back()));
    lines.push_back(ThinCellLines(LoopOf(n), rows.back()));
  }
  // An entry cell without rows gives the start up.
  for (size_t i = 0; entry_cell && i < todo.size(); ++i)
    if (todo[i] == entry_cell && rows[i].empty()) entry_cell = nullptr;
  PairBridgeEdges(todo);
  for (KernelLoop* cell : todo)
    for (ListNode* n = ListFirst(cell->edges); n; n = n->next)
      EdgeOf(n)->flags &= ~(kCellEntry | kCellEntryAtStart | kCellEntryAtEnd);
  const KernelLoop* last = nullptr;
  // The sense carried over a bridge into the cell beyond (the sense the
  // last cell was left in); -1 open.
  int carried = -1;
  const KernelEdge* handed = nullptr;  // the twin of the bridge the last cell was left by
  // A cell left by a bridge is entered next at the bridge's twin, where the
  // tool stands; otherwise neighbours of the cell just cut first, then the
  // nearest corner (without a tool position, the lowest cell from its lower
  // left); each round cuts one cell.
  while (chains && edges && !todo.empty()) {
    size_t pick = 0;
    bool top = false, right = false, found = false, best_neighbour = false;
    int sense = -1;
    double best = 0;
    const Point2* target = have_current ? &current : (entry_cell ? &entry : nullptr);
    KernelEdge* entered = nullptr;
    for (size_t i = 0; i < todo.size() && !entered; ++i) {
      KernelEdge* e = CellEntryEdge(todo[i]);
      if (!e || rows[i].empty() || !wide[i]) continue;
      entered = e;
      pick = i;
      found = true;
      // Through its bottom the rows go up (a row-parallel boundary edge
      // runs -x on the cell's top, +x on its bottom).
      top = IsCellTopEdge(e);
      sense = CellStartSide(e, e == handed ? carried : -1);
      if (sense < 0) {
        // Open: from the end nearer the tool.
        Point2 a{0, 0}, b{0, 0};
        EdgeStartPoint(e, &a);
        EdgeEndPoint(e, &b);
        sense = have_current && Point2Distance(&current, &b) < Point2Distance(&current, &a) ? 0 : 1;
      }
      // Sense 1 goes from the edge's start against the loop, sense 0 from
      // its end along it, to the first row's crossing on that side.
      right = sense == 1 ? top : !top;
    }
    for (size_t i = 0; i < todo.size() && !entered; ++i) {
      if (rows[i].empty()) continue;
      if (entry_cell && todo[i] != entry_cell) continue;
      const bool neighbour = last && SharesBridge(last, todo[i]);
      if (best_neighbour && !neighbour) continue;
      const Point2 corners[4] = {rows[i].front().left.point, rows[i].front().right.point, rows[i].back().left.point,
                                 rows[i].back().right.point};
      for (int c = 0; c < (target ? 4 : 1); ++c) {
        const double d = target ? Point2Distance(target, &corners[c]) : corners[c].y;
        const bool better = !found || (neighbour && !best_neighbour) || d < best ||
                            (!target && d == best && corners[c].x < rows[pick].front().left.point.x);
        if (better) {
          found = true;
          best = d;
          best_neighbour = neighbour;
          pick = i;
          top = c >= 2;
          right = c % 2 == 1;
        }
      }
    }
    KernelLoop* cell = todo[pick];
    std::vector<Row> r = rows[pick];
    std::vector<KernelLoop*> left, cleared;
    if (!r.empty() && wide[pick]) {
      // An entry edge not cut yet (a bridge or a row-parallel boundary
      // edge) is cut first, from its other end; the row along it is then
      // left out with the others along cut lines.
      const bool cut_entry = entered && !(entered->flags & kEdgeSectionUsed) &&
                             ((entered->flags & kCellBridge) || IsRowParallelEdge(entered));
      if (cut_entry) MarkEdgeUsed(entered);
      DropRowsAlongCutLines(cell, &r);
      // The way in goes on from the entry edge (along the loop from its
      // end, against it from its start) to the first row on the far side;
      // when it walks along the rest of that row's line, cut but for that,
      // the row is left out.
      std::vector<KernelEdge*> walk;
      if (entered && (entered->flags & kEdgeSectionUsed)) walk = EntryLineWalk(cell, entered, sense == 0, top);
      if (!DropEntryLineRow(cell, walk, top, &r)) walk.clear();
      // The number of rows made odd or even so that the last row ends on
      // the side from which the bridge the cell is left by lies nearer.
      const bool ends_right = r.size() % 2 == 0 ? right : !right;
      // Cells this one's rows leave with nothing to cut are no way out.
      CellsLeftToCut(todo, lines, wide, cell, r, &left, &cleared);
      if (!r.empty() && ExitSideIsOther(cell, r, top, ends_right, left, s)) {
        const int32_t n = ZigzagRowCount(cell->box.ymax - cell->box.ymin, s, -1);
        std::vector<Row> other;
        if (n > 0 && CellRows(cell, s, &other, n % 2 == 1 ? 0 : 1) && !other.empty()) {
          DropRowsAlongCutLines(cell, &other);
          if (!walk.empty()) DropEntryLineRow(cell, walk, top, &other);
          if (!other.empty() && other.size() % 2 != r.size() % 2) r = other;
        }
      }
      SplitSidesAtRows(cell, &r);
      // From here on the cell's edges stay as they are until it is cut:
      // the walks along its boundary find their edges from a table instead
      // of searching the loop from its first edge.
      KernelList* indexed = ListCreate();
      if (indexed && !ListAppend(indexed, cell)) {
        ListDestroy(indexed);
        indexed = nullptr;
      }
      std::optional<ScopedEdgeIndex> cell_index;
      if (indexed) {
        cell_index.emplace(indexed);
        ListDestroy(indexed);
      }
      // The first row's crossing on the entry side; with no row left, the
      // far end of the walk along the line.
      Crossing first{};
      if (!r.empty()) {
        first = top ? (right ? r.back().right : r.back().left) : (right ? r.front().right : r.front().left);
      } else {
        KernelEdge* w = walk.back();
        first = {{0, 0}, w, sense == 0 ? EdgeEndParam(w) : EdgeStartParam(w)};
        (sense == 0 ? EdgeEndPoint : EdgeStartPoint)(w, &first.point);
      }
      if (entered) {
        // Along the cell's boundary from the entry edge's end to the first
        // row (after the edge itself when it was not cut yet).
        const bool at_start = sense == 1;
        Point2 at{0, 0}, begin{0, 0};
        (at_start ? EdgeStartPoint : EdgeEndPoint)(entered, &at);
        begin = at;
        if (cut_entry) (at_start ? EdgeEndPoint : EdgeStartPoint)(entered, &begin);
        if (have_current && !SamePoint(current, begin)) {
          // Led here from afar: a straight cut when short and inside, else
          // a new chain.
          if (Point2Distance(&current, &begin) <= s && SegmentInside(p, current, begin))
            AppendLine(current, begin, edges);
          else
            CloseChain(chains, &edges);
        }
        if (cut_entry) AppendLine(begin, at, edges);
        current = at;
        const Crossing from{current, entered, at_start ? EdgeStartParam(entered) : EdgeEndParam(entered)};
        AppendCellSide(from, first, right != top, edges, 0);
        for (KernelEdge* f : walk) MarkEdgeUsed(f);
      } else if (have_current && !SamePoint(current, first.point) &&
                 !(Point2Distance(&current, &first.point) <= s &&
                   (lead_in ? SegmentWithin(p, current, first.point) : SegmentInside(p, current, first.point)))) {
        CloseChain(chains, &edges);
      } else if (have_current) {
        AppendLine(current, first.point, edges);
      }
      Crossing end = first;
      if (r.empty()) current = first.point;
      CutCell(r, top, right, edges, &current, &end);
      have_current = true;
      // Left by the bridge on the far side that the boundary reaches first
      // going on from the last row, into the twin's cell, among the cells
      // that have something left to cut once this one is.
      CellsLeftToCut(todo, lines, wide, cell, r, &left, &cleared);
      todo.erase(todo.begin() + static_cast<std::ptrdiff_t>(pick));
      // Without rows the tool goes on along the loop the way it walked in.
      bool forward = r.empty() ? sense == 0 : SamePoint(end.point, (top ? r.front() : r.back()).right.point) != top;
      KernelEdge* exit = ZigzagExitBridge(cell, end.edge, forward, !top, left);
      if (!exit) {
        // Else along the boundary beyond the last row, either way, to the
        // nearer bridge into a cell not cut yet.
        double ahead = 0, back = 0;
        std::vector<KernelEdge*> over_a, over_b;
        KernelEdge* a = WalkToBridge(cell, end, true, left, &ahead, &over_a);
        KernelEdge* b = WalkToBridge(cell, end, false, left, &back, &over_b);
        if (a && (!b || ahead <= back)) exit = a, forward = true;
        else if (b) exit = b, forward = false;
        // The bridges into cut cells on the way are cut along now.
        for (KernelEdge* f : exit ? (forward ? over_a : over_b) : std::vector<KernelEdge*>{})
          if (f->flags & kCellBridge) MarkEdgeUsed(f);
      }
      // The lines the first and last rows ran along are cut now (after the
      // searches for the way out, which stop at cut edges; before the
      // search for the next cell, which looks for them).
      MarkBridgesAlongRows(cell, r);
      if (exit) {
        const Crossing to{{0, 0}, exit, forward ? EdgeStartParam(exit) : EdgeEndParam(exit)};
        AppendCellSide(end, to, forward, edges, 0);
        // The tool now stands at the bridge's start (forward) or end, the
        // twin's end or start.
        KernelEdge* twin = exit->paired;
        (forward ? EdgeStartPoint : EdgeEndPoint)(exit, &current);
        twin->flags |= kCellEntry;
        MarkEntryEnd(twin, !forward);
        handed = twin;
        carried = forward ? 0 : 1;
      } else {
        handed = nullptr;
        carried = -1;
        // No bridge leads on: the end nearest the tool of the bridges beside
        // cut material (used or side-marked) in the cells not cut yet, from
        // afar too; the cell is entered there, its sense taken from that end.
        // (This cell is out of `todo` for now, not out of `rows`.)
        std::vector<bool> usable(todo.size());
        for (size_t i = 0; i < todo.size(); ++i) {
          const size_t k = i < pick ? i : i + 1;
          usable[i] = !rows[k].empty() && wide[k] && !Uncut(cleared, todo[i]);
        }
        bool at_start = false;
        if (KernelEdge* e = NearestMarkedBridge(todo, usable, current, &at_start))
          e->flags = (e->flags & ~(kCellEntryAtStart | kCellEntryAtEnd)) | kCellEntry |
                     (at_start ? kCellEntryAtStart : kCellEntryAtEnd);
      }
      todo.insert(todo.begin() + static_cast<std::ptrdiff_t>(pick), cell);
    } else if (!r.empty()) {
      // Not one segment wide: every row on its own.
      CloseChain(chains, &edges);
      for (const Row& row : r) {
        AppendLine(row.left.point, row.right.point, edges);
        CloseChain(chains, &edges);
        current = row.right.point;
      }
      have_current = true;
      handed = nullptr;
      carried = -1;
    }
    last = cell;
    entry_cell = nullptr;
    lead_in = false;
    todo.erase(todo.begin() + static_cast<std::ptrdiff_t>(pick));
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(pick));
    wide.erase(wide.begin() + static_cast<std::ptrdiff_t>(pick));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick));
    // The cells the rows left with nothing to cut count as cut.
    for (size_t i = todo.size(); i-- > 0;)
      if (Uncut(cleared, todo[i])) {
        todo.erase(todo.begin() + static_cast<std::ptrdiff_t>(i));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        wide.erase(wide.begin() + static_cast<std::ptrdiff_t>(i));
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
  }
  if (chains && edges) CloseChain(chains, &edges);
  ListDestroyWith(edges, FreeEdgeData);
  ListDestroyWith(cells, FreeLoopData);
  if (turned)
    for (ListNode* n = chains ? ListFirst(chains) : nullptr; n; n = n->next) RotateLoopCS(LoopOf(n), &centre, cs, -sn);
  FreeProfile(p);
  if (chains) JoinTouchingChains(chains);
  return chains;
}

int ZigzagProfilePass(const KernelProfile* profile, const PocketParams* params, ToolPath* path) {
  KernelList* chains =
      ZigzagChains(profile, params->step, params->angle, params->start_given ? &params->start : nullptr);
  if (!chains) return kPocketNoPasses;
  int result = 1;
  while (ListFirst(chains)) {
    KernelLoop* chain = LoopOf(ListFirst(chains));
    ListRemoveFirst(chains);
    result = AppendChainPass(chain, nullptr, nullptr, nullptr, path);
    if (result <= 0) {
      FreeLoop(chain);
      break;
    }
  }
  ListDestroyWith(chains, FreeLoopData);
  return result;
}

int ZigzagPocket(KernelList* profiles, PocketParams* params, ToolPath* path) {
  if (!profiles || !params || !path || ListCount(profiles) == 0) return kPocketNoProfiles;
  const double s = params->step;
  if (!std::isfinite(s) || s <= CoarseTolerance()) return kPocketNoPasses;
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    const auto* profile = static_cast<const KernelProfile*>(n->data);
    const auto* outer = profile ? static_cast<const KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
    if (!outer || !outer->closed || LoopOrientation(outer) == 2) return kPocketNoPasses;
    const double w = outer->box.xmax - outer->box.xmin, h = outer->box.ymax - outer->box.ymin;
    if (!(std::hypot(w, h) / s < 1e7)) return kPocketNoPasses;
  }
  if (params->start_given && ListCount(profiles) > 1) {
    for (ListNode* n = ListFirst(profiles); n; n = n->next)
      if (PointInProfile(static_cast<const KernelProfile*>(n->data), &params->start) == 0) {
        ListMoveToFront(profiles, n);
        break;
      }
  }
  const uint8_t given = params->start_given;
  int result = 1;
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    result = ZigzagProfilePass(static_cast<const KernelProfile*>(n->data), params, path);
    params->start_given = 0;
    if (result <= 0) break;
  }
  params->start_given = given;
  if (result <= 0) return result;
  return FinishToolPath(path);
}

}  // namespace kernel
