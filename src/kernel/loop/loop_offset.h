// The first stages of offsetting a loop: edge copies (with caps for an open
// chain), corner classification and corner edges, new loops where corners
// or distances cut them, and the offset of every edge's curve.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Edge copies of the loop (caps added for an open loop); distances of the
/// table's entries recorded for the copies. Null on failure. The copies
/// borrow the loop's curves (`borrowed`): they are read, never changed, and
/// freed before the loop is.
KernelList* OffsetLoopEdges(KernelLoop* loop, double d, KernelList* table_entries, KernelList* distances);
bool AddOpenLoopCaps(double d, KernelList* table_entries, KernelList* distances, KernelList* edges);
bool AddCapsToChain(KernelLoop* chain);
/// The copies strung into new loops (taken); null on failure.
KernelList* LinkOffsetEdges(KernelLoop* loop, KernelList* copies, double d, KernelList* copy_distances,
                            KernelList* loop_distances);
uint8_t JoinCorner(KernelEdge* e, KernelEdge* f, ListNode* node, KernelList* edges, uint8_t split);
uint8_t ClassifyCorner(KernelEdge* e, KernelEdge* f, Point2* tin, Point2* tout);
bool EdgeCurvatureSign(const KernelEdge* e, const CurveParam* p, double* curvature, int* sign);
KernelEdge* NewCornerEdge(const KernelEdge* e, const KernelEdge* f, const Point2* tin, const Point2* tout);
/// The raw offset loops of a closed loop without distance overrides, made in
/// one walk over its edges: the same loops, edges and corner codes as
/// OffsetLoopEdges, LinkOffsetEdges and OffsetLoopCurves give, without the
/// edge copies and their lists in between (an edge whose offset fails cuts
/// its raw loop and those after it into runs, as there). Null when the loop
/// is open or has overrides, or memory runs out (the caller then takes the
/// stages one by one).
KernelList* OffsetClosedLoopDirect(KernelLoop* loop, double d, const OffsetTable* table);
/// Offsets every loop's edges (distance absolute); null on failure.
KernelList* OffsetLoopCurves(KernelList* loops, double d, const OffsetTable* table, KernelList* loop_distances);
bool OffsetEdgeList(KernelList* edges, double d, const OffsetTable* table, KernelList* out);
bool OffsetOneEdge(KernelEdge* e, double d, const OffsetTable* table, KernelList* out);
int OffsetCurveByTable(const KernelCurve* c, double d, const OffsetTable* table, KernelList* curves);

}  // namespace kernel
