#include "kernel/loop/loop_sections.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Points;
using test::Rect;

class LoopSections : public test::LiveLoopRecords {};

using test::Edge;

// Start points of the listed edges, then the end of the last.
Points Vertices(const KernelList* edges) {
  Points v;
  for (ListNode* n = ListFirst(edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    v.push_back(s);
  }
  if (ListLast(edges)) {
    Point2 e;
    EdgeEndPoint(static_cast<const KernelEdge*>(ListLastData(edges)), &e);
    v.push_back(e);
  }
  return v;
}

void ExpectVertices(const KernelList* edges, const Points& want) {
  const Points got = Vertices(edges);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

CurveParam P(double t) { return {t, 1}; }

constexpr uint32_t kUsed = 4;

// The square (0,0) (10,0) (10,10) (0,10), counter-clockwise; edge i runs
// from vertex i to vertex i + 1 with t in 0..1.
struct SectionCase {
  const char* name;
  int a_edge;
  double a;
  int b_edge;
  double b;
  int premarked;  // edge index carrying the mark beforehand, or -1
  int result;
  Points vertices;
  std::vector<bool> marked;  // per edge of the square afterwards
};

TEST_F(LoopSections, CopyLoopSectionTable) {
  const std::vector<SectionCase> cases = {
      {"within one edge", 0, 0.2, 0, 0.7, -1, 1, {{2, 0}, {7, 0}}, {false, false, false, false}},
      {"whole edge", 1, 0, 1, 1, -1, 1, {{10, 0}, {10, 10}}, {false, true, false, false}},
      {"over two corners", 0, 0.5, 2, 0.5, -1, 1, {{5, 0}, {10, 0}, {10, 10}, {5, 10}},
       {false, true, false, false}},
      {"over the closing junction", 3, 0.5, 0, 0.5, -1, 1, {{0, 5}, {0, 0}, {5, 0}},
       {false, false, false, false}},
      // The skipped edge leaves a gap: the copy jumps from (10,0) to (10,10).
      {"marked middle edge skipped", 0, 0.5, 2, 0.5, 1, 0, {{5, 0}, {10, 10}, {5, 10}}, {false, true, false, false}},
      {"round the whole loop back to the start edge", 0, 0.5, 0, 0.25, -1, 1,
       {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2.5, 0}}, {false, true, true, true}},
      {"empty stretch", 2, 0.4, 2, 0.4, -1, 1, {}, {false, false, false, false}},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10));
    if (c.premarked >= 0) Edge(sq, c.premarked)->flags |= kUsed;
    KernelList* out = ListCreate();
    const CurveParam a = P(c.a), b = P(c.b);
    EXPECT_EQ(CopyLoopSection(Edge(sq, c.a_edge), &a, Edge(sq, c.b_edge), &b, kUsed, out), c.result);
    ExpectVertices(out, c.vertices);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((Edge(sq, i)->flags & kUsed) != 0, c.marked[i]) << i;
    ListDestroyWith(out, FreeEdgeData);
    FreeLoop(sq);
  }
}

TEST_F(LoopSections, MarksReachPairedEdges) {
  KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* other = PolygonLoop(Rect(10, 0, 20, 10));
  Edge(sq, 1)->paired = Edge(other, 3);
  Edge(other, 3)->paired = Edge(sq, 1);
  Edge(sq, 0)->paired = Edge(other, 0);
  KernelList* out = ListCreate();
  const CurveParam a = P(0.5), b = P(0.5);
  EXPECT_EQ(CopyLoopSection(Edge(sq, 0), &a, Edge(sq, 2), &b, kUsed, out), 1);
  EXPECT_TRUE(Edge(other, 3)->flags & kUsed);
  EXPECT_FALSE(Edge(other, 0)->flags & kUsed);  // partner of a partly copied edge
  ListDestroyWith(out, FreeEdgeData);

  // Section end-side marks: a forward section starting at edge 1's start
  // marks edge 0 as the edge before it; one ending at edge 2's end marks edge 3.
  out = ListCreate();
  const CurveParam s = P(0), e = P(1);
  SectionBetween(Edge(sq, 1), &s, Edge(sq, 2), &e, true, 0, out);
  EXPECT_TRUE(Edge(sq, 0)->flags & kEdgeSectionEndSide);
  EXPECT_TRUE(Edge(sq, 3)->flags & kEdgeSectionStartSide);
  EXPECT_FALSE(Edge(sq, 1)->flags & (kEdgeSectionStartSide | kEdgeSectionEndSide));
  EXPECT_TRUE(Edge(other, 0)->flags & kEdgeSectionStartSide);  // the partner of edge 0 gets the swapped mark
  EXPECT_FALSE(Edge(other, 3)->flags & (kEdgeSectionStartSide | kEdgeSectionEndSide));
  ListDestroyWith(out, FreeEdgeData);
  FreeLoop(other);
  FreeLoop(sq);
}

TEST_F(LoopSections, BackwardSectionIsTurnedRound) {
  KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10));
  KernelList* out = ListCreate();
  // From the middle of the top edge back (clockwise) to the middle of the bottom.
  const CurveParam a = P(0.5), b = P(0.5);
  EXPECT_EQ(SectionBetween(Edge(sq, 2), &a, Edge(sq, 0), &b, false, kUsed, out), 1);
  ExpectVertices(out, {{5, 10}, {10, 10}, {10, 0}, {5, 0}});
  EXPECT_TRUE(Edge(sq, 1)->flags & kUsed);
  EXPECT_FALSE(Edge(sq, 3)->flags & kUsed);
  // A parameter in the middle of an edge marks no section side.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Edge(sq, i)->flags & (kEdgeSectionStartSide | kEdgeSectionEndSide)) << i;
  ListDestroyWith(out, FreeEdgeData);
  FreeLoop(sq);
}

TEST_F(LoopSections, SingleEdgeCircleOverItsSeam) {
  const Point2 centre{0, 0};
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewCircleCurve(&centre, 5), 1));
  KernelLoop* circle = NewLoop(nullptr, edges);
  KernelEdge* e = Edge(circle, 0);
  const CurveParam a = P(1.5), b = P(0.5);  // three quarters on from the bottom, over the seam at angle 0
  KernelList* out = ListCreate();
  EXPECT_EQ(CopyLoopSection(e, &a, e, &b, kUsed, out), 1);
  ASSERT_EQ(ListCount(out), 2);
  ExpectVertices(out, {{0, -5}, {5, 0}, {0, 5}});
  EXPECT_TRUE(e->flags & kUsed);
  ListDestroyWith(out, FreeEdgeData);
  FreeLoop(circle);
}

KernelEdge* Line(Point2 p, Point2 q, uint32_t flags = 0) {
  KernelEdge* e = NewEdge(nullptr, NewLineCurve(&p, &q), 1);
  e->flags = flags;
  return e;
}

TEST_F(LoopSections, AppendStrokeEdgeJoinsWithinTheCoarseTolerance) {
  const double tol = CoarseTolerance();
  struct Case {
    double gap;
    int chains;
  } cases[] = {{0.5, 1}, {2.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    KernelList* chains = ListCreate();
    Point2 at{-1, -1};
    AppendStrokeEdge(chains, &at, Line({0, 0}, {10, 0}));
    EXPECT_EQ(at.x, 10);
    AppendStrokeEdge(chains, &at, Line({10 + c.gap * tol, 0}, {10, 5}));
    EXPECT_EQ(ListCount(chains), c.chains);
    EXPECT_EQ(at.y, 5);
    ListDestroyWith(chains, FreeLoopData);
  }
}

TEST_F(LoopSections, ProvisionalEdgeIsReplaced) {
  KernelList* chains = ListCreate();
  AppendStrokeEdge(chains, nullptr, Line({0, 0}, {10, 0}));
  AppendStrokeEdge(chains, nullptr, Line({10, 0}, {10, 3}, kEdgeProvisional));
  ASSERT_EQ(ListCount(chains), 1);
  // The next edge starts where the provisional one started: it takes its place.
  AppendStrokeEdge(chains, nullptr, Line({10, 0}, {12, 4}));
  ASSERT_EQ(ListCount(chains), 1);
  auto* chain = static_cast<KernelLoop*>(ListFirstData(chains));
  ExpectVertices(chain->edges, {{0, 0}, {10, 0}, {12, 4}});
  // A chain made only of a provisional edge disappears.
  AppendStrokeEdge(chains, nullptr, Line({50, 50}, {60, 50}, kEdgeProvisional));
  EXPECT_EQ(ListCount(chains), 2);
  KernelEdge* probe = Line({50, 50}, {50, 60});
  EXPECT_TRUE(DropBacktrack(chains, probe));
  EXPECT_EQ(ListCount(chains), 1);
  EXPECT_FALSE(DropBacktrack(chains, probe));
  FreeEdge(probe);
  ListDestroyWith(chains, FreeLoopData);
}

TEST_F(LoopSections, SectionsJoinOrStartChains) {
  KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10));
  KernelList* chains = ListCreate();
  Point2 at{0, 0};
  const CurveParam a0 = P(0.5), b0 = P(0.5);
  AppendSection(Edge(sq, 0), &a0, Edge(sq, 1), &b0, true, kUsed, &at, chains);
  EXPECT_EQ(ListCount(chains), 1);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 5);
  // Continues where the chain ends: same chain.
  const CurveParam b1 = P(0.5);
  AppendSection(Edge(sq, 1), &b0, Edge(sq, 2), &b1, true, kUsed, &at, chains);
  EXPECT_EQ(ListCount(chains), 1);
  ExpectVertices(static_cast<KernelLoop*>(ListFirstData(chains))->edges, {{5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}});
  // Elsewhere: a new chain.
  const CurveParam a2 = P(0.2), b2 = P(0.8);
  AppendSection(Edge(sq, 3), &a2, Edge(sq, 3), &b2, true, kUsed, &at, chains);
  EXPECT_EQ(ListCount(chains), 2);
  // An incomplete section (over the now marked corner edges) goes edge by
  // edge: its pieces either side of the gap land in different chains.
  const CurveParam a3 = P(0.9), b3 = P(0.1);
  KernelList* section = ListCreate();
  Edge(sq, 3)->flags |= kUsed;
  Edge(sq, 0)->flags |= kUsed;
  Edge(sq, 1)->flags |= kUsed;
  const int result = CopyLoopSection(Edge(sq, 2), &a3, Edge(sq, 1), &b3, kUsed, section);
  EXPECT_EQ(result, 0);
  AddSectionToChains(result, &at, section, chains);
  EXPECT_EQ(ListCount(chains), 4);
  EXPECT_NEAR(at.x, 10, 1e-12);
  EXPECT_NEAR(at.y, 1, 1e-12);
  ListDestroyWith(chains, FreeLoopData);
  FreeLoop(sq);
}

TEST_F(LoopSections, OpenWShapeGivesTwoAreas) {
  KernelLoop* w = PolygonLoop({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}, false);
  double base = -99;
  KernelList* profiles = OpenLoopToBaseAreas(w, &base);
  EXPECT_EQ(base, 0);
  ASSERT_EQ(ListCount(profiles), 2);
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    auto* p = static_cast<KernelProfile*>(n->data);
    auto* loop = static_cast<KernelLoop*>(ListFirstData(p->loops));
    EXPECT_TRUE(loop->closed);
    EXPECT_EQ(LoopOrientation(loop), 0);
    EXPECT_NEAR(LoopSignedArea(loop), 2, 1e-12);
  }
  ListDestroyWith(profiles, FreeProfileData);
  FreeLoop(w);
}

TEST_F(LoopSections, CloseToBaselineAddsFlaggedLines) {
  // An arch from (0,3) over to (6,1), lowered to the base line y = 0: the
  // added lines are the two drops and the return along the base.
  KernelLoop* arch = PolygonLoop({{0, 3}, {3, 6}, {6, 1}}, false);
  KernelLoop* area = CloseToBaseline(arch->edges, 0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(ListCount(arch->edges), 0);
  EXPECT_TRUE(area->closed);
  EXPECT_EQ(LoopOrientation(area), 0);
  int added = 0, returns = 0;
  for (ListNode* n = ListFirst(area->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    added += (e->flags & kEdgeBaseClosure) != 0;
    returns += (e->flags & kEdgeBaseReturn) != 0;
  }
  EXPECT_EQ(added, 3);
  EXPECT_EQ(returns, 1);
  // Trapezoid pieces: 0..3 under (0,3)-(3,6) is 13.5, 3..6 under (3,6)-(6,1) is 10.5.
  EXPECT_NEAR(LoopSignedArea(area), 24, 1e-12);
  FreeLoop(area);
  FreeLoop(arch);
}

TEST_F(LoopSections, ClosedLoopIsOneCounterClockwiseArea) {
  KernelLoop* sq = PolygonLoop(Rect(0, 0, 10, 10, false));
  KernelList* profiles = OpenLoopToBaseAreas(sq, nullptr);
  ASSERT_EQ(ListCount(profiles), 1);
  auto* loop = static_cast<KernelLoop*>(ListFirstData(static_cast<KernelProfile*>(ListFirstData(profiles))->loops));
  EXPECT_NEAR(LoopSignedArea(loop), 100, 1e-12);
  ListDestroyWith(profiles, FreeProfileData);
  FreeLoop(sq);
}

}  // namespace
}  // namespace kernel
