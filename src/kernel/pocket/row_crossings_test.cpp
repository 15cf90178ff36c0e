#include "kernel/pocket/row_crossings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

TEST(RowCrossings, RectangleRowsAtWholeSpacings) {
  KernelLoop* rect = PolygonLoop(Rect(-5, -2.25, 5, 2.25));
  CrossingSet* set = LoopRowCrossings(rect, nullptr, 1, 0);
  ASSERT_NE(set, nullptr);
  // Rows at y = -3 .. 3; those at -3 and 3 miss, -2 .. 2 give one pair each.
  ASSERT_EQ(set->count, 10);
  for (int i = 0; i < set->count; ++i) {
    EXPECT_NEAR(set->points[i].y, -2 + i / 2, 1e-12) << i;
    EXPECT_NEAR(set->points[i].x, i % 2 == 0 ? -5 : 5, 1e-12) << i;
    Point2 on;
    ASSERT_TRUE(EdgePointAt(set->edges[i], &set->params[i], &on));
    EXPECT_NEAR(on.x, set->points[i].x, 1e-9) << "position and edge name the crossing";
    EXPECT_NEAR(on.y, set->points[i].y, 1e-9);
  }
  ReverseCrossingSet(set);
  EXPECT_NEAR(set->points[0].y, 2, 1e-12);
  EXPECT_NEAR(set->points[0].x, 5, 1e-12);
  FreeCrossingSet(set);
  // Rows at a quarter turn run along y: pairs at y = -2.25 and 2.25.
  set = LoopRowCrossings(rect, nullptr, 1, kPi / 2);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->count, 18) << "x = -4 .. 4";
  for (int i = 0; i < set->count; ++i) EXPECT_NEAR(std::fabs(set->points[i].y), 2.25, 1e-9);
  FreeCrossingSet(set);
  FreeLoop(rect);
}

TEST(RowCrossings, VertexTouchesAndNotches) {
  struct Row {
    const char* name;
    test::Points loop;
    Point2 origin;
    double y;     // the row looked at
    int crossings;
  };
  const Row rows[] = {
      {"diamond_top_vertex", {{0, -2}, {2, 0}, {0, 2}, {-2, 0}}, {0, 0}, 2, 0},
      {"diamond_middle_vertices", {{0, -2}, {2, 0}, {0, 2}, {-2, 0}}, {0, 0}, 0, 2},
      {"u_below_notch", test::UShape(), {0, 5}, 5, 2},
      {"u_through_arms", test::UShape(), {0, 5}, 20, 4},
      {"u_along_notch_bottom", test::UShape(), {0, 5}, 10, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelLoop* loop = PolygonLoop(r.loop);
    CrossingSet* set = LoopRowCrossings(loop, &r.origin, 1, 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count % 2, 0);
    int n = 0;
    for (int i = 0; i < set->count; ++i) n += std::fabs(set->points[i].y - r.y) < 1e-9;
    EXPECT_EQ(n, r.crossings);
    for (int i = 0; i + 1 < set->count; i += 2) {
      const Point2 m{(set->points[i].x + set->points[i + 1].x) / 2, set->points[i].y};
      EXPECT_NE(PointInLoop(loop, &m), 1) << "pairs bound stretches inside or along the loop";
    }
    FreeCrossingSet(set);
    FreeLoop(loop);
  }
}

// The rows keep the stretches PointInLoop calls inside: a clockwise loop
// stands for what lies outside its curve, and an open loop (three sides of
// the square) has no inside at all.
TEST(RowCrossings, InsideFollowsTheLoopsOrientation) {
  struct Case {
    const char* name;
    test::Points loop;
    bool closed;
    int crossings;
  };
  const Case cases[] = {
      {"counter_clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 20},
      {"clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 0},
      {"open", {{0, 10}, {0, 0}, {10, 0}, {10, 10}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* loop = PolygonLoop(c.loop, c.closed);
    const Point2 origin{5, 5.5};
    CrossingSet* set = LoopRowCrossings(loop, &origin, 1, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, c.crossings) << "rows at y = 0.5 .. 9.5 cross both sides";
    FreeCrossingSet(set);
    FreeLoop(loop);
  }
}

TEST(RowCrossings, RefusesBadSpacing) {
  KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10));
  EXPECT_EQ(LoopRowCrossings(sq, nullptr, 0, 0), nullptr);
  EXPECT_EQ(LoopRowCrossings(sq, nullptr, -1, 0), nullptr);
  EXPECT_EQ(LoopRowCrossings(sq, nullptr, std::nan(""), 0), nullptr);
  EXPECT_EQ(LoopRowCrossings(sq, nullptr, 1e-7, 0), nullptr) << "more than ten million rows";
  FreeLoop(sq);
}

// Rows at any angle cover the loop: for a square 10 wide and a triangle,
// the row segments inside (the crossing pairs) times the spacing add up to
// the area within two rows' share (a row along an edge keeps nothing), and
// each pair lies on one row. Rows at 270 degrees
// used to give nothing and rows at 213 or 333 degrees a part of the loop.
TEST(RowCrossings, RowsAtEveryAngleCoverTheLoop) {
  struct Shape {
    const char* name;
    test::Points points;
    double area;
  };
  const Shape shapes[] = {{"square", Rect(-5, -5, 5, 5), 100}, {"triangle", {{0, 0}, {12, 1}, {3, 9}}, 0.5 * (12 * 9 - 1 * 3)}};
  const double d = 0.1;
  for (const Shape& shape : shapes) {
    KernelLoop* loop = PolygonLoop(shape.points);
    double diameter = 0;
    for (const Point2& a : shape.points)
      for (const Point2& b : shape.points) diameter = std::max(diameter, std::hypot(b.x - a.x, b.y - a.y));
    for (int deg = 0; deg < 360; deg += 9) {
      for (const double angle_deg : {static_cast<double>(deg), 213.0, 270.0, 333.0}) {
        SCOPED_TRACE(testing::Message() << shape.name << " at " << angle_deg);
        const double angle = angle_deg * kPi / 180;
        CrossingSet* set = LoopRowCrossings(loop, nullptr, d, angle);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->count % 2, 0);
        double length = 0;
        for (int i = 0; i + 1 < set->count; i += 2) {
          const Point2 a = set->points[i], b = set->points[i + 1];
          length += std::hypot(b.x - a.x, b.y - a.y);
          // The pair lies on one row: along the row's direction.
          EXPECT_NEAR((b.x - a.x) * std::sin(angle) - (b.y - a.y) * std::cos(angle), 0, 1e-9);
        }
        EXPECT_NEAR(length * d, shape.area, 2 * diameter * d);
        FreeCrossingSet(set);
      }
    }
    FreeLoop(loop);
  }
}

}  // namespace
}  // namespace kernel
