#include "kernel/loop/profile_boolean_chains.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::ProfilesArea;
using test::Rect;

class BooleanChains : public test::LiveLoopRecords {};

KernelProfile* Square(double x0, double y0, double x1, double y1) {
  return ProfileOf({PolygonLoop(Rect(x0, y0, x1, y1))});
}

// A list of rectangle profiles.
KernelList* Squares(const std::vector<std::vector<double>>& boxes) {
  KernelList* l = ListCreate();
  for (const auto& b : boxes) ListAppend(l, Square(b[0], b[1], b[2], b[3]));
  return l;
}

TEST_F(BooleanChains, SubtractionsOfUnionsAndWrappedLoops) {
  KernelProfile* p = Square(0, 0, 10, 10);
  KernelList* holes = Squares({{2, 2, 6, 6}, {4, 4, 8, 8}});
  // 100 minus the union of two overlapping 4 x 4 squares (16 + 16 - 4).
  KernelList* out = SubtractUnitedProfiles(p, holes, nullptr);
  EXPECT_NEAR(ProfilesArea(out), 72, 1e-9);
  EXPECT_EQ(ListCount(holes), 2);
  EXPECT_NEAR(ProfilesArea(holes), 32, 1e-12);
  ListDestroyWith(out, FreeProfileData);

  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  KernelList* corner = Squares({{5, 5, 15, 15}});
  out = SubtractProfilesFromLoop(loop, corner, nullptr);
  EXPECT_NEAR(ProfilesArea(out), 75, 1e-9);
  EXPECT_EQ(loop->owner, nullptr);
  EXPECT_NEAR(LoopSignedArea(loop), 100, 1e-12);
  ListDestroyWith(out, FreeProfileData);

  KernelList* loops = ListCreate();
  ListAppend(loops, PolygonLoop(Rect(0, 0, 5, 10)));
  ListAppend(loops, PolygonLoop(Rect(5, 8, 10, 12)));
  out = SubtractLoopsFromLoop(loop, loops, nullptr);
  EXPECT_NEAR(ProfilesArea(out), 50 - 10, 1e-9);
  EXPECT_EQ(static_cast<KernelLoop*>(ListFirstData(loops))->owner, nullptr);
  ListDestroyWith(out, FreeProfileData);

  ListDestroyWith(loops, FreeLoopData);
  FreeLoop(loop);
  ListDestroyWith(corner, FreeProfileData);
  ListDestroyWith(holes, FreeProfileData);
  FreeProfile(p);
}

TEST_F(BooleanChains, UnionWithAListKeepsApartWhatDoesNotTouch) {
  KernelProfile* p = Square(0, 0, 10, 10);
  KernelList* others = Squares({{5, 0, 15, 10}, {20, 0, 30, 10}});
  KernelList* out = UniteProfileWith(p, others, nullptr);
  EXPECT_EQ(ListCount(out), 2);
  EXPECT_NEAR(ProfilesArea(out), 150 + 100, 1e-9);
  ListDestroyWith(out, FreeProfileData);
  ListDestroyWith(others, FreeProfileData);
  FreeProfile(p);
}

TEST_F(BooleanChains, CommonAreaOfAList) {
  struct Row {
    const char* name;
    std::vector<std::vector<double>> boxes;
    int count;
    double area;
  };
  const Row rows[] = {
      {"three overlapping", {{0, 0, 10, 10}, {5, 0, 15, 10}, {0, 5, 20, 20}}, 1, 25},
      {"one apart", {{0, 0, 10, 10}, {5, 0, 15, 10}, {40, 40, 50, 50}, {0, 0, 10, 10}}, 0, 0},
      {"one profile", {{0, 0, 10, 10}}, 1, 100},
      {"empty list", {}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelList* list = Squares(r.boxes);
    KernelList* out = IntersectAllProfiles(list, nullptr);
    EXPECT_EQ(ListCount(out), r.count);
    EXPECT_NEAR(ProfilesArea(out), r.area, 1e-9);
    ListDestroyWith(out, FreeProfileData);
    ListDestroyWith(list, FreeProfileData);
  }
}

TEST_F(BooleanChains, IntersectInPlaceReplacesTheList) {
  KernelProfile* p = Square(0, 0, 10, 10);
  KernelList* list = Squares({{5, 5, 15, 15}, {20, 20, 30, 30}});
  EXPECT_EQ(IntersectProfileWithEachInPlace(p, list), list);
  ASSERT_EQ(ListCount(list), 1);
  EXPECT_NEAR(ProfilesArea(list), 25, 1e-9);
  ListDestroyWith(list, FreeProfileData);
  FreeProfile(p);
}

TEST_F(BooleanChains, BandsAlongEdges) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 4));
  // Each band is the side times the distance, outer loop counter-clockwise.
  KernelProfile* band = BandAroundEdge(LoopFirstEdge(loop), 2);
  ASSERT_NE(band, nullptr);
  ASSERT_EQ(ListCount(band->loops), 1);
  const auto* outer = static_cast<const KernelLoop*>(ListFirstData(band->loops));
  EXPECT_EQ(outer->closed, 1);
  EXPECT_NEAR(LoopSignedArea(outer), 20, 1e-9);
  EXPECT_LE(outer->box.ymin, -2 + 1e-9);  // to the right of the bottom side
  FreeProfile(band);
  KernelList* bands = BandsAroundLoop(loop, 2);
  EXPECT_EQ(ListCount(bands), 4);
  EXPECT_NEAR(ProfilesArea(bands), 2 * (10 + 4 + 10 + 4), 1e-9);
  ListDestroyWith(bands, FreeProfileData);
  KernelList* out = ListCreate();
  EXPECT_EQ(UniteLoopBands(loop, 2, out), out);
  EXPECT_EQ(ListCount(out), 0);
  ListDestroy(out);
  FreeLoop(loop);
}

// A copy of the loops moved by v, as a profile.
KernelProfile* MovedCopy(const std::vector<KernelLoop*>& loops, Point2 v) {
  std::vector<KernelLoop*> moved;
  for (const KernelLoop* l : loops) {
    KernelLoop* c = CopyLoop(l);
    for (ListNode* n = ListFirst(c->edges); n; n = n->next) TranslateCurve(static_cast<KernelEdge*>(n->data)->curve, &v);
    UpdateLoopBox(c);
    moved.push_back(c);
  }
  return ProfileOf(moved);
}

ClipperLib::Paths Polygons(const KernelProfile* p, double scale) {
  ClipperLib::Paths out;
  for (ListNode* n = ListFirst(p->loops); n; n = n->next)
    out.push_back(test::Polygonised(static_cast<const KernelLoop*>(n->data), scale));
  return out;
}

using test::ClipperArea;

class ChainOracle : public ::testing::TestWithParam<int> {};

// Each shape minus the union of two moved copies of itself, and the area
// common to all three, against Clipper on the polygonised shapes.
TEST_P(ChainOracle, DifferenceOfAUnionAndCommonAreaAgreeWithClipper) {
  std::vector<test::Shape> table = test::ShapeTable();
  const test::Shape& shape = table[static_cast<size_t>(GetParam())];
  KernelProfile* b = MovedCopy(shape.loops, {3.3, 2.1});
  KernelProfile* c = MovedCopy(shape.loops, {-2.7, 1.3});
  KernelProfile* a = ProfileOf(shape.loops);
  for (auto& t : table)
    if (&t != &shape)
      for (KernelLoop* l : t.loops) FreeLoop(l);
  KernelList* list = ListCreate();
  ListAppend(list, b);
  ListAppend(list, c);
  KernelList* diff = SubtractUnitedProfiles(a, list, nullptr);
  KernelList* all = ListCreate();
  ListAppend(all, a);
  ListAppend(all, b);
  ListAppend(all, c);
  KernelList* common = IntersectAllProfiles(all, nullptr);
  const double scale = 1e6;
  ClipperLib::Clipper u;
  u.AddPaths(Polygons(b, scale), ClipperLib::ptSubject, true);
  u.AddPaths(Polygons(c, scale), ClipperLib::ptClip, true);
  ClipperLib::Paths bc, d, ab, abc;
  u.Execute(ClipperLib::ctUnion, bc, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper s;
  s.AddPaths(Polygons(a, scale), ClipperLib::ptSubject, true);
  s.AddPaths(bc, ClipperLib::ptClip, true);
  s.Execute(ClipperLib::ctDifference, d, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper i1;
  i1.AddPaths(Polygons(a, scale), ClipperLib::ptSubject, true);
  i1.AddPaths(Polygons(b, scale), ClipperLib::ptClip, true);
  i1.Execute(ClipperLib::ctIntersection, ab, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper i2;
  i2.AddPaths(ab, ClipperLib::ptSubject, true);
  i2.AddPaths(Polygons(c, scale), ClipperLib::ptClip, true);
  i2.Execute(ClipperLib::ctIntersection, abc, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // Chords of 0.1 degree lose less than 2e-4 of the area (as for the
  // booleans of two profiles).
  const double tolerance = 2e-4 * 3 * shape.area + 1e-6;
  EXPECT_NEAR(ProfilesArea(diff), ClipperArea(d, scale), tolerance) << shape.name;
  EXPECT_NEAR(ProfilesArea(common), ClipperArea(abc, scale), tolerance) << shape.name;
  EXPECT_GT(ProfilesArea(common), 0) << shape.name;
  ListDestroyWith(diff, FreeProfileData);
  ListDestroyWith(common, FreeProfileData);
  ListDestroy(list);
  ListDestroyWith(all, FreeProfileData);
}

INSTANTIATE_TEST_SUITE_P(ShapeTable, ChainOracle, ::testing::Range(0, 6));

}  // namespace
}  // namespace kernel
