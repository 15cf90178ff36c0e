#include "kernel/loop/profile_offset.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/curve/corner_join.h"
#include "kernel/loop/cross_marks.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_offset.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/offset_trim.h"
#include "kernel/loop/offset_transitions.h"
#include "kernel/loop/raw_loop_joins.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// Join distance: the join factor (100) times the coarse tolerance.
double JoinDistance() { return 100 * CoarseTolerance(); }

// The open stretches of `out` put in the source loop's order (by the first
// edge that came from a source edge) with their distances, and joined by
// transitions where the distance changes; the results go back to `out`.
// An open loop's raw offset runs round a cap at either end, but the caps
// lie outside the marks at the raw loops' first and last edges and are
// trimmed away, so its stretches follow the source edges too (the last
// stretch is not joined to the first).
void AddOffsetTransitions(KernelLoop* source, double d, const OffsetTable* table, KernelList* out, bool steps_only) {
  std::unordered_map<const KernelEdge*, std::pair<int, KernelEdge*>> index;
  int i = 0;
  for (ListNode* n = ListFirst(source->edges); n; n = n->next, ++i) {
    auto* e = static_cast<KernelEdge*>(n->data);
    index.emplace(e->source ? e->source : e, std::make_pair(i, e));
  }
  struct Piece {
    KernelLoop* loop;
    int order;
    KernelEdge* edge;
  };
  std::vector<Piece> open;
  ListNode* n = ListFirst(out);
  while (n) {
    ListNode* next = n->next;
    KernelLoop* l = LoopOf(n);
    if (!l->closed) {
      Piece p{l, i, nullptr};
      for (ListNode* en = ListFirst(l->edges); en && !p.edge; en = en->next) {
        const auto* e = static_cast<const KernelEdge*>(en->data);
        const auto it = index.find(e->source ? e->source : e);
        if (it != index.end()) {
          p.order = it->second.first;
          p.edge = it->second.second;
        }
      }
      open.push_back(p);
      ListRemoveNode(out, n);
    }
    n = next;
  }
  std::stable_sort(open.begin(), open.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  KernelList* pieces = ListCreate();
  KernelList* distances = ListCreate();
  for (const Piece& p : open) {
    double dp = d;
    if (p.edge) LookupEdgeDistance(table, p.edge, d, &dp);
    if (pieces && ListAppend(pieces, p.loop)) {
      RecordDistance(p.loop, nullptr, dp, distances);
    } else if (!ListAppend(out, p.loop)) {
      FreeLoop(p.loop);
    }
  }
  if (pieces && steps_only) JoinOffsetSteps(pieces, source->closed != 0);
  else if (pieces) JoinOffsetPieces(pieces, source->closed != 0, d, table, distances);
  while (ListCount(pieces) > 0) {
    KernelLoop* l = LoopOf(ListFirst(pieces));
    ListRemoveFirst(pieces);
    if (!ListAppend(out, l)) FreeLoop(l);
  }
  ListDestroy(pieces);
  ListDestroyWith(distances, FreeDistanceEntry);
}

// Whether two neighbouring edges of the source run on in one direction (no
// corner) at different distances.
bool RunsOnAtTwoDistances(const KernelLoop* source, double d, const OffsetTable* table) {
  for (ListNode* n = ListFirst(source->edges); n; n = n->next) {
    ListNode* m = n->next ? n->next : (source->closed ? ListFirst(source->edges) : nullptr);
    if (!m || m == n) continue;
    const auto* e = static_cast<const KernelEdge*>(n->data);
    const auto* f = static_cast<const KernelEdge*>(m->data);
    double de = d, df = d;
    LookupEdgeDistance(table, e, d, &de);
    LookupEdgeDistance(table, f, d, &df);
    if (std::fabs(de - df) <= CoarseTolerance()) continue;
    Point2 a, b;
    if (!EdgeEndTangent(e, &a) || !EdgeStartTangent(f, &b) || !VectorNormalize(&a, &a) || !VectorNormalize(&b, &b))
      continue;
    if (std::fabs(a.x * b.y - a.y * b.x) <= BaseTolerance() && a.x * b.x + a.y * b.y > 0) return true;
  }
  return false;
}

// The stages for a positive distance: edge copies, raw offset loops, their
// curves, the trimming marks, and the stretches on the offset chained into
// loops; with distance overrides on a right offset, transitions between
// stretches of different distance, on a left offset only the steps where
// two edges run on at two distances (the stretches cut each other at
// corners, never there). Null when a stage fails.
KernelList* OffsetPositive(KernelLoop* source, double d, const OffsetTable* table, bool transitions) {
  KernelList* copy_distances = ListCreate();
  KernelList* loop_distances = ListCreate();
  KernelList* out = ListCreate();
  KernelList* nearer = ListCreate();
  KernelList* offs = nullptr;
  bool ok = copy_distances && loop_distances && out && nearer;
  if (ok) {
    offs = OffsetClosedLoopDirect(source, d, table);
    // Fewer raw loops for the trimming: those whose offsets cross just past
    // a right corner are joined there when that changes no result.
    if (offs) JoinRawLoopsAtRightCorners(offs, d);
    if (!offs) {
      KernelList* copies = OffsetLoopEdges(source, d, table ? table->entries : nullptr, copy_distances);
      KernelList* raw = copies ? LinkOffsetEdges(source, copies, d, copy_distances, loop_distances) : nullptr;
      offs = raw ? OffsetLoopCurves(raw, d, table, loop_distances) : nullptr;
      ListDestroy(raw);
    }
    ok = offs != nullptr;
  }
  if (ok) {
    // One edge index serves the trimming and the piece chaining: the
    // trimming leaves the raw loops' edge lists alone, and the chaining
    // takes out only the nodes of edges it takes (no other stretch comes by
    // them).
    const ScopedEdgeIndex edges(offs);
    // A raw loop that no mark cuts goes to out whole when it lies on the offset.
    KernelArray<TakenPiece> pieces;
    TrimOffsetLoopsForAssembly(source, d, table, offs, &pieces, out, nearer);
    // The pieces hold their edges and places: the marks are done with, and
    // their memory goes to the assembled loops (a large offset's marks
    // would otherwise stay until the raw loops are freed, and the result
    // be paged into new memory).
    for (ListNode* m = ListFirst(offs); m; m = m->next) DropLoopMarks(LoopOf(m));
    // The raw loops are freed next, so their whole edges go to the new loops.
    AssembleTakenPieces(&pieces, out);
    if (table && ListCount(table->entries) > 0) {
      if (transitions) AddOffsetTransitions(source, d, table, out, false);
      else if (RunsOnAtTwoDistances(source, d, table)) AddOffsetTransitions(source, d, table, out, true);
    }
  }
  ListDestroyWith(offs, FreeLoopData);
  ListDestroyWith(nearer, FreeLoopData);
  ListDestroyWith(copy_distances, FreeDistanceEntry);
  ListDestroyWith(loop_distances, FreeDistanceEntry);
  if (!ok) {
    ListDestroyWith(out, FreeLoopData);
    return nullptr;
  }
  return out;
}

}  // namespace

KernelLoop* CopyLoop(const KernelLoop* loop, const KernelEdge* first, const KernelEdge* last) {
  if (!loop) return nullptr;
  KernelList* edges = ListCreate();
  if (!edges) return nullptr;
  bool on = first == nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    if (e == first) on = true;
    if (!on) continue;
    KernelEdge* c = CopyEdge(e);
    if (!c || !ListAppend(edges, c)) {
      FreeEdge(c);
      ListDestroyWith(edges, FreeEdgeData);
      return nullptr;
    }
    if (e == last) break;
  }
  KernelLoop* out = NewLoop(nullptr, edges);
  if (!out) {
    ListDestroyWith(edges, FreeEdgeData);
    return nullptr;
  }
  out->flags = loop->flags;
  out->parent = loop->parent ? loop->parent : const_cast<KernelLoop*>(loop);
  return out;
}

double JoinEdgeEnds(KernelEdge* a, KernelEdge* b) {
  Point2 e, s;
  if (!a || !b || !EdgeEndPoint(a, &e) || !EdgeStartPoint(b, &s)) return 0;
  const double d = Point2Distance(&e, &s);
  JoinCurveEnds(a->curve, a->direction, b->curve, b->direction);
  UpdateCurveBox(a->curve);
  UpdateCurveBox(b->curve);
  return d;
}

void JoinLoops(KernelLoop* a, KernelLoop* b) {
  if (!a || !b || ListCount(b->edges) == 0) {
    if (a) LoopIsClosed(a);
    return;
  }
  if (ListCount(a->edges) > 0) JoinEdgeEnds(LoopLastEdge(a), LoopFirstEdge(b));
  for (ListNode* n = ListFirst(b->edges); n; n = n->next) static_cast<KernelEdge*>(n->data)->loop = a;
  ListConcat(a->edges, b->edges);
  UpdateLoopBox(a);
  UpdateLoopBox(b);
  LoopIsClosed(a);
  b->closed = 0;
}

void ClearLoopLinks(KernelLoop* loop) {
  if (loop) DropLoopMarks(loop);
}

void ClearProfileLinks(KernelProfile* profile) {
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next) ClearLoopLinks(LoopOf(n));
}

KernelProfile* CopyProfile(const KernelProfile* profile) {
  if (!profile) return nullptr;
  KernelList* loops = ListCreate();
  if (!loops) return nullptr;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next) {
    KernelLoop* c = CopyLoop(LoopOf(n));
    if (!c || !ListAppend(loops, c)) {
      FreeLoop(c);
      ListDestroyWith(loops, FreeLoopData);
      return nullptr;
    }
  }
  KernelProfile* p = NewProfile(loops);
  if (!p) {
    ListDestroyWith(loops, FreeLoopData);
    return nullptr;
  }
  p->origin = profile->origin ? profile->origin : const_cast<KernelProfile*>(profile);
  p->shared = profile->shared;
  return p;
}

KernelProfile* ProfileOfLoop(KernelLoop* loop) {
  KernelList* loops = ListCreate();
  if (!loops) return nullptr;
  if (loop && !ListAppend(loops, loop)) {
    ListDestroy(loops);
    return nullptr;
  }
  KernelProfile* p = NewProfile(loops);
  if (!p) ListDestroy(loops);
  return p;
}

void FreeProfileShell(KernelProfile* profile) {
  if (!profile) return;
  ListDestroy(profile->loops);
  KernelFree(profile);
}

void FreeProfileData(void* profile) { FreeProfile(static_cast<KernelProfile*>(profile)); }

double EffectiveOffset(double distance, const OffsetTable* options) {
  double d = distance;
  for (ListNode* n = options ? ListFirst(options->entries) : nullptr; n; n = n->next) {
    const auto* e = static_cast<const DistanceEntry*>(n->data);
    if (std::fabs(d) < std::fabs(e->distance)) d = e->distance;
  }
  const double tol = CoarseTolerance();
  if (distance > tol) return std::fabs(d);
  if (distance < -tol) return -std::fabs(d);
  return d;
}

bool KeepOffsetResult(const KernelLoop* source, const KernelLoop* result, double distance, const OffsetTable* options) {
  if (!source || !result) return false;
  if (source->closed && !result->closed) return false;
  // The test point is the start of the first edge that stems from the
  // offset: a transition between distances (an edge without a source) lies
  // at neither distance.
  const KernelEdge* first = nullptr;
  for (ListNode* n = ListFirst(result->edges); n && !first; n = n->next)
    if (static_cast<const KernelEdge*>(n->data)->source) first = static_cast<const KernelEdge*>(n->data);
  if (!first) first = LoopFirstEdge(result);
  Point2 s;
  if (!first || !EdgeStartPoint(first, &s)) return false;
  return PointOnOffset(source, distance, options, &s) == 1;
}

KernelList* OffsetLoop(KernelLoop* loop, double distance, const OffsetTable* options, KernelList* out) {
  if (!loop || ListCount(loop->edges) == 0) return nullptr;
  const bool created = out == nullptr;
  if (created && !(out = ListCreate())) return nullptr;
  if (!loop->closed) CloseLoopWithin(loop, JoinDistance());
  const double d = EffectiveOffset(distance, options);
  if (std::fabs(d) <= CoarseTolerance()) {
    KernelLoop* c = CopyLoop(loop);
    if (c && ListAppend(out, c)) return out;
    FreeLoop(c);
    if (created) ListDestroy(out);
    return nullptr;
  }
  // An offset by 0 moves only the edges that have a distance of their own:
  // the others get an entry of 0 in a table of this call (without it they
  // would take the largest override as the distance of the loop).
  OffsetTable zero_rest{nullptr, options ? options->corner_mode : uint8_t{0}};
  if (options && std::fabs(distance) <= CoarseTolerance()) {
    zero_rest.entries = ListCreate();
    if (!zero_rest.entries) {
      if (created) ListDestroy(out);
      return nullptr;
    }
    for (ListNode* n = ListFirst(options->entries); n; n = n->next) {
      const auto* e = static_cast<const DistanceEntry*>(n->data);
      RecordDistance(e->key, e->has_point ? &e->point : nullptr, e->distance, zero_rest.entries);
    }
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
      if (!LookupDistance(options->entries, n->data, 0, nullptr)) RecordDistance(n->data, nullptr, 0, zero_rest.entries);
    options = &zero_rest;
  }
  struct DropTable {
    KernelList* entries;
    ~DropTable() { ListDestroyWith(entries, FreeDistanceEntry); }
  } drop{zero_rest.entries};
  // The stages offset to the right; a left offset runs on the loop turned
  // round, and the results are turned back.
  const bool flip = d < 0;
  if (flip) ReversePathChain(loop);
  const double positive = std::fabs(distance) > CoarseTolerance() ? std::fabs(distance) : std::fabs(d);
  KernelList* results = OffsetPositive(loop, positive, options, !flip);
  if (!results) {
    if (flip) ReversePathChain(loop);
    if (created) ListDestroy(out);
    return nullptr;
  }
  KernelLoop* origin = loop->parent ? loop->parent : loop;
  while (ListCount(results) > 0) {
    KernelLoop* r = LoopOf(ListFirst(results));
    ListRemoveFirst(results);
    if (!KeepOffsetResult(loop, r, positive, options)) {
      FreeLoop(r);
      continue;
    }
    if (!r->closed) CloseLoopWithin(r, JoinDistance());
    r->parent = origin;
    r->flags |= loop->flags;
    if (flip) ReversePathChain(r);
    if (!ListAppend(out, r)) FreeLoop(r);
  }
  ListDestroy(results);
  if (flip) ReversePathChain(loop);
  return out;
}

KernelList* OffsetLoops(const KernelList* loops, double distance, const OffsetTable* options, KernelList* out) {
  const bool created = out == nullptr;
  if (created && !(out = ListCreate())) return nullptr;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    if (!OffsetLoop(LoopOf(n), distance, options, out)) {
      if (created) ListDestroyWith(out, FreeLoopData);
      return nullptr;
    }
  }
  return out;
}

KernelList* BuildProfilesFromLoops(KernelList* loops, KernelList* out) {
  if (!out && !(out = ListCreate())) {
    ListDestroyWith(loops, FreeLoopData);
    return nullptr;
  }
  struct Key {
    KernelLoop* loop;
    double right;
    double area;
    bool ccw;
    Point2 point;
  };
  std::vector<Key> keys;
  while (ListCount(loops) > 0) {
    KernelLoop* l = LoopOf(ListFirst(loops));
    ListRemoveFirst(loops);
    Point2 p;
    const int orientation = LoopOrientation(l);
    if (!l->closed || orientation == 2 || !EdgeCurveMidPoint(LoopFirstEdge(l), &p)) {
      FreeLoop(l);
      continue;
    }
    keys.push_back({l, l->box.xmax, LoopSignedArea(l), orientation == 0, p});
  }
  const double tol = CoarseTolerance();
  std::stable_sort(keys.begin(), keys.end(), [tol](const Key& a, const Key& b) {
    if (std::fabs(a.right - b.right) > tol) return a.right > b.right;
    if (std::fabs(std::fabs(a.area) - std::fabs(b.area)) > tol) return a.area > b.area;
    return a.ccw && !b.ccw;
  });
  auto take_inside = [&keys](const KernelLoop* container, bool hole, std::vector<KernelLoop*>* group) {
    for (size_t i = 0; i < keys.size();) {
      const int r = PointInLoop(container, &keys[i].point);
      if (keys[i].loop != container && (hole ? (r == 1 || r == 2) : (r == 0 || r == 2))) {
        group->push_back(keys[i].loop);
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  };
  // Stray holes: a clockwise loop reaching farthest right lies in no outer
  // loop; it goes with everything inside it.
  while (!keys.empty() && !keys.front().ccw) {
    KernelLoop* hole = keys.front().loop;
    keys.erase(keys.begin());
    std::vector<KernelLoop*> gone;
    take_inside(hole, true, &gone);
    for (KernelLoop* l : gone) FreeLoop(l);
    FreeLoop(hole);
  }
  // Each round removes at least one key.
  while (!keys.empty()) {
    auto it = std::find_if(keys.rbegin(), keys.rend(), [](const Key& k) { return k.ccw; });
    if (it == keys.rend()) break;
    KernelLoop* outer = it->loop;
    keys.erase(std::next(it).base());
    std::vector<KernelLoop*> group{outer};
    take_inside(outer, false, &group);
    KernelList* list = ListCreate();
    for (KernelLoop* l : group)
      if (!list || !ListAppend(list, l)) FreeLoop(l);
    if (!list) continue;
    if (LoopListArea(list) > tol) {
      KernelProfile* p = NewProfile(list);
      if (p && ListAppend(out, p)) continue;
      if (p) FreeProfile(p);
      else ListDestroyWith(list, FreeLoopData);
    } else {
      ListDestroyWith(list, FreeLoopData);
    }
  }
  for (const Key& k : keys) FreeLoop(k.loop);
  return out;
}

KernelList* AssembleOffsetProfiles(KernelList* loops, bool outer_closed, KernelList* out, KernelList* extra) {
  if (!out && !(out = ListCreate())) {
    ListDestroyWith(loops, FreeLoopData);
    ListDestroyWith(extra, FreeLoopData);
    return nullptr;
  }
  KernelList* resolved = UniteLoops(loops, nullptr);
  ListDestroyWith(loops, FreeLoopData);
  KernelList* closed = ListCreate();
  while (resolved && ListCount(resolved) > 0) {
    KernelLoop* l = LoopOf(ListFirst(resolved));
    ListRemoveFirst(resolved);
    if (l->closed) {
      if (!closed || !ListAppend(closed, l)) FreeLoop(l);
    } else if (outer_closed) {
      FreeLoop(l);
    } else {
      KernelProfile* p = ProfileOfLoop(l);
      if (!p) FreeLoop(l);
      else if (!ListAppend(out, p)) FreeProfile(p);
    }
  }
  ListDestroy(resolved);
  if (closed) {
    BuildProfilesFromLoops(closed, out);
    ListDestroy(closed);
  }
  if (extra) {
    BuildProfilesFromLoops(extra, out);
    ListDestroy(extra);
  }
  return out;
}

KernelList* OffsetProfile(const KernelProfile* profile, double distance, const OffsetTable* options, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!profile || ListCount(profile->loops) == 0) return out;
  KernelList* area = ListCreate();
  KernelList* extra = ListCreate();
  KernelList* scratch = ListCreate();
  if (!area || !extra || !scratch) {
    ListDestroy(area);
    ListDestroy(extra);
    ListDestroy(scratch);
    return out;
  }
  bool first = true;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next, first = false) {
    double d = distance;
    LookupEdgeDistance(options, n->data, distance, &d);
    OffsetLoop(LoopOf(n), d, options, scratch);
    while (ListCount(scratch) > 0) {
      KernelLoop* r = LoopOf(ListFirst(scratch));
      ListRemoveFirst(scratch);
      KernelList* to = first || LoopOrientation(r) == 1 ? area : extra;
      if (!ListAppend(to, r)) FreeLoop(r);
    }
  }
  ListDestroy(scratch);
  const bool outer_closed = LoopOf(ListFirst(profile->loops))->closed != 0;
  if (ListCount(extra) == 0) {
    ListDestroy(extra);
    extra = nullptr;
  }
  return AssembleOffsetProfiles(area, outer_closed, out, extra);
}

KernelList* OffsetProfileOuter(const KernelProfile* profile, double distance, const OffsetTable* options,
                               KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!profile || ListCount(profile->loops) == 0) return out;
  KernelList* area = ListCreate();
  if (!area) return out;
  ListNode* n = ListFirst(profile->loops);
  OffsetLoop(LoopOf(n), distance, options, area);
  for (n = n->next; n; n = n->next) {
    KernelLoop* c = CopyLoop(LoopOf(n));
    if (!c || !ListAppend(area, c)) FreeLoop(c);
  }
  return AssembleOffsetProfiles(area, LoopOf(ListFirst(profile->loops))->closed != 0, out, nullptr);
}

KernelList* OffsetProfiles(const KernelList* profiles, double distance, const OffsetTable* options, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    OffsetProfile(static_cast<const KernelProfile*>(n->data), distance, options, out);
  return out;
}

}  // namespace kernel
