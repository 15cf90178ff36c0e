// Kind-dispatching queries of kernel curves beyond evaluation, and in-place
// rigid and affine motions (box renewed).
#pragma once

#include <cstdint>

#include "kernel/base/affine_transform.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

bool GetArcCurveData(const KernelCurve* c, Point2* centre, double* radius, double* start_angle, double* sweep,
                     int32_t* direction);
bool ArcCurveCentre(const KernelCurve* c, Point2* out);
bool ArcCurveRadius(const KernelCurve* c, double* out);
bool ArcCurveDirection(const KernelCurve* c, int32_t* out);
bool ArcCurveStartAngle(KernelCurve* c, double* out);
bool ArcCurveSweep(const KernelCurve* c, double* out);
bool ArcCurveAngleAt(const KernelCurve* c, const CurveParam* p, double* out);
bool ArcCurveParamAtAngle(const KernelCurve* c, double angle, CurveParam* out);

bool CurveSubRangeEnds(const KernelCurve* c, Point2* start, Point2* end, double* bulge);
bool CurveCurvatureAt(const KernelCurve* c, const CurveParam* p, double* out);
double CurveLength(const KernelCurve* c);
/// Arc-length queries of an arc or circle (kind 1). The parameters of the
/// curve's range at arc length `length` from its start parameter, in its
/// own sense: a negative length counts back from the end; on a full circle
/// (range 0 to 2) the length goes round, and a place on its seam answers
/// both the start and the end parameter. At most three are written (two
/// at most arise); the answer is their count: 0 for other kinds, no curve
/// or output, or a length beyond the range.
int CurveArcQuery(const KernelCurve* c, double length, CurveParam out[3]);
/// The parameter of the stretch from..to of an arc (the curve's own
/// parameters, from not after to; null: 0 and 1) at arc length `length`
/// from `from`; -1 when the length is negative or longer than the
/// stretch, the stretch is not one, or the curve is no arc.
double CurveArcRangeQuery(const KernelCurve* c, const double* from, const double* to, double length);
bool CurveNearestPointInRange(const KernelCurve* c, const Point2* p, CurveParam* param, Point2* foot);
bool CurveNearestPoint(const KernelCurve* c, const Point2* p, CurveParam* param, Point2* foot);
bool CurveFindPoint(const KernelCurve* c, const Point2* p, double tolerance, CurveParam* param, double* distance);
/// Appends AxisExtreme records (free with KernelFree); the count or -1.
int CurveAxisExtremes(const KernelCurve* c, int axis, KernelList* list);
bool CurveExtremeCoordinate(const KernelCurve* c, int axis, int32_t side, double* value);
int32_t CurveVertexCount(const KernelCurve* c);
bool PcurveCurveSegmentData(const KernelCurve* c, int32_t i, Point2* start, Point2* end, double* bulge);
bool PcurveCurveArcData(const KernelCurve* c, int32_t i, uint8_t* flag, Point2* centre, Point2* end, double* radius,
                        double* start_angle, double* included, int* direction);
KernelCurve* TrimPcurveCurve(KernelCurve* c, const double* t0, const double* t1);

KernelCurve* TranslateCurve(KernelCurve* c, const Point2* v);
KernelCurve* RotateCurveCosSin(KernelCurve* c, const Point2* centre, double cs, double sn);
KernelCurve* RotateCurve(KernelCurve* c, const Point2* centre, double angle);
KernelCurve* ScaleCurve(KernelCurve* c, const Point2* centre, double factor);
KernelCurve* MirrorCurve(KernelCurve* c, const Point2* point, const Point2* normal);
/// Null when the two points coincide (no mirror line).
KernelCurve* MirrorCurveInLine(KernelCurve* c, const Point2 pq[2]);
/// Null when an arc cannot follow a non-conformal transform.
KernelCurve* TransformCurve(KernelCurve* c, const AffineTransform* m);

}  // namespace kernel
