// Bringing a list of boundary curves into lines and arcs inside one segment
// (full circles split, polylines exploded), merging collinear lines, the
// tangent polygon of an arc and the slot outline around a curve.
#pragma once

#include <cstdint>

#include "kernel/curve/bulge_segment.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"

namespace kernel {

/// Full circles become two arcs, polylines their segments; 1 when anything
/// changed. The list owns the curves it holds.
uint8_t SplitCirclesAndPcurves(KernelList* curves);
uint8_t SplitFullCircles(KernelList* curves);
uint8_t ExplodePcurveCurves(KernelList* curves);
/// Merges consecutive nearly collinear line curves (one pass); the list.
KernelList* MergeCollinearLineCurves(KernelList* curves, double tolerance);
/// Tangent polygon of the arc's record segment: 3 or 4 points (3 raised to 4
/// for half a circle or more); 0 for a curve that is not an arc.
int ArcCornerPoints(const KernelCurve* c, int n, Point2 out[4]);
int SegmentCornerPoints(const BulgeSegment* s, int n, Point2 out[4]);
/// Offsets by d and -d and the two half-circle caps; when neither offset can
/// be made the caps are not written.
void CurveSlotOutline(const KernelCurve* c, double d, KernelCurve** o1, KernelCurve** o2, KernelCurve** c1,
                      KernelCurve** c2);

}  // namespace kernel
