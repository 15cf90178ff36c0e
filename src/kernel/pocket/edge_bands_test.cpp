#include "kernel/pocket/edge_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/tolerances.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::CircleLoop;
using test::PolygonLoop;
using test::ProfileOf;
using test::Rect;
using test::Wavy;

// A wavy wall of 240 edges with a circle (two arcs) and a square as islands.
KernelProfile* BandsProfile() {
  test::Points square = Rect(10, -6, 16, 0, false);
  return ProfileOf({PolygonLoop(Wavy(240, 50, 6, 17)), CircleLoop({-20, 8}, 7), PolygonLoop(square)});
}

std::vector<const KernelLoop*> LoopsOfProfile(const KernelProfile* p) {
  std::vector<const KernelLoop*> out;
  for (ListNode* n = ListFirst(p->loops); n; n = n->next) out.push_back(static_cast<const KernelLoop*>(n->data));
  return out;
}

// Every edge whose box, widened by the reach, spans the height is listed for
// it, once, in the loops' order and each loop's edge order.
TEST(EdgeBands, AHeightListsEveryEdgeReachingItInLoopOrder) {
  KernelProfile* p = BandsProfile();
  const std::vector<const KernelLoop*> loops = LoopsOfProfile(p);
  const double reach = 0.25;
  const EdgeBands bands(loops, reach);
  ASSERT_TRUE(bands.Ready());
  std::vector<const KernelEdge*> order;
  for (const KernelLoop* l : loops)
    for (ListNode* n = ListFirst(l->edges); n; n = n->next) order.push_back(static_cast<const KernelEdge*>(n->data));
  for (double y = -60; y <= 60; y += 0.0173) {
    std::vector<const KernelEdge*> listed;
    if (bands.Begin(y)) listed.assign(bands.Begin(y), bands.End(y));
    size_t at = 0;
    for (const KernelEdge* e : listed) {
      const auto it = std::find(order.begin() + static_cast<std::ptrdiff_t>(at), order.end(), e);
      ASSERT_NE(it, order.end()) << "in loop order, once, at y = " << y;
      at = static_cast<size_t>(it - order.begin()) + 1;
    }
    for (const KernelEdge* e : order) {
      if (e->curve->box.ymin - reach <= y && y <= e->curve->box.ymax + reach) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), e), listed.end()) << "y = " << y;
      }
    }
  }
  EXPECT_EQ(bands.Begin(61), nullptr);
  EXPECT_EQ(bands.Begin(-61), nullptr);
  FreeProfile(p);
}

// The banded sides agree with the whole profile's and the whole loop's
// parity everywhere: inside, outside, beyond the bands, on the boundary
// (2), and where the ray runs through a vertex (the whole parity's turned
// rays decide there).
TEST(EdgeBands, BandedParityAgreesWithTheWholeLoops) {
  KernelProfile* p = BandsProfile();
  const std::vector<const KernelLoop*> loops = LoopsOfProfile(p);
  const EdgeBands bands(loops, 2 * CoarseTolerance());
  const EdgeBands outer_bands({loops[0]}, 2 * CoarseTolerance());
  ASSERT_TRUE(bands.Ready());
  ASSERT_TRUE(outer_bands.Ready());
  ASSERT_FALSE(EdgeBands({loops[2]}, 2 * CoarseTolerance()).Ready()) << "too few edges";
  std::vector<Point2> points;
  for (double y = -62; y <= 62; y += 1.37)
    for (double x = -62; x <= 62; x += 0.91) points.push_back({x, y});
  for (const Point2& v : Wavy(240, 50, 6, 17)) {
    points.push_back(v);                   // on the boundary
    points.push_back({v.x - 3, v.y});      // the ray through a vertex
    points.push_back({v.x - 0.5, v.y + 1e-7});
  }
  points.push_back({-20, 15});  // the circle's top, and left of it
  points.push_back({-30, 15});
  points.push_back({5, 0});  // the square's top corners' height
  points.push_back({5, -6});
  int seen[4] = {0, 0, 0, 0};
  for (const Point2& q : points) {
    const int whole = PointInProfile(p, &q);
    EXPECT_EQ(PointInProfileBanded(p, bands, &q), whole) << q.x << ", " << q.y;
    EXPECT_EQ(LoopCrossingParityBanded(loops[0], outer_bands, &q), LoopCrossingParity(loops[0], &q))
        << q.x << ", " << q.y;
    ++seen[whole & 3];
  }
  EXPECT_GT(seen[0], 100);
  EXPECT_GT(seen[1], 100);
  EXPECT_GT(seen[2], 100);
  const Point2 nan{std::nan(""), 0};
  EXPECT_EQ(PointInProfileBanded(p, bands, &nan), PointInProfile(p, &nan));
  FreeProfile(p);
}

}  // namespace
}  // namespace kernel
