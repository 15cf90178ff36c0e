#include "cadlib/model/ci_wide_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_polylines.h"

namespace cadlib {
namespace {

// Expected values below are worked out by hand from the geometry of the
// band (sides at half the width from the centre line, mitres where the
// sides cross), not read back from the builder.

struct V {
  double x, y, bulge = 0, ws = 0, we = 0;
};

TciDXFPolyline* Make(TciDXFConverter& conv, const std::vector<V>& vs, bool closed = false,
                     double global = 0) {
  auto* p = new TciDXFLWPolyline;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(p);
  for (const V& v : vs) {
    TciDXFVertex* x = p->AddVertex({v.x, v.y, 0}, v.bulge);
    x->SetStartWidth(v.ws);
    x->SetEndWidth(v.we);
  }
  p->SetClosed(closed);
  p->GlobalWidth = global;
  p->Loaded(&conv);
  return p;
}

bool Near(const TFPoint& p, double x, double y, double eps = 1e-9) {
  return std::fabs(p.X - x) <= eps && std::fabs(p.Y - y) <= eps;
}

#define EXPECT_AT(p, x, y) EXPECT_TRUE(Near(p, x, y)) << (p).X << ", " << (p).Y

TEST(WideOutline, TaperToAPoint) {
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0, 0, 2, 0}, {10, 0}});
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 4u);
  // The normal of a segment along +X points to -Y.
  EXPECT_AT(o[0], 0, -1);
  EXPECT_AT(o[1], 10, 0);
  EXPECT_AT(o[2], 10, 0);
  EXPECT_AT(o[3], 0, 1);
}

TEST(WideOutline, NoWidthNoBandAndWidthOnOneSegmentOnly) {
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {10, 0}, {10, 10}});
  p->WidthOutline.push_back({1, 1, 0});  // a stale outline goes
  p->DoArrows(nullptr, nullptr);
  EXPECT_TRUE(p->WidthOutline.empty());
  TciDXFPolyline* q = Make(conv, {{0, 0}, {10, 0, 0, 1, 1}, {10, 10}});
  q->DoArrows(nullptr, nullptr);
  ASSERT_EQ(q->WidthOutline.size(), 4u);
  EXPECT_AT(q->WidthOutline[0], 10.5, 0);
  EXPECT_AT(q->WidthOutline[1], 10.5, 10);
}

TEST(WideOutline, RightAngleIsMitred) {
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {10, 0}, {10, 10}}, false, 1);
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 8u);
  EXPECT_AT(o[0], 0, -0.5);
  EXPECT_AT(o[1], 10.5, -0.5);  // outer corner
  EXPECT_AT(o[2], 9.5, 0.5);    // inner corner
  EXPECT_AT(o[3], 0, 0.5);
  EXPECT_AT(o[4], 10.5, -0.5);
  EXPECT_AT(o[5], 10.5, 10);
  EXPECT_AT(o[6], 9.5, 10);
  EXPECT_AT(o[7], 9.5, 0.5);
}

TEST(WideOutline, SharpTurnsAreLeftUnmitred) {
  // The side lines meet at 180 degrees less the turn: above 29 degrees
  // they are mitred, at or below it the bands just overlap.
  struct Case {
    double turn;
    bool mitred;
  } cases[] = {{45, true}, {90, true}, {150, true}, {152, false}, {170, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    TciDXFConverter conv;
    const double a = c.turn * std::acos(-1.0) / 180;
    TciDXFPolyline* p =
        Make(conv, {{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}}, false, 1);
    p->DoArrows(nullptr, nullptr);
    const auto& o = p->WidthOutline;
    ASSERT_EQ(o.size(), 8u);
    // The first band's end corners meet the second's start corners only
    // when mitred; unmitred they stay square on the vertex.
    EXPECT_EQ(Near(o[1], o[4].X, o[4].Y) && Near(o[2], o[7].X, o[7].Y), c.mitred);
    if (!c.mitred) {
      EXPECT_AT(o[1], 10, -0.5);
      EXPECT_AT(o[2], 10, 0.5);
    }
  }
}

TEST(WideOutline, ClosedPolylineJoinsLastToFirst) {
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 2);
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 16u);
  // The outer square (-1..11) and the inner one (1..9), every corner
  // shared by the two bands that meet there, the first and last too.
  EXPECT_AT(o[0], -1, -1);
  EXPECT_AT(o[3], 1, 1);
  EXPECT_AT(o[13], -1, -1);
  EXPECT_AT(o[14], 1, 1);
  EXPECT_AT(o[1], 11, -1);
  EXPECT_AT(o[5], 11, 11);
  EXPECT_AT(o[9], -1, 11);
  EXPECT_AT(o[10], 1, 9);
}

TEST(WideOutline, CollinearSegmentsAreNotJoined) {
  struct Case {
    double w1, w2;
  } cases[] = {{1, 1}, {1, 3}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w2);
    TciDXFConverter conv;
    TciDXFPolyline* p =
        Make(conv, {{0, 0, 0, c.w1, c.w1}, {5, 0, 0, c.w2, c.w2}, {10, 0}});
    p->DoArrows(nullptr, nullptr);
    const auto& o = p->WidthOutline;
    ASSERT_EQ(o.size(), 8u);
    EXPECT_AT(o[1], 5, -c.w1 / 2);
    EXPECT_AT(o[2], 5, c.w1 / 2);
    EXPECT_AT(o[4], 5, -c.w2 / 2);
    EXPECT_AT(o[7], 5, c.w2 / 2);
  }
}

TEST(WideOutline, ZeroLengthSegmentMakesNoBand) {
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {0, 0}, {10, 0}}, false, 1);
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 4u);
  EXPECT_AT(o[0], 0, -0.5);
  EXPECT_AT(o[1], 10, -0.5);
  EXPECT_AT(o[2], 10, 0.5);
  EXPECT_AT(o[3], 0, 0.5);
}

TEST(WideOutline, BulgeBands) {
  // A half circle from (0,0) to (4,0), centre (2,0), radius 2.
  struct Case {
    double ws, we;
    double innerStart, outerEnd;  // distances from the centre
  } cases[] = {
      {1, 1, 1.5, 2.5},  // constant width
      {0, 2, 2, 3},      // tapering: the last piece ends at the end width
      {6, 6, 0, 4},      // half width 3 cut to the radius 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ws);
    TciDXFConverter conv;
    TciDXFPolyline* p = Make(conv, {{0, 0, 1, c.ws, c.we}, {4, 0}});
    p->DoArrows(nullptr, nullptr);
    const auto& o = p->WidthOutline;
    ASSERT_GE(o.size(), 8u);
    ASSERT_EQ(o.size() % 4, 0u);
    const TFPoint centre{2, 0, 0};
    auto d = [&](std::size_t k) { return std::hypot(o[k].X - centre.X, o[k].Y - centre.Y); };
    EXPECT_NEAR(d(0), c.innerStart, 1e-9);
    EXPECT_NEAR(d(o.size() - 2), c.outerEnd, 1e-9);
    // Radial ends: each piece's end corners and the next piece's start
    // corners are the same points, so the band has no gaps.
    for (std::size_t k = 0; k + 4 < o.size(); k += 4) {
      EXPECT_TRUE(Near(o[k + 1], o[k + 4].X, o[k + 4].Y)) << k;
      EXPECT_TRUE(Near(o[k + 2], o[k + 7].X, o[k + 7].Y)) << k;
    }
  }
}

TEST(WideOutline, StraightIntoArcIsCutToTheArcEnd) {
  // The arc from (10,0) to (10,10) with bulge 0.5 has its centre at
  // (6.25,5): its radial start edge runs along (0.6,-0.8) through (10,0)
  // and crosses the straight band's sides y = -0.5 and y = 0.5 at
  // x = 10.375 and x = 9.625.
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {10, 0, 0.5}, {10, 10}}, false, 1);
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_GT(o.size(), 8u);
  EXPECT_AT(o[1], 10.375, -0.5);
  EXPECT_AT(o[2], 9.625, 0.5);
  EXPECT_AT(o[4], 9.7, 0.4);
  EXPECT_AT(o[7], 10.3, -0.4);
  // Reversed, the straight band's start is cut to the arc's end edge.
  TciDXFPolyline* q = Make(conv, {{10, 10, -0.5}, {10, 0}, {0, 0}}, false, 1);
  q->DoArrows(nullptr, nullptr);
  const auto& r = q->WidthOutline;
  ASSERT_GT(r.size(), 8u);
  const std::size_t s = r.size() - 4;  // the straight band is the last
  EXPECT_AT(r[s], 9.625, 0.5);
  EXPECT_AT(r[s + 3], 10.375, -0.5);
}

TEST(WideOutline, ExtrudedBandIsInWorldCoordinates) {
  TciDXFConverter conv;
  auto* p = new TciDXFLWPolyline;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(p);
  p->AddVertex({0, 0, 0});
  p->AddVertex({10, 0, 0});
  p->GlobalWidth = 2;
  p->SetExtrusion({0, 0, -1});
  p->Loaded(&conv);
  ASSERT_EQ(p->PolyPoints.size(), 2u);
  EXPECT_AT(p->PolyPoints[1], -10, 0);  // the object X axis is the world -X
  p->DoArrows(nullptr, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 4u);
  EXPECT_AT(o[0], 0, -1);
  EXPECT_AT(o[1], -10, -1);
  EXPECT_AT(o[2], -10, 1);
  EXPECT_AT(o[3], 0, 1);
}

TEST(WideOutline, DashedPatternGivesOneBandPerDash) {
  TciLinePattern dashes;
  dashes.Initialize({2, -2});
  dashes.SetUniform(true);
  dashes.Loaded(nullptr);
  TciDXFConverter conv;
  TciDXFPolyline* p = Make(conv, {{0, 0}, {10, 0}}, false, 1);
  p->DoArrows(&dashes, nullptr);
  const auto& o = p->WidthOutline;
  ASSERT_EQ(o.size(), 12u);  // dashes 0-2, 4-6, 8-10
  for (std::size_t k = 0; k < o.size(); k += 4) {
    EXPECT_AT(o[k], 2.0 * double(k / 2), -0.5);
    EXPECT_AT(o[k + 2], 2.0 * double(k / 2) + 2, 0.5);
  }
  // Too many dash points: one band per segment instead.
  const int keep = iMaxNumDottedLines;
  iMaxNumDottedLines = 4;
  p->DoArrows(&dashes, nullptr);
  iMaxNumDottedLines = keep;
  ASSERT_EQ(o.size(), 4u);
  EXPECT_AT(o[1], 10, -0.5);
}

// The picture fills the band: a closed square of width 2 read from DXF
// shows its mitred outer corners and its closing side, and stays empty
// inside.
TEST(WideOutline, PictureFillsTheClosedBand) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n43\n2\n"
      "10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n"
      "0\nENDSEC\n0\nEOF\n");
  TciCADPicture pic(image);
  TciRasterDevice d(121, 121);
  pic.DrawFitted(d);
  auto inked = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return d.GetPixel(int(std::lround(p.X)), int(std::lround(p.Y))) != 0xFFFFFFFFu;
  };
  for (const TFPoint& c : {TFPoint{-0.8, -0.8, 0}, TFPoint{10.8, -0.8, 0}, TFPoint{10.8, 10.8, 0},
                           TFPoint{-0.8, 10.8, 0}})
    EXPECT_TRUE(inked(c.X, c.Y)) << c.X << ", " << c.Y;  // mitred corners
  EXPECT_TRUE(inked(-0.6, 5));   // the closing side, beside its centre line
  EXPECT_TRUE(inked(0.6, 5));
  EXPECT_TRUE(inked(5, -0.6));
  EXPECT_FALSE(inked(5, 5));     // inside the ring
  EXPECT_FALSE(inked(5, 1.6));
  EXPECT_FALSE(inked(-1.6, 5));  // outside it
}

}  // namespace
}  // namespace cadlib

#undef EXPECT_AT
