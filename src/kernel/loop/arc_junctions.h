// Tangent arc junctions: where two arc edges of a loop meet tangentially,
// both arcs are rebuilt through a common junction point computed from their
// tangents, so that later offsets see one smooth join.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// For arcs a then b along the loop: both are made to run along their
/// curves (direction 1); where they meet tangentially within the base
/// tolerance, both are rebuilt through the common point until it moves by no
/// more than the base tolerance (at most kArcJunctionRounds rounds). Other
/// curve kinds are left alone. False when memory ran out.
bool SmoothArcJunction(KernelEdge* a, KernelEdge* b);
inline constexpr int kArcJunctionRounds = 64;
/// Every junction of the loop, the closing one of a closed loop included.
void LinkLoopArcJunctions(KernelLoop* loop);
void LinkProfileArcJunctions(KernelProfile* profile);
void LinkProfileEdges(KernelList* profiles);
/// True for a closed loop of circle and arc edges only; the last edge's
/// centre and radius.
bool LoopIsAllArcs(const KernelLoop* loop, Point2* centre, double* radius);

}  // namespace kernel
