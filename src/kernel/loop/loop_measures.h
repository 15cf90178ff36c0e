// Lengths of edges and loop stretches, the sharpest turn of a loop, and the
// search for a place where one loop comes near another.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Length of the edge, or of its stretch from `from` to `to` in the running
/// sense (null: the edge's start or end).
double EdgeLength(const KernelEdge* e, const CurveParam* from, const CurveParam* to);
/// Sum of the edge lengths from (from_edge, from) to (to_edge, to) in loop
/// order, without wrapping; null edges mean the loop's start or end.
double LoopStretchLength(const KernelLoop* loop, const KernelEdge* from_edge, const CurveParam* from,
                         const KernelEdge* to_edge, const CurveParam* to);
/// The smallest counter-clockwise angle from an edge's end tangent to the
/// next edge's start tangent (the closing junction of a closed loop
/// included); 2 pi when there is none. The out edge is the one before the
/// smallest angle (the closing junction does not set it).
double MinTurnAngle(const KernelLoop* loop, KernelEdge** edge);
double MinTurnAngleOfLoops(const KernelList* loops, KernelEdge** edge);

struct NearLink {
  Point2 inner_point;
  Point2 outer_point;
  KernelEdge* inner_edge;
  CurveParam inner_param;
  KernelEdge* outer_edge;
  CurveParam outer_param;
};

/// Samples the edge every fraction of its range (with include_ends from its
/// start up to its end, otherwise from one step in to one step short of the
/// end); the first sample whose nearest point on the other loop lies within
/// the distance wins.
bool FindNearPointOnEdge(KernelEdge* e, const KernelLoop* other, double distance, uint8_t include_ends,
                         double fraction, NearLink* out);
/// Fractions 0.5, then times 0.33 while at least 0.01, each over all edges of
/// the inner loop: the first sample within the distance of the outer loop.
bool FindNearLink(const KernelLoop* inner, const KernelLoop* outer, double distance, uint8_t include_ends,
                  NearLink* out);

}  // namespace kernel
