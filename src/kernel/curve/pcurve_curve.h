// Kernel curves of kind 2 (bulge polylines): creation, growth, cutting into
// line and arc curves and joining line and arc curves into polylines.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

KernelCurve* NewPcurveCurve(int32_t capacity, int32_t n);
KernelCurve* NewPcurveCurveFromPoints(const Point2* points, int32_t n);
KernelCurve* NewPcurveCurveAt(const Point2* start, int32_t capacity);
KernelCurve* NewPcurveCurveAtPoint(const Point2* start);

KernelCurve* PcurveCurveAppendThrough(KernelCurve* c, const Point2* middle, const Point2* end);
KernelCurve* PcurveCurveAppendArcAround(KernelCurve* c, const Point2* centre, const Point2* end);
KernelCurve* PcurveCurveAppendTangentArc(KernelCurve* c, const Point2* end);
KernelCurve* PcurveCurveAppendArcWithTangent(KernelCurve* c, const Point2* dir, const Point2* end);
KernelCurve* PcurveCurveAppendLine(KernelCurve* c, const Point2* end);
KernelCurve* PcurveCurveAppendTangentFoot(KernelCurve* c, const Point2* point);
KernelCurve* PcurveCurveAppendSegment(KernelCurve* c, const Point2* start, const Point2* end, double bulge,
                                      double tolerance);
/// Null for a source curve that is not a line or arc.
KernelCurve* PcurveCurveAppendCurve(KernelCurve* c, const KernelCurve* other, double tolerance);
KernelCurve* PcurveCurveRemoveLast(KernelCurve* c);
/// Null when the closing vertex cannot be appended.
KernelCurve* PcurveCurveClose(KernelCurve* c);

KernelCurve* PcurveCurveSegment(const KernelCurve* c, int32_t i);
KernelList* ExplodePcurveCurve(const KernelCurve* c, KernelList* list);
KernelCurve* JoinCurvesToPcurve(KernelList* curves, double tolerance);
KernelList* JoinCurvesToPcurves(KernelList* curves, double tolerance, KernelList* out);

}  // namespace kernel
