#include "kernel/curve/curve_eval.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::kOrigin;

TEST(CurveEval, Closedness) {
  KernelCurve* c = NewCircleCurve(&kOrigin, 1);
  EXPECT_TRUE(CurveIsClosed(c));
  SetCurveEndT(c, 1.5);
  EXPECT_FALSE(CurveIsClosed(c));
  const Point2 b{1, 0};
  KernelCurve* l = NewLineCurve(&kOrigin, &b);
  SetCurveRangeT(l, 0.3, 0.3);
  EXPECT_TRUE(CurveIsClosed(l));  // a collapsed range counts as closed
  const Point2 sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  KernelCurve* p = NewPcurveCurveFromPoints(sq, 4);
  EXPECT_TRUE(CurveIsClosed(p));
  for (KernelCurve* k : {c, l, p}) FreeCurve(k);
}

TEST(CurveEval, RangeComparisonAndTrim) {
  const Point2 b{1, 0};
  KernelCurve* l = NewLineCurve(&kOrigin, &b);
  EXPECT_EQ(CompareParamToRange(l, -1e-12), -1);
  EXPECT_EQ(CompareParamToRange(l, -0.5e-12), 0);
  EXPECT_EQ(CompareParamToRange(l, 1 + 1e-12), 1);
  const CurveParam at_end{1, 2}, beyond{1.5, 2};
  EXPECT_NE(TrimCurveStart(l, &at_end), nullptr);
  SetCurveRangeT(l, 0, 1);
  const CurveBox before = l->box;
  EXPECT_EQ(TrimCurveStart(l, &beyond), nullptr);
  EXPECT_EQ(l->start.t, 0);
  EXPECT_EQ(l->box.xmax, before.xmax);
  FreeCurve(l);
}

TEST(CurveEval, ReverseAndCopyAreIndependent) {
  const Point2 a{0, 0}, b{10, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  SetCurveRangeT(l, 0.2, 0.7);
  ReverseCurve(l);
  EXPECT_NEAR(l->start.t, 0.3, 1e-15);
  EXPECT_NEAR(l->end.t, 0.8, 1e-15);
  Point2 s;
  CurveStartPoint(l, &s);
  EXPECT_NEAR(s.x, 7, 1e-12);  // the same stretch, run the other way
  const Point2 pts[2] = {{0, 0}, {1, 1}};
  KernelCurve* p = NewPcurveCurveFromPoints(pts, 2);
  ReverseCurve(p);
  Point2 ps;
  CurveStartPoint(p, &ps);
  EXPECT_EQ(ps.x, 0);  // pcurves are left as they are
  KernelCurve* arc = NewArcCurve(&kOrigin, 2, 0, kPi / 2, 1);
  KernelCurve copy;
  ASSERT_NE(CopyCurveInto(arc, &copy), nullptr);
  ReverseCurve(&copy);
  Point2 as;
  CurveStartPoint(arc, &as);
  EXPECT_NEAR(as.x, 2, 1e-15);
  FreeCurveGeometry(&copy);
  for (KernelCurve* k : {l, p, arc}) FreeCurve(k);
}

TEST(CurveEval, ReversedFullCircleKeepsItsPoints) {
  KernelCurve* c = NewCircleCurve(&kOrigin, 1);
  SetCurveRangeT(c, 0.5, 1.5);  // the top to the bottom over the left side
  Point2 s0, e0, m0;
  CurveStartPoint(c, &s0);
  CurveEndPoint(c, &e0);
  CurveMidPoint(c, &m0);
  ReverseCurve(c);
  Point2 s1, e1, m1;
  CurveStartPoint(c, &s1);
  CurveEndPoint(c, &e1);
  CurveMidPoint(c, &m1);
  EXPECT_NEAR(Point2Distance(&s1, &e0), 0, 1e-12);
  EXPECT_NEAR(Point2Distance(&e1, &s0), 0, 1e-12);
  EXPECT_NEAR(Point2Distance(&m1, &m0), 0, 1e-12);
  FreeCurve(c);
}

TEST(CurveEval, MidTangentSampleAndOffsetPoint) {
  const Point2 a{0, 0}, b{4, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  Point2 p, t;
  ASSERT_TRUE(CurveMidPointTangent(l, -1, &p, &t));
  EXPECT_EQ(t.x, -4);
  ASSERT_TRUE(CurveMidPointTangent(l, 0, &p, &t));
  EXPECT_EQ(t.x, 4);
  Point2 pts[2];
  EXPECT_TRUE(SampleCurve(l, nullptr, nullptr, 2, pts, nullptr, nullptr));
  EXPECT_EQ(pts[1].x, 4);
  EXPECT_FALSE(SampleCurve(l, nullptr, nullptr, 1, pts, nullptr, nullptr));
  Point2 o;
  const CurveParam mid{0.5, 1};
  ASSERT_TRUE(OffsetCurvePointAt(l, &mid, 3, &o));
  EXPECT_DOUBLE_EQ(o.x, 2);
  EXPECT_DOUBLE_EQ(o.y, -3);
  KernelCurve* c = NewCircleCurve(&kOrigin, 2);
  Point2 d[3];
  ASSERT_TRUE(OffsetCurveDerivatives(c, &mid, 1, 1, d));
  EXPECT_NEAR(std::hypot(d[0].x, d[0].y), 3, 1e-12);
  FreeCurve(c);
  FreeCurve(l);
}

}  // namespace
}  // namespace kernel
