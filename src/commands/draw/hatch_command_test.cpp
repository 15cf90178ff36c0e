#include "commands/draw/hatch_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "commands/draw/draw_test_fixture.h"
#include "document/mdi_child.h"

namespace qz {
namespace {

using testing::DrawTest;

class Hatching : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-hatch");
    HatchAngle() = 45.0;
    HatchPitch() = 10.0;
  }
  void Group(int index, int group) { el(index).Group = static_cast<std::int16_t>(group); }
  // A grouped axis-parallel rectangle; returns its first line.
  int Rect(double x1, double y1, double x2, double y2, int group) {
    const int first = AddLine(x1, y1, x2, y1);
    AddLine(x2, y1, x2, y2);
    AddLine(x2, y2, x1, y2);
    AddLine(x1, y2, x1, y1);
    for (int i = first; i < first + 4; ++i) Group(i, group);
    return first;
  }
  // Hatch by picking `index` and typing the angle and the pitch.
  void Hatch(int index, double angle, double pitch) {
    Start(6090);
    Pick(index, el(index).Line.X1, el(index).Line.Y1);
    Number(angle);
    Number(pitch);
  }
  const tgP2Array& Segments(int index) {
    return doc().HatchBlocks[static_cast<std::size_t>(el(index).Hatch.Block)];
  }
};

// Offset of a segment across the hatch direction.
double Across(const tgP2& s, double degrees) {
  const double t = degrees * M_PI / 180;
  return -s.x1 * std::sin(t) + s.y1 * std::cos(t);
}

TEST_F(Hatching, SquareAt45DegreesStartsAPitchInFromTheLowestCorner) {
  const int first = Rect(0, 0, 100, 100, 1);
  Start(6090);
  EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");
  Pick(first, 50, 0);
  EXPECT_EQ(Prompt(), "ハッチング角度を入力して下さい");
  EXPECT_EQ(MainForm->RepeatValue, 45.0);
  Number(45);
  EXPECT_EQ(Prompt(), "ハッチングピッチを入力して下さい");
  Number(-10);  // taken as 10
  ASSERT_EQ(Count(), 5);
  const tgDrawBase& h = el(4);
  EXPECT_EQ(h.Kind, EK_HATCH);
  EXPECT_EQ(h.LineType, 2);
  EXPECT_EQ(h.Width, 2);
  const tgP2Array& s = Segments(4);
  ASSERT_EQ(h.Hatch.Count, static_cast<int>(s.size()));
  // The direction 45 - 90 points to (100, 0); the first line is 10 in from it.
  std::vector<double> offsets;
  for (const tgP2& g : s) {
    EXPECT_NEAR(std::atan2(g.y2 - g.y1, g.x2 - g.x1) * 180 / M_PI, -135, 1e-3);
    offsets.push_back(Across(g, 45));
  }
  std::sort(offsets.begin(), offsets.end());
  EXPECT_NEAR(offsets.front(), -100 / std::sqrt(2.0) + 10, 1e-4);
  for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i] - offsets[i - 1], 10, 1e-4);
  EXPECT_EQ(s.size(), 14u);  // 141.4 across the diagonal, 10 apart
  EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(4));
}

TEST_F(Hatching, CircleChordsAnnulusAndAHoleByTheEvenOddRule) {
  const int outer = AddCircle(0, 0, 20);
  const int inner = AddCircle(0, 0, 8);
  Group(outer, 3);
  Group(inner, 3);
  Start(6090);
  Pick(outer, 20, 0);
  Number(0);
  Number(5);
  ASSERT_EQ(Count(), 3);
  // The first chord is a pitch above the lowest sampled point of the circle.
  double lowest = 0;
  for (double a = 0; a < 2 * M_PI; a += 0.087) lowest = std::min(lowest, 20 * std::sin(a));
  for (const tgP2& g : Segments(2)) {
    EXPECT_NEAR(g.y1, g.y2, 1e-9);  // horizontal chords
    const double mx = (g.x1 + g.x2) / 2, my = g.y1;
    EXPECT_LE(std::hypot(mx, my), 20 + 1e-4);
    for (double t : {0.02, 0.5, 0.98}) {
      const double x = g.x1 + t * (g.x2 - g.x1);
      EXPECT_GE(std::hypot(x, my), 8 - 1e-4);  // nothing inside the hole
    }
    const double rows = (my - lowest) / 5;
    EXPECT_NEAR(rows, std::round(rows), 1e-5);
    EXPECT_GE(rows, 0.99);
  }
}

TEST_F(Hatching, RefusedValuesKeepTheStep) {
  const int first = Rect(0, 0, 50, 50, 1);
  struct Case {
    int step;
    double value;
    const char* message;
  };
  const Case cases[] = {
      {2, 90.5, "角度が範囲外です。"},
      {2, -90.5, "角度が範囲外です。"},
      {3, 0.05, "ピッチが範囲外です。(0.1～100.0)"},
      {3, 100.5, "ピッチが範囲外です。(0.1～100.0)"},
  };
  for (const Case& c : cases) {
    Start(6090);
    Pick(first, 10, 0);
    if (c.step == 3) Number(-90);  // -90 is accepted
    ASSERT_EQ(Step(), c.step);
    Number(c.value);
    EXPECT_EQ(Messages().back(), c.message) << c.value;
    EXPECT_EQ(Step(), c.step);
  }
  Number(100);  // the bounds themselves are taken
  EXPECT_EQ(Count(), 4);  // 50 wide, pitch 100: no line, only a beep
  EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");
}

TEST_F(Hatching, UngroupedOpenOrNarrowBoundariesAddNothing) {
  const int loose = AddLine(0, 0, 10, 0);
  Start(6090);
  const int beeps = Beeps();
  Pick(loose, 5, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");

  // A U shape: three sides of a square.
  const int u = AddLine(0, 100, 0, 0);
  AddLine(0, 0, 50, 0);
  AddLine(50, 0, 50, 100);
  for (int i = u; i < u + 3; ++i) Group(i, 2);
  // Across the open side every scan line crosses one side only, for 50
  // (and 35 at 45 degrees), more than a pitch: refused, nothing added.
  for (double angle : {90.0, 45.0, -45.0}) {
    Hatch(u, angle, 10);
    EXPECT_EQ(Messages().back(), "ハッチング範囲が閉じていません。") << angle;
    EXPECT_EQ(Count(), 4) << angle;
    EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");
  }

  // Closed once the fourth side joins it.
  const int lid = AddLine(0, 100, 50, 100);
  Group(lid, 2);
  Hatch(u, 0, 10);
  ASSERT_EQ(Count(), 6);
  EXPECT_EQ(Segments(5).size(), 10u);  // y = 10 ... 90, and 100 between the side ends

  const int thin = Rect(200, 0, 205, 100, 4);
  Hatch(thin, 90, 10);  // across the hatch direction it is only 5 wide
  EXPECT_EQ(Count(), 10);
}

TEST_F(Hatching, OtherLayersAndTextsOfTheGroupTakeNoPart) {
  const int first = Rect(0, 0, 40, 40, 1);
  const int other = AddCircle(20, 20, 5);
  Group(other, 1);
  el(other).Layer = 1;
  const int text = doc().AddText(0, 20, 20, 0, 3, "A", "", 0, 1);
  Group(text, 1);
  Hatch(first, 0, 10);
  ASSERT_EQ(Count(), 7);
  // Full-width lines through the circle; the last runs along the top side,
  // between the crossings at the side lines' ends.
  EXPECT_EQ(Segments(6).size(), 4u);
  for (const tgP2& g : Segments(6)) EXPECT_NEAR(std::fabs(g.x2 - g.x1), 40, 1e-4);
}

TEST_F(Hatching, TooManyCrossingsOrSegmentsAddNothing) {
  const int first = Rect(0, 0, 1000, 1000, 1);
  Hatch(first, 0, 0.5);  // 2000 lines
  EXPECT_EQ(Messages().back(), "ハッチング生成数超過");
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Prompt(), "グループ化済みのハッチング要素を選択して下さい");

  const int comb = Rect(2000, 0, 2400, 10, 2);
  for (int i = 0; i < 16; ++i) Group(AddCircle(2010 + 20 * i, 5, 4), 2);
  Hatch(comb, 0, 1);
  EXPECT_EQ(Messages().back(), "交差要素超過");
  EXPECT_EQ(Count(), 4 + 4 + 16);
}

// Rectangles with up to three rectangular and circular islands at random
// angles and pitches: every hatch line lies inside the outline and outside
// every island, and neighbouring lines lie one pitch apart.
TEST(HatchRegion, SegmentsStayInsideTheOutlineAndOutOfTheIslands) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < 200; ++round) {
    std::vector<tgDrawBase> els;
    auto line = [&](double x1, double y1, double x2, double y2) {
      tgDrawBase e{};
      e.Kind = EK_LINE;
      e.Line = {x1, y1, x2, y2};
      els.push_back(e);
    };
    auto rect = [&](double x1, double y1, double x2, double y2) {
      line(x1, y1, x2, y1);
      line(x2, y1, x2, y2);
      line(x2, y2, x1, y2);
      line(x1, y2, x1, y1);
    };
    const double w = 100 + 200 * u(rng), h = 100 + 200 * u(rng);
    rect(0, 0, w, h);
    struct Island {
      bool circle;
      double x1, y1, x2, y2;  // a circle: centre, radius in x2
    };
    std::vector<Island> islands;
    const int n = static_cast<int>(rng() % 4);
    // Islands in their own columns so they never overlap.
    for (int i = 0; i < n; ++i) {
      const double cw = w / n, left = i * cw + 5, right = (i + 1) * cw - 5;
      const double iw = (right - left) * (0.3 + 0.6 * u(rng)), ih = (h - 10) * (0.2 + 0.6 * u(rng));
      const double x = left + (right - left - iw) * u(rng), y = 5 + (h - 10 - ih) * u(rng);
      if (rng() % 2) {
        rect(x, y, x + iw, y + ih);
        islands.push_back({false, x, y, x + iw, y + ih});
      } else {
        const double r = std::min(iw, ih) / 2;
        tgDrawBase c{};
        c.Kind = EK_CIRCLE;
        c.Arc = {x + r, y + r, r, 0, 2 * M_PI};
        els.push_back(c);
        islands.push_back({true, x + r, y + r, r, 0});
      }
    }
    std::vector<const tgDrawBase*> boundary;
    for (const tgDrawBase& e : els) boundary.push_back(&e);
    const double angle = -90 + 180 * u(rng), pitch = 4 + 10 * u(rng);
    tgP2Array s;
    ASSERT_EQ(HatchRegion(boundary, angle, pitch, s), HatchStatus::Made);
    ASSERT_FALSE(s.empty());
    const double tol = 2e-3;
    std::vector<double> offsets;
    for (const tgP2& g : s) {
      offsets.push_back(Across(g, angle));
      for (double t = 0.01; t < 1; t += 0.07) {
        const double x = g.x1 + t * (g.x2 - g.x1), y = g.y1 + t * (g.y2 - g.y1);
        ASSERT_TRUE(x > -tol && x < w + tol && y > -tol && y < h + tol) << round;
        for (const Island& is : islands) {
          if (is.circle)
            ASSERT_GE(std::hypot(x - is.x1, y - is.y1), is.x2 - tol) << round;
          else
            ASSERT_FALSE(x > is.x1 + tol && x < is.x2 - tol && y > is.y1 + tol && y < is.y2 - tol)
                << round;
        }
      }
    }
    std::sort(offsets.begin(), offsets.end());
    std::vector<double> rows{offsets.front()};
    for (double o : offsets)
      if (o - rows.back() > 1e-3) rows.push_back(o);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // A scan line through a corner or touching a circle moves on by 1%
      // of the pitch: rows lie 1, 1.01, 1.02, ... pitches apart.
      const double hundredths = (rows[i] - rows[i - 1]) / pitch * 100;
      EXPECT_NEAR(hundredths, std::round(hundredths), 1e-2) << round;
      EXPECT_GE(hundredths, 99.99) << round;
      EXPECT_LT(hundredths, 105) << round;
    }
  }
}

}  // namespace
}  // namespace qz
