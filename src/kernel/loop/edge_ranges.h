// Edges and loops cut to a parameter range: an edge's range set in its own
// running sense, copies of a stretch of an edge (split at a circle's seam
// where the stretch passes it), and a loop trimmed at both ends.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Sets the edge's start and end parameters in its running sense (for
/// direction -1 the edge's start is the curve's end parameter); null keeps
/// that end. False (nothing changed) when the range would be reversed.
bool SetEdgeRange(KernelEdge* edge, const CurveParam* from, const CurveParam* to);
/// A copy of the edge over the range; null when the range is no longer
/// than the base tolerance.
KernelEdge* CopyEdgeRange(const KernelEdge* edge, const CurveParam* from, const CurveParam* to);
/// Sets the edge's range and returns the edge; for an arc whose range
/// passes the seam of its circle (from after the curve's end and to before
/// its start) the edge takes 0..to and a new edge from..2 is returned.
KernelEdge* CopyEdgeRangeWrap(KernelEdge* edge, const CurveParam* from, const CurveParam* to);
/// Frees the edges before first and after last and cuts first to start at
/// from and last to end at to (defaults: the loop's ends); an end edge left
/// no longer than the base tolerance is removed. The new closed flag.
bool TrimLoopEnds(KernelLoop* loop, KernelEdge* first, const CurveParam* from, KernelEdge* last,
                  const CurveParam* to);

}  // namespace kernel
