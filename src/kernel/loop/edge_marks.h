// Marks of edges and loops: the boundary an edge came from (bit 1 outer
// boundary, bit 2 island), setting, clearing and finding flag bits, the
// origins of copies, and which of two loops lies inside the other.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Every edge of the profile gets bit 1 and loses bit 2 (other bits kept).
void MarkOuterBoundary(KernelProfile* profile);
/// Every edge gets bit 2 and loses bit 1.
void MarkIslandBoundary(KernelProfile* profile);

/// Or the mask into the flags of every edge reached; null lists accepted.
void SetEdgeFlagsInLoops(KernelList** loops, uint32_t mask);
void SetEdgeFlagsInLoopList(KernelList* loops, uint32_t mask);
void MarkLoopEdges(KernelLoop* loop, uint32_t mask);
void SetEdgeFlagsInEdges(KernelList* edges, uint32_t mask);
/// Every edge's flags become 0.
void ClearEdgeFlags(KernelList** loops);
void SetLoopFlags(KernelList** loops, uint32_t mask);
void ClearLoopFlags(KernelList** loops);
/// The first edge whose flags share a bit with the mask, or null.
KernelEdge* FirstEdgeMarked(const KernelLoop* loop, uint32_t mask);
KernelEdge* FindEdgeWithFlagsInLoops(KernelList** loops, uint32_t mask);

/// The profile's, its loops' and its edges' origins become null.
void ClearOrigins(KernelProfile* profile);
/// The first edge of the loop copied from the edge (copies name the first
/// source), else the edge's own origin (null when it has none).
KernelEdge* FindCopyOfEdge(const KernelEdge* edge, const KernelLoop* loop);
KernelEdge* FindCopyOfEdgeInLoopList(const KernelEdge* edge, const KernelList* loops);
KernelEdge* FindCopyOfEdgeInLoops(const KernelEdge* edge, KernelList** loops);
/// A list of loop lists.
KernelEdge* FindCopyOfEdgeInLoopLists(const KernelEdge* edge, const KernelList* lists);

/// a when a point of a lies inside b, else b when a point of b lies inside
/// a, else null.
const KernelLoop* InnerLoopOf(const KernelLoop* a, const KernelLoop* b);

}  // namespace kernel
