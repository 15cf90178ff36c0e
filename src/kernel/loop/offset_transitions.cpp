#include "kernel/loop/offset_transitions.h"

#include <cmath>

#include "kernel/curve/curve_list_convert.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// A new edge of direction 1 over the curve at the loop's end or front.
bool AddCurveEdge(KernelLoop* loop, KernelCurve* c, bool at_front) {
  KernelEdge* e = c ? NewEdge(nullptr, c, 1) : nullptr;
  if (!e) {
    if (c) FreeCurve(c);
    return false;
  }
  if (!AddEdgeToLoop(loop, e, at_front ? 1 : 0)) {
    FreeEdge(e);
    return false;
  }
  return true;
}

bool AddLineEdge(KernelLoop* loop, const Point2* p, const Point2* q, bool at_front) {
  return AddCurveEdge(loop, NewLineCurve(p, q), at_front);
}

// The source vertex the end of a and the start of b were offset from: the
// end of the source edge a's last edge stems from, which must be where the
// source edge of b's first edge starts.
bool SharedSourceVertex(const KernelLoop* a, const KernelLoop* b, Point2* v) {
  const KernelEdge* ea = LoopLastEdge(a);
  const KernelEdge* eb = LoopFirstEdge(b);
  if (!ea || !eb || !ea->source || !eb->source || ea->source == eb->source) return false;
  Point2 w;
  return EdgeEndPoint(ea->source, v) && EdgeStartPoint(eb->source, &w) && Point2Equal(v, &w);
}

}  // namespace

int StepBetweenOffsets(KernelLoop* a, KernelLoop* b) {
  if (!a || !b || ListCount(a->edges) == 0 || ListCount(b->edges) == 0) return 0;
  Point2 P, Q, TA, TB, V;
  if (!EdgeEndPointTangent(LoopLastEdge(a), &P, &TA) || !EdgeStartPoint(LoopFirstEdge(b), &Q) ||
      !EdgeStartTangent(LoopFirstEdge(b), &TB))
    return 0;
  if (Point2Equal(&P, &Q) || !VectorNormalize(&TA, &TA) || !VectorNormalize(&TB, &TB)) return 0;
  // The stretches run on in one direction: no corner between them.
  if (std::fabs(TA.x * TB.y - TA.y * TB.x) > BaseTolerance() || TA.x * TB.x + TA.y * TB.y <= 0) return 0;
  if (!SharedSourceVertex(a, b, &V)) return 0;
  // Both ends lie on the vertex's normal, at their stretches' distances.
  const double tc = CoarseTolerance();
  const double along_p = (P.x - V.x) * TA.x + (P.y - V.y) * TA.y;
  const double along_q = (Q.x - V.x) * TA.x + (Q.y - V.y) * TA.y;
  if (std::fabs(along_p) > tc || std::fabs(along_q) > tc) return 0;
  if (!AddLineEdge(a, &P, &Q, false)) return 0;
  UpdateLoopBox(a);
  return 1;
}

bool AppendArcOrCornerLines(KernelLoop* loop, KernelCurve* arc, uint8_t corner_mode) {
  if (!loop || !arc) {
    if (arc) FreeCurve(arc);
    return false;
  }
  if (corner_mode == 0) return AddCurveEdge(loop, arc, false);
  Point2 pts[4];
  const int n = ArcCornerPoints(arc, corner_mode == 1 ? 3 : 4, pts);
  if (n < 2) return AddCurveEdge(loop, arc, false);
  FreeCurve(arc);
  bool ok = true;
  for (int i = 0; i + 1 < n; ++i) ok = AddLineEdge(loop, &pts[i], &pts[i + 1], false) && ok;
  return ok;
}

int TransitionBetweenOffsets(KernelLoop* a, KernelLoop* b, double da, double db, const OffsetTable* options) {
  if (!a || !b || ListCount(a->edges) == 0 || ListCount(b->edges) == 0) return 0;
  const double tc = CoarseTolerance(), tb = BaseTolerance();
  if (std::fabs(da - db) <= tc) return 0;
  Point2 P, Q, TA, TB;
  if (!EdgeEndPointTangent(LoopLastEdge(a), &P, &TA) || !EdgeStartPoint(LoopFirstEdge(b), &Q) ||
      !EdgeStartTangent(LoopFirstEdge(b), &TB))
    return 0;
  if (Point2Equal(&P, &Q)) return 0;
  if (!VectorNormalize(&TA, &TA) || !VectorNormalize(&TB, &TB)) return 0;
  const double m = std::fmin(da, db);
  const double c = TA.x * TB.y - TA.y * TB.x;
  const double k = TA.x * TB.x + TA.y * TB.y;
  // Ends that run on in one direction have no corner to round: the offset
  // steps across from one distance to the other.
  if (std::fabs(c) <= tb) return k > 0 ? StepBetweenOffsets(a, b) : 0;
  const double s = ((m - da) * k + (db - m)) / c;
  const double u = -((m - da) + (m - db) * k) / c;
  if (s < -tb || u < -tb) return 0;
  const Point2 A1{P.x + s * TA.x, P.y + s * TA.y};
  const Point2 B1{Q.x - u * TB.x, Q.y - u * TB.y};
  KernelCurve* arc = std::fabs(da) < std::fabs(db) ? NewArcCurveFromTangent(&A1, &TA, &B1)
                                                   : NewArcCurveToTangent(&A1, &B1, &TB);
  if (!arc) return 0;
  if (s > tb && !AddLineEdge(a, &P, &A1, false)) {
    FreeCurve(arc);
    return 0;
  }
  AppendArcOrCornerLines(a, arc, options ? options->corner_mode : 0);
  if (u > tb) AddLineEdge(b, &B1, &Q, true);
  UpdateLoopBox(a);
  UpdateLoopBox(b);
  return 1;
}

namespace {

// Stretches that meet end to start are joined, in list order and from the
// last to the first; a single stretch of a closed source that now ends
// where it starts is closed.
void JoinMeetingPieces(KernelList* pieces, bool closed) {
  ListNode* n = ListFirst(pieces);
  while (n && ListCount(pieces) > 1) {
    ListNode* next = n->next ? n->next : (closed ? ListFirst(pieces) : nullptr);
    if (!next || next == n) break;
    KernelLoop* a = LoopOf(n);
    KernelLoop* b = LoopOf(next);
    Point2 e, s;
    if (LoopEndPoint(a, &e) && LoopStartPoint(b, &s) && Point2Equal(&e, &s) && !a->closed) {
      JoinLoops(a, b);
      FreeLoop(b);
      const bool wrapped = next == ListFirst(pieces);
      ListRemoveNode(pieces, next);
      if (wrapped) {
        // a now leads; keep it first so that the order stays the loop's.
        ListNode* an = ListFind(pieces, a);
        if (an) ListRotateTo(pieces, an);
        n = ListFirst(pieces);
      }
      continue;
    }
    n = n->next;
  }
  if (closed && ListCount(pieces) == 1) LoopIsClosed(LoopOf(ListFirst(pieces)));
}

}  // namespace

bool JoinOffsetPieces(KernelList* pieces, bool closed, double distance, const OffsetTable* options,
                      const KernelList* piece_distances) {
  if (!pieces) return false;
  const int count = ListCount(pieces);
  if (count == 0) return true;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) {
    ListNode* next = n->next ? n->next : (closed && count >= 2 ? ListFirst(pieces) : nullptr);
    if (!next) break;
    double da = distance, db = distance;
    LookupDistance(piece_distances, n->data, distance, &da);
    LookupDistance(piece_distances, next->data, distance, &db);
    TransitionBetweenOffsets(LoopOf(n), LoopOf(next), da, db, options);
  }
  // A single stretch of a closed source may step from its end to its start.
  if (closed && count == 1) StepBetweenOffsets(LoopOf(ListFirst(pieces)), LoopOf(ListFirst(pieces)));
  JoinMeetingPieces(pieces, closed);
  return true;
}

bool JoinOffsetSteps(KernelList* pieces, bool closed) {
  if (!pieces) return false;
  const int count = ListCount(pieces);
  if (count == 0) return true;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) {
    ListNode* next = n->next ? n->next : (closed ? ListFirst(pieces) : nullptr);
    if (next) StepBetweenOffsets(LoopOf(n), LoopOf(next));
  }
  JoinMeetingPieces(pieces, closed);
  return true;
}

}  // namespace kernel
