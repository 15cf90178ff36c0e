#include "commands/draw/circle_tangent_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "commands/draw/draw_test_fixture.h"
#include "document/geometry.h"

namespace qz {
namespace {

using testing::DrawTest;

struct Centre {
  double x, y;
};

class TangentCircles : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-angle");
  }
  // The candidate circles shown for the choosing click.
  std::vector<std::array<double, 3>> Shown() {
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i < doc().TempPreviewCount; ++i) {
      const auto& e = doc().TempPreviewList[static_cast<std::size_t>(i)];
      double d[3];
      std::memcpy(d, &e[1], sizeof d);
      out.push_back({d[0], d[1], d[2]});
    }
    return out;
  }
  void ExpectShown(const std::vector<Centre>& want, double r, double tol = 1e-4) {
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(shown[i][0], want[i].x, tol) << i;
      EXPECT_NEAR(shown[i][1], want[i].y, tol) << i;
      EXPECT_NEAR(shown[i][2], r, tol) << i;
    }
  }
  // 2010 on two picked elements (or snapped points, index -1) with radius r.
  void Run2010(int a, Centre pa, int b, Centre pb, double r) {
    Start(2010);
    a < 0 ? Snap(pa.x, pa.y) : Pick(a, pa.x, pa.y);
    b < 0 ? Snap(pb.x, pb.y) : Pick(b, pb.x, pb.y);
    Number(r);
  }
  void ExpectCircle(int i, double x, double y, double r, double tol = 1e-9) {
    ASSERT_LT(i, Count());
    EXPECT_EQ(el(i).Kind, EK_CIRCLE);
    EXPECT_NEAR(el(i).Arc.Cx, x, tol);
    EXPECT_NEAR(el(i).Arc.Cy, y, tol);
    EXPECT_NEAR(el(i).Arc.R, r, tol);
  }
};

TEST_F(TangentCircles, TwoLinesGiveFourCandidatesAndTheClickChooses) {
  const int x = AddLine(0, 0, 10, 0), y = AddLine(0, 0, 0, 10);
  Start(2010);
  EXPECT_EQ(Prompt(), "接円対象要素１を選択して下さい");
  Pick(x, 5, 0);
  EXPECT_EQ(Prompt(), "接円対象要素２を選択して下さい");
  Pick(y, 0, 5);
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  EXPECT_TRUE(MainForm->RepeatOn);
  Number(2);
  EXPECT_EQ(Prompt(), "接円を選択して下さい");
  ExpectShown({{2, -2}, {-2, 2}, {-2, -2}, {2, 2}}, 2);
  const int beeps = Beeps();
  Snap(3, 3);
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(3, 3);
  ExpectCircle(2, 2, 2, 2);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_EQ(Prompt(), "接円対象要素１を選択して下さい");
}

TEST_F(TangentCircles, WorkedCasesOfTheCentreFunctions) {
  const int axis = AddLine(0, 0, 10, 0);
  const int high = AddLine(0, 5, 10, 5);
  const int circle = AddCircle(5, 3, 2);
  const int left = AddCircle(0, 0, 3), right = AddCircle(10, 0, 2);
  Run2010(axis, {5, 0}, circle, {5, 5}, 1);
  ExpectShown({{7.2361, 1}, {2.7639, 1}}, 1);
  Start(2010);
  Run2010(left, {3, 0}, right, {8, 0}, 4);
  ExpectShown({{5.65, 4.1325}, {5.65, -4.1325}}, 4);
  // Too small, parallel lines, points too far apart: no candidate.
  for (const auto& run : {std::tuple{left, Centre{3, 0}, right, Centre{8, 0}, 0.5},
                          std::tuple{axis, Centre{5, 0}, high, Centre{5, 5}, 3.0},
                          std::tuple{-1, Centre{0, 20}, -1, Centre{4, 20}, 2.0}}) {
    const std::size_t shown = responder().shown.size();
    const int before = Count();
    Start(2010);
    Run2010(std::get<0>(run), std::get<1>(run), std::get<2>(run), std::get<3>(run), std::get<4>(run));
    ASSERT_EQ(responder().shown.size(), shown + 1);
    EXPECT_EQ(Messages().back(), "接円は存在しません");
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(Prompt(), "接円対象要素１を選択して下さい");
  }
  Run2010(-1, {0, 20}, -1, {4, 20}, 3);
  ExpectShown({{2, 20 + std::sqrt(5.0)}, {2, 20 - std::sqrt(5.0)}}, 3, 1e-9);
}

TEST_F(TangentCircles, PointAtTheCentreIsReportedThenNoCandidate) {
  const int circle = AddCircle(5, 5, 3);
  Run2010(-1, {5, 5}, circle, {8, 5}, 1);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], "点と中心点が一致しています");
  EXPECT_EQ(m[1], "接円は存在しません");
}

TEST_F(TangentCircles, ASingleCandidateIsAddedAtOnceAndUndoneInOneStep) {
  const int axis = AddLine(0, 0, 10, 0);
  Run2010(-1, {3, 4}, axis, {5, 0}, 2);  // the point 2r above the line
  ASSERT_EQ(Count(), 2);
  ExpectCircle(1, 3, 2, 2);
  EXPECT_EQ(doc().TempPreviewCount, 0);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1));
}

TEST_F(TangentCircles, PointAndCircleCentresTouchTheCircle) {
  // Outside with a large radius: two pairs; on the circle: the two touching at P.
  TangentCentreList list;
  TangentCentresPointCircle(10, 0, 0, 0, 3, 8, list);
  ASSERT_EQ(list.count, 4);
  for (int i = 0; i < 4; ++i) {
    const TangentCentre& c = list.items[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(c.x - 10, c.y), 8, 1e-9);
    EXPECT_NEAR(std::hypot(c.x, c.y), i < 2 ? 5 : 11, 1e-9);
  }
  list.count = 0;
  TangentCentresPointCircle(3, 0, 0, 0, 3, 1, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_NEAR(list.items[0].x, 4, 1e-12);
  EXPECT_NEAR(list.items[1].x, 2, 1e-12);
  // Inside: centres at |r - R| from C.
  list.count = 0;
  TangentCentresPointCircle(1, 0, 0, 0, 3, 1.5, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_NEAR(std::hypot(list.items[0].x, list.items[0].y), 1.5, 1e-9);
  // Line and point: P on the line, then P beyond 2r.
  list.count = 0;
  TangentCentresLinePoint(5, 0, 0, 0, 10, 0, 1, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_NEAR(list.items[0].y, -1, 1e-12);
  EXPECT_NEAR(list.items[1].y, 1, 1e-12);
  list.count = 0;
  TangentCentresLinePoint(5, 3, 0, 0, 10, 0, 1, list);
  EXPECT_EQ(list.count, 0);
}

TEST_F(TangentCircles, ThreeLinesTriangleAndParallelPair) {
  const int a = AddLine(0, 0, 4, 0), b = AddLine(4, 0, 0, 3), c = AddLine(0, 3, 0, 0);
  Start(2020);
  EXPECT_EQ(Prompt(), "接円対象要素１を選択して下さい");
  Pick(a, 2, 0);
  EXPECT_EQ(Prompt(), "接円対象要素２を選択して下さい");
  Pick(b, 2, 1.5);
  EXPECT_EQ(Prompt(), "接円対象要素３を選択して下さい");
  Pick(c, 0, 1);
  EXPECT_EQ(Prompt(), "接円を選択して下さい");
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NEAR(shown[3][0], 1, 1e-12);
  EXPECT_NEAR(shown[3][1], 1, 1e-12);
  EXPECT_NEAR(shown[3][2], 1, 1e-12);
  // The excircles touch all three lines too.
  for (const auto& s : shown)
    for (const int line : {a, b, c}) {
      const LineBody& l = el(line).Line;
      EXPECT_NEAR(std::fabs(SignedLineDistance(l.X1, l.Y1, l.X2, l.Y2, s[0], s[1])), s[2], 1e-9);
    }
  Click(1, 0.1);
  ExpectCircle(3, 1, 1, 1, 1e-12);

  const int low = AddLine(0, 20, 10, 20), upper = AddLine(0, 30, 10, 30), cross = AddLine(5, 10, 5, 40);
  Pick(low, 5, 20);
  Pick(upper, 5, 30);
  Pick(cross, 5, 25);
  ExpectShown({{10, 25}, {0, 25}}, 5, 1e-9);
}

TEST_F(TangentCircles, ThreeLinesThatHaveNoCircleAreReported) {
  const int a = AddLine(-5, 0, 5, 0), b = AddLine(0, -5, 0, 5), c = AddLine(-5, -5, 5, 5);
  const int p = AddLine(-5, 1, 5, 1), q = AddLine(-5, 2, 5, 2);
  Start(2020);
  Pick(a, 1, 0);
  Pick(b, 0, 1);
  Pick(c, 1, 1);
  EXPECT_EQ(Messages().back(), "接円が計算できません");
  Pick(a, 1, 0);
  Pick(p, 1, 1);
  Pick(q, 1, 2);
  EXPECT_EQ(Messages().back(), "全ての線が平行です");
  EXPECT_EQ(Prompt(), "接円対象要素１を選択して下さい");
  EXPECT_EQ(Count(), 5);
}

TEST_F(TangentCircles, SearchNeverOffersAPickedCircleAndEveryCandidateTouchesAllThree) {
  std::mt19937 rng(2020);
  std::uniform_real_distribution<double> pos(-20, 20), rad(1, 8);
  int offered = 0;
  for (int round = 0; round < 6; ++round) {
    const int first = AddCircle(pos(rng), pos(rng), rad(rng));
    const int line = AddLine(-30, pos(rng), 30, pos(rng));
    const Centre point{pos(rng), pos(rng)};
    Start(2020);
    Pick(first, el(first).Arc.Cx + el(first).Arc.R, el(first).Arc.Cy);
    Pick(line, 0, 0);
    Snap(point.x, point.y);
    if (Step() != 4) continue;  // no circle found: reported
    for (const auto& s : Shown()) {
      ++offered;
      const ArcBody& c = el(first).Arc;
      const LineBody& l = el(line).Line;
      EXPECT_FALSE(std::fabs(s[0] - c.Cx) < 0.005 && std::fabs(s[1] - c.Cy) < 0.005 &&
                   std::fabs(s[2] - c.R) < 0.005);
      const double d = std::hypot(s[0] - c.Cx, s[1] - c.Cy);  // outside, inside or enclosing
      EXPECT_LT(std::min(std::fabs(std::fabs(d - c.R) - s[2]), std::fabs(d + c.R - s[2])), 1e-6);
      EXPECT_NEAR(std::fabs(SignedLineDistance(l.X1, l.Y1, l.X2, l.Y2, s[0], s[1])), s[2], 1e-6);
      EXPECT_NEAR(std::hypot(s[0] - point.x, s[1] - point.y), s[2], 1e-6);
    }
    Start(2020);
  }
  EXPECT_GT(offered, 0);
}

}  // namespace
}  // namespace qz
