#include "kernel/base/curve_box.h"

#include <gtest/gtest.h>

#include "kernel/curve/kernel_curve.h"

namespace kernel {
namespace {

// The segment index is the integer part of t truncated towards zero (the
// loop code reads it as the polyline segment t falls in), and a positive
// contact code is a multiplicity whose parity tells crossing from touching.
TEST(CurveRecords, SegmentIndexTruncatesAndContactCodesGoByParity) {
  const struct {
    double t;
    int32_t j;
  } indexes[] = {{1.999, 1}, {-0.5, 0}, {2.0, 2}, {0.0, 0}, {-1.5, -1}};
  for (const auto& c : indexes) {
    CurveParam p{c.t, 99};
    EXPECT_EQ(SetParamSegmentIndex(&p), c.j) << c.t;
    EXPECT_EQ(p.j, c.j) << c.t;
  }
  const struct {
    int32_t code;
    bool crossing, touching, coincident;
  } codes[] = {{1, true, false, false},  {2, false, true, false},  {3, true, false, false},
               {4, false, true, false},  {-1, false, false, true}, {-2, false, false, true}};
  for (const auto& c : codes) {
    EXPECT_EQ(IsCrossingCode(c.code), c.crossing) << c.code;
    EXPECT_EQ(IsTouchingCode(c.code), c.touching) << c.code;
    EXPECT_EQ(IsCoincidenceCode(c.code), c.coincident) << c.code;
  }
}

TEST(CurveBox, OverlapUsesCoarseMargin) {
  const CurveBox a{0, 0, 1, 1};
  const CurveBox touching{1, 0, 2, 1};
  const CurveBox near{1 + 1e-11, 0, 2, 1};
  const CurveBox apart{1 + 2e-11, 0, 2, 1};
  const CurveBox half{1.5, 0, 2, 1};
  EXPECT_TRUE(BoxesOverlap(&a, &touching));
  EXPECT_TRUE(BoxesOverlap(&a, &near));
  EXPECT_FALSE(BoxesOverlap(&a, &apart));
  EXPECT_TRUE(BoxesOverlapWithin(&a, &half, 0.5));
  EXPECT_FALSE(BoxesOverlapWithin(&a, &half, 0.4));
}

TEST(CurveBox, GrowAndBuild) {
  CurveBox b{0, 0, 2, 2};
  const Point2 inside{1, 1}, left_above{-1, 3};
  BoxAddPoint(&b, &inside);
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.ymax, 2);
  BoxAddPoint(&b, &left_above);
  EXPECT_EQ(b.xmin, -1);
  EXPECT_EQ(b.ymax, 3);
  EXPECT_EQ(b.xmax, 2);
  EXPECT_EQ(b.ymin, 0);
  CurveBox m1, m2;
  const Point2 c{1, 1};
  MakeBoxAround(&m1, &c, -4, 2);
  MakeBoxAround(&m2, &c, 4, 2);
  EXPECT_EQ(m1.xmin, m2.xmin);
  EXPECT_EQ(m1.xmax, 3);
  const Point2 hi{5, 5}, lo{0, 0};
  CurveBox* inverted = NewBox(&hi, &lo);
  ASSERT_NE(inverted, nullptr);
  EXPECT_EQ(inverted->xmin, 5);  // corners are not reordered
  FreeBox(inverted);
}

TEST(CurveBox, ListBox) {
  KernelList* l = ListCreate();
  CurveBox b{7, 7, 7, 7};
  EXPECT_FALSE(CurveListBox(l, &b));
  EXPECT_EQ(b.xmin, 7);
  const Point2 a0{0, 0}, a1{1, 2}, b0{-3, 1}, b1{0, 5};
  KernelCurve* c1 = NewLineCurve(&a0, &a1);
  KernelCurve* c2 = NewLineCurve(&b0, &b1);
  ListAppend(l, c1);
  ASSERT_TRUE(CurveListBox(l, &b));
  EXPECT_EQ(b.xmax, 1);
  EXPECT_EQ(b.ymax, 2);
  ListAppend(l, c2);
  ASSERT_TRUE(CurveListBox(l, &b));
  EXPECT_EQ(b.xmin, -3);
  EXPECT_EQ(b.ymax, 5);
  ListDestroyWith(l, FreeCurveData);
}

}  // namespace
}  // namespace kernel
