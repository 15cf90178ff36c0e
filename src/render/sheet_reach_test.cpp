#include "render/sheet_reach.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "platform/print_job.h"

namespace qz {
namespace {

// An A3 landscape sheet (420 x 297 mm) at scale 1 from the frame offset
// (0, 0). Each row is a drawing; whether it reaches the sheet is checked
// against the sheet itself printed onto a raster image (any pixel not
// white), which shares nothing with the reach's own geometry.
struct ReachCase {
  const char* name;
  std::function<void(TMDIChild&)> draw;
  bool onSheet;
  bool missed;  // something to print, and nothing of it on the sheet
};

class SheetReachTest : public ::testing::TestWithParam<ReachCase> {
 protected:
  SheetReachTest() : renderer(window, line, settings) {
    line.SetDashUnits(settings.DashUnits);
    renderer.ClipRight = kSheet.cx;
    renderer.ClipBottom = kSheet.cy;
    renderer.SheetHeight = kSheet.cy;
    renderer.PageScale = 1.0;
    window.Pages[0].Paper = 3;
  }
  // Pixels of the printed sheet (one pixel per millimetre) that are not white.
  int Ink() {
    platform::Bitmap sheet(kSheet.cx / 10, kSheet.cy / 10, platform::TPixelFormat::pf32bit);
    platform::DrawScaled(sheet, 254, 0.1, [this](platform::Canvas& c) {
      c.Brush.Color = platform::clWhite;
      c.FillRect({0, 0, kSheet.cx, kSheet.cy});
      c.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
      line.Canvas = &c;
      renderer.PrintPage(false);
      line.Canvas = nullptr;
    });
    int ink = 0;
    for (int y = 0; y < sheet.Height(); ++y)
      for (int x = 0; x < sheet.Width(); ++x) ink += (sheet.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
  }

  static constexpr platform::TSize kSheet{4200, 2970};
  TMDIChild window;
  TQZLine line;
  PrintSettings settings;
  PrintRenderer renderer;
};

TEST_P(SheetReachTest, ReachesTheSheetExactlyWhenThePrintedSheetHasInk) {
  const ReachCase& c = GetParam();
  c.draw(window);
  const SheetReach reach = ReachOfSheet(window, renderer, line, kSheet, false);
  EXPECT_EQ(reach.OnSheet, c.onSheet);
  EXPECT_EQ(reach.Missed(), c.missed);
  EXPECT_EQ(line.Canvas, nullptr) << "the plotter's canvas is given back";
  EXPECT_EQ(Ink() > 0, c.onSheet) << "the sheet printed on paper";
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, SheetReachTest,
    ::testing::Values(
        ReachCase{"Empty", [](TMDIChild&) {}, false, false},
        ReachCase{"LineInside", [](TMDIChild& w) { w.AddLine(0, 0, 1, 10, 10, 200, 100, 0); }, true, false},
        // Both ends beyond the sheet, the middle across it.
        ReachCase{"LineAcross", [](TMDIChild& w) { w.AddLine(0, 0, 1, -100, -50, 600, 400, 0); }, true, false},
        // Beyond the corner: both ends off, the segment misses the sheet
        // although its box covers part of it.
        ReachCase{"LineBeyondTheCorner", [](TMDIChild& w) { w.AddLine(0, 0, 1, 380, 400, 520, 250, 0); }, false,
                  true},
        ReachCase{"FarAway",
                  [](TMDIChild& w) {
                    w.AddLine(0, 0, 1, 1e6, 1e6, 1e6 + 50, 1e6, 0);
                    w.AddCircle(0, 0, 1, -5e5, 3e5, 40, 0);
                  },
                  false, true},
        // A circle round the whole sheet draws nothing on it.
        ReachCase{"CircleRoundTheSheet", [](TMDIChild& w) { w.AddCircle(0, 0, 1, 210, 148, 2000, 0); }, false,
                  true},
        ReachCase{"CircleOverTheEdge", [](TMDIChild& w) { w.AddCircle(0, 0, 1, 430, 100, 30, 0); }, true, false},
        ReachCase{"TextInside",
                  [](TMDIChild& w) { w.AddText(0, 50, 50, 0, 10, "ON", "", 0, 0); }, true, false},
        // A construction line and a hidden layer's line on the sheet do not
        // print: what prints lies off it.
        ReachCase{"OnlyUnprintedOnTheSheet",
                  [](TMDIChild& w) {
                    w.AddLine(0, 6, 1, 10, 10, 200, 100, 0);
                    w.Pages[0].Layers.push_back(w.Pages[0].Layers[0]);
                    w.Pages[0].Layers[1].Shown = 0;
                    w.CurrentLayer = 1;
                    w.AddLine(0, 0, 1, 20, 20, 100, 150, 0);
                    w.CurrentLayer = 0;
                    w.AddLine(0, 0, 1, 5000, 10, 5200, 100, 0);
                  },
                  false, true}),
    [](const ::testing::TestParamInfo<ReachCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz
