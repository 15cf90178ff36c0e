// Arcs drawn on the raster canvas, pixel by pixel, against a plain
// rasterisation written apart (src/render/testdata/arc_raster_oracle.py):
// every drawn pixel lies near the true arc, and the arc's course through the
// view has no gaps, for each way an arc is drawn (a dot, ten-degree chords,
// the canvas's own outline, finer chords, chords of an arc mostly outside
// the view).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "platform/shell_open.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/view_transform.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

constexpr int kWidth = 1000, kHeight = 800;

TEST(ArcRasterOracleTest, DrawnPixelsFollowTheTrueArcWithoutGaps) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty()) GTEST_SKIP() << "python3 missing: the independent rasterisation cannot run";
  TMDIChild window;
  platform::Bitmap image(kWidth, kHeight);
  ScreenRenderer renderer(window, image.GetCanvas());
  SetClientArea(window, kWidth, kHeight, false);
  window.Scale = 0.28;  // one pixel per millimetre, origin at the centre
  window.ViewOffset = {0, 0};
  MainScreenSwitches() = ScreenSwitches{};

  const double deg = kPi / 180;
  struct Case {
    const char* name;
    double x, y, radius, s, e;
    int lineType, width;
  };
  const Case cases[] = {
      {"ten-degree chords", 10, 20, 12, 30 * deg, 300 * deg, 0, 1},
      {"outline of the canvas", -40, 30, 90, 200 * deg, 470 * deg, 0, 1},
      {"whole circle outline", 0, 0, 150, 0, 2 * kPi, 0, 1},
      {"two-degree chords, wide pen", 5, -10, 300, -20 * deg, 250 * deg, 0, 2},
      {"chords of a dashed wide pen", 0, 0, 250, 10 * deg, 170 * deg, 1, 2},
      {"crossing the right edge", 450, 0, 200, 0, 2 * kPi, 0, 1},
      {"crossing two edges", 480, 380, 300, 90 * deg, 400 * deg, 0, 2},
      {"huge, through the view", 0, -19700, 20000, 60 * deg, 120 * deg, 0, 1},
      {"huge, ends far outside", 30000, 100, 30200, 170 * deg, 190 * deg, 0, 2},
      {"huge whole circle grazing", 0, 5390, 5000, 0, 2 * kPi, 0, 1},
  };
  testing::ScratchFolder scratch("arc-oracle");

  const auto in = scratch / "arcs.txt", out = scratch / "result.txt";
  {
    std::ofstream f(in);
    f.precision(17);
    for (const Case& c : cases) {
      image.Fill(platform::clWhite);
      SetDrawPen(window, 0, c.lineType, c.width);
      DrawArc(window, c.x, c.y, c.radius, c.s, c.e);
      const ScreenPoint centre = WorldToScreen(window, c.x, c.y);
      const double R = c.radius * window.Scale * kPixelsPerMm;
      f << "arc " << centre.x << ' ' << centre.y << ' ' << R << ' ' << c.s << ' ' << c.e << ' '
        << kWidth << ' ' << kHeight << '\n';
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (image.GetPixel(x, y) != platform::clWhite) f << "px " << x << ' ' << y << '\n';
    }
  }
  const auto r = platform::RunProgram(
      {py, QZ_SOURCE_DIR "/src/render/testdata/arc_raster_oracle.py", in.string(), out.string()}, 120000);
  ASSERT_TRUE(r.ok) << r.message;
  std::ifstream results(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    ASSERT_TRUE(std::getline(results, line));
    std::istringstream fields(line);
    std::string word;
    long pixels = 0, missed = -1;
    double far = -1;
    fields >> word >> pixels >> word >> far >> word >> missed;
    EXPECT_GT(pixels, 0);
    // A one-pixel pen: a pixel's centre lies within half a diagonal of its
    // point, and a chord within half a pixel of the arc. A two-pixel pen
    // adds its half-width.
    EXPECT_LE(far, c.width == 1 ? 1.25 : 2.25);
    if (c.lineType == 0) {
      EXPECT_EQ(missed, 0);  // dashes leave gaps of their own
    }
  }
}

}  // namespace
}  // namespace qz
