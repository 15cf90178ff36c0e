#include "kernel/loop/loop_offset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/offset_options.h"
#include "kernel/loop/offset_trim.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;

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
  // Turning back with a cross product of exactly minus the base tolerance
  // is smooth, not a reversal left to curvature (which would give a right
  // turn here).
  {
    const double base = std::ldexp(1.0, -30);
    ScopedBaseTolerance scope(base);
    KernelLoop* edge_of_band = PolygonLoop({{0, 0}, {8, 0}, {0, -8 * base}}, false);
    first = static_cast<KernelEdge*>(ListFirstData(edge_of_band->edges));
    Point2 tin, tout;
    EXPECT_EQ(ClassifyCorner(first, NextEdge(first), &tin, &tout), kCornerSmooth);
    EXPECT_EQ(tin.x * tout.y - tin.y * tout.x, -base);  // the band's edge exactly
    EXPECT_LT(tin.x * tout.x + tin.y * tout.y, 0);
    FreeLoop(edge_of_band);
  }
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
  // The caps are gone by now: every offset edge, those round the caps too,
  // names the chain's edge.
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    EXPECT_EQ(static_cast<KernelEdge*>(n->data)->source, ListFirstData(chain->edges));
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

// Which way the stretch before a single mark of an offset chain is read:
// by the mark's own class, as on the offset on or right after a half-turn
// cap, else by the on-offset test of a point before the mark. The chain
// starts with a cap round (0, 0) and runs along (0, 0)-(10, 0); the source
// runs along y = 1, so the offset by 1 to its right lies on y = 0.
TEST_F(LoopOffset, StretchBeforeAMarkOfAnOffsetChain) {
  KernelLoop* source = PolygonLoop({{-10, 1}, {10, 1}}, false);
  const struct {
    const char* name;
    int edge;
    double t;
    uint32_t flags;
    double d;
    int expected;
  } rows[] = {
      {"on the cap", 0, 0.5, 0, -1, 1},
      {"right after the cap", 1, 0, 0, -1, 1},
      {"probe on the offset", 1, 0.5, 0, 1, 1},
      {"probe off the offset", 1, 0.5, 0, -1, 0},
      {"classed off", 1, 0.5, 2, 1, 0},
      {"classed on", 1, 0.5, 4, -1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Point2 o{0, 0}, e{10, 0}, in{-1, 0}, out{1, 0};
    KernelList* edges = ListCreate();
    KernelEdge* cap = NewEdge(nullptr, NewCornerCurve(&o, &in, &out), 1);
    cap->flags = kEdgeFirstCap;
    ListAppend(edges, cap);
    ListAppend(edges, NewEdge(nullptr, NewLineCurve(&o, &e), 1));
    KernelLoop* chain = NewLoop(nullptr, edges);
    const CurveParam at{r.t, r.edge == 0 ? 0 : 1};
    CrossMark* m = AddCrossMark(test::Edge(chain, r.edge), &at, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(m, nullptr);
    m->flags = r.flags;
    EXPECT_EQ(OffsetBeforeTest(ListFirst(chain->marks), source, r.d, nullptr), r.expected);
    FreeLoop(chain);
  }
  FreeLoop(source);
}

// A closed raw offset loop with a single crossing loses it, with its partner.
TEST_F(LoopOffset, LoneMarkOfAClosedOffsetLoopGoes) {
  KernelLoop* source = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* ring = PolygonLoop({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, true);
  KernelLoop* other = PolygonLoop({{5, -5}, {5, 5}}, false);
  const CurveParam p{0.5, 1};
  CrossMark* m = AddCrossMark(test::Edge(ring, 0), &p, test::Edge(other, 0), &p, 16, nullptr);
  ClassifyOffsetMark(ListFirst(ring->marks), source, 1, nullptr);
  EXPECT_NE(m->flags & kMarkDiscard, 0u);
  EXPECT_NE(m->partner->flags & kMarkDiscard, 0u);
  for (KernelLoop* l : {source, ring, other}) FreeLoop(l);
}

int ListIndexOf(const KernelList* list, const void* data) {
  int i = 0;
  for (ListNode* n = ListFirst(list); n; n = n->next, ++i)
    if (n->data == data) return i;
  return -1;
}

// A closed loop of lines and arcs (bulges per vertex).
KernelLoop* BulgeLoop(const std::vector<Point2>& pts, const std::vector<double>& bulges) {
  KernelList* edges = ListCreate();
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Point2& a = pts[i];
    const Point2& b = pts[(i + 1) % n];
    KernelCurve* c = bulges[i] == 0 ? NewLineCurve(&a, &b) : NewArcCurveByBulge(&a, &b, bulges[i]);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

// The one-walk raw offset loops are those of the three stages, edge for
// edge: same loops, parents, curves, ranges, boxes, senses, flags, corner
// codes and sources.
TEST_F(LoopOffset, DirectRawLoopsAreThoseOfTheStages) {
  std::vector<KernelLoop*> shapes;
  shapes.push_back(PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
  shapes.push_back(PolygonLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true));
  shapes.push_back(PolygonLoop({{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12},
                                {20, 12}, {20, 20}, {0, 20}},
                               true));
  // A spike (a line running back along itself) and collinear lines.
  shapes.push_back(PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 4}, {10, 10}, {0, 10}}, true));
  std::vector<Point2> wavy;
  std::vector<double> bulges;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * kPi * i / 200, r = 20 + 4 * std::sin(9 * a);
    wavy.push_back({r * std::cos(a), r * std::sin(a)});
    bulges.push_back(i % 2 == 0 ? 0.0 : (i % 4 == 1 ? 0.05 : -0.03));
  }
  shapes.push_back(BulgeLoop(wavy, bulges));
  // The same points clockwise, with the arcs bulging the other way.
  std::reverse(wavy.begin(), wavy.end());
  for (double& b : bulges) b = -b;
  shapes.push_back(BulgeLoop(wavy, bulges));
  int compared = 0;
  for (KernelLoop* source : shapes) {
    std::vector<KernelEdge*> sources;
    for (ListNode* n = ListFirst(source->edges); n; n = n->next) sources.push_back(static_cast<KernelEdge*>(n->data));
    auto named = [&sources](const KernelEdge* e) {
      return std::find(sources.begin(), sources.end(), e->source) != sources.end();
    };
    // At 7 the clockwise arcs of the wavy loops (radius about 5) have no
    // offset: their raw loops and all after them are cut into runs.
    for (double d : {0.5, 2.0, 3.0, 7.0}) {
      for (uint8_t mode : {0, 1, 2}) {
        OffsetTable* table = mode ? SetOffsetCornerMode(nullptr, mode) : nullptr;
        KernelList* direct = OffsetClosedLoopDirect(source, d, table);
        KernelList* copies = OffsetLoopEdges(source, d, nullptr, nullptr);
        KernelList* raw = LinkOffsetEdges(source, copies, d, nullptr, nullptr);
        KernelList* staged = OffsetLoopCurves(raw, d, table, nullptr);
        ListDestroy(raw);
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(staged, nullptr);
        ASSERT_EQ(ListCount(direct), ListCount(staged));
        for (ListNode *a = ListFirst(direct), *b = ListFirst(staged); a; a = a->next, b = b->next) {
          const auto* la = static_cast<const KernelLoop*>(a->data);
          const auto* lb = static_cast<const KernelLoop*>(b->data);
          // A run cut off a raw loop names that loop as its parent.
          EXPECT_EQ(ListIndexOf(direct, la->parent), ListIndexOf(staged, lb->parent));
          if (ListIndexOf(direct, la->parent) < 0) {
            EXPECT_EQ(la->parent, lb->parent);
          }
          EXPECT_EQ(la->closed, lb->closed);
          EXPECT_EQ(std::memcmp(&la->box, &lb->box, sizeof(CurveBox)), 0);
          ASSERT_EQ(ListCount(la->edges), ListCount(lb->edges));
          for (ListNode *x = ListFirst(la->edges), *y = ListFirst(lb->edges); x; x = x->next, y = y->next) {
            const auto* ea = static_cast<const KernelEdge*>(x->data);
            const auto* eb = static_cast<const KernelEdge*>(y->data);
            EXPECT_EQ(ea->loop, la);
            EXPECT_EQ(eb->loop, lb);
            EXPECT_EQ(ea->curve->kind, eb->curve->kind);
            EXPECT_EQ(ea->direction, eb->direction);
            EXPECT_EQ(ea->flags, eb->flags);
            EXPECT_EQ(ea->corner, eb->corner);
            // Every offset edge names an edge of the source loop, the
            // offsets of the corner edges too (the edge the corner ends).
            EXPECT_TRUE(named(ea));
            EXPECT_TRUE(named(eb));
            EXPECT_EQ(ea->source, eb->source);
            EXPECT_EQ(std::memcmp(&ea->curve->box, &eb->curve->box, sizeof(CurveBox)), 0);
            EXPECT_EQ(ea->curve->start.t, eb->curve->start.t);
            EXPECT_EQ(ea->curve->end.t, eb->curve->end.t);
            Point2 p, q;
            ASSERT_TRUE(EdgeStartPoint(ea, &p) && EdgeStartPoint(eb, &q));
            EXPECT_TRUE(p.x == q.x && p.y == q.y);
            ASSERT_TRUE(EdgeEndPoint(ea, &p) && EdgeEndPoint(eb, &q));
            EXPECT_TRUE(p.x == q.x && p.y == q.y);
            ++compared;
          }
        }
        ListDestroyWith(direct, FreeLoopData);
        ListDestroyWith(staged, FreeLoopData);
        FreeOffsetOptions(table);
      }
    }
  }
  EXPECT_GT(compared, 1000);
  // Open loops and loops with distance overrides are left to the stages.
  KernelLoop* open = PolygonLoop({{0, 0}, {10, 0}, {10, 10}}, false);
  EXPECT_EQ(OffsetClosedLoopDirect(open, 1, nullptr), nullptr);
  OffsetTable* table = NewOffsetOptions();
  AddOffsetOverride(ListFirstData(shapes[0]->edges), nullptr, 2, table->entries);
  EXPECT_EQ(OffsetClosedLoopDirect(shapes[0], 1, table), nullptr);
  FreeOffsetOptions(table);
  FreeLoop(open);
  for (KernelLoop* l : shapes) FreeLoop(l);
}

}  // namespace
}  // namespace kernel
