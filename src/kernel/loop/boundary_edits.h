// Edits that need the boundary hits: a curve trimmed where it crosses a
// loop, a point well inside a loop or profile, and horizontal lines of a
// loop merged.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Of the crossings of the curve with the loop's edges strictly inside the
/// curve's range (beyond the base tolerance from both ends), the largest
/// parameter becomes the curve's start (TrimCurveStartAtLoop) or the
/// smallest its end (TrimCurveEndAtLoop). True when the curve changed.
bool TrimCurveStartAtLoop(KernelCurve* curve, const KernelLoop* loop);
bool TrimCurveEndAtLoop(KernelCurve* curve, const KernelLoop* loop);
/// A ray from the middle of the last edge of positive length along its
/// left-hand normal: the point halfway to the first crossing, or the middle
/// of a later pair of crossings (second and third, fourth and fifth, ...)
/// lying farther apart. True when a crossing was found; the point is the
/// edge's middle otherwise.
bool InteriorPointOfLoop(const KernelLoop* loop, Point2* point);
/// The same against the whole profile, from the outer loop's edges in turn
/// until a ray finds a crossing.
bool InteriorPointOfProfile(const KernelProfile* profile, Point2* point);
/// Two consecutive lines (in list order) whose ends and middles lie at one
/// y (coarse tolerance) become one line edge of direction 1 with both
/// flags, until no pair is left. True when anything was merged.
bool MergeHorizontalLines(KernelLoop* loop);

}  // namespace kernel
