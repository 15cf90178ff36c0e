#include "cadlib/model/ci_viewports.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "cadlib/model/ci_styles.h"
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

// A layout's stored list numbers its viewports in the list's order
// (handles that name no viewport of the block, or one listed again, are
// passed over); viewports the list leaves out are numbered by handle
// after the listed ones once loaded. Without a list, handle order.
TEST(Viewports, NumberedInTheOrderOfTheLayoutsListElseByHandle) {
  const struct {
    const char* name;
    std::vector<uint64_t> list;
    std::vector<int32_t> numbers;  // of the viewports 0x20, 0x30, 0x40, 0x50
  } cases[] = {
      {"no list", {}, {0, 1, 2, 3}},
      {"the whole list", {0x40, 0x20, 0x50, 0x30}, {1, 3, 0, 2}},
      {"a partial list", {0x50, 0x30}, {2, 1, 3, 0}},
      {"strangers and repeats", {0x99, 0x40, 0x40, 0x5, 0x20}, {1, 2, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    std::vector<TciDXFViewport*> vps;
    for (uint64_t h : {0x50, 0x20, 0x40, 0x30}) {
      TciDXFViewport* v = s.AddViewport(s.paper, h);
      v->PSpaceWidth = v->PSpaceHeight = 10;
      vps.push_back(v);
    }
    std::sort(vps.begin(), vps.end(), [](auto* a, auto* b) { return a->GetHandle() < b->GetHandle(); });
    NumberViewportsByList(s.paper, c.list);
    for (TciDXFViewport* v : vps) s.conv.Loads(v);
    std::vector<int32_t> numbers;
    for (TciDXFViewport* v : vps) numbers.push_back(v->Number);
    EXPECT_EQ(numbers, c.numbers);
  }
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


using testing::PaperDrawing;

TEST(ConverterRemoval, DeleteBlockAndDimStyleTakeOnlyWhatTheirTableHolds) {
  TciDXFConverter conv;
  conv.InitializeSectionsBegin();
  TciDXFBlock* kept = conv.AddBlock("KEPT");
  TciDXFBlock* freed = conv.AddBlock("FREED");
  TciDXFDimensionStyle* iso = conv.DimensionStyleByName("ISO");
  TciDXFDimensionStyle* gone = conv.DimensionStyleByName("GONE");

  // Taken out without freeing: still a live object the caller owns.
  EXPECT_TRUE(conv.DeleteBlock(kept, false));
  EXPECT_EQ(conv.BlockByName("KEPT"), nullptr);
  EXPECT_EQ(kept->GetName(), "KEPT");
  EXPECT_FALSE(conv.DeleteBlock(kept, false)) << "a block that is not there";
  delete kept;
  EXPECT_TRUE(conv.DeleteBlock(freed, true));
  EXPECT_EQ(conv.BlockByName("FREED"), nullptr);

  EXPECT_TRUE(conv.DeleteDimStyle(iso, false));
  TciDXFGroup* dimStyles = conv.GetSection(csDimStyles);
  ASSERT_NE(dimStyles, nullptr);
  EXPECT_LT(dimStyles->IndexOfEntity(iso), 0);
  EXPECT_FALSE(conv.DeleteDimStyle(iso, true));
  delete iso;
  EXPECT_TRUE(conv.DeleteDimStyle(gone, true));
  EXPECT_EQ(dimStyles->FindEntByName("GONE"), nullptr);
  // A dimension style is not a block.
  TciDXFDimensionStyle* std = conv.DimensionStyleByName("STANDARD");
  EXPECT_EQ(conv.ExtractFromTable(conv.Blocks(), std), nullptr);
  EXPECT_GE(dimStyles->IndexOfEntity(std), 0);
}

TEST(ConverterRemoval, ExtractFromTableAnswersNilForMissingOrEmptyGroups) {
  TciDXFConverter conv;
  TciDXFBlock* block = conv.AddBlock("B");
  TciDXFTable empty;
  struct Case {
    const char* what;
    TciDXFGroup* group;
    TciDXFEntity* entity;
    TciDXFEntity* answer;
  } cases[] = {
      {"no group", nullptr, block, nullptr},
      {"an empty group", &empty, block, nullptr},
      {"no entity", conv.Blocks(), nullptr, nullptr},
      {"the block from BLOCKS", conv.Blocks(), block, block},
      {"the block again", conv.Blocks(), block, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(conv.ExtractFromTable(c.group, c.entity), c.answer) << c.what;
  delete block;
}

TEST(ConverterLookups, FindEntityByHandleSearchesOnlyTheModelSpaceItself) {
  PaperDrawing d;
  TciDXFLine* line = d.AddLine(d.model, {0, 0, 0}, {1, 0, 0});
  line->SetHandle(0x51);
  TciDXFBlock* block = d.conv.AddBlock("INNER");
  TciDXFLine* inner = d.AddLine(block, {0, 0, 0}, {0, 1, 0});
  inner->SetHandle(0x52);
  TciDXFLine* onPaper = d.AddLine(d.paper, {0, 0, 0}, {0, 1, 0});
  onPaper->SetHandle(0x53);

  EXPECT_EQ(d.conv.FindEntityByHandle(0x51), line);
  EXPECT_EQ(d.conv.FindEntityByHandle(0x52), nullptr) << "inside a block: not searched";
  EXPECT_EQ(d.conv.FindEntityByHandle(0x53), nullptr) << "on a paper layout";
  EXPECT_EQ(d.conv.FindEntityByHandle(0x99), nullptr);
  // The register of all handles does find the block's line.
  EXPECT_EQ(d.conv.FindObjByHandle(0x52), inner);
}

TEST(ConverterLookups, LayerNamesAllOrUsedEachWithItsLayer) {
  PaperDrawing d;
  TciDXFLayer* walls = d.conv.LayerByName("WALLS");
  TciDXFLayer* idle = d.conv.LayerByName("IDLE");
  TciDXFLine* line = d.AddLine(d.model, {0, 0, 0}, {1, 0, 0});
  line->SetLayer(walls);

  std::vector<std::pair<std::string, TciDXFLayer*>> names{{"OLD", nullptr}};
  d.conv.GetLayerNames(names, false, true);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front().first, "OLD") << "kept without clearFirst";
  d.conv.GetLayerNames(names, true, true);
  auto has = [&](const std::string& name, TciDXFLayer* layer) {
    for (auto& n : names)
      if (n.first == name) return n.second == layer;
    return false;
  };
  EXPECT_TRUE(has("WALLS", walls));
  EXPECT_TRUE(has("IDLE", idle));
  EXPECT_TRUE(has("HIDE", d.hide));
  const size_t all = names.size();

  d.conv.GetLayerNames(names, true, false);
  EXPECT_TRUE(has("WALLS", walls));
  for (auto& n : names) EXPECT_TRUE(n.second->GetUsed()) << n.first;
  EXPECT_EQ(names.size() < all, !idle->GetUsed());
}

TEST(ConverterView, CircleZoomPercentLtScaleAndModelMatrix) {
  TciDXFConverter conv;
  EXPECT_EQ(conv.GetCircleZoomPercent(), 100) << "a new *ACTIVE record";
  conv.SetCircleZoomPercent(1000);
  EXPECT_EQ(conv.GetCircleZoomPercent(), 1000);
  EXPECT_EQ(conv.GetActiveVPort()->CircleZoomPercent, 1000);
  EXPECT_EQ(conv.GetActiveVPort()->GetName(), "*ACTIVE");

  EXPECT_DOUBLE_EQ(conv.GetLTScale(), 1.0);
  conv.SetLTScale(2.5);
  EXPECT_DOUBLE_EQ(conv.GetLTScale(), 2.5);
  EXPECT_DOUBLE_EQ(conv.HeadVars.LTScale, 2.5);

  TFMatrix m = conv.GetModelMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(m.M[i][j], cnstIdentityMat.M[i][j]);
  conv.GetLayout(0)->RotMatrix.M[3][0] = 7;
  EXPECT_DOUBLE_EQ(conv.GetModelMatrix().M[3][0], 7);
}

TEST(ConverterLoading, StopLoadingIsAskedUntilTheNextReadingStarts) {
  TciDXFConverter conv;
  EXPECT_FALSE(conv.StopRequested());
  conv.BeginRead(10);
  conv.SetLoading(true);
  conv.StopLoading();
  EXPECT_TRUE(conv.StopRequested());
  // The load steps of one reading (a DWG's decoding, then its groups) keep it.
  conv.SetLoading(false);
  conv.SetLoading(true);
  EXPECT_TRUE(conv.StopRequested()) << "the reader that stopped still sees it";
  conv.SetLoading(false);
  conv.EndRead();
  EXPECT_TRUE(conv.StopRequested());
  conv.BeginRead(10);
  EXPECT_FALSE(conv.StopRequested());
  conv.EndRead();
}

TEST(ConverterViewports, DisplayViewportCoversThePaper) {
  TciDXFConverter conv;
  std::unique_ptr<TciDXFViewport> vp(conv.GenerateDisplayViewPort(297, 210));
  EXPECT_EQ(vp->GetFlags(), 0x8020);
  EXPECT_DOUBLE_EQ(vp->PSpaceWidth, 297);
  EXPECT_DOUBLE_EQ(vp->PSpaceHeight, 210);
  EXPECT_DOUBLE_EQ(vp->MSpaceHeight, 210);
  EXPECT_DOUBLE_EQ(vp->PSpaceCenter.X, 0);
  EXPECT_DOUBLE_EQ(vp->MSpaceCenter.Y, 0);
}

// The model holds a box 200 wide and 100 high from (10, 20).
struct ModelSheet : PaperDrawing {
  ModelSheet() {
    AddLine(model, {10, 20, 0}, {210, 20, 0});
    AddLine(model, {210, 20, 0}, {210, 120, 0});
  }
};

TEST(ConverterViewports, ModelViewportShowsTheExtentsFittedWhenAsked) {
  struct Case {
    const char* what;
    double width, height;
    bool fit;
    double viewHeight;
  } cases[] = {
      {"square window, not fitted: the extents' height", 100, 100, false, 100},
      {"square window, fitted: the width decides", 100, 100, true, 200},
      {"wide window, fitted: the height decides", 400, 100, true, 100},
      {"no width: never fitted", 0, 100, true, 100},
  };
  for (const Case& c : cases) {
    ModelSheet d;
    std::unique_ptr<TciDXFViewport> vp(
        d.conv.GenerateModelViewPort({5, 6, 0}, c.width, c.height, false, c.fit));
    EXPECT_DOUBLE_EQ(vp->MSpaceHeight, c.viewHeight) << c.what;
    EXPECT_DOUBLE_EQ(vp->MSpaceCenter.X, 110) << c.what;
    EXPECT_DOUBLE_EQ(vp->MSpaceCenter.Y, 70) << c.what;
    EXPECT_DOUBLE_EQ(vp->PSpaceCenter.X, 5) << c.what;
    EXPECT_EQ(vp->StatusField, -1);
    EXPECT_EQ(vp->ThisID, 0);
    EXPECT_TRUE(vp->GetVisibleBoundary());
  }
}

TEST(ConverterViewports, ModelViewportTakesLayerViewAndLayersFrozenInNewViewports) {
  ModelSheet d;
  d.hide->SetFrozenByNewViewPort(true);
  d.conv.HeadVars.CLayer = "SHEET";
  TciDXFVport* active = d.conv.GetActiveVPort();
  active->SetViewDirection({0, 1, 1});
  active->ViewTwistAngle = 30;
  std::unique_ptr<TciDXFViewport> vp(d.conv.GenerateModelViewPort({0, 0, 0}, 100, 50, true, true));
  ASSERT_NE(vp->GetLayer(), nullptr);
  EXPECT_EQ(vp->GetLayer()->GetName(), "SHEET");
  EXPECT_EQ(vp->FrozenLayers, std::vector<uint64_t>{d.hide->GetHandle()});
  EXPECT_DOUBLE_EQ(vp->ViewDirection.Y, active->GetViewDirection().Y);
  EXPECT_FLOAT_EQ(vp->ViewTwistAngle, 30);
}

TEST(ConverterViewports, DisplayAndModelViewportsFillANewLayout) {
  ModelSheet d;
  TciDXFLayout* sheet = d.conv.AddLayout("Sheet");
  d.conv.GenerateDisplayAndModelViewPort(sheet, 300, 0, 1, nullptr);
  TciDXFBlock* space = sheet->GetPaperSpaceBlock();
  ASSERT_EQ(space->GetCount(), 2);
  auto* display = dynamic_cast<TciDXFViewport*>(space->GetEntity(0));
  auto* model = dynamic_cast<TciDXFViewport*>(space->GetEntity(1));
  ASSERT_TRUE(display && model);
  // Count > 0: the height follows the model's proportions (2 : 1).
  EXPECT_DOUBLE_EQ(display->PSpaceHeight, 150);
  EXPECT_DOUBLE_EQ(display->PSpaceCenter.X, 150);
  EXPECT_DOUBLE_EQ(display->PSpaceCenter.Y, 75);
  EXPECT_DOUBLE_EQ(model->PSpaceCenter.Y, 75);
  EXPECT_DOUBLE_EQ(model->MSpaceHeight, 100);

  // A rectangle given: the model window shows it; count 0 keeps the height.
  TciDXFLayout* zoom = d.conv.AddLayout("Zoom");
  TFRect r{0, 40, 0, 20, 10, 0};
  d.conv.GenerateDisplayAndModelViewPort(zoom, 100, 80, 0, &r);
  TciDXFBlock* zs = zoom->GetPaperSpaceBlock();
  ASSERT_EQ(zs->GetCount(), 2);
  auto* zm = dynamic_cast<TciDXFViewport*>(zs->GetEntity(1));
  ASSERT_NE(zm, nullptr);
  EXPECT_DOUBLE_EQ(zm->PSpaceHeight, 80);
  EXPECT_DOUBLE_EQ(zm->MSpaceCenter.X, 10);
  EXPECT_DOUBLE_EQ(zm->MSpaceCenter.Y, 25);
  EXPECT_DOUBLE_EQ(zm->MSpaceHeight, 30);
}

}  // namespace
}  // namespace cadlib
