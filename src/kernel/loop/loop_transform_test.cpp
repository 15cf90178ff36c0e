#include "kernel/loop/loop_transform.h"

#include <gtest/gtest.h>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

void ExpectBox(const CurveBox& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.xmin, x0, 1e-12);
  EXPECT_NEAR(b.ymin, y0, 1e-12);
  EXPECT_NEAR(b.xmax, x1, 1e-12);
  EXPECT_NEAR(b.ymax, y1, 1e-12);
}

TEST(LoopTransform, QuarterTurnOfAProfileKeepsItsSense) {
  KernelList* loops = ListCreate();
  ListAppend(loops, PolygonLoop(Rect(0, 0, 1, 1)));
  KernelProfile* p = NewProfile(loops);
  const Point2 origin{0, 0};
  ASSERT_EQ(RotateProfile(p, &origin, kPi / 2), p);
  const auto* loop = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  ExpectBox(loop->box, -1, 0, 0, 1);
  EXPECT_EQ(LoopOrientation(loop), 0);
  KernelProfile bare{nullptr, nullptr, nullptr};
  EXPECT_EQ(RotateProfile(&bare, &origin, 1), nullptr);
  FreeProfile(p);
}

TEST(LoopTransform, HalfTurnTwiceAndMirrorAndMove) {
  KernelLoop* loop = PolygonLoop(Rect(1, 2, 4, 3));
  const Point2 c{0, 0};
  RotateLoopCS(loop, &c, -1, 0);
  ExpectBox(loop->box, -4, -3, -1, -2);
  RotateLoopCS(loop, &c, -1, 0);
  ExpectBox(loop->box, 1, 2, 4, 3);
  const Point2 on{0, 0}, normal{1, 0};  // the y axis
  MirrorLoop(loop, &on, &normal);
  ExpectBox(loop->box, -4, 2, -1, 3);
  EXPECT_EQ(LoopOrientation(loop), 1);  // a mirror reverses the sense
  const Point2 v{10, -2};
  TranslateLoop(loop, &v);
  ExpectBox(loop->box, 6, 0, 9, 1);
  FreeLoop(loop);
}

TEST(LoopTransform, ShearAnArcCannotFollowStillRenewsTheBox) {
  const Point2 c{0, 0}, a{0, -1}, b{5, -1};
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, 1, 0, kPi, 1), 1));
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&a, &b), 1));
  KernelLoop* loop = NewLoop(nullptr, edges);
  const AffineTransform shear{1, 1, 0, 0, 1, 0};
  ASSERT_EQ(TransformLoop(loop, &shear), loop);
  // The line became (-1,-1)-(4,-1); the arc stayed: the box holds both.
  ExpectBox(loop->box, -1, -1, 4, 1);
  FreeLoop(loop);
}

}  // namespace
}  // namespace kernel
