#include "kernel/curve/scan_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

class ScanLine : public ::testing::Test {
 protected:
  void SetUp() override {
    hits_ = ScanHitLiveCount();
    for (auto& l : lists_) l = ListCreate();
  }
  void TearDown() override {
    for (auto& l : lists_) ListDestroyWith(l, FreeScanHit);
    EXPECT_EQ(ScanHitLiveCount(), hits_);
  }
  const ScanHit* Hit(int line, int i) const {
    ListNode* n = ListFirst(lists_[line]);
    while (i-- > 0 && n) n = n->next;
    return n ? static_cast<const ScanHit*>(n->data) : nullptr;
  }
  int32_t hits_ = 0;
  KernelList* lists_[5];
  const Point2 origin_{0, 0};
};

TEST_F(ScanLine, VerticalLineOverItsRangeAndASubRange) {
  const Point2 a{0, -0.5}, b{0, 3.5};
  KernelCurve* l = NewLineCurve(&a, &b);
  int owner = 0;
  EXPECT_EQ(CurveScanLineCrossings(l, &origin_, 1, 1, 0, &owner, lists_, 5), 4);
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(Hit(k, 0), nullptr);
    EXPECT_NEAR(Hit(k, 0)->y, k, 1e-12);
    EXPECT_EQ(Hit(k, 0)->interior, 1);
    EXPECT_EQ(Hit(k, 0)->index, 1);
    EXPECT_EQ(Hit(k, 0)->owner, &owner);
  }
  EXPECT_EQ(ListCount(lists_[4]), 0);
  SetCurveRangeT(l, 0.125, 0.375);  // y from 0 to 1: hits at the range ends
  EXPECT_EQ(CurveScanLineCrossings(l, &origin_, 1, 1, 0, nullptr, lists_, 5), 2);
  EXPECT_EQ(Hit(0, 1)->interior, 0);
  EXPECT_EQ(Hit(1, 1)->interior, 0);
  FreeCurve(l);
}

TEST_F(ScanLine, ParallelLinesAndLinesBeyondTheLastList) {
  const Point2 a{0, 1}, b{5, 1}, c{1, -3}, d{1, 30};
  KernelCurve* along = NewLineCurve(&a, &b);
  KernelCurve* tall = NewLineCurve(&c, &d);
  EXPECT_EQ(CurveScanLineCrossings(along, &origin_, 1, 1, 0, nullptr, lists_, 5), 0);
  EXPECT_EQ(CurveScanLineCrossings(tall, &origin_, 1, 1, 0, nullptr, lists_, 5), 5);
  FreeCurve(along);
  FreeCurve(tall);
}

TEST_F(ScanLine, ArcsSecantTouchingAndZeroRadius) {
  const Point2 c{0, 2.5};
  KernelCurve* circle = NewCircleCurve(&c, 1);
  // Lines 2 and 3 cut the circle, line 2 on the rest of the circle (index 1).
  EXPECT_EQ(CurveScanLineCrossings(circle, &origin_, 1, 1, 0, nullptr, lists_, 5), 4);
  ASSERT_EQ(ListCount(lists_[2]), 2);
  ASSERT_EQ(ListCount(lists_[3]), 2);
  EXPECT_GT(Hit(3, 0)->x, Hit(3, 1)->x);  // F + w (cos, sin) comes first
  EXPECT_EQ(Hit(3, 0)->interior, 1);
  EXPECT_EQ(Hit(2, 0)->index, 1);
  EXPECT_GT(Hit(2, 0)->param, 1);
  FreeCurve(circle);
  // Touching: kept only at a range end.
  const Point2 top{0, 3}, left{-1, 2}, right{1, 2};
  KernelCurve* half = NewArcCurveByBulge(&right, &left, 1);
  KernelCurve* quarter = NewArcCurveByBulge(&top, &left, std::tan(kPi / 8));
  EXPECT_EQ(ListCount(lists_[3]), 2);
  CurveScanLineCrossings(half, &origin_, 1, 1, 0, nullptr, lists_, 5);
  EXPECT_EQ(ListCount(lists_[3]), 2);
  CurveScanLineCrossings(quarter, &origin_, 1, 1, 0, nullptr, lists_, 5);
  ASSERT_EQ(ListCount(lists_[3]), 3);
  EXPECT_EQ(Hit(3, 2)->interior, 0);
  FreeCurve(half);
  FreeCurve(quarter);
  const Point2 m{3, 2};
  KernelCurve* point = NewCircleCurve(&m, 0);
  ASSERT_NE(point, nullptr);
  const int before = ListCount(lists_[2]);
  EXPECT_EQ(CurveScanLineCrossings(point, &origin_, 1, 1, 0, nullptr, lists_, 5), 1);
  EXPECT_EQ(ListCount(lists_[2]), before + 1);
  EXPECT_DOUBLE_EQ(static_cast<const ScanHit*>(ListLastData(lists_[2]))->param, 0);
  FreeCurve(point);
}

// A curve's own scan looks only at the lines its box reaches: the same hits,
// in the same order and bit for bit, as the scan of the arc over every line
// of its circle, for shallow and short arcs (whose circle spans many more
// lines than they do), arcs past a half turn (their rest of the circle with a
// bulge near zero) and tiny arcs, at several scan angles and spacings.
TEST(ScanLineWindow, ArcsGiveTheHitsOfTheirWholeCircle) {
  struct Case {
    Point2 a, b;
    double bulge;
  };
  const Case cases[] = {
      {{0.3, 0.1}, {2.1, 1.7}, 0.05},   {{5, 5}, {4, 7.5}, -0.03},       {{1, 1}, {3, 1}, 1},
      {{1, 4}, {3, 4.2}, 3.5},          {{2, 2}, {2.0004, 2.0003}, 0.2}, {{0, 6}, {0.01, 5.99}, -40},
      {{-3, 2}, {7, 2.5}, 0.002},       {{4, 0}, {4, 9}, 0.7},
  };
  const double angles[] = {0, 0.3, 1.2, kPi / 2};
  const double spacings[] = {0.05, 0.37};
  const Point2 origin{-1, -2};
  constexpr int kLines = 400;
  for (const Case& c : cases)
    for (double angle : angles)
      for (double h : spacings) {
        KernelCurve* arc = NewArcCurveByBulge(&c.a, &c.b, c.bulge);
        ASSERT_NE(arc, nullptr);
        std::vector<KernelList*> windowed(kLines), whole(kLines);
        for (int k = 0; k < kLines; ++k) windowed[k] = ListCreate(), whole[k] = ListCreate();
        const double cs = std::cos(angle), sn = std::sin(angle);
        const int n = CurveScanLineCrossings(arc, &origin, h, cs, sn, nullptr, windowed.data(), kLines);
        const int m = ArcRecordScanCrossings(static_cast<const ArcRecord*>(arc->geometry), arc->start.t, arc->end.t,
                                             &origin, h, cs, sn, nullptr, whole.data(), kLines);
        EXPECT_EQ(n, m) << c.bulge << " " << angle << " " << h;
        int seen = 0;
        for (int k = 0; k < kLines; ++k) {
          ASSERT_EQ(ListCount(windowed[k]), ListCount(whole[k])) << c.bulge << " " << angle << " line " << k;
          for (ListNode *x = ListFirst(windowed[k]), *y = ListFirst(whole[k]); x && y; x = x->next, y = y->next) {
            const auto* p = static_cast<const ScanHit*>(x->data);
            const auto* q = static_cast<const ScanHit*>(y->data);
            EXPECT_EQ(p->x, q->x);
            EXPECT_EQ(p->y, q->y);
            EXPECT_EQ(p->param, q->param);
            EXPECT_EQ(p->index, q->index);
            EXPECT_EQ(p->interior, q->interior);
            ++seen;
          }
          ListDestroyWith(windowed[k], FreeScanHit);
          ListDestroyWith(whole[k], FreeScanHit);
        }
        EXPECT_EQ(seen, m);
        FreeCurve(arc);
      }
}

TEST_F(ScanLine, OtherKindsAreRefused) {
  const Point2 p{0, 0}, t{1, 0};
  KernelCurve* corner = NewCornerCurve(&p, &t, &t);
  EXPECT_EQ(CurveScanLineCrossings(corner, &origin_, 1, 1, 0, nullptr, lists_, 5), -1);
  FreeCurve(corner);
}

}  // namespace
}  // namespace kernel
