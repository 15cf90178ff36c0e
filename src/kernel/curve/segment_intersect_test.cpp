#include "kernel/curve/segment_intersect.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>
#include <string>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve.h"
#include "kernel/curve/pcurve_chain.h"

namespace kernel {
namespace {

struct Result {
  double ta[4], tb[4];
  Point2 p[4];
  int32_t code[4];
};

TEST(SegmentIntersect, CrossingAndTouching) {
  const BulgeSegment arc{1, 0, 1, -1, 0};
  const BulgeSegment vertical{0, -2, 0, 0, 2};
  Result r;
  ASSERT_EQ(IntersectSegments(&arc, &vertical, r.ta, r.tb, r.p, r.code), 1);
  EXPECT_NEAR(r.p[0].x, 0, 1e-15);
  EXPECT_NEAR(r.p[0].y, 1, 1e-15);
  EXPECT_NEAR(r.ta[0], 0.5, 1e-12);
  EXPECT_NEAR(r.tb[0], 0.75, 1e-12);
  EXPECT_EQ(r.code[0], 1);
  // The other way round the outputs stay with their segments.
  ASSERT_EQ(IntersectSegments(&vertical, &arc, r.ta, r.tb, r.p, r.code), 1);
  EXPECT_NEAR(r.ta[0], 0.75, 1e-12);
  const BulgeSegment tangent{-2, 1, 0, 2, 1};
  ASSERT_EQ(IntersectSegments(&arc, &tangent, r.ta, r.tb, r.p, r.code), 1);
  EXPECT_EQ(r.code[0], 2);
  EXPECT_NEAR(r.p[0].y, 1, 1e-12);
}

TEST(SegmentIntersect, SegmentWithLineRecord) {
  struct Case {
    const char* name;
    BulgeSegment s;
    LineRecord l;
    int count;
    double ts0, tl0;  // first result
    Point2 p0;
    int32_t code0;
  };
  const Case cases[] = {
      {"crossing", {1, 0, 1, -1, 0}, {0, -2, 0, 2}, 1, 0.5, 0.75, {0, 1}, 1},
      // The line parameter is that of the infinite line: no range test here.
      {"crossing_beyond_the_line_record", {1, 0, 1, -1, 0}, {0, 3, 0, 5}, 1, 0.5, -1.0, {0, 1}, 1},
      {"touching", {1, 0, 1, -1, 0}, {-2, 1, 2, 1}, 1, 0.5, 0.5, {0, 1}, 2},
      {"clockwise_arc_misses", {1, 0, -1, -1, 0}, {-2, 1, 2, 1}, 0, 0, 0, {0, 0}, 0},
      // A straight segment on the line gives the contacts of the shared stretch.
      {"on_the_line", {0, 0, 0, 10, 0}, {5, 0, 15, 0}, 2, 0.5, 0.0, {5, 0}, -2},
      {"line_of_no_extent", {1, 0, 1, -1, 0}, {0, 1, 0, 1}, 0, 0, 0, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r;
    ASSERT_EQ(IntersectSegmentWithLine(&c.s, &c.l, r.ta, r.tb, r.p, r.code), c.count);
    if (c.count == 0) continue;
    EXPECT_NEAR(r.ta[0], c.ts0, 1e-12);
    EXPECT_NEAR(r.tb[0], c.tl0, 1e-12);
    EXPECT_NEAR(r.p[0].x, c.p0.x, 1e-12);
    EXPECT_NEAR(r.p[0].y, c.p0.y, 1e-12);
    EXPECT_EQ(r.code[0], c.code0);
  }
}

TEST(SegmentIntersect, OverlapsOnOneCircleOrLine) {
  const double q = 0.41421356237309503;  // tan(pi / 8)
  const BulgeSegment a{1, 0, q, 0, 1};
  const BulgeSegment b{0, 1, q, -1, 0};
  Result r;
  ASSERT_EQ(IntersectSegments(&a, &b, r.ta, r.tb, r.p, r.code), -1);
  ASSERT_EQ(OverlapSegments(&a, &b, r.ta, r.tb, r.p, r.code), 1);
  EXPECT_EQ(r.code[0], -1);
  EXPECT_NEAR(r.p[0].y, 1, 1e-15);
  const BulgeSegment l1{0, 0, 0, 2, 0}, l2{1, 0, 0, 3, 0};
  ASSERT_EQ(IntersectSegments(&l1, &l2, r.ta, r.tb, r.p, r.code), -1);
  ASSERT_EQ(OverlapSegments(&l1, &l2, r.ta, r.tb, r.p, r.code), 2);
  EXPECT_EQ(r.p[0].x, 1);
  EXPECT_EQ(r.p[1].x, 2);
  EXPECT_EQ(r.code[0], -2);
  EXPECT_EQ(r.code[1], -2);
  // Equal segments: both ends are ends of the shared stretch.
  ASSERT_EQ(OverlapSegments(&a, &a, r.ta, r.tb, r.p, r.code), 2);
  EXPECT_EQ(r.code[0], -2);
  EXPECT_EQ(r.code[1], -2);
}

struct OverlapLineCase {
  std::string name;
  LineRecord a, b;
  int count;
  double t0, t1;
  int32_t code0, code1;
};

// Printed by name (gtest would dump raw bytes otherwise).
void PrintTo(const OverlapLineCase& c, std::ostream* os) { *os << c.name; }

class OverlapLinesTest : public ::testing::TestWithParam<OverlapLineCase> {};

TEST_P(OverlapLinesTest, Contacts) {
  const OverlapLineCase& c = GetParam();
  Result r;
  ASSERT_EQ(OverlapLines(&c.a, 0, 1, &c.b, 0, 1, r.ta, r.tb, r.p, r.code), c.count) << c.name;
  if (c.count >= 1) {
    EXPECT_DOUBLE_EQ(r.ta[0], c.t0) << c.name;
    EXPECT_EQ(r.code[0], c.code0) << c.name;
  }
  if (c.count == 2) {
    EXPECT_DOUBLE_EQ(r.ta[1], c.t1) << c.name;
    EXPECT_EQ(r.code[1], c.code1) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OverlapLinesTest,
                         ::testing::ValuesIn(std::vector<OverlapLineCase>{
                             {"end_to_end", {0, 0, 10, 0}, {10, 0, 20, 0}, 1, 1, 0, -1, 0},
                             {"shared_stretch", {0, 0, 10, 0}, {5, 0, 15, 0}, 2, 0.5, 1, -2, -2},
                             {"opposite_shared", {0, 0, 10, 0}, {15, 0, 5, 0}, 2, 0.5, 1, -2, -2},
                             {"apart", {0, 0, 10, 0}, {11, 0, 20, 0}, 0, 0, 0, 0, 0},
                             {"inside", {0, 0, 10, 0}, {2, 0, 4, 0}, 2, 0.2, 0.4, -2, -2},
                         }),
                         [](const auto& info) { return info.param.name; });

TEST(PcurveIntersect, SelfIntersectionSkipsSharedVertices) {
  const Point2 pts[4] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  Pcurve* p = NewPcurveFromPoints(pts, 4);
  KernelList* l = ListCreate();
  ASSERT_EQ(PcurveChainSelfIntersect(p, l), 1);
  auto* x = static_cast<CurveIntersection*>(ListFirstData(l));
  EXPECT_NEAR(x->x, 1, 1e-15);
  EXPECT_NEAR(x->y, 1, 1e-15);
  EXPECT_NEAR(x->first.t, 0.5, 1e-15);
  EXPECT_NEAR(x->second.t, 2.5, 1e-15);
  ListDestroyWith(l, FreeIntersectionRecord);
  FreePcurve(p);
  // A closed piece also reports its closing vertex (parameters 0 and count - 1).
  const Point2 sq[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  p = NewPcurveFromPoints(sq, 5);
  l = ListCreate();
  ASSERT_EQ(PcurveChainSelfIntersect(p, l), 1);
  x = static_cast<CurveIntersection*>(ListFirstData(l));
  EXPECT_NEAR(x->first.t, 0, 1e-15);
  EXPECT_NEAR(x->second.t, 4, 1e-15);
  ListDestroyWith(l, FreeIntersectionRecord);
  FreePcurve(p);
}

TEST(PcurveIntersect, AddIntersectionDropsRepeats) {
  KernelList* l = ListCreate();
  const Point2 p{1, 1};
  EXPECT_TRUE(AddIntersection(0.5, 0, 1.5, 1, &p, 1, 0, l));
  EXPECT_FALSE(AddIntersection(0.5, 0, 2.5, 2, &p, -2, 1, l));
  EXPECT_EQ(ListCount(l), 1);
  EXPECT_EQ(static_cast<CurveIntersection*>(ListFirstData(l))->code, -2);  // a coincidence code is kept
  EXPECT_TRUE(AddIntersection(0.7, 0, 2.5, 2, &p, 1, 1, l));
  ListDestroyWith(l, FreeIntersectionRecord);
}

TEST(PcurveIntersect, CrossingAtAVertexIsReportedOnce) {
  const Point2 pts[3] = {{0, 0}, {1, 1}, {2, 0}};
  Pcurve* p = NewPcurveFromPoints(pts, 3);
  const LineRecord vertical{1, -5, 1, 5};
  KernelList* l = ListCreate();
  // Both segments meet the line at their shared vertex; the second is a repeat.
  ASSERT_EQ(PcurveChainIntersectLine(p, &vertical, l), 1);
  auto* x = static_cast<CurveIntersection*>(ListFirstData(l));
  EXPECT_NEAR(x->first.t, 1, 1e-15);
  EXPECT_NEAR(x->y, 1, 1e-15);
  ListDestroyWith(l, FreeIntersectionRecord);
  FreePcurve(p);
}

// The pruned pair search must give what the plain double loop gives.
TEST(PcurveIntersect, PrunedSearchMatchesBruteForce) {
  std::vector<Point2> a, b;
  for (int i = 0; i <= 200; ++i) {
    const double t = i * 0.05;
    a.push_back({t, std::sin(3 * t)});
    b.push_back({t + 0.013, std::cos(2.5 * t) * 0.9});
  }
  Pcurve* pa = NewPcurveFromPoints(a.data(), static_cast<int32_t>(a.size()));
  Pcurve* pb = NewPcurveFromPoints(b.data(), static_cast<int32_t>(b.size()));
  for (int32_t i = 0; i < 200; i += 7) PcurveSegment(&pa->piece, i)->bulge = 0.2;
  KernelList* l = ListCreate();
  const int n = PcurveChainIntersect(pa, pb, l);
  int brute = 0;
  for (int32_t i = 0; i < 200; ++i) {
    for (int32_t j = 0; j < 200; ++j) {
      Result r;
      int k = IntersectSegments(PcurveSegment(&pa->piece, i), PcurveSegment(&pb->piece, j), r.ta, r.tb, r.p, r.code);
      if (k > 0) brute += k;
    }
  }
  EXPECT_GT(n, 5);
  EXPECT_EQ(n, brute);
  for (ListNode* x = ListFirst(l); x; x = x->next) {
    auto* r = static_cast<CurveIntersection*>(x->data);
    Point2 pa_pt, pb_pt;
    PcurveChainPointAt(pa, r->first.t, &pa_pt, nullptr);
    PcurveChainPointAt(pb, r->second.t, &pb_pt, nullptr);
    EXPECT_NEAR(Point2Distance(&pa_pt, &pb_pt), 0, 1e-9);
  }
  ListDestroyWith(l, FreeIntersectionRecord);
  FreePcurve(pa);
  FreePcurve(pb);
}

}  // namespace
}  // namespace kernel
