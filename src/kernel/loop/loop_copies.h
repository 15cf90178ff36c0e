// Loop copies that come out already changed: restarted at a point or a
// position, opened at a bridge edge, with return lines after every edge, or
// with rounded corners. The source loop is never changed.
#pragma once

#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Edge flag of a bridge edge (a straight edge joining two boundaries).
inline constexpr uint32_t kEdgeBridge = 0x200;

/// A copy restarted at its point nearest the point (written to out), or a
/// plain copy without a point; null when the restart fails.
KernelLoop* CopyLoopStartingNear(const KernelLoop* loop, const Point2* point, Point2* out);
/// A copy restarted at the position (an edge of the source loop), or a
/// plain copy without a position; null when the restart fails.
KernelLoop* CopyLoopStartingAt(const KernelLoop* loop, const EdgePosition* position);
/// CopyLoopStartingAt with a position, else CopyLoopStartingNear.
KernelLoop* CopyLoopFrom(const KernelLoop* loop, const Point2* point, const EdgePosition* position);
/// A copy from the edge after the first bridge edge to the edge before it
/// (flags and origin as `CopyLoop` gives them); null without a bridge edge
/// or when the bridge is the only edge.
KernelLoop* CopyLoopOpenAtBridge(const KernelLoop* loop);
KernelLoop* CopyLoopWithReturnLines(const KernelLoop* loop);
/// Null when some corner cannot take the radius.
KernelLoop* CopyLoopRounded(const KernelLoop* loop, double radius);

}  // namespace kernel
