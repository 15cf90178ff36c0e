// Row crossings: a family of parallel rows a spacing apart laid across a
// loop (or profile), and for every row the pairs of boundary crossings
// between which it runs inside. The zigzag pass walks these row by row.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Crossings in row order, two per row segment inside; owns its arrays, not
/// the edges.
struct CrossingSet {
  int32_t count;
  Point2* points;
  CurveParam* params;
  KernelEdge** edges;
};

CrossingSet* NewCrossingSet(int32_t count);
void FreeCrossingSet(CrossingSet* set);
/// Reverses the three arrays together.
void ReverseCrossingSet(CrossingSet* set);

/// Rows along the angle, `spacing` apart, one through the origin (null: the
/// centre of the loop's box), from one at or beyond one side of the box to
/// one at or beyond the other; crossings of a row sorted along it, repeated
/// points made one, and paired by the side of the midpoints between them.
/// Null when memory runs out, an edge cannot be crossed with the rows, or
/// the spacing is not a positive number or would lay more than ten million
/// rows.
CrossingSet* LoopRowCrossings(const KernelLoop* loop, const Point2* origin, double spacing, double angle);
/// The same over every loop of the profile, the sides taken against the
/// profile.
CrossingSet* ProfileRowCrossings(const KernelProfile* profile, const Point2* origin, double spacing, double angle);

}  // namespace kernel
