#include "kernel/curve/pcurve_curve.h"

#include <gtest/gtest.h>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"

namespace kernel {
namespace {

TEST(PcurveCurve, RangeFollowsTheVertices) {
  const Point2 s{0, 0}, e{5, 0};
  KernelCurve* c = NewPcurveCurveAtPoint(&s);
  EXPECT_EQ(c->end.t, 0);
  EXPECT_EQ(c->end.j, -1);
  ASSERT_NE(PcurveCurveAppendLine(c, &e), nullptr);
  EXPECT_EQ(c->end.t, 1);
  EXPECT_EQ(c->end.j, 0);
  EXPECT_EQ(c->box.xmax, 5);
  ASSERT_NE(PcurveCurveRemoveLast(c), nullptr);
  EXPECT_EQ(PcurveCurveRemoveLast(c), nullptr);  // no vertex left
  FreeCurve(c);
}

TEST(PcurveCurve, SegmentsOfATrimmedRange) {
  const Point2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  KernelCurve* c = NewPcurveCurveFromPoints(pts, 3);
  EXPECT_EQ(c->end.t, 2);
  EXPECT_EQ(c->end.j, 1);
  EXPECT_EQ(c->box.xmax, 10);
  EXPECT_EQ(c->box.ymax, 10);
  KernelCurve* s1 = PcurveCurveSegment(c, 1);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->kind, kCurveLine);
  EXPECT_EQ(s1->start.j, 1);
  EXPECT_EQ(s1->end.j, 2);
  Point2 a;
  CurveStartPoint(s1, &a);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(PcurveCurveSegment(c, 2), nullptr);
  FreeCurve(s1);
  c->start = {0.5, 0};
  c->end = {1.25, 1};
  KernelCurve* f = PcurveCurveSegment(c, 0);
  KernelCurve* g = PcurveCurveSegment(c, 1);
  EXPECT_EQ(f->start.t, 0.5);
  EXPECT_EQ(f->end.t, 1);
  EXPECT_EQ(g->start.t, 0);
  EXPECT_EQ(g->end.t, 0.25);
  EXPECT_EQ(g->end.j, 1);
  for (KernelCurve* k : {c, f, g}) FreeCurve(k);
}

TEST(PcurveCurve, JoinLinesAndArcs) {
  const Point2 p0{0, 0}, p1{10, 0}, p2{10, 10}, far0{50, 50}, far1{60, 50};
  KernelCurve* a = NewLineCurve(&p0, &p1);
  KernelCurve* b = NewArcCurveByBulge(&p1, &p2, 0.5);
  KernelList* l = ListCreate();
  ListAppend(l, b);
  ListAppend(l, a);
  KernelList* out = JoinCurvesToPcurves(l, 1e-9, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  auto* pc = static_cast<KernelCurve*>(ListFirstData(out));
  EXPECT_EQ(pc->end.t, 2);
  ListDestroyWith(out, FreeCurveData);
  KernelCurve* c = NewLineCurve(&far0, &far1);
  ListAppend(l, c);
  out = JoinCurvesToPcurves(l, 1e-9, nullptr);
  EXPECT_EQ(ListCount(out), 2);
  ListDestroyWith(out, FreeCurveData);
  KernelList* segs = ExplodePcurveCurve(static_cast<KernelCurve*>(nullptr), nullptr);
  EXPECT_EQ(segs, nullptr);
  ListDestroyWith(l, FreeCurveData);
}

}  // namespace
}  // namespace kernel
