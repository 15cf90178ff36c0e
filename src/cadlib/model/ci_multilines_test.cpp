#include "cadlib/model/ci_multilines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"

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

// A style of many elements shared by many multilines whose vertices give
// values for the first element only: one polyline each, and no time
// spent on the elements nothing gives points to.
TEST(Multilines, ElementsWithoutValuesMakeNothing) {
  TciDXFConverter c;
  auto* style = new TciMLineStyle;
  style->SetName("MANY");
  c.Objects()->FindEntByName("MLINESTYLES")->AddEntity(style);
  for (int k = 0; k < 200000; ++k) style->NewEntry(k, MakeColorCAD(acIndexColor, 1), nullptr);
  std::vector<TciCADMLine*> lines;
  for (int i = 0; i < 2000; ++i) {
    auto* m = new TciCADMLine;
    m->SetStyle(style);
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
    for (double x : {0.0, 10.0}) {
      auto* v = new TciMVertex;
      v->Point = {x, double(i), 0};
      v->Direction = {1, 0, 0};
      v->Miter = {0, 1, 0};
      v->NewList();
      v->Add(0);
      v->Add(0);
      m->AddEntity(v);
    }
    m->Loaded(&c);
    lines.push_back(m);
  }
  for (TciCADMLine* m : {lines.front(), lines.back()}) {
    ASSERT_EQ(m->OwnBlock()->GetCount(), 1);
    auto* p = dynamic_cast<TciDXFPolyline*>(m->OwnBlock()->GetEntity(0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->GetVertex(1)->Point.X, 10);
  }
}

// Each MLINE of the sample drawings, scanned here from its groups: every
// element begins at its vertex plus the miter times the element's first
// parameter (the file's parameters are in drawing units already). The
// element polylines the library makes pass through those points.
TEST(Multilines, SampleMultilinesRunThroughTheirElementPoints) {
  namespace fs = std::filesystem;
  if (!fs::exists(dwgtest::CorpusDir())) GTEST_SKIP() << "no samples";
  struct Scanned {
    std::vector<TFPoint> expected;
    bool closed = false;
  };
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dwgtest::CorpusDir())) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string data = dwgtest::ReadAll(entry.path());
    if (data.find("MLINE") == std::string::npos) continue;
    SCOPED_TRACE(entry.path().string());
    std::map<uint64_t, Scanned> scanned;
    {
      std::istringstream in(data);
      std::string code, value;
      bool inMLine = false, plain = true;
      uint64_t handle = 0;
      Scanned cur;
      TFPoint v, miter;
      int listLeft = 0;
      bool firstParam = false;
      auto finish = [&] {
        if (inMLine && plain && handle) scanned[handle] = cur;
      };
      while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::stoi(code);
        const std::string t = value.substr(std::min(value.find_first_not_of(' '), value.size()));
        if (c == 0) {
          finish();
          inMLine = t == "MLINE";
          plain = true;
          handle = 0;
          cur = Scanned();
          continue;
        }
        if (!inMLine) continue;
        if (c == 5) handle = std::stoull(t, nullptr, 16);
        else if (c == 71) cur.closed = std::stoi(t) & 2;
        else if (c == 230 && std::stod(t) != 1) plain = false;
        else if (c == 11) v.X = std::stod(t);
        else if (c == 21) v.Y = std::stod(t);
        else if (c == 13) miter.X = std::stod(t);
        else if (c == 23) miter.Y = std::stod(t);
        else if (c == 74) listLeft = std::stoi(t), firstParam = true;
        else if (c == 41 && listLeft > 0) {
          if (firstParam) {
            const double p = std::stod(t);
            cur.expected.push_back({v.X + miter.X * p, v.Y + miter.Y * p, 0});
          }
          firstParam = false;
          --listLeft;
        }
      }
      finish();
    }
    if (scanned.empty()) continue;
    TciDXFConverter conv;
    LoadDXF(conv, data);
    std::map<uint64_t, TciCADMLine*> read;
    TciDXFSection* blocks = conv.Blocks();
    for (int b = 0; b < blocks->GetCount(); ++b)
      for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i)
        if (auto* m = dynamic_cast<TciCADMLine*>(blocks->GetEntity(b)->GetEntity(i))) read[m->GetHandle()] = m;
    for (const auto& [handle, want] : scanned) {
      SCOPED_TRACE(handle);
      ASSERT_TRUE(read.count(handle));
      TciCADMLine* m = read[handle];
      std::vector<TFPoint> got;
      int polylines = 0, closed = 0;
      TciCADIterate rec;
      conv.Params = &rec;
      conv.ExpandInserts = true;
      m->Invoke(&conv, [&](TciDXFEntity* e) {
        if (auto* p = dynamic_cast<TciDXFPolyline*>(e)) {
          ++polylines;
          closed += p->GetClosed();
          for (const TFPoint& q : p->PolyPoints) got.push_back(FPointXMat(q, rec.Matrix));
        }
        return 0;
      }, nullptr);
      conv.Params = nullptr;
      ASSERT_GT(polylines, 0);
      EXPECT_EQ(closed, want.closed ? polylines : 0);
      for (const TFPoint& p : want.expected) {
        double best = 1e300;
        for (const TFPoint& q : got) best = std::min(best, std::hypot(p.X - q.X, p.Y - q.Y));
        EXPECT_LT(best, 1e-6 * std::max(1.0, std::hypot(p.X, p.Y))) << "(" << p.X << ", " << p.Y << ")";
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);  // the example drawings of every release and TS1
}

}  // namespace
}  // namespace cadlib
