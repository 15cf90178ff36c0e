#include "kernel/loop/loop_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/mark_sides.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;

KernelEdge* EdgeAt(const KernelLoop* l, int i) {
  ListNode* n = ListFirst(l->edges);
  while (i-- > 0 && n) n = n->next;
  return static_cast<KernelEdge*>(n->data);
}

class LoopPieces : public ::testing::Test {
 protected:
  void SetUp() override {
    edges_ = EdgeLiveCount();
    loops_ = LoopLiveCount();
    marks_ = CrossMarkLiveCount();
    pieces_ = LoopPieceLiveCount();
    curves_ = CurvePoolLiveCount();
  }
  void TearDown() override {
    EXPECT_EQ(EdgeLiveCount(), edges_);
    EXPECT_EQ(LoopLiveCount(), loops_);
    EXPECT_EQ(CrossMarkLiveCount(), marks_);
    EXPECT_EQ(LoopPieceLiveCount(), pieces_);
    EXPECT_EQ(CurvePoolLiveCount(), curves_);
  }
  int32_t edges_ = 0, loops_ = 0, marks_ = 0, pieces_ = 0, curves_ = 0;
};

TEST_F(LoopPieces, MarkKindsSetTheClassBits) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* b = PolygonLoop({{5, -5}, {5, 5}, {15, 5}}, false);
  const CurveParam p{0.5, 1};
  const struct {
    int kind;
    uint32_t mine, theirs;
  } rows[] = {{16, 2 | 16, 4 | 8}, {8, 4 | 8, 2 | 16}, {128, 128, 256}, {256, 256, 128}, {32, 32, 32}, {64, 64, 64}};
  for (const auto& r : rows) {
    CrossMark* m = AddCrossMark(EdgeAt(a, 0), &p, EdgeAt(b, 0), &p, r.kind, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, r.mine) << r.kind;
    EXPECT_EQ(m->partner->flags, r.theirs) << r.kind;
    EXPECT_NEAR(m->x, 5, 1e-12);
    RemoveMarkPair(m);
  }
  CrossMark* single = AddCrossMark(EdgeAt(a, 0), &p, nullptr, nullptr, 16, nullptr);
  EXPECT_EQ(single->flags, 2u | 16u);
  FreeLoop(a);
  FreeLoop(b);
}

TEST_F(LoopPieces, CoincidentMarksNeedNeighbouringEdges) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const CurveParam end{1, 1}, start{0, 1};
  CrossMark* m1 = AddCrossMark(EdgeAt(a, 0), &end, nullptr, nullptr, 1, nullptr);
  CrossMark* m2 = AddCrossMark(EdgeAt(a, 1), &start, nullptr, nullptr, 1, nullptr);
  CrossMark* m3 = AddCrossMark(EdgeAt(a, 2), &start, nullptr, nullptr, 1, nullptr);
  m2->x += 1e-12;
  EXPECT_TRUE(MarksCoincide(m1, m2));
  const double x3 = m3->x, y3 = m3->y;
  m3->x = m1->x;
  m3->y = m1->y;
  EXPECT_FALSE(MarksCoincide(m1, m3));  // same place, edges not neighbours
  m3->x = x3;
  m3->y = y3;
  // Two unclassified marks at one place: one goes.
  EXPECT_FALSE(DropCoincidentMarks(a));
  EXPECT_EQ(ListCount(a->marks), 2);
  FreeLoop(a);
}

// Two unclassified marks at the closing point of a loop, the one on its last
// edge first: which goes is decided by where the first one's partner lies.
// The pass never pairs the list's last mark with its first.
TEST_F(LoopPieces, CoincidentMarksAtTheClosingPoint) {
  const CurveParam end{1, 1}, start{0, 1}, mid{0.5, 1};
  for (const bool partnered : {false, true}) {
    SCOPED_TRACE(partnered ? "partner in the middle of a chain" : "no partner");
    KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    KernelLoop* b = PolygonLoop({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, false);
    CrossMark* on_last = AddCrossMark(EdgeAt(a, 3), &end, partnered ? EdgeAt(b, 1) : nullptr, &mid, 1, nullptr);
    CrossMark* on_first = AddCrossMark(EdgeAt(a, 0), &start, nullptr, nullptr, 1, nullptr);
    ASSERT_EQ(ListFirstData(a->marks), on_last);
    EXPECT_FALSE(DropCoincidentMarks(a));
    ASSERT_EQ(ListCount(a->marks), 1);
    // Without a partner the mark on the last edge goes; with one on neither
    // end of its chain the other does.
    EXPECT_EQ(ListFirstData(a->marks), partnered ? on_last : on_first);
    FreeLoop(a);
    FreeLoop(b);
  }
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  AddCrossMark(EdgeAt(a, 0), &start, nullptr, nullptr, 1, nullptr);
  AddCrossMark(EdgeAt(a, 1), &mid, nullptr, nullptr, 1, nullptr);
  AddCrossMark(EdgeAt(a, 3), &end, nullptr, nullptr, 1, nullptr);
  EXPECT_TRUE(DropCoincidentMarks(a));
  EXPECT_EQ(ListCount(a->marks), 3);
  FreeLoop(a);
}

// The next piece of a chain: the first (in list order) whose start lies
// within the snap distance of the chain's end, else the nearest start
// within the accept distance (the first of equals), else none.
TEST_F(LoopPieces, NearestPieceStartSnapsThenAccepts) {
  const double c = CoarseTolerance(), accept = 100 * c, snap = 0.1 * c;
  const struct {
    const char* name;
    std::vector<double> starts;  // x of each piece's start; y is 0
    int expected;                // index, -1 for none
  } rows[] = {
      {"first within the snap distance", {50 * c, 0.05 * c, 0.01 * c}, 1},
      {"nearest, first of equals", {50 * c, 30 * c, 30 * c, 60 * c}, 1},
      {"none within the accept distance", {150 * c, 101 * c}, -1},
      {"at the accept distance", {150 * c, 100 * c}, 1},
      {"no pieces", {}, -1},
  };
  const Point2 end{0, 0};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<LoopPiece> pieces(r.starts.size());
    KernelList* list = ListCreate();
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i] = LoopPiece{};
      pieces[i].start_point = {r.starts[i], 0};
      ListAppend(list, &pieces[i]);
    }
    const ListNode* n = NearestPieceStart(list, &end, accept, snap);
    if (r.expected < 0) {
      EXPECT_EQ(n, nullptr);
    } else {
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->data, &pieces[static_cast<size_t>(r.expected)]);
    }
    ListDestroy(list);
  }
}

TEST_F(LoopPieces, EmptyOverlapDisappearsWithPartners) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* b = PolygonLoop({{5, -5}, {5, 5}}, false);
  const CurveParam p{0.5, 1};
  AddCrossMark(EdgeAt(a, 0), &p, EdgeAt(b, 0), &p, 64, nullptr);
  AddCrossMark(EdgeAt(a, 0), &p, EdgeAt(b, 0), &p, 32, nullptr);
  EXPECT_FALSE(DropEmptyOverlaps(a));
  EXPECT_EQ(ListCount(a->marks), 0);
  EXPECT_EQ(ListCount(b->marks), 0);
  // 32 then 64 stays.
  AddCrossMark(EdgeAt(a, 0), &p, EdgeAt(b, 0), &p, 32, nullptr);
  AddCrossMark(EdgeAt(a, 0), &p, EdgeAt(b, 0), &p, 64, nullptr);
  EXPECT_TRUE(DropEmptyOverlaps(a));
  EXPECT_EQ(ListCount(a->marks), 2);
  FreeLoop(a);
  FreeLoop(b);
}

TEST_F(LoopPieces, ClosedLoopCrossedWithItselfHasNoJointMarks) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelList* scratch = ListCreate();
  CrossLoops(a, a, 0, 0, scratch);
  EXPECT_EQ(ListCount(a->marks), 0);
  ListDestroy(scratch);
  FreeLoop(a);
}

TEST_F(LoopPieces, FigureEightIsCutIntoItsTwoLobes) {
  // A bow tie: the diagonals cross at (5, 5); each lobe has the area 25.
  KernelLoop* eight = PolygonLoop({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
  KernelList* scratch = ListCreate();
  CrossLoops(eight, eight, 0, 0, scratch);
  ListDestroy(scratch);
  ASSERT_EQ(ListCount(eight->marks), 2);
  auto* m = static_cast<CrossMark*>(ListFirstData(eight->marks));
  EXPECT_TRUE(m->flags == (2u | 16u) || m->flags == (4u | 8u)) << m->flags;
  DropLoopMarks(eight);
  KernelList* lobes = CutLoopsAtSelfCrossings(eight, nullptr);
  ASSERT_EQ(ListCount(lobes), 2);
  for (ListNode* n = ListFirst(lobes); n; n = n->next)
    EXPECT_NEAR(std::fabs(LoopSignedArea(static_cast<KernelLoop*>(n->data))), 25, 1e-9);
  ListDestroyWith(lobes, FreeLoopData);
  DropLoopMarks(eight);
  FreeLoop(eight);
}

// A pentagram (one loop through five points, each line crossing two
// others) cut at its five self-crossings: every stretch goes into one loop
// only, so the loops' lengths add up to the pentagram's and their signed
// areas to its own (the area counted with its winding: the middle twice).
// Going on along the other pass at every crossing gives two loops, the
// inner pentagon and the loop round the points, both the pentagram's way
// round. Interleaved crossings used to walk stretches again: six loops,
// 3.8 times the length.
TEST_F(LoopPieces, PentagramIsCutWithEveryStretchOnce) {
  test::Points star;
  for (int i = 0; i < 5; ++i) {
    const double a = kPi / 2 + i * 4 * kPi / 5;
    star.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  double length = 0, area = 0;
  for (size_t i = 0; i < star.size(); ++i) {
    const Point2& a = star[i];
    const Point2& b = star[(i + 1) % star.size()];
    length += std::hypot(b.x - a.x, b.y - a.y);
    area += 0.5 * (a.x * b.y - a.y * b.x);
  }
  KernelLoop* loop = PolygonLoop(star, true);
  KernelList* pieces = CutLoopsAtSelfCrossings(loop, nullptr);
  ASSERT_NE(pieces, nullptr);
  EXPECT_EQ(ListCount(pieces), 2);
  double got_length = 0, got_area = 0;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) {
    const auto* l = static_cast<const KernelLoop*>(n->data);
    for (ListNode* e = ListFirst(l->edges); e; e = e->next) {
      Point2 a, b;
      EdgeStartPoint(static_cast<const KernelEdge*>(e->data), &a);
      EdgeEndPoint(static_cast<const KernelEdge*>(e->data), &b);
      got_length += std::hypot(b.x - a.x, b.y - a.y);
    }
    EXPECT_GT(LoopSignedArea(l), 0);
    got_area += LoopSignedArea(l);
  }
  EXPECT_NEAR(got_length, length, 1e-9);
  EXPECT_NEAR(got_area, area, 1e-9);
  ListDestroyWith(pieces, FreeLoopData);
  DropLoopMarks(loop);
  FreeLoop(loop);
}

TEST_F(LoopPieces, UnionOfTwoOverlappingIslands) {
  // Islands run clockwise, so the stretches left of the other loop lie outside it.
  KernelList* loops = ListCreate();
  ListAppend(loops, PolygonLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true));
  ListAppend(loops, PolygonLoop({{5, 5}, {5, 15}, {15, 15}, {15, 5}}, true));
  KernelList* out = UniteLoops(loops, nullptr);
  double area = 0;
  for (ListNode* n = ListFirst(out); n; n = n->next) area += LoopSignedArea(static_cast<KernelLoop*>(n->data));
  EXPECT_NEAR(area, -175, 1e-9);
  ListDestroyWith(out, FreeLoopData);
  ListDestroyWith(loops, FreeLoopData);
}

TEST_F(LoopPieces, PointSidesAgainstLoops) {
  KernelLoop* ccw = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* cw = PolygonLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
  KernelLoop* open = PolygonLoop({{0, 0}, {10, 0}}, false);
  const Point2 in{5, 5}, out{15, 5}, on{10, 5}, level{-5, 10};
  EXPECT_EQ(ClassifyPointAgainstLoop(ccw, &in), 0);
  EXPECT_EQ(ClassifyPointAgainstLoop(ccw, &out), 1);
  EXPECT_EQ(ClassifyPointAgainstLoop(ccw, &on), 2);
  EXPECT_EQ(ClassifyPointAgainstLoop(cw, &in), 1);
  // A ray through a vertex is retried at other angles.
  EXPECT_EQ(ClassifyPointAgainstLoop(ccw, &level), 1);
  EXPECT_EQ(ClassifyPointAgainstLoop(open, &in), 0);  // left of the open loop's direction
  EXPECT_EQ(ClassifyPointAgainstProfile(nullptr, &in), 0);
  for (KernelLoop* l : {ccw, cw, open}) FreeLoop(l);
}

// Marks without classes take their sides from probe points before and after
// them, against their partners' loop: a chain across a counter-clockwise
// square enters it (right, then left: 4 and 8) and leaves it (2 and 16); the
// marks of a chain that passes above it have the outside (right) on both
// sides and are discarded.
TEST_F(LoopPieces, MarkSidesFromProbesAgainstThePartnersLoop) {
  KernelLoop* square = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  KernelLoop* across = PolygonLoop({{-5, 5}, {15, 5}}, false);
  KernelLoop* above = PolygonLoop({{-5, 15}, {15, 15}}, false);
  const CurveParam first{0.25, 1}, second{0.75, 1}, q{0.5, 1};
  AddCrossMark(EdgeAt(across, 0), &first, EdgeAt(square, 3), &q, 0, nullptr);
  AddCrossMark(EdgeAt(across, 0), &second, EdgeAt(square, 1), &q, 0, nullptr);
  AddCrossMark(EdgeAt(above, 0), &first, EdgeAt(square, 2), &q, 0, nullptr);
  AddCrossMark(EdgeAt(above, 0), &second, EdgeAt(square, 2), &q, 0, nullptr);
  ClassifyLoopMarks(across, nullptr);
  ClassifyLoopMarks(above, nullptr);
  EXPECT_EQ(static_cast<CrossMark*>(ListFirstData(across->marks))->flags, 4u | 8u);
  EXPECT_EQ(static_cast<CrossMark*>(ListLastData(across->marks))->flags, 2u | 16u);
  for (ListNode* n = ListFirst(above->marks); n; n = n->next)
    EXPECT_EQ(static_cast<CrossMark*>(n->data)->flags, 4u | 16u | kMarkDiscard);
  for (KernelLoop* l : {square, across, above}) FreeLoop(l);
}

// A stretch run out and back closes on its start but holds no area: the
// assembly drops it. A stretch of no length is never a piece, whatever its
// classes.
TEST_F(LoopPieces, PiecesOfNoAreaOrNoLengthGiveNoLoop) {
  KernelLoop* back = PolygonLoop({{0, 0}, {10, 0}, {0, 0}}, false);
  const CurveParam start{0, 1}, end{1, 1}, mid{0.5, 1};
  CrossMark* a = AddCrossMark(EdgeAt(back, 0), &start, nullptr, nullptr, 8, nullptr);
  CrossMark* b = AddCrossMark(EdgeAt(back, 1), &end, nullptr, nullptr, 2, nullptr);
  ASSERT_TRUE(PieceRuleLeft(a, b));
  KernelList* pieces = ListCreate();
  ListAppend(pieces, NewLoopPiece(a, b));
  KernelList* out = AssembleLoops(pieces, nullptr);
  EXPECT_EQ(ListCount(out), 0);
  EXPECT_EQ(ListCount(pieces), 0);
  ListDestroy(out);
  ListDestroy(pieces);
  CrossMark* c = AddCrossMark(EdgeAt(back, 0), &mid, nullptr, nullptr, 8, nullptr);
  CrossMark* d = AddCrossMark(EdgeAt(back, 0), &mid, nullptr, nullptr, 2, nullptr);
  for (PieceRule rule : {PieceRuleLeft, PieceRuleLeftOrSame, PieceRuleUnion}) EXPECT_FALSE(rule(c, d));
  FreeLoop(back);
}

// On a closed loop whose only marks sit at its closing point, the probe
// before the first and after the last fall back to the middle of the last
// and of the first edge.
TEST_F(LoopPieces, ProbesAtTheClosingPointUseTheMiddleOfTheEdgesThere) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const CurveParam start{0, 1}, end{1, 1};
  AddCrossMark(EdgeAt(a, 0), &start, nullptr, nullptr, 1, nullptr);
  AddCrossMark(EdgeAt(a, 3), &end, nullptr, nullptr, 1, nullptr);
  Point2 before{-1, -1}, after{-1, -1};
  ASSERT_TRUE(ProbeBeforeMark(ListFirst(a->marks), &before));
  ASSERT_TRUE(ProbeAfterMark(ListLast(a->marks), &after));
  EXPECT_NEAR(before.x, 0, 1e-12);
  EXPECT_NEAR(before.y, 5, 1e-12);
  EXPECT_NEAR(after.x, 5, 1e-12);
  EXPECT_NEAR(after.y, 0, 1e-12);
  FreeLoop(a);
}

// Sides against a profile: a closed first loop by ray parity, swapped for a
// clockwise one; an open one by the side of the nearest edge's direction.
TEST_F(LoopPieces, PointSidesAgainstProfiles) {
  const struct {
    const char* name;
    std::vector<Point2> points;
    bool closed;
    Point2 at;
    int side;
  } rows[] = {
      {"inside, counter-clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {5, 5}, 0},
      {"outside, counter-clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {15, 5}, 1},
      {"on the boundary", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {10, 5}, 2},
      {"inside, clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, {5, 5}, 1},
      {"left of an open chain", {{0, 0}, {10, 0}, {10, 5}}, false, {5, 1}, 0},
      {"right of an open chain", {{0, 0}, {10, 0}, {10, 5}}, false, {5, -1}, 1},
      {"left of its second edge", {{0, 0}, {10, 0}, {10, 5}}, false, {9, 3}, 0},
      {"on an open chain", {{0, 0}, {10, 0}, {10, 5}}, false, {5, 0}, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    KernelList* loops = ListCreate();
    ListAppend(loops, PolygonLoop(r.points, r.closed));
    KernelProfile* profile = NewProfile(loops);
    EXPECT_EQ(ClassifyPointAgainstProfile(profile, &r.at), r.side);
    FreeProfile(profile);
  }
}

TEST_F(LoopPieces, MarkLoopEndsWithoutProfilePairsTheEnds) {
  KernelLoop* open = PolygonLoop({{0, 0}, {10, 0}, {10, 5}}, false);
  MarkLoopEnds(open, nullptr);
  ASSERT_EQ(ListCount(open->marks), 2);
  auto* first = static_cast<CrossMark*>(ListFirstData(open->marks));
  auto* last = static_cast<CrossMark*>(ListLastData(open->marks));
  EXPECT_EQ(first->flags, 4u | 8u);
  EXPECT_EQ(last->flags, 2u | 16u);
  EXPECT_EQ(first->partner, last);
  EXPECT_EQ(last->partner, first);
  // No stretch exists before the first mark of an open loop at its start.
  Point2 x;
  EXPECT_FALSE(ProbeBeforeMark(ListFirst(open->marks), &x));
  EXPECT_TRUE(ProbeAfterMark(ListFirst(open->marks), &x));
  FreeLoop(open);
}

// Pieces held by value give the loops the copying assembly gives; the
// edges they run over whole, and the first (last) edges they may take, are
// the raw loop's own records, whose places are left empty for its freeing.
TEST_F(LoopPieces, TakenPiecesMoveTheirEdgesAndGiveTheCopiedLoops) {
  // Lines and arcs; the raw loops are copies, so their edges name a source.
  KernelList* edges = ListCreate();
  const std::vector<Point2> pts{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}, {50, 0}, {60, 5}};
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    KernelCurve* c = i % 2 ? NewArcCurveByBulge(&pts[i], &pts[i + 1], 0.3) : NewLineCurve(&pts[i], &pts[i + 1]);
    KernelEdge* e = NewEdge(nullptr, c, i == 3 ? -1 : 1);
    if (i == 3) ReverseCurve(c);
    e->corner = kCornerSmooth;
    e->flags = 1;
    ListAppend(edges, e);
  }
  KernelLoop* source = NewLoop(nullptr, edges);
  KernelLoop* copied = CopyLoop(source);
  KernelLoop* taken = CopyLoop(source);
  // Two pieces on edges 0-2 and 2-5 (edge 2 is shared, so neither takes it).
  struct Span {
    int first;
    double s;
    int last;
    double t;
    bool take_first, take_last;
  };
  const Span spans[] = {{0, 0.25, 2, 0.5, true, false}, {2, 0.75, 5, 0.5, false, true}};
  auto at = [](const KernelLoop* l, int i, double f) {
    const KernelEdge* e = EdgeAt(l, i);
    const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
    CurveParam q{s.t + f * (t.t - s.t), 0};
    return *NormaliseEdgeParam(e, &q);
  };
  KernelList* pieces = ListCreate();
  KernelArray<TakenPiece> held;
  for (const Span& x : spans) {
    CrossMark a{}, b{};
    a.edge = EdgeAt(copied, x.first);
    a.param = at(copied, x.first, x.s);
    b.edge = EdgeAt(copied, x.last);
    b.param = at(copied, x.last, x.t);
    ListAppend(pieces, NewLoopPiece(&a, &b));
    a.edge = EdgeAt(taken, x.first);
    b.edge = EdgeAt(taken, x.last);
    held.push_back({LoopPieceOf(&a, &b), x.take_first, x.take_last});
  }
  std::vector<const KernelEdge*> raw;
  for (int i = 0; i < 6; ++i) raw.push_back(EdgeAt(taken, i));
  KernelList* a = AssembleLoops(pieces, nullptr);
  KernelList* b = AssembleTakenPieces(&held, nullptr);
  EXPECT_TRUE(held.empty());
  ASSERT_EQ(ListCount(a), 2);
  ASSERT_EQ(ListCount(b), 2);
  std::vector<const KernelEdge*> out;
  for (ListNode *la = ListFirst(a), *lb = ListFirst(b); la; la = la->next, lb = lb->next) {
    const auto* x = static_cast<const KernelLoop*>(la->data);
    const auto* y = static_cast<const KernelLoop*>(lb->data);
    ASSERT_EQ(ListCount(x->edges), ListCount(y->edges));
    for (ListNode *ea = ListFirst(x->edges), *eb = ListFirst(y->edges); ea; ea = ea->next, eb = eb->next) {
      const auto* e = static_cast<const KernelEdge*>(ea->data);
      const auto* f = static_cast<const KernelEdge*>(eb->data);
      Point2 p, q, r, s;
      EdgeStartPoint(e, &p);
      EdgeStartPoint(f, &q);
      EdgeEndPoint(e, &r);
      EdgeEndPoint(f, &s);
      EXPECT_TRUE(p.x == q.x && p.y == q.y && r.x == s.x && r.y == s.y);
      EXPECT_EQ(e->curve->start.t, f->curve->start.t);
      EXPECT_EQ(e->curve->end.t, f->curve->end.t);
      EXPECT_EQ(e->curve->box.xmax, f->curve->box.xmax);
      EXPECT_EQ(e->direction, f->direction);
      EXPECT_EQ(e->flags, f->flags);
      EXPECT_EQ(e->corner, f->corner);
      EXPECT_EQ(e->source, f->source);
      EXPECT_EQ(f->loop, y);
      out.push_back(f);
    }
  }
  // Moved: edges 0 and 1 of the first piece, 3, 4 and 5 of the second;
  // edge 2, which both share, is copied twice.
  const std::vector<const KernelEdge*> expected{raw[0], raw[1], nullptr, nullptr, raw[3], raw[4], raw[5]};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (expected[i]) EXPECT_EQ(out[i], expected[i]) << i;
    else EXPECT_TRUE(std::find(raw.begin(), raw.end(), out[i]) == raw.end()) << i;
  }
  // The taken edges left the raw loop with their list nodes; edge 2 stays.
  ASSERT_EQ(ListCount(taken->edges), 1);
  EXPECT_EQ(EdgeAt(taken, 0), raw[2]);
  ListDestroyWith(a, FreeLoopData);
  ListDestroyWith(b, FreeLoopData);
  ListDestroyWith(pieces, FreeLoopPiece);
  for (KernelLoop* l : {source, copied, taken}) FreeLoop(l);
}

// The assembly finds each next piece through the starts sorted by x, each
// search starting from the last one's answer; the plain chaining
// (ChainNextLoop) looks at every piece left. A walk that goes round a star
// polygon and then round the polygon itself starts two pieces at every
// vertex (the tie goes to the piece first in the list), and the pieces are
// shuffled, so the searches jump both ways along x.
TEST_F(LoopPieces, ChainingThroughTheSortedStartsAgreesWithThePlainSearch) {
  const int n = 101;
  std::vector<Point2> corners;
  for (int i = 0; i < n; ++i) corners.push_back({100 * std::cos(kTwoPi * i / n), 100 * std::sin(kTwoPi * i / n)});
  std::vector<Point2> walk;
  for (int i = 0; i <= n; ++i) walk.push_back(corners[static_cast<size_t>(37 * i % n)]);
  for (int i = 1; i <= n; ++i) walk.push_back(corners[static_cast<size_t>(i % n)]);
  KernelLoop* path = PolygonLoop(walk, false);
  const int count = ListCount(path->edges);
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  uint32_t seed = 12345;
  for (size_t i = order.size() - 1; i > 0; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i], order[(seed >> 8) % (i + 1)]);
  }
  KernelList* plain = ListCreate();
  KernelList* sorted = ListCreate();
  for (int i : order) {
    CrossMark a{}, b{};
    a.edge = b.edge = EdgeAt(path, i);
    a.param = EdgeStartParam(a.edge);
    b.param = EdgeEndParam(b.edge);
    ListAppend(plain, NewLoopPiece(&a, &b));
    ListAppend(sorted, NewLoopPiece(&a, &b));
  }
  KernelList* assembled = AssembleLoops(sorted, nullptr);
  // The assembly drops closed loops of no area; so does the reference.
  std::vector<KernelLoop*> chained;
  while (KernelLoop* l = ChainNextLoop(plain)) {
    if (l->closed && std::fabs(LoopSignedArea(l)) <= CoarseTolerance()) FreeLoop(l);
    else chained.push_back(l);
  }
  EXPECT_EQ(ListCount(plain), 0);
  EXPECT_EQ(ListCount(sorted), 0);
  ASSERT_EQ(static_cast<size_t>(ListCount(assembled)), chained.size());
  ASSERT_GT(chained.size(), 1u);
  size_t i = 0;
  for (ListNode* n = ListFirst(assembled); n; n = n->next, ++i) {
    const auto* x = static_cast<const KernelLoop*>(n->data);
    const KernelLoop* y = chained[i];
    ASSERT_EQ(ListCount(x->edges), ListCount(y->edges)) << i;
    EXPECT_EQ(x->closed, y->closed) << i;
    for (ListNode *ea = ListFirst(x->edges), *eb = ListFirst(y->edges); ea; ea = ea->next, eb = eb->next) {
      Point2 p, q;
      ASSERT_TRUE(EdgeStartPoint(static_cast<const KernelEdge*>(ea->data), &p));
      ASSERT_TRUE(EdgeStartPoint(static_cast<const KernelEdge*>(eb->data), &q));
      EXPECT_TRUE(p.x == q.x && p.y == q.y) << i;
    }
  }
  for (KernelLoop* l : chained) FreeLoop(l);
  ListDestroyWith(assembled, FreeLoopData);
  ListDestroy(plain);
  ListDestroy(sorted);
  FreeLoop(path);
}

TEST_F(LoopPieces, IndexedNearestPointsAgreeWithTheFullSearch) {
  std::vector<Point2> pts;
  for (int i = 0; i < 200; ++i) {
    const double a = kTwoPi * i / 200, r = 50 + 10 * std::sin(7 * a);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  KernelLoop* loop = PolygonLoop(pts, true);
  LoopNearestIndex* index = NewLoopNearestIndex(loop);
  srand(11);
  for (int k = 0; k < 500; ++k) {
    const Point2 p{(rand() % 2000 - 1000) / 10.0, (rand() % 2000 - 1000) / 10.0};
    KernelEdge *e1 = nullptr, *e2 = nullptr;
    CurveParam q1, q2;
    Point2 f1, f2;
    ASSERT_TRUE(NearestPointOnLoop(loop, &p, 1, &e1, &q1, &f1));
    ASSERT_TRUE(NearestPointOnLoopIndexed(index, &p, &e2, &q2, &f2));
    EXPECT_NEAR(Point2Distance(&p, &f1), Point2Distance(&p, &f2), 1e-12) << "{" << p.x << ", " << p.y << "}";
    // Near ties are settled alike, so the feet agree as well.
    EXPECT_NEAR(f1.x, f2.x, 1e-9);
    EXPECT_NEAR(f1.y, f2.y, 1e-9);
  }
  FreeLoopNearestIndex(index);
  FreeLoop(loop);
}

}  // namespace
}  // namespace kernel
