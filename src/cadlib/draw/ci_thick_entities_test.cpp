// Points, solids, traces, lines, polylines, circles and arcs with a
// thickness: seen from above as drawn in their plane, seen turned with the
// thickness showing (a point's line from base to top, a shape's raised
// copy joined to it, a solid's prism, the walls of the curves).
// Expected pixels come from the drawing points through the picture's view,
// never from a drawing copied as reference.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

using citest::kWhite;

std::unique_ptr<TciCADdxfImage> ThickDxf(const std::string& header, const std::string& entities) {
  auto image = std::make_unique<TciCADdxfImage>();
  image->LoadFromStream("0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                        "0\nENDSEC\n0\nEOF\n");
  return image;
}

// The device pixel of a drawing point under the picture's rotation and view.
TciDevPoint ThickPixelAt(const TciCADPicture& pic, const TFPoint& p) {
  const TciDevPoint d = pic.View.ToDevice(pic.GetRealImagePoint(p));
  return {std::round(d.X), std::round(d.Y)};
}

bool ThickInk(const TciRasterDevice& d, double x, double y, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (d.GetPixel(int(x) + dx, int(y) + dy) != kWhite) return true;
  return false;
}

// Ink round a pixel, none counted beyond the device's edges.
bool WallInk(const TciRasterDevice& d, double x, double y, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = int(x) + dx, py = int(y) + dy;
      if (px >= 0 && py >= 0 && px < d.Width() && py < d.Height() && d.GetPixel(px, py) != kWhite) return true;
    }
  return false;
}

int ThickInkCount(const TciRasterDevice& d) {
  int n = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) n += d.GetPixel(x, y) != kWhite;
  return n;
}

TEST(ThickPoints, APlainPointIsTwoPixelsSideBySideUntilItsThicknessShows) {
  // A point at the origin 10 units thick, beside a frame line far away
  // that gives the picture its size.
  auto image = ThickDxf("9\n$PDMODE\n70\n0\n",
                        "0\nPOINT\n8\n0\n10\n50\n20\n50\n30\n0\n39\n10\n"
                        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n");
  struct Case {
    const char* what;
    double turn;  // degrees about X
  } cases[] = {{"seen from above: the thickness runs into the view", 0}, {"turned by 60 degrees", 60}};
  for (const Case& c : cases) {
    TciCADPicture pic(*image);
    pic.IsWithoutBorder = true;
    if (c.turn != 0) pic.Rotate(axisX, c.turn);
    TciRasterDevice d(200, 200);
    pic.DrawFitted(d);
    const TciDevPoint base = ThickPixelAt(pic, {50, 50, 0}), top = ThickPixelAt(pic, {50, 50, 10});
    if (c.turn == 0) {
      ASSERT_TRUE(base.X == top.X && base.Y == top.Y) << c.what;
      // Two pixels: the point's and the one right of it.
      EXPECT_NE(d.GetPixel(int(base.X), int(base.Y)), kWhite) << c.what;
      EXPECT_NE(d.GetPixel(int(base.X) + 1, int(base.Y)), kWhite) << c.what;
      EXPECT_EQ(d.GetPixel(int(base.X) - 1, int(base.Y)), kWhite) << c.what;
      EXPECT_EQ(d.GetPixel(int(base.X), int(base.Y) - 1), kWhite) << c.what;
      EXPECT_EQ(d.GetPixel(int(base.X), int(base.Y) + 1), kWhite) << c.what;
      continue;
    }
    // Turned: the line from the base to the top, its middle inked too.
    const double length = std::hypot(top.X - base.X, top.Y - base.Y);
    ASSERT_GT(length, 10) << c.what;
    EXPECT_NE(d.GetPixel(int(base.X), int(base.Y)), kWhite) << c.what;
    EXPECT_NE(d.GetPixel(int(top.X), int(top.Y)), kWhite) << c.what;
    EXPECT_TRUE(ThickInk(d, (base.X + top.X) / 2, (base.Y + top.Y) / 2)) << c.what;
  }
}

TEST(ThickPoints, AShapedPointRaisesItsShapeAndJoinsEachPointToItsCopy) {
  // PDMODE 3: an X of half-diagonals 2 (size 2) round (50, 50), 10 thick;
  // a shaped point widens no extents, so a line gives the picture its size.
  auto image = ThickDxf("9\n$PDMODE\n70\n3\n9\n$PDSIZE\n40\n2\n",
                        "0\nPOINT\n8\n0\n10\n50\n20\n50\n30\n0\n39\n10\n"
                        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n20\n31\n0\n");
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.Rotate(axisX, 60);
  TciRasterDevice d(300, 300);
  pic.DrawFitted(d);
  const double a = 2 * std::sqrt(0.5);
  for (const TFPoint arm : {TFPoint{a, a, 0}, TFPoint{-a, -a, 0}, TFPoint{a, -a, 0}, TFPoint{-a, a, 0}}) {
    const TFPoint base{50 + arm.X, 50 + arm.Y, 0}, top{50 + arm.X, 50 + arm.Y, 10};
    const TciDevPoint b = ThickPixelAt(pic, base), t = ThickPixelAt(pic, top);
    EXPECT_TRUE(ThickInk(d, b.X, b.Y)) << "the base shape's arm end";
    EXPECT_TRUE(ThickInk(d, t.X, t.Y)) << "the raised copy's arm end";
    EXPECT_TRUE(ThickInk(d, (b.X + t.X) / 2, (b.Y + t.Y) / 2)) << "the line joining them";
  }
  // Without thickness nothing stands above the shape.
  auto flat = ThickDxf("9\n$PDMODE\n70\n3\n9\n$PDSIZE\n40\n2\n",
                       "0\nPOINT\n8\n0\n10\n50\n20\n50\n30\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n20\n31\n0\n");
  TciCADPicture flatPic(*flat);
  flatPic.IsWithoutBorder = true;
  flatPic.Rotate(axisX, 60);
  TciRasterDevice f(300, 300);
  flatPic.DrawFitted(f);
  // Half the thickness above the shape's middle lies off its arms.
  const TciDevPoint up = ThickPixelAt(flatPic, {50, 50, 10}), low = ThickPixelAt(flatPic, {50, 50, 0});
  ASSERT_GT(std::hypot(up.X - low.X, up.Y - low.Y), 20);
  EXPECT_TRUE(ThickInk(f, low.X, low.Y)) << "the shape itself";
  EXPECT_FALSE(ThickInk(f, (up.X + low.X) / 2, (up.Y + low.Y) / 2, 0));
}

TEST(ThickSolids, AThickSolidIsFilledFromAboveAndAPrismWhenTurned) {
  // A square 10 x 10 at (20, 20), 10 thick, as a solid and as a trace.
  for (const char* kind : {"SOLID", "TRACE"}) {
    SCOPED_TRACE(kind);
    auto image = ThickDxf("", std::string("0\n") + kind +
                                  "\n8\n0\n10\n20\n20\n20\n30\n0\n11\n30\n21\n20\n31\n0\n"
                                  "12\n20\n22\n30\n32\n0\n13\n30\n23\n30\n33\n0\n39\n10\n"
                                  "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n");
    const TFPoint corners[4] = {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}};
    {
      TciCADPicture pic(*image);
      pic.IsWithoutBorder = true;
      TciRasterDevice d(200, 200);
      pic.DrawFitted(d);
      const TciDevPoint c = ThickPixelAt(pic, {25, 25, 0});
      EXPECT_NE(d.GetPixel(int(c.X), int(c.Y)), kWhite) << "filled from above";
    }
    TciCADPicture pic(*image);
    pic.IsWithoutBorder = true;
    pic.Rotate(axisX, 30);
    TciRasterDevice d(300, 300);
    pic.DrawFitted(d);
    // The side edges: each corner joined to its raised copy.
    for (const TFPoint& p : corners) {
      const TciDevPoint b = ThickPixelAt(pic, p), t = ThickPixelAt(pic, {p.X, p.Y, 10});
      EXPECT_GT(std::hypot(t.X - b.X, t.Y - b.Y), 5);
      EXPECT_TRUE(ThickInk(d, (b.X + t.X) / 2, (b.Y + t.Y) / 2)) << "the side edge at " << p.X << "," << p.Y;
      EXPECT_TRUE(ThickInk(d, t.X, t.Y)) << "the top outline";
    }
    // Outlines, not a fill: the bottom face's middle lies on no edge of
    // the prism and stays blank.
    const TciDevPoint mid = ThickPixelAt(pic, {25, 25, 0});
    EXPECT_FALSE(ThickInk(d, mid.X, mid.Y, 0)) << "a turned prism is not filled";
    EXPECT_GT(ThickInkCount(d), 0);
  }
}

TEST(ThickSolids, AFlatSolidStaysFilledWhenTurned) {
  auto image = ThickDxf("", "0\nSOLID\n8\n0\n10\n20\n20\n20\n30\n0\n11\n30\n21\n20\n31\n0\n"
                            "12\n20\n22\n30\n32\n0\n13\n30\n23\n30\n33\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n");
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.Rotate(axisX, 30);
  TciRasterDevice d(300, 300);
  pic.DrawFitted(d);
  const TciDevPoint mid = ThickPixelAt(pic, {25, 25, 0});
  EXPECT_NE(d.GetPixel(int(mid.X), int(mid.Y)), kWhite);
}

// ---- walls of curves, in a drawing made by ezdxf ----

// A line, a circle, a light polyline and an arc, each 10 thick (argv[2]),
// and a line of type DASHED (dashes 5 long, gaps 2.5 at $LTSCALE 10).
const char kThickCurvesScript[] = R"(
import sys, ezdxf
t = float(sys.argv[2])
doc = ezdxf.new('R2000', setup=True)
doc.header['$LTSCALE'] = 10.0
msp = doc.modelspace()
msp.add_line((0, 0), (40, 0), dxfattribs={'thickness': t})
msp.add_circle((70, 20), 10, dxfattribs={'thickness': t})
msp.add_lwpolyline([(0, 40), (20, 40), (20, 60)], dxfattribs={'thickness': t})
msp.add_arc((70, 60), 10, 0, 180, dxfattribs={'thickness': t})
msp.add_line((0, -30), (40, -30), dxfattribs={'thickness': t, 'linetype': 'DASHED'})
doc.saveas(sys.argv[1])
)";

// The drawing the script makes with that thickness; null when ezdxf is
// not there.
std::unique_ptr<TciCADdxfImage> ThickCurves(const qz::testing::ScratchFolder& scratch, const char* thickness) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return nullptr;
  const std::string file = (scratch.path() / (std::string("curves-") + thickness + ".dxf")).string();
  const auto run = platform::RunProgram({py, "-c", kThickCurvesScript, file, thickness});
  EXPECT_TRUE(run.ok) << run.message;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = std::make_unique<TciCADdxfImage>();
  image->LoadFromStream(text);
  return image;
}

TEST(ThickCurves, LinesPolylinesCirclesAndArcsStandAsWallsInATurnedView) {
  const qz::testing::ScratchFolder scratch("thick-curves");
  auto thick = ThickCurves(scratch, "10");
  if (!thick) GTEST_SKIP() << "python3-ezdxf missing";
  auto flat = ThickCurves(scratch, "0");
  ASSERT_NE(flat, nullptr);
  // Places on the walls: the edges up from the ends and corners (half way
  // up), the raised copies (at the top).
  struct Spot {
    const char* what;
    TFPoint p;
  } const walls[] = {
      {"the line's edge at its start", {0, 0, 5}},
      {"the line's edge at its end", {40, 0, 5}},
      {"the line's raised copy", {20, 0, 10}},
      {"the circle's edge at angle 0", {80, 20, 5}},
      {"the circle's raised copy", {70, 30, 10}},
      {"the polyline's edge at its corner", {20, 40, 5}},
      {"the polyline's raised first side", {10, 40, 10}},
      {"the arc's edge at its start", {80, 60, 5}},
      {"the arc's edge at its end", {60, 60, 5}},
      {"the arc's raised middle", {70, 70, 10}},
      {"the first dash's edge at its start", {0, -30, 5}},
      {"the first dash's raised copy", {1, -30, 10}},
  };
  // Off the walls: inside the line's face (an outline, not a fill).
  const Spot blank[] = {{"inside the line's face", {20, 0, 5}}};
  for (TciCADdxfImage* image : {thick.get(), flat.get()}) {
    const bool walled = image == thick.get();
    SCOPED_TRACE(walled ? "10 thick" : "flat");
    TciCADPicture pic(*image);
    pic.IsWithoutBorder = true;
    pic.Rotate(axisX, 60);
    TciRasterDevice d(600, 600);
    pic.DrawFitted(d);
    for (const Spot& s : walls) {
      const TciDevPoint at = ThickPixelAt(pic, s.p), base = ThickPixelAt(pic, {s.p.X, s.p.Y, 0});
      ASSERT_GT(std::hypot(at.X - base.X, at.Y - base.Y), 8) << s.what << ": the view shows the thickness";
      EXPECT_EQ(WallInk(d, at.X, at.Y), walled) << s.what;
    }
    for (const Spot& s : blank) {
      const TciDevPoint at = ThickPixelAt(pic, s.p);
      EXPECT_FALSE(WallInk(d, at.X, at.Y)) << s.what;
    }
    // The dashed line's wall, crossed along its length half way up: two
    // edges for each dash (a face per dash, not one face); at the top its
    // raised copy, dashed as the base is.
    auto runs = [&](double z) {
      int n = 0;
      bool was = false;
      for (int i = 0; i <= 800; ++i) {
        const TciDevPoint at = ThickPixelAt(pic, {40.0 * i / 800, -30, z});
        const bool ink = WallInk(d, at.X, at.Y, 0);
        n += ink && !was;
        was = ink;
      }
      return n;
    };
    const int base = runs(0);
    EXPECT_GE(base, 3) << "the dashes";
    EXPECT_EQ(runs(5), walled ? 2 * base : 0);
    EXPECT_EQ(runs(10), walled ? base : 0);
  }
  // Seen from above the walls fall onto the curves: the same ink as flat
  // (an edge's pixel may round to the one beside the curve's).
  TciCADPicture a(*thick), b(*flat);
  a.IsWithoutBorder = b.IsWithoutBorder = true;
  TciRasterDevice da(400, 400), db(400, 400);
  a.DrawFitted(da);
  b.DrawFitted(db);
  int strays = 0, lost = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      if (da.GetPixel(x, y) != kWhite && !WallInk(db, x, y)) ++strays;
      if (db.GetPixel(x, y) != kWhite && da.GetPixel(x, y) == kWhite) ++lost;
    }
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_GT(ThickInkCount(da), 200);
}

}  // namespace
}  // namespace cadlib
