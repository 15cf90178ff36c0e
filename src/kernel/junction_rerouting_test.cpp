#include "kernel/junction_rerouting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve_eval.h"
#include "kernel/loop_orientation.h"
#include "kernel/test_shapes.h"
#include "kernel/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

class JunctionRerouting : public ::testing::Test {
 protected:
  void SetUp() override { edges_ = EdgeLiveCount(); }
  void TearDown() override { EXPECT_EQ(EdgeLiveCount(), edges_); }
  int32_t edges_ = 0;
  const ScopedBaseTolerance tolerance_{1e-5};  // healing tolerance 1e-3
};

KernelList* ListOf(KernelLoop* loop) {
  KernelList* l = ListCreate();
  ListAppend(l, loop);
  return l;
}

double MaxX(const KernelLoop* loop) {
  double x = -1e300;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    x = std::fmax(x, s.x);
  }
  return x;
}

TEST_F(JunctionRerouting, TipBeyondTheOtherBoundaryIsCutBack) {
  // a's corner at (10.0005, 5) pokes 0.0005 past b's left side x = 10: both
  // of its edges cross that side, so the tip is cut off along it.
  KernelList* a = ListOf(PolygonLoop({{0, 0}, {9.9, 0}, {10.0005, 5}, {9.9, 10}, {0, 10}}));
  KernelList* b = ListOf(PolygonLoop(Rect(10, 0, 20, 10)));
  const double before = LoopSignedArea(static_cast<KernelLoop*>(ListFirstData(a)));
  HealProfiles(&a, &b);
  const auto* la = static_cast<const KernelLoop*>(ListFirstData(a));
  EXPECT_EQ(ListCount(la->edges), 6);
  EXPECT_EQ(la->closed, 1);
  EXPECT_LE(MaxX(la), 10 + 1e-12);
  // The tip triangle: base 0.05 (from y 4.975 to 5.025), height 0.0005.
  const double tip = 0.5 * 0.0005 * (10 * 0.0005 / 0.1005);
  EXPECT_NEAR(before - LoopSignedArea(la), tip, 1e-12);
  EXPECT_NEAR(LoopSignedArea(static_cast<KernelLoop*>(ListFirstData(b))), 100, 1e-12);
  ListDestroyWith(a, FreeLoopData);
  ListDestroyWith(b, FreeLoopData);
}

TEST_F(JunctionRerouting, VerticesAndFeetWithinTheTolerance) {
  struct Row {
    const char* name;
    Point2 corner;  // a's third vertex, the junction healed
    Point2 want;
  };
  const Row rows[] = {
      // 0.0005 from b's vertex (10,10): moved onto it.
      {"near a vertex", {10.0005, 10.0003}, {10, 10}},
      // Off b's side but crossing nothing: moved to the foot.
      {"off a side", {10.0005, 5}, {10, 5}},
      // 0.002 away: beyond the tolerance, left alone.
      {"too far", {10.002, 5}, {10.002, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelList* a = ListOf(PolygonLoop({{0, 0}, {10, 0}, r.corner, {0, 10}}));
    KernelList* b = ListOf(PolygonLoop(Rect(10, 0, 20, 10)));
    HealProfiles(&a, &b);
    const auto* la = static_cast<const KernelLoop*>(ListFirstData(a));
    ASSERT_EQ(ListCount(la->edges), 4);
    Point2 p;
    EdgeStartPoint(static_cast<const KernelEdge*>(ListFirst(la->edges)->next->next->data), &p);
    EXPECT_NEAR(p.x, r.want.x, 1e-12);
    EXPECT_NEAR(p.y, r.want.y, 1e-12);
    EXPECT_EQ(la->closed, 1);
    ListDestroyWith(a, FreeLoopData);
    ListDestroyWith(b, FreeLoopData);
  }
}

}  // namespace
}  // namespace kernel
