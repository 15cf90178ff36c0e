#include "kernel/loop/raw_loop_joins.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_offset.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/offset_trim.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::Points;
using test::PolygonLoop;

class RawLoopJoins : public test::LiveLoopRecords {};

// The raw loops trimmed and their kept stretches assembled, as the offset
// does it after making them.
KernelList* Trimmed(KernelLoop* source, double d, KernelList* raw) {
  KernelList* pieces = ListCreate();
  KernelList* out = ListCreate();
  {
    const ScopedEdgeIndex edges(raw);
    TrimOffsetLoopsToPieces(source, d, nullptr, raw, pieces, nullptr);
    for (ListNode* n = ListFirst(raw); n;) {
      ListNode* next = n->next;
      auto* l = static_cast<KernelLoop*>(n->data);
      Point2 s;
      if (ListCount(l->marks) < 2 && LoopStartPoint(l, &s) && PointOnOffset(source, d, nullptr, &s) == 1) {
        DropLoopMarks(l);
        ListAppend(out, l);
        ListRemoveNode(raw, n);
      }
      n = next;
    }
  }
  AssembleLoops(pieces, out);
  ListDestroyWith(pieces, FreeLoopPiece);
  ListDestroyWith(raw, FreeLoopData);
  return out;
}

double Area(const KernelList* loops) {
  double a = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) a += LoopSignedArea(static_cast<KernelLoop*>(n->data));
  return a;
}

// Every result loop is closed and every sampled point of it lies at the
// distance from the source.
void ExpectAtDistance(const KernelList* loops, const KernelLoop* source, double d) {
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    const auto* l = static_cast<const KernelLoop*>(n->data);
    EXPECT_EQ(l->closed, 1);
    for (ListNode* m = ListFirst(l->edges); m; m = m->next) {
      const auto* e = static_cast<const KernelEdge*>(m->data);
      for (double f : {0.0, 0.3, 0.5, 0.8}) {
        CurveParam at{e->curve->start.t + f * (e->curve->end.t - e->curve->start.t), 0};
        NormaliseEdgeParam(e, &at);
        Point2 x;
        ASSERT_TRUE(EdgePointAt(e, &at, &x));
        EXPECT_NEAR(DistanceToLoop(source, &x), d, 1e-9) << x.x << ", " << x.y;
      }
    }
  }
}

// Lines and arcs in turn round a wavy ring: at d = 0.5 the offsets of
// neighbouring edges cross just past every right corner, and all those
// corners (but the closing one) are joined; the trimmed result is that of
// the raw loops left apart.
TEST_F(RawLoopJoins, JoinedCornersGiveTheResultOfTheTrimming) {
  Points pts;
  std::vector<double> bulges;
  for (int i = 0; i < 240; ++i) {
    const double a = 2 * kPi * i / 240, r = 40 + 3 * std::sin(7 * a);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
    bulges.push_back(i % 2 == 0 ? 0.0 : (i % 4 == 1 ? 0.05 : -0.03));
  }
  KernelList* edges = ListCreate();
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point2& b = pts[(i + 1) % pts.size()];
    KernelCurve* c = bulges[i] == 0 ? NewLineCurve(&pts[i], &b) : NewArcCurveByBulge(&pts[i], &b, bulges[i]);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  KernelLoop* source = NewLoop(nullptr, edges);
  ASSERT_EQ(source->closed, 1);
  for (double d : {0.5, 1.0}) {
    KernelList* apart = OffsetClosedLoopDirect(source, d, nullptr);
    KernelList* joined = OffsetClosedLoopDirect(source, d, nullptr);
    ASSERT_NE(apart, nullptr);
    ASSERT_NE(joined, nullptr);
    const int before = ListCount(joined);
    const int joins = JoinRawLoopsAtRightCorners(joined, d);
    EXPECT_GT(joins, before / 2) << d;
    EXPECT_EQ(ListCount(joined), before - joins);
    KernelList* a = Trimmed(source, d, apart);
    KernelList* b = Trimmed(source, d, joined);
    EXPECT_EQ(ListCount(a), ListCount(b)) << d;
    EXPECT_NEAR(Area(b), Area(a), 1e-9) << d;
    ExpectAtDistance(b, source, d);
    ListDestroyWith(a, FreeLoopData);
    ListDestroyWith(b, FreeLoopData);
  }
  FreeLoop(source);
}

// The rule's edge: a clockwise hexagon (every turn 60 degrees right)
// offset inward by 1 has a side of 0.7 whose offset is crossed by both
// neighbours' offsets (0.58 from each end, so they overlap on it and it is
// no part of the result), but each neighbour's offset runs on past the
// short side's end (0.87 along it) out of its band: both its corners stay
// apart (joined at both, the raw loop would run on along the short side's
// offset past the other crossing, uncut), the other three that are not the
// closing one are joined, and the result is Clipper's.
TEST_F(RawLoopJoins, ShortSideKeepsItsCornersApart) {
  Points pts;
  Point2 p{0, 0};
  // Sides a0..a5 close when a1 + a2 = a4 + a5 and a3 = a0 + a1/2 - a2/2 - a4/2 + a5/2.
  const double lengths[] = {10, 10, 0.7, 14.65, 5.35, 5.35};
  double heading = 0;
  for (double len : lengths) {
    pts.push_back(p);
    p = {p.x + len * std::cos(heading), p.y + len * std::sin(heading)};
    heading -= kPi / 3;
  }
  ASSERT_NEAR(p.x, 0, 1e-9);
  ASSERT_NEAR(p.y, 0, 1e-9);
  KernelLoop* source = PolygonLoop(pts);
  ASSERT_EQ(source->closed, 1);
  const double d = 1;
  KernelList* raw = OffsetClosedLoopDirect(source, d, nullptr);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(ListCount(raw), 6);
  EXPECT_EQ(JoinRawLoopsAtRightCorners(raw, d), 3);
  ASSERT_EQ(ListCount(raw), 3);
  ListDestroyWith(raw, FreeLoopData);

  KernelList* out = OffsetLoop(source, d, nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  ExpectAtDistance(out, source, d);
  // Clipper's inward offset of the same polygon with mitred corners (that
  // of a convex polygon has no round corners).
  constexpr double kScale = 1e6;
  // Clipper's path runs counter-clockwise (the same polygon), shrunk by d.
  ClipperLib::Path path;
  for (auto q = pts.rbegin(); q != pts.rend(); ++q)
    path.push_back({static_cast<ClipperLib::cInt>(std::llround(q->x * kScale)),
                    static_cast<ClipperLib::cInt>(std::llround(q->y * kScale))});
  ClipperLib::ClipperOffset offset(100, 0.01 * kScale);
  offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths inner;
  offset.Execute(inner, -d * kScale);
  ASSERT_EQ(inner.size(), 1u);
  const double clipper_area = ClipperLib::Area(inner[0]) / (kScale * kScale);
  // Clipper's vertices are rounded to 1e-6: about 55 of perimeter moves the
  // area by up to 3e-5.
  EXPECT_NEAR(std::fabs(Area(out)), std::fabs(clipper_area), 1e-4);
  EXPECT_LT(std::fabs(Area(out)), std::fabs(LoopSignedArea(source)));
  ListDestroyWith(out, FreeLoopData);
  FreeLoop(source);
}

}  // namespace
}  // namespace kernel
