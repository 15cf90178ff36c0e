#include "kernel/curve/ray_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

struct Square {
  std::vector<KernelCurve*> sides;
  explicit Square(double s) {
    const Point2 p[4] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    for (int i = 0; i < 4; ++i) sides.push_back(NewLineCurve(&p[i], &p[(i + 1) % 4]));
  }
  ~Square() {
    for (KernelCurve* c : sides) FreeCurve(c);
  }
};

TEST(RayCrossings, UnitSquareFromInsideCrossesTheRightSideOnly) {
  Square sq(1);
  const Point2 p{0.5, 0.5};
  const int expected[4] = {0, 1, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CurveRayCrossings(sq.sides[i], &p, 1), expected[i]) << "side " << i;
  // Level with the corner (1, 1): both sides that end there are unreliable.
  const Point2 level{0.5, 1};
  EXPECT_EQ(CurveRayCrossings(sq.sides[1], &level, 0), -2);
  // On the bottom side: -1 with the flag, 0 without.
  const Point2 on{0.5, 0};
  EXPECT_EQ(CurveRayCrossings(sq.sides[0], &on, 1), -1);
  EXPECT_EQ(CurveRayCrossings(sq.sides[0], &on, 0), 0);
  // A rotated ray (towards +y) crosses the top side.
  EXPECT_EQ(CurveRayCrossingsAtAngle(sq.sides[2], &p, 0, 1, 1), 1);
  EXPECT_EQ(CurveRayCrossingsAtAngle(sq.sides[1], &p, 0, 1, 1), 0);
}

TEST(RayCrossings, HorizontalPieceAlongTheRay) {
  const Point2 a{2, 0}, b{4, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  const Point2 left{0, 0}, over{3, 0};
  EXPECT_EQ(CurveRayCrossings(l, &left, 1), -2);
  EXPECT_EQ(CurveRayCrossings(l, &over, 1), -1);
  FreeCurve(l);
}

struct CircleCase {
  const char* name;
  Point2 p;
  uint8_t flag;
  int expected;
};

class CircleRay : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleRay, FullCircleFromItsStart) {
  const Point2 o{0, 0};
  KernelCurve* c = NewCircleCurve(&o, 1);
  EXPECT_EQ(CurveRayCrossings(c, &GetParam().p, GetParam().flag), GetParam().expected) << GetParam().name;
  FreeCurve(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, CircleRay,
                         ::testing::Values(CircleCase{"inside", {0, 0.5}, 1, 1}, CircleCase{"outside", {2, 0.5}, 1, 0},
                                           // The ray from the centre meets the circle's start point.
                                           CircleCase{"through_start", {0, 0}, 1, -2},
                                           CircleCase{"touching_top_flag", {0, 1}, 1, -1},
                                           CircleCase{"touching_top", {0, 1}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RayCrossings, RightmostPoints) {
  const Point2 top{0, 1}, bottom{0, -1};
  KernelCurve* half = NewArcCurveByBulge(&top, &bottom, -1);  // clockwise through (1, 0)
  Point2 r{-10, 0};
  CurveParam t;
  ASSERT_TRUE(CurveRaiseRightmost(half, &r, &t));
  EXPECT_NEAR(r.x, 1, 1e-12);
  EXPECT_FALSE(CurveRaiseRightmost(half, &r, &t));
  // An arc that does not contain the circle's rightmost point: its end with the larger x.
  const Point2 a{0, 1}, b{-1, 0};
  KernelCurve* quarter = NewArcCurveByBulge(&a, &b, std::tan(kPi / 8));
  Point2 r2{-10, 0};
  ASSERT_TRUE(CurveRaiseRightmost(quarter, &r2, &t));
  EXPECT_NEAR(r2.x, 0, 1e-12);
  EXPECT_NEAR(t.t, 0, 1e-12);
  FreeCurve(half);
  FreeCurve(quarter);
}

TEST(RayCrossings, SweptAreaDoesNotDependOnTheReferencePoint) {
  const Point2 o{0, 0};
  KernelCurve* circle = NewCircleCurve(&o, 1);
  Square sq(2);
  for (const Point2 ref : {Point2{0, 0}, Point2{3, -7}, Point2{0.5, 0.25}}) {
    EXPECT_NEAR(CurveSweptArea(circle, &ref), kPi, 1e-12);
    double area = 0;
    for (KernelCurve* c : sq.sides) area += CurveSweptArea(c, &ref);
    EXPECT_NEAR(area, 4, 1e-12);
  }
  // A seeded random cross-check: arcs against a fine polygon of their points.
  srand(7);
  for (int k = 0; k < 20; ++k) {
    const Point2 s{rand() % 100 / 10.0, rand() % 100 / 10.0}, e{rand() % 100 / 10.0 + 11, rand() % 100 / 10.0};
    const double bulge = (rand() % 200 - 100) / 60.0;
    KernelCurve* arc = NewArcCurveByBulge(&s, &e, bulge);
    const Point2 ref{1, 2};
    double poly = 0;
    Point2 prev = s;
    for (int i = 1; i <= 4000; ++i) {
      Point2 q;
      const CurveParam cp{i / 4000.0, 0};
      CurvePointAt(arc, &cp, &q);
      poly += ((prev.x - ref.x) * (q.y - ref.y) - (prev.y - ref.y) * (q.x - ref.x)) / 2;
      prev = q;
    }
    EXPECT_NEAR(CurveSweptArea(arc, &ref), poly, 1e-4 * (1 + std::fabs(poly))) << "bulge " << bulge;
    FreeCurve(arc);
  }
  FreeCurve(circle);
}

TEST(RayCrossings, SideOfAHorizontalLine) {
  Square sq(1);
  EXPECT_EQ(CurveSideOfY(sq.sides[2], 0.5), 1);
  EXPECT_EQ(CurveSideOfY(sq.sides[1], 0.5), 0);
  EXPECT_EQ(CurveSideOfY(sq.sides[0], 0.5), -1);
  KernelList* l = ListCreate();
  EXPECT_EQ(CurveListSideOfY(l, 0), 0);
  EXPECT_EQ(BoxSideOfY(l, 0), 0);
  ListAppend(l, sq.sides[2]);
  EXPECT_EQ(CurveListSideOfY(l, 0.5), 1);
  ListAppend(l, sq.sides[0]);
  EXPECT_EQ(CurveListSideOfY(l, 0.5), 0);
  EXPECT_EQ(BoxSideOfY(l, -1), 1);
  ListDestroy(l);
}

}  // namespace
}  // namespace kernel
