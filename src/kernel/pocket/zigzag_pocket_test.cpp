#include "kernel/pocket/zigzag_pocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_sections.h"
#include "kernel/pocket/pocket_checks.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/zigzag_cells.h"

namespace kernel {
namespace {

using test::Commands;
using test::PolygonLoop;
using test::ProfileOf;
using test::Pts;
using test::Rect;

KernelEdge* EdgeAt(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

int BridgeCount(const KernelLoop* cell) {
  int k = 0;
  for (ListNode* n = ListFirst(cell->edges); n; n = n->next) k += (EdgeAt(n)->flags & kCellBridge) != 0;
  return k;
}

// ---- cells ----

TEST(ZigzagCells, RayFromTheCentreOfASquare) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10))});
  const Point2 c{5, 5};
  Point2 hit;
  KernelEdge* e = nullptr;
  CurveParam q;
  ASSERT_TRUE(ProfileRayHit(p, &c, 0, &hit, &e, &q));
  EXPECT_NEAR(hit.x, 10, 1e-12);
  EXPECT_NEAR(hit.y, 5, 1e-12);
  // Along the top side from the left: the nearer end of the shared stretch.
  const Point2 left{-3, 10};
  ASSERT_TRUE(ProfileRayHit(p, &left, 0, &hit, &e, &q));
  EXPECT_NEAR(hit.x, 0, 1e-12);
  FreeProfile(p);
}

// Junction mode 0 leaves out level junctions where a line runs on in +x
// out of the junction (a vertex in a square's bottom) or in -x into it (a
// vertex in a U's notch bottom); mode 1 takes them. Edge masks: events come
// only from edges whose flags share a bit with the mask.
TEST(ZigzagCells, JunctionModesAndEdgeMasks) {
  KernelProfile* square = ProfileOf({PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})});
  auto has_event_at = [](const std::vector<TurningEvent>& ev, double x, double y) {
    return std::any_of(ev.begin(), ev.end(), [&](const TurningEvent& e) {
      return std::fabs(e.point.x - x) < 1e-9 && std::fabs(e.point.y - y) < 1e-9;
    });
  };
  EXPECT_TRUE(has_event_at(CollectTurningEvents(square, 0, 1), 5, 0));
  EXPECT_FALSE(has_event_at(CollectTurningEvents(square, 0, 0), 5, 0));
  KernelProfile* u = ProfileOf({PolygonLoop({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {15, 10}, {10, 10}, {10, 30}, {0, 30}})});
  EXPECT_TRUE(has_event_at(CollectTurningEvents(u, 0, 1), 15, 10));
  EXPECT_FALSE(has_event_at(CollectTurningEvents(u, 0, 0), 15, 10));
  // The notch's bottom corners are turning points in either mode.
  EXPECT_TRUE(has_event_at(CollectTurningEvents(u, 0, 0), 20, 10));
  // Masks: the notch's edges flagged 4, the rest 1.
  KernelLoop* outer = static_cast<KernelLoop*>(ListFirstData(u->loops));
  for (ListNode* n = ListFirst(outer->edges); n; n = n->next) {
    auto* e = static_cast<KernelEdge*>(n->data);
    Point2 a, b;
    EdgeStartPoint(e, &a);
    EdgeEndPoint(e, &b);
    e->flags = (a.x > 5 && a.x < 25 && b.x > 5 && b.x < 25) ? 4 : 1;
  }
  EXPECT_TRUE(CollectTurningEvents(u, 1, 1).empty());
  EXPECT_TRUE(has_event_at(CollectTurningEvents(u, 4, 1), 20, 10));
  // With no event in either pass the U stays one cell; without masks it is cut.
  KernelList* whole = ZigzagCells(u, 1, 1);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(ListCount(whole), 1);
  KernelList* cut = ZigzagCells(u, 0, 0);
  ASSERT_NE(cut, nullptr);
  EXPECT_GE(ListCount(cut), 2);
  ListDestroyWith(whole, FreeLoopData);
  ListDestroyWith(cut, FreeLoopData);
  FreeProfile(square);
  FreeProfile(u);
}

struct CellRow {
  const char* name;
  std::vector<std::vector<Point2>> loops;
  int cells;
  int bridged;  // cells with at least one bridge
};

class ZigzagCellRows : public ::testing::TestWithParam<CellRow> {};

TEST_P(ZigzagCellRows, CellsCoverTheProfileOneSegmentWide) {
  const CellRow& row = GetParam();
  std::vector<KernelLoop*> loops;
  for (const auto& l : row.loops) loops.push_back(PolygonLoop(l));
  KernelProfile* p = ProfileOf(loops);
  const int32_t live = LoopLiveCount();
  KernelList* cells = ZigzagCells(p);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(ListCount(cells), row.cells);
  double area = 0;
  int bridged = 0;
  for (ListNode* n = ListFirst(cells); n; n = n->next) {
    auto* cell = static_cast<KernelLoop*>(n->data);
    EXPECT_EQ(LoopOrientation(cell), 0);
    area += LoopSignedArea(cell);
    bridged += BridgeCount(cell) > 0;
    // One segment wide: every row between the cell's bottom and top
    // crosses its boundary exactly twice.
    for (int k = 1; k < 20; ++k) {
      const double y = cell->box.ymin + (cell->box.ymax - cell->box.ymin) * (k + 0.013) / 20;
      int crossings = 0;
      for (ListNode* m = ListFirst(cell->edges); m; m = m->next) {
        Point2 a, b;
        EdgeStartPoint(EdgeAt(m), &a);
        EdgeEndPoint(EdgeAt(m), &b);
        crossings += (a.y < y) != (b.y < y);
      }
      EXPECT_EQ(crossings, 2) << "cell " << bridged << " at y " << y;
    }
  }
  EXPECT_NEAR(area, LoopListArea(p->loops), 1e-9);
  EXPECT_EQ(bridged, row.bridged);
  ListDestroyWith(cells, FreeLoopData);
  EXPECT_EQ(LoopLiveCount(), live);
  FreeProfile(p);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ZigzagCellRows,
    ::testing::Values(CellRow{"Rectangle", {Rect(0, 0, 10, 4)}, 1, 0},
                      // Left of, right of, above and below the island.
                      CellRow{"RectangleWithIsland", {Rect(0, 0, 60, 40), Rect(20, 10, 40, 30, false)}, 4, 4},
                      // The right arm above the ray from the notch's right
                      // corner, and the L-shaped rest.
                      CellRow{"UShape", {test::UShape()}, 3, 3},
                      CellRow{"Dumbbell", {test::Dumbbell()}, 5, 5},
                      CellRow{"TwoIslandsSideBySide",
                              {Rect(0, 0, 50, 20), Rect(10, 5, 20, 15, false), Rect(30, 5, 40, 15, false)}, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rows and chains ----

TEST(ZigzagRows, RowCountAndSpacing) {
  // Bridges 4.5 apart, step-over 1: 5 rows of 0.9 when the sense is open or
  // must stay, 6 of 0.75 when it must change.
  EXPECT_EQ(ZigzagRowCount(4.5, 1, -1), 5);
  EXPECT_EQ(ZigzagRowCount(4.5, 1, 1), 5);
  EXPECT_EQ(ZigzagRowCount(4.5, 1, 0), 6);
  // Exactly 4 apart: the base tolerance keeps 5 - base below 5.
  EXPECT_EQ(ZigzagRowCount(4, 1, -1), 4);
  EXPECT_EQ(ZigzagRowCount(0.3, 1, -1), 1);
  EXPECT_EQ(ZigzagRowCount(0, 1, -1), 0);
  EXPECT_EQ(ZigzagRowCount(4, std::nan(""), -1), 0);
}

TEST(ZigzagChains, TouchingChainsJoin) {
  KernelList* chains = ListCreate();
  ListAppend(chains, PolygonLoop({{0, 0}, {5, 0}, {5, 5}}, false));
  ListAppend(chains, PolygonLoop({{9, 9}, {8, 5}, {5, 5}}, false));  // ends where the first ends
  ListAppend(chains, PolygonLoop({{20, 0}, {21, 0}}, false));
  JoinTouchingChains(chains);
  ASSERT_EQ(ListCount(chains), 2);
  auto* first = static_cast<KernelLoop*>(ListFirstData(chains));
  EXPECT_EQ(ListCount(first->edges), 4);
  Point2 end;
  LoopEndPoint(first, &end);
  EXPECT_EQ(end.x, 9);
  EXPECT_EQ(end.y, 9);
  ListDestroyWith(chains, FreeLoopData);
}

// Where the zigzag of the rectangle (0,0)-(30,10) begins when some of its
// sides come from the island set (edges 0 bottom, 1 right, 2 top, 3 left):
// at the junction of two island-set sides lowest across the rows, else the
// highest; with a start point the junction nearest it, reached by a line
// across the rows and one along the entry's row. No marks: the lower left.
TEST(ZigzagChains, EntryAtIslandSetJunctions) {
  struct Case {
    const char* name;
    std::vector<int> island_sides;
    std::vector<int> outer_sides;
    bool with_start;
    std::vector<Point2> lead_in;  // the lead-in's corners after the start
    Point2 first_row;              // where the first row begins
  } cases[] = {
      {"no marks", {}, {}, false, {}, {0, 0}},
      {"outer set only", {}, {0, 1, 2, 3}, false, {}, {0, 0}},
      {"bottom right", {0, 1}, {2, 3}, false, {}, {30, 0}},
      {"top left", {2, 3}, {0, 1}, false, {}, {0, 10}},
      {"top right", {1, 2}, {}, false, {}, {30, 10}},
      {"start beside bottom right", {0, 1}, {}, true, {{10, 0}, {30, 0}}, {30, 0}},
      {"start nearest top left", {0, 1, 2, 3}, {}, true, {{10, 10}, {0, 10}}, {0, 10}},
  };
  const Point2 start{10, 7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* outer = PolygonLoop(Rect(0, 0, 30, 10));
    std::vector<KernelEdge*> sides;
    for (ListNode* n = ListFirst(outer->edges); n; n = n->next) sides.push_back(EdgeAt(n));
    for (int i : c.island_sides) sides[i]->flags |= kEdgeIsland;
    for (int i : c.outer_sides) sides[i]->flags |= kEdgeOuter;
    KernelProfile* p = ProfileOf({outer});
    KernelList* chains = ZigzagChains(p, 1, 0, c.with_start ? &start : nullptr);
    ASSERT_NE(chains, nullptr);
    ASSERT_GE(ListCount(chains), 1);
    const auto* first = static_cast<const KernelLoop*>(ListFirstData(chains));
    std::vector<Point2> points;
    Point2 q;
    LoopStartPoint(first, &q);
    points.push_back(q);
    for (ListNode* n = ListFirst(first->edges); n; n = n->next) {
      EdgeEndPoint(EdgeAt(n), &q);
      points.push_back(q);
    }
    size_t k = 0;
    if (c.with_start) {
      EXPECT_NEAR(points[0].x, start.x, 1e-9);
      EXPECT_NEAR(points[0].y, start.y, 1e-9);
      for (const Point2& corner : c.lead_in) {
        ASSERT_LT(++k, points.size());
        EXPECT_NEAR(points[k].x, corner.x, 1e-9) << k;
        EXPECT_NEAR(points[k].y, corner.y, 1e-9) << k;
      }
      // On from the entry into its first row, in the same chain.
      ++k;
    }
    ASSERT_LT(k, points.size());
    EXPECT_NEAR(points[k].x, c.first_row.x, 1e-6);
    EXPECT_NEAR(points[k].y, c.first_row.y, 1e-6);
    ListDestroyWith(chains, FreeLoopData);
    FreeProfile(p);
  }
}

// A drawn rectangle whose bottom and right sides come from the island set
// (the marks go on to the tool-centre boundary): the pass begins at their
// junction, with or without a start point, and still clears.
TEST(ZigzagPocket, IslandSetEntryStillClears) {
  ScopedBaseTolerance tol(1e-9);
  const Point2 starts[] = {{5, 8}, {28, 2}, {15, 5}};
  for (int i = -1; i < 3; ++i) {
    SCOPED_TRACE(i);
    KernelLoop* outer = PolygonLoop(Rect(0, 0, 30, 10));
    int k = 0;
    for (ListNode* n = ListFirst(outer->edges); n; n = n->next, ++k)
      if (k < 2) EdgeAt(n)->flags |= kEdgeIsland;
    KernelProfile* drawn = ProfileOf({outer});
    KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
    ASSERT_NE(centres, nullptr);
    PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, 1), 0.8);
    if (i >= 0) SetPocketStartPoint(params, &starts[i]);
    ToolPath* path = NewToolPath();
    ASSERT_EQ(ZigzagPocket(centres, params, path), 1);
    test::ExpectPocketCleared(drawn, path, 1, 0.8);
    if (i < 0) {
      // The first plunge at the tool-centre corner by the junction (29,1).
      std::vector<PathCommand*> c = Commands(path);
      const size_t plunge = c.front()->kind == kPathPlunge ? 0 : 1;
      EXPECT_NEAR(Pts(c[plunge])->first.x, 29, 1e-6);
      EXPECT_NEAR(Pts(c[plunge])->first.y, 1, 1e-6);
    }
    FreeToolPath(path);
    FreePocketParams(params);
    ListDestroyWith(centres, FreeProfileData);
    FreeProfile(drawn);
  }
}

// Mirroring: kind 1 negates x, 3 negates y, and mirrored loops are turned
// round so that they keep their sense; edge sets become chains in list
// order for kinds 0 and 2, from the last set for 1 and 3.
TEST(ZigzagChains, MirrorKinds) {
  const struct {
    int kind;
    Point2 point;
    Point2 square_turn;               // the end of the square's first edge
    std::vector<Point2> first_chain;  // start and end of the first chain
  } cases[] = {
      {0, {2, 3}, {10, 0}, {{0, 0}, {4, 0}}},
      {1, {-2, 3}, {0, 10}, {{-10, 2}, {-10, 0}}},
      {2, {2, 3}, {10, 0}, {{0, 0}, {4, 0}}},
      {3, {2, -3}, {0, -10}, {{10, -2}, {10, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Point2 p{2, 3};
    ZigzagMirrorPoint(&p, c.kind);
    EXPECT_EQ(p.x, c.point.x);
    EXPECT_EQ(p.y, c.point.y);
    KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
    const double area = LoopSignedArea(square);
    ZigzagMirrorLoop(square, c.kind);
    EXPECT_NEAR(LoopSignedArea(square), area, 1e-9) << "keeps its sense";
    Point2 turn;
    EdgeEndPoint(LoopFirstEdge(square), &turn);
    EXPECT_NEAR(turn.x, c.square_turn.x, 1e-12);
    EXPECT_NEAR(turn.y, c.square_turn.y, 1e-12);
    FreeLoop(square);
    // Two edge sets: (0,0)-(4,0) and (10,0)-(10,2).
    KernelList* sets = ListCreate();
    for (const test::Points& pts : {test::Points{{0, 0}, {4, 0}}, test::Points{{10, 0}, {10, 2}}}) {
      KernelLoop* l = PolygonLoop(pts, false);
      KernelList* set = ListCreate();
      ListConcat(set, l->edges);
      ListAppend(sets, set);
      FreeLoop(l);
    }
    ListAppend(sets, ListCreate());  // an empty set gives no chain
    KernelList* chains = ListCreate();
    MoveEdgeSetsToChains(sets, c.kind, chains);
    ASSERT_EQ(ListCount(chains), 2);
    const auto* first = static_cast<const KernelLoop*>(ListFirstData(chains));
    Point2 a, b;
    LoopStartPoint(first, &a);
    LoopEndPoint(first, &b);
    EXPECT_NEAR(a.x, c.first_chain[0].x, 1e-12);
    EXPECT_NEAR(a.y, c.first_chain[0].y, 1e-12);
    EXPECT_NEAR(b.x, c.first_chain[1].x, 1e-12);
    EXPECT_NEAR(b.y, c.first_chain[1].y, 1e-12);
    for (ListNode* n = ListFirst(sets); n; n = n->next) EXPECT_EQ(ListCount(static_cast<KernelList*>(n->data)), 0);
    ListDestroyWith(chains, FreeLoopData);
    for (ListNode* n = ListFirst(sets); n; n = n->next) ListDestroy(static_cast<KernelList*>(n->data));
    ListDestroy(sets);
  }
}

// ---- the pocket ----

struct ZigzagRow {
  const char* name;
  double r, s, angle_degrees;
};

class ZigzagPocketShapes : public ::testing::TestWithParam<ZigzagRow> {};

TEST_P(ZigzagPocketShapes, ClearsWithoutGougeOrRibs) {
  const ZigzagRow row = GetParam();
  ScopedBaseTolerance tol(1e-9);
  for (test::Shape& shape : test::ShapeTable()) {
    SCOPED_TRACE(shape.name);
    KernelProfile* drawn = ProfileOf(shape.loops);
    KernelList* centres = OffsetProfile(drawn, -row.r, nullptr, nullptr);
    ASSERT_NE(centres, nullptr);
    PocketParams* params = SetPocketAngle(SetPocketStep(SetPocketToolRadius(nullptr, row.r), row.s),
                                          row.angle_degrees * kPi / 180);
    ToolPath* path = NewToolPath();
    const int32_t edges = EdgeLiveCount();
    ASSERT_EQ(ZigzagPocket(centres, params, path), 1);
    test::ExpectPocketCleared(drawn, path, row.r, row.s);
    FreeToolPath(path);
    EXPECT_EQ(EdgeLiveCount(), edges) << "the path's chains are freed with it";
    FreePocketParams(params);
    ListDestroyWith(centres, FreeProfileData);
    FreeProfile(drawn);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ZigzagPocketShapes,
                         ::testing::Values(ZigzagRow{"half_radius_step", 1, 0.5, 0},
                                           ZigzagRow{"milling_angle", 1, 0.8, 0.012345},
                                           ZigzagRow{"thirty_degrees_small_tool", 0.3, 0.25, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZigzagPocket, StartPoints) {
  KernelList* one = ListCreate();
  ListAppend(one, ProfileOf({PolygonLoop(Rect(0, 0, 10, 10))}));
  PocketParams* params = SetPocketStep(nullptr, 1);
  // Inside: the path begins exactly there and stays inside.
  const Point2 start{3.2, 4.7};
  SetPocketStartPoint(params, &start);
  ToolPath* path = NewToolPath();
  ASSERT_EQ(ZigzagPocket(one, params, path), 1);
  std::vector<PathCommand*> c = Commands(path);
  ASSERT_GE(c.size(), 3u);
  EXPECT_EQ(c[1]->kind, kPathPlunge);
  EXPECT_EQ(Pts(c[1])->first.x, 3.2);
  EXPECT_EQ(Pts(c[1])->first.y, 4.7);
  EXPECT_EQ(params->start_given, 1) << "the flag is restored";
  FreeToolPath(path);
  // Outside a single cell: one lead-in line to the nearer crossing of the
  // row through the start point.
  const Point2 away{-4, 6};
  SetPocketStartPoint(params, &away);
  path = NewToolPath();
  ASSERT_EQ(ZigzagPocket(one, params, path), 1);
  c = Commands(path);
  EXPECT_EQ(Pts(c[1])->first.x, -4);
  ASSERT_EQ(c[2]->kind, kPathCut);
  const auto* lead = static_cast<const KernelEdge*>(ListFirstData(static_cast<KernelLoop*>(c[2]->data)->edges));
  Point2 to;
  EdgeEndPoint(lead, &to);
  EXPECT_NEAR(to.x, 0, 1e-9);
  EXPECT_NEAR(to.y, 6, 1e-9);
  FreeToolPath(path);
  // Two profiles, the start point in the second: that one is cut first.
  ListAppend(one, ProfileOf({PolygonLoop(Rect(20, 0, 26, 6))}));
  const Point2 in_second{23, 3};
  SetPocketStartPoint(params, &in_second);
  path = NewToolPath();
  ASSERT_EQ(ZigzagPocket(one, params, path), 1);
  EXPECT_EQ(Pts(Commands(path)[1])->first.x, 23);
  FreeToolPath(path);
  FreePocketParams(params);
  ListDestroyWith(one, FreeProfileData);
}

// A cell is left by the bridge on its far side into the cell beyond, which
// is entered where the tool stands and cut on in the same direction: the
// rectangle's island and the U's notch split them into cells below and
// either side (and above); the cell below is cut upwards into one side
// cell (and on into the cell above). The cell left over (beside the
// island, or the U's other arm) is not reached along boundary the rows
// have not cut, so it needs a chain of its own. The chains keep their
// edges end to start.
TEST(ZigzagChains, CellsEnteredAcrossTheirBridges) {
  ScopedBaseTolerance tol(1e-9);
  struct Case {
    const char* name;
    int cells, chains;
  };
  const Case cases[] = {{"rect_island", 4, 2}, {"u_shape", 3, 2}};
  for (test::Shape& shape : test::ShapeTable()) {
    const Case* c = nullptr;
    for (const Case& k : cases) {
      if (shape.name == k.name) c = &k;
    }
    KernelProfile* drawn = ProfileOf(shape.loops);
    KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
    ASSERT_EQ(ListCount(centres), 1);
    const auto* p = static_cast<const KernelProfile*>(ListFirstData(centres));
    KernelList* cells = ZigzagCells(p);
    KernelList* chains = ZigzagChains(p, 0.5, 0, nullptr);
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(chains, nullptr);
    SCOPED_TRACE(shape.name);
    if (c) {
      EXPECT_EQ(ListCount(cells), c->cells);
      EXPECT_EQ(ListCount(chains), c->chains);
    } else if (ListCount(cells) > 1) {
      EXPECT_LT(ListCount(chains), ListCount(cells));  // at least one cell entered across a bridge
    }
    // Turned rows too.
    const Point2 start{2.5, 1.5};
    for (KernelList* more : {ZigzagChains(p, 0.3, 30 * kPi / 180, nullptr),
                             ZigzagChains(p, 0.8, 0.012345 * kPi / 180, &start)}) {
      ASSERT_NE(more, nullptr);
      ListConcat(chains, more);
      ListDestroy(more);
    }
    for (ListNode* n = ListFirst(chains); n; n = n->next) {
      Point2 end{0, 0};
      bool first = true;
      for (ListNode* m = ListFirst(static_cast<KernelLoop*>(n->data)->edges); m; m = m->next) {
        Point2 a;
        ASSERT_TRUE(EdgeStartPoint(EdgeAt(m), &a));
        EXPECT_TRUE(first || Point2Equal(&a, &end)) << a.x << "," << a.y;
        EdgeEndPoint(EdgeAt(m), &end);
        first = false;
      }
    }
    ListDestroyWith(chains, FreeLoopData);
    ListDestroyWith(cells, FreeLoopData);
    ListDestroyWith(centres, FreeProfileData);
    FreeProfile(drawn);
  }
}

// The length the path cuts along a second time: every line edge of its
// chains measured against the line edges cut before it that lie within
// `near` of its line, as merged stretches along it. With `centres` only
// the edges on that boundary (the tool-centre region) count, both ways.
// *whole (may be null) gets the longest edge that was cut before over all
// its length.
double LengthCutTwice(const ToolPath* path, const KernelProfile* centres, double near, double* whole = nullptr) {
  struct Piece {
    Point2 a, b;
  };
  std::vector<Piece> done;
  double twice = 0;
  for (PathCommand* cmd : Commands(path)) {
    if (cmd->kind != kPathCut) continue;
    for (ListNode* n = ListFirst(static_cast<KernelLoop*>(cmd->data)->edges); n; n = n->next) {
      const KernelEdge* e = EdgeAt(n);
      Piece p;
      if (e->curve->kind != kCurveLine || !EdgeStartPoint(e, &p.a) || !EdgeEndPoint(e, &p.b)) continue;
      const Point2 mid{(p.a.x + p.b.x) / 2, (p.a.y + p.b.y) / 2};
      if (centres && (test::DistanceToProfile(centres, p.a) > near || test::DistanceToProfile(centres, p.b) > near ||
                      test::DistanceToProfile(centres, mid) > near))
        continue;
      const double len = Point2Distance(&p.a, &p.b);
      if (len < 1e-12) continue;
      const double ux = (p.b.x - p.a.x) / len, uy = (p.b.y - p.a.y) / len;
      // The stretches of earlier pieces along this one, as parameter
      // ranges on it, merged.
      std::vector<std::pair<double, double>> over;
      for (const Piece& q : done) {
        auto off = [&](const Point2& x) { return std::fabs((x.x - p.a.x) * uy - (x.y - p.a.y) * ux); };
        if (off(q.a) > near || off(q.b) > near) continue;
        double u = (q.a.x - p.a.x) * ux + (q.a.y - p.a.y) * uy, v = (q.b.x - p.a.x) * ux + (q.b.y - p.a.y) * uy;
        if (u > v) std::swap(u, v);
        u = std::max(u, 0.0);
        v = std::min(v, len);
        if (v > u) over.push_back({u, v});
      }
      std::sort(over.begin(), over.end());
      double reach = 0, here = 0;
      for (const auto& [u, v] : over) {
        here += std::max(0.0, v - std::max(u, reach));
        reach = std::max(reach, v);
      }
      twice += here;
      if (whole && here >= 0.99 * len) *whole = std::max(*whole, len);
      done.push_back(p);
    }
  }
  return twice;
}

double BoundaryCutTwice(const ToolPath* path, const KernelProfile* centres) {
  return LengthCutTwice(path, centres, 1e-9);
}

struct PocketShape {
  const char* name;
  std::vector<test::Points> loops;
};

// Shapes with islands, steps and notches that split the pocket into cells
// side by side and one above the other.
std::vector<PocketShape> CellShapes() {
  return {
      {"rectangle", {Rect(0, 0, 60, 40)}},
      {"rectangle, square island", {Rect(0, 0, 60, 40), Rect(20, 10, 40, 30, false)}},
      {"trapezoid, square island", {{{0, 0}, {60, 0}, {50, 40}, {10, 40}}, Rect(20, 10, 40, 30, false)}},
      {"diamond, diamond island", {{{30, 0}, {60, 20}, {30, 40}, {0, 20}}, {{30, 15}, {25, 20}, {30, 25}, {35, 20}}}},
      {"stepped wall, square island",
       {{{0, 0}, {60, 0}, {60, 10}, {64, 10}, {64, 20}, {68, 20}, {68, 40}, {0, 40}}, Rect(20, 10, 40, 30, false)}},
      {"u shape", {test::UShape()}},
      // The islands' bottoms lie 0.3 apart, less than a step-over: between
      // the tool-centre lines under them a cell one step-over or less high
      // is left, whose rows could only run along lines cut already.
      {"two islands, bottoms 0.3 apart",
       {Rect(0, 0, 60, 40), Rect(10, 10.3, 20, 20, false), Rect(40, 10, 50, 20, false)}},
  };
}

// The zigzag pocket of every shape (tool radius 1, step-over 0.8, rows at 0
// and 30 degrees) is held to the pocket checks and to `check`, given the
// path and the tool-centre profile.
void CheckZigzagPockets(const std::vector<PocketShape>& shapes,
                        void (*check)(const ToolPath* path, const KernelProfile* centres)) {
  ScopedBaseTolerance tol(1e-9);
  for (const PocketShape& shape : shapes) {
    for (const double degrees : {0.0, 30.0}) {
      SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(degrees));
      std::vector<KernelLoop*> loops;
      for (const test::Points& l : shape.loops) loops.push_back(PolygonLoop(l));
      KernelProfile* drawn = ProfileOf(loops);
      KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
      ASSERT_EQ(ListCount(centres), 1);
      PocketParams* params = SetPocketAngle(SetPocketStep(SetPocketToolRadius(nullptr, 1), 0.8), degrees * kPi / 180);
      ToolPath* path = NewToolPath();
      ASSERT_EQ(ZigzagPocket(centres, params, path), 1);
      test::ExpectPocketCleared(drawn, path, 1, 0.8);
      check(path, static_cast<const KernelProfile*>(ListFirstData(centres)));
      FreeToolPath(path);
      FreePocketParams(params);
      ListDestroyWith(centres, FreeProfileData);
      FreeProfile(drawn);
    }
  }
}

// A wall the rows cross part way (slanted, stepped, or a long straight
// side split between cells) is marked used where the joins between rows
// ran along it, so the walk after a cell's last row never cuts along
// boundary already cut; the pocket is still cleared without gouges or
// ribs. Before, the cell above an island walked down its whole side.
TEST(ZigzagPocket, WalksNeverCutAlongCutBoundary) {
  CheckZigzagPockets(CellShapes(), [](const ToolPath* path, const KernelProfile* centres) {
    EXPECT_LT(BoundaryCutTwice(path, centres), 1e-6);
  });
}

// Rows of neighbouring cells never both run along the bridge between
// them: the first cell's outermost row cuts the bridge line and marks the
// bridge used with its twin, and the cell beyond lays no row along it. The
// length cut twice is measured from the path's geometry (rows a hair off
// a bridge count as on it). With rows on both sides of every bridge it
// came to 56 to 152 for the shapes with bridges. On a line a cut bridge
// shares with boundary not cut yet (above the island, at the steps) the
// cell beyond is entered at the bridge's inner end and walks along the
// rest of the line instead of cutting a row over the bridge again. A cell
// less than a step-over high between lines cut already lays no row: the
// way in cuts what is left of its line (38 cut twice between the two
// islands at 0 degrees), or, when nothing is left, it is never entered
// and the cell before ends its last row at the other bridge (21 at 30).
TEST(ZigzagPocket, BridgeLinesCutOnce) {
  CheckZigzagPockets(CellShapes(), [](const ToolPath* path, const KernelProfile*) {
    // Rows a hair apart count as one line; no row runs along cut lines
    // only.
    double whole = 0;
    const double twice = LengthCutTwice(path, nullptr, 1e-5, &whole);
    EXPECT_LT(whole, 0.8) << "a row along a line cut before";
    EXPECT_LT(twice, 1e-6);
  });
}

// A cell whose boundary walk finds no bridge on leads the tool to the
// cell, not cut yet, with the bridge end nearest it among the bridges
// beside material already cut (the cut cells' first and last rows ran
// along them); that cell is cut from there. In the U the bottom is cut
// with the right arm, which ends at the top; the left arm is then entered
// at the foot of its bridge by the notch, (10, 10), not at its top. In
// the dumbbell the bottom of the right square, the bar's band and the
// upper left square come first (the square without a row along the band's
// top, which the band's last row cut), ending at (0, 20); then the lower
// left square from the nearer end of its bridge under the band, (0, 8),
// then the upper right square from the start of its bridge over the bar
// (30, 12).
TEST(ZigzagChains, CellLeftOverEnteredAtTheNearestBridgeBesideCutCells) {
  ScopedBaseTolerance tol(1e-9);
  const struct {
    const char* name;
    test::Points outline;
    std::vector<Point2> later_starts;  // where the second and later chains begin
  } cases[] = {
      {"u", test::UShape(), {{10, 10}}},
      {"dumbbell", test::Dumbbell(), {{0, 8}, {30, 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelProfile* p = ProfileOf({PolygonLoop(c.outline)});
    KernelList* chains = ZigzagChains(p, 1, 0, nullptr);
    ASSERT_NE(chains, nullptr);
    ASSERT_EQ(ListCount(chains), static_cast<int32_t>(c.later_starts.size() + 1));
    size_t k = 0;
    for (ListNode* n = ListFirst(chains)->next; n; n = n->next, ++k) {
      Point2 start;
      ASSERT_TRUE(LoopStartPoint(static_cast<KernelLoop*>(n->data), &start));
      EXPECT_NEAR(start.x, c.later_starts[k].x, 1e-5) << k;
      EXPECT_NEAR(start.y, c.later_starts[k].y, 1e-5) << k;
    }
    ListDestroyWith(chains, FreeLoopData);
    FreeProfile(p);
  }
}

// The number of rows is made odd or even so that a cell's last row ends on
// the side of the bridge it is left by. In the L (arm up on the left) the
// bottom cell, cut upwards from its lower left, is left by the bridge
// under the arm; a foot 4 high at step-over 1 takes 5 rows, which would
// end on the right and walk back along the flat top to the bridge. With
// one row more it ends on the left, and the chain never runs along the
// flat top right of the arm. A foot of 2.5 takes 4 rows, which end on the
// left as they are.
TEST(ZigzagChains, RowCountEndsAtTheSideOfTheExit) {
  ScopedBaseTolerance tol(1e-9);
  for (const double foot : {4.0, 2.5}) {
    SCOPED_TRACE(foot);
    KernelProfile* p = ProfileOf({PolygonLoop({{0, 0}, {10, 0}, {10, foot}, {3, foot}, {3, 10}, {0, 10}})});
    KernelList* chains = ZigzagChains(p, 1, 0, nullptr);
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(ListCount(chains), 1);
    int rows_below = 0;
    for (ListNode* n = ListFirst(chains); n; n = n->next)
      for (ListNode* m = ListFirst(static_cast<KernelLoop*>(n->data)->edges); m; m = m->next) {
        Point2 a, b;
        ASSERT_TRUE(EdgeStartPoint(EdgeAt(m), &a));
        ASSERT_TRUE(EdgeEndPoint(EdgeAt(m), &b));
        const bool flat = std::fabs(a.y - foot) < 1e-3 && std::fabs(b.y - foot) < 1e-3;
        EXPECT_FALSE(flat && std::min(a.x, b.x) > 3 - 1e-3 && std::fabs(a.x - b.x) > 1e-3)
            << "along the flat top from " << a.x << " to " << b.x;
        rows_below += std::fabs(a.y - b.y) < 1e-9 && a.y < foot && std::fabs(a.x - b.x) > 9;
      }
    EXPECT_EQ(rows_below % 2, 0) << rows_below;
    ListDestroyWith(chains, FreeLoopData);
    FreeProfile(p);
  }
}

// Two cells over one bridge: A below, (0,0)-(10,0)-(10,5)-(6,5) and the
// bridge (6,5)-(0,5) on its top; B above, its bridge (0,5)-(6,5) on its
// bottom and up to (6,10) and (0,10). The edges of A in loop order: bottom,
// right wall, the row-parallel stretch of its top, the bridge, left wall.
struct TwoCells {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 5}, {6, 5}, {0, 5}});
  KernelLoop* b = PolygonLoop({{0, 5}, {6, 5}, {6, 10}, {0, 10}});
  std::vector<KernelEdge*> ea, eb;
  TwoCells() {
    for (ListNode* n = ListFirst(a->edges); n; n = n->next) ea.push_back(EdgeAt(n));
    for (ListNode* n = ListFirst(b->edges); n; n = n->next) eb.push_back(EdgeAt(n));
    ea[3]->flags |= kCellBridge | kCellBridgeTop;
    eb[0]->flags |= kCellBridge | kCellBridgeBottom;
    ea[3]->paired = eb[0];
    eb[0]->paired = ea[3];
  }
  ~TwoCells() {
    FreeLoop(a);
    FreeLoop(b);
  }
};

// The bridge a cell is left by is found along the boundary from the last
// row's edge, never over an edge the rows have used: going round by the
// used right wall there is none, while the way by the left wall reaches it.
TEST(ZigzagTraversal, ExitBridgeStopsAtUsedEdges) {
  struct Case {
    const char* name;
    bool right_wall_used, forward, up, b_uncut, found;
  };
  const Case cases[] = {
      {"by the right wall", false, true, true, true, true},
      {"by the used right wall", true, true, true, true, false},
      {"by the left wall, the right one used", true, false, true, true, true},
      {"bottom bridges sought", false, true, false, true, false},
      {"the twin's cell already cut", false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoCells cells;
    if (c.right_wall_used) cells.ea[1]->flags |= kEdgeSectionUsed;
    cells.ea[0]->flags |= kEdgeSectionUsed;  // the last row's own edge does not stop the walk
    std::vector<KernelLoop*> uncut;
    if (c.b_uncut) uncut.push_back(cells.b);
    const KernelEdge* exit = ZigzagExitBridge(cells.a, cells.ea[0], c.forward, c.up, uncut);
    EXPECT_EQ(exit, c.found ? cells.ea[3] : nullptr);
  }
}

// A used bridge marks its twin used too, and the row-parallel edge before
// it gets the end-side mark (walls get none); an entry end set on one edge
// clears the other end and gives the twin the opposite one.
TEST(ZigzagTraversal, UsedAndEntryEndMarks) {
  TwoCells cells;
  MarkEdgeUsed(cells.ea[3]);
  EXPECT_TRUE(cells.ea[3]->flags & kEdgeSectionUsed);
  EXPECT_TRUE(cells.eb[0]->flags & kEdgeSectionUsed);
  EXPECT_TRUE(cells.ea[2]->flags & kEdgeSectionEndSide);
  const uint32_t sides = kEdgeSectionStartSide | kEdgeSectionEndSide;
  EXPECT_FALSE(cells.ea[4]->flags & sides);
  EXPECT_FALSE(cells.eb[1]->flags & sides);
  EXPECT_FALSE(cells.eb[3]->flags & sides);
  EXPECT_FALSE(cells.ea[1]->flags & kEdgeSectionUsed);
  struct Step {
    bool at_start;
    uint32_t b_mark, a_mark;
  };
  for (const Step& s : {Step{true, kCellEntryAtStart, kCellEntryAtEnd}, Step{false, kCellEntryAtEnd, kCellEntryAtStart}}) {
    MarkEntryEnd(cells.eb[0], s.at_start);
    EXPECT_EQ(cells.eb[0]->flags & (kCellEntryAtStart | kCellEntryAtEnd), s.b_mark);
    EXPECT_EQ(cells.ea[3]->flags & (kCellEntryAtStart | kCellEntryAtEnd), s.a_mark);
  }
}

// The sense a cell is cut in from its entry edge: an edge not cut yet
// with one section-side mark is cut from the end the mark names (a
// section ended at its start: cut from the start, on from its end, 0); a
// cut edge counts as carrying both, and the sense carried over the bridge
// decides for an entry edge; then the entry end (at the start 1, at the
// end 0); else open.
TEST(ZigzagTraversal, StartSideFromMarks) {
  const uint32_t start_side = kEdgeSectionStartSide, end_side = kEdgeSectionEndSide, used = kEdgeSectionUsed;
  const struct {
    const char* name;
    uint32_t flags;
    int carried, sense;
  } cases[] = {
      {"start-side mark", start_side, -1, 0},
      {"end-side mark", end_side, -1, 1},
      {"start-side mark over a carried sense", start_side | kCellEntry, 1, 0},
      {"cut edge: the carried sense", start_side | used | kCellEntry, 1, 1},
      {"both marks: the carried sense", start_side | end_side | kCellEntry, 0, 0},
      {"carried sense only for an entry edge", used | kCellEntryAtEnd, 1, 0},
      {"cut, entered at its start", used | kCellEntry | kCellEntryAtStart, -1, 1},
      {"cut, entered at its end", used | kCellEntry | kCellEntryAtEnd, -1, 0},
      {"both entry ends", used | kCellEntryAtStart | kCellEntryAtEnd, -1, -1},
      {"no marks", 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoCells cells;
    cells.eb[0]->flags = kCellBridge | kCellBridgeBottom | c.flags;
    EXPECT_EQ(CellStartSide(cells.eb[0], c.carried), c.sense);
  }
}

}  // namespace
}  // namespace kernel
