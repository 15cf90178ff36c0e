#include "files/cadpanel/panel_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "document/document_test_fixture.h"
#include "document/element_records.h"
#include "document/mdi_child.h"
#include "document/page_view.h"
#include "render/view_transform.h"
#include "files/cadpanel/cad_panel.h"

namespace qz {
namespace {

class PanelImportTest : public DocumentTest {
 protected:
  std::vector<const tgDrawBase*> Live() {
    std::vector<const tgDrawBase*> out;
    for (int i = 0; i < doc().ElementCount; ++i)
      if (!doc().IsDeleted(i)) out.push_back(&el(i));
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
  panel.AddLine(0, 1, 5, 5, 5.0006, 5, 2, "A");  // too short for the drawing
  command_events.clear();
  const PanelImportResult result = ImportPanelEntities(doc(), panel, "/x/y/part.dxf", true, settings);
  EXPECT_EQ(doc().Pages[0].Name, "part.dxf");
  // The short line is told; the solid's short edge is no line of the file.
  ASSERT_EQ(result.NotRead.size(), 1u);
  EXPECT_EQ(result.NotRead[0].Kind, ShortLinesKind());
  EXPECT_EQ(result.NotRead[0].Count, 1);
  std::vector<std::string> names;
  for (const auto& l : doc().Pages[0].Layers) names.push_back(l.Name);
  // The page's own layer is gone; layers come in the order entities first use
  // them (also entities that are not imported, as the curve on "C").
  EXPECT_EQ(names, (std::vector<std::string>{"B", "NULL", "A", "C"}));
  const auto live = Live();
  ASSERT_EQ(live.size(), 1u + 1u + 3u + 1u + 1u + 1u);
  EXPECT_EQ(live[0]->Kind, EK_CIRCLE);
  EXPECT_EQ(live[0]->LineType, 1);
  EXPECT_EQ(live[1]->Kind, EK_TEXT);
  EXPECT_EQ(LayerOf(*live[1]), "NULL");
  EXPECT_EQ(doc().ElementString(live[1]->Str1), "abc");
  for (int k = 2; k < 5; ++k) EXPECT_EQ(live[k]->Kind, EK_LINE);
  EXPECT_EQ(live[5]->Kind, EK_HATCH);  // the solid's fill
  EXPECT_EQ(live[6]->Kind, EK_ELLIPSE);
  EXPECT_DOUBLE_EQ(live[6]->Ellipse.LengthX, 4);  // the element holds full axes
  EXPECT_EQ(live[7]->Kind, EK_ARC);
  EXPECT_EQ(LayerOf(*live[7]), "A");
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

// The points that bound an element as the screen draws it: line ends,
// circle boxes, arc ends and the four corners of a text's box (its height
// in drawing units times the page's dimension scale, half of that a byte
// wide, turned about the bottom-left corner).
std::vector<tgDPoint> Outline(const TMDIChild& d, const tgDrawBase& e) {
  switch (e.Kind) {
    case EK_POINT: return {{e.Point.X, e.Point.Y}};
    case EK_LINE: return {{e.Line.X1, e.Line.Y1}, {e.Line.X2, e.Line.Y2}};
    case EK_CIRCLE:
      return {{e.Arc.Cx - e.Arc.R, e.Arc.Cy - e.Arc.R}, {e.Arc.Cx + e.Arc.R, e.Arc.Cy + e.Arc.R}};
    case EK_ARC:
      return {{e.Arc.Cx + e.Arc.R * std::cos(e.Arc.StartAngle),
               e.Arc.Cy + e.Arc.R * std::sin(e.Arc.StartAngle)},
              {e.Arc.Cx + e.Arc.R * std::cos(e.Arc.EndAngle),
               e.Arc.Cy + e.Arc.R * std::sin(e.Arc.EndAngle)}};
    case EK_TEXT: {
      const double h = d.Pages[static_cast<std::size_t>(e.Page)].DimScale * e.Text.Size;
      const double w = 0.5 * h * static_cast<double>(d.ElementString(e.Str1).size());
      const double ux = std::cos(e.Text.Angle), uy = std::sin(e.Text.Angle);
      const double x = e.Text.X, y = e.Text.Y;
      return {{x, y}, {x + w * ux, y + w * uy}, {x - h * uy, y + h * ux},
              {x + w * ux - h * uy, y + w * uy + h * ux}};
    }
    default: return {};
  }
}

// Counts the outline points of the page's elements outside the window's
// clip rectangle (a pixel of rounding allowed), naming the first few.
int OutsideTheView(const TMDIChild& d) {
  int outside = 0;
  for (int i = 0; i < d.ElementCount; ++i) {
    const tgDrawBase& e = d.Elements[static_cast<std::size_t>(i)];
    if (d.IsDeleted(i)) continue;
    for (const tgDPoint& p : Outline(d, e)) {
      const ScreenPoint s = WorldToScreenExact(d, p.x, p.y);
      if (s.x < d.ClipRect[0] - 1 || s.x > d.ClipRect[2] + 1 || s.y < d.ClipRect[1] - 1 ||
          s.y > d.ClipRect[3] + 1) {
        if (++outside <= 3)
          ADD_FAILURE() << "element " << i << " kind " << int(e.Kind) << " point " << p.x << ","
                        << p.y << " at pixel " << s.x << "," << s.y;
      }
    }
  }
  return outside;
}

TEST_F(PanelImportTest, TheFitAfterAnImportShowsWholeTexts) {
  // A short line and a long text far beyond the paper: the text's box, not
  // only its insertion point, decides the view, in every direction it runs.
  settings.FitView = [](TMDIChild& d) { ZoomToFit(d); };
  for (const double degrees : {0.0, 90.0, 180.0, 270.0, 30.0}) {
    SCOPED_TRACE(degrees);
    panel.ClearEntities();
    TMDIChild d;
    SetClientArea(d, 800, 600, false);
    panel.AddLine(0, 1, 2000, 0, 2010, 0, 1, "0");
    panel.AddText(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2000, 0, degrees * M_PI / 180.0, 40, "0");
    ImportPanelEntities(d, panel, "a.dxf", true, settings);
    ASSERT_EQ(d.ElementCount, 2);
    EXPECT_EQ(OutsideTheView(d), 0);
  }
}

TEST_F(PanelImportTest, OutsideDrawingFitsWholeAfterOpening) {
  const std::filesystem::path file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared test data not present";
  std::string error;
  panel.LoadDxf(file.string(), error);
  ASSERT_EQ(error, "");
  settings.FitView = [](TMDIChild& d) { ZoomToFit(d); };
  SetClientArea(doc(), 1000, 700, false);
  ImportPanelEntities(doc(), panel, file.string(), true, settings);
  ASSERT_GT(Live().size(), 100u);
  EXPECT_EQ(OutsideTheView(doc()), 0);
}

}  // namespace
}  // namespace qz
