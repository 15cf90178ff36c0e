#pragma once
// Point, vector and matrix functions of the CAD import library: arithmetic,
// lengths, numeric helpers, the object coordinate system of an extrusion
// direction, the 4x3 affine matrices and X/Y rotations. Pure functions.
#include <cstdint>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// An indexed sequence of points (count and point at an index).
class IciArrayFPoint {
 public:
  virtual ~IciArrayFPoint() = default;
  virtual TFPoint GetFPoint(int index) const = 0;
  virtual int GetFPointCount() const = 0;
};

// ---- point and vector arithmetic ----
TFPoint AddFPoint(const TFPoint& a, const TFPoint& b);
TFPoint SubFPoint(const TFPoint& a, const TFPoint& b);
TFPoint MultiplyFPoint(const TFPoint& a, const TFPoint& b);
TFPoint AddFPoint2D(const TFPoint& a, const TFPoint& b);
TFPoint SubFPoint2D(const TFPoint& a, const TFPoint& b);
TF2DPoint AddF2DPoint(const TF2DPoint& a, const TF2DPoint& b);
TF2DPoint SubF2DPoint(const TF2DPoint& a, const TF2DPoint& b);
TPoint AddPoint(const TPoint& a, const TPoint& b);
TPoint SubPoint(const TPoint& a, const TPoint& b);
TFPoint MiddleFPoint(const TFPoint& a, const TFPoint& b);
TFPoint MiddleFPoint2D(const TFPoint& a, const TFPoint& b);
TF2DPoint MiddleF2DPoint(const TF2DPoint& a, const TF2DPoint& b);
/// Rounded to nearest, ties to even.
TPoint MiddlePoint(const TPoint& a, const TPoint& b);
/// Component-wise a / b; a component of b that passes ciIsZero gives a * 1e9.
TFPoint DivFPoint(const TFPoint& a, const TFPoint& b);
TFPoint AbsFPoint(const TFPoint& p);
TF2DPoint AbsF2DPoint(const TF2DPoint& p);
TFPoint AbsFPoint2D(const TFPoint& p);
/// ciSign per component: 1 for >= 0, else -1.
TFPoint SignFPoint(const TFPoint& p);
TFPoint MirrorFPoint(const TFPoint& p, const TFPoint& c);
/// Index 0..2 mirrors that coordinate through c; above 2 mirrors all three.
TFPoint MinorFPoint(const TFPoint& p, const TFPoint& c, uint8_t index);
TFPoint Reverse(const TFPoint& v);
/// (1/x, 1/y, 1/z); (1, 1, 1) when any component is exactly 0.
TFPoint ReverseScale(const TFPoint& s);
TFPoint PtXScalar(const TFPoint& p, double k);
TF2DPoint Pt2XScalar(const TF2DPoint& p, double k);
TFPoint F2DPointTo3D(const TF2DPoint& p);
TF2DPoint F3DPointTo2D(const TFPoint& p);
TciLine F2DLineTo3D(const TF2DLine& l);
TF2DLine F3DLineTo2D(const TciLine& l);
TFPoint FPointTrimExtents(const TFPoint& p);
/// Unit vector; the zero vector stays zero.
TFPoint Ort(const TFPoint& v);
/// Cross product a x b.
TFPoint Vector(const TFPoint& a, const TFPoint& b);
TFPoint PointCrossProduct(const TFPoint& a, const TFPoint& b);
Extended ScalarMultiplyVectors(const TFPoint& a, const TFPoint& b);
double PointDotProduct(const TFPoint& a, const TFPoint& b);
double ScalarMultiplyVectorsCoords(double x1, double y1, double x2, double y2);
double DenomVectors(double a, double b, double c, double d);
double DenomFPoint2D(const TFPoint& a, const TFPoint& b);
/// Unit normal of the plane through three points; collinear points give 0.
TFPoint PlaneNormal(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3);
/// Base transformed by m without translation; `p` is not used.
TFPoint RelativePtXMat(const TFPoint& p, const TFPoint& base, const TFMatrix& m);

// ---- lengths and distances ----
/// sqrt(x²+y²+z²), 0 when the square is <= 1e-9.
Extended DistanceVector(Extended x, Extended y, Extended z);
Extended DistanceVectorSqr(Extended x, Extended y, Extended z);
double DistanceVector2D(double x, double y);
double DistanceFVector(const TFPoint& v);
double DistanceFPoint2D(const TFPoint& a, const TFPoint& b);
double DistanceF2DPoint(const TF2DPoint& a, const TF2DPoint& b);
double DistanceFPointSqr(const TFPoint& a, const TFPoint& b);
double DistanceFPoint2DSqr(const TFPoint& a, const TFPoint& b);
double DistanceF2DPointSqr(const TF2DPoint& a, const TF2DPoint& b);
double DistancePoint(const TPoint& a, const TPoint& b);
double DistancePointSqr(const TPoint& a, const TPoint& b);
/// X/Y distance from p to the infinite line; to the start when the line has no length.
double DistanceFPointToLine(const TciLine& line, const TFPoint& p);
double DistanceFPoints(const IciArrayFPoint& points);
double GetLengthLine(const TciLine& line);
double GetLengthCircle(double r);
double GetLengthArc(double r, double a1, double a2);
double GetLengthArcByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2);

// ---- numeric functions ----
int ciSign(double x);
/// 1 above 1e-9, -1 below -1e-9, else 0.
int ciSignZ(double x);
double ciArcSin(double x);
/// Direction of (x, y) in degrees, [0, 360).
Extended ciArcTan2(Extended x, Extended y);
/// True for the missing-value mark 1.7e308.
bool ciIsNan(double x);
int64_t ciFloorZ(Extended x);
/// x - y * trunc(x / y): the remainder has the sign of x.
Extended ciMod(Extended x, Extended y);
bool ciModAngle(Extended angle, Extended& result, bool radians);
Extended ciPower10(Extended x, int n);
double ciSqrt(Extended x);
TciArcR NormalizeArcAngels(const TciArcR& arc);
Extended Radian(Extended degrees);
Extended Degree(Extended radians);
/// Negative values get 360 once, both reduced with ciMod; equal ones become a full circle.
void CheckAngles(double& start, double& end);
double Max(double a, double b);
double Min(double a, double b);
int MaxI(int a, int b);
int MinI(int a, int b);
void SwapCIFloats(double& a, double& b);
/// Scales the pair so that the larger becomes exactly `limit`.
void SetMaxSize(double& a, double& b, double limit);
double Proportional(double a, double b, double c, bool invert);
double GetAccuracy(double x);
double GetAccuracyByFPoints(const TFPoint& a, const TFPoint& b);

// ---- object coordinate system ----
void DoNewAutoCADAxes(const TFPoint& n, TFPoint& ax, TFPoint& ay, TFPoint& az);
void DoPreExtrusion(TFPoint& p, const TFPoint& n);
void DoExtrusion(TFPoint& p, const TFPoint& n);
TFPoint ExtrutionFPoint(const TFPoint& p, const TFPoint& n);
bool Extruded(const TFPoint& n);
TFMatrix ExtrusionToMatrix(const TFPoint& n);
TFMatrix MatFromExtr(const TFPoint& n, double angle);
TFMatrix GetViewTwistMatrix(const TFPoint& direction, double twist);
/// Rodrigues rotation about `axis` through the origin (radians).
TFPoint TurnAroundOfVector(const TFPoint& p, const TFPoint& axis, double angle);

// ---- matrices ----
TFPoint FPointXMat(const TFPoint& p, const TFMatrix& m);
/// Without the translation row (a direction).
TFPoint AffineTransformPoint(const TFPoint& p, const TFMatrix& m);
/// X and Y rounded; magnitudes of 2147483647 or more give 2147483647.
TPoint FPointXMat2DLongint(const TFPoint& p, const TFMatrix& m);
TF2DPoint FPointXMat2D(const TFPoint& p, const TFMatrix& m);
TF2DPoint Pt2DXMat(const TF2DPoint& p, const TFMatrix& m);
TFPoint FPointXMatInverse(const TFPoint& p, const TFMatrix& m);
TFMatrix StdMat(const TFPoint& scale, const TFPoint& offset);
void FMatOffset(TFMatrix& m, const TFPoint& p);
TFMatrix FMatTranslate(const TFMatrix& m, double dx, double dy, double dz);
TFMatrix FMatTranslate(const TFMatrix& m, const TFPoint& t);
/// 3x3 transposed, translation negated (not rotated).
TFMatrix FMatTranspose(const TFMatrix& m);
/// 3x3 transposed, translation copied.
TFMatrix FMatTransform(const TFMatrix& m);
TFMatrix BuildRotMatrix(TciAxes axis, double angle, double eps);
TFMatrix FMatByTranslate(double dx, double dy, double dz);
TFMatrix FMatByTranslate(const TFPoint& t);
TFMatrix FMatByScale(double s);
TFMatrix FMatByScales(double sx, double sy, double sz);
TFMatrix FMatByScales(const TFPoint& s);
TFMatrix FMatByAngle(double angle);
TFMatrix FMatBySkew(double ax, double ay);
TFMatrix FMat2DByParams(double a, double b, double c, double d, double e, double f);
TFMatrix FMatByMirror(const TFPoint& p1, const TFPoint& p2);
TFMatrix FMat2DByImage(const TFPoint& p, const TFPoint& v1, const TFPoint& v2, double size1,
                       double size2);
/// a followed by b.
TFMatrix FMatXMat(const TFMatrix& a, const TFMatrix& b);
/// 2D product in the opposite order: b followed by a.
TFMatrix FMatXMat2D(const TFMatrix& a, const TFMatrix& b);
TFMatrix FMatXMatBase(const TFMatrix& a, const TFMatrix& b, const TFPoint& base);
TFMatrix FMatScale(const TFMatrix& m, const TFPoint& s);
TFMatrix FMatScale(const TFMatrix& m, double s);
TFRect FRectXMat(const TFRect& r, const TFMatrix& m);
bool IsRotatedFMat(const TFMatrix& m, bool checkScale);
bool IsBadMatrix(const TFMatrix& m);
double ScalarXMat(double value, int axis, const TFMatrix& m);
void BuildMatrix(const TFPoint& point, const TFPoint& scale, const TFPoint& extrusion,
                 const TFPoint& base, double angle, TFMatrix& m);
TFPoint ExtractMatrixAbsoluteScale(const TFMatrix& m, double eps);
void ExtractMatrixParams(const TFMatrix& m, TFPoint& origin, TFPoint& scale, TFPoint& extrusion,
                         double& angle);
bool FMatExtractParams2D(const TFMatrix& m, TFPoint& origin, TFPoint& scale, double& angle);
/// Inverse for matrices whose rows are perpendicular; eps is not used.
void InvertMatrix(TFMatrix& m, double eps);
TFMatrix FMatInverse(const TFMatrix& m, double eps);
TFMatrix FMatInverseGausse_Jordan(const TFMatrix& m, double eps);
bool FMatInverse3x3(const TFMatrix& m, TFMatrix& r);
TFMatrix ApplyScale(const TFMatrix& m, const TFPoint& p, const TFRect& box, double x1, double y1,
                    double x2, double y2, bool stretch, bool mirrorY);

// ---- rotations in X/Y ----
TFPoint RotateFPoint(const TFPoint& p, Extended angle);
TPoint RotatePoint(const TPoint& p, Extended angle);
TFPoint RotateAroundFPoint(const TFPoint& p, const TFPoint& center, bool absolute, double angle);
TFPoint RotateFPointOfLine(const TFPoint& p, const TFPoint& c, const TFPoint& q);
void RotateFRect(TFRect& box, Extended angle);

// ---- boxes of the matrix routines ----
void TransRectCorners(TFRect& box, const TFMatrix& m);
/// NaN coordinate, right < left, top < bottom or z2 < z1.
bool IsBadRect(const TFRect& r);
TciBoxType GetBoxType(const TFPoint& v, double eps);
TciBoxType GetBoxType(const TFRect& box, double eps);
TFPoint AlignByBox(int attachment, const TFRect& box, double d);
void CalcDistanceParameters(const TFPoint& p1, const TFPoint& p2, double scale, double& distance,
                            double& angle, double& elevation, TFPoint& delta);

// ---- colours ----
uint32_t GetColorByBackgroud(uint32_t background);

}  // namespace cadlib
