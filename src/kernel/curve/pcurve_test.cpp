#include "kernel/curve/pcurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

// (0, 0) -> (10, 0) straight, then a half circle to (10, 10).
Pcurve* LineThenHalfCircle() {
  const Point2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  Pcurve* p = NewPcurveFromPoints(pts, 3);
  PcurveSegment(&p->piece, 1)->bulge = 1;
  return p;
}

TEST(Pcurve, MeasuresAndEvaluation) {
  Pcurve* p = LineThenHalfCircle();
  EXPECT_NEAR(PcurveLength(&p->piece, 0, 2, 0), 10 + 5 * kPi, 1e-12);
  Point2 pt;
  ASSERT_TRUE(PcurvePointAt(&p->piece, 1.5, &pt, nullptr));
  EXPECT_NEAR(pt.x, 15, 1e-12);
  EXPECT_NEAR(pt.y, 5, 1e-12);
  EXPECT_FALSE(PcurveIsClosed(&p->piece));
  CurveBox b;
  ASSERT_TRUE(PcurveBox(&p->piece, 0, 2, 0, &b));
  EXPECT_NEAR(b.xmax, 15, 1e-12);
  KernelList* l = ListCreate();
  EXPECT_EQ(PcurveAxisExtremes(&p->piece, 0, 2, 0, 0, l), 1);
  auto* x = static_cast<AxisExtreme*>(ListFirstData(l));
  EXPECT_NEAR(x->value, 15, 1e-12);
  EXPECT_EQ(x->side, 1);
  ListDestroyWith(l, KernelFree);
  FreePcurve(p);
}

TEST(Pcurve, LocateParam) {
  Pcurve* p = LineThenHalfCircle();
  struct Case {
    double t;
    int32_t seg;
    double t_after;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{1.5, 1, 1.5}, Case{-2, 0, 0}, Case{-0.5, 0, -0.5}}) {
    double t = c.t;
    int32_t i = -9;
    ASSERT_TRUE(PcurveLocateParam(&p->piece, &t, &i)) << c.t;
    EXPECT_EQ(i, c.seg) << c.t;
    EXPECT_EQ(t, c.t_after) << c.t;
  }
  double far = 5;
  int32_t i;
  EXPECT_FALSE(PcurveLocateParam(&p->piece, &far, &i));
  FreePcurve(p);
}

TEST(Pcurve, GrowthShrinkAndChaining) {
  PcurvePiece* piece = NewPcurvePiece(nullptr, 1);
  piece->count = 1;
  piece->vertices[0] = piece->vertices[1] = 0;
  const Point2 a{1, 0};
  ASSERT_NE(PcurveAppendVertex(piece, &a, 0), nullptr);
  EXPECT_EQ(piece->capacity, 12);  // count + 11
  ASSERT_NE(PcurveRemoveLastVertex(piece), nullptr);
  EXPECT_EQ(PcurveRemoveLastVertex(piece), nullptr);
  EXPECT_EQ(piece->count, 0);
  FreePcurvePiece(piece);

  const Point2 pts[2] = {{0, 0}, {1, 0}};
  Pcurve* p = NewPcurveFromPoints(pts, 2);
  const Point2 A{0, 0}, B{0, 1};
  ASSERT_NE(PcurveChainSegment(&p->piece, &A, &B, 0, 1e-9), nullptr);
  ASSERT_EQ(p->piece.count, 3);
  const double expect[3][2] = {{1, 0}, {0, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p->piece.vertices[3 * k], expect[k][0]);
    EXPECT_EQ(p->piece.vertices[3 * k + 1], expect[k][1]);
  }
  const Point2 far{7, 7};
  EXPECT_EQ(PcurveChainSegment(&p->piece, &far, &far, 0, 1e-9), nullptr);
  EXPECT_EQ(p->piece.count, 3);
  FreePcurve(p);
}

TEST(Pcurve, SubRangeAcrossSegments) {
  Pcurve* p = LineThenHalfCircle();
  PcurvePiece* s = PcurveSubRange(&p->piece, 0.5, 1.5, 0, nullptr);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->count, 3);
  EXPECT_NEAR(s->vertices[0], 5, 1e-12);
  EXPECT_NEAR(s->vertices[3], 10, 1e-12);
  EXPECT_NEAR(s->vertices[6], 15, 1e-12);
  EXPECT_NEAR(s->vertices[7], 5, 1e-12);
  EXPECT_NEAR(s->vertices[5], std::sqrt(2.0) - 1, 1e-12);  // quarter of the half circle
  FreePcurvePiece(s);
  EXPECT_EQ(PcurveSubRange(&p->piece, 2, 3, 0, nullptr), nullptr);
  PcurvePiece empty{nullptr, 0, 0};
  EXPECT_EQ(PcurveSubRange(&empty, 0, 1, 0, nullptr), nullptr);
  FreePcurve(p);
}

// Accessors take a missing polyline or piece and answer with nothing.
TEST(PcurveChain, AccessorsOfAMissingPolylineAnswerNothing) {
  Point2 p{7, 7};
  int32_t k = 0;
  EXPECT_EQ(PcurveVertexCount(nullptr), 0);
  EXPECT_EQ(PcurveCapacity(nullptr), 0);
  EXPECT_EQ(PcurveVertices(nullptr), nullptr);
  EXPECT_EQ(PcurveLastSegment(nullptr), nullptr);
  EXPECT_EQ(PcurveSegmentByIndex(nullptr, &k), nullptr);
  EXPECT_FALSE(PcurveStartPoint(nullptr, &p));
  EXPECT_FALSE(PcurveEndPoint(nullptr, &p));
  EXPECT_FALSE(PcurveIsClosed(nullptr));
  EXPECT_EQ(PcurveTotalVertices(nullptr), 0);
  EXPECT_EQ(PcurveFirstPiece(nullptr), nullptr);
  EXPECT_EQ(PcurveLastPiece(nullptr), nullptr);
  EXPECT_EQ(PcurveFirstVertices(nullptr), nullptr);
  EXPECT_EQ(PcurveSegmentAt(nullptr, 0), nullptr);
  EXPECT_EQ(PcurveFinalSegment(nullptr), nullptr);
  EXPECT_FALSE(PcurveChainStartPoint(nullptr, &p));
  EXPECT_FALSE(PcurveChainEndPoint(nullptr, &p));
  EXPECT_EQ(PcurveChainIsClosed(nullptr), 0);
  EXPECT_EQ(p.x, 7);  // nothing written
}

TEST(PcurveChain, PiecesShareTheRunningNumbering) {
  const Point2 a[3] = {{0, 0}, {1, 0}, {2, 0}};
  const Point2 b[4] = {{2, 0}, {3, 0}, {4, 0}, {5, 1}};
  Pcurve* p = NewPcurveFromPoints(a, 3);
  p->further = ListCreate();
  PcurvePiece* more = NewPcurvePiece(nullptr, 4);
  more->count = 4;
  PcurveSetVertices(b, 4, more);
  ListAppend(p->further, more);
  EXPECT_EQ(PcurveTotalVertices(p), 6);
  const BulgeSegment* s = PcurveSegmentAt(p, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sx, 2);
  EXPECT_EQ(s->ex, 3);
  EXPECT_EQ(PcurveSegmentAt(p, 5), nullptr);
  EXPECT_EQ(PcurveSegmentAt(p, -1), nullptr);
  Point2 e;
  ASSERT_TRUE(PcurveChainEndPoint(p, &e));
  EXPECT_EQ(e.x, 5);
  EXPECT_NEAR(PcurveChainLength(p, 0, 5), 4 + std::sqrt(2.0), 1e-12);
  Pcurve* c = CopyPcurve(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PcurveTotalVertices(c), 6);
  FreePcurve(c);
  FreePcurve(p);
  FreePcurve(nullptr);
}

TEST(PcurveChain, CloseAndEvaluateBelowStart) {
  const Point2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  Pcurve* p = NewPcurveFromPoints(pts, 3);
  ASSERT_NE(PcurveChainClose(p), nullptr);
  EXPECT_EQ(p->piece.count, 4);
  EXPECT_EQ(PcurveChainIsClosed(p), 1);
  Point2 d[2];
  EXPECT_FALSE(PcurveDerivatives(p, -0.5, 1, d));
  EXPECT_EQ(d[0].x, 0);  // the start point is written anyway
  EXPECT_EQ(d[1].x, 10);
  FreePcurve(p);
}

}  // namespace
}  // namespace kernel
