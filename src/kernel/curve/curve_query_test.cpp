#include "kernel/curve/curve_query.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::kOrigin;

TEST(CurveQuery, ArcData) {
  KernelCurve* q = NewArcCurve(&kOrigin, 3, 0, kPi / 2, 1);
  Point2 c{9, 9};
  double r = 0, a0 = 1, sw = 0;
  int32_t dir = 0;
  ASSERT_TRUE(GetArcCurveData(q, &c, &r, &a0, &sw, &dir));
  EXPECT_NEAR(c.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(r, 3);
  EXPECT_EQ(a0, 0);
  EXPECT_NEAR(sw, kPi / 2, 1e-15);
  EXPECT_EQ(dir, 1);
  const Point2 b{1, 0};
  KernelCurve* l = NewLineCurve(&kOrigin, &b);
  Point2 untouched{7, 7};
  EXPECT_FALSE(GetArcCurveData(l, &untouched, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(untouched.x, 7);
  KernelCurve* below = NewArcCurve(&kOrigin, 1, kThreeHalvesPi, kPi / 2, 1);
  double angle = 0;
  ASSERT_TRUE(ArcCurveStartAngle(below, &angle));
  EXPECT_EQ(angle, 4.7123889803846915);
  for (KernelCurve* k : {q, l, below}) FreeCurve(k);
}

TEST(CurveQuery, NearestPointInRange) {
  const Point2 b{1, 0};
  KernelCurve* l = NewLineCurve(&kOrigin, &b);
  const Point2 just{1 + 0.5e-12, 5}, far{1.1, 5};
  CurveParam p;
  EXPECT_TRUE(CurveNearestPointInRange(l, &just, &p, nullptr));
  EXPECT_FALSE(CurveNearestPointInRange(l, &far, &p, nullptr));
  EXPECT_TRUE(CurveNearestPoint(l, &far, &p, nullptr));
  EXPECT_NEAR(p.t, 1.1, 1e-15);
  FreeCurve(l);
}

TEST(CurveQuery, ExtremeCoordinates) {
  KernelCurve* half = NewArcCurve(&kOrigin, 2, 0, kPi, 1);  // above its diameter
  double v = 0;
  ASSERT_TRUE(CurveExtremeCoordinate(half, 1, 1, &v));
  EXPECT_NEAR(v, 2, 1e-15);
  ASSERT_TRUE(CurveExtremeCoordinate(half, 1, -1, &v));
  EXPECT_NEAR(v, 0, 1e-15);
  FreeCurve(half);
}

TEST(CurveQuery, MotionsKeepBoxesAndShape) {
  KernelCurve* a = NewArcCurve(&kOrigin, 2, 0, kPi / 2, 1);
  const Point2 n{1, 0};
  MirrorCurve(a, &kOrigin, &n);
  int32_t dir = 0;
  double r = 0;
  ArcCurveDirection(a, &dir);
  ArcCurveRadius(a, &r);
  EXPECT_EQ(dir, -1);
  EXPECT_DOUBLE_EQ(r, 2);
  EXPECT_NEAR(a->box.xmin, -2, 1e-12);
  const Point2 c{5, 5};
  KernelCurve* circle = NewCircleCurve(&c, 1);
  ScaleCurve(circle, &c, 2);
  ArcCurveRadius(circle, &r);
  EXPECT_DOUBLE_EQ(r, 2);
  Point2 centre;
  ArcCurveCentre(circle, &centre);
  EXPECT_NEAR(centre.x, 5, 1e-12);
  EXPECT_NEAR(circle->box.xmax, 7, 1e-12);
  const AffineTransform shear{1, 1, 0, 0, 1, 0};
  EXPECT_EQ(TransformCurve(circle, &shear), nullptr);
  const Point2 same[2] = {{1, 1}, {1, 1}};
  EXPECT_EQ(MirrorCurveInLine(circle, same), nullptr);
  const Point2 v{1, 2};
  const Point2 tin{1, 0}, tout{0, 1};
  KernelCurve* corner = NewCornerCurve(&kOrigin, &tin, &tout);
  TranslateCurve(corner, &v);
  Point2 cp;
  CurveStartPoint(corner, &cp);
  EXPECT_EQ(cp.y, 2);
  EXPECT_EQ(corner->box.ymin, 2);
  for (KernelCurve* k : {a, circle, corner}) FreeCurve(k);
}

TEST(CurveQuery, FindPointAndLength) {
  const Point2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  KernelCurve* p = NewPcurveCurveFromPoints(pts, 3);
  EXPECT_NEAR(CurveLength(p), 20, 1e-12);
  const Point2 on{10, 4};
  CurveParam q;
  double d = 1;
  ASSERT_TRUE(CurveFindPoint(p, &on, 1e-9, &q, &d));
  EXPECT_NEAR(q.t, 1.4, 1e-12);
  EXPECT_EQ(q.j, 1);
  EXPECT_NEAR(d, 0, 1e-12);
  EXPECT_EQ(CurveVertexCount(p), 3);
  FreeCurve(p);
}

}  // namespace
}  // namespace kernel
