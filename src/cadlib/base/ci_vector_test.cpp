#include "cadlib/base/ci_vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cadlib {
namespace {

void ExpectPoint(const TFPoint& p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_NEAR(p.Z, z, tol);
}

TEST(CiVector, ExtrusionOfTheWorldAxisAndItsReverse) {
  TFPoint p{1, 2, 3};
  DoExtrusion(p, {0, 0, 1});
  ExpectPoint(p, 1, 2, 3);
  p = {1, 2, 3};
  DoExtrusion(p, {0, 0, -1});
  ExpectPoint(p, -1, 2, -3);
}

TEST(CiVector, ArbitraryAxisThresholdIsStrict) {
  TFPoint ax, ay, az;
  DoNewAutoCADAxes({0.0157, 0, 1}, ax, ay, az);  // unit X about 0.015698: Z-axis branch
  TFPoint zx = Ort(Vector(cnstZOrtAxis, az));
  ExpectPoint(ax, zx.X, zx.Y, zx.Z);
  DoNewAutoCADAxes({0.0156, 0, 1}, ax, ay, az);  // about 0.015598: Y-axis branch
  TFPoint yx = Ort(Vector(cnstYOrtAxis, az));
  ExpectPoint(ax, yx.X, yx.Y, yx.Z);
}

TEST(CiVector, PreExtrusionThenExtrusionRoundTrips) {
  const TFPoint normals[] = {{0.3, -0.4, 0.8}, {1, 0, 0}, {0.01, 0.01, -1}};
  for (const auto& n : normals) {
    TFPoint p{5, -7, 2};
    DoPreExtrusion(p, n);
    DoExtrusion(p, n);
    ExpectPoint(p, 5, -7, 2, 1e-9);
  }
}

TEST(CiVector, DistanceBelowTheSquaredThresholdIsZero) {
  EXPECT_EQ(DistanceFPoint2D({0, 0, 0}, {1e-5, 0, 0}), 0.0);
  EXPECT_NEAR(DistanceFPoint2D({0, 0, 0}, {1e-4, 0, 0}), 1e-4, 1e-18);
}

TEST(CiVector, ModuloAndArcTangent) {
  EXPECT_EQ(double(ciMod(-30, 360)), -30);
  EXPECT_EQ(double(ciMod(725, 360)), 5);
  Extended r = 0;
  EXPECT_FALSE(ciModAngle(3e9, r, false));
  EXPECT_EQ(double(r), 3e9);
  struct { Extended x, y; double deg; } cases[] = {{0, -5, 270}, {-1, -1, 225}, {1, -1, 315}, {0, 0, 90}, {1, 0, 0}};
  for (const auto& c : cases) EXPECT_NEAR(double(ciArcTan2(c.x, c.y)), c.deg, 1e-12);
  EXPECT_EQ(ciSignZ(5e-10), 0);
  EXPECT_EQ(ciSign(0), 1);
}

TEST(CiVector, ReverseScaleAndMinorPoint) {
  ExpectPoint(ReverseScale({2, 0, 4}), 1, 1, 1);
  ExpectPoint(ReverseScale({2, 4, 8}), 0.5, 0.25, 0.125);
  ExpectPoint(MinorFPoint({1, 2, 3}, {0, 0, 0}, 1), 1, -2, 3);
  ExpectPoint(MinorFPoint({1, 2, 3}, {0, 0, 0}, 7), -1, -2, -3);
  ExpectPoint(PlaneNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0, 0, 1);
  ExpectPoint(Ort({0, 0, 0}), 0, 0, 0);
}

TEST(CiVector, AbsoluteScaleRepairsMissingAxes) {
  TFMatrix m;  // only X scaled by 3, Y and Z rows zero
  m.M[0][0] = 3;
  ExpectPoint(ExtractMatrixAbsoluteScale(m, 1e-9), 3, 3, 3);
  ExpectPoint(ExtractMatrixAbsoluteScale(TFMatrix{}, 1e-100), 1e-99, 1e-99, 1e-99, 1e-112);
}

TEST(CiVector, ExtractParamsOfANegativeRotation) {
  TFPoint origin, scale, extrusion;
  double angle = 0;
  ExtractMatrixParams(FMatByAngle(-90), origin, scale, extrusion, angle);
  EXPECT_NEAR(angle, 90, 1e-9);
  EXPECT_NEAR(scale.X, -1, 1e-12);
  EXPECT_NEAR(scale.Y, -1, 1e-12);
}

TEST(CiVector, RotatedMatrixTest) {
  EXPECT_TRUE(IsRotatedFMat(cnstIdentityMat, true));
  EXPECT_FALSE(IsRotatedFMat(cnstCrossYMat, true));
  EXPECT_FALSE(IsRotatedFMat(cnstIdentityMat, false));
  EXPECT_TRUE(IsRotatedFMat(FMatByAngle(30), false));
}

TEST(CiVector, ProductOrderOfFMatXMatAndFMatXMat2D) {
  TFMatrix t = FMatByTranslate(1, 0, 0), r = FMatByAngle(90);
  ExpectPoint(FPointXMat(cnstFPointZero, FMatXMat(t, r)), 0, 1, 0);
  ExpectPoint(FPointXMat(cnstFPointZero, FMatXMat2D(t, r)), 1, 0, 0);
}

TEST(CiVector, Inverses) {
  TFMatrix inv = FMatInverseGausse_Jordan(FMatByTranslate(5, 6, 7), 1e-9);
  ExpectPoint({inv.M[3][0], inv.M[3][1], inv.M[3][2]}, -5, -6, -7);
  TFMatrix s = FMatInverse(FMatByScales(2, 4, 8), 0);
  ExpectPoint({s.M[0][0], s.M[1][1], s.M[2][2]}, 0.5, 0.25, 0.125);
  TFMatrix general = FMatXMat(FMatXMat(FMatByScales(2, 3, 1), FMatByAngle(30)), FMatByTranslate(4, -1, 2));
  TFPoint p{1.5, -2, 0.5};
  ExpectPoint(FPointXMat(FPointXMat(p, general), FMatInverseGausse_Jordan(general, 1e-12)), p.X, p.Y, p.Z, 1e-9);
  TFMatrix singular = FMatByScales(1, 0, 1), r;
  EXPECT_FALSE(FMatInverse3x3(singular, r));
  EXPECT_EQ(r.M[1][1], 1);
  EXPECT_EQ(r.M[0][1], 0);
}

TEST(CiVector, RotationMatrixIsExactAtRightAngles) {
  TFMatrix m = BuildRotMatrix(axisZ, 3.14159265358979323846 / 2, 1e-9);
  EXPECT_EQ(m.M[0][0], 0);
  EXPECT_EQ(m.M[0][1], 1);
  EXPECT_EQ(m.M[1][0], -1);
  TFMatrix y = BuildRotMatrix(axisY, 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(y.M[0][2], -std::sin(0.3));
  EXPECT_DOUBLE_EQ(y.M[2][0], std::sin(0.3));
  TFMatrix back = BuildRotMatrix(axisZ, -3.14159265358979323846, 1e-9);
  EXPECT_EQ(back.M[0][0], -1);
  EXPECT_EQ(back.M[0][1], 0);
}

TEST(CiVector, BoxTransformsAndChecks) {
  TFRect b = MakeFRect(0, 1, 0, 2, 0, 0);
  TransRectCorners(b, FMatByAngle(90));
  EXPECT_NEAR(b.Left, -1, 1e-12);
  EXPECT_NEAR(b.Top, 2, 1e-12);
  EXPECT_NEAR(b.Right, 0, 1e-12);
  EXPECT_NEAR(b.Bottom, 0, 1e-12);
  TFRect r = MakeFRect(0, 2, 0, 4, 0, 0);
  RotateFRect(r, 90);
  EXPECT_NEAR(r.Left, -2, 1e-12);
  EXPECT_NEAR(r.Top, 4, 1e-12);
  EXPECT_NEAR(r.Right, 0, 1e-12);
  EXPECT_NEAR(r.Bottom, 0, 1e-12);
  EXPECT_TRUE(IsBadRect(cnstBadRect));
  EXPECT_TRUE(IsBadRect(MakeFRect(0, 0, 0, 1, 1, 0)));  // top below bottom
  EXPECT_FALSE(IsBadRect(MakeFRect(1, 1, 1, 1, 1, 1)));
  EXPECT_TRUE(IsBadRect(MakeFRect(NAN, 1, 0, 2, 0, 0)));
  EXPECT_EQ(GetBoxType(TFPoint{0, 5, 0}, 1e-9), bxY);
  EXPECT_EQ(GetBoxType(TFPoint{1, 0, 1}, 1e-9), bxXZ);
}

TEST(CiVector, CheckAnglesMakesAFullCircleOfEqualAngles) {
  double s = 0, e = 360;
  CheckAngles(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 360);
  s = -90;
  e = 90;
  CheckAngles(s, e);
  EXPECT_EQ(s, 270);
  EXPECT_EQ(e, 90);
}

TEST(CiVector, LongintTransformSaturates) {
  TPoint p = FPointXMat2DLongint({-3e9, 10.5, 0}, cnstIdentityMat);
  EXPECT_EQ(p.X, 2147483647);
  EXPECT_EQ(p.Y, 10);
}

TEST(CiVector, RotateAroundAPointTooCloseToTheCentreKeepsIt) {
  ExpectPoint(RotateAroundFPoint({1e-5, 0, 2}, {0, 0, 0}, false, 1), 1e-5, 0, 2);
  ExpectPoint(RotateAroundFPoint({1, 0, 2}, {0, 0, 0}, false, 3.14159265358979323846 / 2), 0, 1, 2);
}

TEST(CiVector, ColourAgainstTheBackground) {
  EXPECT_EQ(GetColorByBackgroud(0), 0x00FFFFFFu);
  EXPECT_EQ(GetColorByBackgroud(0x0000FF), 0x262626u);  // 38 in each channel
}

}  // namespace
}  // namespace cadlib
