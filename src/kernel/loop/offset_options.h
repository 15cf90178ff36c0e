// Offset options: the per-loop or per-edge distance overrides of an offset
// and its corner mode, made, filled and kept in step with the loop they
// name; and repeated offsets of one loop.
#pragma once

#include "kernel/base/affine_transform.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Empty overrides, corner mode 0; null when memory runs out.
OffsetTable* NewOffsetOptions();
/// Sets the corner mode (creating the options for null); null when memory
/// runs out.
OffsetTable* SetOffsetCornerMode(OffsetTable* options, uint8_t mode);
/// Frees the overrides and the options; nothing for null.
void FreeOffsetOptions(OffsetTable* options);
/// A new override: key a loop or edge (or null, the override then names the
/// edge nearest its point), the point (null: none), the distance.
DistanceEntry* NewOffsetOverride(void* key, const Point2* point, double distance);
/// Appends a new override; null (nothing added) for a null list.
ListNode* AddOffsetOverride(void* key, const Point2* point, double distance, KernelList* list);
/// The same, creating the list when *list holds null.
ListNode* AddOffsetOverrideTo(void* key, const Point2* point, double distance, KernelList** list);
/// Every override without key gets the edge of the loop's nearest point
/// (edge ends included) when |dx| + |dy| to it is at most the tolerance.
void ResolveOverridePoints(const KernelLoop* loop, KernelList* list, double tolerance);
/// Every override keyed by an edge of the loop gets that edge's middle
/// point (a key alone cannot tell an edge from a loop, so the loop says
/// which keys are edges).
void RefreshOverridePoints(KernelList* list, const KernelLoop* loop);
/// Every override's point mapped by the matrix.
void TransformOverridePoints(KernelList* list, const AffineTransform* m);

/// out[0] a copy of the loop, out[i] the offset of out[i - 1] (count + 1
/// entries, unused ones null): a single result as it is; of several, the one
/// whose start and end lie |distance| from the previous start and end,
/// perpendicular to its tangents there. Returns count when all were made, i
/// when offset i gave nothing, -i when no result matched.
int OffsetLoopRepeatedly(KernelLoop* loop, double distance, int count, const OffsetTable* options, KernelLoop** out);
/// out[0] a list with a copy of the loop, out[i] the offsets of the loops
/// of out[i - 1] (OffsetLoops); the number of levels made after the first.
int OffsetLoopListRepeatedly(KernelLoop* loop, double distance, int count, const OffsetTable* options,
                             KernelList** out);

}  // namespace kernel
