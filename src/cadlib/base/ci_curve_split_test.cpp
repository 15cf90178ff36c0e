#include "cadlib/base/ci_curve_split.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cadlib/base/ci_circles.h"

namespace cadlib {
namespace {

TciLine L(double x1, double y1, double x2, double y2) { return MakeLine({x1, y1, 0}, {x2, y2, 0}); }
TciArcR A(double cx, double cy, double r, double s, double e) {
  TciArcR a;
  a.Center = {cx, cy, 0};
  a.Radius = r;
  a.AngleS = s;
  a.AngleE = e;
  return a;
}
void ExpectLine(const TciLine& l, double x1, double y1, double x2, double y2, const char* what = "") {
  EXPECT_NEAR(l.Point1.X, x1, 1e-9) << what;
  EXPECT_NEAR(l.Point1.Y, y1, 1e-9) << what;
  EXPECT_NEAR(l.Point2.X, x2, 1e-9) << what;
  EXPECT_NEAR(l.Point2.Y, y2, 1e-9) << what;
}
void ExpectAngles(const TciArcR& a, double s, double e, const char* what = "") {
  EXPECT_NEAR(a.AngleS, s, 1e-9) << what;
  EXPECT_NEAR(a.AngleE, e, 1e-9) << what;
}

TEST(CiCurveSplit, EndPointGuards) {
  struct Case { double x; bool inside; } cases[] = {{0.0005, false}, {0.002, true}, {9.9995, false}, {5, true}};
  for (const auto& c : cases) EXPECT_EQ(CheckLinePnt(L(0, 0, 10, 0), {c.x, 0, 0}), c.inside) << c.x;
  TciArcR arc = A(0, 0, 1, 0, 90);
  EXPECT_FALSE(CheckArcPnt(arc, GetPointOnCircle(arc.Center, 1, 0.0005)));
  EXPECT_TRUE(CheckArcPnt(arc, GetPointOnCircle(arc.Center, 1, 45)));
  EXPECT_FALSE(CheckArcPnt(arc, GetPointOnCircle(arc.Center, 1, 90)));
}

TEST(CiCurveSplit, SplitsAtPointsInOrderAlongThePiece) {
  TciLine r1, r2, r3;
  SplitLinePt2(L(0, 0, 10, 0), {7, 0, 0}, {3, 0, 0}, r1, r2, r3);
  ExpectLine(r1, 0, 0, 3, 0);
  ExpectLine(r2, 3, 0, 7, 0);
  ExpectLine(r3, 7, 0, 10, 0);
  SplitLinePt(L(0, 0, 10, 0), {4, 0, 0}, r1, r2);
  ExpectLine(r1, 0, 0, 4, 0);
  ExpectLine(r2, 4, 0, 10, 0);

  TciArcR arc = A(0, 0, 2, 0, 180), a1, a2, a3;
  SplitArcPt2(arc, GetPointOnCircle(arc.Center, 2, 120), GetPointOnCircle(arc.Center, 2, 60), a1, a2, a3);
  ExpectAngles(a1, 0, 60);
  ExpectAngles(a2, 60, 120);
  ExpectAngles(a3, 120, 180);
  SplitArcPt(arc, GetPointOnCircle(arc.Center, 2, 30), a1, a2);
  ExpectAngles(a1, 0, 30);
  ExpectAngles(a2, 30, 180);
}

TEST(CiCurveSplit, SafeSplitsIntoAList) {
  TList list;
  TFPoint pts[] = {{5, 0, 0}, {2, 0, 0}, {8, 1, 0}};  // the last is off the line
  ASSERT_TRUE(SafeSplitLinePtsToList(L(0, 0, 10, 0), pts, 3, &list));
  ASSERT_EQ(list.Count(), 3);
  ExpectLine(*static_cast<TciLine*>(list.Get(0)), 0, 0, 2, 0);
  ExpectLine(*static_cast<TciLine*>(list.Get(1)), 2, 0, 5, 0);
  ExpectLine(*static_cast<TciLine*>(list.Get(2)), 5, 0, 10, 0);
  ClearRecordList(&list);

  TFPoint nearEnds[] = {{0.0005, 0, 0}, {9.9999, 0, 0}};
  EXPECT_FALSE(SafeSplitLinePtsToList(L(0, 0, 10, 0), nearEnds, 2, &list));
  EXPECT_EQ(list.Count(), 0);  // the copy it added is released too
  EXPECT_FALSE(SafeSplitLinePtsToList(L(0, 0, 10, 0), pts, 1, nullptr));

  TciArcR arc = A(0, 0, 1, 0, 180);
  TFPoint onArc[] = {GetPointOnCircle(arc.Center, 1, 90)};
  ASSERT_TRUE(SafeSplitArcPtsToList(arc, onArc, 1, &list));
  ASSERT_EQ(list.Count(), 2);
  ExpectAngles(*static_cast<TciArcR*>(list.Get(1)), 90, 180);
  ClearRecordList(&list);
}

TEST(CiCurveSplit, SplitsWhereCurvesCross) {
  TciLine r1, r2, r3;
  EXPECT_EQ(SplitLineWithLine(L(0, 0, 10, 0), L(4, -1, 4, 1), r1, r2), 1);
  ExpectLine(r1, 0, 0, 4, 0);
  EXPECT_EQ(SplitLineWithLine(L(0, 0, 10, 0), L(0, -1, 0, 1), r1, r2), 0);  // at an end
  EXPECT_EQ(SplitLineWithArc(L(-5, 0, 5, 0), A(0, 0, 2, 0, 360), r1, r2, r3), 2);
  ExpectLine(r1, -5, 0, -2, 0);
  ExpectLine(r2, -2, 0, 2, 0);
  ExpectLine(r3, 2, 0, 5, 0);

  TciArcR a1, a2, a3;
  TFPoint p1, p2;
  EXPECT_EQ(SplitArcWithLine(A(0, 0, 2, 0, 180), L(0, -5, 0, 5), a1, a2, a3, &p1, &p2), 1);
  ExpectAngles(a1, 0, 90);
  ExpectAngles(a2, 90, 180);
  EXPECT_NEAR(p1.Y, 2, 1e-9);
  EXPECT_EQ(SplitArcWithArc(A(0, 0, 2, 0, 180), A(0, 2, 2, 180, 360), a1, a2, a3), 2);
  EXPECT_NEAR(a1.AngleE, 30, 1e-9);
  EXPECT_NEAR(a2.AngleE, 150, 1e-9);

  EXPECT_EQ(SplitCircleWithLine({0, 0, 0}, 2, L(-5, 0, 5, 0), a1, a2), 2);
  EXPECT_NEAR(std::fabs(a1.AngleS - a1.AngleE), 180, 1e-9);
  EXPECT_EQ(a2.AngleS, a1.AngleE);
  EXPECT_EQ(SplitCircleWithLine({0, 0, 0}, 2, L(-5, 2, 5, 2), a1, a2), 1);  // touching
  ExpectAngles(a1, 90, 450);
  EXPECT_EQ(SplitCircleWithLine({0, 0, 0}, 2, L(-5, 5, 5, 5), a1, a2), 0);

  TList l1, l2;
  EXPECT_TRUE(DSplitLineAndLine(L(0, 0, 10, 0), L(5, -5, 5, 5), &l1, &l2));
  EXPECT_EQ(l1.Count(), 2);
  EXPECT_EQ(l2.Count(), 2);
  EXPECT_FALSE(DSplitLineAndLine(L(0, 0, 10, 0), L(5, -5, 5, 5), &l1, nullptr));
  ClearRecordList(&l1);
  ClearRecordList(&l2);
  EXPECT_EQ(DSplitLineAndArc(L(-5, 0, 5, 0), A(0, 0, 2, 0, 180), &l1, &l2), 2);
  EXPECT_EQ(l1.Count(), 3);
  EXPECT_EQ(l2.Count(), 0);  // both crossings lie on the arc's ends: nothing cut, list emptied
  ClearRecordList(&l1);
  ClearRecordList(&l2);
  EXPECT_EQ(DSplitArcAndArc(A(0, 0, 2, 0, 180), A(0, 2, 2, 180, 360), &l1, &l2), 2);
  EXPECT_EQ(l1.Count(), 3);
  EXPECT_EQ(l2.Count(), 3);
  ClearRecordList(&l1);
  ClearRecordList(&l2);
}

TEST(CiCurveSplit, JoinsLinesAndArcs) {
  ExpectLine(GetUnionLine(L(0, 0, 1, 0), L(2, 0, 3, 0)), 0, 0, 3, 0);
  ExpectLine(GetUnionLine(L(3, 0, 2, 0), L(1, 0, 0, 0)), 0, 0, 3, 0);
  ExpectLine(GetUnionLine(L(5, 2, 5, 1), L(5, 6, 5, 4)), 5, 1, 5, 6);

  struct Case { const char* name; TciArcR a2; double s, e; } cases[] = {
      {"overlapping", A(0, 0, 1, 60, 120), 0, 120},
      {"gap after the end", A(0, 0, 1, 90.5, 180), 0, 180},
      {"ending inside", A(0, 0, 1, 300, 30), 300, 90},
      {"raw gaps, no wrap", A(0, 0, 1, 200, 359), 0, 359},  // g2 = 110 is the smallest
  };
  for (const auto& c : cases) {
    TciArcR r;
    ASSERT_TRUE(UnionArcWithArc(A(0, 0, 1, 0, 90), c.a2, r)) << c.name;
    ExpectAngles(r, c.s, c.e, c.name);
  }
  TciArcR r = A(9, 9, 9, 9, 9);
  EXPECT_FALSE(UnionArcWithArc(A(0, 0, 1, 0, 90), A(1, 0, 1, 0, 90), r));
  ExpectAngles(r, 9, 9);
}

TEST(CiCurveSplit, ArcCopiesSampleFromStartToEnd) {
  SetNumberOfCircleParts(48);
  TF2DCurveEx arc;
  arc.Flags = cnstCurveExArc;
  arc.Y2 = 1;  // radius
  arc.AngleS = 350;
  arc.AngleE = 10;
  TFPointList list;
  CopyForwardPF2DCurveEx(&arc, &list, true);
  ASSERT_EQ(list.Count(), 49);
  EXPECT_NEAR(list.GetFirst().X, std::cos(-10 * M_PI / 180), 1e-12);
  EXPECT_NEAR(list.GetFirst().Y, std::sin(-10 * M_PI / 180), 1e-12);
  EXPECT_NEAR(list.GetLast().Y, std::sin(10 * M_PI / 180), 1e-12);
  TFPointList back;
  CopyBackwardPF2DCurveEx(&arc, &back, true);
  EXPECT_NEAR(back.GetFirst().Y, std::sin(10 * M_PI / 180), 1e-12);
  EXPECT_NEAR(GetPoint1OfPF2DCurveEx(&arc).Y, std::sin(350 * M_PI / 180), 1e-12);

  TciLine line = L(1, 2, 3, 4);
  TFPointList chain;
  chain.Add({1, 2, 0});
  CopyForwardPciLine(&line, &chain, false);  // prepending continues a chain that starts at the start
  ASSERT_EQ(chain.Count(), 2);
  EXPECT_EQ(chain.GetFirst().X, 3);
  CopyBackwardPciLine(&line, &chain, true);  // end (3, 4) differs from the last (1, 2)
  ASSERT_EQ(chain.Count(), 4);
  EXPECT_EQ(chain.GetItem(2).X, 3);
  EXPECT_EQ(chain.GetLast().X, 1);
}

TEST(CiCurveSplit, SortBoundariesListsChainsPieces) {
  TList source, dest;
  source.Add(new (GetMem(sizeof(TciLine))) TciLine(L(1, 1, 1, 0)));
  source.Add(new (GetMem(sizeof(TciLine))) TciLine(L(0, 0, 1, 0)));
  source.Add(new (GetMem(sizeof(TciLine))) TciLine(L(2, 2, 1, 1)));
  source.Add(new (GetMem(sizeof(TciLine))) TciLine(L(-1, 0, 0, 0)));  // joins the chain's start
  source.Add(new (GetMem(sizeof(TciLine))) TciLine(L(7, 7, 8, 8)));   // a chain of its own
  SortBoundariesLists(&source, &dest, GetPoint1OfPciLine, GetPoint2OfPciLine, CopyForwardPciLine,
                      CopyBackwardPciLine, true);
  EXPECT_EQ(source.Count(), 0);
  ASSERT_EQ(dest.Count(), 2);
  auto* chain = static_cast<TFPointList*>(dest.Get(0));
  const double want[][2] = {{2, 2}, {1, 1}, {1, 0}, {0, 0}, {-1, 0}};
  ASSERT_EQ(chain->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(chain->GetItem(i).X, want[i][0]) << i;
    EXPECT_EQ(chain->GetItem(i).Y, want[i][1]) << i;
  }
  EXPECT_EQ(static_cast<TFPointList*>(dest.Get(1))->Count(), 2);
  ClearList(&dest);
}

TciCurveLink* LineLink(double x1, double y1, double x2, double y2, int32_t value = 0) {
  TciCurveLink* l = CreatePciCurveLink(0);
  l->Value = value;
  l->Line = L(x1, y1, x2, y2);
  return l;
}

TEST(CiCurveSplit, SortBoundariesAsCurveWritesEveryLoopBothWays) {
  SetNumberOfCircleParts(48);
  TList source, dest;
  source.Add(LineLink(0, 0, 1, 0));
  source.Add(LineLink(1, 1, 0, 1));
  source.Add(LineLink(1, 0, 1, 1));
  source.Add(LineLink(0, 1, 0, 0));
  SortBoundariesAsCurve(&source, &dest);
  ASSERT_EQ(dest.Count(), 2);
  for (int k = 0; k < 2; ++k) {
    auto* loop = static_cast<TFPointList*>(dest.Get(k));
    ASSERT_EQ(loop->Count(), 5) << k;
    EXPECT_EQ(loop->GetFirst().X, loop->GetLast().X);
    EXPECT_EQ(loop->GetFirst().Y, loop->GetLast().Y);
  }
  // opposite directions: the second point of one is the fourth of the other
  auto* a = static_cast<TFPointList*>(dest.Get(0));
  auto* b = static_cast<TFPointList*>(dest.Get(1));
  EXPECT_EQ(a->GetItem(1).X, b->GetItem(3).X);
  EXPECT_EQ(a->GetItem(1).Y, b->GetItem(3).Y);
  for (int i = 0; i < source.Count(); ++i) EXPECT_EQ(static_cast<TciCurveLink*>(source.Get(i))->Vertex1, nullptr);
  ClearList(&dest);
  ClearRecordList(&source);
}

TEST(CiCurveSplit, SortBoundariesAsCurveCutsCrossingDiagonals) {
  TList source, dest;
  source.Add(LineLink(0, 0, 2, 0));
  source.Add(LineLink(2, 0, 2, 2));
  source.Add(LineLink(2, 2, 0, 2));
  source.Add(LineLink(0, 2, 0, 0));
  source.Add(LineLink(0, 0, 2, 2, 7));
  source.Add(LineLink(2, 0, 0, 2));
  SortBoundariesAsCurve(&source, &dest);
  ASSERT_EQ(source.Count(), 8);  // each diagonal cut once at the centre
  for (int i = 6; i < 8; ++i) {
    auto* piece = static_cast<TciCurveLink*>(source.Get(i));
    EXPECT_TRUE((piece->Line.Point1.X == 1 && piece->Line.Point1.Y == 1)) << i;
  }
  EXPECT_EQ(static_cast<TciCurveLink*>(source.Get(6))->Value, 7);  // the caller value travels
  EXPECT_GT(dest.Count(), 0);
  for (int k = 0; k < dest.Count(); ++k) {
    auto* loop = static_cast<TFPointList*>(dest.Get(k));
    EXPECT_EQ(loop->GetFirst().X, loop->GetLast().X) << k;
    EXPECT_EQ(loop->GetFirst().Y, loop->GetLast().Y) << k;
  }
  ClearList(&dest);
  ClearRecordList(&source);
}

TEST(CiCurveSplit, SortBoundariesAsCurveFollowsALongLoop) {
  // a deep walk: every side of a 1500-gon lies on the path at once
  const int n = 1500;
  TList source, dest;
  auto corner = [&](int i) {
    double a = 2 * M_PI * (i % n) / n;
    return TFPoint{std::cos(a) * 100, std::sin(a) * 100, 0};
  };
  for (int i = 0; i < n; ++i) {
    TFPoint p = corner(i), q = corner(i + 1);
    source.Add(LineLink(p.X, p.Y, q.X, q.Y));
  }
  SortBoundariesAsCurve(&source, &dest);
  ASSERT_EQ(source.Count(), n);  // nothing crosses
  ASSERT_EQ(dest.Count(), 2);
  EXPECT_EQ(static_cast<TFPointList*>(dest.Get(0))->Count(), n + 1);
  EXPECT_EQ(static_cast<TFPointList*>(dest.Get(1))->Count(), n + 1);
  ClearList(&dest);
  ClearRecordList(&source);
}

TList* Boundary(std::initializer_list<TFPoint> pts) {
  auto* list = new TList;
  for (const TFPoint& p : pts) AddFPointInList(list, p);
  return list;
}

TEST(CiCurveSplit, ClearBoundariesListsKeepsClosedBoundariesOfMoreThanTwoPoints) {
  TList outer;
  outer.Add(Boundary({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));                       // two left: dropped
  outer.Add(Boundary({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));            // kept with three
  outer.Add(Boundary({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 0}}));            // open: dropped
  outer.Add(Boundary({}));                                                      // empty: dropped
  outer.Add(Boundary({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}, {5, 5, 0}})); // kept with four
  ClearBoundariesLists(&outer);
  ASSERT_EQ(outer.Count(), 2);
  EXPECT_EQ(static_cast<TList*>(outer.Get(0))->Count(), 3);
  EXPECT_EQ(static_cast<TList*>(outer.Get(1))->Count(), 4);
  ClearRecordListOfList(&outer);
}

}  // namespace
}  // namespace cadlib
