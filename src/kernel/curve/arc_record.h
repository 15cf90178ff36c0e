// ArcRecord: geometry of an arc curve (kind 1): a bulge segment (parameters
// 0..1) plus the rest of its circle (1..2), and a zero-radius flag that makes
// the arc stand for its centre point.
#pragma once

#include <cstdint>

#include "kernel/curve/bulge_segment.h"
#include "kernel/base/kernel_list.h"

namespace kernel {

struct ArcRecord {
  BulgeSegment segment;
  uint8_t zero_radius;
};

ArcRecord* TakeArcRecord();
void FreeArcRecord(ArcRecord* a);
int32_t ArcPoolLiveCount();
int32_t SetArcPoolSize(int32_t slots);
ArcRecord* CopyArc(const ArcRecord* a);
ArcRecord* CopyArcInto(const ArcRecord* source, ArcRecord* target);

/// Returns the end parameter: 2 for a full circle, else 1.
double MakeArcFromAngles(const Point2* centre, double radius, double a0, double sweep, int direction, ArcRecord* out);
ArcRecord* MakeArcByBulge(const Point2* start, const Point2* end, double bulge, ArcRecord* out);
ArcRecord* MakeCircle(const Point2* centre, double radius, ArcRecord* out);
ArcRecord* MakeCircleThrough(const Point2* centre, const Point2* p, ArcRecord* out);

ArcRecord* NewArcFromAngles(const Point2* centre, double radius, double a0, double sweep, int direction,
                            double* end_param);
ArcRecord* NewCircle(const Point2* centre, double radius);
ArcRecord* NewCircleThrough(const Point2* centre, const Point2* p);
ArcRecord* NewArcThrough(const Point2* start, const Point2* middle, const Point2* end);
ArcRecord* NewArcAroundCentre(const Point2* centre, const Point2* start, const Point2* end, int direction);
ArcRecord* NewCornerArc(const Point2* corner, double radius, const Point2* in_dir, const Point2* out_dir);
ArcRecord* NewJoinArc(const Point2* p1, const Point2* p2, const Point2* d1, const Point2* d2, double distance);
ArcRecord* NewArcFromTangent(const Point2* start, const Point2* dir, const Point2* end);
ArcRecord* NewArcToTangent(const Point2* start, const Point2* end, const Point2* end_dir);
ArcRecord* NewArcFromTangents(const Point2* start, const Point2* p, const Point2* end, const Point2* q);

bool ArcIsPoint(const ArcRecord* a);
bool ArcDerivatives(const ArcRecord* a, double t, int n, Point2* out);
bool ArcPointAt(const ArcRecord* a, double t, Point2* point, Point2* tangent);
double ArcLength(const ArcRecord* a, double t0, double t1);
double ArcRadius(const ArcRecord* a);
double ArcStartAngle(const ArcRecord* a);
double ArcSweep(const ArcRecord* a, double t0, double t1);
double ArcAngleAt(const ArcRecord* a, double t);
double ArcParamAtAngle(const ArcRecord* a, double angle);
int ArcDirection(const ArcRecord* a);
Point2* ArcCentre(const ArcRecord* a, Point2* out);
double ArcBulge(const ArcRecord* a);
bool ArcCurvature(const ArcRecord* a, double* curvature);
bool ArcSubRangeEnds(const ArcRecord* a, double t0, double t1, Point2* start, Point2* end, double* bulge);
bool ArcCentreFromTangent(const Point2* p, const Point2* dir, const Point2* q, Point2* centre);
CurveBox* ArcBox(const ArcRecord* a, double t0, double t1, CurveBox* box);
bool ArcFindPoint(const ArcRecord* a, double t0, double t1, const Point2* p, double tolerance, double* t,
                  double* distance);
bool ArcFindParam(const ArcRecord* a, double t0, double t1, const Point2* p, double* t, Point2* foot);
/// Appends AxisExtreme records; the count, or -1 when memory runs out.
int ArcAxisExtremes(const ArcRecord* a, double t0, double t1, int axis, KernelList* list);
int ArcAddExtreme(const ArcRecord* a, const Point2* p, double t0, double t1, int axis, int side, KernelList* list);

ArcRecord* ArcComplement(const ArcRecord* a, ArcRecord* out);
ArcRecord* ArcReverse(const ArcRecord* a, ArcRecord* out);
void ArcNegateBulge(ArcRecord* a);
int OffsetArc(const ArcRecord* a, double distance, ArcRecord* out);
const ArcRecord* TranslateArc(const ArcRecord* a, const Point2* v, ArcRecord* out);
const ArcRecord* ScaleArc(const ArcRecord* a, const Point2* v, double k, ArcRecord* out);
uint8_t RotateArc(const ArcRecord* a, const Point2* centre, double c, double s, ArcRecord* out);
const ArcRecord* MirrorArc(const ArcRecord* a, const Point2* point, const Point2* normal, ArcRecord* out);
bool TransformArc(const ArcRecord* a, const AffineTransform* m, ArcRecord* out);

}  // namespace kernel
