#include "kernel/loop/profile_offset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::ProfilesArea;
using test::Rect;

class ProfileOffset : public test::LiveLoopRecords {};

struct LoopOffsetRow {
  const char* name;
  test::Points points;
  double d;
  uint8_t corner_mode;
  int loops;    // result loops
  double area;  // their total signed area
};

// Area between x = 17.5 and the arcs of radius 2.5 round (20, 8) and
// (20, 12): the integral over u = 20 - x from 1.5 to 2.5 of
// 4 - 2 sqrt(6.25 - u^2).
double CircleSegmentIntegral(double u) { return 0.5 * (u * std::sqrt(6.25 - u * u) + 6.25 * std::asin(u / 2.5)); }
const double kDumbbellBump = 4 - 2 * (CircleSegmentIntegral(2.5) - CircleSegmentIntegral(1.5));

class OffsetLoopRows : public ProfileOffset, public ::testing::WithParamInterface<LoopOffsetRow> {};

TEST_P(OffsetLoopRows, CountAreaAndSense) {
  const LoopOffsetRow& row = GetParam();
  KernelLoop* source = PolygonLoop(row.points);
  KernelEdge* first = LoopFirstEdge(source);
  OffsetTable options{nullptr, row.corner_mode};
  KernelList* out = OffsetLoop(source, row.d, &options, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ListCount(out), row.loops);
  double area = 0;
  for (ListNode* n = ListFirst(out); n; n = n->next) {
    const auto* l = static_cast<const KernelLoop*>(n->data);
    EXPECT_EQ(l->closed, 1);
    EXPECT_EQ(l->parent, source);
    area += LoopSignedArea(l);
  }
  EXPECT_NEAR(area, row.area, 1e-9);
  // The source keeps its sense and its edges.
  EXPECT_EQ(LoopFirstEdge(source), first);
  EXPECT_EQ(first->direction, 1);
  ListDestroyWith(out, FreeLoopData);
  FreeLoop(source);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OffsetLoopRows,
    ::testing::Values(LoopOffsetRow{"SquareInwards", Rect(0, 0, 10, 10), -1, 0, 1, 64},
                      LoopOffsetRow{"SquareOutwardsRoundCorners", Rect(0, 0, 10, 10), 1, 0, 1, 100 + 40 + kPi},
                      LoopOffsetRow{"SquareOutwardsSharpCorners", Rect(0, 0, 10, 10), 1, 1, 1, 144},
                      LoopOffsetRow{"SquarePastHalfWidth", Rect(0, 0, 10, 10), -5.5, 0, 0, 0},
                      LoopOffsetRow{"ClockwiseSquareToItsLeft", Rect(0, 0, 10, 10, false), -1, 0, 1, -(144 - 4 + kPi)},
                      // The bar (4 wide) vanishes; each 15 x 15 square keeps a
                      // bump towards it bounded by arcs of radius 2.5 round the
                      // bar's corners.
                      LoopOffsetRow{"DumbbellSplitsInTwo", test::Dumbbell(), -2.5, 0, 2, 2 * (225 + kDumbbellBump)},
                      // Sharp inner corners; round arcs of radius 1 round the
                      // two reflex corners at the slot's bottom.
                      LoopOffsetRow{"UShapeInwards", test::UShape(), -1, 0, 1, 28 * 28 - 12 * 20 + 2 - kPi / 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileOffset, ZeroDistanceCopiesAndNothingFails) {
  KernelLoop* source = PolygonLoop(Rect(0, 0, 10, 10));
  KernelList* out = OffsetLoop(source, 1e-13, nullptr, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  auto* copy = static_cast<KernelLoop*>(ListFirstData(out));
  EXPECT_NE(copy, source);
  EXPECT_NEAR(LoopSignedArea(copy), 100, 1e-12);
  ListDestroyWith(out, FreeLoopData);
  KernelLoop* empty = NewLoop(nullptr, nullptr);
  EXPECT_EQ(OffsetLoop(empty, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(OffsetLoop(nullptr, 1, nullptr, nullptr), nullptr);
  FreeLoop(empty);
  FreeLoop(source);
}

TEST_F(ProfileOffset, OpenLoopGivesOneOpenProfilePerSide) {
  for (double d : {1.0, -1.0}) {
    KernelProfile* p = ProfileOf({PolygonLoop({{0, 0}, {10, 0}, {10, 10}}, false)});
    KernelList* out = OffsetProfile(p, d, nullptr, nullptr);
    ASSERT_GE(ListCount(out), 1) << d;
    for (ListNode* n = ListFirst(out); n; n = n->next) {
      const auto* q = static_cast<const KernelProfile*>(n->data);
      ASSERT_EQ(ListCount(q->loops), 1);
      EXPECT_EQ(static_cast<const KernelLoop*>(ListFirstData(q->loops))->closed, 0);
    }
    ListDestroyWith(out, FreeProfileData);
    FreeProfile(p);
  }
}

TEST_F(ProfileOffset, IslandGrowsAndOuterShrinks) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 60, 40)), PolygonLoop(Rect(20, 10, 40, 30, false))});
  KernelList* out = OffsetProfile(p, -1, nullptr, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* q = static_cast<const KernelProfile*>(ListFirstData(out));
  ASSERT_EQ(ListCount(q->loops), 2);
  EXPECT_EQ(LoopOrientation(static_cast<const KernelLoop*>(ListFirstData(q->loops))), 0);
  EXPECT_EQ(LoopOrientation(static_cast<const KernelLoop*>(ListLastData(q->loops))), 1);
  EXPECT_NEAR(ProfilesArea(out), 58 * 38 - (400 + 80 + kPi), 1e-9);
  ListDestroyWith(out, FreeProfileData);
  // Grown by 8 the island reaches the outer loop (shrunk by 8): one profile
  // whose outer loop goes round the merged area, so no island is left.
  out = OffsetProfile(p, -8, nullptr, nullptr);
  ASSERT_GE(ListCount(out), 1);
  for (ListNode* n = ListFirst(out); n; n = n->next) {
    const auto* r = static_cast<const KernelProfile*>(n->data);
    EXPECT_EQ(ListCount(r->loops), 1);
    EXPECT_EQ(LoopOrientation(static_cast<const KernelLoop*>(ListFirstData(r->loops))), 0);
  }
  ListDestroyWith(out, FreeProfileData);
  FreeProfile(p);
}

// Bad input ends in bounded time and leaks nothing (the fixture counts the
// records): a bow tie, a loop there and back, and a square of side 1e9.
TEST_F(ProfileOffset, BadLoopsEndAndLeakNothing) {
  const test::Points loops[] = {{{0, 0}, {10, 10}, {10, 0}, {0, 20}},
                                {{0, 0}, {10, 0}},
                                Rect(0, 0, 1e9, 1e9),
                                Rect(-1e9, -1e9, 1e9, 1e9, false)};
  for (const test::Points& pts : loops)
    for (double d : {-1.0, 1.0, 3e8}) {
      KernelLoop* source = PolygonLoop(pts);
      KernelList* out = OffsetLoop(source, d, nullptr, nullptr);
      ASSERT_NE(out, nullptr);
      ListDestroyWith(out, FreeLoopData);
      KernelProfile* p = ProfileOf({source});
      ListDestroyWith(OffsetProfile(p, d, nullptr, nullptr), FreeProfileData);
      FreeProfile(p);
    }
}

TEST_F(ProfileOffset, BuildProfilesNestsAndDropsStrayHoles) {
  KernelList* loops = ListCreate();
  ListAppend(loops, PolygonLoop(Rect(0, 0, 100, 100)));
  ListAppend(loops, PolygonLoop(Rect(10, 10, 90, 90, false)));
  ListAppend(loops, PolygonLoop(Rect(40, 40, 60, 60)));         // an area inside the hole
  ListAppend(loops, PolygonLoop(Rect(200, 0, 210, 10, false)));  // a hole in nothing
  KernelList* out = BuildProfilesFromLoops(loops, nullptr);
  EXPECT_EQ(ListCount(loops), 0);
  ASSERT_EQ(ListCount(out), 2);
  EXPECT_NEAR(ProfilesArea(out), 10000 - 6400 + 400, 1e-9);
  ListDestroyWith(out, FreeProfileData);
  ListDestroy(loops);
}

// Invariants over the shape table, for shrinking and growing, on the shapes
// as given and moved far off and mirrored: every result loop is closed and
// oriented (outer counter-clockwise, islands clockwise), and every sampled
// point of it lies at exactly the distance from the source boundary.
struct Transform {
  const char* name;
  double sx, tx, ty;  // x' = sx x + tx, y' = y + ty
  double base;        // base tolerance fit for the coordinates' size
};

class OffsetInvariants : public ProfileOffset,
                         public ::testing::WithParamInterface<std::tuple<int, double, Transform>> {};

KernelLoop* Transformed(const KernelLoop* loop, const Transform& t) {
  test::Points pts;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    pts.push_back({t.sx * s.x + t.tx, s.y + t.ty});
  }
  if (t.sx < 0) std::reverse(pts.begin(), pts.end());
  return PolygonLoop(pts);
}

TEST_P(OffsetInvariants, ClosedOrientedAtDistance) {
  const auto& [index, d, tr] = GetParam();
  const ScopedBaseTolerance tolerance(tr.base);
  std::vector<test::Shape> table = test::ShapeTable();
  const test::Shape& shape = table[static_cast<size_t>(index)];
  std::vector<KernelLoop*> loops;
  for (KernelLoop* l : shape.loops) {
    const bool polygon = static_cast<KernelEdge*>(ListFirstData(l->edges))->curve->kind == kCurveLine;
    loops.push_back(polygon ? Transformed(l, tr) : CopyLoop(l));
  }
  for (auto& s : table)
    for (KernelLoop* l : s.loops) FreeLoop(l);
  KernelProfile* p = ProfileOf(loops);
  EXPECT_NEAR(LoopListArea(p->loops), shape.area, 1e-9 * shape.area);
  KernelList* out = OffsetProfile(p, d, nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_GE(ListCount(out), 1);
  for (ListNode* n = ListFirst(out); n; n = n->next) {
    const auto* q = static_cast<const KernelProfile*>(n->data);
    bool outer = true;
    for (ListNode* m = ListFirst(q->loops); m; m = m->next, outer = false) {
      const auto* l = static_cast<const KernelLoop*>(m->data);
      EXPECT_EQ(l->closed, 1);
      EXPECT_EQ(LoopOrientation(l), outer ? 0 : 1);
      for (ListNode* e = ListFirst(l->edges); e; e = e->next) {
        const auto* edge = static_cast<const KernelEdge*>(e->data);
        for (double f : {0.0, 0.25, 0.5, 0.9}) {
          CurveParam at{edge->curve->start.t + f * (edge->curve->end.t - edge->curve->start.t), 0};
          NormaliseEdgeParam(edge, &at);
          Point2 x;
          ASSERT_TRUE(EdgePointAt(edge, &at, &x));
          double nearest = 1e300;
          for (ListNode* s = ListFirst(p->loops); s; s = s->next)
            nearest = std::min(nearest, DistanceToLoop(static_cast<const KernelLoop*>(s->data), &x));
          EXPECT_NEAR(nearest, std::fabs(d), 1e-9) << shape.name << " at " << x.x << ", " << x.y;
        }
      }
    }
  }
  ListDestroyWith(out, FreeProfileData);
  FreeProfile(p);
}

using test::kShapeNames;

// Far off, coordinates of 1e5 carry about 1.5e-11 of rounding: the base
// tolerance follows their size, as the pocket commands set it.
const Transform kTransforms[] = {
    {"AsGiven", 1, 0, 0, 1e-12}, {"MovedFarOff", 1, 1e5, -3e4, 1e-9}, {"Mirrored", -1, 7, 0, 1e-12}};

INSTANTIATE_TEST_SUITE_P(ShapeTable, OffsetInvariants,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(-1.5, 0.75),
                                            ::testing::ValuesIn(kTransforms)),
                         [](const auto& info) {
                           return std::string(kShapeNames[std::get<0>(info.param)]) +
                                  (std::get<1>(info.param) < 0 ? "_Shrink_" : "_Grow_") + std::get<2>(info.param).name;
                         });

// An outer loop shrunk onto an island that lies under it leaves nothing
// between them: a circle of radius r round a circular island of radius 13,
// shrunk by r - 13, and the same with squares. (The coincident circles used
// to come back as a solid disc of radius 13: the island's crossing marks at
// the joint of its two arcs outlived their partners and hid its stretch.)
TEST_F(ProfileOffset, OuterShrunkOntoAnIslandLeavesNothing) {
  for (const double r : {13.8, 13.5, 14.0, 20.0}) {
    SCOPED_TRACE(r);
    KernelLoop* island = test::CircleLoop({0, 0}, 13);
    ReversePathChain(island);
    KernelProfile* p = ProfileOf({test::CircleLoop({0, 0}, r), island});
    KernelList* out = OffsetProfileOuter(p, -(r - 13), nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ListCount(out), 0);
    EXPECT_NEAR(ProfilesArea(out), 0, 1e-9);
    ListDestroyWith(out, FreeProfileData);
    // Short of the island a ring of the expected area is left.
    out = OffsetProfileOuter(p, -(r - 13.5), nullptr, nullptr);
    ASSERT_EQ(ListCount(out), 1);
    EXPECT_NEAR(ProfilesArea(out), kPi * (13.5 * 13.5 - 169), 1e-6);
    ListDestroyWith(out, FreeProfileData);
    FreeProfile(p);
  }
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10)), PolygonLoop(Rect(1, 1, 9, 9, false))});
  KernelList* out = OffsetProfileOuter(p, -1, nullptr, nullptr);
  EXPECT_EQ(ListCount(out), 0);
  ListDestroyWith(out, FreeProfileData);
  FreeProfile(p);
}

}  // namespace
}  // namespace kernel
