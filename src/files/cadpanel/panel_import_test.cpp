#include "files/cadpanel/panel_import.h"

#include <gtest/gtest.h>

#include "document/document_test_fixture.h"
#include "document/element_records.h"
#include "files/cadpanel/cad_panel.h"

namespace qz {
namespace {

class PanelImportTest : public DocumentTest {
 protected:
  std::vector<const tgDrawBase*> Live() {
    std::vector<const tgDrawBase*> out;
    for (int i = 0; i < doc().ElementCount; ++i)
      if (!el(i).Deleted) out.push_back(&el(i));
    return out;
  }
  std::string LayerOf(const tgDrawBase& e) {
    return doc().Pages[static_cast<std::size_t>(e.Page)].Layers[static_cast<std::size_t>(e.Layer)].Name;
  }
  TCADPanel panel;
  PanelImportSettings settings;
};

TEST_F(PanelImportTest, PensFromPanelColours) {
  struct Case {
    int colour;
    bool black, white;
    int pen;
  };
  const Case cases[] = {
      {1, true, false, 9},  {1, false, false, 0}, {8, false, true, 9}, {8, false, false, 7},
      {0, false, false, 9}, {17, false, false, 9}, {16, true, true, 15}, {3, true, true, 2},
  };
  settings.AutoPenLine = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    panel.ClearEntities();
    panel.AddLine(0, 1, 0, 0, 5, 0, c.colour, "L");
    settings.BlackConvert = c.black;
    settings.WhiteConvert = c.white;
    const int before = doc().ElementCount;
    ImportPanelEntities(doc(), panel, "/x/a.dxf", false, settings);
    ASSERT_EQ(doc().ElementCount, before + 1);
    EXPECT_EQ(el(before).Color, c.pen);
  }
}

TEST_F(PanelImportTest, OriginShiftIgnoresTinyAndHugeExtents) {
  struct Case {
    double extMin;
    double shift;
  };
  const Case cases[] = {{0.00004, 0}, {2e9, 0}, {100, -100}, {-3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extMin);
    panel.ClearEntities();
    panel.ExtMinX = c.extMin;
    panel.AddLine(0, 1, 0, 0, 5, 0, 2, "L");
    panel.AddLinearDim(6, 9, 2, 8, 0, 0, 5, 0, 1.5707963267948966, 2, "5", "L");
    const int before = doc().ElementCount;
    ImportPanelEntities(doc(), panel, "/x/a.dxf", false, settings);
    ASSERT_EQ(doc().ElementCount, before + 2);
    EXPECT_DOUBLE_EQ(el(before).Line.X1, c.shift);
    EXPECT_DOUBLE_EQ(el(before).Line.X2, 5 + c.shift);
    const auto& dim = el(before + 1).LinearDim;
    EXPECT_DOUBLE_EQ(dim.X, 2 + c.shift);
    EXPECT_DOUBLE_EQ(dim.X2, 5 + c.shift);
    EXPECT_EQ(dim.Arrow1, 6);
    EXPECT_EQ(dim.Arrow2, 9);
  }
}

TEST_F(PanelImportTest, KindsLayersAndPageName) {
  panel.FindOrAddLayer("unused");
  panel.AddCircle(1, 1, 1, 1, 2, 2, "B");
  panel.AddText(2, "abc", 3, 4, 0.5, 2.5, "");
  panel.AddSolid(2, "A", 0, 0, 10, 0, 10, 10, 10, 10.0005);  // one edge too short
  panel.AddCurve({{0, 0}, {1, 1}, {2, 0}}, false, 0, 1, 2, "C");
  panel.AddPolyline({{0, 0}, {1, 1}}, 2, "C");
  panel.AddEllipse(2, 1, 0, 0, 0.25, 2, 1, 0, 3, 2, "B");
  panel.AddArc(1, 1, 0, 0, 3, 0.5, 1.5, 2, "A");
  settings.FontName = "MS Gothic";
  doc().Pages[0].Name = "old";
  command_events.clear();
  ImportPanelEntities(doc(), panel, "/x/y/part.dxf", true, settings);
  EXPECT_EQ(doc().Pages[0].Name, "part.dxf");
  std::vector<std::string> names;
  for (const auto& l : doc().Pages[0].Layers) names.push_back(l.Name);
  // The page's own layer is gone; layers come in the order entities first use
  // them (also entities that are not imported, as the curve on "C").
  EXPECT_EQ(names, (std::vector<std::string>{"B", "NULL", "A", "C"}));
  const auto live = Live();
  ASSERT_EQ(live.size(), 1u + 1u + 3u + 1u + 1u);
  EXPECT_EQ(live[0]->Kind, EK_CIRCLE);
  EXPECT_EQ(live[0]->LineType, 1);
  EXPECT_EQ(live[1]->Kind, EK_TEXT);
  EXPECT_EQ(LayerOf(*live[1]), "NULL");
  EXPECT_EQ(doc().ElementString(live[1]->Str1), "abc");
  for (int k = 2; k < 5; ++k) EXPECT_EQ(live[k]->Kind, EK_LINE);
  EXPECT_EQ(live[5]->Kind, EK_ELLIPSE);
  EXPECT_DOUBLE_EQ(live[5]->Ellipse.LengthX, 4);  // the element holds full axes
  EXPECT_EQ(live[6]->Kind, EK_ARC);
  EXPECT_EQ(LayerOf(*live[6]), "A");
  // Added without drawing, painted once, the running command restarted.
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(repaints.size(), 1u);
  EXPECT_EQ(command_events, std::vector<int>{-1});
  EXPECT_EQ(doc().CurrentLayer, 0);
}

TEST_F(PanelImportTest, WithoutLayersEverythingGoesOnTheCurrentLayer) {
  doc().AddLayer("second");
  doc().CurrentLayer = 1;
  panel.AddPoint(2, "X", 1, 1);
  panel.AddPoint(2, "Y", 2, 2);
  ImportPanelEntities(doc(), panel, "a.dxf", false, settings);
  ASSERT_EQ(Live().size(), 2u);
  EXPECT_EQ(Live()[0]->Layer, 1);
  EXPECT_EQ(Live()[1]->Layer, 1);
  EXPECT_EQ(doc().Pages[0].Layers.size(), 2u);
}

TEST_F(PanelImportTest, LayersInUseAreNeverDropped) {
  doc().AddLine(0, 0, 1, 0, 0, 10, 0, 0);
  const std::string kept = doc().Pages[0].Layers[0].Name;
  panel.AddPoint(2, "X", 1, 1);
  ImportPanelEntities(doc(), panel, "a.dxf", true, settings);
  ASSERT_EQ(doc().Pages[0].Layers.size(), 2u);
  EXPECT_EQ(doc().Pages[0].Layers[0].Name, kept);
  EXPECT_EQ(el(0).Layer, 0);
  EXPECT_EQ(el(1).Layer, 1);

  // An empty panel with layers still leaves the page one layer.
  TCADPanel empty;
  doc().AddPage("p2");
  doc().CurrentPage = 1;
  ImportPanelEntities(doc(), empty, "b.dxf", true, settings);
  EXPECT_EQ(doc().Pages[1].Layers.size(), 1u);
  EXPECT_EQ(doc().Pages[1].Name, "b.dxf");
}

}  // namespace
}  // namespace qz
