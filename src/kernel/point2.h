// Point2: the kernel's 2D point and vector, and its arithmetic. Outputs are
// caller storage that may alias an input; functions return the output.
#pragma once

namespace kernel {

struct Point2 {
  double x;
  double y;
};

Point2* MakePoint2(double x, double y, Point2* out);
Point2* CopyPoint2(const Point2* source, Point2* destination);
Point2* ZeroPoint2(Point2* p);
Point2* VectorAdd(const Point2* a, const Point2* b, Point2* out);
Point2* VectorSub(const Point2* a, const Point2* b, Point2* out);
Point2* VectorNegate(const Point2* v, Point2* out);
Point2* VectorScale(const Point2* v, double s, Point2* out);
/// P + s v.
Point2* VectorAddScaled(const Point2* p, const Point2* v, double s, Point2* out);
/// a P + b Q.
Point2* VectorCombine(const Point2* p, double a, const Point2* q, double b, Point2* out);
/// P + a V + b W.
Point2* VectorCombine3(const Point2* p, const Point2* v, double a, const Point2* w, double b, Point2* out);
Point2* Point2Lerp(const Point2* p, const Point2* q, double t, Point2* out);
Point2* Point2Midpoint(const Point2* p, const Point2* q, Point2* out);
/// (v.y, -v.x): turned 90 degrees clockwise.
Point2* VectorPerpRight(const Point2* v, Point2* out);
/// P moved by s to the right of direction v (v not normalised here).
Point2* Point2OffsetRight(const Point2* p, const Point2* v, double s, Point2* out);
double VectorDot(const Point2* a, const Point2* b);
double VectorCross(const Point2* a, const Point2* b);
double VectorLength(const Point2* v);
double VectorLengthSquared(const Point2* v);
double VectorTaxicabLength(const Point2* v);
double Point2Distance(const Point2* p, const Point2* q);
double Point2DistanceSquared(const Point2* p, const Point2* q);
double Point2TaxicabDistance(const Point2* p, const Point2* q);
/// Both components within the coarse tolerance.
bool VectorIsZero(const Point2* v);
/// Coordinates agree within the coarse tolerance in x and in y.
bool Point2Equal(const Point2* p, const Point2* q);
/// 1 and the unit vector; 0 (out untouched) when |x| + |y| <= base.
int VectorNormalize(const Point2* v, Point2* out);
/// v / (|x| + |y|); false (out untouched) when that sum <= coarse.
bool VectorNormalizeTaxicab(const Point2* v, Point2* out);
bool VectorsParallel(const Point2* a, const Point2* b);
double VectorSinAngle(const Point2* a, const Point2* b);
double VectorCosAngle(const Point2* a, const Point2* b);
/// Counter-clockwise angle from a to b in [0, 2 pi).
double VectorAngleBetween(const Point2* a, const Point2* b);
/// Direction angle of v in [0, 2 pi); 0 for a zero vector.
double VectorAngle(const Point2* v);
/// Is v strictly inside the smaller angle between a and b (true for parallel a, b).
bool VectorInsideAngle(const Point2* a, const Point2* b, const Point2* v);
Point2* VectorRotate(const Point2* v, double angle, Point2* out);
Point2* VectorRotateCosSin(const Point2* v, double c, double s, Point2* out);
Point2* Point2Rotate(const Point2* p, const Point2* centre, double angle, Point2* out);
Point2* Point2RotateCosSin(const Point2* p, const Point2* centre, double c, double s, Point2* out);
/// Reflection in the line through Q perpendicular to the unit vector n.
Point2* Point2Mirror(const Point2* p, const Point2* q, const Point2* n, Point2* out);
/// Parameter of the foot of X on the line P -> Q; foot optional.
double Point2ProjectParam(const Point2* p, const Point2* q, const Point2* x, Point2* foot);
/// +1, -1 or 0 by the sign of cross(P - Q, d) beyond the coarse tolerance.
int Point2Side(const Point2* p, const Point2* q, const Point2* d);
/// u along and v across the chord S -> E, both in chord lengths.
void ChordCoordinates(const Point2* s, const Point2* e, const Point2* x, double* u, double* v);

}  // namespace kernel
