// The measuring arithmetic: contour length and area against an independent
// computation, the junction repair, and the duplicate search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "commands/dimension/auto_dimension.h"
#include "commands/dimension/contour_repair.h"
#include "commands/dimension/duplicate_elements.h"
#include "commands/dimension/element_info.h"
#include "commands/dimension/measure_commands.h"
#include "document/mdi_child.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

tgCont Line(double x1, double y1, double x2, double y2) {
  tgCont c;
  c.Kind = 1;
  c.G[0] = x1;
  c.G[1] = y1;
  c.G[2] = x2;
  c.G[3] = y2;
  return c;
}
tgCont Arc(int kind, double cx, double cy, double r, double a1, double a2) {
  tgCont c;
  c.Kind = kind;
  c.G[0] = cx;
  c.G[1] = cy;
  c.G[2] = r;
  c.G[3] = a1;
  c.G[4] = a2;
  return c;
}

// Random star-shaped polygons (simple by construction) whose edges are
// either straight or bulge outwards by a circular segment that stays inside
// its own wedge; the truth is the shoelace area plus the segments.
TEST(MeasureGeometry, RandomArcPolygonsAgreeWithShoelacePlusSegments) {
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 3 + static_cast<int>(unit(rng) * 12);
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) angles[static_cast<std::size_t>(i)] = (i + 0.2 + 0.6 * unit(rng)) * 2 * kPi / n;
    std::vector<double> px(static_cast<std::size_t>(n)), py(static_cast<std::size_t>(n));
    const double ox = unit(rng) * 200 - 100, oy = unit(rng) * 200 - 100;
    for (int i = 0; i < n; ++i) {
      const double r = 20 + unit(rng) * 80;
      px[static_cast<std::size_t>(i)] = ox + r * std::cos(angles[static_cast<std::size_t>(i)]);
      py[static_cast<std::size_t>(i)] = oy + r * std::sin(angles[static_cast<std::size_t>(i)]);
    }
    double shoelace = 0, segments = 0, length = 0;
    std::vector<tgCont> contour;
    for (int i = 0; i < n; ++i) {
      const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % n);
      shoelace += px[a] * py[b] - px[b] * py[a];
      const double chord = std::hypot(px[b] - px[a], py[b] - py[a]);
      if (unit(rng) < 0.5) {
        contour.push_back(Line(px[a], py[a], px[b], py[b]));
        length += chord;
        continue;
      }
      // An outward arc over the chord with a small sweep (below about 57 degrees).
      const double sweep = 0.1 + unit(rng) * 0.9;
      const double r = chord / (2 * std::sin(sweep / 2));
      const double mx = (px[a] + px[b]) / 2, my = (py[a] + py[b]) / 2;
      const double ux = (px[b] - px[a]) / chord, uy = (py[b] - py[a]) / chord;
      const double h = r * std::cos(sweep / 2);
      const double cx = mx - h * uy, cy = my + h * ux;  // centre inside (left of) the edge
      // Travelling a -> b with the centre on the left runs counter-clockwise
      // about it: kind 3, from the angle of a to the angle of b.
      double start = std::atan2(py[a] - cy, px[a] - cx), end = std::atan2(py[b] - cy, px[b] - cx);
      while (end < start) end += 2 * kPi;
      contour.push_back(Arc(3, cx, cy, r, start, end));
      const double seg = (sweep - std::sin(sweep)) * r * r / 2;
      segments += seg;
      length += r * sweep;
    }
    const double truth = shoelace / 2 + segments;
    ASSERT_GT(truth, 0);
    EXPECT_NEAR(ContourArea(contour), truth, 1e-9 * truth) << "trial " << trial;
    EXPECT_NEAR(ContourLength(contour), length, 1e-9 * length) << "trial " << trial;
    // The other way round gives the same.
    std::vector<tgCont> reversed(contour.rbegin(), contour.rend());
    for (tgCont& c : reversed) {
      if (c.Kind == 1) {
        std::swap(c.G[0], c.G[2]);
        std::swap(c.G[1], c.G[3]);
      } else {
        c.Kind = 5 - c.Kind;
      }
    }
    EXPECT_NEAR(ContourArea(reversed), truth, 1e-9 * truth) << "trial " << trial;
  }
}

TEST(MeasureGeometry, CircleOfTwoHalfArcsAndSquare) {
  const std::vector<tgCont> circle = {Arc(3, 0, 0, 5, 0, kPi), Arc(3, 0, 0, 5, kPi, 2 * kPi)};
  EXPECT_NEAR(ContourArea(circle), 25 * kPi, 1e-12);
  EXPECT_NEAR(ContourLength(circle), 31.41593, 5e-6);
  const std::vector<tgCont> square = {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)};
  EXPECT_DOUBLE_EQ(ContourArea(square), 100);
  EXPECT_DOUBLE_EQ(ContourLength(square), 40);
}

TEST(MeasureGeometry, RepairMovesJunctionsToWhereTheElementsMeet) {
  // Corners that miss by 0.05: each moved to the exact line crossing.
  std::vector<tgCont> rect = {Line(0, 0, 9.95, 0), Line(10, 0.05, 10, 9.95), Line(9.95, 10, 0.05, 10),
                              Line(0, 9.95, 0, 0.05)};
  const std::vector<tgDPoint> places = RepairJunctions(rect);
  ASSERT_EQ(places.size(), 4u);
  EXPECT_DOUBLE_EQ(rect[0].G[0], 0);
  EXPECT_DOUBLE_EQ(rect[0].G[1], 0);
  EXPECT_DOUBLE_EQ(rect[0].G[2], 10);
  EXPECT_DOUBLE_EQ(rect[1].G[1], 0);
  EXPECT_DOUBLE_EQ(rect[2].G[2], 0);
  EXPECT_DOUBLE_EQ(rect[3].G[3], 0);

  // A line that overshoots the next one by 0.03 is trimmed back.
  std::vector<tgCont> over = {Line(0, 0, 10.03, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 0)};
  ASSERT_EQ(RepairJunctions(over).size(), 1u);
  EXPECT_DOUBLE_EQ(over[0].G[2], 10);

  // Concentric arcs (radii 5 and 5.05) that never meet: left alone.
  std::vector<tgCont> rings = {Arc(3, 0, 0, 5, 0, kPi), Arc(3, 0, 0, 5.05, kPi, 2 * kPi)};
  std::vector<tgCont> ringsBefore = rings;
  EXPECT_EQ(RepairJunctions(rings).size(), 0u);
  EXPECT_DOUBLE_EQ(rings[0].G[3], ringsBefore[0].G[3]);

  // A line ending short of an arc whose circle it misses: extended to the
  // foot of the perpendicular from the centre, the arc's end turned to it.
  std::vector<tgCont> tangent = {Line(-10, 5.001, -0.02, 5.001), Arc(2, 0, 0, 5, 0, kPi / 2), Line(5, 0, -10, 5.001)};
  RepairJunctions(tangent);
  EXPECT_NEAR(tangent[0].G[2], 0, 1e-12);
  EXPECT_NEAR(tangent[1].G[4], kPi / 2, 1e-12);
}

class DuplicateSearch : public ::testing::Test {
 protected:
  TMDIChild doc;
  int Line(double x1, double y1, double x2, double y2, int type = 0) { return doc.AddLine(0, type, 1, x1, y1, x2, y2, 0); }
};

TEST_F(DuplicateSearch, KeepsTheFirstAndTheContainingOne) {
  doc.AddPoint(0, 1, 1, 0);
  doc.AddPoint(0, 1, 1, 0);
  doc.AddPoint(0, 1.00004, 1, 0);
  doc.AddPoint(0, 5, 5, 0);
  doc.AddPoint(0, 5.0001, 5, 0);
  const int shortLine = Line(2, 0, 5, 0);
  Line(0, 0, 10, 0);
  Line(10, 0, 0, 0);                  // reversed copy of the long line
  Line(5, 3, 15, 3);
  Line(0, 3, 10, 3);                  // overlap only
  Line(0, 7, 10, 7, 6);               // construction line
  const int onConstruction = Line(2, 7, 5, 7);
  const int construction = Line(2, 9, 5, 9, 6);
  Line(0, 9, 10, 9);
  doc.AddCircle(0, 0, 1, 50, 50, 5, 0);
  doc.AddCircle(0, 0, 1, 50, 50, 5.000001, 0);
  doc.AddArc(0, 0, 1, 80, 80, 5, 0, kPi, 0);
  const int smallArc = doc.AddArc(0, 0, 1, 80, 80, 5, kPi / 4, kPi / 2, 0);
  const std::vector<int> found = FindDuplicateElements(doc);
  const std::vector<int> expected = {1, 2, shortLine, 7, construction, smallArc};
  std::vector<int> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);
  EXPECT_EQ(std::count(found.begin(), found.end(), onConstruction), 0);
}

TEST_F(DuplicateSearch, OtherLayersAndKindsAreLeftAlone) {
  Line(0, 0, 10, 0);
  doc.CurrentLayer = 1;
  Line(0, 0, 10, 0);
  doc.CurrentLayer = 0;
  EXPECT_TRUE(FindDuplicateElements(doc).empty());
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(ElementInfo, NumbersKeepOneDecimalAtLeast) {
  struct Case {
    double Value;
    const char* Text;
  };
  const Case cases[] = {{12, "12.0"}, {2.5, "2.5"}, {0.000004, "0.0"}, {1.234567, "1.23457"}, {100, "100.0"},
                        {-5, "-5.0"}, {15.707963267948966, "15.70796"}};
  for (const Case& c : cases) EXPECT_EQ(FormatReal5(c.Value), c.Text) << c.Value;
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(AutoDimension, QuadrantListsAreSortedAndMerged) {
  std::vector<tgDPoint> xs, ys;
  SortAutoDimPoints({{20, 3}, {10, 35}, {10.00004, 20}, {4, 35}}, xs, ys);
  const std::vector<std::pair<double, double>> wantX = {{4, 35}, {10.00004, 20}, {20, 3}};
  const std::vector<std::pair<double, double>> wantY = {{20, 3}, {10.00004, 20}, {4, 35}};
  ASSERT_EQ(xs.size(), wantX.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_DOUBLE_EQ(xs[i].x, wantX[i].first) << i;
    EXPECT_DOUBLE_EQ(xs[i].y, wantX[i].second) << i;
  }
  ASSERT_EQ(ys.size(), wantY.size());
  for (std::size_t i = 0; i < ys.size(); ++i) {
    EXPECT_DOUBLE_EQ(ys[i].x, wantY[i].first) << i;
    EXPECT_DOUBLE_EQ(ys[i].y, wantY[i].second) << i;
  }
  SortAutoDimPoints({{-7, -2}}, xs, ys);
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_DOUBLE_EQ(xs[0].x, 7);
  EXPECT_DOUBLE_EQ(ys[0].y, 2);
}

}  // namespace
}  // namespace qz
