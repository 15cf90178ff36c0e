// Per-curve pieces of the point-in-loop, orientation and area decisions:
// crossings of a ray with a curve, the rightmost point of a curve as a
// running maximum, the signed area a curve sweeps about a point, and which
// side of a horizontal line a curve lies on.
#pragma once

#include <cstdint>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/bulge_segment.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// Crossings of the ray from p towards +x (touchings count 2); -1 when p
/// lies on the curve (only with the on-curve flag, else 0); -2 when the ray
/// meets an end of the range or runs along the curve. 0 for other kinds.
int CurveRayCrossings(const KernelCurve* c, const Point2* p, uint8_t on_flag);
/// The same for the ray in the direction (cs, sn).
int CurveRayCrossingsAtAngle(const KernelCurve* c, const Point2* p, double cs, double sn, uint8_t on_flag);
int LineRayCrossings(const LineRecord* l, double a, double b, const Point2* p, uint8_t on_flag);
int LineRayCrossingsRotated(const LineRecord* l, double a, double b, const Point2* p, double cs, double sn,
                            uint8_t on_flag);
int ArcRayCrossings(const ArcRecord* arc, double a, double b, const Point2* p, uint8_t on_flag);
int ArcRayCrossingsRotated(const ArcRecord* arc, double a, double b, const Point2* p, double cs, double sn,
                           uint8_t on_flag);
int SegmentRayCrossings(const BulgeSegment* s, double a, double b, const Point2* p, uint8_t on_flag);
int SegmentRayCrossingsRotated(const BulgeSegment* s, double a, double b, const Point2* p, double cs, double sn,
                               uint8_t on_flag);

/// Raises r->x (and sets the parameter) where the curve reaches farther in
/// +x; true when raised.
bool CurveRaiseRightmost(const KernelCurve* c, Point2* r, CurveParam* param);
bool LineRaiseRightmost(const LineRecord* l, double a, double b, Point2* r, double* t);
bool ArcRaiseRightmost(const ArcRecord* arc, double a, double b, Point2* r, double* t);
bool SegmentRaiseRightmost(const BulgeSegment* s, double a, double b, Point2* r, double* t);

/// Signed area swept about p (the origin for null); positive counter-clockwise.
double CurveSweptArea(const KernelCurve* c, const Point2* p);
double LineSweptArea(const LineRecord* l, double t0, double t1, const Point2* p);
double ArcSweptArea(const ArcRecord* arc, double t0, double t1, const Point2* p);
double SegmentSweptArea(const BulgeSegment* s, double t0, double t1, const Point2* p);
/// The antiderivative of the swept area of one segment at u.
double SegmentAreaTerm(const BulgeSegment* s, const Point2* p, double u);

/// 1 above y, 0 reaching y, -1 below.
int CurveSideOfY(const KernelCurve* c, double y);
/// 1 every curve above, -1 every curve below, else 0 (also for an empty list).
int CurveListSideOfY(const KernelList* curves, double y);
/// CurveSideOfY of the list's union box; 0 for an empty list.
int BoxSideOfY(const KernelList* curves, double y);

}  // namespace kernel
