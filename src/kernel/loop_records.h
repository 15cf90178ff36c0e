// Edges, loops and profiles (the records the loop operations work on), the
// offset table with its distance entries, and the small edge and loop
// operations that crossing, classification, assembly and offsetting use.
#pragma once

#include <cstdint>

#include "kernel/curve_records.h"
#include "kernel/kernel_list.h"
#include "kernel/point2.h"

namespace kernel {

struct KernelLoop;
struct CrossMark;

/// Edge flag bits.
inline constexpr uint32_t kEdgeOpenStart = 1;
inline constexpr uint32_t kEdgeOpenEnd = 2;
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
  double extra[2];
};

/// An ordered chain of edges; owns its edges and its marks.
struct KernelLoop {
  int32_t owner;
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
KernelLoop* NewLoop(int32_t owner, KernelList* edges);
/// Frees the edges, the marks and the record.
void FreeLoop(KernelLoop* loop);
void FreeLoopData(void* loop);
int32_t LoopLiveCount();
/// A profile over the list (taken).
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
CurveParam EdgeStartParam(const KernelEdge* e);
CurveParam EdgeEndParam(const KernelEdge* e);
bool EdgeStartPoint(const KernelEdge* e, Point2* out);
bool EdgeEndPoint(const KernelEdge* e, Point2* out);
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
KernelEdge* LoopFirstEdge(const KernelLoop* loop);
KernelEdge* LoopLastEdge(const KernelLoop* loop);
/// Neighbours in the loop (cyclic for a closed loop); null at an open end.
KernelEdge* PrevEdge(const KernelEdge* e);
KernelEdge* NextEdge(const KernelEdge* e);
KernelEdge* FirstEdgeWithout(const KernelLoop* loop, uint32_t mask);
KernelEdge* LastEdgeWithout(const KernelLoop* loop, uint32_t mask);
void UpdateLoopBox(KernelLoop* loop);
ListNode* AddEdgeToLoop(KernelLoop* loop, KernelEdge* e, uint8_t at_front);
/// Moves a run of edges chaining end to start (within max(tolerance,
/// coarse)) from edges to out; true when edges became empty.
bool TakeEdgeRun(KernelList* edges, double tolerance, KernelList* out);
/// Joins an open loop whose ends lie within distance; the closed flag.
bool CloseLoopWithin(KernelLoop* loop, double distance);
/// Appends trimmed copies of A's loop from (a on A) to (b on B).
bool AppendStretchEdges(const KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b,
                        uint32_t mark_flags, KernelList* out);
/// Sum of the edges' swept areas about the box centre; positive
/// counter-clockwise.
double LoopSignedArea(const KernelLoop* loop);
/// 2 open or no area, 1 clockwise, 0 counter-clockwise.
int LoopOrientation(const KernelLoop* loop);
/// Nearest point of the loop; false when none.
bool NearestPointOnLoop(const KernelLoop* loop, const Point2* p, uint8_t flag, KernelEdge** edge, CurveParam* param,
                        Point2* foot);
/// A grid over a loop's edges for many nearest-point queries on a loop that
/// does not change meanwhile; answers as NearestPointOnLoop.
struct LoopNearestIndex;
LoopNearestIndex* NewLoopNearestIndex(const KernelLoop* loop);
void FreeLoopNearestIndex(LoopNearestIndex* index);
const KernelLoop* LoopNearestIndexLoop(const LoopNearestIndex* index);
bool NearestPointOnLoopIndexed(const LoopNearestIndex* index, const Point2* p, KernelEdge** edge, CurveParam* param,
                               Point2* foot);
KernelEdge* NearestPointOnProfile(const KernelProfile* profile, const Point2* p, uint8_t flag, CurveParam* param,
                                  Point2* foot);
/// 2 on a boundary, 0 odd crossings, 1 even, 3 undecided.
int ProfileCrossingParity(const KernelProfile* profile, const Point2* p);
int LoopCrossingParity(const KernelLoop* loop, const Point2* p);
/// 0 left, 1 right, 2 on, 3 undecided, by the loop's orientation.
int ClassifyPointAgainstClosedLoop(const KernelLoop* loop, const Point2* p);

// Marks on loops.
ListNode* InsertMarkInOrder(KernelLoop* loop, CrossMark* mark);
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
