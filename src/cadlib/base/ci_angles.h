#pragma once
// Angles and directions: direction of a point about a centre, angles between
// lines and vectors, containment of an angle in a counter-clockwise arc, arc
// middles, ellipse parameters and rotation-matrix angles. Degrees unless a
// radians flag says otherwise.
#include "cadlib/base/ci_types.h"

namespace cadlib {

extern const double cnstAngleConvert[2];
extern const double cnstAnglePi[2];
extern const double cnstAnglePiDiv2[2];
extern const double cnstAnglePiMul2[2];

/// No reduction modulo 360; a degenerate arc (start = end) is one direction.
bool IsAngleInAngles(double angle, double start, double end);
bool IsAngleInAnglesAP(const TciArcR& arc, double angle);
bool IsAnglesInAngles(double angle1, double angle2, double start, double end);

/// Direction of p about c in [0, 360) (or radians); coincident points give 90.
double GetAngleByPoints(const TFPoint& c, const TFPoint& p, bool radians = false,
                        double eps = 1e-9, int kx = 1, int ky = 1);
double GetAngleByF2DPoints(const TF2DPoint& c, const TF2DPoint& p, bool radians, double eps);
double GetAngleByPointsI(const TPoint& c, const TPoint& p, bool radians);
double GetAngleOfVector(const TFPoint& v, bool radians);
double GetAngleByCoords(double angle, int signX, int signY);
double GetAngleOfVectorsDirect(const TFPoint& v1, const TFPoint& v2, bool radians);

double GetCosAngleOfVectors(const TFPoint& v1, const TFPoint& v2);
double GetAngleOfVectors(const TFPoint& v1, const TFPoint& v2, bool radians);
double GetAngleOfF2DVectors(const TF2DPoint& v1, const TF2DPoint& v2, bool radians);
double GetAngleOfLines(const TciLine& l1, const TciLine& l2);
/// The angle BAC in degrees; 90 when B or C is at A.
double GetAngleOfLinesEx(const TFPoint& a, const TFPoint& b, const TFPoint& c);
using TciObjProcGetFPoint = TFPoint (*)(const void* item);
double GetAngleOfLinesEx(const void* a, const void* b, const void* c, TciObjProcGetFPoint getter);

TFPoint GetFPointSinCosByAngle(double radians);
TFPoint GetFPointSinCosByFPoints(const TFPoint& p1, const TFPoint& p2);
void SinCosRot90(Extended& sine, Extended& cosine);
void FPointSinCosRot90(TFPoint& p);

double GetAngleByLen(double radius, double length, bool radians);
double GetAngleByChordAndRadius(double chord, double radius);
double GetAngleParam(const TFPoint& center, const TFPoint& major, double ratio, const TFPoint& p,
                     bool absolute);
double GetParamByAngle(double ratio, double angle);
double GetMiddleAngle(double start, double end);
double GetMiddleAngleAP(const TciArcR& arc);
void GetAnglesFromRotMatrix(const TFMatrix& m, double& ax, double& ay, double& az);

}  // namespace cadlib
