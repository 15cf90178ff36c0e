// Operations on a single ArcRecord that the curve-pair and corner routines
// need: farthest points, walks by a distance, chord counts, flatness,
// re-aiming an arc, biarc joins and fitting through two points. None
// allocates.
#pragma once

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/point2.h"

namespace kernel {

/// Point of the 0..1 range farthest from x; 1.
int ArcFarthestPoint(const ArcRecord* arc, const Point2* x, Point2* out);
/// Parameter reached by walking s from t (direction -1 backwards); 1 inside
/// the range, 0 when clamped to 0 or 1.
int ArcParamAtDistance(const ArcRecord* arc, double t, double s, int direction, double* out);
/// Walks *remaining from t towards limit; true (remaining 0, point and param
/// written) when the walk ends there, else remaining is reduced.
bool ArcWalkDistance(const ArcRecord* arc, int direction, double t, double limit, double* remaining, Point2* point,
                     CurveParam* param);
/// Chords needed for t0..t1 within the chordal tolerance (at least 1).
int ArcSegmentCount(const ArcRecord* arc, double t0, double t1, double tolerance);
/// 1 when the sub-arc is no longer than length and flat; may set the whole
/// record's bulge to 0 (result 0).
int ArcRangeShortAndFlat(ArcRecord* arc, double t0, double t1, double length);
/// Rebuilds the arc keeping its point and tangent at t and reaching q; with
/// side -1 q becomes the start (ArcAimFrom) / with side 1 (ArcAimTo).
void ArcAimFrom(ArcRecord* arc, const Point2* q, double t, int side);
void ArcAimTo(ArcRecord* arc, const Point2* q, double t, int side);
/// Real non-negative solutions of a x y + b x + c y + d = 0, e x + f y + g = 0.
int SolveBiarcRadii(double a, double b, double c, double d, double e, double f, double g, double x[2], double y[2]);
/// Joins two arcs through one point by a biarc; 1.
int ArcBiarcJoin(ArcRecord* arc1, double t1, int side1, const Point2* pa, const Point2* va, ArcRecord* arc2,
                 double t2, int side2, const Point2* pb, const Point2* vb);
/// Moves both ends (bulge kept) so that the arc passes p at s and q at u;
/// unchanged when the system is singular.
void ArcFitThroughPoints(ArcRecord* arc, const Point2* p, const Point2* q, double s, double u);

}  // namespace kernel
