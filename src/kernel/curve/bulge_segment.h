// BulgeSegment: a piece of circle or straight line between two points whose
// shape is its bulge b = tan(included angle / 4) (positive turns
// counter-clockwise). Parameter 0..1 runs along a rational quadratic with
// t = 0.5 at the arc's middle; 1..2 runs on along the rest of the circle.
#pragma once

#include <cmath>

#include "kernel/base/affine_transform.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/derivatives.h"
#include "kernel/base/point2.h"

namespace kernel {

struct BulgeSegment {
  double sx, sy;
  double bulge;
  double ex, ey;
};

inline Point2 SegmentStart(const BulgeSegment* s) { return {s->sx, s->sy}; }
inline Point2 SegmentEnd(const BulgeSegment* s) { return {s->ex, s->ey}; }

// Evaluation and measures.
/// The general formula; SegmentPointAt answers the ends' points itself.
bool SegmentPointAtFormula(const BulgeSegment* s, double t, Point2* point, Point2* tangent);
/// At the ends the formula's weights are 1 and 0 and it divides by 1: the
/// point is the record's end and the tangent the end tangent's terms (the
/// same products and sums), worked out here; most look-ups are of ends.
inline bool SegmentPointAt(const BulgeSegment* s, double t, Point2* point, Point2* tangent) {
  if ((t == 0 || t == 1) && std::isfinite(s->bulge)) {
    const bool at_start = t == 0;
    if (point) MakePoint2(at_start ? s->sx : s->ex, at_start ? s->sy : s->ey, point);
    if (tangent) {
      const double b = s->bulge, k = 2 * b / (1 + b * b), g = 1 - b * k;
      const double dx = s->ex - s->sx, dy = s->ey - s->sy;
      if (at_start) MakePoint2(dx * g + k * dy, dy * g - k * dx, tangent);
      else MakePoint2(dx * g - k * dy, dy * g + k * dx, tangent);
    }
    return true;
  }
  return SegmentPointAtFormula(s, t, point, tangent);
}
int SegmentEvaluate(const BulgeSegment* s, double t, int n, Point2* out);
bool SegmentDerivatives(const BulgeSegment* s, double t, int n, Point2* out);
void SegmentHomogeneous(const BulgeSegment* s, Homogeneous out[3]);
void SegmentMiddleControl(const BulgeSegment* s, Homogeneous* out);
Point2* SegmentStartTangent(const BulgeSegment* s, Point2* out);
Point2* SegmentEndTangent(const BulgeSegment* s, Point2* out);
double SegmentLength(const BulgeSegment* s);
/// -1 for a straight segment.
double SegmentRadius(const BulgeSegment* s);
/// The centre; the end point for a straight segment.
Point2* SegmentCentre(const BulgeSegment* s, Point2* out);
double SegmentCurvature(const BulgeSegment* s);
int SegmentDirection(const BulgeSegment* s);
double SegmentBulge(const BulgeSegment* s);
void SegmentGetData(const BulgeSegment* s, Point2* start, Point2* end, double* bulge);
/// False for a straight segment. Outputs optional.
bool SegmentArcData(const BulgeSegment* s, Point2* centre, Point2* end, double* radius, double* start_angle,
                    double* included, int* direction);
double SegmentSweep(const BulgeSegment* s, double t0, double t1);
double SegmentAngleAt(const BulgeSegment* s, double t);
double SegmentParamAtAngle(const BulgeSegment* s, double angle);

// Points on segments.
/// Radial projection; true when t lies in [-base, 1 + base].
bool SegmentProjectPoint(const BulgeSegment* s, const Point2* p, double* t, Point2* foot);
bool SegmentFindPoint(const BulgeSegment* s, const Point2* p, double tolerance, double* t, double* distance);
/// 0..2 parameters where the segment is extreme along axis (0 x, 1 y).
int SegmentAxisExtremes(const BulgeSegment* s, int axis, double out[2]);
CurveBox* SegmentBox(const BulgeSegment* s, double t0, double t1, CurveBox* box);
CurveBox* SegmentExtendBox(const BulgeSegment* s, double t0, double t1, CurveBox* box);
CurveBox* SegmentBoxRange(const BulgeSegment* s, double t0, double t1, CurveBox* box);

// Derived segments.
BulgeSegment* SegmentSubRange(const BulgeSegment* s, double t0, double t1, BulgeSegment* out);
bool SegmentSubRangeEnds(const BulgeSegment* s, double t0, double t1, Point2* start, Point2* end, double* bulge);
BulgeSegment* SegmentExtendToRange(const BulgeSegment* s, double a, double b, BulgeSegment* out);
BulgeSegment* SegmentSplitHalf(const BulgeSegment* s, BulgeSegment* first, BulgeSegment* second);
BulgeSegment* SegmentReverse(const BulgeSegment* s, BulgeSegment* out);
/// Rest of the circle; null for a straight segment.
BulgeSegment* SegmentComplement(const BulgeSegment* s, BulgeSegment* out);
void SegmentNegateBulge(BulgeSegment* s);
/// 0 for a zero chord; else whether the concentric offset is valid.
int OffsetSegment(const BulgeSegment* s, double distance, BulgeSegment* out);
BulgeSegment* SegmentConcentric(const BulgeSegment* s, double r, BulgeSegment* out);
bool SegmentConcentricSigned(const BulgeSegment* s, double r, BulgeSegment* out);
Point2* SegmentOffsetStart(const BulgeSegment* s, double distance, Point2* out);

// Construction.
BulgeSegment* MakeSegment(const Point2* start, const Point2* end, double bulge, BulgeSegment* out);
BulgeSegment* MakeLineSegment(const Point2* start, const Point2* end, BulgeSegment* out);
BulgeSegment* CopySegment(const BulgeSegment* s, BulgeSegment* out);
BulgeSegment* SegmentFromArc(const Point2* centre, double r, double a0, double phi, int direction, BulgeSegment* out);
BulgeSegment* SegmentHalfCircle(const Point2* centre, double r, BulgeSegment* out);
BulgeSegment* SegmentHalfCircleFrom(const Point2* centre, const Point2* p, BulgeSegment* out);
BulgeSegment* SegmentThroughPoint(const Point2* start, const Point2* through, const Point2* end, BulgeSegment* out);
/// Null (ends written, bulge 0) for coinciding ends or a zero direction.
BulgeSegment* SegmentFromTangent(const Point2* start, const Point2* dir, const Point2* end, BulgeSegment* out);
BulgeSegment* SegmentFromTangents(const Point2* start, const Point2* p, const Point2* end, const Point2* q,
                                  BulgeSegment* out);
BulgeSegment* SegmentAroundCentre(const Point2* start, const Point2* end, const Point2* centre, int direction,
                                  BulgeSegment* out);
/// p, q unit incoming and outgoing directions.
BulgeSegment* SegmentCornerArc(const Point2* corner, double r, const Point2* p, const Point2* q, BulgeSegment* out);
BulgeSegment* SegmentJoinArc(const Point2* p1, const Point2* p2, const Point2* p, const Point2* q, double r,
                             BulgeSegment* out);
double HalfAngleTangent(double x, double y);
bool CentreFromTangent(const Point2* p, const Point2* v, const Point2* r, Point2* centre);

// Motions.
BulgeSegment* TranslateSegment(const BulgeSegment* s, const Point2* v, BulgeSegment* out);
const BulgeSegment* ScaleSegment(const BulgeSegment* s, const Point2* v, double k, BulgeSegment* out);
BulgeSegment* RotateSegment(const BulgeSegment* s, const Point2* centre, double c, double sn, BulgeSegment* out);
BulgeSegment* MirrorSegment(const BulgeSegment* s, const Point2* point, const Point2* normal, BulgeSegment* out);
/// False (nothing written) unless the transform is conformal.
bool TransformSegment(const BulgeSegment* s, const AffineTransform* m, BulgeSegment* out);

}  // namespace kernel
