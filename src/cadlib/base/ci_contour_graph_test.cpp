// The contour graph: splitting at crossings, shared vertices, duplicates,
// and the closed contour a ray meets first.
#include "cadlib/base/ci_contour_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace cadlib {
namespace {

TciCurveLink Line(double x1, double y1, double x2, double y2) {
  TciCurveLink l;
  l.Line = {{x1, y1, 0}, {x2, y2, 0}};
  return l;
}

TciCurveLink Arc(double cx, double cy, double r, double a0, double a1) {
  TciCurveLink l;
  l.Flags = cnstLinkArc;
  l.Arc = {{cx, cy, 0}, r, a0, a1};
  return l;
}

std::vector<TciCurveLink*> Ptrs(std::vector<TciCurveLink>& v) {
  std::vector<TciCurveLink*> out;
  for (auto& l : v) out.push_back(&l);
  return out;
}

TEST(CiContourGraph, CrossingLinesShareTheCrossingVertex) {
  std::vector<TciCurveLink> links{Line(-1, -1, 1, 1), Line(-1, 1, 1, -1)};
  TciContourGraph g;
  g.ImportCurverList(Ptrs(links));
  ASSERT_EQ(g.EdgeCount(), 4);
  EXPECT_EQ(g.VertexCount(), 5);
  // One vertex at the origin holds all four pieces.
  int atCentre = 0;
  for (int i = 0; i < g.VertexCount(); ++i) {
    const TFPoint p = g.GetVertex(i)->Point;
    if (std::fabs(p.X) < 1e-12 && std::fabs(p.Y) < 1e-12) {
      ++atCentre;
      EXPECT_EQ(g.GetVertex(i)->GetEdgesCount(), 4);
    }
  }
  EXPECT_EQ(atCentre, 1);
  EXPECT_THROW(g.GetEdge(4), std::out_of_range);
}

TEST(CiContourGraph, DuplicatesAndNearEnds) {
  std::vector<TciCurveLink> same{Line(0, 0, 5, 0), Line(5, 0, 0, 0), Line(0, 0, 5, 0)};
  TciContourGraph g;
  g.ImportCurverList(Ptrs(same));
  EXPECT_EQ(g.EdgeCount(), 1);

  // Ends 2e-5 apart share a vertex and the second line's end moves onto
  // it; 1e-4 apart they do not.
  std::vector<TciCurveLink> near{Line(0, 0, 1, 0), Line(1.00002, 0, 1, 1)};
  TciContourGraph h;
  h.ImportCurverList(Ptrs(near));
  EXPECT_EQ(h.VertexCount(), 3);
  const auto* moved = dynamic_cast<TciEdgeLine*>(h.GetEdge(1));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->Line.Point1.X, 1);
  std::vector<TciCurveLink> far{Line(0, 0, 1, 0), Line(1.0001, 0, 1, 1)};
  TciContourGraph k;
  k.ImportCurverList(Ptrs(far));
  EXPECT_EQ(k.VertexCount(), 4);
}

TEST(CiContourGraph, ContourOfASquareWithATail) {
  // A square with a line sticking out of its right side; the ray comes
  // from the left.
  std::vector<TciCurveLink> links{Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10),
                                  Line(0, 10, 0, 0), Line(10, 5, 20, 5)};
  TciContourGraph g;
  g.ImportCurverList(Ptrs(links));
  g.ReferencePoint = {-5, 5, 0};
  std::vector<TciEdgeEntity*> out;
  ASSERT_TRUE(g.ProcessContour(&out));
  ASSERT_GE(out.size(), 4u);
  // Closed: each edge shares a vertex with the next, the last with the first.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const TciEdgeEntity* a = out[i];
    const TciEdgeEntity* b = out[(i + 1) % out.size()];
    EXPECT_TRUE(b->HasVertex(a->GetVertex(1)) >= 0 || b->HasVertex(a->GetVertex(2)) >= 0) << i;
  }
  // The tail is no part of the contour; every output edge is in the graph,
  // the ray's edge is not.
  for (const TciEdgeEntity* e : out) {
    if (auto* l = dynamic_cast<const TciEdgeLine*>(e)) {
      EXPECT_LE(std::max(l->Line.Point1.X, l->Line.Point2.X), 10);
    }
    bool inGraph = false;
    for (int i = 0; i < g.EdgeCount(); ++i) inGraph = inGraph || g.GetEdge(i) == e;
    EXPECT_TRUE(inGraph);
  }
  for (int i = 0; i < g.EdgeCount(); ++i)
    if (auto* l = dynamic_cast<const TciEdgeLine*>(g.GetEdge(i))) {
      EXPECT_NE(l->Line.Point1.X, -5);
    }
}

TEST(CiContourGraph, CircleAloneAndEmptyGraph) {
  std::vector<TciCurveLink> circle{Arc(0, 0, 3, 0, 360)};
  TciContourGraph g;
  g.ImportCurverList(Ptrs(circle));
  std::vector<TciEdgeEntity*> out;
  EXPECT_FALSE(g.ProcessContour(&out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], g.GetEdge(0));

  TciContourGraph empty;
  std::vector<TciEdgeEntity*> kept{nullptr, nullptr};
  EXPECT_FALSE(empty.ProcessContour(&kept));
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_FALSE(g.ProcessContour(nullptr));
}

TEST(CiContourGraph, LockBits) {
  TciLock lock;
  EXPECT_FALSE(lock.GetLockAll());
  lock.SetLock(5, true);
  EXPECT_TRUE(lock.GetLock(5));
  EXPECT_TRUE(lock.GetLockAll());
  lock.SetLockAll(true);
  EXPECT_FALSE(lock.GetLock(1));
  EXPECT_TRUE(lock.GetLock(0));
  EXPECT_FALSE(lock.GetLock(5));
  lock.SetLockAll(false);
  EXPECT_FALSE(lock.GetLockAll());
}

// Edges made from record lists: lines, arcs, by kind, and from curve links; nil records are passed over and
// the records stay the caller's.
TEST(CiContourGraph, EdgesFromRecordLists) {
  TciLine l1{{0, 0, 0}, {1, 0, 0}}, l2{{1, 0, 0}, {1, 1, 0}};
  TciArcR a1{{3, 0, 0}, 1, 0, 90};
  TList lines, arcs;
  lines.Add(&l1);
  lines.Add(nullptr);
  lines.Add(&l2);
  arcs.Add(&a1);
  std::vector<TciEdgeEntity*> made;
  TciContourGraph::CreateEdgesFromLines(lines, made);
  TciContourGraph::CreateEdgesByType(eetArc, arcs, made);
  TciContourGraph::CreateEdgesByType(eetLine, lines, made);
  std::vector<TciCurveLink> links{Line(5, 5, 6, 6), Arc(0, 0, 2, 0, 90)};
  std::vector<TciCurveLink*> linkPtrs = Ptrs(links);
  linkPtrs.insert(linkPtrs.begin() + 1, nullptr);
  TciContourGraph::CreateEdgesFromCurves(linkPtrs, made);
  ASSERT_EQ(made.size(), 7u);
  const bool arcKinds[] = {false, false, true, false, false, false, true};
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->EdgeType(), arcKinds[i]) << i;
  EXPECT_DOUBLE_EQ(static_cast<TciEdgeLine*>(made[1])->Line.Point2.Y, 1);
  const TciArcR& a = static_cast<TciEdgeArc*>(made[2])->Arc;
  EXPECT_DOUBLE_EQ(a.Center.X, 3);
  EXPECT_DOUBLE_EQ(a.AngleE, 90);
  EXPECT_DOUBLE_EQ(static_cast<TciEdgeLine*>(made[5])->Line.Point1.X, 5);
  EXPECT_DOUBLE_EQ(static_cast<TciEdgeArc*>(made[6])->Arc.Radius, 2);
  EXPECT_EQ(lines.Count(), 3);
  for (TciEdgeEntity* e : made) delete e;
}

// Records of a kind other than a plain line or arc (other flag bits set)
// make no edge; the lines and arcs around them keep their order.
TEST(CiContourGraph, RecordsThatAreNeitherLineNorArcAreSkipped) {
  std::vector<TciCurveLink> links{Line(0, 0, 1, 0), Line(1, 0, 1, 1), Arc(0, 0, 1, 0, 90), Line(5, 5, 6, 6),
                                  Arc(3, 3, 2, 0, 90)};
  links[1].Flags = 2;
  links[2].Flags = cnstLinkArc | cnstLinkOnPath;
  links[3].Flags = cnstLinkWritten;
  std::vector<TciEdgeEntity*> made;
  TciContourGraph::CreateEdgesFromCurves(Ptrs(links), made);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->EdgeType(), eetLine);
  EXPECT_DOUBLE_EQ(static_cast<TciEdgeLine*>(made[0])->Line.Point2.X, 1);
  EXPECT_EQ(made[1]->EdgeType(), eetArc);
  EXPECT_DOUBLE_EQ(static_cast<TciEdgeArc*>(made[1])->Arc.Radius, 2);
  for (TciEdgeEntity* e : made) delete e;
}

}  // namespace
}  // namespace cadlib
