// Projection of a page: the layer names that place it in space, and the
// number of points and lines each placement gives (the conversion count
// the dialog shows, the three axes included).
#include "commands/tools/projection.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

#include "document/document_test_fixture.h"
#include "files/cadpanel/cad_panel.h"

namespace qz {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

TEST(Projection, LayerNamesSplitLikeACommaList) {
  EXPECT_EQ(CommaFields("XY,10,5"), (std::vector<std::string>{"XY", "10", "5"}));
  EXPECT_EQ(CommaFields("  ZR , 0 ,360,30"), (std::vector<std::string>{"ZR", "0", "360", "30"}));
  EXPECT_EQ(CommaFields("Layer A"), (std::vector<std::string>{"Layer", "A"}));
  EXPECT_EQ(CommaFields("\"a, \"\"b\"\"\",c,"), (std::vector<std::string>{"a, \"b\"", "c", ""}));
  EXPECT_TRUE(CommaFields("").empty());
  struct Case {
    const char* name;
    bool ok;
    LayerPlacement::Kind kind;
    double p1, p2, p3;
  } const cases[] = {
      {"XY,10,5", true, LayerPlacement::XY, 10, 5, 0},   {"XY,10", true, LayerPlacement::XY, 10, 0, 0},
      {"XY", true, LayerPlacement::None, 0, 0, 0},        {"xy,10", true, LayerPlacement::None, 0, 0, 0},
      {"Layer0", true, LayerPlacement::None, 0, 0, 0},    {"Layer A", false, LayerPlacement::None, 0, 0, 0},
      {"ZR,0,360,30", true, LayerPlacement::ZR, 0, 360, 30},
      {"ZR,0,360,30,1", true, LayerPlacement::ZR, 0, 360, 0},  // P3 only with exactly four fields
      {"YR,-1.5e1,+90,5", true, LayerPlacement::YR, -15, 90, 5},
      {"XZ,1,x", false, LayerPlacement::None, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LayerPlacement p;
    EXPECT_EQ(ReadLayerPlacement(c.name, p), c.ok) << c.name;
    EXPECT_EQ(p.Keyword, c.kind) << c.name;
    if (c.kind != LayerPlacement::None) {
      EXPECT_EQ(p.P1, c.p1) << c.name;
      EXPECT_EQ(p.P2, c.p2) << c.name;
      EXPECT_EQ(p.P3, c.p3) << c.name;
    }
  }
}

TEST(Projection, ViewTurnsAboutXThenYThenZ) {
  ProjectionView v;
  double x, y;
  v.AngleX = 90 * kDeg;
  ProjectPoint(v, 0, 0, 10, x, y);  // z turns into -y
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -10, 1e-9);
  v = {};
  v.AngleZ = 90 * kDeg;
  ProjectPoint(v, 10, 0, 0, x, y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 10, 1e-9);
  v = {};
  v.AngleY = 90 * kDeg;
  ProjectPoint(v, 0, 0, 10, x, y);  // z turns into x
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_EQ(ProjectionPageName({-60 * kDeg, -30 * kDeg, -30 * kDeg}), "Projection -60, -30, -30");
}

class ProjectionPage : public DocumentTest {
 protected:
  int Count(const std::string& layerName, const std::function<void(TMDIChild&)>& draw, ProjectionView view,
            ProjectionResult* result = nullptr) {
    TMDIChild& d = *child_;
    d.Pages[0].Layers[0].Name = layerName;
    if (draw) draw(d);
    TCADPanel panel;
    const ProjectionResult r = ConvertPage(panel, d, view);
    if (result) *result = r;
    return panel.GetEntityCount();
  }
  static ProjectionView Initial() { return {-60 * kDeg, -30 * kDeg, -30 * kDeg, 10, true, false}; }
};

TEST_F(ProjectionPage, CountsOfThePlacements) {
  struct Case {
    const char* what;
    const char* layer;
    std::function<void(TMDIChild&)> draw;
    ProjectionView view;
    int count;
  };
  const ProjectionView flat{0, 0, 0, 10, true, false};
  ProjectionView d15 = Initial();
  d15.DivisionDegrees = 15;
  d15.ArcSweepLines = true;
  ProjectionView noSweep = Initial();
  noSweep.SweepLines = false;
  auto line = [](TMDIChild& d) { d.AddLine(0, 0, 1, 10, 0, 20, 5, 0); };
  auto circle = [](TMDIChild& d) { d.AddCircle(0, 0, 1, 0, 0, 10, 0); };
  auto point = [](TMDIChild& d) { d.AddPoint(0, 5, 5, 0); };
  const Case cases[] = {
      {"a page without placed layers: the axes", "Layer0", nullptr, Initial(), 3},
      {"all angles 0: the Z axis end-on is dropped", "Layer0", nullptr, flat, 2},
      {"XY,0,5 circle, division 15, both sweeps", "XY,0,5", circle, d15, 79},
      {"ZR,0,360,30 line off the axis with sweeps", "ZR,0,360,30", line, Initial(), 40},
      {"XY alone places nothing", "XY", line, Initial(), 3},
      {"xy,10 places nothing", "xy,10", line, Initial(), 3},
      {"XY,10: one level, no sweeps", "XY,10", line, d15, 4},
      {"XY,0,-5 extrudes downwards", "XY,0,-5", line, Initial(), 3 + 4},
      {"ZR,0,90,40: copies at 0, 40, 80", "ZR,0,90,40", point, Initial(), 3 + 3},
      {"ZR,0,-90,10 makes no copies", "ZR,0,-90,10", point, Initial(), 3},
      {"a 5 degree arc with division 10: one chord a level", "XY,0,5",
       [](TMDIChild& d) { d.AddArc(0, 0, 1, 0, 0, 10, 0, 5 * kDeg, 0); }, noSweep, 3 + 2},
      {"arcs revolve 12 times over 0-330", "ZR,0,360,30",
       [](TMDIChild& d) { d.AddArc(0, 0, 1, 0, 0, 10, 0, 5 * kDeg, 0); }, noSweep, 3 + 12},
      {"construction lines take no part", "XY,0,5", [](TMDIChild& d) { d.AddLine(0, 6, 1, 10, 0, 20, 5, 0); },
       Initial(), 3},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Count(c.layer, c.draw, c.view), c.count) << c.what;
    TearDown();
  }
}

TEST_F(ProjectionPage, RevolutionParametersOutOfRangeAndNamesThatAreNoNumbersStopThePass) {
  struct Case {
    const char* layer;
    ProjectionResult::Outcome status;
    LayerPlacement::Kind axis;
  } const cases[] = {
      {"ZR,0,360", ProjectionResult::AxisOutOfRange, LayerPlacement::ZR},
      {"ZR,0,360,0", ProjectionResult::AxisOutOfRange, LayerPlacement::ZR},
      {"ZR,0,360,30,1", ProjectionResult::AxisOutOfRange, LayerPlacement::ZR},
      {"ZR,400,10,10", ProjectionResult::AxisOutOfRange, LayerPlacement::ZR},
      {"XR,0,361,10", ProjectionResult::AxisOutOfRange, LayerPlacement::XR},
      {"YR,0,0,10", ProjectionResult::AxisOutOfRange, LayerPlacement::YR},
      {"Layer A", ProjectionResult::NotANumber, LayerPlacement::None},
  };
  for (const Case& c : cases) {
    SetUp();
    // A placed layer before the bad one stays converted.
    child_->Pages[0].Layers[0].Name = "XY,0";
    child_->AddLine(0, 0, 1, 0, 0, 10, 10, 0);
    child_->CurrentLayer = child_->AddLayer(c.layer);
    child_->AddLine(0, 0, 1, 10, 0, 20, 5, 0);
    TCADPanel panel;
    const ProjectionResult r = ConvertPage(panel, *child_, Initial());
    EXPECT_EQ(r.Status, c.status) << c.layer;
    EXPECT_EQ(r.Axis, c.axis) << c.layer;
    EXPECT_EQ(panel.GetEntityCount(), 4) << c.layer;
    TearDown();
  }
}

TEST_F(ProjectionPage, OkAddsAPageOfTheAxesInPensThreeTwoAndOne) {
  TCADPanel panel;
  ConvertPage(panel, *child_, Initial());
  AddProjectionPage(*child_, panel, Initial());
  ASSERT_EQ(child_->PageCount(), 2);
  EXPECT_EQ(child_->CurrentPage, 1);
  EXPECT_EQ(child_->Pages[1].Name, "Projection -60, -30, -30");
  ASSERT_EQ(child_->ElementCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(child_->Elements[static_cast<std::size_t>(i)].Kind, EK_LINE);
    EXPECT_EQ(child_->Elements[static_cast<std::size_t>(i)].Color, 3 - i);
    EXPECT_EQ(child_->Elements[static_cast<std::size_t>(i)].Page, 1);
  }
}

}  // namespace
}  // namespace qz
