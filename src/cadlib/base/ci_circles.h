#pragma once
// Circles and arcs: points on them, regions, intersections with each other
// and with lines, tangents from a point, and constructions (circle through
// three points, bulge arcs, ellipse axes, chord relations, offset lines).
// X/Y plane, degrees counter-clockwise, Y up.
#include "cadlib/base/ci_types.h"

namespace cadlib {

// ---- points on circles and arcs ----
bool IsPointOnCircle(const TFPoint& center, const TFPoint& onCircle, const TFPoint& p);
bool IsPointOnCircleCR(const TFPoint& center, double radius, const TFPoint& p);
bool IsPointOnArc(const TFPoint& center, const TFPoint& start, const TFPoint& end, const TFPoint& p);
/// Two arcs as three-point arrays (centre, start point, end point).
bool IsPointOnArcs(const TFPoint* arc1, const TFPoint* arc2, const TFPoint& p);
bool IsPointOnArcCR(const TFPoint& center, double radius, double start, double end, const TFPoint& p);
bool IsPointOnArcAP(const TciArcR& arc, const TFPoint& p);
bool IsPointInArc(const TFPoint* arc, double width, const TFPoint& p);
/// 0 outside, 1 on the boundary, 2 inside the ring sector.
int IsPointInSector(const TciArcsParams* params, const TFPoint& p, const TFRect* box = nullptr);

// ---- intersections (counts; outputs optional) ----
int IsCrossCirclesCR(const TFPoint& c1, double r1, const TFPoint& c2, double r2, TFPoint* p1,
                     TFPoint* p2);
int IsCrossCirclesAP(const TciArcR& a1, const TciArcR& a2, TFPoint* p1, TFPoint* p2);
int IsCrossCircles(const TFPoint* c1, const TFPoint* c2, TFPoint* p1, TFPoint* p2);
int IsCrossCircleAndLineCR(const TFPoint& c, double r, const TciLine& line, TFPoint* p1, TFPoint* p2);
int IsCrossCircleAndLineAP(const TciArcR& arc, const TciLine& line, TFPoint* p1, TFPoint* p2);
int IsCrossCircleAndLine(const TFPoint* circle, const TciLine& line, TFPoint* p1, TFPoint* p2);
int IsCrossCircleAndSegmentCR(const TFPoint& c, double r, const TciLine& seg, TFPoint* p1,
                              TFPoint* p2);
int IsCrossCircleAndSegmentAP(const TciArcR& arc, const TciLine& seg, TFPoint* p1, TFPoint* p2);
int IsCrossCircleAndArcAP(const TciArcR& circle, const TciArcR& arc, TFPoint* p1, TFPoint* p2);
int IsCrossArcsAP(const TciArcR& a1, const TciArcR& a2, TFPoint* p1, TFPoint* p2);
int IsCrossArcs(const TFPoint* a1, const TFPoint* a2, TFPoint* p1, TFPoint* p2);
int IsCrossArcAndSegmentCR(const TFPoint& c, double r, double start, double end,
                           const TciLine& seg, TFPoint* p1, TFPoint* p2);
int IsCrossArcAndSegmentAP(const TciArcR& arc, const TciLine& seg, TFPoint* p1, TFPoint* p2);
int IsCrossArcAndSegment(const TFPoint* arc, const TciLine& seg, TFPoint* p1, TFPoint* p2);
bool IsCrossArcAndPntsAP(const TciArcR& arc, const TFPoint& p1, const TFPoint& p2, TFPoint* r);
bool GetPointOfDoubleOffset(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double d1,
                            double d2, TFPoint* r);
int IsTangentOfCircle(const TFPoint& c, double r, const TFPoint& p, TFPoint& t1, TFPoint& t2);
int IsTangentOfArc(const TFPoint& c, double r, double start, double end, const TFPoint& p,
                   TFPoint& t1, TFPoint& t2);
int IsTangentOfEllipse(const TFPoint& c, const TFPoint& major, double ratio, double start,
                       double end, const TFPoint& p, TFPoint& t1, TFPoint& t2);
int GetRezOfQuadraticEquation(double a, double b, double c, double& x1, double& x2);

// ---- constructions ----
TFPoint GetPointOnCircle(const TFPoint& center, double radius, double angle);
TPoint GetPointOnCircleI(const TPoint& center, double radius, double angle);
TF2DPoint GetStartF2DPoint(const TciArcR& arc);
TF2DPoint GetEndF2DPoint(const TciArcR& arc);
TFPoint GetPointOnEllipse(const TFPoint& center, double a, double b, double sinPhi, double cosPhi,
                          double t);
bool GetCircleParams(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint& center,
                     double& radius);
bool GetArcParams(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint& center,
                  double& radius, double& start, double& end);
bool GetArcParamsAP(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TciArcR& arc);
TFPoint GetCenterOfCircle(double r, const TFPoint& p1, const TFPoint& p2, const TFPoint& p3);
double GetRadiusOfCircle(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3);
TFPoint GetCenterOfBulge(const TFPoint& p1, const TFPoint& p2, double bulge);
/// The arc of a bulge segment: counter-clockwise, start <= end.
/// True when the bulge's arc from p1 to p2 lies within 1e-9 of its chord
/// (its height, |bulge| times half the chord, and a not finite bulge), or
/// the two points coincide: the segment is a straight line.
bool BulgeIsChord(const TFPoint& p1, const TFPoint& p2, double bulge);
/// The arc of a bulge; a zero record (radius 0) when `BulgeIsChord`.
void CreateBulgesArc(const TFPoint& p1, const TFPoint& p2, double bulge, TciArcR& arc);
TciArcR GetArcROfBulge(const TFPoint& p1, const TFPoint& p2, double bulge, bool normalise);
double GetRadiusByChordAndHeight(double c, double h);
double GetLengthByChordAndHeight(double c, double h);
double GetHeightByChordAndLength(double c, double s);
double GetHeightByChordAndRadius(double c, Extended r);
bool GetEllipseParams(const TFPoint& c, const TFPoint& b, const TFPoint& d, TFPoint& axis1,
                      TFPoint& axis2);
bool SetRatioAndMajorPointByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2,
                                   double& ratio, TFPoint& major);
bool SetRatioAndMajorPoint(double a, double b, double& ratio, TFPoint& major);
TFPoint GetPointOnLine(const TFPoint& a, const TFPoint& b, double d);
TPoint GetPointOnLineI(const TPoint& a, const TPoint& b, double d);
TciLine ChangeLineLength(const TciLine& line, double length);
TciLine GetLineParalleniar(const TFPoint& p0, const TFPoint& a, const TFPoint& b, double d);
TciLine GetLinePerpendicular2D(const TFPoint& p0, const TFPoint& a, const TFPoint& b, double d);
TFPoint GetNormalPt(const TFPoint& a, const TFPoint& b, const TFPoint& p, double d);
double GetResYFunction(double x1, double y1, double x2, double y2, double x);
double GetResXFunction(double x1, double y1, double x2, double y2, double y);
TciLine GetCenterPts(const TFPoint* four);
TciLine GetCenterPPts(const TFPoint* const* four);
TciLine GetLineByAxis(const TFPoint& p1, const TFPoint& p2, double w, TciAxisType axis);
TciLine GetAxisByLine(const TFPoint& p1, const TFPoint& p2, double w, TciAxisType axis);
bool SetArcByAxis(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double w,
                  TciAxisType axis, TFPoint* out);
bool SetAxisByArc(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double w,
                  TciAxisType axis, TFPoint* out);

}  // namespace cadlib
