// Intersection of two kernel curves of any kinds, polylines included, into a
// KernelList of CurveIntersection records; the one record adder that merges
// near-duplicates; array forms for line and arc curves.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

/// Records appended that lie within both ranges (base tolerance); -1 for
/// coincident curves that are not both lines or both arcs; 0 when the boxes
/// are apart. The same curve twice gives its self-intersections.
int IntersectCurvesGeneric(const KernelCurve* a, const KernelCurve* b, KernelList* list);
/// Records for the full geometries (infinite lines, whole circles, whole
/// polylines); negative codes of the line and arc routines passed through.
int IntersectCurveGeometry(const KernelCurve* a, const KernelCurve* b, KernelList* list);
/// Self-intersections of a polyline curve; 0 for other kinds.
int CurveSelfIntersections(const KernelCurve* c, KernelList* list);
/// Contact records (-1 / -2) of two collinear line curves.
int OverlapLineCurves(const KernelCurve* a, const KernelCurve* b, KernelList* list);
/// Contact records of two arc curves on one circle.
int OverlapArcCurves(const KernelCurve* a, const KernelCurve* b, KernelList* list);
/// Whether (p1, p2) repeats the record r (both parameters within a tolerance
/// that grows with the contact multiplicity); a repeat overwrites r when it
/// is the better meeting.
bool MergeIntersectionRecord(CurveIntersection* r, const CurveParam* p1, const CurveParam* p2, const Point2* point,
                             double distance, int32_t code);
/// Appends a record unless it repeats a listed one (both parameters within a
/// tolerance that grows with the contact multiplicity); a repeat may be
/// overwritten by the better meeting. True when a record was appended.
bool AddIntersectionRecord(KernelList* list, const CurveParam* p1, const CurveParam* p2, const Point2* point,
                           double distance, int32_t code, uint8_t marker);
/// Exchanges the two CurveParams of the last n records.
void SwapIntersectionParams(KernelList* list, int n);
/// Removes, among the last n records, the positive-code records at the end
/// parameter of a closed curve (side 1: first parameters, 2: second); the
/// number removed.
int DropEndIntersections(const CurveParam* end, int side, KernelList* list, int n);
/// Line/arc curves only: results inside both ranges, compacted to the front;
/// 0 when the boxes are apart; negative codes passed through. Arrays of 4.
int IntersectCurvesToArrays(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                            int32_t* codes, uint8_t* markers);
/// The same for the full geometries; -25 for the same curve twice, -4 for a
/// polyline or other kind.
int IntersectCurveGeometryArrays(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                                 int32_t* codes, uint8_t* markers);
/// Keeps the entries inside both ranges (base tolerance), moved to the front;
/// the number kept.
int KeepIntersectionsInRanges(const KernelCurve* a, const KernelCurve* b, double* ta, double* tb, Point2* points,
                              int32_t* codes, int n);

}  // namespace kernel
