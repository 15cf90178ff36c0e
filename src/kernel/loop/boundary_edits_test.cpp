#include "kernel/loop/boundary_edits.h"

#include <gtest/gtest.h>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::Rect;

class BoundaryEdits : public ::testing::Test {
 protected:
  void SetUp() override { edges_ = EdgeLiveCount(); }
  void TearDown() override { EXPECT_EQ(EdgeLiveCount(), edges_); }
  int32_t edges_ = 0;
};

TEST_F(BoundaryEdits, CurveTrimmedWhereItCrossesTheLoop) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  const Point2 a{-5, 5}, b{15, 5}, c{2, 2}, d{8, 8};
  struct Row {
    const char* name;
    bool start;
    Point2 from, to;
    bool changed;
    Point2 want_start, want_end;
  };
  const Row rows[] = {
      {"start at the last crossing", true, a, b, true, {10, 5}, {15, 5}},
      {"end at the first crossing", false, a, b, true, {-5, 5}, {0, 5}},
      {"wholly inside: unchanged", true, c, d, false, {2, 2}, {8, 8}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelCurve* line = NewLineCurve(&r.from, &r.to);
    EXPECT_EQ(r.start ? TrimCurveStartAtLoop(line, square) : TrimCurveEndAtLoop(line, square), r.changed);
    Point2 s, e;
    CurveStartPoint(line, &s);
    CurveEndPoint(line, &e);
    EXPECT_NEAR(s.x, r.want_start.x, 1e-9);
    EXPECT_NEAR(s.y, r.want_start.y, 1e-9);
    EXPECT_NEAR(e.x, r.want_end.x, 1e-9);
    EXPECT_NEAR(e.y, r.want_end.y, 1e-9);
    FreeCurve(line);
  }
  FreeLoop(square);
}

TEST_F(BoundaryEdits, InteriorPointsLieInside) {
  struct Row {
    const char* name;
    test::Points pts;
    Point2 want;
  };
  // From the middle of the last edge (the left side, running down) along
  // its left normal (+x).
  const Row rows[] = {
      {"square", Rect(0, 0, 10, 10), {5, 5}},
      {"u shape: the first gap, the later pair is no wider", test::UShape(), {5, 15}},
      {"wider later pair", {{0, 0}, {40, 0}, {40, 30}, {14, 30}, {14, 10}, {10, 10}, {10, 30}, {0, 30}}, {27, 15}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelLoop* loop = PolygonLoop(r.pts);
    Point2 p{-1, -1};
    EXPECT_TRUE(InteriorPointOfLoop(loop, &p));
    EXPECT_NEAR(p.x, r.want.x, 1e-9);
    EXPECT_NEAR(p.y, r.want.y, 1e-9);
    EXPECT_EQ(PointInLoop(loop, &p), 0);
    FreeLoop(loop);
  }
  // A profile with an island: from the middle of the outer loop's bottom
  // upwards, the gap below the island.
  KernelProfile* profile = ProfileOf({PolygonLoop(Rect(0, 0, 60, 40)), PolygonLoop(Rect(20, 10, 40, 30, false))});
  Point2 p;
  EXPECT_TRUE(InteriorPointOfProfile(profile, &p));
  EXPECT_NEAR(p.x, 30, 1e-9);
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_EQ(PointInProfile(profile, &p), 0);
  FreeProfile(profile);
  KernelLoop* empty = NewLoop(nullptr, nullptr);
  EXPECT_FALSE(InteriorPointOfLoop(empty, &p));
  FreeLoop(empty);
}

TEST_F(BoundaryEdits, HorizontalLinesMerge) {
  KernelLoop* loop = PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {5, 5}, {0, 5}});
  static_cast<KernelEdge*>(ListFirstData(loop->edges))->flags = 1;
  static_cast<KernelEdge*>(ListFirst(loop->edges)->next->data)->flags = 4;
  EXPECT_TRUE(MergeHorizontalLines(loop));
  ASSERT_EQ(ListCount(loop->edges), 4);
  const auto* first = static_cast<const KernelEdge*>(ListFirstData(loop->edges));
  Point2 s, e;
  EdgeStartPoint(first, &s);
  EdgeEndPoint(first, &e);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(e.x, 10, 1e-12);
  EXPECT_EQ(first->flags, 5u);
  EXPECT_NEAR(LoopSignedArea(loop), 50, 1e-12);
  EXPECT_EQ(loop->closed, 1);
  EXPECT_FALSE(MergeHorizontalLines(loop));
  FreeLoop(loop);
}

}  // namespace
}  // namespace kernel
