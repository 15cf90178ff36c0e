// Record-level helpers of loops that the offset and pocket code does not
// call: moving a whole edge list onto a loop, and a two-level cursor over a
// list of lists with its reset.
#pragma once

#include <cstdint>

#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Moves every edge of `edges` to the end of the loop (the list ends empty,
/// not freed): each edge's owner becomes the loop and its curve box is added
/// to the loop's box (started from the first edge's curve box when the loop
/// had no edges); the closed flag is recomputed. False when the loop's edge
/// list cannot be made.
bool AppendLoopEdges(KernelLoop* loop, KernelList* edges);

/// The nearest point to `p` on the stretch of the loop from `from` to `to`
/// (in loop order, wrapping past the loop's end; from and to on one edge
/// with to before from is the whole loop round): the two end edges count
/// only beyond `from` and before `to`, on trimmed copies. The position
/// names the loop's own edge; edge ends count when `include_ends`. False
/// when the stretch gives no point (an edge not in the loop, no edges).
bool NearestPointOnStretch(const KernelLoop* loop, const EdgePosition* from, const EdgePosition* to, const Point2* p,
                           uint8_t include_ends, EdgePosition* position, Point2* foot);

/// The place of a NextNestedItem walk: the outer element and the element
/// within its inner list.
struct NestedCursor {
  int32_t outer = 0;
  int32_t inner = 0;
};
/// Sets both places to 0: the next NextNestedItem starts from the first.
void ClearPair(NestedCursor* cursor);
/// The data of the next element of the inner lists of `lists` (whose data
/// are lists), in order, moving on to the next outer element when an inner
/// list ends; null when both are exhausted.
void* NextNestedItem(const KernelList* lists, NestedCursor* cursor);

}  // namespace kernel
