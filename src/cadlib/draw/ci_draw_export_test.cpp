// Vector export of the picture: the SVG and PDF files are read back by
// outside renderers (librsvg's rsvg-convert, poppler's pdftoppm) and their
// pixels compared with the picture's own raster of the same size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/draw/ci_bitmap.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_png_test_support.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_viewport_test_support.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/base/ci_test_support.h"
#include "platform/vector_picture.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using citest::kTestData;
using citest::kFonts;
using citest::kWhite, citest::kBlack;

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(name) \
  if (!HaveTool(name)) GTEST_SKIP() << name << " is not installed (apt-get install librsvg2-bin poppler-utils)"

// The outside renderer's pixels of the file, at width x height.
bool Rasterise(const fs::path& file, int width, int height, const fs::path& png, testing::PngImage& out) {
  std::string cmd;
  if (file.extension() == ".svg")
    cmd = "rsvg-convert -b white -w " + std::to_string(width) + " -h " + std::to_string(height) + " -o '" +
          png.string() + "' '" + file.string() + "'";
  else
    cmd = "pdftoppm -png -singlefile -scale-to-x " + std::to_string(width) + " -scale-to-y " +
          std::to_string(height) + " '" + file.string() + "' '" + (png.parent_path() / png.stem()).string() + "'";
  if (std::system(cmd.c_str()) != 0) return false;
  // QZ_PICTURE_DUMP=<folder> keeps the files for a person to look at.
  if (const char* keep = std::getenv("QZ_PICTURE_DUMP")) {
    std::error_code ec;
    fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing, ec);
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ec);
  }
  return testing::ReadPng(png, out);
}

struct Match {
  long ink = 0, lost = 0;  // ink of the picture, of it not found in the other
  long otherInk = 0, added = 0;
};

// Ink (not the background) of each image with no ink within a pixel in the
// other, both ways. The renderers smooth edges: a pixel they leave off
// white by more than 12 of 255 in some channel counts as ink (pale lines
// they smooth stay pale).
Match CompareInk(const std::vector<uint32_t>& own, const testing::PngImage& other, int w, int h) {
  auto ownInk = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && own[std::size_t(y) * std::size_t(w) + std::size_t(x)] != kWhite;
  };
  auto otherInk = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint32_t p = other.Pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return 255 - std::min({r, g, b}) > 12;
  };
  auto near = [](auto&& ink, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ink(x + dx, y + dy)) return true;
    return false;
  };
  Match m;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (ownInk(x, y)) {
        ++m.ink;
        m.lost += !near(otherInk, x, y);
      }
      if (otherInk(x, y)) {
        ++m.otherInk;
        m.added += !near(ownInk, x, y);
      }
    }
  return m;
}

void ExpectSameInk(const std::vector<uint32_t>& own, const testing::PngImage& other, int w, int h,
                   long minInk = 40) {
  ASSERT_EQ(other.Width, w);
  ASSERT_EQ(other.Height, h);
  const Match m = CompareInk(own, other, w, h);
  EXPECT_GE(m.ink, minInk);
  EXPECT_LE(m.lost, m.ink / 100) << "ink of the picture the file does not show (of " << m.ink << ")";
  EXPECT_LE(m.added, m.otherInk / 100) << "ink of the file the picture does not have (of " << m.otherInk << ")";
}

// The device primitives one by one, recorded and drawn: every kind the
// drawing routines emit comes out of both renderers where the raster has it.
TEST(CiVectorExport, DevicePrimitivesMatchTheirRaster) {
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("pdftoppm");
  qz::testing::ScratchFolder dir("vector");
  constexpr int W = 160, H = 120;
  const std::vector<TciDevPoint> ring{{20, 20}, {70, 20}, {70, 70}, {20, 70}, {35, 35}, {55, 35}, {55, 55}, {35, 55}};
  std::vector<uint32_t> img(8 * 6, 0xFF0000FF);
  for (int i = 0; i < 8; ++i) img[std::size_t(i)] = 0xFFFFFFFF;  // the key colour: a transparent row
  struct Case {
    const char* name;
    std::function<void(TciRasterDevice&)> draw;
  } cases[] = {
      {"thin lines and a polyline",
       [](TciRasterDevice& d) {
         d.SetPen(kBlack);
         d.Line(5, 5, 150, 100);
         d.Line(10, 110, 150, 110);
         const std::vector<TciDevPoint> pl{{10, 90}, {40, 60}, {80, 95}, {120, 20}};
         d.Polyline(pl);
       }},
      {"wide pen",
       [](TciRasterDevice& d) {
         d.SetPen(0xFF00A000, 5);
         d.Line(20, 100, 140, 30);
       }},
      {"pixels, one and wide",
       [](TciRasterDevice& d) {
         d.SetPen(0xFF0000C0, 1);
         for (int i = 0; i < 40; ++i) d.Pixel(5 + 3.7 * i, 10 + (i * 37) % 90);
         d.SetPen(0xFF0000C0, 4);
         d.Pixel(80.4, 60.6);
       }},
      {"polygon with a hole, both rules",
       [&](TciRasterDevice& d) {
         d.SetBrush(0xFFC00000);
         d.PolyPolygon(ring, {4, 4}, true);
         std::vector<TciDevPoint> moved = ring;
         for (auto& p : moved) p.X += 70;
         d.PolyPolygon(moved, {4, 4}, false);
         d.FillRect(10, 80, 60, 100);
       }},
      {"clip box and clip region",
       [&](TciRasterDevice& d) {
         d.SetClipRegion(ring, {4, 4});
         d.SetBrush(kBlack);
         d.FillRect(0, 0, W - 1, H - 1);
         d.ResetClipRegion();
         d.SetClip(90, 10, 140, 60);
         d.SetPen(kBlack);
         for (int y = 0; y < H; y += 6) d.Line(0, y, W - 1, y + 20);
         d.ResetClip();
       }},
      {"bit block of a library bitmap",
       [](TciRasterDevice& d) {
         platform::Bitmap b(6, 4);
         for (int y = 0; y < 4; ++y)
           for (int x = 0; x < 6; ++x) b.SetPixel(x, y, (x + y) % 2 ? 0x0000C0 : 0xC0C000);
         TciBitmap bm;
         bm.AssignBM(b);
         bm.Draw(d, {30, 20, 90, 60});
       }},
      {"image with a transparent colour",
       [&](TciRasterDevice& d) {
         d.StretchImage(img.data(), 8, 6, {20.5, 30.5}, {12, 3}, {-2, 10}, true, 0xFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::VectorPicture v;
    TciRasterDevice d(W, H);
    d.SetVector(&v);
    d.Fill(kWhite);
    c.draw(d);
    d.SetVector(nullptr);
    ASSERT_TRUE(v.SaveSvg((dir / "p.svg").string()));
    ASSERT_TRUE(v.SavePdf((dir / "p.pdf").string()));
    for (const char* file : {"p.svg", "p.pdf"}) {
      SCOPED_TRACE(file);
      testing::PngImage out;
      ASSERT_TRUE(Rasterise(dir / file, W, H, dir / (std::string(file) + ".png"), out));
      ExpectSameInk(d.Pixels(), out, W, H);
    }
  }
}

using citest::Load;

// The example drawing (example_r13.dwg is example_2000's drawing in the
// corpus, which keeps no example_2000.dwg) and its DXF twin: SVG and PDF
// read back by outside renderers show what the picture's own raster shows.
TEST(CiVectorExport, CorpusDrawingsMatchThePicture) {
  if (!fs::is_directory(kTestData)) GTEST_SKIP() << "shared test data missing: " << kTestData;
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("pdftoppm");
  qz::testing::ScratchFolder dir("vector");
  auto fonts = std::make_unique<TciSHXFontList>(kFonts.string(), "simplex.shx");
  constexpr int W = 900, H = 640;
  for (const char* file : {"dwg-dxf/example_r13.dwg", "dwg-dxf/example_2000.dxf", "dwg-dxf/2013/gh109_1.dxf"}) {
    SCOPED_TRACE(file);
    auto image = Load(kTestData / file);
    TciCADPicture pic(*image, fonts.get());
    TciRasterDevice own(W, H);
    pic.DrawFitted(own);
    // The screen's view stays as it was drawn.
    pic.View.Zoom(1.5, 10, 10);
    const TciView before = pic.View;
    const std::string stem = fs::path(file).stem().string();
    ASSERT_TRUE(pic.ExportToSvg((dir / (stem + ".svg")).string(), W, H));
    ASSERT_TRUE(pic.ExportToPdf((dir / (stem + ".pdf")).string(), W, H));
    EXPECT_EQ(pic.View.Scale, before.Scale);
    EXPECT_EQ(pic.View.OffsetX, before.OffsetX);
    for (const std::string& out : {stem + ".svg", stem + ".pdf"}) {
      SCOPED_TRACE(out);
      testing::PngImage png;
      ASSERT_TRUE(Rasterise(dir / out, W, H, dir / (out + ".png"), png));
      ExpectSameInk(own.Pixels(), png, W, H, 1000);
      if (const char* keep = std::getenv("QZ_PICTURE_DUMP"))
        testing::WritePng(fs::path(keep) / (stem + ".own.png"), {W, H, own.Pixels()});
    }
  }
}

// A drawing twice as wide as tall: one line across its box.
std::unique_ptr<TciCADdxfImage> WideDrawing() {
  auto image = std::make_unique<TciCADdxfImage>();
  image->LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n200\n21\n100\n0\nENDSEC\n0\nEOF\n");
  return image;
}

// Every vector export calls the picture's export hook once the picture is
// drawn, with the device still recording and the rectangle drawn into:
// what the hook draws is in the file. An exception from it ends the export
// and passes on; the picture's view comes back and no file is written.
TEST(CiVectorExport, TheExportHookDrawsIntoTheExportedPicture) {
  REQUIRE_TOOL("rsvg-convert");
  qz::testing::ScratchFolder dir("vector");
  struct Stamped : TciCADPicture {
    using TciCADPicture::TciCADPicture;
    int calls = 0;
    TRect rect{};
    bool fail = false;
    bool onCanvas = false;
    void DoMetafileExport(TciRasterDevice& canvas, const TRect& r) override {
      ++calls;
      rect = r;
      onCanvas = Canvas() == &canvas;
      if (fail) throw std::runtime_error("stopped");
      canvas.SetBrush(kBlack);
      canvas.FillRect(r.Right - 20, r.Bottom - 20, r.Right - 1, r.Bottom - 1);
    }
  };
  auto image = WideDrawing();  // a line from the bottom-left corner to the top-right
  Stamped pic(*image);
  constexpr int W = 160, H = 80;
  ASSERT_TRUE(pic.ExportToSvg((dir / "s.svg").string(), W, H));
  EXPECT_EQ(pic.calls, 1);
  EXPECT_TRUE(pic.onCanvas);
  EXPECT_EQ(pic.rect.Left, 0);
  EXPECT_EQ(pic.rect.Top, 0);
  EXPECT_EQ(pic.rect.Right, W);
  EXPECT_EQ(pic.rect.Bottom, H);
  EXPECT_EQ(pic.Canvas(), nullptr);
  testing::PngImage png;
  ASSERT_TRUE(Rasterise(dir / "s.svg", W, H, dir / "s.png", png));
  TciRasterDevice own(W, H);
  pic.DrawFitted(own);
  own.SetBrush(kBlack);
  own.FillRect(W - 20, H - 20, W - 1, H - 1);
  ExpectSameInk(own.Pixels(), png, W, H);
  EXPECT_EQ(png.Pixels[std::size_t(H - 10) * W + (W - 10)] & 0xFFFFFF, 0u);  // the box, drawn by the hook
  ASSERT_TRUE(pic.ExportToMetafile(10000));
  EXPECT_EQ(pic.calls, 2);
  double x, y, u;
  ASSERT_TRUE(pic.ExportToMetafile(x, y, u));
  EXPECT_EQ(pic.calls, 3);
  pic.fail = true;
  pic.View.Zoom(1.5, 3, 3);
  const TciView before = pic.View;
  EXPECT_THROW(pic.ExportToSvg((dir / "t.svg").string(), W, H), std::runtime_error);
  EXPECT_EQ(pic.calls, 4);
  EXPECT_FALSE(fs::exists(dir / "t.svg"));
  EXPECT_EQ(pic.View.Scale, before.Scale);
  EXPECT_EQ(pic.View.OffsetX, before.OffsetX);
  EXPECT_EQ(pic.View.OffsetY, before.OffsetY);
  EXPECT_EQ(pic.Canvas(), nullptr);
  pic.fail = false;
  EXPECT_TRUE(pic.ExportToPdf((dir / "t.pdf").string(), W, H));
  EXPECT_EQ(pic.calls, 5);
}

// Sizes of the page exports (hundredths of a millimetre, screen pixels of
// 25.4 / 96 mm): the longer side is first held to 3276700, then to what
// 32765 pixels cover, the aspect kept.
TEST(CiVectorExport, PageSizesAreCapped) {
  auto image = WideDrawing();
  TciCADPicture pic(*image);
  pic.IsWithoutBorder = true;
  pic.GetExtents();
  ASSERT_NEAR(double(pic.GetWidth()) / pic.GetHeight(), 2.0, 0.01);
  const int most = int(std::lround(25.4 / 96 * 3276500));  // 866907
  struct Case {
    int size;
    double widthMM;
    int widthPx;
  } cases[] = {{100000, 1000, 3780}, {3276700, most / 100.0, 32765}, {5000000, most / 100.0, 32765}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto v = pic.ExportToMetafile(c.size);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->WidthMM, c.widthMM, 0.01);
    EXPECT_NEAR(v->HeightMM, c.widthMM / 2, 0.02);
    EXPECT_EQ(v->Width, c.widthPx);
    EXPECT_NEAR(v->Height, c.widthPx / 2, 1);
    // The line runs from corner to corner of the drawing, whatever the
    // size (the picture of 32765 pixels keeps no raster).
    bool line = false;
    for (const platform::VectorItem& it : v->Items)
      if (it.What == platform::VectorItem::kStroke && it.Points.size() == 2)
        line = std::fabs(std::fabs(it.Points[1].X - it.Points[0].X) - v->Width) < 0.01 * v->Width;
    EXPECT_TRUE(line);
  }
  // A picture without a drawing exports nothing.
  TciCADPicture empty;
  EXPECT_FALSE(empty.ExportToMetafile(1000));
  EXPECT_FALSE(empty.ExportToSvg("/nonexistent/x.svg", 10, 10));
}

TEST(CiVectorExport, RoundScaleUnitsArePowersOfTen) {
  const struct {
    double u, want;
  } cases[] = {{3.45, 10}, {0.00345, 0.01}, {1, 10}, {0.5, 1}, {0.001, 0.01}, {9.99, 10}, {12.5, 100}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TciCADPicture::RoundExportUnits(c.u), c.want) << c.u;

  // The round-scale export of a 200 x 100 drawing: 200 / 32765 units a
  // pixel round up to 0.01, so the picture is 20000 x 10000 pixels with
  // its left edge at 0 and its top at 100 / 0.01; border and rotation come
  // back afterwards.
  auto image = WideDrawing();
  TciCADPicture pic(*image);
  const TFRect extents = pic.Extents();
  double x = -1, y = -1, u = -1;
  auto v = pic.ExportToMetafile(x, y, u);
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(u, 0.01);
  EXPECT_EQ(v->Width, 20000);
  EXPECT_EQ(v->Height, 10000);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10000);
  EXPECT_FALSE(pic.IsWithoutBorder);
  EXPECT_EQ(pic.Extents().Left, extents.Left);
  // A turned view is turned again afterwards.
  pic.Rotate(axisZ, 30);
  const TFMatrix turned = pic.GetRealImageMatrix();
  ASSERT_TRUE(pic.ExportToMetafile(x, y, u));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pic.GetRealImageMatrix().M[r][c], turned.M[r][c]);
}

// A sheet drawn through its page set-up: the paper's line cut at the
// margins, and a window showing a long model line cut to its rectangle.
// The clips reach the files: their pixels are the picture's, and beyond
// the margins and the window there is no ink in them.
TEST(CiVectorExport, ThePageAndItsWindowsClipTheFiles) {
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("pdftoppm");
  qz::testing::ScratchFolder dir("vector");
  testing::PaperDrawing d;
  d.AddLine(d.paper, {-100, 60, 0}, {300, 60, 0});
  d.AddLine(d.model, {-500, 0, 0}, {500, 0, 0});
  auto* sheet = d.AddViewport(d.paper, 0x20);
  sheet->PSpaceCenter = {90, 40, 0};
  sheet->PSpaceWidth = 200, sheet->PSpaceHeight = 100;
  auto* window = d.AddViewport(d.paper, 0x30);
  window->PSpaceCenter = {100, 30, 0};
  window->PSpaceWidth = 60, window->PSpaceHeight = 30;
  window->MSpaceCenter = {0, 0, 0};
  window->MSpaceHeight = 30;
  d.conv.Loads(window);
  d.conv.Loads(sheet);
  TciPlotSettingsData& ps = d.layout->GetPlotSettings()->GetPlotData();
  ps.PaperSizeWH = {200, 100};
  ps.MarginLeft = ps.MarginTop = ps.MarginRight = ps.MarginBottom = 10;
  TciCADPicture pic(&d.conv);
  pic.UsePlotSetting = true;
  pic.SetCurrentLayout(d.layout);
  constexpr int W = 400, H = 200;
  TciRasterDevice own(W, H);
  pic.DrawFitted(own);
  ASSERT_TRUE(pic.ExportToSvg((dir / "sheet.svg").string(), W, H));
  ASSERT_TRUE(pic.ExportToPdf((dir / "sheet.pdf").string(), W, H));
  for (const std::string& out : {std::string("sheet.svg"), std::string("sheet.pdf")}) {
    SCOPED_TRACE(out);
    testing::PngImage png;
    ASSERT_TRUE(Rasterise(dir / out, W, H, dir / (out + ".png"), png));
    ExpectSameInk(own.Pixels(), png, W, H);
    auto ink = [&](double x, double y) {
      const TciDevPoint p = pic.View.ToDevice({x, y, 0});
      const int px = int(std::lround(p.X)), py = int(std::lround(p.Y));
      for (int dy = -2; dy <= 2; ++dy) {
        if (py + dy < 0 || py + dy >= H || px < 0 || px >= W) continue;
        const uint32_t c = png.Pixels[std::size_t(py + dy) * W + std::size_t(px)];
        if (255 - std::min({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) > 12) return true;
      }
      return false;
    };
    EXPECT_TRUE(ink(100, 60));   // the paper's line inside the margins
    EXPECT_FALSE(ink(185, 60));  // beyond the right margin
    EXPECT_TRUE(ink(100, 30));   // the model line in the window
    EXPECT_FALSE(ink(20, 30));   // left of the window
  }
}

}  // namespace
}  // namespace cadlib

#undef REQUIRE_TOOL
