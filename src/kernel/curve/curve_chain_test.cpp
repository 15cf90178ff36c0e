#include "kernel/curve/curve_chain.h"

#include <gtest/gtest.h>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"

namespace kernel {
namespace {

struct Three {
  KernelCurve* a;
  KernelCurve* b;
  KernelCurve* c;
  Three() {
    const Point2 p0{0, 0}, p1{1, 0}, p2{1, 1}, p3{0, 1};
    a = NewLineCurve(&p0, &p1);
    b = NewLineCurve(&p1, &p2);
    c = NewLineCurve(&p2, &p3);
  }
  ~Three() {
    FreeCurve(a);
    FreeCurve(b);
    FreeCurve(c);
  }
};

TEST(ChainCurves, OrdersByNearestEnds) {
  Three t;
  KernelList* src = ListCreate();
  for (KernelCurve* k : {t.a, t.c, t.b}) ListAppend(src, k);
  KernelList* out = ChainCurves(src, CurveStartPointFn, CurveEndPointFn, 0, nullptr);
  ASSERT_EQ(ListCount(out), 3);
  EXPECT_EQ(ListCount(src), 0);  // moved
  ListNode* n = ListFirst(out);
  EXPECT_EQ(n->data, t.a);
  EXPECT_EQ(n->next->data, t.b);
  EXPECT_EQ(n->next->next->data, t.c);
  ListDestroy(out);
  ListDestroy(src);
}

TEST(ChainCurves, InPlaceFrontAndGap) {
  Three t;
  KernelList* l = ListCreate();
  for (KernelCurve* k : {t.b, t.a}) ListAppend(l, k);  // a ends where b starts: goes in front
  double gap = -1;
  void* before = nullptr;
  void* after = nullptr;
  KernelList* out = ChainCurvesGap(l, CurveStartPointFn, CurveEndPointFn, 1, l, &gap, &before, &after);
  EXPECT_EQ(out, l);
  EXPECT_EQ(ListFirstData(l), t.a);
  EXPECT_EQ(gap, 0);
  ListDestroy(l);
  KernelList* empty = ListCreate();
  KernelList* e = ChainCurvesGap(empty, CurveStartPointFn, CurveEndPointFn, 0, nullptr, &gap, nullptr, nullptr);
  EXPECT_EQ(ListCount(e), 0);
  EXPECT_EQ(gap, 0);
  ListDestroy(e);
  ListDestroy(empty);
}

TEST(ChainCurves, KeepDirectionCountsTheGap) {
  // c reversed would fit b's end exactly; kept in its own direction it leaves a gap.
  const Point2 p0{0, 0}, p1{1, 0}, p2{3, 0};
  KernelCurve* a = NewLineCurve(&p0, &p1);
  KernelCurve* c = NewLineCurve(&p2, &p1);
  KernelList* l = ListCreate();
  ListAppend(l, a);
  ListAppend(l, c);
  double gap = 0;
  void* before = nullptr;
  void* after = nullptr;
  ChainCurvesGap(l, CurveStartPointFn, CurveEndPointFn, 1, l, &gap, &before, &after);
  // Of the own-direction joins (a's end to c's start 2, c's end to a's start 1)
  // the shorter wins: c goes in front and leaves a gap of 1.
  EXPECT_DOUBLE_EQ(gap, 1);
  EXPECT_EQ(ListFirstData(l), c);
  EXPECT_EQ(before, a);
  EXPECT_EQ(after, c);
  EXPECT_DOUBLE_EQ(ChainLargestGap(l, CurveStartPointFn, CurveEndPointFn, nullptr, nullptr), 0);
  EXPECT_EQ(ListCount(l), 2);
  ListDestroy(l);
  FreeCurve(a);
  FreeCurve(c);
}

}  // namespace
}  // namespace kernel
