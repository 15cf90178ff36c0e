// The circle of a given radius tangent to two kernel curves near the corner
// where they meet: a closed-form first guess from the end tangents, then an
// iteration that alternates between a centre and the two foot points.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/point2.h"

namespace kernel {

/// Circle of radius r tangent to A and B near their nearest pair of ends.
/// Out parameters and points are optional (null: not written); the centre is
/// required and holds the last working centre also on failure. False for
/// ends that cannot be evaluated, parallel end tangents, foot points that
/// meet and no convergence within 20 iterations.
bool FilletCurves(const KernelCurve* a, const KernelCurve* b, double r, CurveParam* pa, CurveParam* pb,
                  Point2* fa, Point2* fb, Point2* centre);
/// FilletRefine with both curves free.
bool FilletRefineBoth(const KernelCurve* a, const CurveParam* pa0, const KernelCurve* b, const CurveParam* pb0,
                      double r, CurveParam* pa, CurveParam* pb, Point2* fa, Point2* fb, Point2* centre);
/// The iteration from the start parameters; the outputs may share storage
/// with the start parameters. False when a free flag is clear.
bool FilletRefine(const KernelCurve* a, const CurveParam* pa0, uint8_t free_a, const KernelCurve* b,
                  const CurveParam* pb0, uint8_t free_b, double r, Point2* fa, CurveParam* pa, Point2* fb,
                  CurveParam* pb, Point2* centre);
/// One clamped Newton step (|dt| <= 0.2) moving the foot of the centre on
/// the curve; d holds the derivatives 0..2 at p and is renewed. True when
/// the step converged (a clear free flag: true, nothing changed).
bool FootPointStep(const KernelCurve* c, CurveParam* p, uint8_t free_flag, const Point2* centre, Point2 d[3]);
/// sqrt(a^2 + b^2) of the two tangential offsets, 0 when both are within the
/// coarse tolerance.
double FilletCentreError(const Point2* centre, const Point2 da[3], const Point2 db[3]);
/// |(centre - D0) . D1|.
double TangentialOffset(const Point2* centre, const Point2 d[3]);
/// Moves t by the range length into the range once, for a closed curve only.
void WrapClosedParam(const KernelCurve* c, double* t);

}  // namespace kernel
