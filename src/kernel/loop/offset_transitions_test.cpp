#include "kernel/loop/offset_transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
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

class OffsetTransitions : public test::LiveLoopRecords {};

// The distance from p to the square (0,0)-(10,10)'s boundary.
double DistanceToSquare(const Point2& p) {
  const double dx = std::fmax(std::fmax(-p.x, p.x - 10), 0), dy = std::fmax(std::fmax(-p.y, p.y - 10), 0);
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return std::fmin(std::fmin(p.x, 10 - p.x), std::fmin(p.y, 10 - p.y));
}

struct OverrideRow {
  const char* name;
  double d;
  uint8_t corner_mode;
  double area;
  int start = 0;  // the square's vertex the loop starts at; the bottom side is its edge 4 - start
};

class OverrideRows : public OffsetTransitions, public ::testing::WithParamInterface<OverrideRow> {};

// The square offset with its bottom side overridden to distance 2: outwards
// the bottom stretch lies 2 away and is joined to its neighbours (1 away)
// by a quarter arc of radius 1 and a line; inwards the stretches cut each
// other and need no transition.
TEST_P(OverrideRows, BottomSideAtTwo) {
  const OverrideRow& row = GetParam();
  Points corners = Rect(0, 0, 10, 10);
  std::rotate(corners.begin(), corners.begin() + row.start, corners.end());
  KernelLoop* source = PolygonLoop(corners);
  KernelList* entries = ListCreate();
  ListNode* bottom = ListFirst(source->edges);
  for (int i = 0; i < (4 - row.start) % 4; ++i) bottom = bottom->next;
  RecordDistance(bottom->data, nullptr, 2, entries);
  OffsetTable table{entries, row.corner_mode};
  KernelList* out = OffsetLoop(source, row.d, &table, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(out));
  EXPECT_EQ(l->closed, 1);
  EXPECT_EQ(LoopOrientation(l), 0);
  EXPECT_NEAR(LoopSignedArea(l), row.area, 1e-9);
  // Every point on the stretch below the square lies 2 away, the rest
  // between 1 and 2 (the transitions), and on the far sides exactly 1.
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    for (int i = 0; i <= 8; ++i) {
      const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
      CurveParam q{s.t + (t.t - s.t) * i / 8.0, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      ASSERT_TRUE(EdgePointAt(e, &q, &p));
      const double dist = DistanceToSquare(p);
      if (row.d < 0) {
        // Inwards: the rectangle (1,2)-(9,9), its bottom 2 away.
        const double off = std::fmin(std::fmin(std::fabs(p.x - 1), std::fabs(p.x - 9)),
                                     std::fmin(std::fabs(p.y - 2), std::fabs(p.y - 9)));
        EXPECT_NEAR(off, 0, 1e-9) << p.x << "," << p.y;
      } else if (row.corner_mode != 0) {
        continue;  // sharp corners lie farther
      } else if (p.x >= 0 && p.x <= 10 && (p.y < 0 || p.y > 10)) {
        EXPECT_NEAR(dist, p.y < 5 ? 2.0 : 1.0, 1e-9) << p.x << "," << p.y;
      } else if (p.y >= 0 && p.y <= 10) {
        EXPECT_NEAR(dist, 1.0, 1e-9) << p.x << "," << p.y;
      } else {
        EXPECT_GE(dist, 1 - 1e-9);
        EXPECT_LE(dist, 2 + 1e-9);
      }
    }
  }
  ListDestroyWith(out, FreeLoopData);
  ListDestroyWith(entries, FreeDistanceEntry);
  FreeLoop(source);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverrideRows,
    ::testing::Values(
        // Central 10 x 13, side strips 1 x 11, four quarter discs of radius 1.
        OverrideRow{"OutwardsRound", 1, 0, 130 + 22 + kPi},
        // The transition arcs and corner arcs become their corner lines.
        OverrideRow{"OutwardsSharp", 1, 1, 12 * 13},
        OverrideRow{"InwardsNoTransition", -1, 0, 8 * 7},
        // The same with the overridden side not the loop's first edge.
        OverrideRow{"OutwardsRoundLaterEdge", 1, 0, 130 + 22 + kPi, 1},
        OverrideRow{"OutwardsSharpLaterEdge", 1, 1, 12 * 13, 1},
        OverrideRow{"OutwardsSharpLastEdge", 1, 1, 12 * 13, 3},
        OverrideRow{"InwardsLaterEdge", -1, 1, 8 * 7, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// An open U (0,0) -> (10,0) -> (10,10) -> (0,10) offset with one side
// overridden. Outwards (right) the stretches follow the source edges and
// get a line and a tangent arc (or its corner lines) wherever the distance
// changes, so the result is one open loop from the first stretch's start
// to the last one's end; inwards (left) the stretches cut each other.
struct OpenRow {
  const char* name;
  double d;
  int side;  // the overridden source edge
  double over;
  uint8_t corner_mode;
  int edges;
  Point2 first, last;
  std::vector<Point2> through;  // points the result runs through
};

void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class OpenOverrideRows : public OffsetTransitions, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(OpenOverrideRows, OneStretchWithTransitions) {
  const OpenRow& row = GetParam();
  KernelLoop* source = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  KernelList* entries = ListCreate();
  ListNode* side = ListFirst(source->edges);
  for (int i = 0; i < row.side; ++i) side = side->next;
  RecordDistance(side->data, nullptr, row.over, entries);
  OffsetTable table{entries, row.corner_mode};
  KernelList* out = OffsetLoop(source, row.d, &table, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(out));
  EXPECT_EQ(l->closed, 0);
  EXPECT_EQ(ListCount(l->edges), row.edges);
  Point2 a, b;
  ASSERT_TRUE(LoopStartPoint(l, &a));
  ASSERT_TRUE(LoopEndPoint(l, &b));
  EXPECT_NEAR(a.x, row.first.x, 1e-9);
  EXPECT_NEAR(a.y, row.first.y, 1e-9);
  EXPECT_NEAR(b.x, row.last.x, 1e-9);
  EXPECT_NEAR(b.y, row.last.y, 1e-9);
  for (const Point2& p : row.through) EXPECT_NEAR(DistanceToLoop(l, &p), 0, 1e-9) << p.x << "," << p.y;
  const double lo = std::fmin(std::fabs(row.d), std::fabs(row.over)), hi = std::fmax(std::fabs(row.d), std::fabs(row.over));
  Point2 previous = a;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    Point2 s;
    ASSERT_TRUE(EdgeStartPoint(e, &s));
    EXPECT_TRUE(Point2Equal(&s, &previous)) << "gap before " << s.x << "," << s.y;
    EdgeEndPoint(e, &previous);
    if (row.corner_mode != 0) {
      EXPECT_EQ(e->curve->kind, kCurveLine);
      continue;
    }
    for (int i = 0; i <= 8; ++i) {
      const CurveParam t0 = EdgeStartParam(e), t1 = EdgeEndParam(e);
      CurveParam q{t0.t + (t1.t - t0.t) * i / 8.0, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      ASSERT_TRUE(EdgePointAt(e, &q, &p));
      const double dist = DistanceToLoop(source, &p);
      EXPECT_GE(dist, lo - 1e-9) << p.x << "," << p.y;
      EXPECT_LE(dist, hi + 1e-9) << p.x << "," << p.y;
    }
  }
  ListDestroyWith(out, FreeLoopData);
  ListDestroyWith(entries, FreeDistanceEntry);
  FreeLoop(source);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenOverrideRows,
    ::testing::Values(
        // Bottom 1 off, right side 2 off, top 1 off: line and quarter arc
        // about (11,0) into the side, quarter arc about (11,10) and line out.
        OpenRow{"MiddleSideWider", 1, 1, 2, 0, 7, {0, -1}, {0, 11}, {{12, 5}, {11, -1}, {11, 11}, {5, -1}, {5, 11}}},
        // The side nearer: the arcs are tangent to the stretches 1 off.
        OpenRow{"MiddleSideNearer", 1, 1, 0.5, 0, 7, {0, -1}, {0, 11}, {{10.5, 5}, {10.5, -0.5}, {10.5, 10.5}}},
        // The arcs become the two lines of their corners: sharp corners at
        // (12,-1) and (12,11).
        OpenRow{"MiddleSideSharp", 1, 1, 2, 1, 9, {0, -1}, {0, 11}, {{12, -1}, {12, 11}, {12, 5}}},
        // Only one change of distance: a transition at the first corner only
        // (the corner between the sides at one distance keeps its arc).
        OpenRow{"FirstSideWider", 1, 0, 2, 0, 6, {0, -2}, {0, 11}, {{5, -2}, {11, 5}, {11, 0}, {11, 10}}},
        // Inwards no transition: the stretches 1, 2 and 1 inside cut each other.
        OpenRow{"Inwards", -1, 1, 2, 0, 3, {0, 1}, {0, 9}, {{8, 1}, {8, 5}, {8, 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two open stretches meeting at a right angle, 2 and 1 off.
struct Pair {
  KernelLoop* a;
  KernelLoop* b;
};

Pair BottomAndRight() {
  return {PolygonLoop({{0, -2}, {10, -2}}, false), PolygonLoop({{11, 0}, {11, 10}}, false)};
}

TEST_F(OffsetTransitions, ArcTangentToTheNearerStretchThenLine) {
  Pair p = BottomAndRight();
  ASSERT_EQ(TransitionBetweenOffsets(p.a, p.b, 2, 1, nullptr), 1);
  // a: its line and the quarter arc (10,-2) -> (11,-1) about (10,-1);
  // b: the line (11,-1) -> (11,0) in front.
  ASSERT_EQ(ListCount(p.a->edges), 2);
  ASSERT_EQ(ListCount(p.b->edges), 2);
  Point2 e, s, c;
  LoopEndPoint(p.a, &e);
  LoopStartPoint(p.b, &s);
  EXPECT_NEAR(e.x, 11, 1e-12);
  EXPECT_NEAR(e.y, -1, 1e-12);
  EXPECT_NEAR(s.x, 11, 1e-12);
  EXPECT_NEAR(s.y, -1, 1e-12);
  const KernelEdge* arc = LoopLastEdge(p.a);
  ASSERT_EQ(arc->curve->kind, kCurveArc);
  double r = 0;
  double a0 = 0, sweep = 0;
  ASSERT_TRUE(GetArcCurveData(arc->curve, &c, &r, &a0, &sweep, nullptr));
  EXPECT_NEAR(c.x, 10, 1e-12);
  EXPECT_NEAR(c.y, -1, 1e-12);
  EXPECT_NEAR(r, 1, 1e-12);
  FreeLoop(p.a);
  FreeLoop(p.b);
}

TEST_F(OffsetTransitions, NothingWhenDistancesAgreeOrEndsMeet) {
  Pair p = BottomAndRight();
  EXPECT_EQ(TransitionBetweenOffsets(p.a, p.b, 1, 1 + 0.5 * CoarseTolerance(), nullptr), 0);
  KernelLoop* meets = PolygonLoop({{10, -2}, {10, 5}}, false);
  EXPECT_EQ(TransitionBetweenOffsets(p.a, meets, 2, 1, nullptr), 0);
  // Stretches that would need a backward line get nothing.
  KernelLoop* behind = PolygonLoop({{11, 10}, {11, 0}}, false);
  EXPECT_EQ(TransitionBetweenOffsets(p.a, behind, 2, 1, nullptr), 0);
  EXPECT_EQ(ListCount(p.a->edges), 1);
  FreeLoop(behind);
  FreeLoop(meets);
  FreeLoop(p.a);
  FreeLoop(p.b);
}

TEST_F(OffsetTransitions, JoinedIntoOneStretch) {
  Pair p = BottomAndRight();
  KernelList* pieces = ListCreate();
  KernelList* distances = ListCreate();
  ListAppend(pieces, p.a);
  ListAppend(pieces, p.b);
  RecordDistance(p.a, nullptr, 2, distances);
  ASSERT_TRUE(JoinOffsetPieces(pieces, false, 1, nullptr, distances));
  ASSERT_EQ(ListCount(pieces), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(pieces));
  EXPECT_EQ(ListCount(l->edges), 4);
  EXPECT_EQ(l->closed, 0);
  ListDestroyWith(pieces, FreeLoopData);
  ListDestroyWith(distances, FreeDistanceEntry);
}

// The distance from p to the edge's curve over its range (the foot inside
// it, else the nearer end).
double DistanceToEdge(const KernelEdge* e, const Point2& p) {
  Point2 a, b, foot;
  EdgeStartPoint(e, &a);
  EdgeEndPoint(e, &b);
  double best = std::fmin(Point2Distance(&p, &a), Point2Distance(&p, &b));
  CurveParam q;
  if (CurveNearestPointInRange(e->curve, &p, &q, &foot)) best = std::fmin(best, Point2Distance(&p, &foot));
  return best;
}

KernelEdge* NewArcEdge(Point2 c, double r, double a0) { return NewEdge(nullptr, NewArcCurve(&c, r, a0, kPi, 1), 1); }

// A 10 x 10 stadium: bottom line, right half circle about (10,5), top
// line, left half circle about (0,5), counter-clockwise.
KernelLoop* Stadium() {
  KernelList* edges = ListCreate();
  const Point2 p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&p[0], &p[1]), 1));
  ListAppend(edges, NewArcEdge({10, 5}, 5, -kPi / 2));
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&p[2], &p[3]), 1));
  ListAppend(edges, NewArcEdge({0, 5}, 5, kPi / 2));
  return NewLoop(nullptr, edges);
}

// Distance changes between edges that run on in one direction (collinear
// lines, a line running on into a tangent arc): each edge's stretch keeps
// its own distance over the whole edge, and a line steps across the
// source vertex's normal from one distance to the other.
struct RunOnRow {
  const char* name;
  int shape;  // 0 the square with its bottom split at (5,0), 1 the stadium, 2 an open run (0,0)-(5,0)-(10,0)-(10,5),
              // 3 a circle of radius 10 in two halves
  int edge;   // the overridden edge
  double over, d;
  int steps;    // transition lines expected
  double area;  // of the closed result (shapes 0 and 1)
  Point2 first = {0, 0}, last = {0, 0};  // ends of the open result (shape 2)
};

void PrintTo(const RunOnRow& row, std::ostream* os) { *os << row.name; }

class RunOnRows : public OffsetTransitions, public ::testing::WithParamInterface<RunOnRow> {};

TEST_P(RunOnRows, EveryEdgeKeepsItsDistance) {
  const RunOnRow& row = GetParam();
  KernelLoop* source = row.shape == 0   ? PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})
                       : row.shape == 1 ? Stadium()
                       : row.shape == 2 ? PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 5}}, false)
                                        : test::CircleLoop({0, 0}, 10);
  KernelList* entries = ListCreate();
  ListNode* over = ListFirst(source->edges);
  for (int i = 0; i < row.edge; ++i) over = over->next;
  RecordDistance(over->data, nullptr, row.over, entries);
  OffsetTable table{entries, 0};
  KernelList* out = OffsetLoop(source, row.d, &table, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(out));
  if (row.shape == 2) {
    EXPECT_EQ(l->closed, 0);
    Point2 a, b;
    ASSERT_TRUE(LoopStartPoint(l, &a));
    ASSERT_TRUE(LoopEndPoint(l, &b));
    EXPECT_NEAR(Point2Distance(&a, &row.first), 0, 1e-9) << a.x << "," << a.y;
    EXPECT_NEAR(Point2Distance(&b, &row.last), 0, 1e-9) << b.x << "," << b.y;
  } else {
    EXPECT_EQ(l->closed, 1);
    EXPECT_EQ(LoopOrientation(l), 0);
    EXPECT_NEAR(LoopSignedArea(l), row.area, 1e-9);
  }
  // Every source edge is covered at its own distance: the sampled points
  // of the stretches from it lie exactly that far from it, and their
  // lengths add up to the edge's offset length (lines) or at least cover
  // the source (arcs: the length times the radius ratio).
  const double lo = std::fmin(std::fabs(row.d), row.over), hi = std::fmax(std::fabs(row.d), row.over);
  int steps = 0;
  Point2 previous;
  ASSERT_TRUE(LoopStartPoint(l, &previous));
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    Point2 s;
    ASSERT_TRUE(EdgeStartPoint(e, &s));
    EXPECT_TRUE(Point2Equal(&s, &previous)) << "gap before " << s.x << "," << s.y;
    EdgeEndPoint(e, &previous);
    if (!e->source) {
      // A transition: between the two distances. A step is a line across
      // the edge before it (along the normal of the vertex it crosses),
      // as long as the distances differ.
      Point2 a, b, t;
      EdgeStartPoint(e, &a);
      EdgeEndPoint(e, &b);
      EXPECT_GE(DistanceToLoop(source, &a), lo - 1e-9);
      EXPECT_LE(DistanceToLoop(source, &b), hi + 1e-9);
      const KernelEdge* before = n->prev ? static_cast<const KernelEdge*>(n->prev->data) : LoopLastEdge(l);
      ASSERT_TRUE(EdgeEndTangent(before, &t));
      if (e->curve->kind == kCurveLine && std::fabs((b.x - a.x) * t.x + (b.y - a.y) * t.y) < 1e-9) {
        ++steps;
        EXPECT_NEAR(Point2Distance(&a, &b), hi - lo, 1e-9);
      }
      continue;
    }
    // A corner arc stems from the corner between two edges at one
    // distance, not from a source edge.
    bool corner = true;
    for (ListNode* m = ListFirst(source->edges); m; m = m->next) corner = corner && m->data != e->source;
    const double want = e->source == over->data ? row.over : std::fabs(row.d);
    for (int i = 0; i <= 8; ++i) {
      const CurveParam t0 = EdgeStartParam(e), t1 = EdgeEndParam(e);
      CurveParam q{t0.t + (t1.t - t0.t) * i / 8.0, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      ASSERT_TRUE(EdgePointAt(e, &q, &p));
      EXPECT_NEAR(corner ? DistanceToLoop(source, &p) : DistanceToEdge(e->source, p), want, 1e-9) << p.x << "," << p.y;
      EXPECT_GE(DistanceToLoop(source, &p), lo - 1e-9) << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(steps, row.steps);
  ListDestroyWith(out, FreeLoopData);
  ListDestroyWith(entries, FreeDistanceEntry);
  FreeLoop(source);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunOnRows,
    ::testing::Values(
        // Outwards: 12 x 12 with rounded corners, the left half of the
        // bottom strip 1 deeper; its corner with the left side gets the
        // line-and-arc transition (quarter disc of radius 1, strip 1 x 5).
        RunOnRow{"SplitSideWiderOutwards", 0, 0, 2, 1, 1, 146 + kPi},
        // The nearer half: a strip 5 x 0.5 less, the corner at (0,-0.5) a
        // quarter disc of radius 0.5 beside a 0.5 x 0.5 square.
        RunOnRow{"SplitSideNearerOutwards", 0, 0, 0.5, 1, 1, 144 - 3 * (1 - kPi / 4) - 2.5 - 0.75 + kPi / 16},
        // Inwards: the 8 x 8 square less (or more) a 4 x 1 (4 x 0.5) strip.
        RunOnRow{"SplitSideWiderInwards", 0, 0, 2, -1, 1, 64 - 4},
        RunOnRow{"SplitSideNearerInwards", 0, 0, 0.5, -1, 1, 64 + 2},
        // The second half overridden: the steps at (5,0) and, inwards,
        // none else (the corner at (10,0) is cut).
        RunOnRow{"LaterHalfInwards", 0, 1, 2, -1, 1, 64 - 4},
        // Stadium, the right half circle 2 off: two steps where it meets
        // the lines; outwards radii 7 and 6, inwards 3 and 4.
        RunOnRow{"TangentArcOutwards", 1, 1, 2, 1, 2, 120 + 24.5 * kPi + 18 * kPi},
        RunOnRow{"TangentArcInwards", 1, 1, 2, -1, 2, 80 + 4.5 * kPi + 8 * kPi},
        // The bottom line 2 off, the rest 1.
        RunOnRow{"TangentLineOutwards", 1, 0, 2, 1, 2, 130 + 36 * kPi},
        // An open run: to the right (below) the first edge 2 off; to the
        // left (above) likewise, stepping at (5,0).
        RunOnRow{"OpenRight", 2, 0, 2, 1, 1, 0, {0, -2}, {11, 5}},
        RunOnRow{"OpenLeft", 2, 0, 2, -1, 1, 0, {0, 2}, {9, 5}},
        // Two half circles, one 2 off: half discs of radii 12 and 11 (8
        // and 9 inwards), a radial step at either junction.
        RunOnRow{"HalfCircleOutwards", 3, 0, 2, 1, 2, 0.5 * kPi * (144 + 121)},
        RunOnRow{"HalfCircleInwards", 3, 1, 2, -1, 2, 0.5 * kPi * (64 + 81)}),
    [](const auto& info) { return std::string(info.param.name); });

// Offset by 0 with the bottom side overridden to 2 (outwards): only the
// bottom moves, the other sides stay where they are, and the transitions
// are the straight steps from the bottom down to the moved stretch: the
// rectangle (0,-2)-(10,10). Every side used to move by 2.
TEST_F(OffsetTransitions, ZeroDistanceMovesOnlyTheOverriddenEdges) {
  KernelLoop* source = PolygonLoop(Rect(0, 0, 10, 10));
  KernelList* entries = ListCreate();
  RecordDistance(ListFirstData(source->edges), nullptr, 2, entries);
  OffsetTable table{entries, 0};
  KernelList* out = OffsetLoop(source, 0, &table, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(out));
  EXPECT_EQ(l->closed, 1);
  EXPECT_NEAR(LoopSignedArea(l), 120, 1e-9);
  // Every point of the result lies on the rectangle's sides.
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    for (int i = 0; i <= 8; ++i) {
      const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
      CurveParam q{s.t + (t.t - s.t) * i / 8.0, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      ASSERT_TRUE(EdgePointAt(e, &q, &p));
      const double off = std::fmin(std::fmin(std::fabs(p.x), std::fabs(p.x - 10)),
                                   std::fmin(std::fabs(p.y + 2), std::fabs(p.y - 10)));
      EXPECT_NEAR(off, 0, 1e-9) << p.x << "," << p.y;
    }
  }
  ListDestroyWith(out, FreeLoopData);
  ListDestroyWith(entries, FreeDistanceEntry);
  FreeLoop(source);
}

}  // namespace
}  // namespace kernel
