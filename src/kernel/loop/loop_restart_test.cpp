#include "kernel/loop/loop_restart.h"

#include <gtest/gtest.h>

#include "kernel/loop/cross_marks.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

using test::Edge;

// The start points of the edges in order, then the end of the last.
test::Points Vertices(const KernelLoop* loop) {
  test::Points v;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    v.push_back(s);
  }
  Point2 e;
  LoopEndPoint(loop, &e);
  v.push_back(e);
  return v;
}

void ExpectVertices(const KernelLoop* loop, const test::Points& want) {
  const test::Points got = Vertices(loop);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

TEST(LoopRestart, MiddleOfTheThirdSideSplitsIt) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam mid{0.5, 1};
  ASSERT_TRUE(RestartLoopAt(loop, Edge(loop, 2), &mid));
  ExpectVertices(loop, {{5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {5, 10}});
  EXPECT_EQ(loop->closed, 1);
  EXPECT_NEAR(LoopSignedArea(loop), 100, 1e-12);
  FreeLoop(loop);
}

TEST(LoopRestart, TurnedRoundLoopSplitsInItsRunningSense) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  ReversePathChain(loop);  // (0,0) (0,10) (10,10) (10,0), every direction -1
  const CurveParam q{0.25, 1};  // on the top side's curve (10,10) -> (0,10): x = 7.5
  ASSERT_TRUE(RestartLoopAt(loop, Edge(loop, 1), &q));
  ExpectVertices(loop, {{7.5, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {7.5, 10}});
  EXPECT_NEAR(LoopSignedArea(loop), -100, 1e-12);
  FreeLoop(loop);
}

TEST(LoopRestart, VertexAndLastEndDoNotSplit) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam start{0, 1}, end{1, 1};
  ASSERT_TRUE(RestartLoopAt(loop, Edge(loop, 2), &start));
  ExpectVertices(loop, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}});
  ASSERT_TRUE(RestartLoopAt(loop, LoopLastEdge(loop), &end));
  ExpectVertices(loop, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}});
  // The end of an inner edge: the next edge comes first.
  ASSERT_TRUE(RestartLoopAt(loop, Edge(loop, 0), &end));
  ExpectVertices(loop, {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(RestartLoopAt(loop, nullptr, nullptr));
  KernelLoop* open = PolygonLoop({{0, 0}, {1, 0}, {1, 1}}, false);
  EXPECT_FALSE(RestartLoopAt(open, Edge(open, 0), &start));
  FreeLoop(open);
  FreeLoop(loop);
}

TEST(LoopRestart, SplitOnlyInsideAnEdge) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam end{1, 1}, inner{0.3, 1};
  EXPECT_EQ(SplitLoopAt(loop, Edge(loop, 0), &end), nullptr);
  EXPECT_EQ(ListCount(loop->edges), 4);
  KernelEdge* first = SplitLoopAt(loop, Edge(loop, 0), &inner);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Edge(loop, 0), first);
  ExpectVertices(loop, {{0, 0}, {3, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  const Point2 near{6, 9.5};
  Point2 at;
  ASSERT_NE(SplitLoopAtPoint(loop, &near, &at), nullptr);
  EXPECT_NEAR(at.x, 6, 1e-12);
  EXPECT_EQ(ListCount(loop->edges), 6);
  FreeLoop(loop);
}

// Split from the list node in hand: the same cut, the new first part in the
// node before, marks before the cut on it; a node's edge end is no cut.
TEST(LoopRestart, SplitAtANodeInHand) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam end{0, 1}, inner{0.25, 1}, marked{0.1, 1};
  const Point2 pm{0, 9};
  ListNode* node = ListFirst(loop->edges)->next->next->next;  // the left side, (0, 10) to (0, 0)
  KernelEdge* side = static_cast<KernelEdge*>(node->data);
  AddCrossMark(side, &marked, nullptr, nullptr, 1, &pm);
  EXPECT_EQ(SplitLoopAtNode(loop, node, &end), nullptr);
  KernelEdge* first = SplitLoopAtNode(loop, node, &inner);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(node->data, side);
  EXPECT_EQ(node->prev->data, first);
  EXPECT_EQ(static_cast<CrossMark*>(ListFirstData(loop->marks))->edge, first);
  ExpectVertices(loop, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 7.5}, {0, 0}});
  KernelLoop* open = PolygonLoop(Rect(0, 0, 10, 10), false);
  EXPECT_EQ(SplitLoopAtNode(open, ListFirst(open->edges), &inner), nullptr) << "open loops are not split";
  FreeLoop(open);
  FreeLoop(loop);
}

TEST(LoopRestart, MarkJustAfterTheStartComesFirst) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam a{0.5, 1}, before{0.4, 1}, after{0.6, 1};
  const Point2 pa{5, 0}, pb{6, 10}, pc{4, 10};
  AddCrossMark(Edge(loop, 0), &a, nullptr, nullptr, 1, &pa);
  AddCrossMark(Edge(loop, 2), &before, nullptr, nullptr, 1, &pb);
  CrossMark* next = AddCrossMark(Edge(loop, 2), &after, nullptr, nullptr, 1, &pc);
  ASSERT_EQ(ListCount(loop->marks), 3);
  const CurveParam mid{0.5, 1};
  ASSERT_TRUE(RestartLoopAt(loop, Edge(loop, 2), &mid));
  EXPECT_EQ(ListFirstData(loop->marks), next);
  // The mark before the start now names the first half, the last edge.
  EXPECT_EQ(static_cast<CrossMark*>(ListLastData(loop->marks))->edge, LoopLastEdge(loop));
  FreeLoop(loop);
}

// A shortcut from (edge ia, ta) to (edge ib, tb) of the 10 x 10 square;
// a negative t stands for the null parameter.
struct ShortcutCase {
  const char* name;
  int ia;
  double ta;
  int ib;
  double tb;
  test::Points want;
  double area;
  bool closed;
};

TEST(LoopShortcut, StraightLineReplacesTheForwardStretch) {
  const ShortcutCase cases[] = {
      {"a before b", 0, 0.5, 2, 0.5, {{0, 0}, {5, 0}, {5, 10}, {0, 10}, {0, 0}}, 50, true},
      {"b before a", 2, 0.5, 0, 0.5, {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}, 50, true},
      {"within one edge", 0, 0.2, 0, 0.8, {{0, 0}, {2, 0}, {8, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, true},
      {"round the loop on one edge", 0, 0.8, 0, 0.2, {{2, 0}, {8, 0}, {2, 0}}, 0, true},
      {"an edge cut to nothing goes", 1, 0, 2, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, true},
      {"null parameters: a's end, b's start", 0, -1, 2, -1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, true},
      {"a point shortcut adds no line", 0, 1, 1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, true},
  };
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
    KernelEdge* a = Edge(loop, c.ia);
    KernelEdge* b = Edge(loop, c.ib);
    a->flags = 5;
    const CurveParam mt{0.5, 1};
    const Point2 mp{5, 0};
    AddCrossMark(Edge(loop, 0), &mt, nullptr, nullptr, 1, &mp);
    const CurveParam pa{c.ta, 1}, pb{c.tb, 1};
    ASSERT_TRUE(ShortcutLoop(loop, a, c.ta < 0 ? nullptr : &pa, b, c.tb < 0 ? nullptr : &pb));
    ExpectVertices(loop, c.want);
    EXPECT_NEAR(LoopSignedArea(loop), c.area, 1e-12);
    EXPECT_EQ(loop->closed != 0, c.closed);
    EXPECT_EQ(ListCount(loop->marks), 0);
    // Every added line runs forward and carries a's flags.
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      const auto* e = static_cast<const KernelEdge*>(n->data);
      EXPECT_EQ(e->loop, loop);
      if (e->flags == 5) {
        EXPECT_EQ(e->direction, 1);
      }
    }
    FreeLoop(loop);
  }
}

TEST(LoopShortcut, RefusesEdgesOfAnotherLoop) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* other = PolygonLoop(Rect(0, 0, 1, 1));
  EXPECT_FALSE(ShortcutLoop(loop, Edge(loop, 0), nullptr, Edge(other, 0), nullptr));
  EXPECT_FALSE(ShortcutLoop(nullptr, Edge(loop, 0), nullptr, Edge(loop, 1), nullptr));
  EXPECT_EQ(ListCount(loop->edges), 4);
  FreeLoop(other);
  FreeLoop(loop);
}

TEST(LoopShortcut, RestartAndCutKeepsTheStretchFromAToB) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const CurveParam pa{0.5, 1}, pb{0.5, 1};
  EXPECT_FALSE(RestartAndCutLoop(loop, Edge(loop, 2), &pa, Edge(loop, 0), &pb));
  ExpectVertices(loop, {{5, 10}, {0, 10}, {0, 0}, {5, 0}});
  EXPECT_EQ(loop->closed, 0);
  FreeLoop(loop);
}

}  // namespace
}  // namespace kernel
