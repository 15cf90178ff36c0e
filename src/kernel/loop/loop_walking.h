// Walking along loops by arc length, dividing edges and loop stretches into
// equal parts, and the extremes of a loop along an axis.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// 1 when the point at *remaining along the edge from `from` (running
/// sense, not beyond `to` or the edge's end) exists: the point and
/// parameter are written. Otherwise 0: *remaining is reduced by the rest of
/// the stretch and the parameter becomes its end.
int EdgeStepFrom(const KernelEdge* edge, const CurveParam* from, const CurveParam* to, double* remaining,
                 Point2* point, CurveParam* param);
/// The position the distance along the loop from `from` (forward for sense
/// 1, backward otherwise), not beyond `to`; false when the walk runs off the
/// loop's end (or start). It does not wrap round.
bool WalkLoop(const KernelLoop* loop, const EdgePosition* from, const EdgePosition* to, double distance, int sense,
              EdgePosition* out);
/// n points at equal arc-length spacing from `from` to `to` (null: the
/// edge's ends); all equal to the first when the stretch is no longer than
/// the base tolerance. False for n < 2.
bool DivideEdge(const KernelEdge* edge, int n, const CurveParam* from, const CurveParam* to, Point2* points,
                CurveParam* params);
/// The same over a stretch of a loop (null: the loop's start or end).
bool DivideLoopStretch(const KernelLoop* loop, int n, const EdgePosition* from, const EdgePosition* to,
                       Point2* points, EdgePosition* positions);

/// The largest (sense other than -1) or smallest (sense -1) coordinate the
/// edges reach along the axis, over the edges whose flags share a bit with
/// a non-zero mask; false when no edge qualified.
bool LoopExtreme(const KernelLoop* loop, int axis, int sense, uint32_t mask, double* value);
/// Among the loop's vertices (edge start points), the first with the
/// smallest and the first with the largest coordinate along the axis.
bool LoopAxisExtremes(const KernelLoop* loop, int axis, Point2* lowest, Point2* highest);

/// Where the sense of travel along the axis changes from one edge to the
/// next: the earlier edge, its end parameter and the earlier sense.
struct MonotoneBreak {
  KernelEdge* edge;
  CurveParam param;
  int32_t index;
  int32_t sense;
};
int MonotoneBreaks(const KernelLoop* loop, int axis, std::vector<MonotoneBreak>* out);

}  // namespace kernel
