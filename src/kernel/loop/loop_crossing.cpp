#include "kernel/loop/loop_crossing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/bulge_segment.h"
#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_intersect.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/line_record.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// Neighbour lookups by node for a loop pair, so that joints are found
// without walking long edge lists. The table is made on the first look-up
// and only for loops long enough for a walk to cost more than the table.
struct NodeIndex {
  using Map = std::unordered_map<const KernelEdge*, const ListNode*>;
  const KernelLoop* loops[2] = {nullptr, nullptr};
  // Made only when asked for (most loop pairs never ask).
  mutable std::unique_ptr<Map> node;
  mutable bool built = false;
  void Add(const KernelLoop* loop) { loops[loops[0] ? 1 : 0] = loop; }
  // The node of one edge, known to the caller (see CrossLongLoops).
  const KernelEdge* hint_edge = nullptr;
  const ListNode* hint_node = nullptr;
  const ListNode* Find(const KernelEdge* e) const {
    if (e == hint_edge) return hint_node;
    // Edges of a live edge index answer from their records, so long loops
    // need no table of their own.
    if (const ListNode* n = IndexedEdgeNode(e)) return n;
    if (!built) {
      built = true;
      size_t total = 0;
      for (const KernelLoop* l : loops) total += l ? static_cast<size_t>(ListCount(l->edges)) : 0;
      if (total > 32) {
        node = std::make_unique<Map>();
        node->reserve(total);
        for (const KernelLoop* l : loops)
          for (ListNode* n = l ? ListFirst(l->edges) : nullptr; n; n = n->next) node->emplace(EdgeOf(n), n);
      }
    }
    if (!node || node->empty()) return nullptr;
    auto it = node->find(e);
    return it == node->end() ? nullptr : it->second;
  }
  KernelEdge* Next(const KernelEdge* e) const {
    const ListNode* n = Find(e);
    if (!n) return NextEdge(e);
    if (n->next) return EdgeOf(n->next);
    return e->loop && e->loop->closed ? LoopFirstEdge(e->loop) : nullptr;
  }
  KernelEdge* Prev(const KernelEdge* e) const {
    const ListNode* n = Find(e);
    if (!n) return PrevEdge(e);
    if (n->prev) return EdgeOf(n->prev);
    return e->loop && e->loop->closed ? LoopLastEdge(e->loop) : nullptr;
  }
};

KernelEdge* NextOf(const KernelEdge* e, const NodeIndex* index) { return index ? index->Next(e) : NextEdge(e); }
KernelEdge* PrevOf(const KernelEdge* e, const NodeIndex* index) { return index ? index->Prev(e) : PrevEdge(e); }

// Whether the edge is its loop's first (last), read from the list's ends.
bool IsFirst(const KernelEdge* e) {
  const KernelList* edges = e->loop ? e->loop->edges : nullptr;
  return edges && edges->first && edges->first->data == e;
}
bool IsLast(const KernelEdge* e) {
  const KernelList* edges = e->loop ? e->loop->edges : nullptr;
  return edges && edges->last && edges->last->data == e;
}

bool Near(double a, double b) { return std::fabs(a - b) <= BaseTolerance(); }

// The edge's tangent as EdgeTangentAt gives it, read straight from a line's
// record or, inside its segment, an arc's segment (the same formulas without
// the general evaluation's calls).
bool TangentAt(const KernelEdge* e, const CurveParam* p, Point2* out) {
  const KernelCurve* c = e->curve;
  if (c && c->geometry && c->kind == kCurveLine) {
    const auto* l = static_cast<const LineRecord*>(c->geometry);
    *out = {l->ex - l->sx, l->ey - l->sy};
  } else if (c && c->geometry && c->kind == kCurveArc && p->t > 0 && p->t <= 1) {
    SegmentPointAt(&static_cast<const ArcRecord*>(c->geometry)->segment, p->t, nullptr, out);
  } else {
    return EdgeTangentAt(e, p, out);
  }
  if (e->direction == -1) VectorNegate(out, out);
  return true;
}

// The edge's start (end) point as EdgeStartPoint (EdgeEndPoint) gives it,
// read straight from a line's record or an arc's segment (the same formulas
// without the general evaluation's calls).
// EdgeStartParam(e).t (EdgeEndParam(e).t), inline; e has a curve.
double EdgeEndT(const KernelEdge* e, bool start) {
  return (start == (e->direction != -1) ? e->curve->start : e->curve->end).t;
}

bool EdgeEndPointAt(const KernelEdge* e, bool start, Point2* out) {
  const KernelCurve* c = e->curve;
  if (!c) return false;
  const double t = EdgeEndT(e, start);
  if (c->geometry && c->kind == kCurveLine) {
    const auto* l = static_cast<const LineRecord*>(c->geometry);
    const Point2 ls{l->sx, l->sy}, le{l->ex, l->ey};
    Point2Lerp(&ls, &le, t, out);
    return true;
  }
  if (c->geometry && c->kind == kCurveArc && !static_cast<const ArcRecord*>(c->geometry)->zero_radius && t <= 1) {
    SegmentPointAt(&static_cast<const ArcRecord*>(c->geometry)->segment, t > 0 ? t : 0, out, nullptr);
    return true;
  }
  return start ? EdgeStartPoint(e, out) : EdgeEndPoint(e, out);
}

int CrossingKind(const KernelEdge* ea, const KernelEdge* eb, const CurveIntersection* r) {
  if (r->code != 1 || r->marker != 0) return 1;
  Point2 ta, tb;
  if (!TangentAt(ea, &r->first, &ta) || !TangentAt(eb, &r->second, &tb)) return 1;
  if (!VectorNormalizeTaxicab(&ta, &ta) || !VectorNormalizeTaxicab(&tb, &tb)) return 1;
  const double cross = ta.x * tb.y - ta.y * tb.x, base = BaseTolerance();
  if (cross > base) return 16;
  if (cross < -base) return 8;
  return 1;
}

uint8_t MarkIntersectionWith(KernelEdge* ea, KernelEdge* eb, const CurveIntersection* r, int end_flags,
                             uint8_t generic, int* count, uint8_t state, const NodeIndex* index) {
  const CurveParam& p1 = r->first;
  const CurveParam& p2 = r->second;
  const double base = BaseTolerance();
  if (ea->loop && ea->loop == eb->loop) {
    if (Near(p1.t, EdgeEndT(ea, false)) && Near(p2.t, EdgeEndT(eb, true)) && NextOf(ea, index) == eb) {
      --*count;
      return 0;
    }
    if (Near(p1.t, EdgeEndT(ea, true)) && Near(p2.t, EdgeEndT(eb, false)) && PrevOf(ea, index) == eb) {
      --*count;
      return 0;
    }
  }
  if (!generic && p2.t < -eb->curve->start.t - base) {
    --*count;
    return 0;
  }
  const Point2 p{r->x, r->y};
  // Is the point at an end of the edge? Worked out only where the answer
  // matters (the ends of the loops).
  auto at_start = [&p](const KernelEdge* e) {
    Point2 q{0, 0};
    return EdgeEndPointAt(e, true, &q) && Point2Equal(&p, &q);
  };
  auto at_finish = [&p](const KernelEdge* e) {
    Point2 q{0, 0};
    return EdgeEndPointAt(e, false, &q) && Point2Equal(&p, &q);
  };
  const bool first_a = IsFirst(ea), last_a = IsLast(ea), first_b = IsFirst(eb), last_b = IsLast(eb);
  auto continues = [&]() {
    return (end_flags & kLoopsContinue) && last_a && first_b && (at_finish(ea) || at_start(eb));
  };
  auto closes = [&]() { return (end_flags & kLoopsClose) && first_a && last_b && (at_start(ea) || at_finish(eb)); };
  int kind;
  uint8_t next_state = 0;
  if (r->code < 1) {
    if (r->code == -1) {
      kind = 1;
    } else if (continues()) {
      kind = 8;
    } else if (closes()) {
      kind = 2;
    } else {
      Point2 ta{0, 0}, tb{0, 0};
      EdgeTangentAt(ea, &p1, &ta);
      EdgeTangentAt(eb, &p2, &tb);
      next_state = state ? 0 : 1;
      const bool f = ea->direction == -1 ? !state : state != 0;
      if (VectorDot(&ta, &tb) <= 0) kind = f ? 256 : 128;
      else kind = f ? 64 : 32;
    }
  } else {
    // Only a pair that may continue or close the other asks where the point
    // lies: for any other the kind is the crossing's either way.
    // Only the two ends a join would meet at are compared with the point:
    // a point at any other end leaves the kind the crossing's.
    const bool may_continue = (end_flags & kLoopsContinue) && last_a && first_b;
    const bool may_close = (end_flags & kLoopsClose) && first_a && last_b;
    if (may_continue && (at_finish(ea) || at_start(eb))) kind = 4;
    else if (may_close && (at_start(ea) || at_finish(eb))) kind = 16;
    else kind = CrossingKind(ea, eb, r);
  }
  AddCrossMark(ea, &p1, eb, &p2, kind, &p);
  return next_state;
}

// boxes_met: the edges' curve boxes are known to meet (BoxesOverlap).
int CrossEdgesWith(KernelEdge* ea, KernelEdge* eb, int end_flags, uint8_t generic, KernelList* scratch,
                   const NodeIndex* index, bool boxes_met = false) {
  uint8_t adjacent = 0, no_overlap = 0;
  if ((end_flags & kLoopsContinue) && IsLast(ea) && IsFirst(eb)) {
    adjacent = 1;
    if (ea->corner == kCornerRight) no_overlap = 1;
  }
  if ((end_flags & kLoopsClose) && IsFirst(ea) && IsLast(eb)) {
    adjacent = 1;
    if (eb->corner == kCornerRight) no_overlap = 1;
  }
  uint8_t state = 0;
  if (!generic && !ListFirst(scratch)) {
    // Lines and arcs (the usual case) give their contacts in an array, with
    // no list records to make and free.
    CurveIntersection found[4];
    int count = boxes_met ? IntersectMeetingCurvesToRecords(ea->curve, eb->curve, adjacent, no_overlap, found)
                          : IntersectCurvesToRecords(ea->curve, eb->curve, adjacent, no_overlap, found);
    if (count >= 0) {
      const int n = count;
      for (int i = 0; i < n; ++i) {
        if (found[i].code == -2 && i + 1 < n) {
          AddOverlapMarks(ea, eb, &found[i], &found[i + 1], &count);
          ++i;
          continue;
        }
        state = MarkIntersectionWith(ea, eb, &found[i], end_flags, generic, &count, state, index);
      }
      return count;
    }
  }
  int count = generic ? IntersectCurveGeometry(ea->curve, eb->curve, scratch)
                      : IntersectCurves(ea->curve, eb->curve, adjacent, no_overlap, scratch);
  for (ListNode* n = ListFirst(scratch); n; n = n->next) {
    const auto* r = static_cast<const CurveIntersection*>(n->data);
    if (!r) continue;
    if (r->code == -2 && n->next && n->next->data) {
      AddOverlapMarks(ea, eb, r, static_cast<const CurveIntersection*>(n->next->data), &count);
      n = n->next;
      continue;
    }
    state = MarkIntersectionWith(ea, eb, r, end_flags, generic, &count, state, index);
  }
  ListForEach(scratch, FreeIntersectionRecord);
  ListClear(scratch);
  return count;
}

// The places 0..count-1 ordered by key(place), a double (an LSD radix sort
// of its bits mapped to an unsigned order, eight bits a pass; passes whose
// digit is the same for all are skipped). Equal keys keep their places'
// order.
// from_bit: the lowest bit that may differ between keys (the others are
// zero in every key).
template <typename Key>
void SortByStart(size_t count, Key key, KernelArray<uint32_t>* order, int from_bit = 0) {
  KernelArray<uint64_t> bits(count), bits2(count);
  KernelArray<uint32_t> other(count);
  order->resize(count);
  for (size_t i = 0; i < count; ++i) {
    const double v = key(i);
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    // Negative numbers reversed below the positive ones.
    bits[i] = (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
    (*order)[i] = static_cast<uint32_t>(i);
  }
  for (int shift = from_bit; shift < 64; shift += 8) {
    size_t histogram[257] = {};
    for (size_t i = 0; i < count; ++i) ++histogram[((bits[i] >> shift) & 0xff) + 1];
    if (count == 0 || histogram[((bits[0] >> shift) & 0xff) + 1] == count) continue;
    for (size_t d = 0; d < 256; ++d) histogram[d + 1] += histogram[d];
    for (size_t i = 0; i < count; ++i) {
      const size_t to = histogram[(bits[i] >> shift) & 0xff]++;
      bits2[to] = bits[i];
      other[to] = (*order)[i];
    }
    bits.swap(bits2);
    order->swap(other);
  }
}

// v rounded down to the top 32 bits of its order-preserving bit pattern (as
// SortByStart maps it); v is not a NaN.
double RoundedDown(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  uint64_t b = (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
  b &= ~uint64_t{0xffffffff};
  u = (b >> 63) ? (b & ~(uint64_t{1} << 63)) : ~b;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// BoxesOverlapBy, inline: the crossing tries it for every pair of edges
// of loops whose boxes meet.
inline bool BoxesWithin(const CurveBox& a, const CurveBox& b, double m) {
  return !(b.xmin - m > a.xmax) && !(a.xmin - m > b.xmax) && !(b.ymin - m > a.ymax) && !(a.ymin - m > b.ymax);
}

// BoxesOverlap of the edges' curves.
bool EdgeBoxesMeet(const KernelEdge* a, const KernelEdge* b) {
  return BoxesWithin(a->curve->box, b->curve->box, CoarseTolerance());
}

// An edge paired with itself gives no contact when its curve is a line or
// an arc (neither meets itself): the pair is not tried.
bool MayMeetItself(const KernelEdge* e) { return e->curve->kind != kCurveLine && e->curve->kind != kCurveArc; }

struct GridEntry {
  int64_t cx, cy;
  size_t index;
};

// Working arrays of the loop-list crossing, kept from call to call: a large
// offset crosses thousands of raw loops, and arrays made afresh each time
// were paged in (and handed back) on every call. The kernel runs on one
// thread at a time, and the crossing does not call itself.
struct CrossScratch {
  KernelArray<ListNode*> nodes;
  KernelArray<CurveBox> boxes;
  KernelArray<GridEntry> entries;
  KernelArray<size_t> wide;
  KernelArray<std::pair<int64_t, int64_t>> corner;
  KernelArray<std::pair<size_t, size_t>> pairs;
  KernelArray<size_t> start, partner, fill;
  KernelArray<uint64_t> keys, keys2;
};
CrossScratch g_cross;

// Distinct keys sorted, a long list by an LSD radix sort of the bits they
// use (eleven a pass): distinct keys have one order, whichever sort makes it.
void SortDistinctKeys(KernelArray<uint64_t>& keys, KernelArray<uint64_t>& other) {
  const size_t n = keys.size();
  if (n < 1024) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  uint64_t all = 0;
  for (uint64_t k : keys) all |= k;
  const int bits = all ? 64 - __builtin_clzll(static_cast<unsigned long long>(all)) : 0;
  other.resize(n);
  constexpr int kDigit = 11;
  constexpr size_t kBuckets = size_t{1} << kDigit;
  for (int shift = 0; shift < bits; shift += kDigit) {
    size_t histogram[kBuckets + 1] = {};
    for (uint64_t k : keys) ++histogram[((k >> shift) & (kBuckets - 1)) + 1];
    for (size_t b = 0; b < kBuckets; ++b) histogram[b + 1] += histogram[b];
    for (uint64_t k : keys) other[histogram[(k >> shift) & (kBuckets - 1)]++] = k;
    keys.swap(other);
  }
}

// The grid entries sorted by cell (x, then y), then by loop. Where the
// cells' range and the loop count fit, each entry is one 64-bit key (the
// cell's number in that range, then the loop) and the keys are sorted: the
// same order, every entry being a different cell and loop.
void SortGridEntries(KernelArray<GridEntry>& entries, KernelArray<uint64_t>& keys, size_t count) {
  auto by_cell = [](const GridEntry& a, const GridEntry& b) {
    return a.cx != b.cx ? a.cx < b.cx : a.cy != b.cy ? a.cy < b.cy : a.index < b.index;
  };
  if (entries.empty()) return;
  int64_t x0 = entries[0].cx, x1 = x0, y0 = entries[0].cy, y1 = y0;
  for (const GridEntry& e : entries) {
    x0 = std::min(x0, e.cx);
    x1 = std::max(x1, e.cx);
    y0 = std::min(y0, e.cy);
    y1 = std::max(y1, e.cy);
  }
  const int index_bits = count > 0 ? 64 - __builtin_clzll(static_cast<unsigned long long>(count)) : 1;
  constexpr int64_t kSide = int64_t{1} << 30;
  const bool fits = index_bits < 64 && x1 - x0 < kSide && y1 - y0 < kSide;
  const uint64_t nx = fits ? static_cast<uint64_t>(x1 - x0) + 1 : 0, ny = fits ? static_cast<uint64_t>(y1 - y0) + 1 : 0;
  if (!fits || nx * ny > (~uint64_t{0} >> index_bits)) {
    std::sort(entries.begin(), entries.end(), by_cell);
    return;
  }
  keys.resize(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const GridEntry& e = entries[k];
    const uint64_t cell = static_cast<uint64_t>(e.cx - x0) * ny + static_cast<uint64_t>(e.cy - y0);
    keys[k] = (cell << index_bits) | static_cast<uint64_t>(e.index);
  }
  SortDistinctKeys(keys, g_cross.keys2);
  const uint64_t mask = (uint64_t{1} << index_bits) - 1;
  for (size_t k = 0; k < entries.size(); ++k) {
    const uint64_t cell = keys[k] >> index_bits;
    entries[k] = {static_cast<int64_t>(cell / ny) + x0, static_cast<int64_t>(cell % ny) + y0,
                  static_cast<size_t>(keys[k] & mask)};
  }
}

// The pairs (i <= k) of loops whose boxes, each grown by pad, overlap in x
// and in y; with include_self also (i, i). Each loop is entered in the cells
// of a grid that its grown box covers; loops covering very many cells are
// tested against every other loop instead. Loops whose entry in skip (null
// for none) is set take no part: a pair with one of them is never crossed.
void FindMeetingBoxes(const KernelArray<ListNode*>& nodes, double pad, uint8_t include_self, const uint8_t* skip,
                      KernelArray<std::pair<size_t, size_t>>* pairs) {
  const size_t count = nodes.size();
  KernelArray<CurveBox>& boxes = g_cross.boxes;
  boxes.resize(count);
  double span = 0;
  size_t finite = 0;
  auto skipped = [skip](size_t i) { return skip && skip[i]; };
  for (size_t i = 0; i < count; ++i) {
    boxes[i] = static_cast<KernelLoop*>(nodes[i]->data)->box;
    if (skipped(i)) continue;
    const double w = boxes[i].xmax - boxes[i].xmin, h = boxes[i].ymax - boxes[i].ymin;
    if (std::isfinite(w) && std::isfinite(h)) {
      span += std::max(w, h) + 2 * pad;
      ++finite;
    }
  }
  auto meet = [&](size_t i, size_t k) {
    const CurveBox& a = boxes[i];
    const CurveBox& b = boxes[k];
    return a.xmax + pad >= b.xmin && b.xmax + pad >= a.xmin && a.ymax + pad >= b.ymin && b.ymax + pad >= a.ymin;
  };
  if (include_self)
    for (size_t i = 0; i < count; ++i)
      if (!skipped(i)) pairs->emplace_back(i, i);
  const double cell = finite ? std::max(span / static_cast<double>(finite), 1e-300) : 1;
  constexpr int64_t kMaxCells = 64;
  using Entry = GridEntry;
  KernelArray<Entry>& entries = g_cross.entries;
  KernelArray<size_t>& wide = g_cross.wide;
  entries.clear();
  wide.clear();
  // The first cell each loop covers: a pair is reported only in the first
  // cell both cover, so it comes out once.
  KernelArray<std::pair<int64_t, int64_t>>& corner = g_cross.corner;
  corner.assign(count, {0, 0});
  entries.reserve(count * 4);
  for (size_t i = 0; i < count; ++i) {
    if (skipped(i)) continue;
    const CurveBox& b = boxes[i];
    const double x0 = std::floor((b.xmin - pad) / cell), x1 = std::floor((b.xmax + pad) / cell);
    const double y0 = std::floor((b.ymin - pad) / cell), y1 = std::floor((b.ymax + pad) / cell);
    if (!(x1 - x0 < kMaxCells && y1 - y0 < kMaxCells && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCells) ||
        !std::isfinite(x0) || !std::isfinite(y0) || std::fabs(x0) > 1e15 || std::fabs(y0) > 1e15) {
      wide.push_back(i);
      continue;
    }
    corner[i] = {static_cast<int64_t>(x0), static_cast<int64_t>(y0)};
    for (auto cx = static_cast<int64_t>(x0); cx <= static_cast<int64_t>(x1); ++cx)
      for (auto cy = static_cast<int64_t>(y0); cy <= static_cast<int64_t>(y1); ++cy) entries.push_back({cx, cy, i});
  }
  SortGridEntries(entries, g_cross.keys, count);
  for (size_t g = 0; g < entries.size();) {
    size_t h = g + 1;
    while (h < entries.size() && entries[h].cx == entries[g].cx && entries[h].cy == entries[g].cy) ++h;
    for (size_t u = g; u < h; ++u)
      for (size_t v = u + 1; v < h; ++v) {
        const size_t i = entries[u].index, k = entries[v].index;
        const bool first_common = entries[g].cx == std::max(corner[i].first, corner[k].first) &&
                                  entries[g].cy == std::max(corner[i].second, corner[k].second);
        if (first_common && meet(i, k)) pairs->emplace_back(i, k);
      }
    g = h;
  }
  for (size_t w : wide)
    for (size_t k = 0; k < count; ++k)
      if (k != w && !skipped(k) && meet(w, k)) pairs->emplace_back(std::min(w, k), std::max(w, k));
}

}  // namespace

uint8_t MarkIntersection(KernelEdge* ea, KernelEdge* eb, const CurveIntersection* r, int end_flags, uint8_t generic,
                         int* count, uint8_t state) {
  if (!ea || !eb || !r || !count) return 0;
  return MarkIntersectionWith(ea, eb, r, end_flags, generic, count, state, nullptr);
}

void AddOverlapMarks(KernelEdge* ea, KernelEdge* eb, const CurveIntersection* r1, const CurveIntersection* r2,
                     int* /*count*/) {
  if (!ea || !eb || !r1 || !r2) return;
  const bool later_first = r2->first.t <= r1->first.t;
  int a;
  if (ea->direction == 1) a = later_first ? 256 : 128;
  else a = later_first ? 128 : 256;
  const int b = a == 128 ? 256 : 128;
  const Point2 p1{r1->x, r1->y}, p2{r2->x, r2->y};
  AddCrossMark(ea, &r1->first, eb, &r1->second, a, &p1);
  AddCrossMark(ea, &r2->first, eb, &r2->second, b, &p2);
}

int CrossEdges(KernelEdge* ea, KernelEdge* eb, int end_flags, uint8_t generic, KernelList* scratch) {
  if (!ea || !eb || !ea->curve || !eb->curve || !scratch) return 0;
  return CrossEdgesWith(ea, eb, end_flags, generic, scratch, nullptr);
}

namespace {

// The reach within which two loops' boxes must meet for their edges to be
// paired (BoxesOverlapWithin by the model size factor).
double LoopReach() { return GetModelSizeFactor() * CoarseTolerance() + CoarseTolerance(); }

int CrossLongLoops(KernelLoop* a, KernelLoop* b, int end_flags, KernelList* scratch, NodeIndex* index_of);

// CrossLoops with the reach worked out by the caller (the list crossing
// does it once for all its pairs).
[[gnu::always_inline]] inline int CrossLoopsWithin(KernelLoop* a, KernelLoop* b, int end_flags, uint8_t generic,
                                                   KernelList* scratch, double reach) {
  if (!BoxesWithin(a->box, b->box, reach)) return 0;
  NodeIndex index;
  index.Add(a);
  if (b != a) index.Add(b);
  const bool self = a == b;
  int total = 0;
  // Pairs whose boxes are apart give nothing (unless the full geometries are
  // met), so the pairs are found by a sweep over x and then visited in the
  // order of the plain double loop. Short loops (the usual case) are walked
  // in their lists.
  if (generic || static_cast<int64_t>(ListCount(a->edges)) * ListCount(b->edges) < 4096) {
    for (ListNode* n = ListFirst(a->edges); n; n = n->next)
      for (ListNode* m = self ? n : ListFirst(b->edges); m; m = m->next)
        if (generic || ((m != n || MayMeetItself(EdgeOf(n))) && EdgeBoxesMeet(EdgeOf(n), EdgeOf(m))))
          total += CrossEdgesWith(EdgeOf(n), EdgeOf(m), end_flags, generic, scratch, &index, !generic);
    return total;
  }
  return CrossLongLoops(a, b, end_flags, scratch, &index);
}

}  // namespace

namespace {

// The pairs of edges of two long loops (or one crossed with itself) whose
// boxes meet, crossed in the order of the plain double loop.
[[gnu::noinline]] int CrossLongLoops(KernelLoop* a, KernelLoop* b, int end_flags, KernelList* scratch,
                                     NodeIndex* index_of) {
  const bool self = a == b;
  int total = 0;
  KernelArray<KernelEdge*> ea, eb;
  KernelArray<const ListNode*> na;
  for (ListNode* n = ListFirst(a->edges); n; n = n->next) {
    ea.push_back(EdgeOf(n));
    na.push_back(n);
  }
  for (ListNode* n = ListFirst(b->edges); n; n = n->next) eb.push_back(EdgeOf(n));
  struct Item {
    double lo, hi;
    uint32_t index;
    bool second;
  };
  KernelArray<Item> items;
  items.reserve(ea.size() + eb.size());
  const double pad = CoarseTolerance();
  for (size_t i = 0; i < ea.size(); ++i)
    items.push_back({ea[i]->curve->box.xmin - pad, ea[i]->curve->box.xmax + pad, static_cast<uint32_t>(i), false});
  if (!self)
    for (size_t k = 0; k < eb.size(); ++k)
      items.push_back({eb[k]->curve->box.xmin - pad, eb[k]->curve->box.xmax + pad, static_cast<uint32_t>(k), true});
  // The sweep finds every pair whose x-ranges overlap whatever the order of
  // equal starts, and the pairs are put in order afterwards: the items are
  // sorted by start with a radix sort of its bits. The starts are first
  // rounded down to their top 32 bits (a relative step of about a millionth),
  // so that half the passes do: an item is dropped from the sweep only when
  // it ends before a rounded start, which lies at or before every later
  // item's start, so no overlapping pair is missed; the pairs found besides
  // fail the box test that every pair takes.
  bool finite = true;
  for (const Item& it : items) finite = finite && !std::isnan(it.lo);
  if (finite)
    for (Item& it : items) it.lo = RoundedDown(it.lo);
  KernelArray<uint32_t> order;
  SortByStart(items.size(), [&items](size_t i) { return items[i].lo; }, &order, finite ? 32 : 0);
  KernelArray<std::pair<uint32_t, uint32_t>> pairs;
  KernelArray<const Item*> active;
  for (uint32_t at : order) {
    const Item& it = items[at];
    size_t w = 0;
    for (const Item* o : active)
      if (o->hi >= it.lo) active[w++] = o;
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(w), active.end());
    for (const Item* o : active) {
      if (self) {
        const uint32_t i = std::min(o->index, it.index), k = std::max(o->index, it.index);
        if (EdgeBoxesMeet(ea[i], ea[k])) pairs.emplace_back(i, k);
      } else if (o->second != it.second) {
        const uint32_t i = it.second ? o->index : it.index, k = it.second ? it.index : o->index;
        if (EdgeBoxesMeet(ea[i], eb[k])) pairs.emplace_back(i, k);
      }
    }
    active.push_back(&it);
  }
  if (self)
    for (uint32_t i = 0; i < ea.size(); ++i)
      if (MayMeetItself(ea[i])) pairs.emplace_back(i, i);
  // In the plain double loop's order: grouped by the first edge (a counting
  // sort), each group, a handful of edges, sorted by the second.
  KernelArray<uint32_t> start(ea.size() + 1, 0), second(pairs.size());
  for (const auto& pr : pairs) ++start[pr.first + 1];
  for (size_t i = 0; i < ea.size(); ++i) start[i + 1] += start[i];
  {
    KernelArray<uint32_t> fill(start.begin(), start.end() - 1);
    for (const auto& pr : pairs) second[fill[pr.first]++] = pr.second;
  }
  for (uint32_t i = 0; i < ea.size(); ++i) {
    // The node of the first edge of these pairs, as Find would give it (the
    // loops are long enough for it to find every edge's node).
    index_of->hint_edge = ea[i];
    index_of->hint_node = na[i];
    const auto first = second.begin() + start[i], last = second.begin() + start[i + 1];
    std::sort(first, last);
    // Every pair but an edge's with itself was found by its boxes meeting.
    for (auto it = first; it != last; ++it)
      total += CrossEdgesWith(ea[i], eb[*it], end_flags, 0, scratch, index_of, !self || *it != i);
  }
  return total;
}

}  // namespace

int CrossLoops(KernelLoop* a, KernelLoop* b, int end_flags, uint8_t generic, KernelList* scratch) {
  if (!a || !b || !scratch) return 0;
  return CrossLoopsWithin(a, b, end_flags, generic, scratch, LoopReach());
}

void CrossProfiles(KernelProfile* a, KernelProfile* b) {
  if (!a || !b) return;
  KernelList* scratch = ListCreate();
  if (!scratch) return;
  for (ListNode* n = ListFirst(a->loops); n; n = n->next)
    for (ListNode* m = ListFirst(b->loops); m; m = m->next)
      CrossLoops(static_cast<KernelLoop*>(n->data), static_cast<KernelLoop*>(m->data), 0, 0, scratch);
  ListDestroy(scratch);
}

void CrossLoopWithProfile(KernelLoop* loop, KernelProfile* profile, KernelList* scratch) {
  if (!loop || !profile || !scratch) return;
  for (ListNode* m = ListFirst(profile->loops); m; m = m->next)
    CrossLoops(loop, static_cast<KernelLoop*>(m->data), 0, 0, scratch);
  ListClear(scratch);
}

void CrossLoopList(KernelList* loops, uint8_t include_self, uint8_t closed_chain) {
  CrossLoopListSkipping(loops, include_self, closed_chain, nullptr);
}

void CrossLoopListSkipping(KernelList* loops, uint8_t include_self, uint8_t closed_chain, const uint8_t* skip) {
  KernelList* scratch = ListCreate();
  if (!scratch) return;
  KernelArray<ListNode*>& nodes = g_cross.nodes;
  nodes.clear();
  for (ListNode* n = ListFirst(loops); n; n = n->next) nodes.push_back(n);
  const size_t count = nodes.size();
  const double reach = LoopReach();
  auto cross = [&](size_t i, size_t k) {
    if (skip && (skip[i] || skip[k])) return;
    ListNode* n1 = nodes[i];
    ListNode* n2 = nodes[k];
    auto* a = static_cast<KernelLoop*>(n1->data);
    auto* b = static_cast<KernelLoop*>(n2->data);
    int flags = n2 == n1->next ? kLoopsContinue : 0;
    if (i == 0 && k == count - 1 && n1 != n2) {
      if (closed_chain) {
        flags |= kLoopsClose;
      } else {
        Point2 s, e;
        if (LoopStartPoint(a, &s) && LoopEndPoint(b, &e) && Point2Equal(&s, &e)) flags |= kLoopsClose;
      }
    }
    if (a && b) CrossLoopsWithin(a, b, flags, 0, scratch, reach);
  };
  if (count <= 64) {
    for (size_t i = 0; i < count; ++i)
      for (size_t k = include_self ? i : i + 1; k < count; ++k) cross(i, k);
  } else {
    // Loops whose boxes are apart make no marks: the pairs whose padded boxes
    // meet are found through a grid of cells about one loop box wide, then
    // crossed in the order of the plain loop.
    KernelArray<std::pair<size_t, size_t>>& pairs = g_cross.pairs;
    pairs.clear();
    // Raw offset loops meet about two neighbours each, besides themselves
    // and their continuation: room for that up front, so that the list is
    // not copied as it grows.
    pairs.reserve(4 * count + 1);
    FindMeetingBoxes(nodes, GetModelSizeFactor() * CoarseTolerance() + 2 * CoarseTolerance(), include_self, skip,
                     &pairs);
    // The continuation and closing pairs always get their turn.
    for (size_t i = 0; i + 1 < count; ++i) pairs.emplace_back(i, i + 1);
    if (count > 1) pairs.emplace_back(0, count - 1);
    // In the plain loop's order: grouped by the first loop (a counting
    // sort), each group sorted by the second and without repeats.
    KernelArray<size_t>& start = g_cross.start;
    start.assign(count + 1, 0);
    for (const auto& pr : pairs) ++start[pr.first + 1];
    for (size_t i = 0; i < count; ++i) start[i + 1] += start[i];
    KernelArray<size_t>& partner = g_cross.partner;
    partner.resize(pairs.size());
    {
      KernelArray<size_t>& fill = g_cross.fill;
      fill.assign(start.begin(), start.end() - 1);
      for (const auto& pr : pairs) partner[fill[pr.first]++] = pr.second;
    }
    for (size_t i = 0; i < count; ++i) {
      const auto first = partner.begin() + static_cast<std::ptrdiff_t>(start[i]);
      const auto last = partner.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
      std::sort(first, last);
      for (auto it = first; it != last; ++it)
        if (it == first || *it != *(it - 1)) cross(i, *it);
    }
  }
  ListForEach(scratch, FreeIntersectionRecord);
  ListDestroy(scratch);
}

}  // namespace kernel
