#include "commands/edit/chamfer_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qz::testing {
namespace {

constexpr double kChamferTol = 1e-6;

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// Distance of a point from the infinite line.
double LineDist(const CornerLine& l, double px, double py) {
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  return std::fabs(dx * (py - l.y1) - dy * (px - l.x1)) / std::hypot(dx, dy);
}

double CircleDist(const CornerCircle& k, double px, double py) {
  return std::fabs(Dist(k.cx, k.cy, px, py) - k.r);
}

// Either element given as a line or a circle.
struct Shape {
  bool isLine;
  CornerLine line;
  CornerCircle circle;
  double DistanceTo(double x, double y) const {
    return isLine ? LineDist(line, x, y) : CircleDist(circle, x, y);
  }
};
Shape L(double x1, double y1, double x2, double y2) { return {true, {x1, y1, x2, y2}, {}}; }
Shape K(double cx, double cy, double r) { return {false, {}, {cx, cy, r}}; }

void Candidates(const Shape& e1, const Shape& e2, double c, ChamferCandidateList& list) {
  if (e1.isLine && e2.isLine) ChamferCandidatesLineLine(e1.line, e2.line, c, list);
  else if (e1.isLine) ChamferCandidatesLineCircle(e1.line, e2.circle, c, list);
  else if (e2.isLine) ChamferCandidatesCircleLine(e2.line, e1.circle, c, list);
  else ChamferCandidatesCircleCircle(e1.circle, e2.circle, c, list);
}

struct CandidateCase {
  const char* name;
  Shape e1, e2;
  double c;
  int count;
  std::vector<std::pair<double, double>> corners;  // where the elements meet
};

// Every candidate puts p1 on element 1 and p2 on element 2, both at the size
// from one common meeting point, with M at the midpoint.
TEST(ChamferCandidates, PointsLieOnTheirElementsAtTheSizeFromTheCorner) {
  const std::vector<CandidateCase> cases = {
      {"crossing lines", L(-10, 0, 10, 0), L(0, -10, 0, 10), 2, 4, {{0, 0}}},
      // Below the intersection's tangency tolerance the lines still give both points.
      {"crossing lines, smallest size", L(-10, 0, 10, 0), L(3, -10, -3, 10), 0.00005, 4, {{0, 0}}},
      // The corner lies beyond both segments: the candidates still sit on the lines.
      {"lines that do not reach each other", L(0, 0, 5, 0), L(10, 1, 10, 5), 2, 4, {{10, 0}}},
      {"parallel lines", L(0, 0, 10, 0), L(0, 5, 10, 5), 2, 0, {}},
      {"line crossing a circle", L(-10, 0, 10, 0), K(0, 0, 5), 1, 8, {{-5, 0}, {5, 0}}},
      {"line touching a circle", L(-10, 5, 10, 5), K(0, 0, 5), 1, 2, {{0, 5}}},
      {"line missing a circle", L(-10, 9, 10, 9), K(0, 0, 5), 1, 0, {}},
      // A size beyond the circle's diameter gives no point on the circle.
      {"size beyond the diameter", L(-10, 0, 10, 0), K(0, 0, 5), 11, 0, {}},
      {"circle then line", K(0, 0, 5), L(-10, 0, 10, 0), 1, 8, {{-5, 0}, {5, 0}}},
      {"crossing circles", K(0, 0, 5), K(6, 0, 5), 1, 8, {{3, 4}, {3, -4}}},
      {"touching circles", K(0, 0, 5), K(10, 0, 5), 1, 2, {{5, 0}}},
      {"circles apart", K(0, 0, 5), K(20, 0, 5), 1, 0, {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ChamferCandidateList list;
    Candidates(tc.e1, tc.e2, tc.c, list);
    ASSERT_EQ(list.count, tc.count);
    for (int i = 0; i < list.count; ++i) {
      const ChamferCandidate& k = list.items[i];
      EXPECT_NEAR(tc.e1.DistanceTo(k.p1x, k.p1y), 0, kChamferTol) << "candidate " << i;
      EXPECT_NEAR(tc.e2.DistanceTo(k.p2x, k.p2y), 0, kChamferTol) << "candidate " << i;
      EXPECT_NEAR(k.mx, (k.p1x + k.p2x) / 2, kChamferTol);
      EXPECT_NEAR(k.my, (k.p1y + k.p2y) / 2, kChamferTol);
      bool fromACorner = false;
      for (const auto& [xx, xy] : tc.corners)
        fromACorner |= std::fabs(Dist(xx, xy, k.p1x, k.p1y) - tc.c) < kChamferTol &&
                       std::fabs(Dist(xx, xy, k.p2x, k.p2y) - tc.c) < kChamferTol;
      EXPECT_TRUE(fromACorner) << "candidate " << i;
    }
  }
}

// Crossing lines: the four candidates are the four different corners.
TEST(ChamferCandidates, CrossingLinesGiveFourDistinctChamfers) {
  ChamferCandidateList list;
  ChamferCandidatesLineLine({-10, 0, 10, 0}, {0, -10, 0, 10}, 2, list);
  ASSERT_EQ(list.count, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      EXPECT_GT(Dist(list.items[i].mx, list.items[i].my, list.items[j].mx, list.items[j].my), 1)
          << i << " and " << j;
}

// Where the elements only touch, each of the two candidates stays on one
// side of the touching point, whichever way the line runs.
TEST(ChamferCandidates, TouchingElementsPairPointsOfTheSameSide) {
  for (const CornerLine line : {CornerLine{-10, 5, 10, 5}, CornerLine{10, 5, -10, 5}}) {
    SCOPED_TRACE(line.x1);
    ChamferCandidateList list;
    ChamferCandidatesLineCircle(line, {0, 0, 5}, 1, list);
    ASSERT_EQ(list.count, 2);
    for (int i = 0; i < 2; ++i) EXPECT_GT(list.items[i].p1x * list.items[i].p2x, 0) << i;
    EXPECT_LT(list.items[0].p1x * list.items[1].p1x, 0);
  }
  ChamferCandidateList list;
  ChamferCandidatesCircleCircle({0, 0, 5}, {10, 0, 5}, 1, list);
  ASSERT_EQ(list.count, 2);
  for (int i = 0; i < 2; ++i) EXPECT_GT(list.items[i].p1y * list.items[i].p2y, 0) << i;
  EXPECT_LT(list.items[0].p1y * list.items[1].p1y, 0);
}

TEST(ChamferCandidates, CirclePickedFirstHoldsItsPointFirst) {
  ChamferCandidateList lineFirst, circleFirst;
  ChamferCandidatesLineCircle({-10, 0, 10, 0}, {0, 0, 5}, 1, lineFirst);
  ChamferCandidatesCircleLine({-10, 0, 10, 0}, {0, 0, 5}, 1, circleFirst);
  ASSERT_EQ(circleFirst.count, lineFirst.count);
  for (int i = 0; i < lineFirst.count; ++i) {
    EXPECT_DOUBLE_EQ(circleFirst.items[i].p1x, lineFirst.items[i].p2x);
    EXPECT_DOUBLE_EQ(circleFirst.items[i].p1y, lineFirst.items[i].p2y);
    EXPECT_DOUBLE_EQ(circleFirst.items[i].p2x, lineFirst.items[i].p1x);
    EXPECT_DOUBLE_EQ(circleFirst.items[i].p2y, lineFirst.items[i].p1y);
  }
}

TEST(ChamferCandidates, ListKeepsAtMostEight) {
  ChamferCandidateList list;
  ChamferCandidatesCircleCircle({0, 0, 5}, {6, 0, 5}, 1, list);
  ASSERT_EQ(list.count, 8);
  ChamferCandidatesLineLine({-10, 0, 10, 0}, {0, -10, 0, 10}, 2, list);
  EXPECT_EQ(list.count, 8);
  EXPECT_FALSE(list.Append(0, 0, 1, 1));
}

struct MeetCase {
  const char* name;
  Shape e1, e2;
  double qx, qy;
  double x, y;
};

TEST(CornerMeetPoint, LineOrCircleWithACircle) {
  const std::vector<MeetCase> cases = {
      {"line crossing, nearer to the click", L(-10, 0, 10, 0), K(0, 0, 5), 4, 1, 5, 0},
      {"line crossing, other side", L(-10, 0, 10, 0), K(0, 0, 5), -4, 1, -5, 0},
      {"line crossing, tie takes the second", L(-10, 0, 10, 0), K(0, 0, 5), 0, 3, 5, 0},
      {"line touching", L(-10, 5, 10, 5), K(0, 0, 5), -7, 0, 0, 5},
      {"line missing: foot of the perpendicular", L(-10, 8, 10, 8), K(2, 0, 5), 0, 0, 2, 8},
      {"circles crossing, nearer to the click", K(0, 0, 5), K(6, 0, 5), 3, -9, 3, -4},
      {"circles touching", K(0, 0, 5), K(10, 0, 5), 0, 9, 5, 0},
      {"circles apart: middle of the gap", K(0, 0, 2), K(10, 0, 4), 0, 0, 4, 0},
      {"small circle inside the first", K(0, 0, 10), K(2, 0, 3), 0, 0, 7.5, 0},
      {"first circle inside the second", K(2, 0, 3), K(0, 0, 10), 0, 0, 7.5, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    double x = -99, y = -99;
    if (tc.e1.isLine) LineCircleMeetPoint(tc.e1.line, tc.e2.circle, tc.qx, tc.qy, x, y);
    else CircleCircleMeetPoint(tc.e1.circle, tc.e2.circle, tc.qx, tc.qy, x, y);
    EXPECT_NEAR(x, tc.x, kChamferTol);
    EXPECT_NEAR(y, tc.y, kChamferTol);
  }
}

TEST(CornerMeetPoint, PointBeyondContinuesFromAThroughB) {
  double x = 0, y = 0;
  PointBeyond(0, 0, 3, 4, 5, x, y);
  EXPECT_NEAR(x, 6, kChamferTol);
  EXPECT_NEAR(y, 8, kChamferTol);
  PointBeyond(1, 1, 1, 1, 5, x, y);  // no direction: B itself
  EXPECT_NEAR(x, 1, kChamferTol);
  EXPECT_NEAR(y, 1, kChamferTol);
}

}  // namespace
}  // namespace qz::testing
