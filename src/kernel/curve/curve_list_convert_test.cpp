#include "kernel/curve/curve_list_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_measures.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/fillet_curves.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

class CurveLists : public ::testing::Test {
 protected:
  void SetUp() override { curves_ = CurvePoolLiveCount(); }
  void TearDown() override { EXPECT_EQ(CurvePoolLiveCount(), curves_); }
  int32_t curves_ = 0;
};

KernelCurve* At(const KernelList* l, int i) {
  ListNode* n = ListFirst(l);
  while (i-- > 0 && n) n = n->next;
  return n ? static_cast<KernelCurve*>(n->data) : nullptr;
}

TEST_F(CurveLists, CirclesSplitPolylinesExplodeOthersStay) {
  KernelList* l = ListCreate();
  const Point2 o{0, 0};
  ListAppend(l, NewCircleCurve(&o, 2));
  EXPECT_EQ(SplitCirclesAndPcurves(l), 1);
  ASSERT_EQ(ListCount(l), 2);
  EXPECT_DOUBLE_EQ(At(l, 0)->end.t, 1);
  EXPECT_NEAR(CurveLength(At(l, 0)) + CurveLength(At(l, 1)), 4 * kPi, 1e-12);
  const Point2 pts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ListAppend(l, NewPcurveCurveFromPoints(pts, 4));
  EXPECT_EQ(SplitCirclesAndPcurves(l), 1);
  ASSERT_EQ(ListCount(l), 5);
  for (int i = 0; i < 3; ++i) {
    Point2 s;
    CurveStartPoint(At(l, 2 + i), &s);
    EXPECT_EQ(At(l, 2 + i)->kind, kCurveLine);
    EXPECT_NEAR(s.x, pts[i].x, 1e-12);
    EXPECT_NEAR(s.y, pts[i].y, 1e-12);
  }
  EXPECT_EQ(SplitCirclesAndPcurves(l), 0);
  ListDestroyWith(l, FreeCurveData);
}

TEST_F(CurveLists, MergeCollinearLinesOnePassAtATime) {
  KernelList* l = ListCreate();
  const Point2 p[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  for (int i = 0; i < 3; ++i) ListAppend(l, NewLineCurve(&p[i], &p[i + 1]));
  MergeCollinearLineCurves(l, 0.001);
  ASSERT_EQ(ListCount(l), 2);
  Point2 e;
  CurveEndPoint(At(l, 0), &e);
  EXPECT_NEAR(e.x, 2, 1e-12);
  ListDestroyWith(l, FreeCurveData);
  EXPECT_EQ(MergeCollinearLineCurves(nullptr, 1), nullptr);
}

TEST_F(CurveLists, TangentPolygons) {
  const Point2 a{1, 0}, b{0, 1}, c{-1, 0};
  KernelCurve* quarter = NewArcCurveByBulge(&a, &b, std::tan(kPi / 8));
  KernelCurve* half = NewArcCurveByBulge(&a, &c, 1);
  Point2 out[4];
  ASSERT_EQ(ArcCornerPoints(quarter, 3, out), 3);
  EXPECT_NEAR(out[1].x, 1, 1e-12);
  EXPECT_NEAR(out[1].y, 1, 1e-12);
  ASSERT_EQ(ArcCornerPoints(half, 3, out), 4);
  EXPECT_NEAR(out[1].x, 1, 1e-12);
  EXPECT_NEAR(out[1].y, 1, 1e-12);
  EXPECT_NEAR(out[2].x, -1, 1e-12);
  EXPECT_NEAR(out[2].y, 1, 1e-12);
  const Point2 z{0, 0};
  KernelCurve* line = NewLineCurve(&z, &a);
  EXPECT_EQ(ArcCornerPoints(line, 3, out), 0);
  for (KernelCurve* k : {quarter, half, line}) FreeCurve(k);
}

TEST_F(CurveLists, SlotOutlineOfALine) {
  const Point2 a{0, 0}, b{10, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  KernelCurve *o1 = nullptr, *o2 = nullptr, *c1 = nullptr, *c2 = nullptr;
  CurveSlotOutline(l, 1, &o1, &o2, &c1, &c2);
  ASSERT_TRUE(o1 && o2 && c1 && c2);
  Point2 p;
  CurveStartPoint(o1, &p);
  EXPECT_NEAR(p.y, -1, 1e-12);
  CurveStartPoint(o2, &p);
  EXPECT_NEAR(p.y, 1, 1e-12);
  CurveMidPoint(c1, &p);
  EXPECT_NEAR(p.x, -1, 1e-12);
  CurveMidPoint(c2, &p);
  EXPECT_NEAR(p.x, 11, 1e-12);
  for (KernelCurve* k : {l, o1, o2, c1, c2}) FreeCurve(k);
}

TEST_F(CurveLists, MeasuresOfLinesAndArcs) {
  const Point2 a{0, 0}, b{4, 0}, s{1, 0}, e{-1, 0}, o{0, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  SetCurveRangeT(l, 0.25, 0.75);
  EXPECT_DOUBLE_EQ(CurveSpan(l), 2);
  KernelCurve* half = NewArcCurveByBulge(&s, &e, 1);
  EXPECT_NEAR(CurveSpan(half), 2, 1e-12);
  KernelCurve* circle = NewCircleCurve(&o, 1);
  EXPECT_EQ(CurveChordCount(circle, nullptr, nullptr, 0.01), CurveChordCount(half, nullptr, nullptr, 0.01));
  const Point2 mid{2, 3};
  Point2 far;
  SetCurveRangeT(l, 0, 1);
  ASSERT_EQ(CurveFarthestPoint(l, &mid, nullptr, nullptr, &far), 1);
  EXPECT_DOUBLE_EQ(far.x, 0);  // equidistant: the end at the start parameter
  double t[2];
  ASSERT_EQ(SegmentTangentParams(&static_cast<ArcRecord*>(half->geometry)->segment, 0, 1, 0, t), 1);
  EXPECT_NEAR(t[0], 0.5, 1e-12);
  CurveParam w;
  EXPECT_EQ(CurveParamAtDistance(l, nullptr, nullptr, 3, 1, &w), 1);
  EXPECT_DOUBLE_EQ(w.t, 0.75);
  EXPECT_EQ(w.j, 1);
  EXPECT_EQ(CurveParamAtDistance(l, nullptr, nullptr, 5, 1, &w), 0);
  EXPECT_DOUBLE_EQ(w.t, 1.25);
  EXPECT_EQ(w.j, 2);
  // A forward walk on the circle past its seam fails unless it lands on it.
  const double from = 1.5;
  EXPECT_EQ(CurveParamAtDistance(circle, &from, nullptr, kPi, 1, &w), 0);
  EXPECT_DOUBLE_EQ(w.t, 2);
  for (KernelCurve* k : {l, half, circle}) FreeCurve(k);
}

TEST_F(CurveLists, FilletOfTwoLinesAtRightAngles) {
  const Point2 o{0, 0}, x{5, 0}, y{0, 5}, p{0, 1}, q{5, 1};
  KernelCurve* a = NewLineCurve(&o, &x);
  KernelCurve* b = NewLineCurve(&o, &y);
  Point2 fa, fb, c;
  CurveParam pa, pb;
  ASSERT_TRUE(FilletCurves(a, b, 1, &pa, &pb, &fa, &fb, &c));
  EXPECT_NEAR(c.x, 1, 1e-9);
  EXPECT_NEAR(c.y, 1, 1e-9);
  EXPECT_NEAR(fa.x, 1, 1e-9);
  EXPECT_NEAR(fb.y, 1, 1e-9);
  KernelCurve* parallel = NewLineCurve(&p, &q);
  EXPECT_FALSE(FilletCurves(a, parallel, 0.25, nullptr, nullptr, nullptr, nullptr, &c));
  for (KernelCurve* k : {a, b, parallel}) FreeCurve(k);
}

// Two lines leaving a corner at an angle phi: the circle of radius r touches
// both r cot(phi / 2) from the corner, also in a narrow corner, where the
// tangent points lie far out and the clamped steps alone would not get there.
TEST_F(CurveLists, FilletOfTwoLinesAtAnyAngle) {
  const Point2 o{0, 0}, x{10, 0};
  const double r = 0.5;
  for (const double degrees : {10.0, 60.0, 150.0}) {
    const double phi = degrees * kPi / 180;
    const Point2 y{10 * std::cos(phi), 10 * std::sin(phi)};
    KernelCurve* a = NewLineCurve(&o, &x);
    KernelCurve* b = NewLineCurve(&o, &y);
    Point2 fa{0, 0}, fb{0, 0}, c{0, 0};
    CurveParam pa, pb;
    EXPECT_TRUE(FilletCurves(a, b, r, &pa, &pb, &fa, &fb, &c)) << degrees;
    const double along = r / std::tan(phi / 2);
    EXPECT_NEAR(fa.x, along, 1e-9) << degrees;
    EXPECT_NEAR(fa.y, 0, 1e-9) << degrees;
    EXPECT_NEAR(std::hypot(fb.x, fb.y), along, 1e-9) << degrees;
    EXPECT_NEAR(c.x, along, 1e-9) << degrees;
    EXPECT_NEAR(c.y, r, 1e-9) << degrees;
    FreeCurve(a);
    FreeCurve(b);
  }
}

TEST_F(CurveLists, FilletBetweenALineAndAnArcAtACommonEnd) {
  // A line running down to (0, 1) where a clockwise quarter of the unit
  // circle starts: a left turn of 45 degrees; the fillet of radius 0.2 lies
  // left of both, outside the circle.
  const Point2 a{-1, 2}, b{0, 1}, e{1, 0};
  KernelCurve* line = NewLineCurve(&a, &b);
  KernelCurve* arc = NewArcCurveByBulge(&b, &e, -std::tan(kPi / 8));
  Point2 c, fa, fb;
  CurveParam pa, pb;
  ASSERT_TRUE(FilletCurves(line, arc, 0.2, &pa, &pb, &fa, &fb, &c));
  EXPECT_NEAR((c.x + c.y - 1) / std::sqrt(2.0), 0.2, 1e-9);
  EXPECT_NEAR(std::hypot(c.x, c.y), 1.2, 1e-9);
  EXPECT_NEAR(std::hypot(fb.x, fb.y), 1, 1e-9);
  EXPECT_NEAR(fa.x + fa.y, 1, 1e-9);
  EXPECT_NEAR(std::hypot(fa.x - c.x, fa.y - c.y), 0.2, 1e-9);
  FreeCurve(line);
  FreeCurve(arc);
}

}  // namespace
}  // namespace kernel
