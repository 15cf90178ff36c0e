// Crossing loops edge by edge: every meeting of two loops (or of two edges
// of one loop) becomes a classified CrossMark pair.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// End flags: 1 the first loop's last edge continues into the second loop's
/// first edge; 2 the first loop's first edge continues from the second
/// loop's last edge.
inline constexpr int kLoopsContinue = 1;
inline constexpr int kLoopsClose = 2;

/// Intersections turned into marks. B may be A (each unordered edge pair
/// once). The scratch list is emptied after each edge pair.
int CrossLoops(KernelLoop* a, KernelLoop* b, int end_flags, uint8_t generic, KernelList* scratch);
int CrossEdges(KernelEdge* ea, KernelEdge* eb, int end_flags, uint8_t generic, KernelList* scratch);
/// One record into a mark pair; returns the new overlap state.
uint8_t MarkIntersection(KernelEdge* ea, KernelEdge* eb, const CurveIntersection* r, int end_flags, uint8_t generic,
                         int* count, uint8_t state);
void AddOverlapMarks(KernelEdge* ea, KernelEdge* eb, const CurveIntersection* r1, const CurveIntersection* r2,
                     int* count);
void CrossProfiles(KernelProfile* a, KernelProfile* b);
void CrossLoopWithProfile(KernelLoop* loop, KernelProfile* profile, KernelList* scratch);
/// Every pair of loops of the list (each with itself too when include_self).
void CrossLoopList(KernelList* loops, uint8_t include_self, uint8_t closed_chain);
/// The same, leaving out every pair with a loop whose entry in `skip` (one
/// per loop, in list order; null for none) is set: those loops are crossed
/// with none, while the others keep the neighbours (continuation and
/// closing pair) they have in the list.
void CrossLoopListSkipping(KernelList* loops, uint8_t include_self, uint8_t closed_chain, const uint8_t* skip);

}  // namespace kernel
