#include "kernel/loop/edge_queries.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

// A line from (0, 0) to (10, 0) run backwards: every answer is in the
// loop's sense, from (10, 0) towards -x.
TEST(EdgeQueries, AnEdgeRunBackwardsAnswersInItsOwnSense) {
  const Point2 a{0, 0}, b{10, 0};
  KernelEdge* e = NewEdge(nullptr, NewLineCurve(&a, &b), -1);
  Point2 p, t;
  ASSERT_TRUE(EdgeStartPoint(e, &p));
  EXPECT_EQ(p.x, 10);
  ASSERT_TRUE(EdgeStartTangent(e, &t));
  EXPECT_LT(t.x, 0);
  ASSERT_TRUE(EdgeChord(e, &p));
  EXPECT_EQ(p.x, -10);
  EXPECT_EQ(p.y, 0);
  EXPECT_NEAR(EdgeStartAngle(e), std::acos(-1.0), 1e-12);
  ASSERT_TRUE(EdgeStartOffsetPoint(e, 2, &p));  // 2 on along -x
  EXPECT_NEAR(p.x, 8, 1e-12);
  ASSERT_TRUE(EdgeEndOffsetPoint(e, -3, &p));  // 3 back from the end at 0
  EXPECT_NEAR(p.x, 3, 1e-12);
  ASSERT_TRUE(EdgeMidPoint(e, &p));
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_DOUBLE_EQ(EdgeExtent(e), 10);
  EXPECT_FALSE(EdgeIsClosed(e));
  // A foot beyond the end is found but is not on the edge.
  const Point2 q{12, 3}, r{4, -1};
  CurveParam at;
  EXPECT_FALSE(ProjectPointOnEdge(e, &q, &at, &p));
  EXPECT_TRUE(ProjectPointOnEdge(e, &r, &at, &p));
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_FALSE(ProjectPointOnMarkedEdge(e, &r, 8, &at, &p));
  e->flags |= 8;
  EXPECT_TRUE(ProjectPointOnMarkedEdge(e, &r, 8, &at, &p));
  FreeEdge(e);
}

// The point of a circle at arc length s from p0, turning the circle's way.
Point2 AlongCircle(const Point2& centre, const Point2& p0, double s, double r, int direction) {
  const double a = direction * s / r, c = std::cos(a), n = std::sin(a);
  const double x = p0.x - centre.x, y = p0.y - centre.y;
  return {centre.x + c * x - n * y, centre.y + n * x + c * y};
}

// Arc-length queries of arcs: the places they answer lie on the circle at
// that length from the start (the geometry of the circle, not the
// curve's parameters); lengths beyond the arc answer none, negative ones
// count back from the end, and a full circle goes round, its seam
// answering both ends.
TEST(EdgeQueries, ArcQueriesFindTheParameterAtAnArcLength) {
  const double pi = std::acos(-1.0);
  const Point2 o{0, 0}, centre{1, 1};
  KernelCurve* quarter = NewArcCurve(&o, 10, 0, pi / 2, 1);
  KernelCurve* circle = NewCircleCurve(&centre, 2);
  KernelCurve* backwards = NewArcCurve(&o, 10, pi, pi / 2, -1);
  ASSERT_TRUE(quarter && circle && backwards);
  struct Case {
    KernelCurve* curve;
    double length;
    int count;
    double along;  // arc length from the start of the place found
  };
  const double q = 5 * pi, c = 4 * pi;
  const Case cases[] = {
      {quarter, 0, 1, 0},          {quarter, q / 2, 1, q / 2},   {quarter, q, 1, q},
      {quarter, q / 3, 1, q / 3},  {quarter, -q / 4, 1, 0.75 * q}, {quarter, q + 0.01, 0, 0},
      {quarter, -q - 0.01, 0, 0},  {backwards, 2, 1, 2},         {circle, 0, 2, 0},
      {circle, c, 2, 0},           {circle, c + pi, 1, pi},      {circle, -1, 1, c - 1},
      {circle, 3 * c + 0.5, 1, 0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.curve == quarter ? "quarter " : k.curve == circle ? "circle " : "back ")
                                    << k.length);
    CurveParam out[3];
    ASSERT_EQ(CurveArcQuery(k.curve, k.length, out), k.count);
    Point2 centreOf, start;
    double r = 0;
    int32_t dir = 0;
    ASSERT_TRUE(GetArcCurveData(k.curve, &centreOf, &r, nullptr, nullptr, &dir));
    ASSERT_TRUE(CurvePointAt(k.curve, &k.curve->start, &start));
    const Point2 want = AlongCircle(centreOf, start, k.along, r, dir);
    for (int i = 0; i < k.count; ++i) {
      Point2 p;
      ASSERT_TRUE(CurvePointAt(k.curve, &out[i], &p));
      EXPECT_NEAR(p.x, want.x, 1e-9) << i;
      EXPECT_NEAR(p.y, want.y, 1e-9) << i;
      EXPECT_GE(out[i].t, k.curve->start.t - 1e-12);
      EXPECT_LE(out[i].t, k.curve->end.t + 1e-12);
    }
    if (k.count == 2) {
      EXPECT_NE(out[0].t, out[1].t) << "the start and the end of the circle";
    }
  }
  // Other kinds, and nothing to ask.
  const Point2 a{0, 0}, b{10, 0};
  KernelCurve* line = NewLineCurve(&a, &b);
  CurveParam out[3];
  EXPECT_EQ(CurveArcQuery(line, 1, out), 0);
  EXPECT_EQ(CurveArcQuery(nullptr, 1, out), 0);
  EXPECT_EQ(CurveArcRangeQuery(line, nullptr, nullptr, 1), -1);

  // Over a stretch: from the 45-degree place, an eighth of the quarter on
  // is at 67.5 degrees; past the stretch's end, backwards or a reversed
  // stretch answer -1.
  ASSERT_EQ(CurveArcQuery(quarter, q / 2, out), 1);
  const double mid = out[0].t, one = 1, zero = 0;
  const double t = CurveArcRangeQuery(quarter, &mid, nullptr, q / 4);
  Point2 p;
  const CurveParam at{t, 0};
  ASSERT_TRUE(CurvePointAt(quarter, &at, &p));
  EXPECT_NEAR(p.x, 10 * std::cos(0.375 * pi), 1e-9);
  EXPECT_NEAR(p.y, 10 * std::sin(0.375 * pi), 1e-9);
  EXPECT_EQ(CurveArcRangeQuery(quarter, &mid, nullptr, q / 2 + 0.01), -1);
  EXPECT_EQ(CurveArcRangeQuery(quarter, nullptr, &mid, -0.01), -1);
  EXPECT_EQ(CurveArcRangeQuery(quarter, &one, &zero, 1), -1);
  EXPECT_EQ(CurveArcRangeQuery(quarter, nullptr, nullptr, 0), 0);
  EXPECT_EQ(CurveArcRangeQuery(quarter, nullptr, nullptr, q), 1);

  // The edge forms: the curve's own sense for the places; a stretch given
  // in the loop's sense is put in the curve's order for direction -1.
  KernelEdge* forward = NewEdge(nullptr, quarter, 1);
  KernelEdge* back = NewEdge(nullptr, CopyCurve(quarter), -1);
  CurveParam e[3];
  ASSERT_EQ(EdgeArcQuery(back, q / 3, e), 1);
  ASSERT_EQ(CurveArcQuery(quarter, q / 3, out), 1);
  EXPECT_EQ(e[0].t, out[0].t);
  EXPECT_EQ(EdgeArcQuery(nullptr, 1, e), 0);
  EXPECT_EQ(EdgeArcRangeQuery(back, &one, &mid, q / 4), CurveArcRangeQuery(quarter, &mid, &one, q / 4));
  EXPECT_EQ(EdgeArcRangeQuery(back, &one, &mid, q / 4), EdgeArcRangeQuery(forward, &mid, &one, q / 4));
  EXPECT_EQ(EdgeArcRangeQuery(back, &mid, &one, q / 4), -1) << "a stretch run the wrong way";
  EXPECT_EQ(EdgeArcRangeQuery(nullptr, nullptr, nullptr, 1), -1);
  FreeEdge(forward);
  FreeEdge(back);
  FreeCurve(circle);
  FreeCurve(backwards);
  FreeCurve(line);
}

// A tangent along +x that rounds to just under 2 pi is angle 0.
TEST(EdgeQueries, ADirectionJustUnderAFullTurnIsZero) {
  ScopedBaseTolerance tol(1e-9);
  const Point2 a{0, 0}, b{10, -1e-14};
  KernelEdge* e = NewEdge(nullptr, NewLineCurve(&a, &b), 1);
  EXPECT_EQ(EdgeStartAngle(e), 0);
  const Point2 c{10, -1e-3};
  KernelEdge* f = NewEdge(nullptr, NewLineCurve(&a, &c), 1);
  EXPECT_GT(EdgeStartAngle(f), 6.28);
  FreeEdge(e);
  FreeEdge(f);
}

// Refusing one end of a checked range still sets the other.
TEST(EdgeQueries, ACheckedRangeRefusingItsStartStillSetsItsEnd) {
  const Point2 a{0, 0}, b{10, 0};
  KernelEdge* e = NewEdge(nullptr, NewLineCurve(&a, &b), 1);
  const CurveParam start0 = e->curve->start, end0 = e->curve->end;
  const double span = end0.t - start0.t;
  CurveParam from, to;
  ASSERT_TRUE(MakeCurveParam(e, end0.t + 0.5 * span, &from));  // past the end
  ASSERT_TRUE(MakeCurveParam(e, start0.t + 0.6 * span, &to));
  EXPECT_FALSE(SetEdgeRangeChecked(e, &from, &to));
  EXPECT_EQ(e->curve->start.t, start0.t);
  EXPECT_DOUBLE_EQ(e->curve->end.t, to.t);
  Point2 p;
  ASSERT_TRUE(EdgeEndPoint(e, &p));
  EXPECT_NEAR(p.x, 6, 1e-9);
  // Within the range both ends are set.
  ASSERT_TRUE(MakeCurveParam(e, start0.t + 0.2 * span, &from));
  EXPECT_TRUE(SetEdgeRangeChecked(e, &from, nullptr));
  ASSERT_TRUE(EdgeStartPoint(e, &p));
  EXPECT_NEAR(p.x, 2, 1e-9);
  FreeEdge(e);
}

// Half a circle of radius 5: its extent is the chord (10, larger than the
// height 5); a quarter circle's is its chord too; the middle lies on top.
TEST(EdgeQueries, ArcExtentsAndMiddles) {
  const Point2 c{0, 0};
  KernelEdge* half = NewEdge(nullptr, NewArcCurve(&c, 5, 0, std::acos(-1.0), 1), 1);
  EXPECT_NEAR(EdgeExtent(half), 10, 1e-9);
  Point2 m, t;
  EdgePosition at{};
  ASSERT_TRUE(EdgeMidPosition(half, &m, &at));
  EXPECT_NEAR(m.y, 5, 1e-9);
  EXPECT_EQ(at.edge, half);
  ASSERT_TRUE(EdgeMidPointTangent(half, &m, &t));
  EXPECT_LT(t.x, 0);  // counter-clockwise at the top runs to -x
  FreeEdge(half);
}

// Loops: ends with tangents and moved points, the nearest middle, flagged
// and extended edges, the box of a list, and the order of two places.
TEST(EdgeQueries, LoopStartsMiddlesFlagsBoxesAndOrder) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  Point2 p, t;
  ASSERT_TRUE(LoopStartPointTangent(square, &p, &t));
  EXPECT_EQ(p.x, 0);
  EXPECT_GT(t.x, 0);
  ASSERT_TRUE(LoopEndPointTangent(square, &p, &t));
  EXPECT_LT(t.y, 0);  // the last edge runs down the left side
  ASSERT_TRUE(LoopStartOffsetPoint(square, -1, &p));  // one back from the start
  EXPECT_NEAR(p.x, -1, 1e-12);
  ASSERT_TRUE(LoopEndOffsetPoint(square, 2, &p));
  EXPECT_NEAR(p.y, -2, 1e-12);
  EdgePosition at{};
  ASSERT_TRUE(LoopPointAndPosition(square, &p, &at));
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_EQ(at.edge, LoopFirstEdge(square));
  const Point2 right{12, 4};
  ASSERT_TRUE(NearestEdgeMidpoint(square, &right, &p, &at));
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
  KernelEdge* second = NextEdge(LoopFirstEdge(square));
  EXPECT_EQ(FirstEdgeWithFlags(square, 0x40), nullptr);
  EXPECT_FALSE(FirstMarkedEdgeMid(square, 0x40, &p, &at));
  second->flags |= 0x40;
  EXPECT_EQ(FirstEdgeWithFlags(square, 0x40), second);
  ASSERT_TRUE(FirstMarkedEdgeMid(square, 0x40, &p, &at));
  EXPECT_EQ(at.edge, second);
  EXPECT_EQ(LastExtendedEdge(square), LoopLastEdge(square));
  // Order along the loop.
  KernelEdge* first = LoopFirstEdge(square);
  CurveParam a, b;
  ASSERT_TRUE(MakeCurveParam(first, first->curve->start.t, &a));
  ASSERT_TRUE(MakeCurveParam(first, first->curve->end.t, &b));
  EXPECT_EQ(CompareLoopPositions(first, &a, first, &b), -1);
  EXPECT_EQ(CompareLoopPositions(first, &b, first, &a), 1);
  EXPECT_EQ(CompareLoopPositions(first, &a, first, &a), 0);
  EXPECT_EQ(CompareLoopPositions(first, &b, second, &a), -1);
  EXPECT_EQ(CompareLoopPositions(second, &a, first, &b), 1);
  // The box of two loops.
  KernelList* loops = ListCreate();
  ListAppend(loops, square);
  ListAppend(loops, PolygonLoop(Rect(20, -5, 30, 2)));
  CurveBox box{};
  ASSERT_TRUE(LoopListBox(loops, &box));
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.ymin, -5);
  EXPECT_EQ(box.xmax, 30);
  EXPECT_EQ(box.ymax, 10);
  KernelList* none = ListCreate();
  EXPECT_FALSE(LoopListBox(none, &box));
  ListDestroy(none);
  ListDestroyWith(loops, FreeLoopData);
}

// The edge after the last: none on an open loop, the first on a closed one.
TEST(EdgeQueries, TheEdgeAfterTheLastIsTheFirstOnlyOnAClosedLoop) {
  KernelLoop* open = PolygonLoop(Rect(0, 0, 10, 10), false);
  KernelLoop* closed = PolygonLoop(Rect(0, 0, 10, 10));
  EXPECT_EQ(NextEdge(LoopLastEdge(open)), nullptr);
  EXPECT_EQ(PrevEdge(LoopFirstEdge(open)), nullptr);
  EXPECT_EQ(NextEdge(LoopLastEdge(closed)), LoopFirstEdge(closed));
  EXPECT_EQ(PrevEdge(LoopFirstEdge(closed)), LoopLastEdge(closed));
  FreeLoop(open);
  FreeLoop(closed);
}

}  // namespace
}  // namespace kernel
