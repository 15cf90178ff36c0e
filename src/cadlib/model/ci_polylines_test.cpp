#include "cadlib/model/ci_polylines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

void ExpectPoint(const TFPoint& p, double x, double y, double z = 0, double eps = 1e-9) {
  EXPECT_NEAR(p.X, x, eps);
  EXPECT_NEAR(p.Y, y, eps);
  EXPECT_NEAR(p.Z, z, eps);
}

TciDXFPolyline* NewPolyline(TciDXFConverter& conv, bool lw = false) {
  TciDXFPolyline* p = lw ? new TciDXFLWPolyline : new TciDXFPolyline;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(p);
  return p;
}

TEST(Polylines, StraightOpenAndClosed) {
  TciDXFConverter conv;
  TciDXFPolyline* p = NewPolyline(conv);
  p->AddVertex({0, 0, 0});
  p->AddVertex({4, 0, 0});
  p->AddVertex({4, 3, 0});
  p->Loaded(&conv);
  ASSERT_EQ(p->PolyPoints.size(), 3u);
  ExpectPoint(p->PolyPoints[2], 4, 3);
  EXPECT_EQ(p->PointsCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_DOUBLE_EQ(p->GetLength(), 7);
  p->SetClosed(true);
  p->Loaded(&conv);
  EXPECT_EQ(p->PolyPoints.size(), 3u);  // the closing segment is implied
  EXPECT_DOUBLE_EQ(p->GetLength(), 12);
  EXPECT_DOUBLE_EQ(std::fabs(p->GetArea()), 6);
  TFRect b = p->GetBox();
  EXPECT_DOUBLE_EQ(b.Right, 4);
  EXPECT_DOUBLE_EQ(b.Top, 3);
  EXPECT_EQ(p->GetLayer(), conv.LayerByName("0"));
}

TEST(Polylines, BulgeGivesHalfCircle) {
  TciDXFConverter conv;
  conv.SetNumberOfPartsInCircle(16);
  TciDXFPolyline* p = NewPolyline(conv, true);
  p->AddVertex({0, 0, 0}, 1);
  p->AddVertex({2, 0, 0});
  p->AddVertex({2, 5, 0});
  p->Loaded(&conv);
  int n = conv.CircleParts;
  ASSERT_EQ(p->PointsCounts().size(), 3u);
  EXPECT_EQ(p->PointsCounts()[0], n + 1);
  ASSERT_EQ(int(p->PolyPoints.size()), n + 3);
  ExpectPoint(p->PolyPoints[0], 0, 0);
  ExpectPoint(p->PolyPoints[std::size_t(n)], 2, 0);
  ExpectPoint(p->PolyPoints[std::size_t(n) + 1], 2, 0);  // the next segment starts again
  for (int i = 0; i <= n; ++i) {
    const TFPoint& q = p->PolyPoints[std::size_t(i)];
    EXPECT_NEAR(std::hypot(q.X - 1, q.Y), 1, 1e-12);
    EXPECT_LE(q.Y, 1e-12);  // bulge 1 from (0,0) to (2,0) turns clockwise: below the chord
  }
  EXPECT_NEAR(p->GetBulgeHeight(0), 1, 1e-12);
  p->SetBulgeHeight(0, 0.5);
  EXPECT_NEAR(p->GetVertex(0)->GetBulge(), 0.5, 1e-12);
}

// An arc set from a bulge segment starts at P1, ends at P2 and passes,
// half-way, the point the bulge puts on the segment's left (a positive
// bulge turns counter-clockwise, 1 is a half circle).
TEST(Polylines, ArcOfABulgeSegment) {
  struct Case {
    TFPoint p1, p2;
    double bulge;
    TFPoint middle;
  };
  for (const Case& c : {Case{{0, 0, 0}, {2, 0, 0}, 1, {1, -1, 0}}, Case{{0, 0, 0}, {2, 0, 0}, -1, {1, 1, 0}},
                        Case{{3, 1, 0}, {3, 5, 0}, 1, {5, 3, 0}}}) {
    TciDXFArc arc;
    SetArcParams(arc, c.p1, c.p2, c.bulge);
    EXPECT_NEAR(arc.GetRadius(), 0.5 * std::hypot(c.p2.X - c.p1.X, c.p2.Y - c.p1.Y), 1e-9);
    double s = arc.StartAngle, e = arc.EndAngle;
    if (e < s) e += 360;
    const TFPoint from = arc.RotPt(s), to = arc.RotPt(e), mid = arc.RotPt((s + e) / 2);
    // Counter-clockwise from start to end: P1 to P2 for a positive bulge,
    // P2 to P1 for a negative one.
    const TFPoint& a = c.bulge > 0 ? c.p1 : c.p2;
    const TFPoint& b = c.bulge > 0 ? c.p2 : c.p1;
    EXPECT_NEAR(from.X, a.X, 1e-9);
    EXPECT_NEAR(from.Y, a.Y, 1e-9);
    EXPECT_NEAR(to.X, b.X, 1e-9);
    EXPECT_NEAR(to.Y, b.Y, 1e-9);
    EXPECT_NEAR(mid.X, c.middle.X, 1e-9);
    EXPECT_NEAR(mid.Y, c.middle.Y, 1e-9);
  }
}

// The longer axis is the major one, the ratio the shorter over it; an axis
// point on the centre gives no ellipse; start and end points give their
// parametric angles.
TEST(Polylines, EllipticArcFromAxisPoints) {
  const TFPoint c{1, 1, 0};
  EXPECT_EQ(CreateCADEllipticArc(c, {1, 1, 0}, {1, 3, 0}), nullptr);
  auto e = CreateCADEllipticArc(c, {1, 3, 0}, {5, 1, 0});
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->Ratio, 0.5);
  EXPECT_DOUBLE_EQ(e->RadPt.X, 4);
  EXPECT_DOUBLE_EQ(e->RadPt.Y, 0);
  EXPECT_DOUBLE_EQ(e->Point.X, 1);
  EXPECT_DOUBLE_EQ(e->StartAngle, 0);
  EXPECT_DOUBLE_EQ(e->EndAngle, 360);
  EXPECT_TRUE(e->InWorldCoords);
  const TFPoint top{1, 3, 0}, left{-3, 1, 0};
  auto part = CreateCADEllipticArc(c, {5, 1, 0}, {1, 3, 0}, &top, &left);
  ASSERT_NE(part, nullptr);
  EXPECT_NEAR(part->StartAngle, 90, 1e-9);
  EXPECT_NEAR(part->EndAngle, 180, 1e-9);
}

TEST(Polylines, CoincidentVerticesGiveOnePoint) {
  TciDXFConverter conv;
  TciDXFPolyline* p = NewPolyline(conv);
  p->AddVertex({0, 0, 0}, 1);
  p->AddVertex({5e-7, 0, 0});
  p->Loaded(&conv);
  EXPECT_EQ(p->PolyPoints.size(), 2u);
  EXPECT_EQ(p->PointsCounts(), (std::vector<int>{1, 1}));
}

TEST(Polylines, ElevationAnd3D) {
  TciDXFConverter conv;
  TciDXFPolyline* flat = NewPolyline(conv);
  flat->SetElevation(3);
  flat->AddVertex({0, 0, 5});
  flat->AddVertex({1, 0, 5});
  flat->Loaded(&conv);
  ExpectPoint(flat->PolyPoints[0], 0, 0, 3);
  TciDXFPolyline* p3 = NewPolyline(conv);
  p3->SetPolyline3D(true);
  p3->SetElevation(3);
  TciDXFVertex* v = p3->AddVertex({0, 0, 5}, 0.5);
  p3->AddVertex({1, 0, 5});
  EXPECT_TRUE(v->GetIs3DVertex());
  EXPECT_EQ(v->GetBulge(), 0);  // 3D vertices have no bulge
  p3->Loaded(&conv);
  ExpectPoint(p3->PolyPoints[0], 0, 0, 5);
  // Only plain vertices are taken.
  auto* line = new TciDXFLine;
  EXPECT_FALSE(p3->InsertEntity(0, line));
  delete line;
}

TEST(Polylines, PolyfaceMesh) {
  TciDXFConverter conv;
  TciDXFPolyline* p = NewPolyline(conv);
  p->SetFlags(plPolyFaceMesh);
  p->MeshM = 8;
  p->MeshN = 6;
  for (int i = 0; i < 8; ++i) p->AddVertex({double(i & 1), double((i >> 1) & 1), double(i >> 2)});
  for (int f = 0; f < 6; ++f) {
    TciDXFVertex* v = p->AddVertex({0, 0, 0});
    v->SetFlags(128);
    for (int k = 1; k <= 4; ++k) v->SetPolyFaceIndex(k, f + k);
  }
  p->Loaded(&conv);
  EXPECT_EQ(p->PolyPoints.size(), 8u);
  EXPECT_EQ(p->FaceIndexes().size(), 24u);
  std::vector<int> counts(8, 1);
  counts.insert(counts.end(), 6, 4);
  EXPECT_EQ(p->PointsCounts(), counts);
  EXPECT_TRUE(p->GetIsPolyFaceMesh());
}

TEST(Polylines, SignAndImportParts) {
  TciDXFPolyline p;
  p.SetFlags(128 + 1);
  p.SetPolySign(1);
  EXPECT_EQ(p.GetFlags(), 2048 + 1);
  EXPECT_EQ(p.GetPolySign(), 1);
  p.SetPolySign(-1);
  EXPECT_EQ(p.GetPolySign(), -1);

  TciDXFConverter conv;
  conv.ImportMode = imImport;
  TciDXFPolyline* q = NewPolyline(conv);
  q->AddVertex({0, 0, 0}, 1);
  q->AddVertex({2, 0, 0});
  q->AddVertex({2, 2, 0});
  q->Loaded(&conv);
  ASSERT_EQ(q->Parts().size(), 2u);
  auto* arc = dynamic_cast<TciDXFArc*>(q->Parts()[0]);
  ASSERT_NE(arc, nullptr);
  ExpectPoint(arc->Point, 1, 0);
  EXPECT_NEAR(arc->GetRadius(), 1, 1e-12);
  auto* line = dynamic_cast<TciDXFLine*>(q->Parts()[1]);
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->Point1, 2, 2);
}

// A bulge whose arc cannot be told from its chord (6.123e-17 on a chord of
// 100: the cosine of 90 degrees a writer left) is a straight segment: its
// end points, a line part on import, the box of the chord.
TEST(Polylines, ABulgeAsFlatAsItsChordIsALine) {
  TciDXFConverter conv;
  conv.ImportMode = imImport;
  TciDXFPolyline* q = NewPolyline(conv, true);
  q->AddVertex({0, 0, 0}, 6.123e-17);
  q->AddVertex({100, 0, 0});
  q->Loaded(&conv);
  ASSERT_EQ(q->PolyPoints.size(), 2u);
  ExpectPoint(q->PolyPoints[0], 0, 0);
  ExpectPoint(q->PolyPoints[1], 100, 0);
  ASSERT_EQ(q->Parts().size(), 1u);
  auto* line = dynamic_cast<TciDXFLine*>(q->Parts()[0]);
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->Point1, 100, 0);
  const TFRect box = q->GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 0);
  EXPECT_DOUBLE_EQ(box.Right, 100);
  TciArcR arc;
  EXPECT_FALSE(GetArcROfVertexes(q->GetVertex(0), q->GetVertex(1), arc));
}

TEST(Polylines, XmlRoundTripAndNegativeWidth) {
  TciDXFConverter conv;
  TciDXFPolyline* p = NewPolyline(conv, true);
  p->GlobalWidth = 0.5;
  p->SetClosed(true);
  p->AddVertex({-0.25, 0, 0}, 1);
  p->AddVertex({0.25, 0, 0}, 1);
  p->Loaded(&conv);
  std::string text = conv.SaveToXML();
  TciDXFConverter copy;
  ASSERT_TRUE(copy.LoadFromXML(text, nullptr));
  auto* q = dynamic_cast<TciDXFLWPolyline*>(copy.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GlobalWidth, 0.5);
  EXPECT_TRUE(q->GetClosed());
  ASSERT_EQ(q->GetCount(), 2);
  EXPECT_EQ(q->GetVertex(1)->GetBulge(), 1);
  EXPECT_EQ(copy.SaveToXML(), text);

  std::string bad = text;
  std::size_t at = bad.find("GlobalWidth=\"");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 16, "GlobalWidth=\"-1\"");
  TciNode report;
  TciDXFConverter third;
  third.LoadFromXML(bad, &report);
  std::string r;
  report.SaveToStream(r);
  EXPECT_NE(r.find("The globalwidth value is out of range."), std::string::npos) << r;
}

TEST(BulgeRoutines, BulgeByArc) {
  TciArcR quarter{{0, 0, 0}, 1, 0, 90};
  EXPECT_NEAR(BulgeByArc(quarter, {1, 0, 0}, 1e-9), -0.41421356, 1e-8);
  EXPECT_NEAR(BulgeByArc(quarter, {0, 1, 0}, 1e-9), 0.41421356, 1e-8);
  TciArcR whole{{0, 0, 0}, 1, 0, 360};
  EXPECT_EQ(BulgeByArc(whole, {1, 0, 0}, 1e-9), 0);

  TciDXFVertex a, b;
  a.Point = {0, 0, 0};
  b.Point = {2, 0, 0};
  TciArcR kept{{7, 7, 7}, 3, 1, 2};
  EXPECT_FALSE(GetArcROfVertexes(&a, &b, kept));
  EXPECT_EQ(kept.Radius, 3);
  a.SetBulge(1);
  ASSERT_TRUE(GetArcROfVertexes(&a, &b, kept));
  EXPECT_NEAR(kept.Radius, 1, 1e-12);
  ExpectPoint(kept.Center, 1, 0);
}

TEST(BulgeRoutines, CircleFromThreePoints) {
  TciDXFPolyline line;
  EXPECT_FALSE(CircleFromThreePoints(&line, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 4, false));
  EXPECT_FALSE(CircleFromThreePoints(&line, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, 4, false));
  EXPECT_EQ(line.GetCount(), 0);

  TciDXFPolyline full;
  ASSERT_TRUE(CircleFromThreePoints(&full, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 4, true));
  ASSERT_EQ(full.GetCount(), 5);
  ExpectPoint(full.GetVertex(4)->Point, full.GetVertex(0)->Point.X, full.GetVertex(0)->Point.Y);

  TciDXFPolyline half;
  ASSERT_TRUE(CircleFromThreePoints(&half, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 4, false));
  ExpectPoint(half.GetVertex(0)->Point, 1, 0);
  ExpectPoint(half.GetVertex(2)->Point, 0, 1);
  ExpectPoint(half.GetVertex(4)->Point, -1, 0);

  TciDXFPolyline quarter;
  ASSERT_TRUE(CircleFromThreePoints(&quarter, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, 4, false));
  ExpectPoint(quarter.GetVertex(4)->Point, 0, 1);

  TciDXFPolyline around;
  ASSERT_TRUE(ArcFromTwoVectors(&around, 2, 2 * M_PI, {1, 1, 0}, {0, 0, 1}, {1, 0, 0}, 8));
  ASSERT_EQ(around.GetCount(), 9);
  ExpectPoint(around.GetVertex(0)->Point, 3, 1);
  ExpectPoint(around.GetVertex(2)->Point, 1, 3);
  ExpectPoint(around.GetVertex(8)->Point, 3, 1);

  std::vector<TFPoint> pts{{1, 2, 3}};
  EXPECT_EQ(GetVertex(pts, 1, 2), nullptr);
  ASSERT_NE(GetVertex(pts, 0, 2), nullptr);
  ExpectPoint(pts[0], 2, 4, 3);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// ezdxf writes a line of width 4 from (0,0) to (10,0) as a LWPOLYLINE and
// reports the extents of the band its own trace builder makes of it.
const char kWideScript[] = R"(
import sys, ezdxf
from ezdxf.render.trace import TraceBuilder
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.modelspace().add_lwpolyline([(0, 0, 4, 4, 0), (10, 0, 4, 4, 0)], format='xyseb')
doc.saveas(out)
p = ezdxf.readfile(out).modelspace().query('LWPOLYLINE')[0]
pts = [v for f in TraceBuilder.from_polyline(p).faces() for v in f]
open(report, 'w').write('%r %r %r %r' % (min(v.x for v in pts), min(v.y for v in pts),
                                         max(v.x for v in pts), max(v.y for v in pts)))
)";

// A wide polyline's box holds its band, as zoom-to-fit needs it.
TEST(WidePolylines, TheBoxHoldsTheBand) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kWideScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 4u);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciDXFBlock* space = image.Converter()->GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(space->GetCount(), 1);
  auto* p = dynamic_cast<TciDXFPolyline*>(space->GetEntity(0));
  ASSERT_NE(p, nullptr);
  const TFRect box = p->GetBox();
  EXPECT_NEAR(box.Left, made.numbers[0], 1e-9);
  EXPECT_NEAR(box.Bottom, made.numbers[1], 1e-9);
  EXPECT_NEAR(box.Right, made.numbers[2], 1e-9);
  EXPECT_NEAR(box.Top, made.numbers[3], 1e-9);
}

}  // namespace
}  // namespace cadlib
