// Profiles from loose curves: closed loops chained from curves nested by
// containment into profiles (an outer loop counter-clockwise, the loops
// directly inside it clockwise as its islands, loops inside islands
// starting profiles of their own), a builder of exactly one profile, and
// builders from two curve sets that keep on every edge a mark of its set.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The largest x the loop's edges reach; false for a loop without edges.
bool LoopMaxX(const KernelLoop* loop, double* out);

/// One profile: the loop reaching farthest right is the outer loop; loops
/// not inside it give their curves back to the list. Null when no loop.
KernelProfile* ProfileFromCurves(KernelList* curves, KernelCurve* first, double tolerance);
/// Every closed loop nested into profiles appended to out (a new list when
/// null); the curves of open loops go back to the curve list. Null when no
/// loop could be formed.
KernelList* ProfilesFromCurves(KernelList* curves, KernelCurve* first, double tolerance, KernelList* out);
/// The first loop reaching strictly farthest right is made counter-clockwise
/// and moved to the front; every other closed loop is made clockwise.
void SelectOuterLoop(KernelList* loops);
/// NestLoopsWith(loops, out, 0).
KernelList* NestLoops(KernelList* loops, KernelList* out);
/// Takes the closed loops out of the list into profiles appended to out
/// (created when null). Mode 0: each profile gets the loops directly
/// inside its outer loop as islands; mode 1: every clockwise loop inside
/// it, however deep, and a clockwise outer loop gives no profile (it is
/// freed). Open loops stay in the list.
KernelList* NestLoopsWith(KernelList* loops, KernelList* out, int mode);
/// True when the loop's start point lies inside none of the other closed
/// loops of the list.
bool IsOutsideOtherLoops(const KernelList* loops, const KernelLoop* loop);

/// Edges of both curve sets (first set first), each marked with its set's
/// bits, chained into loops and nested into profiles appended to out; the
/// curves of unused edges go back to the list whose bits they carry. Null
/// when memory runs out or no loop is formed.
KernelList* ProfilesFromTwoCurveSets(KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                                     uint32_t second_bits, double tolerance, KernelList* out);
/// The same without nesting: the loops counter-clockwise, appended to out
/// or returned as a new list.
KernelList* LoopsFromTwoCurveSets(KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                                  uint32_t second_bits, double tolerance, KernelList* out);
/// Curves of the edges back to the list whose bits they carry (first set
/// first); curves with neither are freed. The edges are freed, the list
/// emptied.
void ReturnCurvesByFlag(KernelList* edges, KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                        uint32_t second_bits);
/// Copies of the edges without flag 2 chained into *a (flags 1), those with
/// it into *b (flags 2); null for an empty set.
void SplitLoopByMark2(const KernelLoop* loop, KernelLoop** a, KernelLoop** b);

}  // namespace kernel
