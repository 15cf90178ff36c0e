// Ready-made loops and profiles (polygon, circle, rectangle), a run of
// smoothly joined edges merged into one curve, and a loop split at its
// extremes across a turned direction.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Lines from each point to the next and from the last back to the first,
/// chained at the coarse tolerance. Null for fewer than two points.
KernelLoop* PolygonLoop(const Point2* points, int count);
KernelProfile* PolygonProfile(const Point2* points, int count);
/// One full circle.
KernelLoop* CircleLoop(const Point2* centre, double radius);
KernelProfile* CircleProfile(const Point2* centre, double radius);
/// The polygon p0, p0 + (a cos, b sin), p1 + p3 - p0, p0 + (-a sin, b cos):
/// the unit square turned by the angle, then scaled by a along x and b
/// along y (the axis-parallel a x b rectangle at angle 0).
KernelLoop* RectangleLoop(const Point2* corner, double a, double b, double angle);
KernelProfile* RectangleProfile(const Point2* corner, double a, double b, double angle);
/// One curve for the run of edges from the node's edge (the first edge for
/// null) on over junctions whose tangents agree within the angle tolerance,
/// as long as both edges are lines, or arcs of one centre (coarse
/// tolerance): a line, a full circle when the run ends where it starts, or
/// an arc through the run's start, its first edge's middle and its end. A
/// first edge of another kind gives a copy of its curve. Null when the run
/// comes back round a closed loop to its first edge. Open loops do not wrap.
KernelCurve* MergeTangentRun(const KernelLoop* loop, const ListNode* start, double angle_tolerance);
/// Turns the loop by -angle about its box centre, splits the edges (with
/// the mask: those sharing a bit with it) at their extremes in y, and turns
/// it back. Returns the loop.
KernelLoop* SplitLoopAtExtremesRotated(KernelLoop* loop, double angle, uint32_t mask);

}  // namespace kernel
