#include "kernel/curve/curve_pair_intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_intersect.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

struct Arrays {
  double t1[4], t2[4];
  Point2 p[4];
  int32_t code[4];
  uint8_t marker[4];
};

class CurvePairIntersect : public ::testing::Test {
 protected:
  void SetUp() override {
    curves_ = CurvePoolLiveCount();
    list_ = ListCreate();
  }
  void TearDown() override {
    ListDestroyWith(list_, FreeIntersectionRecord);
    EXPECT_EQ(CurvePoolLiveCount(), curves_);
  }
  // Frees the crossings found so far and empties the list.
  void ClearRecords() {
    ListForEach(list_, FreeIntersectionRecord);
    ListClear(list_);
  }
  const CurveIntersection* Rec(int i) const {
    ListNode* n = ListFirst(list_);
    while (i-- > 0 && n) n = n->next;
    return n ? static_cast<const CurveIntersection*>(n->data) : nullptr;
  }
  int32_t curves_ = 0;
  KernelList* list_ = nullptr;
};

TEST_F(CurvePairIntersect, LinesCrossInsideAndAtRangeEnds) {
  const Point2 a0{0, 0}, a1{10, 0}, b0{5, -5}, b1{5, 5}, c0{10, -1}, c1{10, 1}, d0{10.001, -1}, d1{10.001, 1};
  KernelCurve* a = NewLineCurve(&a0, &a1);
  KernelCurve* b = NewLineCurve(&b0, &b1);
  KernelCurve* c = NewLineCurve(&c0, &c1);
  KernelCurve* d = NewLineCurve(&d0, &d1);
  EXPECT_EQ(IntersectCurves(a, b, 0, 0, list_), 1);
  EXPECT_EQ(Rec(0)->code, 1);
  EXPECT_DOUBLE_EQ(Rec(0)->first.t, 0.5);
  EXPECT_EQ(Rec(0)->first.j, 1);
  // At the end of the first range: found; just beyond it: nothing.
  EXPECT_EQ(IntersectCurves(a, c, 0, 0, list_), 1);
  EXPECT_EQ(IntersectCurves(a, d, 0, 0, list_), 0);
  // A curve with itself: nothing for a line.
  EXPECT_EQ(IntersectCurves(a, a, 0, 0, list_), 0);
  for (KernelCurve* k : {a, b, c, d}) FreeCurve(k);
}

struct LineOverlapCase {
  const char* name;
  LineRecord l1;
  double a, b;
  LineRecord l2;
  double c, d;
  uint8_t no_overlap;
  int count;
  int32_t code0;
};

class LineOverlap : public ::testing::TestWithParam<LineOverlapCase> {};

TEST_P(LineOverlap, ContactsOfCollinearPieces) {
  const LineOverlapCase& k = GetParam();
  Arrays o;
  const int n = IntersectLineRanges(&k.l1, k.a, k.b, &k.l2, k.c, k.d, 0, k.no_overlap, o.t1, o.t2, o.p, o.code);
  ASSERT_EQ(n, k.count) << k.name;
  if (n > 0) {
    EXPECT_EQ(o.code[0], k.code0) << k.name;
  }
  for (int i = 1; i < n; ++i) EXPECT_LE(o.t1[i - 1], o.t1[i]) << k.name << ": sorted by the first parameter";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineOverlap,
    ::testing::Values(
        LineOverlapCase{"parallel_apart", {0, 0, 10, 0}, 0, 1, {0, 1, 10, 1}, 0, 1, 0, 0, 0},
        LineOverlapCase{"end_to_start", {0, 0, 10, 0}, 0, 1, {10, 0, 20, 0}, 0, 1, 0, 1, -1},
        LineOverlapCase{"inside", {0, 0, 10, 0}, 0, 1, {2, 0, 4, 0}, 0, 1, 0, 2, -2},
        LineOverlapCase{"overlap_with_no_overlap_flag", {0, 0, 10, 0}, 0, 1, {5, 0, 15, 0}, 0, 1, 1, 0, 0},
        // One record, two ranges meeting at 0.5.
        LineOverlapCase{"same_record_split", {0, 0, 10, 0}, 0, 0.5, {0, 0, 10, 0}, 0.5, 1, 0, 1, -2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurvePairIntersect, LineTangentToArcAndArcBeyondItsSegment) {
  const Point2 o{0, 0}, t0{-5, 1}, t1{5, 1}, l0{-5, -0.5}, l1{5, -0.5};
  KernelCurve* circle = NewCircleCurve(&o, 1);
  KernelCurve* tangent = NewLineCurve(&t0, &t1);
  KernelCurve* low = NewLineCurve(&l0, &l1);
  EXPECT_EQ(IntersectCurves(tangent, circle, 0, 0, list_), 1);
  EXPECT_EQ(Rec(0)->code, 2);
  ClearRecords();
  // The line below the centre meets the rest of the circle (parameters above 1).
  EXPECT_EQ(IntersectCurves(circle, low, 0, 0, list_), 2);
  EXPECT_GT(Rec(0)->first.t, 1);
  EXPECT_EQ(Rec(0)->first.j, 1);
  for (KernelCurve* k : {circle, tangent, low}) FreeCurve(k);
}

TEST_F(CurvePairIntersect, QuarterArcsOfOneCircle) {
  const Point2 p1{1, 0}, p2{0, 1}, p3{-1, 0};
  const double b = std::tan(kPi / 8);
  KernelCurve* q1 = NewArcCurveByBulge(&p1, &p2, b);
  KernelCurve* q2 = NewArcCurveByBulge(&p2, &p3, b);
  KernelCurve* same = NewArcCurveByBulge(&p1, &p2, b);
  ASSERT_EQ(IntersectCurves(q1, q2, 0, 0, list_), 1);
  EXPECT_EQ(Rec(0)->code, -1);
  EXPECT_NEAR(Rec(0)->x, 0, 1e-12);
  EXPECT_NEAR(Rec(0)->y, 1, 1e-12);
  ClearRecords();
  EXPECT_EQ(IntersectCurves(q1, same, 0, 0, list_), 2);
  EXPECT_EQ(Rec(0)->code, -2);
  EXPECT_EQ(Rec(1)->code, -2);
  EXPECT_EQ(IntersectCurves(q1, same, 0, 1, list_), 0);
  for (KernelCurve* k : {q1, q2, same}) FreeCurve(k);
}

TEST_F(CurvePairIntersect, AddIntersectionRecordMergesRepeatsByMultiplicity) {
  const CurveParam p{0.5, 0}, q{0.25, 0}, near{0.5 + 1e-8, 0};
  const Point2 x{1, 2};
  EXPECT_TRUE(AddIntersectionRecord(list_, &p, &q, &x, 1.0, 2, 7));
  // A touching located only to the square root of the tolerance repeats it.
  EXPECT_FALSE(AddIntersectionRecord(list_, &near, &q, &x, 0.5, 2, 0));
  EXPECT_EQ(ListCount(list_), 1);
  EXPECT_DOUBLE_EQ(Rec(0)->distance, 0.5);
  EXPECT_EQ(Rec(0)->marker, 7);
  // Between crossings the base tolerance decides: the same difference is a new meeting.
  const CurveParam c1{0.9, 0}, c2{0.9 + 1e-8, 0};
  EXPECT_TRUE(AddIntersectionRecord(list_, &c1, &q, &x, 0.0, 1, 0));
  EXPECT_TRUE(AddIntersectionRecord(list_, &c2, &q, &x, 0.0, 1, 0));
  // A coincidence record replaces the crossing it repeats.
  EXPECT_FALSE(AddIntersectionRecord(list_, &c2, &q, &x, 5.0, -2, 0));
  EXPECT_EQ(Rec(2)->code, -2);
}

TEST_F(CurvePairIntersect, GenericFiltersRangesAndHandlesPolylines) {
  const Point2 pts[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  KernelCurve* square = NewPcurveCurveFromPoints(pts, 5);
  const Point2 v0{-1, 1}, v1{1, -1}, h0{-5, 5}, h1{15, 5};
  KernelCurve* through_vertex = NewLineCurve(&v0, &v1);
  KernelCurve* across = NewLineCurve(&h0, &h1);
  EXPECT_EQ(IntersectCurvesGeneric(square, across, list_), 2);
  ClearRecords();
  // The line through the closing vertex is met once, whichever curve comes first.
  for (int order = 0; order < 2; ++order) {
    const int n = order == 0 ? IntersectCurvesGeneric(square, through_vertex, list_)
                             : IntersectCurvesGeneric(through_vertex, square, list_);
    EXPECT_EQ(n, 1) << "order " << order;
    ASSERT_EQ(ListCount(list_), 1);
    EXPECT_NEAR(Rec(0)->x, 0, 1e-12);
    EXPECT_NEAR(Rec(0)->y, 0, 1e-12);
    ClearRecords();
  }
  Arrays a;
  EXPECT_EQ(IntersectCurveGeometryArrays(across, across, a.t1, a.t2, a.p, a.code, a.marker), -25);
  EXPECT_EQ(IntersectCurveGeometryArrays(across, square, a.t1, a.t2, a.p, a.code, a.marker), -4);
  for (KernelCurve* k : {square, through_vertex, across}) FreeCurve(k);
}

// A closed polyline meets itself only where it crosses itself: its closing
// vertex is a joint of its first and last segments.
TEST_F(CurvePairIntersect, ClosedPolylineDoesNotCrossItselfAtItsClosingVertex) {
  const Point2 square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const Point2 bow[5] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};
  KernelCurve* plain = NewPcurveCurveFromPoints(square, 5);
  KernelCurve* crossed = NewPcurveCurveFromPoints(bow, 5);
  struct Case {
    const KernelCurve* c;
    int crossings;
  };
  for (const Case& k : {Case{plain, 0}, Case{crossed, 1}}) {
    for (int way = 0; way < 3; ++way) {
      const int n = way == 0   ? CurveSelfIntersections(k.c, list_)
                    : way == 1 ? IntersectCurves(k.c, k.c, 0, 0, list_)
                               : IntersectCurvesGeneric(k.c, k.c, list_);
      EXPECT_EQ(n, k.crossings) << "way " << way;
      EXPECT_EQ(ListCount(list_), k.crossings) << "way " << way;
      if (k.crossings == 1 && ListCount(list_) == 1) {
        EXPECT_NEAR(Rec(0)->x, 5, 1e-12);
        EXPECT_NEAR(Rec(0)->y, 5, 1e-12);
        EXPECT_EQ(Rec(0)->code, 1);
      }
      ClearRecords();
    }
  }
  FreeCurve(plain);
  FreeCurve(crossed);
}

TEST_F(CurvePairIntersect, ArcEndingAtTheSeamGetsParameterTwo) {
  const Point2 o{0, 0}, l0{1, -1}, l1{1, 1};
  KernelCurve* circle = NewCircleCurve(&o, 1);
  SetCurveRangeT(circle, 1.5, 2);
  KernelCurve* line = NewLineCurve(&l0, &l1);
  ASSERT_EQ(IntersectCurveGeometry(circle, line, list_), 1);
  EXPECT_DOUBLE_EQ(Rec(0)->first.t, 2.0);
  for (KernelCurve* k : {circle, line}) FreeCurve(k);
}

// An arc whose range runs up to the end of its circle (1.5..2 here) holds the
// circle's start point (1, 0) at parameter 2: a line or a circle through that
// point meets the arc there, in every form of the crossing, as the unbounded
// crossing with its range filter finds it.
TEST_F(CurvePairIntersect, ArcRangeEndingAtTheSeamMeetsCurvesThere) {
  const Point2 o{0, 0}, l0{0.5, -1}, l1{1.5, 1};
  KernelCurve* arc = NewCircleCurve(&o, 1);
  SetCurveRangeT(arc, 1.5, 2);
  KernelCurve* line = NewLineCurve(&l0, &l1);
  KernelCurve* circle = NewCircleCurve(&l1, std::hypot(0.5, 1.0));  // through (1, 0)
  const Point2 bent[3] = {l0, l1, {3, 1}};
  KernelCurve* polyline = NewPcurveCurveFromPoints(bent, 3);
  // The unbounded crossing of the line finds both its meetings with the circle.
  EXPECT_EQ(IntersectCurvesGeneric(arc, line, list_), 2);
  ClearRecords();
  for (KernelCurve* other : {line, circle, polyline}) {
    for (int order = 0; order < 2; ++order) {
      KernelCurve* first = order == 0 ? arc : other;
      KernelCurve* second = order == 0 ? other : arc;
      const int generic = IntersectCurvesGeneric(first, second, list_);
      ClearRecords();
      const int n = IntersectCurves(first, second, 0, 0, list_);
      EXPECT_EQ(n, generic) << order;
      int at_seam = 0;
      for (int i = 0; i < n; ++i) {
        const CurveParam& on_arc = order == 0 ? Rec(i)->first : Rec(i)->second;
        if (std::fabs(Rec(i)->x - 1) < 1e-9 && std::fabs(Rec(i)->y) < 1e-9) {
          ++at_seam;
          EXPECT_EQ(on_arc.t, 2.0) << order;
        }
      }
      EXPECT_EQ(at_seam, 1) << order;
      ClearRecords();
      Arrays a;
      if (other != polyline) {
        EXPECT_EQ(IntersectCurvesToArrays(first, second, a.t1, a.t2, a.p, a.code, a.marker), n) << order;
      }
    }
  }
  for (KernelCurve* k : {arc, line, circle, polyline}) FreeCurve(k);
}

// The array form used by the loop crossing gives what the list form gives an
// empty list, over every ordered pair of a set of lines and arcs that cross,
// touch, share stretches, meet at the seam of a circle and meet themselves.
TEST_F(CurvePairIntersect, RecordsFormMatchesTheListForm) {
  const Point2 o{0, 0}, p1{1, 0}, p2{0, 1}, p3{-1, 0}, t0{-5, 1}, t1{5, 1}, l0{-5, -0.5}, l1{5, -0.5}, s0{1, -1},
      s1{1, 1}, c0{-2, 0}, c1{2, 0}, m0{-1, 0}, m1{3, 0};
  const double b = std::tan(kPi / 8);
  std::vector<KernelCurve*> curves = {NewCircleCurve(&o, 1),           NewArcCurveByBulge(&p1, &p2, b),
                                      NewArcCurveByBulge(&p2, &p3, b), NewArcCurveByBulge(&p1, &p2, b),
                                      NewLineCurve(&t0, &t1),          NewLineCurve(&l0, &l1),
                                      NewLineCurve(&s0, &s1),          NewLineCurve(&c0, &c1),
                                      NewLineCurve(&m0, &m1)};
  const Point2 square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  KernelCurve* polyline = NewPcurveCurveFromPoints(square, 5);
  int contacts = 0;
  for (KernelCurve* a : curves)
    for (KernelCurve* c : curves)
      for (uint8_t no_overlap = 0; no_overlap < 2; ++no_overlap) {
        CurveIntersection found[4];
        const int n = IntersectCurvesToRecords(a, c, 0, no_overlap, found);
        ASSERT_EQ(n, IntersectCurves(a, c, 0, no_overlap, list_));
        ASSERT_EQ(ListCount(list_), n);
        for (int i = 0; i < n; ++i) {
          EXPECT_EQ(found[i].x, Rec(i)->x);
          EXPECT_EQ(found[i].y, Rec(i)->y);
          EXPECT_EQ(found[i].first.t, Rec(i)->first.t);
          EXPECT_EQ(found[i].first.j, Rec(i)->first.j);
          EXPECT_EQ(found[i].second.t, Rec(i)->second.t);
          EXPECT_EQ(found[i].second.j, Rec(i)->second.j);
          EXPECT_EQ(found[i].code, Rec(i)->code);
          EXPECT_EQ(found[i].marker, Rec(i)->marker);
        }
        contacts += n;
        ClearRecords();
      }
  EXPECT_GT(contacts, 40);
  CurveIntersection found[4];
  EXPECT_EQ(IntersectCurvesToRecords(polyline, curves[4], 0, 0, found), -1);
  EXPECT_EQ(IntersectCurvesToRecords(curves[4], polyline, 0, 0, found), -1);
  curves.push_back(polyline);
  for (KernelCurve* k : curves) FreeCurve(k);
}

}  // namespace
}  // namespace kernel
