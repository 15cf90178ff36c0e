#include "cadlib/model/ci_viewports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewport_test_support.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

// The paper drawing with a line on layer "HIDE" in the model and one far
// away.
struct Sheet : testing::PaperDrawing {
  TciDXFLine* line = nullptr;
  TciDXFLine* far = nullptr;
  Sheet() {
    line = AddLine(model, {100, 50, 0}, {110, 50, 0});
    line->SetLayer(hide);
    far = AddLine(model, {1000, 1000, 0}, {1001, 1000, 0});
  }
  // Every entity handed to the callbacks while the layout is walked, with
  // where its first point lands.
  struct Visit {
    TciDXFEntity* entity;
    TFPoint at;
  };
  std::vector<Visit> Walk(std::vector<TciDXFEntity*>* finished = nullptr) {
    TciCADIterate rec;
    conv.Params = &rec;
    std::vector<Visit> seen;
    layout->Iterate(
        &conv,
        [&](TciDXFEntity* e) {
          TFPoint p = e == line || e == far ? static_cast<TciDXFLine*>(e)->Point : TFPoint{};
          seen.push_back({e, FPointXMat(p, rec.Matrix)});
          EXPECT_EQ(e->GetVisible(), e != line) << "the frozen layer hides the line while walked";
          return 1;
        },
        [&](TciDXFEntity* e) {
          if (finished) finished->push_back(e);
          return 0;
        });
    conv.Params = nullptr;
    return seen;
  }
};

TEST(Viewports, AWindowShowsTheModelScaledClippedAndWithItsFrozenLayers) {
  Sheet s;
  TciDXFViewport* sheet = s.AddViewport(s.paper, 0x20);  // the sheet itself: number 0
  sheet->PSpaceCenter = {150, 100, 0};
  sheet->PSpaceWidth = 300;
  sheet->PSpaceHeight = 200;
  TciDXFViewport* window = s.AddViewport(s.paper, 0x30);
  window->PSpaceCenter = {50, 40, 0};
  window->PSpaceWidth = 40;
  window->PSpaceHeight = 20;
  window->ViewTarget = {100, 50, 0};
  window->MSpaceCenter = {5, 0, 0};
  window->MSpaceHeight = 10;  // scale 2
  window->FrozenLayers.push_back(s.hide->GetHandle());
  s.conv.Loads(window);
  s.conv.Loads(sheet);
  EXPECT_EQ(sheet->Number, 0);
  EXPECT_EQ(window->Number, 1);
  EXPECT_FALSE(sheet->GetDrawModel());
  EXPECT_TRUE(window->GetDrawModel());
  EXPECT_DOUBLE_EQ(window->GetScale(), 2);
  // The model point the view centre shows (target + centre) lands on the
  // window's centre.
  TFPoint c = FPointXMat({105, 50, 0}, window->GetMatrix());
  EXPECT_NEAR(c.X, 50, 1e-12);
  EXPECT_NEAR(c.Y, 40, 1e-12);

  s.conv.ImportMode = imImport;
  std::vector<TciDXFEntity*> finished;
  auto seen = s.Walk(&finished);
  // The sheet is neither handed over nor finished; the window is, and the
  // model line inside it comes through it; the far line is clipped away.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].entity, window);
  EXPECT_EQ(seen[1].entity, s.line);
  EXPECT_NEAR(seen[1].at.X, 40, 1e-12);
  EXPECT_NEAR(seen[1].at.Y, 40, 1e-12);
  EXPECT_EQ(finished.back(), window);
  // After the walk the clip and the layer mark are gone.
  EXPECT_FALSE(s.conv.ClipActive);
  EXPECT_FALSE(s.hide->FrozenInViewport);
  EXPECT_TRUE(s.line->GetVisible());
}

TEST(Viewports, OneInTheModelSpaceIsAlwaysOff) {
  Sheet s;
  TciDXFViewport* v = s.AddViewport(s.model, 0x40);
  v->PSpaceWidth = v->PSpaceHeight = 10;
  s.conv.Loads(v);
  EXPECT_TRUE(v->IsOwnerModel());
  EXPECT_TRUE(v->GetFlags() & TciDXFViewport::kTurnedOff);
  EXPECT_EQ(v->StatusField, 0);
  EXPECT_FALSE(v->GetVisibleBoundary());
  EXPECT_TRUE(IsBadRect(v->GetBox()));
  EXPECT_FALSE(v->IsDraw());
  v->SetTurnsOff(false);
  v->SetVisibleBoundary(true);
  EXPECT_TRUE(v->GetTurnsOff());
  EXPECT_FALSE(v->GetVisibleBoundary());
  // Walked, it is handed over and finished, and shows nothing.
  TciCADIterate rec;
  s.conv.Params = &rec;
  std::vector<TciDXFEntity*> handed, finished;
  v->Invoke(&s.conv, [&](TciDXFEntity* e) { handed.push_back(e); return 1; },
            [&](TciDXFEntity* e) { finished.push_back(e); return 0; });
  s.conv.Params = nullptr;
  EXPECT_EQ(handed, std::vector<TciDXFEntity*>{v});
  EXPECT_EQ(finished, std::vector<TciDXFEntity*>{v});
}

TEST(Viewports, WhetherAWindowWithoutOwnerShowsTheModel) {
  struct Case {
    int32_t id, number, status;
    bool shows;
  } cases[] = {{1, 0, 1, false}, {1, -1, 1, false}, {1, 1, 1, true},
               {0, -1, 1, true}, {0, 0, 1, true},   {2, 5, 0, false}};
  for (const Case& c : cases) {
    TciDXFViewport v;
    v.ThisID = c.id;
    v.Number = c.number;
    v.StatusField = c.status;
    EXPECT_EQ(v.GetDrawModel(), c.shows) << c.id << " " << c.number << " " << c.status;
  }
  // Turned off with status 0, the box is still the window on paper.
  TciDXFViewport off;
  off.PSpaceCenter = {1, 1, 0};
  off.PSpaceWidth = off.PSpaceHeight = 2;
  off.LoadedInternal(nullptr);
  off.SetTurnsOff(true);
  TFRect b = off.GetBox();
  EXPECT_FALSE(IsBadRect(b));
  EXPECT_DOUBLE_EQ(b.Left, 0);
  EXPECT_DOUBLE_EQ(b.Top, 2);
}

TEST(Viewports, ZeroHeightsAndDirectionFallBack) {
  TciDXFViewport v;
  v.ViewDirection = {0, 0, 0};
  v.PSpaceCenter = {3, 4, 0};
  TFMatrix m = v.CalcMatrix();
  EXPECT_EQ(v.GetScale(), 0);
  v.SetScale(-1);
  EXPECT_EQ(v.MSpaceHeight, 0);
  EXPECT_EQ(v.ViewDirection.Z, 1);
  TFPoint p = FPointXMat({1, 1, 0}, m);  // scale 1, moved to the centre
  EXPECT_DOUBLE_EQ(p.X, 4);
  EXPECT_DOUBLE_EQ(p.Y, 5);
}

TEST(Viewports, ClipBoundaryAndItsOutlines) {
  Sheet s;
  TciDXFViewport* v = s.AddViewport(s.paper, 0x50);
  v->PSpaceCenter = {0, 0, 0};
  v->PSpaceWidth = 4;
  v->PSpaceHeight = 2;
  auto* two = new TciDXFLWPolyline;
  two->SetHandle(0x51);
  two->PolyPoints = {{0, 0, 0}, {1, 0, 0}};
  s.paper->AddEntity(two);
  v->BoundaryHandle = 0x51;
  s.conv.Loads(v);
  // Two points cannot clip: the closed paper rectangle stands for it.
  EXPECT_EQ(v->GetClipBoundary(&s.conv), nullptr);
  auto outlines = v->GetBoundariesAsPoints(&s.conv);
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].size(), 5u);
  EXPECT_DOUBLE_EQ(outlines[0][0].X, -2);
  EXPECT_DOUBLE_EQ(outlines[0][0].Y, 1);
  EXPECT_DOUBLE_EQ(outlines[0][2].X, 2);
  EXPECT_DOUBLE_EQ(outlines[0][2].Y, -1);
  EXPECT_DOUBLE_EQ(outlines[0][4].X, outlines[0][0].X);
  // Resolved through the owner, the handle is cleared and XML writes 0.
  EXPECT_EQ(v->GetBoundary(&s.conv), two);
  EXPECT_EQ(v->BoundaryHandle, 0u);
  two->PolyPoints.push_back({1, 1, 0});
  EXPECT_EQ(v->GetClipBoundary(&s.conv), two);
  EXPECT_EQ(v->GetBoundariesAsPoints(&s.conv)[0].size(), 4u);
  TciNode node;
  v->ToXMLNode(&node, 0);
  EXPECT_EQ(node.GetAttributeByName("ClippingBoundaryHandle")->GetValueAsStr(), "$0");
}

TEST(Viewports, ExtendedDataOfTheView) {
  TciDXFViewport v;
  v.ViewTarget = {1, 2, 3};
  v.MSpaceHeight = 7;
  TciCADExtendedData data;
  ASSERT_TRUE(v.GetExtData(data));
  // 1001, 1000, 1002, 1070, two 1010, seven 1040, 1002.
  ASSERT_EQ(data.GetDataCount(), 14);
  EXPECT_EQ(data.GetDataString(1), "MVIEW");
  TFPoint target;
  data.GetDataPoint(4, target);
  EXPECT_EQ(target.Z, 3);
  EXPECT_EQ(data.GetDataDouble(7), 7);
  EXPECT_EQ(data.GetDataDouble(10), 50);
}

using citest::GroupsDxf;

TEST(ViewportsDxf, TheReaderFillsTheWindowAndTheViewFromExtendedData) {
  // An old-style viewport: the view in "ACAD" extended data, a layer
  // frozen in it by name.
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "VIEWPORT"}, {5, "A0"}, {67, "1"}, {8, "0"},
                                {10, "5"}, {20, "4"}, {30, "0"}, {40, "8"}, {41, "6"},
                                {68, "2"}, {69, "2"},
                                {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"}, {1070, "16"},
                                {1010, "1"}, {1020, "2"}, {1030, "3"},
                                {1010, "0"}, {1020, "0"}, {1030, "1"},
                                {1040, "30"}, {1040, "12"}, {1040, "7"}, {1040, "8"}, {1040, "50"},
                                {1002, "{"}, {1003, "ICE"}, {1002, "}"}, {1002, "}"},
                                {0, "VPORT"}, {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  TciDXFViewport* v = nullptr;
  TciDXFBlock* paper = conv.GetLayout(1) ? conv.GetLayout(1)->GetPaperSpaceBlock() : nullptr;
  ASSERT_NE(paper, nullptr);
  for (int i = 0; i < paper->GetCount(); ++i)
    if (auto* x = dynamic_cast<TciDXFViewport*>(paper->GetEntity(i))) v = x;
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->ViewTarget.X, 1);
  EXPECT_DOUBLE_EQ(v->ViewTarget.Z, 3);
  EXPECT_DOUBLE_EQ(v->ViewDirection.Z, 1);
  EXPECT_FLOAT_EQ(v->ViewTwistAngle, 30);
  EXPECT_DOUBLE_EQ(v->MSpaceHeight, 12);
  EXPECT_DOUBLE_EQ(v->MSpaceCenter.X, 7);
  EXPECT_DOUBLE_EQ(v->MSpaceCenter.Y, 8);
  EXPECT_EQ(v->StatusField, 2);
  EXPECT_EQ(v->ThisID, 2);
  TciDXFLayer* ice = conv.LayerByName("ICE");
  ASSERT_EQ(v->FrozenLayers.size(), 1u);
  EXPECT_EQ(v->FrozenLayers[0], ice->GetHandle());
  EXPECT_NE(ice->GetHandle(), 0u);
  TFRect b = v->GetPaperRect();
  EXPECT_DOUBLE_EQ(b.Left, 1);
  EXPECT_DOUBLE_EQ(b.Top, 7);
}

TEST(ViewportsDxf, AWindowWithoutItsViewStaysOff) {
  // Two windows besides the sheet; the second gives no view height.
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "VIEWPORT"}, {5, "A0"}, {67, "1"}, {10, "5"}, {20, "4"}, {40, "8"},
                                {41, "6"}, {45, "6"}, {68, "1"}, {69, "1"},
                                {0, "VIEWPORT"}, {5, "A1"}, {67, "1"}, {10, "5"}, {20, "4"}, {40, "4"},
                                {41, "3"}, {45, "30"}, {68, "2"}, {69, "2"},
                                {0, "VIEWPORT"}, {5, "A2"}, {67, "1"}, {10, "5"}, {20, "4"}, {40, "4"},
                                {41, "3"}, {68, "3"}, {69, "3"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  TciDXFBlock* paper = conv.GetLayout(1)->GetPaperSpaceBlock();
  ASSERT_EQ(paper->GetCount(), 3);
  auto* withView = dynamic_cast<TciDXFViewport*>(paper->GetEntity(1));
  auto* without = dynamic_cast<TciDXFViewport*>(paper->GetEntity(2));
  ASSERT_TRUE(withView && without);
  EXPECT_TRUE(withView->GetDrawModel());
  EXPECT_FALSE(without->GetDrawModel());
  EXPECT_EQ(without->StatusField, 0);
  EXPECT_FALSE(IsBadRect(without->GetBox()));  // its frame is still there
}

TEST(ViewportsDxf, VportEntriesKeepTheirView) {
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "VPORT"},
                                {0, "VPORT"}, {2, "*ACTIVE"}, {12, "3"}, {22, "4"}, {16, "0"},
                                {26, "0"}, {36, "0"}, {40, "9"}, {41, "1.5"}, {51, "15"},
                                {72, "250"}, {110, "1"}, {121, "1"}, {65, "1"},
                                {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  TciDXFTable* t = conv.Table("VPORT", false);
  ASSERT_NE(t, nullptr);
  auto* v = dynamic_cast<TciDXFVport*>(t->FindEntByName("*ACTIVE"));
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->ViewCenterPoint.X, 3);
  EXPECT_DOUBLE_EQ(v->ViewHeight, 9);
  EXPECT_DOUBLE_EQ(v->ViewAspectRatio, 1.5);
  EXPECT_DOUBLE_EQ(v->ViewTwistAngle, 15);
  EXPECT_EQ(v->CircleZoomPercent, 250);
  EXPECT_DOUBLE_EQ(v->GetViewDirection().Z, 1);  // a zero direction is (0, 0, 1)
  EXPECT_DOUBLE_EQ(v->UCSOrigin.X, 1);
  EXPECT_DOUBLE_EQ(v->UCSXDir.Y, 1);  // 121 is the X axis's Y
  EXPECT_TRUE(v->UCSVP);
}

namespace fs = std::filesystem;
using dwgtest::ReadAll;

// The box of a box's corners through a matrix.
TFRect Placed(const TFRect& r, const TFMatrix& m) {
  TFRect out{1e300, -1e300, 0, -1e300, 1e300, 0};
  for (double x : {r.Left, r.Right})
    for (double y : {r.Top, r.Bottom}) {
      TFPoint p = FPointXMat({x, y, 0}, m);
      out.Left = std::min(out.Left, p.X);
      out.Right = std::max(out.Right, p.X);
      out.Top = std::max(out.Top, p.Y);
      out.Bottom = std::min(out.Bottom, p.Y);
    }
  return out;
}

TEST(ViewportsDxf, AWindowOfASampleShowsTheModelWhereTheFileSays) {
  const fs::path file = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2013/gh109_1.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "no sample";
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, ReadAll(file), &comment);
  // The file's window A34: paper centre (5.25, 4), 8.4 x 6.4; view target
  // (61666.336259231, -7107.968262561268), view centre
  // (-49525.15943526921, 10914.62896475851) from it, view height
  // 20662.29625816333.
  TciDXFViewport* w = nullptr;
  TciDXFLayout* layout = nullptr;
  for (int l = 1; l < conv.LayoutsCount() && !w; ++l)
    for (int i = 0; i < conv.GetLayout(l)->GetPaperSpaceBlock()->GetCount(); ++i)
      if (auto* v = dynamic_cast<TciDXFViewport*>(conv.GetLayout(l)->GetPaperSpaceBlock()->GetEntity(i));
          v && v->GetHandle() == 0xA34) {
        w = v;
        layout = conv.GetLayout(l);
      }
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->GetDrawModel());
  const double scale = 6.399999618530274 / 20662.29625816333;
  const TFPoint shown{61666.336259231 - 49525.15943526921, -7107.968262561268 + 10914.62896475851, 0};
  TFPoint c = FPointXMat(shown, w->GetMatrix());
  EXPECT_NEAR(c.X, 5.249999761581421, 1e-9);
  EXPECT_NEAR(c.Y, 3.999999761581421, 1e-9);
  TFPoint top = FPointXMat({shown.X, shown.Y + 20662.29625816333 / 2, 0}, w->GetMatrix());
  EXPECT_NEAR(top.Y, 3.999999761581421 + 3.199999809265137, 1e-9);
  EXPECT_NEAR(w->GetScale(), scale, 1e-15);

  // Walking the sheet brings model entities, each inside the window.
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ImportMode = imImport;
  int model = 0;
  TciDXFBlock* modelBlock = conv.GetLayout(0)->GetPaperSpaceBlock();
  layout->Iterate(&conv, [&](TciDXFEntity* e) {
    if (e->GetOwner() != modelBlock) return 1;
    ++model;
    if (IsBadRect(e->GetBox())) return 1;
    TFRect b = Placed(e->GetBox(), rec.Matrix);
    EXPECT_TRUE(b.Right >= 5.25 - 4.2 - 1e-6 && b.Left <= 5.25 + 4.2 + 1e-6 && b.Top >= 4 - 3.2 - 1e-6 &&
                b.Bottom <= 4 + 3.2 + 1e-6)
        << e->EntName();
    return 1;
  }, nullptr);
  conv.Params = nullptr;
  EXPECT_GT(model, 0);
}

}  // namespace
}  // namespace cadlib
