#include "kernel/loop_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/cross_marks.h"
#include "kernel/curve_eval.h"
#include "kernel/curve_query.h"
#include "kernel/kernel_curve.h"
#include "kernel/loop_pieces.h"
#include "kernel/offset_trim.h"
#include "kernel/tolerances.h"

namespace kernel {
namespace {

// Closed or open polygon loop of line edges through the points.
KernelLoop* PolygonLoop(const std::vector<Point2>& pts, bool close) {
  KernelList* edges = ListCreate();
  const size_t n = pts.size();
  for (size_t i = 0; i + (close ? 0 : 1) < n; ++i) {
    KernelCurve* c = NewLineCurve(&pts[i], &pts[(i + 1) % n]);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

double TotalArea(const KernelList* loops) {
  double a = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) a += LoopSignedArea(static_cast<KernelLoop*>(n->data));
  return a;
}

// Runs the offset stages and the trimming, then keeps the stretches on the
// offset and assembles them into loops.
KernelList* OffsetLoop(KernelLoop* source, double d, const OffsetTable* table) {
  KernelList* copy_distances = ListCreate();
  KernelList* loop_distances = ListCreate();
  KernelList* copies = OffsetLoopEdges(source, d, table ? table->entries : nullptr, copy_distances);
  KernelList* raw = LinkOffsetEdges(source, copies, d, copy_distances, loop_distances);
  KernelList* offs = OffsetLoopCurves(raw, std::fabs(d), table, loop_distances);
  ListDestroy(raw);
  TrimOffsetLoops(source, d, table, offs);
  KernelList* pieces = ListCreate();
  KernelList* out = ListCreate();
  // Loops cut by marks give their stretches on the offset (after-right to
  // before-right); a loop without a stretch is kept whole when its start lies
  // on the offset.
  CollectPiecesOfList(offs, [](const CrossMark* a, const CrossMark* b) {
    return (a->flags & kMarkAfterRight) && (b->flags & kMarkBeforeRight) &&
           !(a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance());
  }, pieces);
  ListNode* n = ListFirst(offs);
  while (n) {
    ListNode* next = n->next;
    auto* l = static_cast<KernelLoop*>(n->data);
    Point2 s;
    if (ListCount(l->marks) < 2 && LoopStartPoint(l, &s) && PointOnOffset(source, d, table, &s) == 1) {
      DropLoopMarks(l);
      ListAppend(out, l);
      ListRemoveNode(offs, n);
    }
    n = next;
  }
  AssembleLoops(pieces, out);
  ListDestroyWith(offs, FreeLoopData);
  ListDestroyWith(pieces, FreeLoopPiece);
  ListDestroyWith(copy_distances, FreeDistanceEntry);
  ListDestroyWith(loop_distances, FreeDistanceEntry);
  return out;
}

class LoopOffset : public ::testing::Test {
 protected:
  void SetUp() override {
    edges_ = EdgeLiveCount();
    loops_ = LoopLiveCount();
    curves_ = CurvePoolLiveCount();
    marks_ = CrossMarkLiveCount();
  }
  void TearDown() override {
    EXPECT_EQ(EdgeLiveCount(), edges_);
    EXPECT_EQ(LoopLiveCount(), loops_);
    EXPECT_EQ(CurvePoolLiveCount(), curves_);
    EXPECT_EQ(CrossMarkLiveCount(), marks_);
  }
  int32_t edges_ = 0, loops_ = 0, curves_ = 0, marks_ = 0;
};

TEST_F(LoopOffset, CornerCodesOfASquareFollowItsSense) {
  KernelLoop* ccw = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* cw = PolygonLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
  for (auto [loop, code] : {std::pair{ccw, kCornerLeft}, std::pair{cw, kCornerRight}}) {
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      auto* e = static_cast<KernelEdge*>(n->data);
      EXPECT_EQ(ClassifyCorner(e, NextEdge(e), nullptr, nullptr), code);
      EXPECT_EQ(e->corner, code);
    }
  }
  FreeLoop(ccw);
  FreeLoop(cw);
}

TEST_F(LoopOffset, CollinearAndReversedLinesAtAJoint) {
  KernelLoop* straight = PolygonLoop({{0, 0}, {5, 0}, {10, 0}}, false);
  auto* first = static_cast<KernelEdge*>(ListFirstData(straight->edges));
  EXPECT_EQ(ClassifyCorner(first, NextEdge(first), nullptr, nullptr), kCornerSmooth);
  // A line followed by itself backwards: both curvatures are 0, so a right turn.
  KernelLoop* back = PolygonLoop({{0, 0}, {5, 0}, {0, 0}}, false);
  first = static_cast<KernelEdge*>(ListFirstData(back->edges));
  EXPECT_EQ(ClassifyCorner(first, static_cast<KernelEdge*>(ListLastData(back->edges)), nullptr, nullptr),
            kCornerRight);
  FreeLoop(straight);
  FreeLoop(back);
}

struct OffsetCase {
  const char* name;
  std::vector<Point2> points;
  double d;
  double area;  // signed area of the trimmed result
};

class LoopOffsetCases : public LoopOffset, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(LoopOffsetCases, AreaOfTheTrimmedOffset) {
  const OffsetCase& c = GetParam();
  KernelLoop* source = PolygonLoop(c.points, true);
  KernelList* out = OffsetLoop(source, c.d, nullptr);
  EXPECT_NEAR(TotalArea(out), c.area, 1e-9) << c.name;
  ListDestroyWith(out, FreeLoopData);
  FreeLoop(source);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LoopOffsetCases,
    ::testing::Values(
        // Outward: the square grows by its perimeter times d plus a circle of radius d.
        OffsetCase{"ccw_square_out", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 100 + 40 + kPi},
        // Inward (a clockwise loop offset to its right): the raw offset lines
        // overlap past the corners and are trimmed there.
        OffsetCase{"cw_square_in", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1, -64},
        OffsetCase{"cw_rectangle_in", {{0, 0}, {0, 10}, {20, 10}, {20, 0}}, 2, -96}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopOffset, OpenChainGetsCapsAndRunsBackAlongTheOtherSide) {
  KernelLoop* chain = PolygonLoop({{0, 0}, {10, 0}}, false);
  KernelList* copies = OffsetLoopEdges(chain, 1, nullptr, nullptr);
  ASSERT_NE(copies, nullptr);
  ASSERT_EQ(ListCount(copies), 3);
  auto* cap1 = static_cast<KernelEdge*>(ListFirstData(copies));
  auto* cap2 = static_cast<KernelEdge*>(ListLastData(copies));
  EXPECT_EQ(cap1->curve->kind, kCurveCorner);
  EXPECT_EQ(cap1->flags & kEdgeFirstCap, kEdgeFirstCap);
  EXPECT_EQ(cap2->flags & kEdgeFirstCap, kEdgeFirstCap);
  KernelList* raw = LinkOffsetEdges(chain, copies, 1, nullptr, nullptr);
  KernelList* offs = OffsetLoopCurves(raw, 1, nullptr, nullptr);
  ListDestroy(raw);
  ASSERT_EQ(ListCount(offs), 1);
  auto* loop = static_cast<KernelLoop*>(ListFirstData(offs));
  // Cap around the start, the right side, cap around the end: from (0, 1)
  // through (-1, 0) and (10, -1) to (10, 1).
  Point2 s, e;
  ASSERT_TRUE(LoopStartPoint(loop, &s));
  ASSERT_TRUE(LoopEndPoint(loop, &e));
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(s.y, 1, 1e-12);
  EXPECT_NEAR(e.x, 10, 1e-12);
  EXPECT_NEAR(e.y, 1, 1e-12);
  double length = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    length += CurveLength(static_cast<KernelEdge*>(n->data)->curve);
  EXPECT_NEAR(length, 10 + 2 * kPi, 1e-9);
  ListDestroyWith(offs, FreeLoopData);
  FreeLoop(chain);
}

TEST_F(LoopOffset, CornerModeOneMakesASharpCorner) {
  KernelLoop* source = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  OffsetTable table{nullptr, 1};
  KernelList* out = OffsetLoop(source, 1, &table);
  // Sharp corners: the offset is the square (-1,-1)-(11,11).
  EXPECT_NEAR(TotalArea(out), 144, 1e-9);
  ListDestroyWith(out, FreeLoopData);
  FreeLoop(source);
}

TEST_F(LoopOffset, DistancesThatDifferSplitTheLoop) {
  KernelLoop* source = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelList* entries = ListCreate();
  RecordDistance(ListNodeData(ListSecond(source->edges)), nullptr, 2, entries);
  KernelList* copy_distances = ListCreate();
  KernelList* copies = OffsetLoopEdges(source, 1, entries, copy_distances);
  KernelList* raw = LinkOffsetEdges(source, copies, 1, copy_distances, nullptr);
  EXPECT_GE(ListCount(raw), 2);
  ListDestroyWith(raw, FreeLoopData);
  ListDestroyWith(copy_distances, FreeDistanceEntry);
  ListDestroyWith(entries, FreeDistanceEntry);
  FreeLoop(source);
}

TEST_F(LoopOffset, PointOnOffsetBySideAndVertexArc) {
  KernelLoop* source = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const Point2 right{5, -1}, left{5, 1}, arc{10 + std::sqrt(0.5), -std::sqrt(0.5)}, past{11, 0.5};
  EXPECT_EQ(PointOnOffset(source, 1, nullptr, &right), 1);
  EXPECT_EQ(PointOnOffset(source, 1, nullptr, &left), 0);
  EXPECT_EQ(PointOnOffset(source, 1, nullptr, &arc), 1);
  const Point2 beyond{11.5, -1};  // on the raw offset line past the vertex
  EXPECT_EQ(PointOnOffset(source, 1, nullptr, &beyond), 0);
  EXPECT_EQ(PointOnOffset(source, 1, nullptr, &past), 1);
  KernelLoop* empty = NewLoop(nullptr, nullptr);
  EXPECT_EQ(PointOnOffset(empty, 1, nullptr, &left), 1);
  FreeLoop(empty);
  FreeLoop(source);
}

}  // namespace
}  // namespace kernel
