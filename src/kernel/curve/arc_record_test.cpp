#include "kernel/curve/arc_record.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

TEST(ArcRecord, CircleOverBothHalves) {
  const Point2 o{0, 0};
  ArcRecord* a = NewCircle(&o, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->segment.sx, 2);
  EXPECT_EQ(a->segment.ex, -2);
  EXPECT_EQ(a->segment.bulge, 1);
  Point2 p;
  ArcPointAt(a, 0.5, &p, nullptr);
  EXPECT_NEAR(p.y, 2, 1e-15);
  ArcPointAt(a, 1.5, &p, nullptr);
  EXPECT_NEAR(p.y, -2, 1e-15);
  EXPECT_NEAR(ArcLength(a, 0, 2), 4 * kPi, 1e-14);
  ArcPointAt(a, -0.3, &p, nullptr);
  EXPECT_EQ(p.x, 2);
  ArcPointAt(a, 2.7, &p, nullptr);  // clamped to 2: the start again
  EXPECT_NEAR(p.x, 2, 1e-15);
  CurveBox b;
  ArcBox(a, 0.5, 1.5, &b);
  EXPECT_NEAR(b.xmin, -2, 1e-15);
  EXPECT_NEAR(b.ymin, -2, 1e-15);
  double t;
  ASSERT_TRUE(ArcFindParam(a, 0.2, 0.6, &o, &t, nullptr));  // the centre: middle of the range
  EXPECT_DOUBLE_EQ(t, 0.4);
  FreeArcRecord(a);
}

TEST(ArcRecord, ZeroRadiusStandsForItsCentre) {
  const Point2 c{3, 4};
  ArcRecord* a = NewCircle(&c, 1e-12);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(ArcIsPoint(a));
  EXPECT_EQ(ArcRadius(a), 0);
  CurveBox b;
  ArcBox(a, 0, 2, &b);
  EXPECT_EQ(b.xmin, b.xmax);
  EXPECT_DOUBLE_EQ(b.xmin, 3);
  Point2 d[2], p, t;
  ASSERT_TRUE(ArcDerivatives(a, 0.3, 1, d));
  EXPECT_DOUBLE_EQ(d[0].y, 4);
  EXPECT_EQ(d[1].x, 0);
  ArcPointAt(a, 0.5, &p, &t);
  EXPECT_DOUBLE_EQ(p.x, 3);
  EXPECT_GT(std::fabs(t.x) + std::fabs(t.y), 0.1);  // the nominal circle's tangent
  double tt = 0, dist = 1;
  ASSERT_TRUE(ArcFindPoint(a, 0, 2, &c, 1e-9, &tt, &dist));
  EXPECT_EQ(tt, 0.5);
  EXPECT_EQ(dist, 0);
  double k;
  EXPECT_FALSE(ArcCurvature(a, &k));
  FreeArcRecord(a);
}

TEST(ArcRecord, NominalRadiiAndFlagTolerances) {
  ArcRecord a;
  const Point2 o{0, 0};
  EXPECT_EQ(MakeArcFromAngles(&o, 0, 0, kPi / 2, 1, &a), 1);
  EXPECT_NEAR(SegmentRadius(&a.segment), 0.5 / std::sin(kPi / 4), 1e-12);
  EXPECT_EQ(MakeArcFromAngles(&o, 0, 0, kTwoPi, 1, &a), 2);
  EXPECT_NEAR(SegmentRadius(&a.segment), 50, 1e-9);
  const Point2 p{1, 0}, q{0, 1};
  ArcRecord* corner = NewCornerArc(&o, 5e-12, &p, &q);
  EXPECT_FALSE(ArcIsPoint(corner));  // base tolerance for corners
  ArcRecord* small = NewCircle(&o, 5e-12);
  EXPECT_TRUE(ArcIsPoint(small));  // coarse tolerance for circles
  ArcRecord* bigger = NewCircle(&o, 5e-11);
  EXPECT_FALSE(ArcIsPoint(bigger));
  FreeArcRecord(corner);
  FreeArcRecord(small);
  FreeArcRecord(bigger);
}

// Zero-radius circles and corner arcs both get the nominal radius of a tenth of
// the coarse-to-base ratio, so a changed ratio changes both alike.
TEST(ArcRecord, NominalRadiusFollowsTheToleranceRatio) {
  struct RestoreRatio {
    ~RestoreRatio() { SetCoarseToleranceRatio(10.0); }
  } restore;
  const Point2 o{0, 0}, p{1, 0}, q{0, 1};
  for (double ratio : {10.0, 20.0}) {
    SCOPED_TRACE(ratio);
    SetCoarseToleranceRatio(ratio);
    ArcRecord* corner = NewCornerArc(&o, 0, &p, &q);
    ArcRecord* circle = NewCircle(&o, 0);
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(ArcIsPoint(corner));
    EXPECT_TRUE(ArcIsPoint(circle));
    EXPECT_NEAR(SegmentRadius(&corner->segment), ratio * 0.1, 1e-12);
    EXPECT_NEAR(SegmentRadius(&circle->segment), ratio * 0.1, 1e-12);
    FreeArcRecord(corner);
    FreeArcRecord(circle);
  }
}

TEST(ArcRecord, OffsetGrowsOrCollapses) {
  const Point2 o{0, 0};
  ArcRecord a, out;
  MakeArcFromAngles(&o, 5, 0, kPi / 2, 1, &a);
  ASSERT_EQ(OffsetArc(&a, 3, &out), 1);  // right of a counter-clockwise arc: outside
  EXPECT_NEAR(ArcRadius(&out), 8, 1e-12);
  ASSERT_EQ(OffsetArc(&a, -5, &out), 1);
  EXPECT_TRUE(ArcIsPoint(&out));
  EXPECT_EQ(out.segment.sx, a.segment.sx);
}

TEST(ArcRecord, AxisExtremesWithinTheRange) {
  const Point2 o{0, 0};
  ArcRecord* a = NewCircle(&o, 1);
  KernelList* l = ListCreate();
  EXPECT_EQ(ArcAxisExtremes(a, 0, 1, 1, l), 1);  // only the top lies on the upper half
  auto* x = static_cast<AxisExtreme*>(ListFirstData(l));
  EXPECT_EQ(x->side, 1);
  EXPECT_NEAR(x->value, 1, 1e-15);
  EXPECT_EQ(ArcAxisExtremes(a, 0, 2, 0, l), 2);
  ListDestroyWith(l, KernelFree);
  FreeArcRecord(a);
}

}  // namespace
}  // namespace kernel
