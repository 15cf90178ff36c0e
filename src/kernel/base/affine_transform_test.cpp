#include "kernel/base/affine_transform.h"

#include <gtest/gtest.h>

#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

void ExpectPoint(const Point2& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(AffineTransform, RotationScalingCompose) {
  AffineTransform m;
  const Point2 c{1, 1};
  RotationTransform(&c, kPi / 2, &m);
  Point2 p{2, 1}, out;
  ExpectPoint(*TransformPoint(&p, &m, &out), 1, 2);
  ExpectPoint(*TransformPoint(&c, &m, &out), 1, 1);
  ScalingTransform(&c, 2, 3, &m);
  p = {2, 2};
  ExpectPoint(*TransformPoint(&p, &m, &p), 3, 4);  // in place
  AffineTransform t, r;
  const Point2 v{1, 0}, o{0, 0};
  TranslationTransform(&v, &t);
  RotationTransform(&o, kPi / 2, &r);
  ComposeTransformInto(&t, &r);  // translate first, then rotate
  ExpectPoint(*TransformPoint(&o, &t, &out), 0, 1);
}

TEST(AffineTransform, ConformalAndOrientation) {
  const AffineTransform mirror{1, 0, 0, 0, -1, 0};
  const AffineTransform shear{1, 1, 0, 0, 1, 0};
  const AffineTransform scale{2, 0, 0, 0, 2, 0};
  EXPECT_TRUE(TransformIsConformal(&mirror));
  EXPECT_FALSE(TransformKeepsOrientation(&mirror));
  EXPECT_FALSE(TransformIsConformal(&shear));
  EXPECT_TRUE(TransformIsConformal(&scale));
  EXPECT_TRUE(TransformKeepsOrientation(&scale));
}

TEST(AffineTransform, FitRecoversKnownMapAndRotatesPairing) {
  const AffineTransform known{0.5, -2, 3, 1.5, 0.25, -1};
  const Point2 a[3] = {{0, 0}, {4, 1}, {-2, 5}};
  Point2 b[3];
  for (int i = 0; i < 3; ++i) TransformPoint(&a[i], &known, &b[i]);
  AffineTransform fit;
  ASSERT_TRUE(FitAffineTransform(a, b, 3, 0, &fit));
  EXPECT_NEAR(fit.m00, known.m00, 1e-9);
  EXPECT_NEAR(fit.m01, known.m01, 1e-9);
  EXPECT_NEAR(fit.tx, known.tx, 1e-9);
  EXPECT_NEAR(fit.m10, known.m10, 1e-9);
  EXPECT_NEAR(fit.m11, known.m11, 1e-9);
  EXPECT_NEAR(fit.ty, known.ty, 1e-9);
  // k = 1 pairs A[0] with B[1], A[1] with B[2], A[2] with B[0].
  const Point2 shifted[3] = {b[2], b[0], b[1]};
  ASSERT_TRUE(FitAffineTransform(a, shifted, 3, 1, &fit));
  EXPECT_NEAR(fit.m01, known.m01, 1e-9);
  const Point2 line[3] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_FALSE(FitAffineTransform(line, b, 3, 0, &fit));
}

}  // namespace
}  // namespace kernel
