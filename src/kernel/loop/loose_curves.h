// Loops from loose curves: curves (or flagged edges) chained end to end into
// loops, the nearest end attached first and reversed where it points the
// wrong way; small gaps between consecutive edges closed by moving curve
// ends together; an open loop closed by trimming its end edges to their
// crossing.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Loop flag: the loop's gaps were joined already.
inline constexpr uint32_t kLoopGapsJoined = 0x2000;

/// Join codes: which end of a candidate meets which end of the loop.
inline constexpr int kJoinStartToEnd = 10;    // appended as it runs
inline constexpr int kJoinEndToEnd = 11;      // appended reversed
inline constexpr int kJoinStartToStart = 0;   // put in front reversed
inline constexpr int kJoinEndToStart = 1;     // put in front as it runs
inline constexpr int kJoinUndecided = -1;

/// JoinFactor x coarse tolerance is the distance gaps are closed within
/// (100 at start-up).
double GetJoinFactor();
void SetJoinFactor(double factor);

// Curves to loops. The curve list is consumed: attached curves leave it.
/// Closed loops first, then (give_back 0) the open ones; with give_back 1
/// the open loops' curves go back to the list. Null when memory runs out.
KernelList* LoopsFromCurves(void* owner, KernelList* curves, KernelCurve* first, uint8_t give_back, double tolerance);
/// One loop of at least one edge chained from the list, its gaps joined.
KernelLoop* LoopFromCurves(void* owner, KernelList* curves, KernelCurve* first, double tolerance);
bool ChainCurvesIntoLoop(KernelLoop* loop, KernelList* curves, KernelCurve* first, double tolerance);
/// The node of the curve whose end lies nearest one of the loop's ends, with
/// that distance and its join code; null for an empty list.
ListNode* NearestCurveToLoopEnds(const KernelList* curves, const Point2* loop_start, const Point2* loop_end,
                                 Point2* curve_start, Point2* curve_end, double* distance, int* code);
KernelEdge* LoopAttachCurve(KernelLoop* loop, KernelCurve* curve, Point2* loop_start, Point2* loop_end,
                            const Point2* curve_start, const Point2* curve_end, int code, double tolerance);
KernelEdge* LoopAttachNewEdge(KernelLoop* loop, KernelCurve* curve, int32_t direction, uint8_t corner,
                              uint8_t at_end);
KernelEdge* LoopAddCurve(KernelLoop* loop, KernelCurve* curve, double tolerance);
void LoopInsertEdgeAt(KernelLoop* loop, ListNode* node, KernelEdge* edge, uint8_t before);
/// Moves every edge's curve to the end of the list; frees edges and loop.
void LoopGiveBackCurves(KernelLoop* loop, KernelList* curves);
void ProfileGiveBackCurves(KernelProfile* profile, KernelList* curves);
/// A loop of the polyline's segments (the polyline itself is not taken).
KernelLoop* LoopFromPolyline(void* owner, const KernelCurve* polyline);

// Edges to loops; edges keep their flag marks.
/// Every curve of the (normalised) list becomes an edge with the bits;
/// the curves leave the list. Null when memory runs out.
KernelList* EdgesFromCurves(KernelList* curves, uint32_t bits, KernelList* out);
/// Closed loops; the edges of open loops go back to the edge list.
KernelList* LoopsFromEdges(void* owner, KernelList* edges, double tolerance);
KernelLoop* LoopFromEdges(void* owner, KernelList* edges, double tolerance);
bool ChainEdgesIntoLoop(KernelLoop* loop, KernelList* edges, double tolerance);
ListNode* NearestEdgeToLoopEnds(const KernelList* edges, const Point2* loop_start, const Point2* loop_end,
                                Point2* edge_start, Point2* edge_end, double* distance, int* code);
KernelEdge* LoopAttachEdge(KernelLoop* loop, KernelEdge* edge, Point2* loop_start, Point2* loop_end,
                           const Point2* edge_start, const Point2* edge_end, int code, double tolerance);
void LoopPutEdge(KernelLoop* loop, KernelEdge* edge, uint8_t keep_direction, uint8_t at_end);
/// Rotates a list whose last and first edge share a flag bit so that it
/// begins where the flags change.
void RotateToFlagChange(KernelList* edges);

// Edge lists.
/// Chains the edges into out end to end; 1 when all were used, 0 when the
/// nearest remaining one lies farther than the tolerance.
int ChainEdges(KernelList* edges, double tolerance, KernelList* out);
/// Edges of the curves chained and joined; curves that could not be chained
/// go back to the curve list.
KernelList* ChainCurvesToEdges(KernelList* curves, double tolerance);
double JoinLoopGaps(KernelLoop* loop, double tolerance);
double MaxProfileGap(KernelProfile* profile, double tolerance);
double JoinEdgeListGaps(KernelList* edges, double tolerance);
void DropShortEdges(KernelList* edges, double length);
bool EdgeIsShort(KernelEdge* edge, double length);
void SetEdgeStartPoint(KernelEdge* edge, const Point2* p);
void SetEdgeEndPoint(KernelEdge* edge, const Point2* p);
bool CloseLoopByTrim(KernelLoop* loop, double tolerance);
bool TrimEndsAtCrossing(KernelEdge* last, KernelEdge* first, const Point2* loop_start, const Point2* loop_end,
                        double tolerance);

}  // namespace kernel
