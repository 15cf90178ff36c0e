#include "cadlib/base/ci_edge_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace cadlib {
namespace {

struct Graph {
  std::vector<std::unique_ptr<TciVertexPoint>> vertices;
  std::vector<std::unique_ptr<TciEdgeLine>> edges;
  TciVertexPoint* V(double x, double y) {
    vertices.push_back(std::make_unique<TciVertexPoint>(TFPoint{x, y, 0}));
    return vertices.back().get();
  }
  TciEdgeLine* E(TciVertexPoint* a, TciVertexPoint* b) {
    edges.push_back(std::make_unique<TciEdgeLine>(TciLine{a->Point, b->Point}));
    a->AddEdge(edges.back().get(), 1);
    b->AddEdge(edges.back().get(), 2);
    return edges.back().get();
  }
};

TEST(EdgeGraph, SquareClosesAndDeadEndsBacktrack) {
  Graph g;
  auto *a = g.V(0, 0), *b = g.V(1, 0), *c = g.V(1, 1), *d = g.V(0, 1);
  TciEdgeLine* ab = g.E(a, b);
  TciEdgeLine* bc = g.E(b, c);
  TciEdgeLine* cd = g.E(c, d);
  TciEdgeLine* da = g.E(d, a);
  auto* spur = g.V(0.5, 0.5);
  TciEdgeLine* dangling = g.E(b, spur);  // a sharper turn at B than BC, leading nowhere

  ab->CalcBypass(-1, a);
  std::vector<TciEdgeEntity*> order = ab->GetBypassPriorityList();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], dangling);
  EXPECT_EQ(order[1], bc);
  EXPECT_NEAR(dangling->BypassAngle(), 45, 1e-9);
  EXPECT_NEAR(bc->BypassAngle(), 90, 1e-9);

  ab->CalcBypass(-1, a);
  std::vector<TciEdgeEntity*> path;
  ASSERT_TRUE(ab->BypassJoin(path));
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[0], ab);
  EXPECT_EQ(path[1], bc);
  EXPECT_EQ(path[2], cd);
  EXPECT_EQ(path[3], da);
  for (auto& e : g.edges) EXPECT_FALSE(e->Visiting());
  EXPECT_EQ(cd->GetVertex1(), c);  // walked from C to D

  std::vector<TciEdgeEntity*> none;
  dangling->CalcBypass(-1, b);
  EXPECT_FALSE(dangling->BypassJoin(none));
  EXPECT_TRUE(none.empty());
}

TEST(EdgeGraph, VerticesAndSlots) {
  Graph g;
  auto *a = g.V(0, 0), *b = g.V(2, 0), *lonely = g.V(5, 5);
  TciEdgeLine* ab = g.E(a, b);
  EXPECT_THROW(ab->GetVertex(3), std::runtime_error);
  EXPECT_THROW(ab->GetVetrexPoints(0), std::runtime_error);
  EXPECT_EQ(a->SelectEdgeBySecondVertex(b), ab);
  EXPECT_EQ(a->SelectEdgeBySecondVertex(lonely), nullptr);
  EXPECT_EQ(a->SelectEdgeBySecondVertex(a), nullptr);
  EXPECT_EQ(a->AddEdge(ab, 1), 0);  // already there
  EXPECT_EQ(a->GetEdgesCount(), 1);
  TciVertexPoint same({0, 0, 1e-12});
  EXPECT_TRUE(a->IsEqual(&same));
  EXPECT_FALSE(a->IsEqual(b));
  EXPECT_TRUE(ab->FastLineCrossingCheck(TciLine{{1, -1, 0}, {1, 1, 0}}));
  EXPECT_FALSE(ab->FastLineCrossingCheck(TciLine{{3, -1, 0}, {3, 1, 0}}));
  TciEdgeLine copy(ab->Line);
  TciEdgeArc arc(TciArcR{{0, 0, 0}, 1, 0, 90});
  EXPECT_TRUE(ab->IsIdentical(&copy));
  EXPECT_FALSE(ab->IsIdentical(&arc));
  a->DeleteEdge(ab);
  EXPECT_EQ(ab->GetVertex(1), nullptr);
  EXPECT_EQ(a->GetEdgesCount(), 0);
  EXPECT_EQ(a->GetEdge(0), nullptr);
}

// Crossings of an edge with a segment or an arc, as the contour graph's
// ray and splitting ask for them: the points are appended to what the
// list holds.
TEST(EdgeGraph, CrossingsWithSegmentsAndArcs) {
  const TciEdgeLine diagonal(TciLine{{0, 0, 0}, {2, 2, 0}});
  const TciEdgeArc upper(TciArcR{{0, 0, 0}, 1, 0, 180});  // the upper half of the unit circle
  const TFPoint kept{9, 9, 9};
  struct Case {
    const char* what;
    const TciEdgeEntity* edge;
    bool byArc;
    TciLine line;
    TciArcR arc;
    std::vector<TFPoint> expected;
  };
  const double h = std::sqrt(3.0) / 2;
  const std::vector<Case> cases = {
      {"line by crossing segment", &diagonal, false, {{0, 2, 0}, {2, 0, 0}}, {}, {{1, 1, 0}}},
      {"line by segment beside it", &diagonal, false, {{3, 0, 0}, {4, 1, 0}}, {}, {}},
      {"line by parallel segment", &diagonal, false, {{0, 1, 0}, {1, 2, 0}}, {}, {}},
      {"line by arc through it", &diagonal, true, {}, {{2, 0, 0}, 2, 90, 180}, {{0, 0, 0}, {2, 2, 0}}},
      {"arc by segment across both ends", &upper, false, {{-2, 0.5, 0}, {2, 0.5, 0}}, {}, {{-h, 0.5, 0}, {h, 0.5, 0}}},
      {"arc by segment below it", &upper, false, {{-2, -0.5, 0}, {2, -0.5, 0}}, {}, {}},
      {"arc by arc", &upper, true, {}, {{1, 0, 0}, 1, 0, 360}, {{0.5, h, 0}}},
      {"arc by arc on the other side", &upper, true, {}, {{1, 0, 0}, 1, 180, 360}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TFPoint> points{kept};
    const bool crossed = c.byArc ? c.edge->IsCrossArc(c.arc, points) : c.edge->IsCrossLine(c.line, points);
    EXPECT_EQ(crossed, !c.expected.empty());
    ASSERT_EQ(points.size(), c.expected.size() + 1);
    EXPECT_EQ(points[0].X, kept.X);
    for (const TFPoint& want : c.expected) {
      const bool found = std::any_of(points.begin() + 1, points.end(), [&](const TFPoint& p) {
        return std::fabs(p.X - want.X) < 1e-9 && std::fabs(p.Y - want.Y) < 1e-9;
      });
      EXPECT_TRUE(found) << want.X << ", " << want.Y;
    }
  }
}

}  // namespace
}  // namespace cadlib
