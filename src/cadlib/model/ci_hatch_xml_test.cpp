// Spline edges of hatch boundaries from DXF, and the XML form of filled
// areas and wipeouts: written, read back, written again; bad values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::ReadAll;

/// The filled areas and wipeouts of a drawing's blocks, by handle (not
/// those other entities make of their own, such as proxy graphics).
std::map<uint64_t, TciDXFEntity*> Areas(TciDXFConverter& conv) {
  std::map<uint64_t, TciDXFEntity*> out;
  TciDXFEntity* blocks = conv.Blocks();
  for (int b = 0; blocks && b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    for (int i = 0; block && i < block->GetCount(); ++i) {
      TciDXFEntity* e = block->GetEntity(i);
      if (dynamic_cast<TciCADPolyPolygon*>(e) || dynamic_cast<TciCADWipeout*>(e)) out[e->GetHandle()] = e;
    }
  }
  return out;
}

// The hatches of the sample drawings, scanned here from their groups:
// the number of paths (91), each path's kind (92 bit 2: a polyline) and
// count of edges or vertices (93), and the pattern families (53 angle,
// 43/44 base point, 45/46 offset, 49 dashes) as the file gives them.
TEST(HatchXml, SampleHatchesHaveThePathsAndFamiliesTheirGroupsGive) {
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "no samples";
  struct Family {
    double g[5] = {};  // 53 43 44 45 46
    std::vector<double> dashes;
  };
  struct Scanned {
    bool solid = false;
    std::vector<std::pair<bool, int>> paths;  // polyline, count
    int pathCount = 0;
    std::vector<Family> families;
  };
  int hatches = 0, families = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string data = ReadAll(entry.path());
    if (data.find("HATCH") == std::string::npos) continue;
    SCOPED_TRACE(entry.path().string());
    std::map<uint64_t, Scanned> scanned;
    std::istringstream in(data);
    std::string code, value, section, kind;
    Scanned cur;
    uint64_t handle = 0;
    bool inHatch = false;
    while (std::getline(in, code) && std::getline(in, value)) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int c = std::stoi(code);
      const std::string t = value.substr(std::min(value.find_first_not_of(' '), value.size()));
      if (c == 0) {
        if (inHatch && handle) scanned[handle] = cur;
        kind = t;
        inHatch = (section == "ENTITIES" || section == "BLOCKS") && t == "HATCH";
        cur = Scanned();
        handle = 0;
        if (t == "ENDSEC") section.clear();
        continue;
      }
      if (c == 2 && kind == "SECTION") section = t;
      if (!inHatch) continue;
      switch (c) {
        case 5: handle = std::stoull(t, nullptr, 16); break;
        case 70: cur.solid = std::stoi(t) & 1; break;
        case 91: cur.pathCount = std::stoi(t); break;
        case 92: cur.paths.emplace_back(std::stoi(t) & 2, 0); break;
        case 93:
          if (!cur.paths.empty()) cur.paths.back().second = std::stoi(t);
          break;
        case 53: cur.families.emplace_back(), cur.families.back().g[0] = std::stod(t); break;
        case 43: case 44: case 45: case 46:
          if (!cur.families.empty()) cur.families.back().g[c - 42] = std::stod(t);
          break;
        case 49:
          if (!cur.families.empty()) cur.families.back().dashes.push_back(std::stod(t));
          break;
        default: break;
      }
    }
    if (scanned.empty()) continue;
    TciDXFConverter conv;
    LoadDXF(conv, data);
    const auto areas = Areas(conv);
    for (const auto& [h, want] : scanned) {
      SCOPED_TRACE(h);
      ASSERT_TRUE(areas.count(h));
      auto* poly = dynamic_cast<TciCADCurvePolygon*>(areas.at(h));
      ASSERT_NE(poly, nullptr);
      EXPECT_EQ(int(want.paths.size()), want.pathCount);
      ASSERT_EQ(std::size_t(poly->GetBoundaryDataCount()), want.paths.size());
      for (std::size_t i = 0; i < want.paths.size(); ++i) {
        const Tci2DBoundaryList& p = *poly->GetBoundaryData(i);
        // A polyline path is a path holding one polyline edge.
        const auto* pl = p.GetCount() == 1 ? dynamic_cast<const Tci2DPolyline*>(p.GetItem(0)) : nullptr;
        const int count = pl ? pl->GetVertexesCount() : p.GetCount();
        EXPECT_EQ(count, want.paths[i].second) << "path " << i;
        if (want.paths[i].second > 0) {
          EXPECT_EQ(pl != nullptr, want.paths[i].first) << "path " << i;
        }
      }
      auto* hatch = dynamic_cast<TciCADHatch*>(poly);
      EXPECT_EQ(hatch == nullptr, want.solid);
      if (!hatch) continue;
      ASSERT_EQ(hatch->PatternData.Patterns.size(), want.families.size());
      for (std::size_t i = 0; i < want.families.size(); ++i) {
        const TciHatchPatternData& r = hatch->PatternData.Patterns[i];
        const Family& f = want.families[i];
        EXPECT_EQ(r.LineAngle, f.g[0]) << i;
        EXPECT_EQ(r.BasePoint.X, f.g[1]) << i;
        EXPECT_EQ(r.BasePoint.Y, f.g[2]) << i;
        EXPECT_EQ(r.Offset.X, f.g[3]) << i;
        EXPECT_EQ(r.Offset.Y, f.g[4]) << i;
        EXPECT_EQ(r.Lines, f.dashes) << i;
        ++families;
      }
      ++hatches;
    }
  }
  EXPECT_GE(hatches, 12);  // the samples hold twelve
  EXPECT_GT(families, 10);
}

// A hatch bounded by a spline edge (the parabola-like arch from (0, 0)
// over (5, 10) to (10, 0)) and a line edge back along the X axis, with one
// family of level lines one unit apart. `spline` is the edge's groups
// after its type.
std::string SplineHatch(const std::string& version, const std::string& spline) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version +
         "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
         "0\nHATCH\n5\n2A\n8\n0\n100\nAcDbEntity\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
         "210\n0\n220\n0\n230\n1\n2\nLEVEL\n70\n0\n71\n0\n91\n1\n92\n1\n93\n2\n72\n4\n" +
         spline +
         "72\n1\n10\n10\n20\n0\n11\n0\n21\n0\n97\n0\n"
         "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n1\n79\n0\n98\n0\n"
         "0\nENDSEC\n0\nEOF\n";
}

const char* const kArch =
    "94\n2\n73\n0\n74\n0\n95\n6\n96\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
    "10\n0\n20\n0\n10\n5\n20\n10\n10\n10\n20\n0\n";

TEST(HatchSplineEdges, ReadFromDxfAndStrokesStayInsideTheArch) {
  struct TCase {
    const char* what;
    std::string version, spline;
    bool rational;
    std::size_t fit;
  };
  const std::string rational =
      "94\n2\n73\n1\n74\n0\n95\n6\n96\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
      "10\n0\n20\n0\n42\n1\n10\n5\n20\n10\n42\n1\n10\n10\n20\n0\n42\n1\n";
  // From 2010 on a spline edge ends with its fit data; its 97 is the fit
  // count, the path's own 97 follows the next edge.
  const std::string fit = std::string(kArch) + "97\n3\n11\n0\n21\n0\n11\n5\n21\n5\n11\n10\n21\n0\n"
                                              "12\n1\n22\n1\n13\n1\n23\n-1\n";
  for (const TCase& c : {TCase{"plain", "AC1015", kArch, false, 0}, TCase{"rational", "AC1015", rational, true, 0},
                         TCase{"fit data", "AC1024", fit, false, 3}}) {
    SCOPED_TRACE(c.what);
    TciDXFConverter conv;
    LoadDXF(conv, SplineHatch(c.version, c.spline));
    auto areas = Areas(conv);
    ASSERT_EQ(areas.count(0x2A), 1u);
    auto* h = dynamic_cast<TciCADHatch*>(areas[0x2A]);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->GetBoundaryDataCount(), 1);
    const Tci2DBoundaryList& edges = *h->GetBoundaryData(0);
    ASSERT_EQ(edges.GetCount(), 2);
    auto* s = dynamic_cast<Tci2DSpline*>(edges.GetItem(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDegree(), 2);
    EXPECT_EQ(s->GetRational(), c.rational);
    EXPECT_EQ(s->Knots(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(s->GetControlsCount(), 3);
    EXPECT_DOUBLE_EQ(s->GetControl(1).X, 5);
    EXPECT_DOUBLE_EQ(s->GetControl(1).Y, 10);
    EXPECT_EQ(s->GetWeightsCount(), c.rational ? 3 : 0);
    EXPECT_EQ(s->GetFitPointsCount(), int(c.fit));
    // The fit data's end tangents are kept.
    EXPECT_EQ(s->GetHasTangents(), c.fit > 0);
    if (c.fit > 0) {
      EXPECT_EQ(s->GetFitPoint(1).Y, 5);
      EXPECT_EQ(s->GetStartTangent().X, 1);
      EXPECT_EQ(s->GetStartTangent().Y, 1);
      EXPECT_EQ(s->GetEndTangent().X, 1);
      EXPECT_EQ(s->GetEndTangent().Y, -1);
    }
    EXPECT_NE(dynamic_cast<Tci2DLine*>(edges.GetItem(1)), nullptr);

    // The quadratic from (0, 0) over (5, 10) to (10, 0) is y = 2x(1 - x/10);
    // the family's lines at y = 1 .. 4 are cut by it.
    const std::vector<TFPoint>& strokes = h->Strokes();
    ASSERT_GE(strokes.size(), 8u);
    ASSERT_EQ(strokes.size() % 2, 0u);
    double top = 0;
    for (std::size_t i = 0; i + 1 < strokes.size(); i += 2) {
      const TFPoint a = strokes[i], b = strokes[i + 1];
      EXPECT_NEAR(a.Y, b.Y, 1e-9);
      top = std::max(top, a.Y);
      for (int k = 0; k <= 10; ++k) {
        const double x = a.X + (b.X - a.X) * k / 10, y = a.Y + (b.Y - a.Y) * k / 10;
        EXPECT_GE(x, -1e-6);
        EXPECT_LE(x, 10 + 1e-6);
        EXPECT_GE(y, -1e-6);
        // The flattened arch lies under the curve (chords): a little slack.
        EXPECT_LE(y, 2 * x * (1 - x / 10) + 0.05) << x << ", " << y;
      }
      // The stroke reaches the arch at both ends.
      for (const TFPoint& e : {a, b}) EXPECT_NEAR(e.Y, 2 * e.X * (1 - e.X / 10), 0.15) << e.X;
    }
    EXPECT_GE(top, 4);  // the arch is 5 high
  }
}

// ---------------------------------------------------------------------------
// The XML form.

void ExpectSamePoints(const std::vector<TFPoint>& a, const std::vector<TFPoint>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_DOUBLE_EQ(a[i].X, b[i].X) << what << " " << i;
    EXPECT_DOUBLE_EQ(a[i].Y, b[i].Y) << what << " " << i;
    EXPECT_DOUBLE_EQ(a[i].Z, b[i].Z) << what << " " << i;
  }
}

void ExpectSameArea(TciDXFEntity* x, TciDXFEntity* y) {
  const std::string what = std::string(x->ClassName()) + " " + modeltext::HandleText(x->GetHandle());
  ASSERT_NE(y, nullptr) << what;
  ASSERT_EQ(x->ClassType(), y->ClassType()) << what;
  EXPECT_EQ(x->GetFlags(), y->GetFlags()) << what;
  EXPECT_EQ(modeltext::ColorToText(x->GetColorCAD()), modeltext::ColorToText(y->GetColorCAD())) << what;
  if (auto* w = dynamic_cast<TciCADWipeout*>(x)) {
    auto* v = static_cast<TciCADWipeout*>(y);
    ExpectSamePoints({w->Point, w->UVector, w->VVector, w->Size}, {v->Point, v->UVector, v->VVector, v->Size}, what);
    EXPECT_EQ(w->ClipType, v->ClipType) << what;
    EXPECT_EQ(w->ClippingOn, v->ClippingOn) << what;
    ASSERT_EQ(w->ClipVertices.size(), v->ClipVertices.size()) << what;
    for (std::size_t i = 0; i < w->ClipVertices.size(); ++i) {
      EXPECT_DOUBLE_EQ(w->ClipVertices[i].X, v->ClipVertices[i].X) << what;
      EXPECT_DOUBLE_EQ(w->ClipVertices[i].Y, v->ClipVertices[i].Y) << what;
    }
    ExpectSamePoints(w->PolyPoints, v->PolyPoints, what + " outline");
    return;
  }
  auto* p = static_cast<TciCADPolyPolygon*>(x);
  auto* q = static_cast<TciCADPolyPolygon*>(y);
  EXPECT_EQ(p->GetHatchName(), q->GetHatchName()) << what;
  ASSERT_EQ(p->PolygonCount(), q->PolygonCount()) << what;
  for (int i = 0; i < p->PolygonCount(); ++i) {
    ASSERT_EQ(p->Polygon(i)->Count(), q->Polygon(i)->Count()) << what;
    for (int j = 0; j < p->Polygon(i)->Count(); ++j) {
      EXPECT_DOUBLE_EQ(p->Polygon(i)->GetItem(j).X, q->Polygon(i)->GetItem(j).X) << what;
      EXPECT_DOUBLE_EQ(p->Polygon(i)->GetItem(j).Y, q->Polygon(i)->GetItem(j).Y) << what;
    }
  }
  auto* g = dynamic_cast<TciCADGradientPolygon*>(x);
  if (!g) return;
  auto* f = static_cast<TciCADGradientPolygon*>(y);
  EXPECT_EQ(g->GetGradientType(), f->GetGradientType()) << what;
  EXPECT_EQ(g->GetGradientAngle(), f->GetGradientAngle()) << what;
  EXPECT_EQ(g->Unshifted, f->Unshifted) << what;
  for (uint8_t i = 0; i < 2; ++i)
    EXPECT_EQ(modeltext::ColorToText(g->GetGradientColorCAD(i)), modeltext::ColorToText(f->GetGradientColorCAD(i)))
        << what;
  auto* c = dynamic_cast<TciCADCurvePolygon*>(x);
  if (!c) return;
  auto* d = static_cast<TciCADCurvePolygon*>(y);
  ASSERT_EQ(c->GetBoundaryDataCount(), d->GetBoundaryDataCount()) << what;
  for (int i = 0; i < c->GetBoundaryDataCount(); ++i)
    EXPECT_TRUE(c->GetBoundaryData(i)->IsBoundaryEqual(*d->GetBoundaryData(i))) << what << " path " << i;
  ExpectSamePoints({c->GetElevation(), c->GetExtrusion()}, {d->GetElevation(), d->GetExtrusion()}, what);
  auto* h = dynamic_cast<TciCADHatch*>(x);
  if (!h) return;
  auto* k = static_cast<TciCADHatch*>(y);
  EXPECT_EQ(h->GetFillStyle(), k->GetFillStyle()) << what;
  EXPECT_EQ(h->GetHatchStyle(), k->GetHatchStyle()) << what;
  EXPECT_EQ(h->PatternData.Name, k->PatternData.Name) << what;
  EXPECT_EQ(h->PatternData.PatternAngle, k->PatternData.PatternAngle) << what;
  EXPECT_EQ(h->PatternData.PatternScale, k->PatternData.PatternScale) << what;
  ASSERT_EQ(h->PatternData.Patterns.size(), k->PatternData.Patterns.size()) << what;
  for (std::size_t i = 0; i < h->PatternData.Patterns.size(); ++i) {
    const TciHatchPatternData &a = h->PatternData.Patterns[i], &b = k->PatternData.Patterns[i];
    EXPECT_EQ(a.LineAngle, b.LineAngle) << what;
    ExpectSamePoints({a.BasePoint, a.Offset}, {b.BasePoint, b.Offset}, what);
    EXPECT_EQ(a.DashCount, b.DashCount) << what;
    EXPECT_EQ(a.Dashed, b.Dashed) << what;
    EXPECT_EQ(a.Lines, b.Lines) << what;
  }
  ExpectSamePoints(h->Strokes(), k->Strokes(), what + " strokes");
  if (auto* m = dynamic_cast<TciCADMPolygon*>(x)) {
    auto* n = static_cast<TciCADMPolygon*>(y);
    EXPECT_EQ(modeltext::ColorToText(m->FillColor), modeltext::ColorToText(n->FillColor)) << what;
    EXPECT_EQ(m->Offset.X, n->Offset.X) << what;
    EXPECT_EQ(m->Offset.Y, n->Offset.Y) << what;
  }
}

/// The elements of the filled areas and wipeouts in a drawing's XML, by
/// handle.
std::map<std::string, std::string> AreaNodes(const std::string& xml) {
  std::map<std::string, std::string> out;
  for (const std::string kind :
       {"cstHatch", "cstCurvePolygon", "cstMPolygon", "cstPolyPolygon", "cstGradientPolygon", "cstWipeout"}) {
    const std::string open = "<" + kind + " Handle=\"";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
      const std::size_t handle = at + open.size(), tagEnd = xml.find('>', at);
      std::size_t end = xml[tagEnd - 1] == '/' ? tagEnd + 1 : xml.find("</" + kind + ">", tagEnd);
      if (end == std::string::npos) continue;
      if (xml[tagEnd - 1] != '/') end += kind.size() + 3;
      out[xml.substr(handle, xml.find('"', handle) - handle)] = xml.substr(at, end - at);
    }
  }
  return out;
}

// Saved, read back and saved again: the same text (the areas' own nodes
// as first written; the whole text from the first reading back on, as
// kinds without an XML form do not come back), and the areas read back
// equal those loaded. Answers the number of areas compared.
std::size_t RoundTrip(TciDXFConverter& read, const std::string& name) {
  const std::string first = read.SaveToXML();
  TciDXFConverter back;
  EXPECT_TRUE(back.LoadFromXML(first, nullptr)) << name;
  const std::string second = back.SaveToXML();
  TciDXFConverter third;
  EXPECT_TRUE(third.LoadFromXML(second, nullptr)) << name;
  EXPECT_EQ(third.SaveToXML(), second) << name;
  auto a = Areas(read), b = Areas(back);
  EXPECT_EQ(a.size(), b.size()) << name;
  auto firstNodes = AreaNodes(first), secondNodes = AreaNodes(second);
  for (const auto& [handle, e] : a) {
    ExpectSameArea(e, b.count(handle) ? b[handle] : nullptr);
    const std::string h = modeltext::HandleText(handle);
    EXPECT_FALSE(firstNodes[h].empty()) << h;
    EXPECT_EQ(secondNodes[h], firstNodes[h]) << h;
  }
  return a.size();
}

// Every kind of edge and area: a hatch with line, clockwise arc, elliptic
// arc and spline edges plus a polyline path with bulges and a dashed
// family; a gradient solid fill; an MPolygon; a polygonal wipeout.
std::string AllKinds() {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
         "0\nHATCH\n5\n31\n8\n0\n62\n3\n100\nAcDbHatch\n10\n0\n20\n0\n30\n2.5\n210\n0\n220\n0\n230\n1\n"
         "2\nDASHES\n70\n0\n71\n0\n91\n2\n"
         "92\n1\n93\n4\n72\n1\n10\n0\n20\n0\n11\n10\n21\n0\n"
         "72\n2\n10\n10\n20\n5\n40\n5\n50\n90\n51\n270\n73\n0\n"
         "72\n3\n10\n5\n20\n10\n11\n-5\n21\n0\n40\n0.5\n50\n0\n51\n180\n73\n1\n"
         "72\n4\n94\n3\n73\n1\n74\n0\n95\n8\n96\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
         "10\n0\n20\n10\n42\n1\n10\n-2\n20\n7\n42\n0.5\n10\n-2\n20\n3\n42\n2\n10\n0\n20\n0\n42\n1\n"
         // Its fit data: two points and the tangents at its ends.
         "97\n2\n11\n0\n21\n10\n11\n0\n21\n0\n12\n-1\n22\n-0.5\n13\n1\n23\n-0.25\n97\n0\n"
         "92\n7\n72\n1\n73\n1\n93\n3\n10\n2\n20\n2\n42\n0.5\n10\n4\n20\n2\n10\n3\n20\n4\n97\n0\n"
         "75\n0\n76\n1\n52\n15\n41\n2\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.5\n46\n0.5\n79\n2\n49\n0.5\n49\n-0.25\n"
         "98\n0\n"
         "0\nHATCH\n5\n32\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n"
         "91\n1\n92\n7\n72\n0\n73\n1\n93\n3\n10\n20\n20\n0\n10\n30\n20\n0\n10\n25\n20\n8\n97\n0\n75\n0\n76\n1\n98\n0\n"
         "450\n1\n451\n0\n452\n0\n453\n2\n460\n0.5\n461\n0.25\n462\n1\n463\n0\n63\n5\n421\n255\n463\n1\n63\n2\n421\n16776960\n"
         "470\nCYLINDER\n"
         "0\nMPOLYGON\n5\n33\n8\n0\n100\nAcDbMPolygon\n70\n1\n10\n0\n20\n0\n30\n0\n2\nSOLID\n71\n1\n91\n1\n"
         "92\n7\n73\n1\n72\n0\n93\n3\n10\n40\n20\n0\n10\n50\n20\n0\n10\n45\n20\n5\n63\n4\n11\n1\n21\n2\n"
         "0\nWIPEOUT\n5\n34\n8\n0\n10\n5\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n12\n0\n22\n10\n32\n0\n"
         "13\n1\n23\n1\n70\n7\n71\n2\n91\n3\n14\n-0.5\n24\n0.5\n14\n0.5\n24\n0.5\n14\n0.0\n24\n-0.5\n280\n1\n"
         "0\nENDSEC\n0\nEOF\n";
}

TEST(HatchXml, EveryKindOfEdgeAndAreaComesBack) {
  TciDXFConverter read;
  LoadDXF(read, AllKinds());
  auto areas = Areas(read);
  ASSERT_EQ(areas.size(), 4u);
  auto* h = dynamic_cast<TciCADHatch*>(areas[0x31]);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->GetBoundaryDataCount(), 2);
  ASSERT_EQ(h->GetBoundaryData(0)->GetCount(), 4);
  auto* arc = dynamic_cast<Tci2DArc*>(h->GetBoundaryData(0)->GetItem(1));
  ASSERT_NE(arc, nullptr);
  EXPECT_FALSE(arc->GetCounterClockWise());
  auto* spline = dynamic_cast<Tci2DSpline*>(h->GetBoundaryData(0)->GetItem(3));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetFitPointsCount(), 2);
  ASSERT_TRUE(spline->GetHasTangents());
  EXPECT_EQ(spline->GetStartTangent().Y, -0.5);
  EXPECT_EQ(spline->GetEndTangent().Y, -0.25);
  EXPECT_EQ(h->GetBoundaryData(1)->GetItem(0)->GetEdgeType(), 0);
  ASSERT_FALSE(h->Strokes().empty());
  auto* g = dynamic_cast<TciCADCurvePolygon*>(areas[0x32]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetGradientType(), gtCylinder);
  EXPECT_FALSE(g->Unshifted);
  auto* m = dynamic_cast<TciCADMPolygon*>(areas[0x33]);
  ASSERT_NE(m, nullptr);  // a solid MPOLYGON stays one
  EXPECT_TRUE(m->GetSolidFill());
  EXPECT_EQ(m->FillColor.Color, 4u);
  EXPECT_EQ(m->Offset.X, 1);
  EXPECT_EQ(m->Offset.Y, 2);
  auto* w = dynamic_cast<TciCADWipeout*>(areas[0x34]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->PolyPoints.size(), 3u);

  // The XML names the edges by their classes and keeps what the drawing
  // needs beyond them.
  const std::string xml = read.SaveToXML();
  for (const char* part : {"<csthLine ", "<csthArc ", "<csthEllipse ", "<csthSpline ", "<csthPolyline ", "Clockwise=",
                           "<KnotsPoints ", "<Weights ", "<FitPoints ", "StartTangentVector=\"-1,-0.5,0\"",
                           "EndTangentVector=\"1,-0.25,0\"", "<Pattren ", "<Dash ", "GradientName=\"CYLINDER\"",
                           "Unshifted=\"False\"", "FillColor=", "<cstWipeout ", "ClippingOn=\"True\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  EXPECT_EQ(RoundTrip(read, "all kinds"), 4u);
}

TEST(HatchXml, CorpusHatchesAndWipeoutsComeBack) {
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  std::size_t areas = 0;
  int files = 0;
  for (const char* name : {"example_2000.dxf", "example_2018.dxf", "example_r14.dxf", "sample_r14.dxf", "2000/TS1.dxf",
                           "sample_2000.dwg", "example_r13.dwg"}) {
    const fs::path file = dir / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    TciDXFConverter read;
    if (file.extension() == ".dwg") LoadDWG(read, ReadAll(file));
    else LoadDXF(read, ReadAll(file));
    areas += RoundTrip(read, name);
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no samples";
  EXPECT_GE(areas, 5u);
}

TEST(HatchXml, BadValuesAreReportedAndDropTheirEntity) {
  TciDXFConverter read;
  LoadDXF(read, AllKinds());
  const std::string xml = read.SaveToXML();
  // The first occurrence of the attribute after `from`, given a new value.
  auto replaced = [&](const std::string& from, const std::string& attribute, const std::string& value) {
    std::string text = xml;
    const std::size_t at = text.find(" " + attribute + "=\"", text.find(from));
    EXPECT_NE(at, std::string::npos) << attribute;
    if (at == std::string::npos) return text;
    const std::size_t start = at + attribute.size() + 3;
    return text.replace(start, text.find('"', start) - start, value);
  };
  struct TBad {
    const char* from;
    const char* attribute;
    const char* value;
    uint64_t handle;
  };
  for (const TBad& b : {
           TBad{"<Boundary ", "Flags", "x", 0x31},
           TBad{"<csthSpline ", "Degree", "99", 0x31},
           TBad{"<KnotsPoints ", "Values", "0|0|a", 0x31},
           TBad{"<csthArc ", "Clockwise", "maybe", 0x31},
           TBad{"<csthSpline ", "EndTangentVector", "1;", 0x31},
           TBad{"<Dash ", "Value", "--", 0x31},
           TBad{"<Pattren ", "BasePoint", "1;2", 0x31},
           TBad{"<csthPolyline ", "Closed", "2", 0x31},
           TBad{"Handle=\"$32\"", "GradientColor2", "RGB(", 0x32},
           TBad{"Handle=\"$33\"", "FillColor", "", 0x33},
           TBad{"<cstWipeout ", "Mode", "-1", 0x34},
           TBad{"<cstWipeout ", "UVector", "east", 0x34},
       }) {
    SCOPED_TRACE(std::string(b.attribute) + "=" + b.value);
    TciDXFConverter back;
    TciNode report;
    ASSERT_TRUE(back.LoadFromXML(replaced(b.from, b.attribute, b.value), &report));
    auto areas = Areas(back);
    EXPECT_EQ(areas.count(b.handle), 0u);
    EXPECT_EQ(areas.size(), 3u);
  }
  // A name an edge does not have is reported; the rest reads.
  std::string text = xml;
  const std::size_t at = text.find(" StartPoint=\"", text.find("<csthLine "));
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 1, 10, "StartPlace");
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(text, &report));
  EXPECT_EQ(Areas(back).size(), 4u);
  std::string r;
  report.SaveToStream(r);
  EXPECT_NE(r.find("Unsupported"), std::string::npos) << r;
  EXPECT_NE(r.find("StartPlace"), std::string::npos) << r;

  // An element of a class that is no edge (a drawing's line) is reported
  // and the path keeps its other edges.
  std::string other = xml;
  const std::size_t line = other.find("<csthLine ");
  ASSERT_NE(line, std::string::npos);
  other.replace(line, 10, "<cstLine ");
  ASSERT_EQ(other.find("</csthLine>"), std::string::npos);
  TciDXFConverter alien;
  TciNode alienReport;
  ASSERT_TRUE(alien.LoadFromXML(other, &alienReport));
  auto* h = dynamic_cast<TciCADHatch*>(Areas(alien)[0x31]);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->GetBoundaryDataCount(), 2);
  EXPECT_EQ(h->GetBoundaryData(0)->GetCount(), 3);
  r.clear();
  alienReport.SaveToStream(r);
  EXPECT_NE(r.find("cstLine"), std::string::npos) << r;
}

// The boundary data is its polygon's "Boundaries" element, laid out as
// earlier builds wrote it: no attributes of its own, a "Boundary" per
// path. Read into a polygon, it replaces the paths the polygon held.
TEST(HatchXml, BoundaryDataIsAChildElementOfItsPolygon) {
  RegisterHatchClasses();  // no model is made here, so the edge classes are registered by hand
  TciCADHatch h;
  Tci2DBoundaryList* p = h.AddBoundaryList(5);
  auto* line = p->Add(std::make_unique<Tci2DLine>());
  line->EndPoint = {1, 0};
  auto* arc = p->Add(std::make_unique<Tci2DArc>());
  arc->Radius = 1;
  arc->EndParam = 90;
  arc->SetCounterClockWise(true);
  h.AddBoundaryList(7)->Add(std::make_unique<Tci2DPolyline>())->AddVertex({2, 2});
  TciNode root;
  TciNode* node = h.ToXML(&root, 0);
  TciNodeSample* data = node->GetChildByName("Boundaries");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetAttributeNodesCount(), 0);
  ASSERT_EQ(data->GetChildNodeCount(), 2);
  TciNodeSample* first = data->GetChildNode(0);
  EXPECT_EQ(first->GetName(), "Boundary");
  ASSERT_NE(first->GetAttributeByName("Flags"), nullptr);
  EXPECT_EQ(modeltext::AttrText(first->GetAttributeByName("Flags")), "5");
  ASSERT_EQ(first->GetChildNodeCount(), 2);
  EXPECT_EQ(first->GetChildNode(0)->GetName(), "csthLine");
  EXPECT_EQ(first->GetChildNode(1)->GetName(), "csthArc");

  TciCADHatch back;
  back.AddBoundaryList(1)->Add(std::make_unique<Tci2DLine>());
  ASSERT_EQ(back.FromXML(node, nullptr), 0);
  ASSERT_EQ(back.GetBoundaryDataCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(back.GetBoundaryData(i)->IsBoundaryEqual(*h.GetBoundaryData(i))) << i;

  // It has no children: entities listed in it are reported, not made.
  TciNode* extra = static_cast<TciNode*>(node->GetChildByName("Boundaries"))->AddChildNV("SubEntities", "");
  extra->AddChildNV("cstLine", "");
  TciNode report;
  ASSERT_EQ(back.FromXML(node, &report), 0);
  EXPECT_EQ(back.GetBoundaryDataCount(), 2);
  std::string r;
  report.SaveToStream(r);
  EXPECT_NE(r.find("SubEntities"), std::string::npos) << r;

  // The help form shows one empty path.
  TciNode help;
  TciNodeSample* shown = h.ToXML(&help, xmCallHelp)->GetChildByName("Boundaries");
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->GetChildNodeCount(), 1);
  EXPECT_EQ(shown->GetChildNode(0)->GetName(), "Boundary");
  EXPECT_FALSE(shown->GetChildNode(0)->HasAttributeNodes());
  EXPECT_FALSE(shown->GetChildNode(0)->HasChildNodes());

  // Without paths a polygon writes no boundary data (its loops instead).
  TciCADCurvePolygon empty;
  TciNode none;
  EXPECT_EQ(empty.ToXML(&none, 0)->GetChildByName("Boundaries"), nullptr);
}

TEST(HatchXml, TheFuzzSeedReadsEveryArea) {
  // The model XML fuzzer's seed of filled areas, as a bare list: each area
  // of its class, the edges with their data, nothing reported.
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/fuzz/seeds/model_xml_fuzz/hatches_wipeouts.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciDXFConverter conv;
  TciNode report;
  ASSERT_TRUE(conv.LoadFromXML(text, &report));
  std::string r;
  report.SaveToStream(r);
  EXPECT_EQ(r.find("Unsupported"), std::string::npos) << r;
  auto areas = Areas(conv);
  ASSERT_EQ(areas.size(), 5u);
  auto* h = dynamic_cast<TciCADHatch*>(areas[0x31]);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->GetBoundaryDataCount(), 2);
  ASSERT_EQ(h->GetBoundaryData(0)->GetCount(), 4);
  auto* s = dynamic_cast<Tci2DSpline*>(h->GetBoundaryData(0)->GetItem(3));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Weights(), (std::vector<double>{1, 0.5, 2, 1}));
  ASSERT_EQ(s->GetFitPointsCount(), 2);  // read from items as well
  EXPECT_DOUBLE_EQ(s->GetFitPoint(0).Y, 10);
  ASSERT_TRUE(s->GetHasTangents());
  EXPECT_EQ(s->GetStartTangent().X, -1);  // a point without Z reads too
  EXPECT_EQ(s->GetEndTangent().Y, -0.25);
  auto* poly = dynamic_cast<Tci2DPolyline*>(h->GetBoundaryData(1)->GetItem(0));
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->GetVertexesCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poly->GetBulge(i), i == 0 ? 0.5 : 0) << i;
  EXPECT_FALSE(h->Strokes().empty());
  auto* m = dynamic_cast<TciCADMPolygon*>(areas[0x33]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetFillStyle(), fsCross);
  EXPECT_TRUE(m->Strokes().empty());  // a simple fill style makes none
  auto* p = dynamic_cast<TciCADPolyPolygon*>(areas[0x35]);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->PolygonCount(), 1);
  EXPECT_EQ(p->Polygon(0)->Count(), 4);  // closed on load
  auto* w = dynamic_cast<TciCADWipeout*>(areas[0x34]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->PolyPoints.size(), 3u);
  EXPECT_TRUE(w->ClippingOn);
}

}  // namespace
}  // namespace cadlib
