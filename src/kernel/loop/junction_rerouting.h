// Healing two boundaries by rerouting: a junction of one boundary lying a
// hair's breadth off the other is moved onto its vertex, or the corner it
// makes is cut back to where its two edges cross the other boundary and
// joined along that boundary.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The junction of before and after (after's start) moved onto the first
/// vertex of the loops (an edge's start) closer than the tolerance, when the
/// junction lies farther than the tolerance from before's start and after's
/// end. True when it moved.
bool SnapJunctionToVertex(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance);
/// SnapJunctionToVertex for every junction of a's loops against b's loops.
void SnapProfileJunctionsToVertices(KernelList* a, const KernelList* b, double tolerance);
/// New edges for the junction's two edges rerouted along edge c (f the
/// junction's foot on c): each edge crossing c inside both curves is cut at
/// its crossing, the stretch of c between the crossings (or between one
/// crossing and the foot, the other edge moved to the foot; when that edge
/// then crosses c further on, it is cut there and a further stretch of c
/// runs from the foot to that crossing) joins them; a
/// cut-back remainder no longer than the tolerance is dropped and the
/// stretch extended to its far end. The edges go to out in order; false
/// (out untouched) when neither edge crosses c.
bool RerouteJunction(const KernelEdge* before, const KernelEdge* after, const KernelEdge* c, const CurveParam* f,
                     double tolerance, KernelList* out);
/// Tries RerouteJunction against every edge of the loops whose foot of the
/// junction lies inside its curve, closer than the tolerance; when that
/// fails the junction is moved to the foot and tried once more. True on the
/// first success.
bool SnapJunctionToCurves(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance,
                          KernelList* out);
/// Every junction of a's loops through SnapJunctionToCurves against b's
/// loops; a success replaces the junction's two edges by the new ones. True
/// when anything changed.
bool HealProfileJunctions(KernelList* a, const KernelList* b, double tolerance);
/// With 100 x base tolerance: vertices, then rerouted junctions, repeated
/// until nothing changes (at most one round per edge of a, and a few more).
void HealProfiles(KernelList** a, KernelList** b);

}  // namespace kernel
