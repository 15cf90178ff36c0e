// Raw offset loops joined at the right corners of their source where the
// cut-off ends of the two offsets are provably off the offset.
#pragma once

#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Joins neighbouring raw loops of a right (positive) offset at distance d
/// (list in source order, as OffsetClosedLoopDirect gives them) where the
/// first ends at a right corner of its source and the next starts on the
/// edge after it: the last curve of the one and the first of the other are
/// trimmed at their one crossing and the other's edges move to the end of
/// the one (the other is freed). The rule, which makes the result that of
/// the trimming without the join: the two offset curves (lines or arcs of
/// less than a half turn, as their source edges) cross once, inside both
/// ranges; every point of the tail cut off the first but the crossing lies
/// in the band the second's source edge sweeps with its normals out to d
/// on both sides (a strip along a line, a ring sector along an arc), which
/// is nearer the source than d, and the head cut off the second likewise
/// in the band of the first's source edge, with a margin of a hundred
/// coarse tolerances at their far ends and inner extremes. Nearer than d,
/// the cut-off parts hold no point of the offset, and a raw loop crossing
/// them is off the offset on both sides there; where the two offsets cross
/// the trimming would have cut both and joined the kept stretches. Returns
/// the number of joins.
int JoinRawLoopsAtRightCorners(KernelList* loops, double d);

}  // namespace kernel
