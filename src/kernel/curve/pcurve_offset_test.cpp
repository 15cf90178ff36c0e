// Offsets of closed bulge polylines checked by invariants: every offset point
// lies at the offset distance from the source, areas follow the Steiner
// formula for convex shapes, and an outward offset taken back inward returns
// the source (with the known fillets at concave corners).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/base/kernel_memory.h"
#include "kernel/curve/pcurve.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

struct V3 {
  double x, y, b;
};

struct Shape {
  std::string name;
  std::vector<V3> vertices;  // closed, counter-clockwise; b is the bulge to the next vertex
  bool convex;
  int concave_corners;  // right angles
};

// Printed by name (gtest would dump raw bytes otherwise).
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

Pcurve* Build(const std::vector<V3>& v) {
  Pcurve* p = NewPcurve(static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    p->piece.vertices[3 * i] = v[i].x;
    p->piece.vertices[3 * i + 1] = v[i].y;
    if (i + 1 < v.size()) p->piece.vertices[3 * i + 2] = v[i].b;
  }
  return p;
}

double Area(const PcurvePiece* p) {
  double a = 0;
  for (int32_t i = 0; i + 1 < p->count; ++i) {
    const BulgeSegment* s = PcurveSegment(p, i);
    a += (s->sx * s->ey - s->ex * s->sy) / 2;
    if (s->bulge != 0) {
      const double theta = 4 * std::atan(s->bulge);
      const double r = SegmentRadius(s);
      a += (theta - std::sin(theta)) * r * r / 2;
    }
  }
  return a;
}

double Perimeter(const PcurvePiece* p) { return PcurveLength(p, 0, p->count - 1, 0); }

double DistanceToSource(const PcurvePiece* src, const Point2* x) {
  double best = 1e300;
  for (int32_t i = 0; i + 1 < src->count; ++i) {
    const BulgeSegment* s = PcurveSegment(src, i);
    double t;
    Point2 foot;
    if (SegmentProjectPoint(s, x, &t, &foot)) best = std::fmin(best, Point2Distance(&foot, x));
    const Point2 a = SegmentStart(s), b = SegmentEnd(s);
    best = std::fmin(best, std::fmin(Point2Distance(&a, x), Point2Distance(&b, x)));
  }
  return best;
}

std::string Row(const Shape& s, double d) {
  std::ostringstream o;
  o.precision(17);
  o << "{\"" << s.name << "\", {";
  for (const V3& v : s.vertices) o << "{" << v.x << ", " << v.y << ", " << v.b << "}, ";
  o << "}} offset " << d;
  return o.str();
}

// Offsets a closed shape and expects one closed piece back.
Pcurve* OffsetOne(const Pcurve* src, double d, const std::string& row) {
  KernelList* out = OffsetPcurveChain(src, d);
  EXPECT_EQ(ListCount(out), 1) << row;
  auto* r = static_cast<Pcurve*>(ListFirstData(out));
  for (ListNode* n = ListFirst(out); n; n = n->next)
    if (n->data != r) FreePcurve(static_cast<Pcurve*>(n->data));
  ListDestroy(out);
  if (r) {
    EXPECT_EQ(PcurveChainIsClosed(r), 1) << row;
  }
  return r;
}

const double q8 = std::tan(kPi / 8);

const std::vector<Shape> kShapes = {
    {"square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, true, 0},
    // Two right-angle concave corners at the top of the notch.
    {"notched_rectangle",
     {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {6, 3, 0}, {6, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}},
     false,
     2},
    {"circle", {{5, 0, 1}, {-5, 0, 1}, {5, 0, 0}}, true, 0},
    {"slot", {{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}, {0, 0, 0}}, true, 0},
    {"polyline_with_arcs", {{0, 0, 0}, {8, 0, q8}, {10, 2, 0}, {10, 6, 0.2}, {0, 6, 0}, {0, 0, 0}}, true, 0},
};

class OffsetProperty : public ::testing::TestWithParam<Shape> {};

TEST_P(OffsetProperty, EveryPointAtTheDistance) {
  const Shape& shape = GetParam();
  Pcurve* src = Build(shape.vertices);
  // 0.75 keeps the notch (width 2) open: at 1 its two walls would meet.
  for (double d : {0.75, -0.5}) {
    const std::string row = Row(shape, d);
    Pcurve* off = OffsetOne(src, d, row);
    if (!off) continue;
    const PcurvePiece* p = &off->piece;
    for (int32_t i = 0; i + 1 < p->count; ++i) {
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        Point2 x;
        SegmentPointAt(PcurveSegment(p, i), t, &x, nullptr);
        ASSERT_NEAR(DistanceToSource(&src->piece, &x), std::fabs(d), 1e-9) << row << " segment " << i << " t " << t;
      }
    }
    // Outward offsets grow the area, inward ones shrink it.
    EXPECT_EQ(Area(p) > Area(&src->piece), d > 0) << row;
    FreePcurve(off);
  }
  FreePcurve(src);
}

TEST_P(OffsetProperty, OutwardThenBackReturnsTheSource) {
  const Shape& shape = GetParam();
  Pcurve* src = Build(shape.vertices);
  const double d = 0.75;
  const std::string row = Row(shape, d);
  const double a0 = Area(&src->piece), p0 = Perimeter(&src->piece);
  Pcurve* out = OffsetOne(src, d, row);
  ASSERT_NE(out, nullptr);
  if (shape.convex) {
    EXPECT_NEAR(Area(&out->piece), a0 + p0 * d + kPi * d * d, 1e-9) << row;  // Steiner
  }
  Pcurve* back = OffsetOne(out, -d, row);
  ASSERT_NE(back, nullptr);
  const double fillet = shape.concave_corners * (1 - kPi / 4) * d * d;
  EXPECT_NEAR(Area(&back->piece), a0 + fillet, 1e-9) << row;
  if (shape.convex) {
    EXPECT_NEAR(Perimeter(&back->piece), p0, 1e-9) << row;
  }
  FreePcurve(back);
  FreePcurve(out);
  FreePcurve(src);
}

// The same shape moved, mirrored or run backwards gives the moved answer.
TEST_P(OffsetProperty, TransformedRowsGiveTransformedAnswers) {
  const Shape& shape = GetParam();
  const double d = 0.6;
  Pcurve* src = Build(shape.vertices);
  Pcurve* base = OffsetOne(src, d, Row(shape, d));
  ASSERT_NE(base, nullptr);
  const double expected = Area(&base->piece);

  std::vector<V3> moved = shape.vertices, mirrored = shape.vertices, reversed;
  for (V3& v : moved) {
    v.x += 123.25;
    v.y -= 77.5;
  }
  for (V3& v : mirrored) {
    v.x = -v.x;
    v.b = -v.b;
  }
  for (size_t i = shape.vertices.size(); i-- > 0;) {
    V3 v = shape.vertices[i];
    v.b = i > 0 ? -shape.vertices[i - 1].b : 0;
    reversed.push_back(v);
  }
  struct Variant {
    const char* name;
    std::vector<V3> vertices;
    double distance, sign;
  };
  // A mirrored or reversed loop runs clockwise: its outside is on the left.
  for (const Variant& var : {Variant{"moved", moved, d, 1}, Variant{"mirrored", mirrored, -d, -1},
                             Variant{"reversed", reversed, -d, -1}}) {
    Pcurve* s = Build(var.vertices);
    Pcurve* o = OffsetOne(s, var.distance, Row(shape, var.distance) + " " + var.name);
    ASSERT_NE(o, nullptr) << var.name;
    EXPECT_NEAR(var.sign * Area(&o->piece), expected, 1e-8) << shape.name << " " << var.name;
    FreePcurve(o);
    FreePcurve(s);
  }
  FreePcurve(base);
  FreePcurve(src);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OffsetProperty, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return info.param.name; });

TEST(PcurveOffset, SquareCornersGetArcsOutsideAndTrimInside) {
  const Point2 sq[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  Pcurve* p = NewPcurveFromPoints(sq, 5);
  Pcurve* out = NewPcurve(7, 1);
  EXPECT_EQ(OffsetPcurveFrom(&p->piece, 0, 1, &out->piece), 5);
  ASSERT_EQ(out->piece.count, 9);  // four sides and four corner arcs
  int arcs = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const BulgeSegment* s = PcurveSegment(&out->piece, i);
    if (s->bulge != 0) {
      ++arcs;
      EXPECT_NEAR(s->bulge, q8, 1e-12);
      EXPECT_NEAR(SegmentRadius(s), 1, 1e-12);
    }
  }
  EXPECT_EQ(arcs, 4);
  FreePcurve(out);
  out = NewPcurve(7, 1);
  EXPECT_EQ(OffsetPcurveFrom(&p->piece, 0, -1, &out->piece), 5);
  ASSERT_EQ(out->piece.count, 5);
  const double expect[5][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(out->piece.vertices[3 * k], expect[k][0], 1e-12) << k;
    EXPECT_NEAR(out->piece.vertices[3 * k + 1], expect[k][1], 1e-12) << k;
  }
  FreePcurve(out);
  FreePcurve(p);
}

TEST(PcurveOffset, TurningBackGetsAHalfCircle) {
  const Point2 back[3] = {{0, 0}, {10, 0}, {0, 0}};
  Pcurve* p = NewPcurveFromPoints(back, 3);
  KernelList* l = OffsetPcurveChain(p, 1);
  ASSERT_EQ(ListCount(l), 1);
  const PcurvePiece* o = &static_cast<Pcurve*>(ListFirstData(l))->piece;
  ASSERT_EQ(o->count, 4);
  EXPECT_NEAR(std::fabs(PcurveSegment(o, 1)->bulge), 1, 1e-12);
  for (ListNode* n = ListFirst(l); n; n = n->next) FreePcurve(static_cast<Pcurve*>(n->data));
  ListDestroy(l);
  FreePcurve(p);
}

TEST(PcurveOffset, CollapsingHalfCircleIsLeftOut) {
  const Point2 pts[2] = {{1, 0}, {-1, 0}};
  Pcurve* p = NewPcurveFromPoints(pts, 2);
  p->piece.vertices[2] = 1;
  KernelList* l = OffsetPcurveChain(p, -1);  // towards its centre by its radius
  EXPECT_EQ(ListCount(l), 0);
  ListDestroy(l);
  FreePcurve(p);
}

TEST(PcurveOffset, TrimSegmentPairCodes) {
  BulgeSegment f{0, 0, 0, 10, 0}, g{5, -5, 0, 5, 5};
  ASSERT_EQ(TrimSegmentPair(&f, &g), 1);
  EXPECT_NEAR(f.ex, 5, 1e-12);
  EXPECT_NEAR(g.sy, 0, 1e-12);
  BulgeSegment a{0, 0, 0, 1, 0}, b{5, 5, 0, 6, 6};
  EXPECT_EQ(TrimSegmentPair(&a, &b), -3);
  BulgeSegment c{0, 0, 0, 10, 0}, d{0, -5, 0, 0, 5};
  EXPECT_EQ(TrimSegmentPair(&c, &d), -1);  // F would vanish
}

}  // namespace
}  // namespace kernel

namespace kernel {
namespace {

// A long wavy loop of lines and shallow arcs, as the benchmark uses: the
// offset is one closed piece whose every segment lies at the distance.
TEST(PcurveOffset, LongWavyLoopStaysExact) {
  const int n = 1200;
  Pcurve* p = NewPcurve(n + 1, n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = kTwoPi * (i % n) / n;
    const double r = 300 + 12 * std::sin(11 * a);
    p->piece.vertices[3 * i] = r * std::cos(a);
    p->piece.vertices[3 * i + 1] = r * std::sin(a);
    if (i < n) p->piece.vertices[3 * i + 2] = (i % 2 == 0) ? 0.0 : 0.04;
  }
  for (double d : {2.0, -2.0}) {
    KernelList* out = OffsetPcurveChain(p, d);
    ASSERT_EQ(ListCount(out), 1) << d;
    const PcurvePiece* o = &static_cast<Pcurve*>(ListFirstData(out))->piece;
    EXPECT_EQ(PcurveChainIsClosed(static_cast<Pcurve*>(ListFirstData(out))), 1);
    for (int32_t i = 0; i + 1 < o->count; i += 7) {
      Point2 x;
      SegmentPointAt(PcurveSegment(o, i), 0.5, &x, nullptr);
      ASSERT_NEAR(DistanceToSource(&p->piece, &x), std::fabs(d), 1e-8) << d << " segment " << i;
    }
    KernelList* self = ListCreate();
    EXPECT_EQ(PcurveChainSelfIntersect(static_cast<Pcurve*>(ListFirstData(out)), self), 1);  // the closing vertex only
    ListDestroyWith(self, [](void* r) { KernelFree(r); });
    FreePcurve(static_cast<Pcurve*>(ListFirstData(out)));
    ListDestroy(out);
  }
  FreePcurve(p);
}

}  // namespace
}  // namespace kernel
