#include "kernel/curve/kernel_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

// Every test must give back every curve it took.
class KernelCurveTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = CurvePoolLiveCount(); }
  void TearDown() override { EXPECT_EQ(CurvePoolLiveCount(), live_); }
  int32_t live_ = 0;
};

using test::kOrigin;

TEST_F(KernelCurveTest, FullCircleThresholdOnTheSweep) {
  struct Case {
    double sweep;
    double end_t;
  };
  for (const Case& c : {Case{kTwoPi, 2}, Case{kTwoPi - 0.5e-12, 2}, Case{kTwoPi - 2e-12, 1}, Case{kPi, 1}}) {
    KernelCurve* k = NewArcCurve(&kOrigin, 3, 0.5, c.sweep, 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->end.t, c.end_t) << c.sweep;
    EXPECT_EQ(k->end.j, c.end_t > 1 ? 1 : 0);
    FreeCurve(k);
  }
  // A signed sweep: negative runs clockwise, the same arc as direction -1.
  KernelCurve* neg = NewArcCurve(&kOrigin, 3, 0.5, -kPi / 3, 1);
  KernelCurve* cw = NewArcCurve(&kOrigin, 3, 0.5, kPi / 3, -1);
  EXPECT_EQ(static_cast<ArcRecord*>(neg->geometry)->segment.bulge, static_cast<ArcRecord*>(cw->geometry)->segment.bulge);
  EXPECT_LT(static_cast<ArcRecord*>(neg->geometry)->segment.bulge, 0);
  KernelCurve* full_cw = NewArcCurve(&kOrigin, 3, 0.5, -kTwoPi, 1);
  EXPECT_EQ(full_cw->end.t, 2);
  EXPECT_EQ(ArcDirection(static_cast<ArcRecord*>(full_cw->geometry)), -1);
  for (KernelCurve* k : {neg, cw, full_cw}) FreeCurve(k);
  KernelCurve* dot = NewCircleCurve(&kOrigin, 0);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->end.t, 2);
  EXPECT_EQ(dot->box.xmin, dot->box.xmax);
  FreeCurve(dot);
}

TEST_F(KernelCurveTest, CirclesAroundCentreAndDirection) {
  const Point2 s{2, 0};
  KernelCurve* c = NewArcCurveAroundCentre(&kOrigin, &s, &s, -1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->end.t, 2);
  EXPECT_EQ(ArcDirection(static_cast<ArcRecord*>(c->geometry)), 1);  // counter-clockwise whatever was asked
  KernelCurve* cw = NewCircleCurveThroughDir(&kOrigin, &s, 0);
  Point2 a, b;
  const CurveParam half{0.5, 0};
  CurvePointAt(c, &half, &a);
  CurvePointAt(cw, &half, &b);
  EXPECT_NEAR(a.y, 2, 1e-12);
  EXPECT_NEAR(b.y, -2, 1e-12);
  FreeCurve(c);
  FreeCurve(cw);
}

TEST_F(KernelCurveTest, LinesAndCopies) {
  const Point2 p{1, 2};
  KernelCurve* l = NewLineCurveAtAngle(&p, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->start.j, 1);
  EXPECT_EQ(l->end.j, 2);
  Point2 e;
  CurveEndPoint(l, &e);
  EXPECT_EQ(e.x, 11);
  EXPECT_EQ(e.y, 2);
  const CurveParam a{0.5, 1}, b{0.5 + 5e-12, 1};
  EXPECT_EQ(CopyCurveBetweenParams(l, &a, &b), nullptr);
  KernelCurve* part = CopyCurveBetweenParams(l, &a, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->box.xmin, 6);
  EXPECT_NE(part->geometry, l->geometry);
  EXPECT_EQ(CopyCurveBetweenT(l, 0.7, 0.2), nullptr);  // an inverted range is refused
  FreeCurve(part);
  FreeCurve(l);
  FreeCurve(nullptr);
}

TEST_F(KernelCurveTest, Offsets) {
  const Point2 a{0, 0}, b{10, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  KernelCurve* right = NewOffsetCurve(l, 1);
  KernelCurve* left = NewOffsetCurve(l, -1);
  Point2 s, e;
  CurveStartPoint(right, &s);
  CurveEndPoint(right, &e);
  EXPECT_EQ(s.y, -1);
  EXPECT_EQ(e.x, 10);
  CurveStartPoint(left, &s);
  EXPECT_EQ(s.y, 1);
  KernelCurve* arc = NewArcCurve(&kOrigin, 5, 0, kPi / 2, 1);
  EXPECT_EQ(NewOffsetCurve(arc, -5), nullptr);  // collapses onto its centre
  KernelCurve* bigger = NewOffsetCurve(arc, 2);
  ASSERT_NE(bigger, nullptr);
  EXPECT_NEAR(ArcRadius(static_cast<ArcRecord*>(bigger->geometry)), 7, 1e-12);
  EXPECT_NEAR(bigger->box.xmax, 7, 1e-12);
  const Point2 tin{1, 0}, tout{0, 1};
  KernelCurve* corner = NewCornerCurve(&kOrigin, &tin, &tout);
  KernelCurve* round = NewOffsetCurve(corner, 1);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->kind, kCurveArc);
  EXPECT_EQ(NewOffsetCurve(corner, 0), nullptr);
  const Point2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  KernelCurve* pc = NewPcurveCurveFromPoints(pts, 3);
  KernelList* list = ListCreate();
  EXPECT_EQ(OffsetCurveToList(pc, 0, list), 1);  // a copy
  EXPECT_EQ(OffsetCurveToList(pc, 1, list), 1);
  auto* off = static_cast<KernelCurve*>(ListLastData(list));
  EXPECT_EQ(off->end.t, 3);  // two sides and the corner arc
  ListDestroyWith(list, FreeCurveData);
  for (KernelCurve* k : {l, right, left, arc, bigger, corner, round, pc}) FreeCurve(k);
}

TEST_F(KernelCurveTest, FreeGeometryTwiceIsHarmless) {
  KernelCurve* c = NewCircleCurve(&kOrigin, 1);
  const int32_t arcs = ArcPoolLiveCount();
  FreeCurveGeometry(c);
  EXPECT_EQ(ArcPoolLiveCount(), arcs - 1);
  FreeCurveGeometry(c);
  EXPECT_EQ(ArcPoolLiveCount(), arcs - 1);
  FreeCurve(c);
}

}  // namespace
}  // namespace kernel
