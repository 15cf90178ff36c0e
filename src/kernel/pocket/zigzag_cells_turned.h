// The first pass of the zigzag cells on a profile turned half round: the
// cells a sweep running the other way would give, left in the turned place.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The profile turned by 180 degrees about the centre of its outer loop's
/// box, then cut once along the +x rays of its events (edges whose flags
/// share a bit with `mask`, all for 0), as the first pass of ZigzagCells
/// does; the cells, still turned, are appended to `out` (a new list when
/// null). Null when the profile has no outer loop or the pass fails; the
/// profile is not changed.
KernelList* ZigzagCellsTurned(const KernelProfile* profile, uint32_t mask, KernelList* out);

}  // namespace kernel
