// Loop orientation and area, turning loops round, and orienting them on
// request.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Signed area swept by the edge's curve about ref, negated for direction -1.
double EdgeAreaTerm(const KernelEdge* e, const Point2* ref);
/// Sum of the loops' signed areas (an outer loop less its clockwise islands).
double LoopListArea(const KernelList* loops);
/// Turns the loop round in place: edge order, directions, and corner codes
/// and data moved to the edge that ends at the same junction afterwards
/// (left and right turns exchanged); the mark list is reversed too. The
/// curves are not touched. Returns the mark list.
KernelList* ReversePathChain(KernelLoop* loop);
void ReverseLoops(KernelList* loops);
/// Reverses a closed loop whose orientation is not the wanted one (a closed
/// loop of no area counts as clockwise); open loops stay.
void SetLoopOrientation(KernelLoop* loop, bool counter_clockwise);
/// An open loop whose end is strictly nearer to p than its start is reversed
/// (true); otherwise false.
bool OrientOpenLoopToward(KernelLoop* loop, const Point2* p);

}  // namespace kernel
