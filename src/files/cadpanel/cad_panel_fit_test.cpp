// Fitting the panel to a drawing from another CAD program: the view takes
// in the extents that program wrote into the file's header ($EXTMIN,
// $EXTMAX), inserts with their scale and rotation included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/cadpanel/cad_panel.h"

namespace qz {
namespace {

// The x and y values of a header variable, read plainly from the text.
bool HeaderPoint(const std::string& text, const std::string& name, double& x, double& y) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name, 0) == 0) {
      std::string code, value;
      bool gotX = false, gotY = false;
      while (std::getline(in, code) && std::getline(in, value) && !(gotX && gotY)) {
        const int c = std::stoi(code);
        if (c == 10) x = std::stod(value), gotX = true;
        if (c == 20) y = std::stod(value), gotY = true;
      }
      return gotX && gotY;
    }
  return false;
}

TEST(CadPanelFit, FitShowsTheExtentsTheProducerWroteIntoTheHeader) {
  // example_2000.dxf: the block "bloko" inserted at the origin scaled
  // 3256.5 x -1843.5 and turned 311 degrees spans about 3.8 million units;
  // the rest of the drawing lies within 15,000 of the origin and shows as a
  // dot at the size the producer's own extents give.
  const std::filesystem::path file = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared test data not present";
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(HeaderPoint(text, "$EXTMIN", x0, y0));
  ASSERT_TRUE(HeaderPoint(text, "$EXTMAX", x1, y1));
  ASSERT_GT(x1 - x0, 1e6);

  TCADPanel panel;
  std::string error;
  panel.LoadDxf(file.string(), error);
  ASSERT_EQ("", error);
  const int w = 292, h = 400;  // the open dialog's pane
  panel.Resize(w, h);
  panel.FitToExtents();
  int ax, ay, bx, by;
  panel.WorldToScreen(x0, y0, ax, ay);
  panel.WorldToScreen(x1, y1, bx, by);
  // Both corners inside the panel, and the box fills it in one direction.
  // The producer measured its turned, widened attribute text exactly; the
  // panel counts a text as an upright box, which may fall short by a little.
  const double slackX = 0.03 * w, slackY = 0.03 * h;
  for (int x : {ax, bx}) {
    EXPECT_GE(x, -slackX);
    EXPECT_LE(x, w + slackX);
  }
  for (int y : {ay, by}) {
    EXPECT_GE(y, -slackY);
    EXPECT_LE(y, h + slackY);
  }
  EXPECT_TRUE(bx - ax >= 0.85 * w || ay - by >= 0.85 * h) << ax << " " << bx << " " << ay << " " << by;
}

// Ellipses turned and elliptic arcs through parameter 0: the panel fits the
// box of the curve as it is drawn (found here by walking along it), not the
// upright box about the ellipse's centre.
TEST(CadPanelFit, FitShowsTurnedEllipsesAndArcsWhole) {
  struct Case {
    const char* name;
    double cx, cy, rot, a, b, s, e;
    int w, h;
  } cases[] = {
      {"whole, turned 45 degrees", 10, -5, 0.7853981633974483, 20, 10, 0, 2 * M_PI, 400, 200},
      {"arc 5.5 to 1.0", 0, 0, 0, 20, 10, 5.5 - 2 * M_PI, 1.0, 300, 300},
      {"turned arc through 0", 100, 40, 2.5, 10, 3, -2.2831853071795862, 0.7, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel panel;
    panel.AddEllipse(1, 0, c.cx, c.cy, c.rot, c.a, c.b, c.s, c.e, 7, "0");
    panel.Resize(c.w, c.h);
    panel.FitToExtents();
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    for (int i = 0; i <= 20000; ++i) {
      const double t = c.s + (c.e - c.s) * i / 20000;
      const double u = c.a * std::cos(t), v = c.b * std::sin(t);
      int x, y;
      panel.WorldToScreen(c.cx + u * std::cos(c.rot) - v * std::sin(c.rot),
                          c.cy + u * std::sin(c.rot) + v * std::cos(c.rot), x, y);
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    SCOPED_TRACE(::testing::Message() << left << "," << top << " - " << right << "," << bottom);
    EXPECT_GE(left, 0);
    EXPECT_LT(right, c.w);
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, c.h);
    EXPECT_TRUE(right - left >= 0.85 * c.w || bottom - top >= 0.85 * c.h);
  }
}

}  // namespace
}  // namespace qz
