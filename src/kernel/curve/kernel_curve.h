// Creation, copies with a changed range, offsets and freeing of kernel curves.
// Every constructor returns null when memory runs out or the geometry fails.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

int32_t SetCurvePoolSize(int32_t slots);
int32_t CurvePoolLiveCount();
KernelCurve* TakeCurveRecord();
KernelCurve* NewEmptyCurve();
KernelCurve* NewArcKindCurve();
void FreeCurveGeometry(KernelCurve* c);
void FreeCurve(KernelCurve* c);
/// Destructor-shaped wrapper of FreeCurve for ListDestroyWith.
void FreeCurveData(void* c);
void FinishArcCurve(KernelCurve** c);
KernelCurve* CopyCurve(const KernelCurve* c);

Point2* NewPoint2Record(double x, double y);
void FreePoint2Record(Point2* p);
CurveIntersection* NewIntersectionRecord();
void FreeIntersectionRecord(void* record);

KernelCurve* NewLineCurve(const Point2* start, const Point2* end);
KernelCurve* NewLineCurveByVector(const Point2* start, const Point2* v);
KernelCurve* NewLineCurveAtAngle(const Point2* start, double angle);

/// sweep positive radians; direction 1 counter-clockwise.
KernelCurve* NewArcCurve(const Point2* centre, double radius, double a0, double sweep, int direction);
KernelCurve* NewArcCurveByBulge(const Point2* start, const Point2* end, double bulge);
KernelCurve* NewArcCurveThrough(const Point2* start, const Point2* middle, const Point2* end);
KernelCurve* NewArcCurveFromTangent(const Point2* start, const Point2* dir, const Point2* end);
KernelCurve* NewArcCurveToTangent(const Point2* start, const Point2* end, const Point2* end_dir);
KernelCurve* NewArcCurveFromTangents(const Point2* start, const Point2* p, const Point2* end, const Point2* q);
KernelCurve* NewArcCurveAroundCentre(const Point2* centre, const Point2* start, const Point2* end, int direction);
KernelCurve* NewComplementArcCurve(const KernelCurve* arc);
KernelCurve* NewCornerArcCurve(const Point2* corner, double radius, const Point2* in_dir, const Point2* out_dir);
KernelCurve* NewJoinArcCurve(const Point2* p1, const Point2* p2, const Point2* d1, const Point2* d2, double distance);
KernelCurve* NewCircleCurve(const Point2* centre, double radius);
KernelCurve* NewCircleCurveThrough(const Point2* centre, const Point2* p);
KernelCurve* NewCircleCurveThroughDir(const Point2* centre, const Point2* p, uint8_t direction);
KernelCurve* NewCornerCurve(const Point2* point, const Point2* start_tangent, const Point2* end_tangent);

KernelCurve* CopyCurveFromParam(const KernelCurve* c, const CurveParam* p);
KernelCurve* CopyCurveToParam(const KernelCurve* c, const CurveParam* p);
/// Null when the range is within the coarse tolerance.
KernelCurve* CopyCurveBetweenParams(const KernelCurve* c, const CurveParam* start, const CurveParam* end);
KernelCurve* CopyCurveFromT(const KernelCurve* c, double t);
KernelCurve* CopyCurveToT(const KernelCurve* c, double t);
/// Null when t0 > t1 (no inverted ranges).
KernelCurve* CopyCurveBetweenT(const KernelCurve* c, double t0, double t1);

/// Offsets (positive to the right of travel).
KernelCurve* NewOffsetCurve(const KernelCurve* c, double distance);
bool OffsetCurveInto(const KernelCurve* c, double distance, KernelCurve* target);
int OffsetCurveToList(const KernelCurve* c, double distance, KernelList* list);
int OffsetPcurveCurveToList(const KernelCurve* c, double distance, KernelList* list);

}  // namespace kernel
