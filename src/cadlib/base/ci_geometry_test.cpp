// Point location, angles, boxes, circles and arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {
namespace {

using citest::kPi;

TEST(CiPredicates, StrictAndInclusiveTolerances) {
  EXPECT_FALSE(ciIsZero(1e-9));
  EXPECT_TRUE(IsEqualFPoints2D({0, 0, 5}, {1e-10, 0, -5}, 0));
  EXPECT_FALSE(IsEqualFPoints2D({0, 0, 0}, {1e-9, 0, 0}, 0));
  EXPECT_TRUE(IsEqualFPoints({0, 0, 0}, {1e-9, 0, 0}, 0));
  EXPECT_TRUE(IsEqualAngle(0, 360));
  EXPECT_TRUE(IsEqualAngle(10, 730));
  EXPECT_FALSE(IsEqualAngle(0, 359.9999999999));
  EXPECT_FALSE(IsRange(-2.0, 2.0));
  EXPECT_TRUE(IsRangeIncBoundaries(-2.0, 2.0));
  EXPECT_TRUE(IsValInParam(10.05, 10, 0, 0.1));
  EXPECT_FALSE(IsValInParam(10.2, 0, 10, 0.1));
  EXPECT_TRUE(IsValInParamI(5, 7, 3));
  EXPECT_TRUE(IsValInParamI(3, 3, 3));
  TciInt64 a;
  InitInt64(536870913u, a);
  EXPECT_EQ(a.Lo, 8u);
  EXPECT_EQ(a.Hi, 1u);
}

TEST(CiPredicates, LinesColoursListsAndTexts) {
  TciLine l{{0, 0, 0}, {3, 4, 0}};
  EXPECT_TRUE(IsEqualciLines(l, {l.Point2, l.Point1}));
  EXPECT_TRUE(IsEqualColorCAD({acIndexColor, 5, "a"}, {acIndexColor, 5, "b"}));
  int x = 0, y = 0;
  TList ab, ba, aa;
  ab.Add(&x); ab.Add(&y);
  ba.Add(&y); ba.Add(&x);
  aa.Add(&x); aa.Add(&x);
  auto same = [](const void* p, const void* q) { return p == q; };
  EXPECT_TRUE(IsEqualListsEnum(&ab, &ba));
  EXPECT_TRUE(IsEqualListsEnum(&aa, &ab));
  EXPECT_FALSE(IsEqualListsEnum(&aa, &ab, same));
  TciStringList s1, s2;
  s1.Add("Ab");
  s2.Add("aB");
  EXPECT_TRUE(IsEqualStringLists(&s1, &s2, false));
  EXPECT_FALSE(IsEqualStringLists(&s1, &s2, true));
  EXPECT_TRUE(IsHandleStr("$1F"));
  EXPECT_FALSE(IsHandleStr(""));
  struct { const char* text; bool ok; } mails[] = {
      {"a@b.cd", true}, {"a@b.c", false}, {"@b.cd", false}, {"a@bbcd", false}, {"a@b..cd", false}, {"a+b@c.de", false}};
  for (const auto& m : mails) EXPECT_EQ(IsValidEmail(m.text), m.ok) << m.text;
  const char sig[] = "ACIS BinaryFile!";
  EXPECT_FALSE(IsSatBinaryFile(sig, 15));
  EXPECT_TRUE(IsSatBinaryFile(sig, 16));
  EXPECT_EQ(IntToRomanNumerals(1994, false), "MCMXCIV");
  EXPECT_EQ(IntToRomanNumerals(0, false), "0");
  EXPECT_EQ(IntToRomanNumerals(4000, false), "IV M ");
  EXPECT_EQ(IntToRomanNumerals(4001, true), "IV M I");
}

TEST(CiLocation, PointClassifyAgainstASegment) {
  struct { const char* name; TFPoint p; TciPointClassify expected; } cases[] = {
      {"left", {1, 1, 0}, pcLEFT},       {"right", {1, -1, 0}, pcRIGHT},  {"beyond", {3, 0, 0}, pcBEYOND},
      {"behind", {-1, 0, 0}, pcBEHIND},  {"between", {1, 0, 0}, pcBETWEEN}, {"origin", {0, 0, 0}, pcORIGIN},
      {"destination", {2, 0, 0}, pcDESTINATION}};
  for (const auto& c : cases) EXPECT_EQ(PointClassify(c.p, {0, 0, 0}, {2, 0, 0}, 0), c.expected) << c.name;
}

TEST(CiLocation, SegmentCrossingsWriteThePointAsDocumented) {
  TFPoint x{9, 9, 9};
  EXPECT_TRUE(IsCrossSegmentsPts({0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, &x));
  EXPECT_NEAR(x.X, 1, 1e-15);
  EXPECT_FALSE(IsCrossSegmentsPts({0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, &x));
  EXPECT_NEAR(x.X, 3, 1e-15);  // written although the segments miss
  TF2DPoint y{9, 9};
  EXPECT_FALSE(IsCrossSegmentsPts2D({0, 0}, {2, 0}, {3, -1}, {3, 1}, &y));
  EXPECT_EQ(y.X, 9);
  TFPoint z{7, 7, 7};
  EXPECT_EQ(IsCrossLinesPts({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, &z, 1e-9), 0);
  EXPECT_EQ(z.X, 7);
  // Ends within 1e-9 in parameter beyond the other segment still cross.
  EXPECT_TRUE(IsCrossSegmentsPts({0, 0, 0}, {1, 0, 0}, {1 + 5e-10, -1, 0}, {1 + 5e-10, 1, 0}, nullptr));
}

TEST(CiLocation, PolygonTestAndRectangle) {
  TFPointList square;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{1, 0, 0}, TFPoint{1, 1, 0}, TFPoint{0, 1, 0}}) square.Add(p);
  struct { TFPoint p; int poly, rect; } cases[] = {
      {{0.5, 0.5, 0}, 1, 2}, {{1, 0.5, 0}, 2, 1}, {{0, 0, 0}, 2, 1}, {{2, 0.5, 0}, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsPointInPolyline(square, c.p, nullptr, 0), c.poly);
    EXPECT_EQ(IsPointInRectangle(square.List(), c.p), c.rect);
  }
  TFPointList diamond;
  for (TFPoint p : {TFPoint{0, -1, 0}, TFPoint{1, 0, 0}, TFPoint{0, 1, 0}, TFPoint{-1, 0, 0}}) diamond.Add(p);
  EXPECT_EQ(IsPointInPolyline(diamond, {0.5, 0, 0}, nullptr, 0), 1);  // ray through a vertex counted once
  TList two;
  TFPoint a{0, 0, 0}, b{1, 1, 0};
  two.Add(&a);
  two.Add(&b);
  EXPECT_FALSE(IsPointInPolyline(&two, {0.5, 0.5, 0}, nullptr, 0));
  TFPointList hole;
  for (TFPoint p : {TFPoint{0.25, 0.25, 0}, TFPoint{0.75, 0.25, 0}, TFPoint{0.75, 0.75, 0}, TFPoint{0.25, 0.75, 0}}) hole.Add(p);
  TList contours;
  contours.Add(static_cast<TObject*>(&square));
  contours.Add(static_cast<TObject*>(&hole));
  EXPECT_FALSE(IsPointInPolyPolyline(&contours, {0.5, 0.5, 0}, nullptr, 0));
  EXPECT_TRUE(IsPointInPolyPolyline(&contours, {0.1, 0.5, 0}, nullptr, 0));
}

TEST(CiLocation, ParallelismScalesWithLengthAndSelfIntersection) {
  double a = 1e-7;
  EXPECT_TRUE(IsParalleniarLines({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {std::cos(a), std::sin(a), 0}}, 1e-6));
  EXPECT_FALSE(IsParalleniarLines({{0, 0, 0}, {1000, 0, 0}}, {{0, 0, 0}, {1000 * std::cos(a), 1000 * std::sin(a), 0}}, 1e-6));
  TFPointList z;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{2, 0, 0}, TFPoint{2, 2, 0}, TFPoint{0, -1, 0}}) z.Add(p);
  EXPECT_TRUE(IsSelfIntersectingPolyline(z));
  TFPointList sq;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{1, 0, 0}, TFPoint{1, 1, 0}, TFPoint{0, 1, 0}, TFPoint{0, 0, 0}}) sq.Add(p);
  EXPECT_FALSE(IsSelfIntersectingPolyline(sq));
  EXPECT_FALSE(IsPointOnSegmentPts({0, 0, 0}, {10, 0, 0}, {10.5, 0, 0}, 0));
}

TEST(CiLocation, LineThroughARectangle) {
  TFRect r = MakeFRect(0, 10, 0, 10, 0, 0);
  TIntersectionMode mode;
  TciLine l = GetIntresectingRectAndLine(r, {{0, 5, 0}, {1, 5, 0}}, mode);
  EXPECT_EQ(mode, imLine);
  EXPECT_NEAR(l.Point1.X, 0, 1e-12);
  EXPECT_NEAR(l.Point2.X, 10, 1e-12);
  l = GetIntresectingRectAndLine(r, {{5, 1, 0}, {5, 2, 0}}, mode);
  EXPECT_EQ(mode, imLine);
  EXPECT_NEAR(l.Point1.Y, 0, 1e-12);  // bottom point first
  EXPECT_NEAR(l.Point2.Y, 10, 1e-12);
  GetIntresectingRectAndLine(r, {{0, 20, 0}, {20, 0, 0}}, mode);
  EXPECT_EQ(mode, imPoint);
  GetIntresectingRectAndLine(r, {{0, 30, 0}, {30, 0, 0}}, mode);
  EXPECT_EQ(mode, imNone);
}

TEST(CiAngles, DirectionAngles) {
  struct { TFPoint p; bool rad; int ky; double expected; } cases[] = {
      {{1, 0, 0}, false, 1, 0},  {{0, 1, 0}, false, 1, 90},  {{-1, 0, 0}, false, 1, 180},
      {{0, -1, 0}, false, 1, 270}, {{1, -1e-12, 0}, false, 1, 0}, {{0, 0, 0}, false, 1, 90},
      {{0, 1, 0}, false, -1, 270}, {{-1, 0, 0}, true, 1, kPi}};
  for (const auto& c : cases)
    EXPECT_NEAR(GetAngleByPoints({0, 0, 0}, c.p, c.rad, 1e-9, 1, c.ky), c.expected, 1e-12);
}

TEST(CiAngles, ContainmentInACounterClockwiseArc) {
  struct { double a, s, e; bool in; } cases[] = {
      {10, 10, 10, true}, {20, 10, 10, false}, {350, 300, 20, true}, {10, 300, 20, true},
      {100, 300, 20, false}, {360, 300, 20, true}, {20 + 1e-10, 0, 20, true}, {370, 0, 20, false}};
  for (const auto& c : cases) EXPECT_EQ(IsAngleInAngles(c.a, c.s, c.e), c.in) << c.a << " in " << c.s << ".." << c.e;
}

TEST(CiAngles, LinesMiddlesAndParameters) {
  EXPECT_NEAR(GetAngleOfLines({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 1, 0}}), 45, 1e-9);
  EXPECT_NEAR(GetAngleOfLines({{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}), 90, 1e-9);
  EXPECT_EQ(GetAngleOfLines({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}), 0);
  EXPECT_EQ(GetAngleOfLinesEx({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 90);
  struct { double s, e, m; } mids[] = {{350, 10, 0}, {10, 350, 180}, {100, 50, 255}, {0, 360, 180}};
  for (const auto& c : mids) EXPECT_NEAR(GetMiddleAngle(c.s, c.e), c.m, 1e-12);
  EXPECT_NEAR(GetParamByAngle(0.5, 45), 63.43494882, 1e-8);
  EXPECT_EQ(GetParamByAngle(0.5, 90), 90);
  EXPECT_NEAR(GetParamByAngle(0.5, 135), 116.56505118, 1e-8);
  EXPECT_NEAR(GetParamByAngle(0.5, 315), -63.43494882, 1e-8);
  EXPECT_EQ(GetAngleParam({0, 0, 0}, {1, 0, 0}, 0, {1, 1, 0}, true), 90);
  EXPECT_EQ(GetAngleParam({0, 0, 0}, {0, 0, 0}, 0.5, {1, 1, 0}, true), 90);
  EXPECT_EQ(GetCosAngleOfVectors({0, 0, 0}, {1, 0, 0}), 1);
  EXPECT_EQ(GetAngleOfVectors({0, 0, 0}, {1, 0, 0}, false), 0);
}

TEST(CiBoxes, GrowingComparingAndIntersectingBoxes) {
  TFRect b = cnstBadRect;
  ExpandFRect(b, {1, 2, 3});
  EXPECT_EQ(b.Left, 1); EXPECT_EQ(b.Top, 2); EXPECT_EQ(b.Z1, 3);
  EXPECT_EQ(b.Right, 1); EXPECT_EQ(b.Bottom, 2); EXPECT_EQ(b.Z2, 3);
  ExpandFRect(b, {-1, 5, 0});
  EXPECT_EQ(b.Left, -1); EXPECT_EQ(b.Top, 5); EXPECT_EQ(b.Z1, 0);
  TFRect outer = MakeFRect(0, 10, 0, 10, 0, 0), inner = MakeFRect(2, 8, 0, 8, 2, 0);
  EXPECT_EQ(IntersectFRect2D(outer, inner), 1);
  EXPECT_EQ(IntersectFRect2D(inner, outer), 0);
  EXPECT_EQ(IntersectFRect2D(MakeFRect(0, 1, 0, 1, 0, 0), MakeFRect(1, 1, 0, 2, 0, 0)), 0);
  EXPECT_EQ(IntersectFRect2D(MakeFRect(0, 1, 0, 1, 0, 0), MakeFRect(1 + 1e-8, 1, 0, 2, 0, 0)), -1);
  TF2DRect r;
  EXPECT_FALSE(IntersectRectF2D({0, 1, 1, 0}, {2, 1, 3, 0}, &r));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 1);
  EXPECT_TRUE(IsRectInRectF2D({0, 1, 1, 0}, {0, 1, 1, 0}));
  TRect s = ScaleRect({0, 0, 10, 20}, 2);
  EXPECT_EQ(s.Left, -5); EXPECT_EQ(s.Top, -10); EXPECT_EQ(s.Right, 15); EXPECT_EQ(s.Bottom, 30);
  TRect flat = ScaleRect({0, 0, 0, 20}, 2);
  EXPECT_EQ(flat.Bottom, 20);
  TRect big{2147483000, 0, 2147483600, 10};
  ciInflateRect(big, 1000, 0);
  EXPECT_EQ(big.Right, 2147483647);  // limited, never wrapped
}

TEST(CiBoxes, PerpendicularsMirrorsAndClassification) {
  TFPoint f = PointCrossedPerpendicularLines({5, 0, 7}, {5, 10, 7}, {0, 3, 1});
  EXPECT_EQ(f.X, 5); EXPECT_EQ(f.Y, 3); EXPECT_EQ(f.Z, 7);
  f = PointCrossedPerpendicularLines({0, 2, 0}, {10, 2, 0}, {4, 9, 1});
  EXPECT_NEAR(f.X, 4, 1e-12); EXPECT_NEAR(f.Y, 2, 1e-12); EXPECT_EQ(f.Z, 1);
  TciLine p = PerpendicularLine({{0, 0, 0}, {10, 0, 0}}, {3, 3, 0});
  EXPECT_NEAR(p.Point2.X, 3, 1e-12);
  EXPECT_NEAR(p.Point2.Y, -7, 1e-12);
  TFPoint on = MirrorFPointOfLine({2, 2, 0}, {0, 0, 0}, {1, 1, 0});
  EXPECT_NEAR(on.X, 2, 1e-12);
  TciArcR arc{{0, 0, 0}, 1, 0, 90};
  EXPECT_EQ(PointClassifyByArc(arc, {0, 0, 0}), pcRIGHT);
  EXPECT_EQ(PointClassifyByArc(arc, {2, 0, 0}), pcLEFT);
  EXPECT_EQ(PointClassifyByArc(arc, {1, 0, 0}), pcORIGIN);
  EXPECT_EQ(PointClassifyByArc(arc, {std::sqrt(0.5), std::sqrt(0.5), 0}), pcBETWEEN);
  double s = 30, e = 60;
  EXPECT_TRUE(SetAnglesCorrect(s, e, 90, false));
  EXPECT_EQ(s, 60); EXPECT_EQ(e, 30);
  s = 30; e = 60;
  SetAnglesCorrect(s, e, 90, true);
  EXPECT_EQ(e, 390);
  TFPoint size{10, 2, 0};
  CheckMinValueFPoint2D(size, 4);
  EXPECT_EQ(size.X, 20); EXPECT_EQ(size.Y, 4);
  size = {0, 5, 0};
  CheckMinValueFPoint2D(size, 4);
  EXPECT_EQ(size.X, 4); EXPECT_EQ(size.Y, 4);
  TPoint a{-10, 5}, b{5, 5};
  TrimmingLineRect(a, b, {0, 0, 10, 10});
  EXPECT_EQ(a.X, 0); EXPECT_EQ(a.Y, 5); EXPECT_EQ(b.X, 5);
}

TEST(CiBoxes, AreasPerimetersAndArcBoxes) {
  TFPointList sq;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{1, 0, 0}, TFPoint{1, 1, 0}, TFPoint{0, 1, 0}}) sq.Add(p);
  EXPECT_DOUBLE_EQ(GetAreaOfList(sq), 1);
  EXPECT_DOUBLE_EQ(GetPerimeterOfList(sq, false), 3);
  EXPECT_DOUBLE_EQ(GetPerimeterOfList(sq, true), 4);
  sq.Flip();
  EXPECT_DOUBLE_EQ(GetAreaOfList(sq), 1);
  sq.Add(sq.GetFirst());
  EXPECT_DOUBLE_EQ(GetAreaOfList(sq), 1);
  struct { double s, e, area; } arcs[] = {
      {0, 180, kPi / 2}, {0, 90, kPi / 4 - 0.5}, {270, 90, kPi / 2}, {0, 270, 3 * kPi / 4 + 0.5}};
  for (const auto& c : arcs) EXPECT_NEAR(GetAreaOfArc({{0, 0, 0}, 1, c.s, c.e}), c.area, 1e-12);
  EXPECT_EQ(AreaOfTriangle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}), 0);
  TciArcsParams ring{{0, 0, 0}, 1, 0, 90, 2, 0, 90};
  TFRect b = GetBoxOfArcs2D(ring);
  EXPECT_NEAR(b.Left, 0, 1e-12); EXPECT_NEAR(b.Top, 2, 1e-12); EXPECT_NEAR(b.Right, 2, 1e-12); EXPECT_NEAR(b.Bottom, 0, 1e-12);
  ring.AngleE1 = ring.AngleE2 = 180;
  EXPECT_NEAR(GetBoxOfArcs2D(ring).Left, -2, 1e-12);
  TRect ir = GetBoxOfF2Rect({0.5, 2.5, 1.5, -0.5});
  EXPECT_EQ(ir.Left, 0); EXPECT_EQ(ir.Top, 0); EXPECT_EQ(ir.Right, 2); EXPECT_EQ(ir.Bottom, 2);
  TciLine side = GetLineOfFRect(MakeFRect(0, 1, 0, 2, 0, 0), 7);
  EXPECT_EQ(side.Point1.X, 0); EXPECT_EQ(side.Point2.Y, 1);
  double v = 1e99;
  CheckValueExtents(v);
  EXPECT_EQ(v, 1e99);
  v = NAN;
  CheckValueExtents(v);
  EXPECT_EQ(v, 1e99);
}

TEST(CiCircles, CircleCircleCrossings) {
  TFPoint p1{9, 9, 9}, p2{9, 9, 9};
  EXPECT_EQ(IsCrossCirclesCR({0, 0, 0}, 1, {2, 0, 0}, 1, &p1, &p2), 1);
  EXPECT_NEAR(p1.X, 1, 1e-12);
  EXPECT_EQ(IsCrossCirclesCR({0, 0, 0}, 1, {1, 0, 0}, 1, &p1, &p2), 2);
  EXPECT_NEAR(p1.X, 0.5, 1e-12); EXPECT_NEAR(p1.Y, -std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(p2.Y, std::sqrt(0.75), 1e-12);
  EXPECT_EQ(IsCrossCirclesCR({0, 0, 0}, 2, {1, 0, 0}, 1, &p1, &p2), 1);
  EXPECT_NEAR(p1.X, 2, 1e-12);
  EXPECT_EQ(IsCrossCirclesCR({0, 0, 0}, 2, {1, 0, 0}, 1, &p1, nullptr), 2);
  EXPECT_EQ(IsCrossCirclesCR({0, 0, 0}, 2, {0, 0, 0}, 1, &p1, &p2), 0);
}

TEST(CiCircles, CircleLineCrossingsAndQuadratics) {
  TFPoint p1, p2;
  EXPECT_EQ(IsCrossCircleAndLineCR({0, 0, 0}, 1, {{0, 1, 0}, {1, 1, 0}}, &p1, &p2), 1);
  EXPECT_NEAR(p1.Y, 1, 1e-12);
  EXPECT_EQ(IsCrossCircleAndLineCR({0, 0, 0}, 1, {{0, 0, 0}, {1, 0, 0}}, &p1, &p2), 2);
  EXPECT_NEAR(p1.X, 1, 1e-12); EXPECT_NEAR(p2.X, -1, 1e-12);
  EXPECT_EQ(IsCrossCircleAndLineCR({0, 0, 0}, 1, {{0.5, 0, 0}, {0.5, 1, 0}}, &p1, &p2), 2);
  EXPECT_GT(p1.Y, p2.Y);
  struct { double a, b, c; int n; double x1, x2; } q[] = {
      {1, -2, 1, 1, 1, 0}, {1, 0, -4, 2, 2, -2}, {1, 0, 0, 0, 0, 0}, {0, 2, -4, 1, 2, 0}, {1, 0, 4, 0, 0, 0}, {1, 1, 1, 0, 0, 0}};
  for (const auto& c : q) {
    double x1 = 0, x2 = 0;
    EXPECT_EQ(GetRezOfQuadraticEquation(c.a, c.b, c.c, x1, x2), c.n);
    if (c.n >= 1) {
      EXPECT_DOUBLE_EQ(x1, c.x1);
    }
    if (c.n == 2) {
      EXPECT_DOUBLE_EQ(x2, c.x2);
    }
  }
}

TEST(CiCircles, ArcCrossingsSectorsAndTangents) {
  // Circles cross at (0.5, ±0.866); only the upper point lies on both arcs.
  TFPoint p1{9, 9, 9}, p2;
  EXPECT_EQ(IsCrossArcsAP({{0, 0, 0}, 1, 0, 180}, {{1, 0, 0}, 1, 0, 180}, &p1, &p2), 1);
  EXPECT_GT(p1.Y, 0);
  TciArcsParams ring{{0, 0, 0}, 1, 0, 90, 2, 0, 90};
  EXPECT_EQ(IsPointInSector(&ring, {1.5, 0, 0}), 1);
  EXPECT_EQ(IsPointInSector(&ring, {1, 1, 0}), 2);
  EXPECT_EQ(IsPointInSector(&ring, {0.5, 0.5, 0}), 0);
  EXPECT_EQ(IsPointInSector(&ring, {3, 3, 0}), 0);
  TFRect away = MakeFRect(10, 11, 0, 11, 10, 0);
  EXPECT_EQ(IsPointInSector(&ring, {1, 1, 0}, &away), 0);
  EXPECT_EQ(IsPointInSector(nullptr, {1, 1, 0}), 0);
  // A sector from radius 1 to 2 and 30 to 150 degrees against a grid whose
  // rows y = 1 and y = 2 touch the arcs' tops: each point's place worked
  // out from its radius and angle. The ray from (-2.5, 1) only touches the
  // inner arc at (0, 1); that touch used to count as a crossing.
  TciArcsParams top{{0, 0, 0}, 1, 30, 150, 2, 30, 150};
  EXPECT_EQ(IsPointInSector(&top, {-2.5, 1, 0}), 0);
  EXPECT_EQ(IsPointInSector(&top, {-2.5, 2, 0}), 0);
  for (int i = -12; i <= 12; ++i) {
    for (int j = -4; j <= 12; ++j) {
      const double x = i * 0.25, y = j * 0.25, r = std::hypot(x, y);
      const double deg = std::atan2(y, x) * 180 / 3.14159265358979323846;
      const bool near = std::fabs(r - 1) < 1e-6 || std::fabs(r - 2) < 1e-6 ||
                        (r > 1 - 1e-6 && r < 2 + 1e-6 && (std::fabs(deg - 30) < 1e-6 || std::fabs(deg - 150) < 1e-6));
      const bool in = r > 1 && r < 2 && deg > 30 && deg < 150;
      const bool on = (std::fabs(r - 1) < 1e-9 || std::fabs(r - 2) < 1e-9) && deg >= 30 - 1e-9 && deg <= 150 + 1e-9;
      if (near && !on) continue;
      EXPECT_EQ(IsPointInSector(&top, {x, y, 0}), on ? 1 : in ? 2 : 0) << x << ", " << y;
    }
  }
  EXPECT_TRUE(IsPointOnCircleCR({0, 0, 0}, 1000, {1000 + 8e-7, 0, 0}));
  EXPECT_FALSE(IsPointOnCircle({0, 0, 0}, {1000, 0, 0}, {1000 + 8e-7, 0, 0}));
  TFPoint t1{7, 7, 7}, t2{7, 7, 7};
  EXPECT_EQ(IsTangentOfCircle({0, 0, 0}, 1, {0.5, 0, 0}, t1, t2), 0);
  EXPECT_EQ(t1.X, 7);
  EXPECT_EQ(IsTangentOfArc({0, 0, 0}, 1, 0, 180, {0, -2, 0}, t1, t2), 0);
  EXPECT_EQ(IsTangentOfArc({0, 0, 0}, 1, 0, 180, {0, 2, 0}, t1, t2), 2);
  TFPoint e1{5, 5, 5}, e2{5, 5, 5};
  EXPECT_EQ(IsTangentOfEllipse({0, 0, 0}, {2, 0, 0}, 0.5, 0, 360, {0.1, 0.1, 0}, e1, e2), 0);
  EXPECT_EQ(e1.X, 5);
}

TEST(CiCircles, Constructions) {
  TFPoint c;
  double r = 0, s = 0, e = 0;
  ASSERT_TRUE(GetCircleParams({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, c, r));
  EXPECT_NEAR(c.X, 1, 1e-12); EXPECT_NEAR(c.Y, 0, 1e-12); EXPECT_NEAR(r, 1, 1e-12);
  EXPECT_FALSE(GetCircleParams({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, c, r));
  ASSERT_TRUE(GetArcParams({1, 0, 0}, {0, 1, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, c, r, s, e));
  EXPECT_NEAR(s, 0, 1e-9); EXPECT_NEAR(e, 90, 1e-9);
  ASSERT_TRUE(GetArcParams({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, c, r, s, e));
  EXPECT_NEAR(s, 90, 1e-9); EXPECT_NEAR(e, 0, 1e-9);
  TFPoint b = GetCenterOfBulge({0, 0, 0}, {2, 0, 0}, 1);
  EXPECT_NEAR(b.X, 1, 1e-12); EXPECT_NEAR(b.Y, 0, 1e-12);
  b = GetCenterOfBulge({0, 0, 0}, {2, 0, 0}, 0.5);
  EXPECT_NEAR(b.Y, 0.75, 1e-12);
  // A bulge of 1 is the half circle counter-clockwise from P1 to P2: below the chord.
  TciArcR arc = GetArcROfBulge({0, 0, 0}, {2, 0, 0}, 1, false);
  EXPECT_NEAR(arc.Radius, 1, 1e-12);
  EXPECT_NEAR(arc.AngleS, -180, 1e-12);  // the start may be negative
  EXPECT_NEAR(arc.AngleE, 0, 1e-12);
  arc = GetArcROfBulge({0, 0, 0}, {2, 0, 0}, 1, true);
  EXPECT_NEAR(arc.AngleS, 180, 1e-12);
  EXPECT_TRUE(IsPointOnArcAP(arc, {1, -1, 0}));
  EXPECT_FALSE(IsPointOnArcAP(arc, {1, 1, 0}));
  EXPECT_EQ(GetRadiusOfCircle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}), 0);
  EXPECT_NEAR(GetHeightByChordAndLength(2, GetLengthByChordAndHeight(2, 1)), 1, 1e-12);
  EXPECT_NEAR(GetHeightByChordAndRadius(2, 1), 1, 1e-12);
  EXPECT_EQ(GetHeightByChordAndRadius(3, 1), 1);
  TFPoint back = GetPointOnLine({1, 1, 0}, {2, 1, 0}, -2);
  EXPECT_NEAR(back.X, -1, 1e-12);
  TFPoint same = GetPointOnLine({1, 1, 0}, {1, 1, 0}, 5);
  EXPECT_EQ(same.X, 1);
  TciLine right = GetLineByAxis({0, 0, 0}, {10, 0, 0}, 2, atRight), left = GetLineByAxis({0, 0, 0}, {10, 0, 0}, 2, atLeft);
  EXPECT_NEAR(right.Point1.Y, -1, 1e-12);
  EXPECT_NEAR(left.Point2.Y, 1, 1e-12);
  TFPoint out[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
  EXPECT_FALSE(SetArcByAxis({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 1, atLeft, out));
  EXPECT_EQ(out[0].X, 7);
  EXPECT_TRUE(std::isnan(GetResYFunction(1, 0, 1, 5, 3)));
  double ratio = 0;
  TFPoint major;
  ASSERT_TRUE(SetRatioAndMajorPoint(2, 1, ratio, major));
  EXPECT_EQ(ratio, 0.5); EXPECT_EQ(major.X, 2);
  ASSERT_TRUE(SetRatioAndMajorPoint(1, 1, ratio, major));
  EXPECT_EQ(ratio, 1); EXPECT_EQ(major.Y, 1);
  EXPECT_FALSE(SetRatioAndMajorPoint(0, 1, ratio, major));
  TFPoint a1, a2;
  ASSERT_TRUE(GetEllipseParams({0, 0, 0}, {std::sqrt(3.0), 0.5, 0}, {-1, std::sqrt(0.75), 0}, a1, a2));
  EXPECT_NEAR(a1.X, -2, 1e-9); EXPECT_NEAR(a1.Y, 0, 1e-9);
  EXPECT_NEAR(a2.X, 0, 1e-9); EXPECT_NEAR(a2.Y, 1, 1e-9);
}

}  // namespace
}  // namespace cadlib
