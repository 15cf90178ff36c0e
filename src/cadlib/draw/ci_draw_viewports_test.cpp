// The picture of a paper layout: each window shows the model through its
// own view, cut to its rectangle or its clip boundary, with its frame; the
// layers it freezes stay hidden in it; the model beyond the windows counts
// neither for the picture nor for its extents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/draw/ci_png_test_support.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_viewport_test_support.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

using citest::kWhite;

// Model: a long line at y = 50 from x = 0 to 200, and a short line at
// y = 60 on layer "HIDE". Paper: a line at y = 10 across the sheet, and a
// window 100 x 50 centred on (100, 100) that shows the model at scale 1
// with model (100, 50) in its centre and "HIDE" frozen.
struct Sheet : testing::PaperDrawing {
  TciDXFViewport* window = nullptr;
  TciDXFLine* modelLine = nullptr;
  TciDXFLine* hidden = nullptr;
  TciDXFLine* paperLine = nullptr;

  Sheet() {
    modelLine = AddLine(model, {0, 50, 0}, {200, 50, 0});
    hidden = AddLine(model, {90, 60, 0}, {110, 60, 0});
    hidden->SetLayer(hide);
    paperLine = AddLine(paper, {10, 10, 0}, {290, 10, 0});
    auto* sheet = Viewport(0x20, {150, 100, 0}, 300, 200);  // number 0: the sheet
    window = Viewport(0x30, {100, 100, 0}, 100, 50);
    window->MSpaceCenter = {100, 50, 0};
    window->MSpaceHeight = 50;
    window->FrozenLayers.push_back(hide->GetHandle());
    conv.Loads(window);
    conv.Loads(sheet);
  }
  TciDXFViewport* Viewport(uint64_t handle, TFPoint centre, double w, double h) {
    TciDXFViewport* v = AddViewport(paper, handle);
    v->PSpaceCenter = centre;
    v->PSpaceWidth = w;
    v->PSpaceHeight = h;
    return v;
  }
};

struct ViewportShot {
  TciCADPicture pic;
  TciRasterDevice dev{600, 300};
  explicit ViewportShot(Sheet& s, TciSelectionMatrix* m = nullptr) : pic(&s.conv) {
    pic.SetCurrentLayout(s.layout);
    pic.SelectionMatrix = m;
    pic.DrawFitted(dev);
  }
  // The device pixel of a paper point.
  TPoint At(double x, double y) const {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return {int(std::lround(p.X)), int(std::lround(p.Y))};
  }
  bool Ink(double x, double y) const {
    const TPoint p = At(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dev.GetPixel(p.X + dx, p.Y + dy) != kWhite) return true;
    return false;
  }
};

TEST(CiPictureViewports, AWindowShowsTheModelCutToItsRectangleWithItsFrame) {
  Sheet s;
  ViewportShot shot(s);
  // Model (100, 50) lands on the window's centre; the long model line
  // shows inside the window only.
  EXPECT_TRUE(shot.Ink(80, 100));
  EXPECT_TRUE(shot.Ink(120, 100));
  EXPECT_FALSE(shot.Ink(30, 100));
  EXPECT_FALSE(shot.Ink(170, 100));
  // The layer frozen in the window: nothing at y = 110 (model y = 60).
  EXPECT_FALSE(shot.Ink(100, 110));
  // The frame and the paper's own line.
  EXPECT_TRUE(shot.Ink(100, 125));
  EXPECT_TRUE(shot.Ink(60, 75));
  EXPECT_TRUE(shot.Ink(150, 90));
  EXPECT_TRUE(shot.Ink(20, 10));
  // The extents: the paper line and the window, not the model beyond it
  // (the long line would reach paper x = 0 and 200 units of model).
  EXPECT_NEAR(shot.pic.LayoutBox().Left, 10, 1e-9);
  EXPECT_NEAR(shot.pic.LayoutBox().Right, 290, 1e-9);
  EXPECT_NEAR(shot.pic.LayoutBox().Top, 125, 1e-9);
  EXPECT_NEAR(shot.pic.LayoutBox().Bottom, 10, 1e-9);
  // After the picture the layer is only frozen in the window, and the
  // device has no clip left: the model layout alone shows everything.
  EXPECT_FALSE(s.hide->FrozenInViewport);
  EXPECT_FALSE(shot.dev.HasClipRegion());
  shot.pic.SetCurrentLayout(s.conv.GetLayout(0));
  shot.pic.DrawFitted(shot.dev);
  EXPECT_TRUE(shot.Ink(100, 60));
  EXPECT_TRUE(shot.Ink(5, 50));
}

TEST(CiPictureViewports, AClipBoundaryCutsTheWindowAndHidesItsFrame) {
  Sheet s;
  // A triangle: left half of the window's bottom edge up to its top centre.
  auto* tri = new TciDXFLWPolyline;
  tri->SetHandle(0x40);
  tri->PolyPoints = {{50, 75, 0}, {150, 75, 0}, {100, 125, 0}};
  s.paper->AddEntity(tri);
  s.window->BoundaryHandle = 0x40;
  ViewportShot shot(s);
  // Model line at paper y = 100: inside the triangle from x = 75 to 125.
  EXPECT_TRUE(shot.Ink(100, 100));
  EXPECT_TRUE(shot.Ink(85, 100));
  EXPECT_FALSE(shot.Ink(60, 100));
  EXPECT_FALSE(shot.Ink(140, 100));
  // No rectangular frame: the top corners stay white.
  EXPECT_FALSE(shot.Ink(55, 122));
  EXPECT_FALSE(shot.Ink(145, 122));
}

TEST(CiPictureViewports, WindowsInTheSelectionMatrixByItsMode) {
  Sheet s;
  for (TciViewPortMode mode : {vmEdge, vmFill}) {
    SCOPED_TRACE(int(mode));
    TciSelectionMatrix m(600, 300);
    m.ViewPortMode = mode;
    m.SetSearchMode(smPoint);
    ViewportShot shot(s, &m);
    const TPoint inside = shot.At(100, 90), frame = shot.At(100, 125), line = shot.At(80, 100);
    EXPECT_EQ(m.GetElementInMatrix(frame.X, frame.Y), s.window);
    EXPECT_EQ(m.GetElementInMatrix(inside.X, inside.Y), mode == vmFill ? s.window : nullptr);
    // The model shown through the window is not picked on the paper.
    EXPECT_NE(m.GetElementInMatrix(line.X, line.Y), s.modelLine);
    // The paper's own entities are.
    const TPoint p = shot.At(20, 10);
    EXPECT_EQ(m.GetElementInMatrix(p.X, p.Y), s.paperLine);
  }
}

// The page of a layout: the paper in the background colour, the plot
// window around it in its own colour with a dotted edge, and the margins
// dashed in black (white on a black background).
TEST(CiPictureViewports, ThePaperPlotWindowAndMarginsOfAPageSetUp) {
  testing::PaperDrawing d;
  d.AddLine(d.paper, {20, 40, 0}, {160, 40, 0});
  d.AddLine(d.model, {0, 0, 0}, {10, 10, 0});
  for (TciDXFLayout* layout : {d.layout, d.conv.GetLayout(0)}) {
    TciPlotSettingsData& ps = layout->GetPlotSettings()->GetPlotData();
    ps.PaperSizeWH = {200, 100};
    ps.MarginLeft = ps.MarginTop = ps.MarginRight = ps.MarginBottom = 10;
    ps.PlotType = ptWindowSpecified;
    ps.WindowMin = {-30, -30};
    ps.WindowMax = {250, 150};
  }
  struct Case {
    const char* Name;
    uint32_t Background;
    bool Show, Model, ForModel;
    uint32_t Window, Margin;  // pixels expected in the plot window and on the margins' dashes
  } cases[] = {
      {"white", 0xFFFFFF, true, false, false, 0xFFE1E1E1, 0xFF000000},
      {"black", 0x000000, true, false, false, 0xFFE1E1E1, 0xFFFFFFFF},
      {"switched off", 0xFFFFFF, false, false, false, kWhite, kWhite},
      {"the model without its switch", 0xFFFFFF, true, true, false, kWhite, kWhite},
      {"the model with its switch", 0xFFFFFF, true, true, true, 0xFFE1E1E1, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TciCADPicture pic(&d.conv);
    pic.SetCurrentLayout(c.Model ? d.conv.GetLayout(0) : d.layout);
    pic.IsWithoutBorder = true;
    pic.SetDrawingBox({-40, 160, 0, 260, -40, 0});
    pic.SetBackgroundColor(c.Background);
    pic.ShowPlotSetting = c.Show;
    pic.ShowPlotForModel = c.ForModel;
    pic.ShowPlotFrame = true;
    pic.ShowPlotMargins = true;
    TciRasterDevice dev(300, 200);
    pic.DrawFitted(dev);
    if (const char* dir = std::getenv("QZ_PICTURE_DUMP"))
      testing::WritePng(std::filesystem::path(dir) / ("page_" + std::string(c.Name) + ".png"),
                        {dev.Width(), dev.Height(), dev.Pixels()});
    auto at = [&](double x, double y) {
      const TciDevPoint p = pic.View.ToDevice({x, y, 0});
      return dev.GetPixel(int(std::lround(p.X)), int(std::lround(p.Y)));
    };
    // The plot window beyond the paper; the paper inside it.
    EXPECT_EQ(at(220, 0), c.Window == kWhite ? WinColorToPixel(c.Background) : c.Window);
    EXPECT_EQ(at(100, 70), WinColorToPixel(c.Background));
    // Some pixel of the margins' bottom edge carries the dash colour.
    int dashes = 0;
    const TciDevPoint a = pic.View.ToDevice({0, 0, 0}), b = pic.View.ToDevice({180, 0, 0});
    for (int x = int(std::lround(a.X)) + 2; x < int(std::lround(b.X)) - 2; ++x)
      dashes += dev.GetPixel(x, int(std::lround(a.Y))) == c.Margin;
    if (c.Margin == kWhite && c.Background == 0xFFFFFF)
      EXPECT_EQ(dashes, int(std::lround(b.X)) - int(std::lround(a.X)) - 4);
    else
      EXPECT_GT(dashes, 10);
  }
}

// The page shown under the drawing leaves the extents to the drawing;
// with the page set-up used for them, the extents are the paper, the
// view fits the paper and nothing is drawn beyond the margins.
TEST(CiPictureViewports, ThePageSetUpGivesTheExtentsOnlyWhenUsed) {
  testing::PaperDrawing d;
  d.AddLine(d.paper, {20, 40, 0}, {160, 40, 0});
  d.AddLine(d.paper, {-100, 60, 0}, {300, 60, 0});  // beyond the paper on both sides
  TciPlotSettingsData& ps = d.layout->GetPlotSettings()->GetPlotData();
  ps.PaperSizeWH = {200, 100};
  ps.MarginLeft = ps.MarginTop = ps.MarginRight = ps.MarginBottom = 10;
  // The paper is (-10, -10)-(190, 90), its margins (0, 0)-(180, 80).
  auto near = [](const TFRect& r, double l, double t, double rr, double b) {
    EXPECT_NEAR(r.Left, l, 1e-9);
    EXPECT_NEAR(r.Top, t, 1e-9);
    EXPECT_NEAR(r.Right, rr, 1e-9);
    EXPECT_NEAR(r.Bottom, b, 1e-9);
  };
  struct Case {
    const char* Name;
    bool Show, Use;
  } cases[] = {{"plain", false, false}, {"page shown", true, false}, {"page used", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TciCADPicture pic(&d.conv);
    pic.ShowPlotSetting = c.Show;
    pic.ShowPlotMargins = c.Show;
    pic.UsePlotSetting = c.Use;
    pic.SetCurrentLayout(d.layout);
    TciRasterDevice dev(400, 200);
    pic.DrawFitted(dev);
    if (const char* dir = std::getenv("QZ_PICTURE_DUMP"))
      testing::WritePng(std::filesystem::path(dir) / ("page_extents_" + std::string(c.Name) + ".png"),
                        {dev.Width(), dev.Height(), dev.Pixels()});
    auto ink = [&](double x, double y) {
      const TciDevPoint p = pic.View.ToDevice({x, y, 0});
      for (int dy = -1; dy <= 1; ++dy)
        if (dev.GetPixel(int(std::lround(p.X)), int(std::lround(p.Y)) + dy) == 0xFF000000u) return true;
      return false;
    };
    if (!c.Use) {
      // The lines (-100..300 by 40..60) with the border of an eighth.
      near(pic.Extents(), -150, 62.5, 350, 37.5);
      near(pic.GetDrawingExtents(), -150, 62.5, 350, 37.5);
      EXPECT_DOUBLE_EQ(pic.AbsWidth(), 500);
      EXPECT_TRUE(ink(250, 60));
      // Beyond the paper: grey round a page shown, else the background.
      const TciDevPoint q = pic.View.ToDevice({300, 20, 0});
      EXPECT_EQ(dev.GetPixel(int(q.X), int(q.Y)), c.Show ? 0xFFC0C0C0u : kWhite);
      continue;
    }
    near(pic.GetDrawingExtents(), -10, 90, 190, -10);
    near(pic.Extents(), -35, 102.5, 215, -22.5);
    EXPECT_DOUBLE_EQ(pic.AbsWidth(), 200);
    EXPECT_DOUBLE_EQ(pic.AbsHeight(), 100);
    EXPECT_EQ(pic.GetWidth(), 200);
    EXPECT_EQ(pic.GetHeight(), 100);
    // The paper fills the device.
    const TciDevPoint a = pic.View.ToDevice({-10, 90, 0}), b = pic.View.ToDevice({190, -10, 0});
    EXPECT_NEAR(a.X, 0, 1);
    EXPECT_NEAR(a.Y, 0, 1);
    EXPECT_NEAR(b.X, 400, 1);
    EXPECT_NEAR(b.Y, 200, 1);
    EXPECT_TRUE(ink(100, 40));
    EXPECT_TRUE(ink(5, 60));
    EXPECT_TRUE(ink(179, 60));
    EXPECT_FALSE(ink(185, 60));  // on the paper beyond the right margin
    EXPECT_FALSE(ink(-5, 60));
  }
}

// Drawings of the corpus that open in paper space: every window that
// shows the model has ink inside its frame.
TEST(CiPictureViewports, SamplesOpeningOnPaperShowTheirModelInTheirWindows) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "shared test data missing: " << corpus;
  int windows = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".dwg" && ext != ".dxf") continue;
    std::unique_ptr<TciCADImage> image;
    try {
      image = CreateCADImageFor(entry.path().string());
      image->LoadFromFile(entry.path().string());
    } catch (const std::exception&) {
      continue;  // the readers' refusals are their own tests' business
    }
    TciDXFLayout* layout = image->CurrentLayout();
    if (!layout || layout == image->Converter()->GetLayout(0) || !layout->GetPaperSpaceBlock()) continue;
    TciCADPicture pic(*image);
    TciRasterDevice dev(400, 300);
    pic.DrawFitted(dev);
    if (const char* dir = std::getenv("QZ_PICTURE_DUMP"))
      testing::WritePng(fs::path(dir) / ("paper_" + entry.path().stem().string() + ".png"),
                        {dev.Width(), dev.Height(), dev.Pixels()});
    TciDXFBlock* paper = layout->GetPaperSpaceBlock();
    for (int i = 0; i < paper->GetCount(); ++i) {
      auto* v = dynamic_cast<TciDXFViewport*>(paper->GetEntity(i));
      if (!v || !v->GetDrawModel()) continue;
      const TFRect r = v->GetPaperRect();
      const TciDevPoint a = pic.View.ToDevice({r.Left, r.Top, 0}), b = pic.View.ToDevice({r.Right, r.Bottom, 0});
      if (b.X - a.X < 10 || b.Y - a.Y < 10) continue;
      ++windows;
      int ink = 0;
      for (int y = int(a.Y) + 3; y < int(b.Y) - 2; ++y)
        for (int x = int(a.X) + 3; x < int(b.X) - 2; ++x) ink += dev.GetPixel(x, y) != kWhite;
      EXPECT_GT(ink, 20) << entry.path() << " window " << v->Number;
    }
  }
  EXPECT_GE(windows, 1);
}

}  // namespace
}  // namespace cadlib
