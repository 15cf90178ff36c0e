#include "kernel/loop/profile_booleans.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::ProfilesArea;
using test::Rect;

// Every result loop closed; outer loops counter-clockwise, islands clockwise.
void ExpectWellFormed(const KernelList* profiles) {
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    bool outer = true;
    for (ListNode* m = ListFirst(static_cast<const KernelProfile*>(n->data)->loops); m; m = m->next, outer = false) {
      const auto* l = static_cast<const KernelLoop*>(m->data);
      EXPECT_EQ(l->closed, 1);
      EXPECT_EQ(LoopOrientation(l), outer ? 0 : 1);
    }
  }
}

// The counts and areas of a ∪ b, a − b and a ∩ b that a row expects.
template <typename Row>
void ExpectCountsAndAreas(const KernelList* u, const KernelList* s, const KernelList* i, const Row& r) {
  EXPECT_EQ(ListCount(u), r.unite_count);
  EXPECT_NEAR(ProfilesArea(u), r.unite_area, 1e-9);
  EXPECT_EQ(ListCount(s), r.subtract_count);
  EXPECT_NEAR(ProfilesArea(s), r.subtract_area, 1e-9);
  EXPECT_EQ(ListCount(i), r.intersect_count);
  EXPECT_NEAR(ProfilesArea(i), r.intersect_area, 1e-9);
}

struct BooleanRow {
  const char* name;
  double bx0, by0, bx1, by1;  // the second square; the first is (0,0)-(10,10)
  int unite_count;
  double unite_area;
  int subtract_count;
  double subtract_area;
  int intersect_count;
  double intersect_area;
};

class BooleanRows : public ::testing::TestWithParam<BooleanRow> {};

TEST_P(BooleanRows, UniteSubtractIntersect) {
  const BooleanRow& r = GetParam();
  const int32_t loops_before = LoopLiveCount();
  KernelProfile* a = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10))});
  KernelProfile* b = ProfileOf({PolygonLoop(Rect(r.bx0, r.by0, r.bx1, r.by1))});
  KernelList* u = UniteProfiles(a, b, nullptr);
  KernelList* s = SubtractProfile(a, b, nullptr);
  KernelList* i = IntersectProfiles(a, b, nullptr);
  ExpectCountsAndAreas(u, s, i, r);
  for (KernelList* l : {u, s, i}) {
    ExpectWellFormed(l);
    ListDestroyWith(l, FreeProfileData);
  }
  // The operands are untouched.
  EXPECT_NEAR(LoopListArea(a->loops), 100, 1e-12);
  EXPECT_EQ(static_cast<KernelLoop*>(ListFirstData(a->loops))->marks, nullptr);
  FreeProfile(a);
  FreeProfile(b);
  EXPECT_EQ(LoopLiveCount(), loops_before);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, BooleanRows,
    ::testing::Values(BooleanRow{"OverlapInACorner", 5, 5, 15, 15, 1, 175, 1, 75, 1, 25},
                      BooleanRow{"ShareAWholeSide", 10, 0, 20, 10, 1, 200, 1, 100, 0, 0},
                      BooleanRow{"SharePartOfASide", 10, 5, 20, 15, 1, 200, 1, 100, 0, 0},
                      BooleanRow{"Disjoint", 20, 0, 30, 10, 2, 200, 1, 100, 0, 0},
                      BooleanRow{"CoversTheFirst", -1, -1, 11, 11, 1, 144, 0, 0, 1, 100},
                      BooleanRow{"InsideTheFirst", 2, 2, 8, 8, 1, 100, 1, 64, 1, 36}),
    [](const auto& info) { return std::string(info.param.name); });

// Squares a hair apart, or overlapping by a hair, along a side: the
// operands are healed before they are cut (the second square's ends snap
// onto the first's vertices within 100 base tolerances), so the sides
// coincide and no sliver or gap is left; farther apart they stay apart.
TEST(BooleanHealing, SquaresAHairApartAlongASide) {
  const ScopedBaseTolerance tolerance(1e-6);
  const double tb = BaseTolerance();
  struct Row {
    double left;  // the second square's left side; it reaches to x = 20
    int unite_count;
    double unite_area;
    int intersect_count;
  };
  for (const Row& r : {Row{10 + 50 * tb, 1, 200, 0}, Row{10 - 50 * tb, 1, 200, 0},
                       Row{10 + 500 * tb, 2, 200 - 10 * 500 * tb, 0}}) {
    SCOPED_TRACE(r.left - 10);
    KernelProfile* a = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10))});
    KernelProfile* b = ProfileOf({PolygonLoop(Rect(r.left, 0, 20, 10))});
    KernelList* u = UniteProfiles(a, b, nullptr);
    KernelList* s = SubtractProfile(a, b, nullptr);
    KernelList* i = IntersectProfiles(a, b, nullptr);
    EXPECT_EQ(ListCount(u), r.unite_count);
    EXPECT_NEAR(ProfilesArea(u), r.unite_area, 1e-9);
    EXPECT_EQ(ListCount(s), 1);
    EXPECT_NEAR(ProfilesArea(s), 100, 1e-9);
    EXPECT_EQ(ListCount(i), r.intersect_count);
    for (KernelList* l : {u, s, i}) {
      ExpectWellFormed(l);
      ListDestroyWith(l, FreeProfileData);
    }
    // The operands themselves are not healed.
    EXPECT_NEAR(LoopListArea(b->loops), 10 * (20 - r.left), 1e-9);
    FreeProfile(a);
    FreeProfile(b);
  }
}

using test::ClipperArea;

// Each shape of the table against itself moved by (3.3, 2.1): the areas
// are conserved, a − b is a less a ∩ b, and Clipper on the polygonised
// shapes agrees with the union and the intersection within the chord error.
using test::kShapeNames;

class BooleanInvariants : public ::testing::TestWithParam<int> {};

TEST_P(BooleanInvariants, AreaConservationAndClipperOracle) {
  std::vector<test::Shape> table = test::ShapeTable();
  const test::Shape& shape = table[static_cast<size_t>(GetParam())];
  std::vector<KernelLoop*> moved;
  for (KernelLoop* l : shape.loops) {
    KernelLoop* c = CopyLoop(l);
    for (ListNode* n = ListFirst(c->edges); n; n = n->next) {
      const Point2 v{3.3, 2.1};
      TranslateCurve(static_cast<KernelEdge*>(n->data)->curve, &v);
    }
    UpdateLoopBox(c);
    moved.push_back(c);
  }
  KernelProfile* a = ProfileOf(shape.loops);
  KernelProfile* b = ProfileOf(moved);
  for (auto& s : table)
    if (&s != &shape)
      for (KernelLoop* l : s.loops) FreeLoop(l);
  KernelList* u = UniteProfiles(a, b, nullptr);
  KernelList* i = IntersectProfiles(a, b, nullptr);
  KernelList* s = SubtractProfile(a, b, nullptr);
  ExpectWellFormed(u);
  ExpectWellFormed(i);
  ExpectWellFormed(s);
  const double area_a = LoopListArea(a->loops), area_b = LoopListArea(b->loops);
  const double au = ProfilesArea(u), ai = ProfilesArea(i), as = ProfilesArea(s);
  EXPECT_GT(ai, 0);
  EXPECT_NEAR(au + ai, area_a + area_b, 1e-9 * (area_a + area_b)) << shape.name;
  EXPECT_NEAR(as, area_a - ai, 1e-9 * area_a) << shape.name;

  const double scale = 1e6;
  ClipperLib::Paths pa, pb;
  for (ListNode* n = ListFirst(a->loops); n; n = n->next)
    pa.push_back(test::Polygonised(static_cast<KernelLoop*>(n->data), scale));
  for (ListNode* n = ListFirst(b->loops); n; n = n->next)
    pb.push_back(test::Polygonised(static_cast<KernelLoop*>(n->data), scale));
  ClipperLib::Clipper clipper;
  clipper.AddPaths(pa, ClipperLib::ptSubject, true);
  clipper.AddPaths(pb, ClipperLib::ptClip, true);
  ClipperLib::Paths cu, ci;
  clipper.Execute(ClipperLib::ctUnion, cu, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  clipper.Execute(ClipperLib::ctIntersection, ci, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // Chords of 0.1 degree on radii up to 60 lose less than 2e-4 of the area;
  // rounding to 1e-6 adds far less.
  const double tolerance = 2e-4 * (area_a + area_b) + 1e-6;
  EXPECT_NEAR(ClipperArea(cu, scale), au, tolerance) << shape.name;
  EXPECT_NEAR(ClipperArea(ci, scale), ai, tolerance) << shape.name;
  for (KernelList* l : {u, i, s}) ListDestroyWith(l, FreeProfileData);
  FreeProfile(a);
  FreeProfile(b);
}

INSTANTIATE_TEST_SUITE_P(ShapeTable, BooleanInvariants, ::testing::Range(0, 6), [](const auto& info) {
  return std::string(kShapeNames[info.param]);
});


// Boundaries lying on top of each other, wholly or in part: the same loop,
// the same loop drawn from another vertex or with its sides cut in pieces,
// an island filled by a profile equal to it, and shared sides of unequal
// squares. Each row gives the expected counts and areas of a ∪ b, a − b and
// a ∩ b; Clipper on the same polygons agrees.
struct CoincidentRow {
  const char* name;
  std::vector<std::vector<Point2>> a, b;  // outer first, islands after
  int unite_count;
  double unite_area;
  int subtract_count;
  double subtract_area;
  int intersect_count;
  double intersect_area;
};

std::vector<CoincidentRow> CoincidentRows() {
  const auto sq = Rect(0, 0, 10, 10);
  const std::vector<Point2> sq_from_third{{10, 10}, {0, 10}, {0, 0}, {10, 0}};
  const std::vector<Point2> sq_cut{{0, 0}, {3, 0}, {10, 0}, {10, 4}, {10, 10}, {5, 10}, {0, 10}, {0, 7}};
  const auto hole = Rect(2, 2, 8, 8, false);
  const auto plug = Rect(2, 2, 8, 8);
  const auto u = test::UShape();
  return {
      {"SameSquare", {sq}, {sq}, 1, 100, 0, 0, 1, 100},
      {"SameSquareOtherStart", {sq}, {sq_from_third}, 1, 100, 0, 0, 1, 100},
      {"SameSquareSidesCut", {sq}, {sq_cut}, 1, 100, 0, 0, 1, 100},
      {"SameUShape", {u}, {u}, 1, 700, 0, 0, 1, 700},
      {"SameSquareWithIsland", {sq, hole}, {sq, hole}, 1, 64, 0, 0, 1, 64},
      {"IslandFilled", {sq, hole}, {plug}, 1, 100, 1, 64, 0, 0},
      {"PlugMinusFrame", {plug}, {sq, hole}, 1, 100, 1, 36, 0, 0},
      {"LowerHalf", {sq}, {Rect(0, 0, 10, 5)}, 1, 100, 1, 50, 1, 50},
      {"InnerCorner", {sq}, {Rect(0, 0, 4, 4)}, 1, 100, 1, 84, 1, 16},
      {"MiddleStrip", {sq}, {Rect(3, 0, 7, 10)}, 1, 100, 2, 60, 1, 40},
      {"SameIslandOtherOuter", {sq, hole}, {Rect(1, 1, 9, 9), hole}, 1, 64, 1, 36, 1, 28},
  };
}

class CoincidentBooleans : public ::testing::TestWithParam<size_t> {};

TEST_P(CoincidentBooleans, CountsAreasAndClipper) {
  const CoincidentRow r = CoincidentRows()[GetParam()];
  const int32_t loops_before = LoopLiveCount();
  std::vector<KernelLoop*> la, lb;
  for (const auto& p : r.a) la.push_back(PolygonLoop(p));
  for (const auto& p : r.b) lb.push_back(PolygonLoop(p));
  KernelProfile* a = ProfileOf(la);
  KernelProfile* b = ProfileOf(lb);
  KernelList* u = UniteProfiles(a, b, nullptr);
  KernelList* s = SubtractProfile(a, b, nullptr);
  KernelList* i = IntersectProfiles(a, b, nullptr);
  ExpectCountsAndAreas(u, s, i, r);

  ClipperLib::Paths pa, pb;
  auto path = [](const std::vector<Point2>& pts) {
    ClipperLib::Path q;
    for (const Point2& v : pts) q.push_back({std::llround(v.x), std::llround(v.y)});
    return q;
  };
  for (const auto& p : r.a) pa.push_back(path(p));
  for (const auto& p : r.b) pb.push_back(path(p));
  auto clip = [&](ClipperLib::ClipType type) {
    ClipperLib::Clipper c;
    c.AddPaths(pa, ClipperLib::ptSubject, true);
    c.AddPaths(pb, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return ClipperArea(out, 1);
  };
  EXPECT_NEAR(clip(ClipperLib::ctUnion), ProfilesArea(u), 1e-9);
  EXPECT_NEAR(clip(ClipperLib::ctDifference), ProfilesArea(s), 1e-9);
  EXPECT_NEAR(clip(ClipperLib::ctIntersection), ProfilesArea(i), 1e-9);
  for (KernelList* l : {u, s, i}) {
    ExpectWellFormed(l);
    ListDestroyWith(l, FreeProfileData);
  }
  FreeProfile(a);
  FreeProfile(b);
  EXPECT_EQ(LoopLiveCount(), loops_before);
}

INSTANTIATE_TEST_SUITE_P(Rows, CoincidentBooleans, ::testing::Range(size_t{0}, CoincidentRows().size()),
                         [](const auto& info) { return std::string(CoincidentRows()[info.param].name); });


// A circle against itself drawn from another start and in four quarters,
// and against a half disc on its diameter: the arcs lie on top of each
// other wholly or in part.
TEST(CoincidentBooleans, CircleAgainstItsOwnArcs) {
  const Point2 c{5, 5};
  const double r = 10, disc = kPi * r * r;
  auto quarters = [&] {
    KernelList* edges = ListCreate();
    for (int k = 0; k < 4; ++k) ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, r, kPi / 4 + k * kPi / 2, kPi / 2, 1), 1));
    return NewLoop(nullptr, edges);
  };
  auto half = [&] {
    KernelList* edges = ListCreate();
    ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, r, 0, kPi, 1), 1));
    const Point2 p0{c.x - r, c.y}, p1{c.x + r, c.y};
    ListAppend(edges, NewEdge(nullptr, NewLineCurve(&p0, &p1), 1));
    return NewLoop(nullptr, edges);
  };
  struct Row {
    const char* name;
    KernelLoop* b;
    double unite, subtract, intersect;
  } rows[] = {{"same circle", test::CircleLoop(c, r), disc, 0, disc},
              {"four quarters", quarters(), disc, 0, disc},
              {"upper half", half(), disc, disc / 2, disc / 2}};
  for (const Row& row : rows) {
    KernelProfile* a = ProfileOf({test::CircleLoop(c, r)});
    KernelProfile* b = ProfileOf({row.b});
    KernelList* u = UniteProfiles(a, b, nullptr);
    KernelList* s = SubtractProfile(a, b, nullptr);
    KernelList* i = IntersectProfiles(a, b, nullptr);
    EXPECT_NEAR(ProfilesArea(u), row.unite, 1e-9) << row.name;
    EXPECT_NEAR(ProfilesArea(s), row.subtract, 1e-9) << row.name;
    EXPECT_NEAR(ProfilesArea(i), row.intersect, 1e-9) << row.name;
    EXPECT_EQ(ListCount(u), 1) << row.name;
    EXPECT_EQ(ListCount(s), row.subtract > 0 ? 1 : 0) << row.name;
    for (KernelList* l : {u, s, i}) {
      ExpectWellFormed(l);
      ListDestroyWith(l, FreeProfileData);
    }
    FreeProfile(a);
    FreeProfile(b);
  }
}

}  // namespace
}  // namespace kernel
