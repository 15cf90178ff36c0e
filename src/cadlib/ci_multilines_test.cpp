#include "cadlib/ci_multilines.h"

#include <gtest/gtest.h>

#include "cadlib/ci_hatches.h"
#include "cadlib/ci_polylines.h"

namespace cadlib {
namespace {

struct Fixture {
  TciDXFConverter c;
  TciMLineStyle* style = new TciMLineStyle;
  TciCADMLine* m = new TciCADMLine;
  Fixture() {
    style->SetName("TWO");
    c.Objects()->FindEntByName("MLINESTYLES")->AddEntity(style);
    style->NewEntry(0.5, MakeColorCAD(acIndexColor, 1), nullptr);
    style->NewEntry(-0.5, MakeColorCAD(acIndexColor, 3), nullptr);
    m->SetStyle(style);
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
  }
  TciMVertex* Vertex(TFPoint p, std::vector<std::vector<float>> lists) {
    auto* v = new TciMVertex;
    v->Point = p;
    v->Direction = {1, 0, 0};
    v->Miter = {0, 1, 0};
    for (const auto& l : lists) {
      v->NewList();
      for (float x : l) v->Add(x);
    }
    v->Complete();
    m->AddEntity(v);
    return v;
  }
  TciDXFPolyline* Poly(int i) { return dynamic_cast<TciDXFPolyline*>(m->OwnBlock()->GetEntity(i)); }
};

void ExpectAt(const TFPoint& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-6);
  EXPECT_NEAR(p.Y, y, 1e-6);
}

TEST(Multilines, OnePolylinePerElement) {
  Fixture f;
  f.Vertex({0, 0, 0}, {{0.5, 0}, {-0.5, 0}});
  f.Vertex({10, 0, 0}, {{0.5, 0}, {-0.5, 0}});
  f.m->Loaded(&f.c);
  ASSERT_EQ(f.m->OwnBlock()->GetCount(), 2);
  TciDXFPolyline* a = f.Poly(0);
  ASSERT_EQ(a->GetCount(), 2);
  ExpectAt(a->GetVertex(0)->Point, 0, 0.5);
  ExpectAt(a->GetVertex(1)->Point, 10, 0.5);
  EXPECT_EQ(a->GetColorCAD().Color, 1u);
  ExpectAt(f.Poly(1)->GetVertex(1)->Point, 10, -0.5);
  EXPECT_FALSE(a->GetClosed());
  // Walked like an insert: the box is that of the two lines.
  TFRect box = f.m->GetBox();
  EXPECT_NEAR(box.Top, 0.5, 1e-9);
  EXPECT_NEAR(box.Bottom, -0.5, 1e-9);
  EXPECT_NEAR(box.Right, 10, 1e-9);

  f.m->SetMLineFlags(2);
  f.style->SetFill(true);
  f.style->FillColor = MakeColorCAD(acIndexColor, 5);
  f.m->Loaded(&f.c);
  ASSERT_EQ(f.m->OwnBlock()->GetCount(), 3);
  auto* fill = dynamic_cast<TciCADPolyPolygon*>(f.m->OwnBlock()->GetEntity(0));
  ASSERT_NE(fill, nullptr);
  TF2DPointList* loop = fill->Polygon(0);
  ASSERT_GE(loop->Count(), 4);
  const double pts[4][2] = {{0, 0.5}, {10, 0.5}, {10, -0.5}, {0, -0.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(loop->GetItem(i).X, pts[i][0], 1e-6);
    EXPECT_NEAR(loop->GetItem(i).Y, pts[i][1], 1e-6);
  }
  EXPECT_TRUE(f.Poly(1)->GetClosed());
}

TEST(Multilines, PiecesAndVertexLists) {
  Fixture f;
  f.style->Clear(true);
  f.style->NewEntry(0, MakeColorCAD(acIndexColor, 1), nullptr);
  f.Vertex({0, 0, 0}, {{0, 0, 4, 6}});
  f.Vertex({10, 0, 0}, {{0, 0}});
  f.m->Loaded(&f.c);
  ASSERT_EQ(f.m->OwnBlock()->GetCount(), 2);
  TciDXFPolyline* first = f.Poly(0);
  ASSERT_EQ(first->GetCount(), 2);
  ExpectAt(first->GetVertex(0)->Point, 0, 0);
  ExpectAt(first->GetVertex(1)->Point, 4, 0);
  TciDXFPolyline* second = f.Poly(1);
  ASSERT_EQ(second->GetCount(), 2);
  ExpectAt(second->GetVertex(0)->Point, 6, 0);
  ExpectAt(second->GetVertex(1)->Point, 10, 0);

  TciMVertex v;
  v.NewList();
  v.Add(1);
  v.Complete();
  EXPECT_EQ(v.GetPCount(0), 2);
  EXPECT_EQ(v.GetParam(0, 1), 0);

  TciMLineStyle s;
  s.NewEntry(1, {}, nullptr);
  s.NewEntry(2, {}, nullptr);
  s.NewEntry(3, {}, nullptr);
  s.Invert();
  EXPECT_EQ(s.GetEntry(0)->Offset, 3);
  EXPECT_EQ(s.GetEntry(2)->Offset, 1);

  // Without a style nothing is built; a style that goes is let go.
  TciCADMLine bare;
  bare.Loaded(&f.c);
  EXPECT_EQ(bare.OwnBlock()->GetCount(), 0);
  f.c.Objects()->FindEntByName("MLINESTYLES")->RemoveEntity(f.style);
  delete f.style;
  EXPECT_EQ(f.m->GetStyle(), nullptr);
}

}  // namespace
}  // namespace cadlib
