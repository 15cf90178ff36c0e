// Edges, loops and profiles (the records the loop operations work on), the
// offset table with its distance entries, and the small edge and loop
// operations that crossing, classification, assembly and offsetting use.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

struct KernelLoop;
struct CrossMark;

/// Edge (and loop) flag bits: the boundary an edge came from, and the caps
/// of an open chain's offset.
inline constexpr uint32_t kEdgeOuter = 1;
inline constexpr uint32_t kEdgeIsland = 2;
inline constexpr uint32_t kEdgeFirstCap = 1024;
inline constexpr uint32_t kEdgeSecondCap = 2048;

/// Corner codes of the joint after an edge.
inline constexpr uint8_t kCornerUnclassified = 0;
inline constexpr uint8_t kCornerLeft = 1;
inline constexpr uint8_t kCornerSmooth = 2;
inline constexpr uint8_t kCornerRight = 3;

/// One piece of a loop: a curve and the sense the loop runs along it. Owns
/// its curve.
struct KernelEdge {
  KernelLoop* loop;
  KernelCurve* curve;
  KernelEdge* source;  // the edge it was copied or offset from, or null
  KernelEdge* paired;
  int32_t direction;   // +1 start -> end parameter, -1 the other way
  uint32_t flags;
  uint8_t corner;      // corner code of the joint after the edge
  uint8_t borrowed;    // 1: the curve belongs to another edge and is not freed with this one
  double extra[2];
  // Kept by ScopedEdgeIndex: the edge's node and place in its loop while the
  // scope named by index_scope is alive.
  ListNode* index_node;
  int32_t index_ordinal;
  uint32_t index_scope;
};

/// An ordered chain of edges; owns its edges and its marks.
struct KernelLoop {
  void* owner;        // the profile (or ring region) holding the loop, or null
  KernelList* edges;  // KernelEdge
  KernelList* marks;  // CrossMark in running order, null until the first
  KernelLoop* parent;
  CurveBox box;
  uint8_t closed;
  uint32_t flags;
};

/// Outer loop first, then the islands.
struct KernelProfile {
  KernelList* loops;  // KernelLoop
  KernelProfile* origin;
  KernelList* shared;
};

/// Offset distances per edge (or loop) with a point, in offset tables and
/// distance lists.
struct DistanceEntry {
  void* key;
  Point2 point;
  uint8_t has_point;
  double distance;
};

/// Per-edge offset distances and how offset corners are drawn (0 arcs, 1
/// three tangent-polygon points, other values four).
struct OffsetTable {
  KernelList* entries;  // DistanceEntry
  uint8_t corner_mode;
};

double GetModelSizeFactor();

// Records.
KernelEdge* NewEdge(KernelLoop* loop, KernelCurve* curve, int32_t direction);
/// Copy with its own curve; source = the edge's source or the edge.
KernelEdge* CopyEdge(const KernelEdge* e);
/// Frees the edge and its curve; nothing for null.
void FreeEdge(KernelEdge* e);
void FreeEdgeData(void* e);
/// Live edge records (bookkeeping for leak checks).
int32_t EdgeLiveCount();
/// Takes the list (may be null): closed flag and box from the edges.
KernelLoop* NewLoop(void* owner, KernelList* edges);
/// Frees the edges, the marks and the record.
void FreeLoop(KernelLoop* loop);
void FreeLoopData(void* loop);
int32_t LoopLiveCount();
/// A profile over the list (taken); every loop's owner becomes the profile.
KernelProfile* NewProfile(KernelList* loops);
/// Frees the loops and the record.
void FreeProfile(KernelProfile* p);

// Edge evaluation (edge direction where said).
CurveParam* NormaliseEdgeParam(const KernelEdge* e, CurveParam* p);
int EdgePointAt(const KernelEdge* e, const CurveParam* p, Point2* out);
/// Curve derivative, negated for direction -1.
bool EdgeTangentAt(const KernelEdge* e, const CurveParam* p, Point2* out);
bool EdgePointTangentAt(const KernelEdge* e, const CurveParam* p, Point2* point, Point2* tangent);
/// The curve's start parameter for direction +1, its end otherwise.
inline CurveParam EdgeStartParam(const KernelEdge* e) { return e->direction == -1 ? e->curve->end : e->curve->start; }
inline CurveParam EdgeEndParam(const KernelEdge* e) { return e->direction == -1 ? e->curve->start : e->curve->end; }
inline bool EdgeStartPoint(const KernelEdge* e, Point2* out) {
  if (!e || !e->curve) return false;
  return CurvePointAt(e->curve, e->direction == -1 ? &e->curve->end : &e->curve->start, out);
}
inline bool EdgeEndPoint(const KernelEdge* e, Point2* out) {
  if (!e || !e->curve) return false;
  return CurvePointAt(e->curve, e->direction == -1 ? &e->curve->start : &e->curve->end, out);
}
bool EdgeStartTangent(const KernelEdge* e, Point2* out);
bool EdgeEndTangent(const KernelEdge* e, Point2* out);
bool EdgeStartPointTangent(const KernelEdge* e, Point2* point, Point2* tangent);
bool EdgeEndPointTangent(const KernelEdge* e, Point2* point, Point2* tangent);
int EdgeCurveMidPoint(const KernelEdge* e, Point2* out);
/// Signed curvature of the curve (curve direction); true.
bool EdgeCurvatureAt(const KernelEdge* e, const CurveParam* p, double* out);

// Loops.
int LoopStartPoint(const KernelLoop* loop, Point2* out);
int LoopEndPoint(const KernelLoop* loop, Point2* out);
/// Ends agree within the coarse tolerance; stores the closed flag.
bool LoopIsClosed(KernelLoop* loop);
inline bool UpdateLoopClosed(KernelLoop* loop) { return LoopIsClosed(loop); }
KernelEdge* LoopFirstEdge(const KernelLoop* loop);
KernelEdge* LoopLastEdge(const KernelLoop* loop);
/// Neighbours in the loop (cyclic for a closed loop); null at an open end.
KernelEdge* PrevEdge(const KernelEdge* e);
KernelEdge* NextEdge(const KernelEdge* e);
/// The first (last) edge none of whose flags are in mask, or null.
inline KernelEdge* FirstEdgeWithout(const KernelLoop* loop, uint32_t mask) {
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next)
    if (!(static_cast<KernelEdge*>(n->data)->flags & mask)) return static_cast<KernelEdge*>(n->data);
  return nullptr;
}
inline KernelEdge* LastEdgeWithout(const KernelLoop* loop, uint32_t mask) {
  for (ListNode* n = loop ? ListLast(loop->edges) : nullptr; n; n = n->prev)
    if (!(static_cast<KernelEdge*>(n->data)->flags & mask)) return static_cast<KernelEdge*>(n->data);
  return nullptr;
}
void UpdateLoopBox(KernelLoop* loop);
ListNode* AddEdgeToLoop(KernelLoop* loop, KernelEdge* e, uint8_t at_front);
/// Moves a run of edges chaining end to start (within max(tolerance,
/// coarse)) from edges to out; true when edges became empty. start and end
/// (when given) get out's start and end points as LoopStartPoint and
/// LoopEndPoint give them, NaN when they cannot be worked out.
bool TakeEdgeRun(KernelList* edges, double tolerance, KernelList* out, Point2* start = nullptr,
                 Point2* end = nullptr);
/// Joins an open loop whose ends lie within distance; the closed flag.
bool CloseLoopWithin(KernelLoop* loop, double distance);
/// LoopIsClosed, then CloseLoopWithin: the loop's ends are worked out once,
/// or taken from start and end when both are given (as TakeEdgeRun gives
/// them; NaN ones are worked out).
bool SettleLoopClosure(KernelLoop* loop, double distance, const Point2* start = nullptr,
                       const Point2* end = nullptr);
/// NewLoop, then CloseLoopWithin (the ends worked out once, or given as to
/// SettleLoopClosure).
KernelLoop* NewLoopClosingWithin(void* owner, KernelList* edges, double distance, const Point2* start = nullptr,
                                 const Point2* end = nullptr);
/// Appends trimmed copies of A's loop from (a on A) to (b on B).
bool AppendStretchEdges(const KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b,
                        uint32_t mark_flags, KernelList* out);
/// As AppendStretchEdges, but the edges the stretch runs over whole go to
/// out themselves instead of being copied (with the fields a copy would
/// have; their list nodes move from the loop's edge list to out, or, for an
/// edge without source or with a borrowed curve, the copy takes the curve
/// and the edge's curve becomes null): for a loop that is only freed
/// afterwards and whose stretches do not overlap. With take_first
/// (take_last) the stretch's first (last) edge goes too, its range set to
/// the part the stretch covers: for an edge no other stretch starts or ends
/// on (never for a stretch that goes round its loop back onto its own first
/// edge).
bool TakeStretchEdges(KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b, KernelList* out,
                      bool take_first = false, bool take_last = false);
/// Sum of the edges' swept areas about the box centre; positive
/// counter-clockwise.
double LoopSignedArea(const KernelLoop* loop);
/// 2 open or no area, 1 clockwise, 0 counter-clockwise.
int LoopOrientation(const KernelLoop* loop);
/// Nearest point of the loop to p: the foot on each edge whose projection
/// lies inside its range and, with include_ends, each edge's start and end.
/// Near ties (within the coarse tolerance) go to the candidate whose offset
/// p - foot has the smallest component along the loop's running tangent;
/// exact ties to the first in loop order. False when no candidate exists.
bool NearestPointOnLoop(const KernelLoop* loop, const Point2* p, uint8_t include_ends, KernelEdge** edge,
                        CurveParam* param, Point2* foot);
/// The same over the edges whose flags share a bit with the mask.
bool NearestPointOnMarkedEdges(const KernelLoop* loop, const Point2* p, uint32_t mask, uint8_t include_ends,
                               KernelEdge** edge, CurveParam* param, Point2* foot);
/// Distance to the nearest point (edge ends included); -1 when none.
double DistanceToLoop(const KernelLoop* loop, const Point2* p);
/// The node of the loop whose nearest point is nearest (the first of equal
/// ones), with that point; null for an empty list.
ListNode* NearestLoop(const KernelList* loops, const Point2* p, uint8_t include_ends, KernelEdge** edge,
                      CurveParam* param, Point2* foot);
KernelLoop* NearestLoopOfProfile(const KernelProfile* profile, const Point2* p, uint8_t include_ends,
                                 KernelEdge** edge, CurveParam* param, Point2* foot);
/// Mode 1: 1; mode 2: -1; mode 3: the sign of (p - nearest) x tangent, 0
/// within the coarse tolerance or when nothing is found; other modes 0.
int SideOfLoop(const KernelLoop* loop, const Point2* p, int mode);
/// A box tree over a loop's edges for many nearest-point queries on a loop that
/// does not change meanwhile; answers as NearestPointOnLoop.
struct LoopNearestIndex;
LoopNearestIndex* NewLoopNearestIndex(const KernelLoop* loop);
void FreeLoopNearestIndex(LoopNearestIndex* index);
const KernelLoop* LoopNearestIndexLoop(const LoopNearestIndex* index);
bool NearestPointOnLoopIndexed(const LoopNearestIndex* index, const Point2* p, KernelEdge** edge, CurveParam* param,
                               Point2* foot);
/// Whether an end point of an edge of the indexed loop lies nearer p than r
/// (a cheap sufficient test for the loop coming that near).
bool LoopIndexHasEndWithin(const LoopNearestIndex* index, const Point2* p, double r);
/// The places of the indexed edges (their order along the loop, edges
/// without a curve left out) whose boxes lie nearer p than r, in loop order;
/// LoopIndexEdge gives the edge at a place.
void LoopIndexEdgesNear(const LoopNearestIndex* index, const Point2* p, double r, std::vector<int32_t>* places);
KernelEdge* LoopIndexEdge(const LoopNearestIndex* index, int32_t place);
KernelEdge* NearestPointOnProfile(const KernelProfile* profile, const Point2* p, uint8_t include_ends, CurveParam* param,
                                  Point2* foot);
/// 2 on a boundary, 0 odd crossings, 1 even, 3 undecided.
int ProfileCrossingParity(const KernelProfile* profile, const Point2* p);
int LoopCrossingParity(const KernelLoop* loop, const Point2* p);
/// 0 left, 1 right, 2 on, 3 undecided, by the loop's orientation.
int ClassifyPointAgainstClosedLoop(const KernelLoop* loop, const Point2* p);
/// Point classification: 0 inside, 1 outside, 2 on the boundary, 3
/// undecided. A loop's inside follows its orientation (a clockwise loop
/// stands for everything outside its curve); a profile's is the parity of
/// the crossings with all its loops. An open loop, or one of no area, is
/// read as a clockwise one: an odd count of crossings gives 1.
inline int PointInLoop(const KernelLoop* loop, const Point2* p) {
  const int r = LoopCrossingParity(loop, p);
  if (r > 1) return r;
  return LoopOrientation(loop) == 0 ? r : 1 - r;
}
inline int PointInProfile(const KernelProfile* profile, const Point2* p) { return ProfileCrossingParity(profile, p); }
/// 1 for an empty list; else the first profile's 0 or 2; else 1.
int PointInProfiles(const KernelList* profiles, const Point2* p);

/// The node holding the edge in its loop's edge list, or null.
ListNode* FindEdgeNode(const KernelEdge* e);
/// The node of e from a live ScopedEdgeIndex; null when no scope holds it.
ListNode* IndexedEdgeNode(const KernelEdge* e);
/// While alive, FindEdgeNode (and so PrevEdge, NextEdge and the stretch
/// copies) answers from a table over the edges of the loops instead of
/// walking the loop, for work that does not add, remove or reorder edges of
/// these loops meanwhile. Scopes nest.
class ScopedEdgeIndex {
 public:
  explicit ScopedEdgeIndex(const KernelList* loops);
  ~ScopedEdgeIndex();
  ScopedEdgeIndex(const ScopedEdgeIndex&) = delete;
  ScopedEdgeIndex& operator=(const ScopedEdgeIndex&) = delete;

 private:
  void* previous_;
  void* table_;
};

// Marks on loops.
ListNode* InsertMarkInOrder(KernelLoop* loop, CrossMark* mark);
/// The place InsertMarkInOrder gives a mark when the loop's marks are
/// marks[0, count) in order: the index of the mark it goes before, count
/// when it goes after them all.
size_t MarkPlaceInOrder(const KernelLoop* loop, const CrossMark* mark, const CrossMark* const* marks, size_t count);
void DropLoopMarks(KernelLoop* loop);
void RemoveMarkPair(CrossMark* mark);
CrossMark* NextMarkAlongLoop(const CrossMark* mark);

// Distances.
/// Null table: out = d, null.
DistanceEntry* LookupEdgeDistance(const OffsetTable* table, const void* edge, double d, double* out);
DistanceEntry* LookupDistance(const KernelList* entries, const void* key, double d, double* out);
ListNode* RecordDistance(void* key, const Point2* point, double distance, KernelList* entries);
void FreeDistanceEntry(void* entry);
/// Corner offsets as tangent-polygon lines by the table's corner mode.
int ExpandCornerOffset(const KernelCurve* c, const OffsetTable* table, int status, KernelList* curves);

}  // namespace kernel
