#include "kernel/pocket/pocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/loop/offset_options.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/pocket/pocket_checks.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/zigzag_pocket.h"

namespace kernel {
namespace {

using test::Commands;
using test::DistanceToProfile;
using test::Pts;

using test::PolygonLoop;
using test::Rect;

using test::ProfileOf;

// ---- tool path ----

TEST(ToolPath, PositionsAndEnding) {
  const Point2 a{1, 2}, b{5, 6};
  ToolPath* path = NewToolPath();
  AddPointCommand(path, 0, kPathRetract, &a, nullptr);
  Point2 p;
  EXPECT_EQ(ToolPathLastPoint(path, &p), 0) << "a retract alone gives no position";
  AddPointCommand(path, 0, kPathRapid, &a, nullptr);
  ASSERT_EQ(ToolPathLastPoint(path, &p), 1) << "a rapid with only its first point ends there";
  EXPECT_EQ(p.x, 1);
  FinishToolPath(path);
  EXPECT_EQ(ToolPathCommandCount(path), 2) << "ends in a rapid: nothing added";
  AddPointCommand(path, 0, kPathLink, &a, &b);
  AddPointCommand(path, 0, kPathRetract, &b, nullptr);
  FinishToolPath(path);
  std::vector<PathCommand*> c = Commands(path);
  ASSERT_EQ(c.size(), 5u) << "ends in a retract: only the final rapid";
  EXPECT_EQ(c[4]->kind, kPathRapid);
  EXPECT_EQ(Pts(c[4])->second_given, 0);
  EXPECT_EQ(Pts(c[4])->first.x, 5);
  FreeToolPath(path);
}

TEST(ToolPath, ChainPassesAndReversal) {
  ToolPath* path = NewToolPath();
  ASSERT_EQ(AppendChainPass(PolygonLoop(Rect(0, 0, 4, 4)), nullptr, nullptr, nullptr, path), 1);
  std::vector<PathCommand*> c = Commands(path);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]->kind, kPathRapid);
  EXPECT_EQ(Pts(c[0])->first_given, 0);
  EXPECT_EQ(c[1]->kind, kPathPlunge);
  EXPECT_EQ(c[2]->kind, kPathCut);
  // A chain starting within the coarse tolerance of the tool: only the chain.
  const double tc = CoarseTolerance();
  ASSERT_EQ(AppendChainPass(PolygonLoop(Rect(tc / 2, 0, 2, 2)), nullptr, nullptr, nullptr, path), 1);
  EXPECT_EQ(ToolPathCommandCount(path), 4);
  // Elsewhere: retract, rapid, plunge, chain.
  ASSERT_EQ(AppendChainPass(PolygonLoop(Rect(9, 9, 10, 10)), nullptr, nullptr, nullptr, path), 1);
  EXPECT_EQ(ToolPathCommandCount(path), 8);
  AddPointCommand(path, 0, kPathReplunge, nullptr, nullptr);
  std::vector<uint8_t> kinds;
  for (PathCommand* k : Commands(path)) kinds.push_back(k->kind);
  ReverseToolPath(path);
  EXPECT_EQ(Commands(path).front()->kind, kPathRetract) << "a plunge reversed is a retract";
  ReverseToolPath(path);
  std::vector<uint8_t> back;
  for (PathCommand* k : Commands(path)) back.push_back(k->kind);
  kinds.back() = kPathPlunge;  // a re-entry plunge comes back as a plunge
  EXPECT_EQ(back, kinds);
  Point2 s;
  ASSERT_TRUE(CommandStartPoint(Commands(path)[2], &s));
  EXPECT_EQ(s.x, 0);
  FreeToolPath(path);
}

// ---- parameters ----

TEST(PocketParams, SettersFromNullAndFlags) {
  PocketParams* d = NewPocketParams();
  PocketParams* p = SetPocketStep(nullptr, 2.5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->step, 2.5);
  EXPECT_EQ(p->tool_radius, d->tool_radius);
  EXPECT_EQ(p->option_bits, d->option_bits);
  AddPocketOptionBits(p, 6);
  EXPECT_EQ(GetPocketOptionBits(p), 7u);
  SetPocketUseRadius(p, 0);
  EXPECT_EQ(GetPocketOptionBits(p), 0u) << "the whole word is cleared";
  AddPocketOptionBits(p, 4);
  EXPECT_EQ(GetPocketUseRadius(p), 0);
  EXPECT_EQ(GetPocketSecondFlag(d), 1);
  EXPECT_EQ(GetPocketSecondFlag(SetPocketSecondFlag(p, 0)), 0);
  const Point2 q{3, 4};
  SetPocketStartPoint(p, &q);
  ClearPocketStartPoint(p);
  Point2 out{0, 0};
  EXPECT_EQ(GetPocketStartPoint(p, &out), 0);
  EXPECT_EQ(out.x, 3);
  FreePocketParams(p);
  FreePocketParams(d);
}

// The defaults of every field, the tolerance taken from the join factor
// and the coarse tolerance when the record is made.
TEST(PocketParams, DefaultsOfEveryField) {
  ScopedBaseTolerance tol(1e-6);
  PocketParams* p = NewPocketParams();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPocketLeadOption(p), 0);
  for (char c : {'A', 'B', 'C', 'D', 'E', 'M', 'N', 'P'}) EXPECT_EQ(GetPocketDistance(p, c), 0) << c;
  const std::pair<char, int> bytes[] = {{'F', 0}, {'G', 1}, {'H', 0}, {'L', 0}, {'O', 0}};
  for (const auto& [c, v] : bytes) EXPECT_EQ(GetPocketOptionByte(p, c), v) << c;
  EXPECT_EQ(GetPocketOptionI(p), 1);
  EXPECT_EQ(p->option_q, 0);
  EXPECT_EQ(p->point_j_mode, 1);
  EXPECT_EQ(GetPocketPointJ(p, nullptr), 0);
  EXPECT_EQ(GetPocketPointK(p, nullptr), 0);
  EXPECT_EQ(GetPocketOverrides(p), nullptr);
  EXPECT_EQ(GetPocketCurves(p), nullptr);
  EXPECT_EQ(GetPocketEntryMode(p), 0);
  EXPECT_EQ(GetPocketSecondFlag(p), 1);
  EXPECT_EQ(GetPocketOptionBits(p), 1u);
  EXPECT_DOUBLE_EQ(GetPocketTolerance(p), GetJoinFactor() * CoarseTolerance());
  FreePocketParams(p);
  EXPECT_EQ(GetPocketDistance(nullptr, 'A'), 0);
  EXPECT_EQ(GetPocketTolerance(nullptr), 0);
}

// The fields no pass reads, each through its setter (chained from null)
// and its getter; the record's curves and overrides are its own.
TEST(PocketParams, TheOtherFieldsTheirPointsAndLists) {
  const int32_t curves_before = CurvePoolLiveCount();
  PocketParams* p = SetPocketDistance(SetPocketLeadOption(nullptr, 7), 'C', 2.5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPocketLeadOption(p), 7);
  EXPECT_EQ(GetPocketDistance(p, 'C'), 2.5);
  EXPECT_EQ(GetPocketDistance(p, 'B'), 0);
  SetPocketDistance(p, 'Z', 9);  // no such field: nothing changes
  for (char c : {'A', 'B', 'D', 'E', 'M', 'N', 'P'}) EXPECT_EQ(GetPocketDistance(p, c), 0) << c;
  SetPocketOptionByte(p, 'H', 4);
  SetPocketOptionO(p, 5);
  SetPocketOptionI(p, -3);
  SetPocketOptionQ(p, 11);
  EXPECT_EQ(GetPocketOptionByte(p, 'H'), 4);
  EXPECT_EQ(GetPocketOptionByte(p, 'O'), 5);
  EXPECT_EQ(GetPocketOptionI(p), -3);
  EXPECT_EQ(p->option_q, 11);
  // Point J sets its mode to 3; the mode has its own setter.
  const Point2 j{1, 2}, k{3, 4};
  SetPocketPointJ(p, &j);
  Point2 out{0, 0};
  EXPECT_EQ(GetPocketPointJ(p, &out), 1);
  EXPECT_EQ(out.x, 1);
  SetPocketPointJMode(p, 2);
  EXPECT_EQ(GetPocketPointJ(p, &out), 0);
  SetPocketPointK(p, &k);
  EXPECT_EQ(GetPocketPointK(p, &out), 1);
  EXPECT_EQ(out.y, 4);
  // Overrides: added to a list made on the way; another list's entries
  // moved to its end, that list left empty.
  EXPECT_NE(AddPocketOverride(p, nullptr, &j, 0.5), nullptr);
  KernelList* more = ListCreate();
  AddOffsetOverride(nullptr, &k, 0.7, more);
  EXPECT_EQ(MovePocketOverrides(p, more), p);
  EXPECT_EQ(ListCount(more), 0);
  ASSERT_EQ(ListCount(GetPocketOverrides(p)), 2);
  EXPECT_EQ(static_cast<DistanceEntry*>(ListNodeData(ListLast(GetPocketOverrides(p))))->distance, 0.7);
  ListDestroy(more);
  EXPECT_EQ(AddPocketOverride(nullptr, nullptr, &j, 1), nullptr);
  EXPECT_EQ(MovePocketOverrides(nullptr, nullptr), nullptr);
  // Curves are copied in, and freed with the record.
  const Point2 a{0, 0}, b{5, 0};
  KernelCurve* line = NewLineCurve(&a, &b);
  KernelList* two = ListCreate();
  ListAppend(two, NewLineCurve(&b, &a));
  ListAppend(two, NewLineCurve(&a, &k));
  AddPocketCurves(AddPocketCurve(p, line), two);
  ASSERT_EQ(ListCount(GetPocketCurves(p)), 3);
  EXPECT_NE(ListFirstData(GetPocketCurves(p)), line);
  FreeCurve(line);
  ListDestroyWith(two, FreeCurveData);
  EXPECT_EQ(CurvePoolLiveCount(), curves_before + 3);
  SetPocketTolerance(p, 0.25);
  EXPECT_EQ(GetPocketTolerance(p), 0.25);
  FreePocketParams(p);
  EXPECT_EQ(CurvePoolLiveCount(), curves_before);
}

// ---- ring tree ----

int RingCount(const RingRegion* r) { return ListCount(r->rings); }

TEST(RingTree, LongRectangleRingsStepInward) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 40, 6))});
  RingRegion* root = NewRegionForProfile(p, 1, 100);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ListFirst(root->children), nullptr);
  ASSERT_EQ(RingCount(root), 3) << "rings 0, 1, 2 inside; the one at 3 has no area";
  int k = 0;
  for (ListNode* n = ListFirst(root->rings); n; n = ListNext(n), ++k) {
    auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
    EXPECT_NEAR(ring->box.ymin, k, 1e-9);
    EXPECT_NEAR(ring->box.xmax, 40 - k, 1e-9);
    EXPECT_EQ(ring->owner, root);
    if (k > 0) {
      EXPECT_EQ(ring->parent, ListNodeData(ListPrev(n))) << "source is the ring before";
    }
  }
  FreeRingRegion(root);
  FreeProfile(p);
}

TEST(RingTree, NarrowProfileKeepsItsIslandAsSecondRing) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10)), PolygonLoop(Rect(4, 4, 6, 6, false))});
  RingRegion* root = NewRegionForProfile(p, 20, 100);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(RingCount(root), 2);
  EXPECT_EQ(LoopOrientation(InnermostRing(root)), 1) << "the island ring keeps its sense";
  FreeRingRegion(root);
  FreeProfile(p);
}

TEST(RingTree, DumbbellSplitsAndUnreachedIslandsBecomeRegions) {
  KernelProfile* d = ProfileOf({PolygonLoop(test::Dumbbell())});
  RingRegion* root = NewRegionForProfile(d, 1.5, 100);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(ListCount(root->children), 2);
  for (ListNode* n = ListFirst(root->children); n; n = ListNext(n)) {
    auto* child = static_cast<RingRegion*>(ListNodeData(n));
    EXPECT_EQ(child->parent, root);
    EXPECT_EQ(static_cast<KernelLoop*>(ListFirstData(child->rings))->parent, InnermostRing(root));
  }
  SetRingFlags(root, kRingLinked);
  SetRingFlags(root, 0);
  for (ListNode* n = ListFirst(root->children); n; n = ListNext(n))
    for (ListNode* m = ListFirst(static_cast<RingRegion*>(ListNodeData(n))->rings); m; m = ListNext(m))
      EXPECT_EQ(static_cast<KernelLoop*>(ListNodeData(m))->flags, 0u);
  FreeRingRegion(root);
  FreeProfile(d);
  KernelProfile* two = ProfileOf({PolygonLoop(Rect(0, 0, 10, 4)), PolygonLoop(Rect(1, 1.5, 2, 2.5, false)),
                                  PolygonLoop(Rect(8, 1.5, 9, 2.5, false))});
  root = NewRegionForProfile(two, 3, 100);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(RingCount(root), 1);
  ASSERT_EQ(ListCount(root->children), 2) << "each unreached island is a region of its own";
  EXPECT_EQ(RingCount(static_cast<RingRegion*>(ListFirstData(root->children))), 1);
  FreeRingRegion(root);
  FreeProfile(two);
}

TEST(RingTree, StartPointSplitsTheRegion) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 20, 20))});
  const Point2 start{2.5, 10};  // inside rings 1-3 (at 0, 1, 2), outside ring 4 (at 3)
  RingRegion* root = BuildRingTree(p, 1, &start, 0, 100);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(RingCount(root), 3);
  ASSERT_EQ(ListCount(root->children), 1);
  EXPECT_EQ(root->start_ring, InnermostRing(root));
  FreeRingRegion(root);
  const Point2 outside{-5, 0};
  root = BuildRingTree(p, 1, &outside, 0, 100);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->start_ring, nullptr);
  EXPECT_EQ(ListFirst(root->children), nullptr);
  FreeRingRegion(root);
  FreeProfile(p);
}

// ---- contour-parallel pocket ----

void* NthData(const KernelList* list, int i) {
  ListNode* n = ListFirst(list);
  while (n && i-- > 0) n = ListNext(n);
  return ListNodeData(n);
}

// The sharpest turn over a list of loops widens the distance by
// 1 + sin(theta / 2): a square turns by a quarter, a square with one corner
// cut at 45 degrees by an eighth (at the end of its second edge, the first
// of the two), an equilateral triangle by a third; none leaves the distance.
TEST(ContourPocket, CornerAllowanceTable) {
  const test::Points cut_corner{{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 10}};
  const double h = std::sqrt(3.0) * 5;
  struct Case {
    const char* name;
    std::vector<test::Points> loops;
    double factor;
    int edge_loop, edge_index;  // the out edge, -1 for none
  } cases[] = {
      {"none", {}, 1, -1, -1},
      {"square", {Rect(0, 0, 10, 10)}, 1 + std::sin(kPi / 4), 0, 0},
      {"clockwise square", {Rect(0, 0, 10, 10, false)}, 1 + std::sin(3 * kPi / 4), 0, 0},
      {"triangle then square", {{{0, 0}, {10, 0}, {5, h}}, Rect(20, 0, 30, 10)}, 1 + std::sin(kPi / 4), 1, 0},
      {"square then cut corner", {Rect(20, 0, 30, 10), cut_corner}, 1 + std::sin(kPi / 8), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelList* loops = ListCreate();
    for (const test::Points& p : c.loops) ListAppend(loops, PolygonLoop(p));
    KernelEdge dummy{};
    KernelEdge* edge = &dummy;  // must be overwritten
    EXPECT_NEAR(CornerAllowance(loops, 2.5, &edge), 2.5 * c.factor, 1e-12);
    if (c.edge_loop < 0) {
      EXPECT_EQ(edge, nullptr);
    } else {
      auto* loop = static_cast<KernelLoop*>(NthData(loops, c.edge_loop));
      EXPECT_EQ(edge, NthData(loop->edges, c.edge_index));
    }
    ListDestroyWith(loops, FreeLoopData);
  }
}

struct PocketRow {
  const char* name;
  double r, s;
  uint8_t entry;
};

class ContourPocketShapes : public ::testing::TestWithParam<PocketRow> {};

TEST_P(ContourPocketShapes, ClearsWithoutGougeOrRibs) {
  const PocketRow row = GetParam();
  ScopedBaseTolerance tol(1e-9);
  for (test::Shape& shape : test::ShapeTable()) {
    if (shape.name == "wavy1200") {
      for (KernelLoop* l : shape.loops) FreeLoop(l);
      continue;
    }
    SCOPED_TRACE(shape.name);
    KernelProfile* drawn = ProfileOf(shape.loops);
    KernelList* centres = OffsetProfile(drawn, -row.r, nullptr, nullptr);
    ASSERT_NE(centres, nullptr);
    PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, row.r), row.s);
    SetPocketEntryMode(params, row.entry);
    ToolPath* path = NewToolPath();
    ASSERT_EQ(ContourParallelPocket(centres, params, path), 1);
    test::ExpectPocketCleared(drawn, path, row.r, row.s);
    FreeToolPath(path);
    FreePocketParams(params);
    ListDestroyWith(centres, FreeProfileData);
    FreeProfile(drawn);
  }
}

// A wavy wall with three round islands near it, tool radius 5, step-over
// 6: a ring that starts just past where the ring before it bent round an
// island's clearance. The point one step-over beside that start lies within
// the island; the ring is entered at its start instead, and every plunge
// and feed link keeps the tool radius from the wall and the islands.
TEST(ContourPocket, ARingIsNotEnteredFromWithinAnIsland) {
  ScopedBaseTolerance tol(1e-5);
  test::Points wall;
  for (int i = 0; i < 60; ++i) {
    const double a = 2 * kPi * i / 60, r = 100 + 3 * std::sin(7 * a);
    wall.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<KernelLoop*> loops{PolygonLoop(wall)};
  for (int i : {-1, 0, 1}) {
    KernelLoop* island = test::CircleLoop({55 * std::cos(2 * kPi * i / 10), 55 * std::sin(2 * kPi * i / 10)}, 8);
    SetLoopOrientation(island, false);
    loops.push_back(island);
  }
  KernelProfile* drawn = ProfileOf(loops);
  const double r = 5, s = 6;
  KernelList* centres = OffsetProfile(drawn, -r, nullptr, nullptr);
  ASSERT_NE(centres, nullptr);
  const Point2 start{0, 0};
  PocketParams* params = SetPocketStartPoint(SetPocketStep(SetPocketToolRadius(nullptr, r), s), &start);
  ToolPath* path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(centres, params, path), 1);
  const test::PathCheck c = test::Walk(path, s / 4);
  double nearest = 1e300;
  for (const Point2& q : c.starts) nearest = std::min(nearest, DistanceToProfile(drawn, q));
  for (const Point2& q : c.links) nearest = std::min(nearest, DistanceToProfile(drawn, q));
  EXPECT_GE(nearest, r - 1e-6) << "a plunge or a link comes nearer than the tool radius to the wall or an island";
  // Elsewhere a ring is still entered from one step-over beside its start:
  // a re-entry plunge and a feed link of the step-over into the start.
  const std::vector<PathCommand*> cmds = Commands(path);
  int beside = 0, atStart = 0;
  for (size_t i = 0; i + 1 < cmds.size(); ++i) {
    if (cmds[i]->kind != kPathReplunge) continue;
    if (cmds[i + 1]->kind == kPathLink) {
      const Point2 a = Pts(cmds[i + 1])->first, b = Pts(cmds[i + 1])->second;
      beside += std::fabs(Point2Distance(&a, &b) - s) < 1e-6;
    } else {
      ++atStart;
    }
  }
  EXPECT_GT(beside, 0);
  EXPECT_GT(atStart, 0) << "the ring beside the island is entered at its start";
  FreeToolPath(path);
  FreePocketParams(params);
  ListDestroyWith(centres, FreeProfileData);
  FreeProfile(drawn);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContourPocketShapes,
                         ::testing::Values(PocketRow{"half_radius_step_from_inside", 1, 0.5, 1},
                                           PocketRow{"wide_step_from_outside", 1, 1.6, 0},
                                           PocketRow{"small_tool", 0.3, 0.25, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContourPocket, EntryAndProfiles) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10))});
  KernelList* one = ListCreate();
  ListAppend(one, p);
  // Entry option 0: plunge at the outer ring's start, rings from outside in.
  PocketParams* params = SetPocketStep(nullptr, 1);
  ToolPath* path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(one, params, path), 1);
  Point2 first = Pts(Commands(path)[0])->first;
  EXPECT_NEAR(DistanceToLoop(static_cast<KernelLoop*>(ListFirstData(p->loops)), &first), 0, 1e-9);
  FreeToolPath(path);
  // Entry option 1: plunge on the innermost ring (4 inside).
  SetPocketEntryMode(params, 1);
  path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(one, params, path), 1);
  first = Pts(Commands(path)[0])->first;
  EXPECT_NEAR(std::min({first.x, first.y, 10 - first.x, 10 - first.y}), 4, 1e-9);
  FreeToolPath(path);
  // A start point inside: the path begins exactly there.
  const Point2 start{3.2, 4.7};
  SetPocketStartPoint(params, &start);
  path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(one, params, path), 1);
  first = Pts(Commands(path)[0])->first;
  EXPECT_EQ(first.x, 3.2);
  EXPECT_EQ(first.y, 4.7);
  EXPECT_EQ(params->start_given, 1);
  FreeToolPath(path);
  // Outside every profile: dropped, entry mode set, written back.
  const Point2 away{50, 50};
  SetPocketStartPoint(params, &away);
  SetPocketEntryMode(params, 0);
  path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(one, params, path), 1);
  EXPECT_EQ(params->start_given, 0);
  EXPECT_EQ(params->entry_mode, 1);
  FreeToolPath(path);
  // Two profiles: retract, rapid and plunge between them.
  ListAppend(one, ProfileOf({PolygonLoop(Rect(20, 0, 26, 6))}));
  path = NewToolPath();
  ASSERT_EQ(ContourParallelPocket(one, params, path), 1);
  std::vector<PathCommand*> c = Commands(path);
  bool jump = false;
  for (size_t i = 0; i + 2 < c.size(); ++i)
    if (c[i]->kind == kPathRetract && c[i + 1]->kind == kPathRapid && c[i + 2]->kind == kPathPlunge &&
        Pts(c[i + 2])->first.x >= 20)
      jump = true;
  EXPECT_TRUE(jump);
  FreeToolPath(path);
  FreePocketParams(params);
  ListDestroyWith(one, FreeProfileData);
}

// Both pocket passes refuse bad profiles and steps with their codes, add
// nothing to the path, end on a self-crossing profile and leak nothing.
TEST(Pockets, BadInputGivesCodesAndEnds) {
  using Pass = int (*)(KernelList*, PocketParams*, ToolPath*);
  const std::pair<const char*, Pass> passes[] = {
      {"contour_parallel", [](KernelList* l, PocketParams* p, ToolPath* t) { return ContourParallelPocket(l, p, t); }},
      {"zigzag", [](KernelList* l, PocketParams* p, ToolPath* t) { return ZigzagPocket(l, p, t); }}};
  for (const auto& [pass_name, pass] : passes) {
    SCOPED_TRACE(pass_name);
    PocketParams* params = SetPocketStep(nullptr, 1);
    ToolPath* path = NewToolPath();
    EXPECT_EQ(pass(nullptr, params, path), kPocketNoProfiles);
    KernelList* empty = ListCreate();
    EXPECT_EQ(pass(empty, params, path), kPocketNoProfiles);
    ListDestroy(empty);
    struct Bad {
      const char* name;
      KernelLoop* loop;
      double step;
    };
    const int edges = EdgeLiveCount();
    std::vector<Bad> rows = {
        {"open", PolygonLoop(Rect(0, 0, 10, 10), false), 1},
        {"zero_area", PolygonLoop({{0, 0}, {10, 0}, {20, 0}}), 1},
        {"bow_tie", PolygonLoop({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 1},
        {"far_1e9", PolygonLoop(Rect(-1e9, -1e9, 1e9, 1e9)), 1},
        {"zero_step", PolygonLoop(Rect(0, 0, 10, 10)), 0},
        {"nan_step", PolygonLoop(Rect(0, 0, 10, 10)), std::nan("")},
    };
    for (Bad& b : rows) {
      SCOPED_TRACE(b.name);
      KernelList* l = ListCreate();
      ListAppend(l, ProfileOf({b.loop}));
      SetPocketStep(params, b.step);
      EXPECT_EQ(pass(l, params, path), kPocketNoPasses);
      EXPECT_EQ(ToolPathCommandCount(path), 0);
      ListDestroyWith(l, FreeProfileData);
    }
    // A lopsided bow tie has area left: it must still end.
    KernelList* l = ListCreate();
    ListAppend(l, ProfileOf({PolygonLoop({{0, 0}, {10, 10}, {10, 0}, {0, 4}})}));
    SetPocketStep(params, 0.5);
    const int r = pass(l, params, path);
    EXPECT_TRUE(r == 1 || r == kPocketNoPasses) << r;
    ListDestroyWith(l, FreeProfileData);
    FreeToolPath(path);
    FreePocketParams(params);
    EXPECT_EQ(EdgeLiveCount(), edges) << "nothing leaks";
  }
}

}  // namespace
}  // namespace kernel
