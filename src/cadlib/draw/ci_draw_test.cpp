// The picture: device primitives, the view, and the drawing pipeline over
// outside sample drawings compared with a plain rasterisation of their
// lines and arcs, and with reference images a person has looked at.
#include "cadlib/draw/ci_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_png_test_support.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_wipeouts.h"
#include "platform/bitmap.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using citest::kPi;
using citest::kWhite, citest::kBlack;

using citest::kTestData;
const fs::path kReferences = fs::path(QZ_SOURCE_DIR) / "src/cadlib/testdata/picture";
using citest::kFonts;

using citest::Ink;

// ---- device ----

TEST(CiDevice, LinesPaintBothEndsAndClipFarPoints) {
  TciRasterDevice d(20, 10);
  d.SetPen(kBlack);
  d.Line(2, 3, 9, 3);
  for (int x = 2; x <= 9; ++x) EXPECT_EQ(d.GetPixel(x, 3), kBlack) << x;
  EXPECT_EQ(d.GetPixel(1, 3), kWhite);
  EXPECT_EQ(d.GetPixel(10, 3), kWhite);
  EXPECT_EQ(Ink(d), 8);
  // A segment from far outside is clipped before it is walked: only the
  // part over the device is painted, along the right row.
  d.Fill(kWhite);
  d.Line(-1e12, 5, 1e12, 5);
  EXPECT_EQ(Ink(d), 20);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(d.GetPixel(x, 5), kBlack);
  // Non-finite coordinates draw nothing.
  d.Fill(kWhite);
  d.Line(0, 0, std::nan(""), 3);
  d.Pixel(INFINITY, 2);
  EXPECT_EQ(Ink(d), 0);
  // The clip box holds everything in.
  d.SetClip(5, 0, 9, 9);
  d.Line(0, 1, 19, 1);
  EXPECT_EQ(Ink(d), 5);
  EXPECT_EQ(d.GetPixel(4, 1), kWhite);
  EXPECT_EQ(d.GetPixel(5, 1), kBlack);
}

TEST(CiDevice, PolygonsFillPixelCentresByTheirRule) {
  TciRasterDevice d(12, 12);
  d.SetBrush(kBlack);
  // Outer square 1..11 with a hole 4..8: even-odd leaves the hole, the
  // winding rule (both loops the same way round) fills it.
  const std::vector<TciDevPoint> pts{{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}, {0.5, 10.5},
                                     {3.5, 3.5}, {7.5, 3.5}, {7.5, 7.5}, {3.5, 7.5}};
  d.PolyPolygon(pts, {4, 4}, true);
  EXPECT_EQ(Ink(d), 100 - 16);
  EXPECT_EQ(d.GetPixel(5, 5), kWhite);
  EXPECT_EQ(d.GetPixel(1, 1), kBlack);
  EXPECT_EQ(d.GetPixel(0, 0), kWhite);
  d.Fill(kWhite);
  d.PolyPolygon(pts, {4, 4}, false);
  EXPECT_EQ(Ink(d), 100);
  // A counted list that runs past the points is cut, never read beyond.
  d.Fill(kWhite);
  d.PolyPolygon(pts, {4, 40}, true);
  EXPECT_EQ(Ink(d), 100);
}

TEST(CiDevice, StretchedImageLandsOnItsCornersWithTransparency) {
  // A 2 x 2 image: red, green over blue, white (the key colour).
  const uint32_t img[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  TciRasterDevice d(10, 10, kBlack);
  d.StretchImage(img, 2, 2, {1.5, 1.5}, {3, 0}, {0, 3}, true, 0xFFFFFF);
  EXPECT_EQ(d.GetPixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(d.GetPixel(5, 2), 0xFF00FF00u);
  EXPECT_EQ(d.GetPixel(2, 5), 0xFF0000FFu);
  EXPECT_EQ(d.GetPixel(5, 5), kBlack);  // the key colour is not drawn
  EXPECT_EQ(d.GetPixel(8, 2), kBlack);
  EXPECT_EQ(d.GetPixel(1, 1), kBlack);
  // A degenerate mapping draws nothing.
  TciRasterDevice e(4, 4, kBlack);
  e.StretchImage(img, 2, 2, {0, 0}, {1, 1}, {2, 2});
  EXPECT_EQ(Ink(e, kBlack), 0);
}

// ---- view ----

TEST(CiView, FitZoomAndBackToTheDrawing) {
  TciView v;
  TFRect box;
  box.Left = 10, box.Right = 30, box.Top = 25, box.Bottom = 15;  // 20 x 10
  v.Fit(box, 0, 0, 200, 200);
  EXPECT_DOUBLE_EQ(v.Scale, 10);
  // The centre of the box is the centre of the device; Y runs down.
  const TciDevPoint c = v.ToDevice({20, 20, 0});
  EXPECT_DOUBLE_EQ(c.X, 99.5);
  EXPECT_DOUBLE_EQ(c.Y, 99.5);
  const TciDevPoint tl = v.ToDevice({10, 25, 0});
  EXPECT_DOUBLE_EQ(tl.X, -0.5);
  EXPECT_DOUBLE_EQ(tl.Y, 49.5);
  const TFPoint back = v.ToWorld(tl.X, tl.Y);
  EXPECT_DOUBLE_EQ(back.X, 10);
  EXPECT_DOUBLE_EQ(back.Y, 25);
  // Zooming keeps the drawing point under the pixel.
  const TFPoint under = v.ToWorld(37, 120);
  v.Zoom(3, 37, 120);
  const TciDevPoint again = v.ToDevice(under);
  EXPECT_NEAR(again.X, 37, 1e-9);
  EXPECT_NEAR(again.Y, 120, 1e-9);
  EXPECT_DOUBLE_EQ(v.Scale, 30);
  // A zero or negative factor changes nothing.
  v.Zoom(0, 1, 1);
  v.Zoom(-2, 1, 1);
  EXPECT_DOUBLE_EQ(v.Scale, 30);
  // A box without extent fits at scale 1.
  TciView p;
  TFRect dot;
  dot.Left = dot.Right = 5, dot.Top = dot.Bottom = 7;
  p.Fit(dot, 0, 0, 11, 11);
  EXPECT_DOUBLE_EQ(p.Scale, 1);
  EXPECT_DOUBLE_EQ(p.ToDevice({5, 7, 0}).X, 5);
}

TEST(CiView, BorderAndClippingRectangle) {
  TFRect box;
  box.Left = 0, box.Right = 100, box.Top = 50, box.Bottom = 0;
  const TFRect r = AddBorder(box, 0.125, btRatio, false);
  EXPECT_DOUBLE_EQ(r.Left, -12.5);
  EXPECT_DOUBLE_EQ(r.Right, 112.5);
  EXPECT_DOUBLE_EQ(r.Top, 56.25);
  EXPECT_DOUBLE_EQ(r.Bottom, -6.25);
  const TFRect g = AddBorder(box, -2, btGlobal, false);
  EXPECT_DOUBLE_EQ(g.Left, -2);
  EXPECT_DOUBLE_EQ(g.Top, 52);
  const TFRect n = AddBorder(box, 0.125, btRatio, true);
  EXPECT_DOUBLE_EQ(n.Left, 0);
  EXPECT_DOUBLE_EQ(n.Top, 50);
  // A negative ratio border is 1 drawing unit.
  const TFRect m = AddBorder(box, -0.5, btRatio, false);
  EXPECT_DOUBLE_EQ(m.Left, -1);
  EXPECT_DOUBLE_EQ(m.Bottom, -1);

  TciView v;
  v.Fit(box, 0, 0, 100, 50);
  TFRect clip;
  clip.Left = 10, clip.Right = 20, clip.Top = 40, clip.Bottom = 30;
  v.SetClipping(clip);
  int l, t, rr, b;
  v.DeviceClip(100, 50, l, t, rr, b);
  // The pixels whose centres lie inside.
  EXPECT_EQ(l, 10);
  EXPECT_EQ(rr, 19);
  EXPECT_EQ(t, 10);
  EXPECT_EQ(b, 19);
}

// ---- extents, integer size and raster copies ----

// A drawing of one line from (0, 0) to the corner.
struct OneLine {
  TciDXFConverter conv;
  explicit OneLine(TFPoint corner) {
    auto* l = new TciDXFLine;
    l->Point = {0, 0, 0};
    l->Point1 = corner;
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
    l->Loaded(&conv);
  }
};

TEST(CiPicture, ExtentsIntegerSizeAndRasterCopies) {
  struct Case {
    TFPoint corner;
    double absW, absH, scale;
    int w, h;
  };
  const Case cases[] = {
      {{5, 2, 0}, 6.25, 2.5, 10, 63, 26},  // below 10 units: ten times
      {{100000, 50000, 0}, 125000, 62500, 32767.0 / 125000, 32768, 16384},
  };
  for (const Case& c : cases) {
    OneLine d(c.corner);
    TciCADPicture pic(&d.conv);
    EXPECT_DOUBLE_EQ(pic.AbsWidth(), c.absW);
    EXPECT_DOUBLE_EQ(pic.AbsHeight(), c.absH);
    EXPECT_DOUBLE_EQ(pic.PixelScale, c.scale);
    // Half-unit sizes round to even; the large case may lose the half to
    // the scale's rounding.
    const int slack = c.w > 1000 ? 1 : 0;
    EXPECT_NEAR(pic.GetWidth(), c.w, slack);
    EXPECT_NEAR(pic.GetHeight(), c.h, slack);
  }
  // An empty layout: the unit square, no border.
  TciDXFConverter empty;
  TciCADPicture none(&empty);
  EXPECT_DOUBLE_EQ(none.AbsWidth(), 1);
  EXPECT_EQ(none.GetWidth(), 10);
  EXPECT_EQ(none.GetHeight(), 10);

  // Raster copies: the picture's size, one side from the other by the
  // aspect, or the bitmap's own size; the line is drawn corner to corner.
  OneLine d({5, 2, 0});
  TciCADPicture pic(&d.conv);
  platform::Bitmap b;
  pic.AssignTo(b);
  EXPECT_EQ(b.Width(), 63);
  EXPECT_EQ(b.Height(), 26);
  platform::Bitmap tall(0, 100);
  pic.AssignTo(tall);
  EXPECT_EQ(tall.Width(), 242);  // 100 x 63 / 26
  EXPECT_EQ(tall.Height(), 100);
  platform::Bitmap own(120, 40);
  pic.AssignTo(own);
  EXPECT_EQ(own.Width(), 120);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ink += (own.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 60);
  // The huge drawing is copied at most 4096 pixels wide, in its aspect.
  OneLine huge({100000, 50000, 0});
  TciCADPicture big(&huge.conv);
  platform::Bitmap hb;
  big.AssignTo(hb);
  EXPECT_EQ(hb.Width(), 4096);
  EXPECT_EQ(hb.Height(), 2048);
  // Without a layout the bitmap is emptied.
  TciCADPicture blank;
  blank.AssignTo(own);
  EXPECT_TRUE(own.Empty());
}

// ---- the pipeline over sample drawings ----

using citest::Load;

std::unique_ptr<TciSHXFontList> ShippedFonts() {
  return std::make_unique<TciSHXFontList>(kFonts.string(), "simplex.shx");
}

void Dump(const TciRasterDevice& d, const std::string& name) {
  const char* dir = std::getenv("QZ_PICTURE_DUMP");
  if (!dir) return;
  testing::PngImage img{d.Width(), d.Height(), d.Pixels()};
  testing::WritePng(fs::path(dir) / (name + ".png"), img);
}

// The plain rasterisation: the model's lines, arcs, circles and polyline
// outlines as the walk places them (inserts expanded), each sampled every
// fifth of a pixel and marked on its nearest pixel. Arcs and circles come
// from their centre, radius and angles, not from the model's outlines.
std::vector<uint8_t> PlainRaster(const TciCADPicture& pic, int w, int h, int& marked) {
  std::vector<uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
  marked = 0;
  auto mark = [&](const TciDevPoint& p) {
    const int x = int(std::floor(p.X + 0.5)), y = int(std::floor(p.Y + 0.5));
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t& m = mask[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    marked += m == 0;
    m = 1;
  };
  auto seg = [&](const TciDevPoint& a, const TciDevPoint& b) {
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!std::isfinite(len) || len > 1e5) return;
    const int n = int(len * 5) + 1;
    for (int i = 0; i <= n; ++i) mark({a.X + (b.X - a.X) * i / n, a.Y + (b.Y - a.Y) * i / n});
  };
  TciDXFConverter* conv = pic.Converter();
  TciCADIterate rec;
  TciCADIterate* saved = conv->Params;
  conv->Params = &rec;
  conv->ExpandInserts = true;
  auto dev = [&](const TFPoint& p) { return pic.View.ToDevice(FPointXMat(p, rec.Matrix)); };
  pic.CurrentLayout()->Iterate(
      conv,
      [&](TciDXFEntity* e) {
        // Inserts are expanded whatever their layer: an insert on a
        // switched-off layer still shows what its block puts on visible
        // layers, and what it puts on layer 0 takes the insert's.
        const TciDXFLayer* l = EntLayer(e, rec.Insert);
        if (l && (!l->GetVisible() || l->GetFrozen())) return 0;
        const TciDXFLineType* lt = e->GetLineType();
        if (!e->GetLines()->IsSolid() || (lt && lt->GetName() == "BYBLOCK" && rec.Lines && !rec.Lines->IsSolid()))
          return 0;  // dashed: the picture leaves gaps on purpose
        // Shown smaller than a pixel and a half each way, an entity is one
        // pixel at its box's top-left corner.
        if (const TFRect b = e->GetBox(); !IsBadRect(b) && e->IsOnePixelOptimisationValid()) {
          double l = 1e300, r = -1e300, t = 1e300, bt = -1e300;
          for (int i = 0; i < 8; ++i) {
            const TciDevPoint q = dev({(i & 1) ? b.Right : b.Left, (i & 2) ? b.Top : b.Bottom, (i & 4) ? b.Z2 : b.Z1});
            l = std::min(l, q.X), r = std::max(r, q.X), t = std::min(t, q.Y), bt = std::max(bt, q.Y);
          }
          if (r - l < 1.5 && bt - t < 1.5) {
            mark({std::floor(l + 0.5), std::floor(t + 0.5)});
            return 0;
          }
        }
        if (auto* line = dynamic_cast<TciDXFLine*>(e); line && e->GetEntType() == ekLine) {
          seg(dev(line->Point), dev(line->Point1));
        } else if (e->GetEntType() == ekCircle || e->GetEntType() == ekArc) {
          auto* c = static_cast<TciDXFCircle*>(e);
          double a0 = 0, a1 = 360;
          if (auto* arc = dynamic_cast<TciDXFArc*>(e)) {
            a0 = arc->StartAngle, a1 = arc->EndAngle;
            if (a1 <= a0) a1 += 360;
          }
          const TFPoint o = c->Point;
          const double r = c->GetRadius();
          auto at = [&](double deg) {
            TFPoint p{o.X + r * std::cos(deg * kPi / 180), o.Y + r * std::sin(deg * kPi / 180), o.Z};
            if (c->IsExtruded()) p = ExtrutionFPoint(p, c->GetExtrusion());
            return dev(p);
          };
          const TciDevPoint c0 = at(0), c90 = at(90), c180 = at(180);
          const double rr = std::max(std::hypot(c0.X - c180.X, c0.Y - c180.Y), std::hypot(c90.X - c180.X, c90.Y - c180.Y));
          const int n = std::clamp(int(rr * (a1 - a0) / 57.3 * 5) + 8, 8, 200000);
          TciDevPoint prev = at(a0);
          for (int i = 1; i <= n; ++i) {
            const TciDevPoint q = at(a0 + (a1 - a0) * i / n);
            seg(prev, q);
            prev = q;
          }
        } else if (auto* wo = dynamic_cast<TciCADWipeout*>(e)) {
          // A wipeout hides what came before it (its frame is drawn).
          std::vector<TciDevPoint> q;
          for (const TFPoint& p : wo->Area()) q.push_back(dev(p));
          double l = 1e300, r = -1e300, t = 1e300, b = -1e300;
          for (const auto& p : q) l = std::min(l, p.X), r = std::max(r, p.X), t = std::min(t, p.Y), b = std::max(b, p.Y);
          for (int y = std::max(0, int(t)); y <= std::min(h - 1, int(b) + 1); ++y)
            for (int x = std::max(0, int(l)); x <= std::min(w - 1, int(r) + 1); ++x) {
              bool in = false;
              for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
                if ((q[i].Y > y) != (q[j].Y > y) && x < (q[j].X - q[i].X) * (y - q[i].Y) / (q[j].Y - q[i].Y) + q[i].X)
                  in = !in;
              uint8_t& m = mask[std::size_t(y) * std::size_t(w) + std::size_t(x)];
              if (in && m) m = 0, --marked;
            }
        } else if (auto* p = dynamic_cast<TciDXFPolyline*>(e)) {
          if (p->GetIsPolyFaceMesh() || p->GetIsPolygonMesh() || p->HasWidth()) return 0;
          const auto& pts = p->PolyPoints;
          for (std::size_t i = 1; i < pts.size(); ++i) seg(dev(pts[i - 1]), dev(pts[i]));
          if (p->GetClosed() && pts.size() > 2) seg(dev(pts.back()), dev(pts.front()));
        }
        return 0;
      },
      nullptr);
  conv->Params = saved;
  conv->ExpandInserts = false;
  return mask;
}

// Pixels of the mask with no ink of the picture within one pixel.
int Missing(const std::vector<uint8_t>& mask, const TciRasterDevice& d) {
  int missing = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      if (!mask[std::size_t(y) * std::size_t(d.Width()) + std::size_t(x)]) continue;
      bool ink = false;
      for (int dy = -1; dy <= 1 && !ink; ++dy)
        for (int dx = -1; dx <= 1 && !ink; ++dx) {
          const int u = x + dx, v = y + dy;
          ink = u >= 0 && v >= 0 && u < d.Width() && v < d.Height() && d.GetPixel(u, v) != kWhite;
        }
      missing += !ink;
    }
  return missing;
}

// Every outside sample the readers take: the picture puts the lines and
// arcs where a plain rasterisation of the model puts them; texts,
// hatches and line types come on top.
TEST(CiPicture, OutsideSamplesKeepTheModelsGeometry) {
  if (!fs::is_directory(kTestData)) GTEST_SKIP() << "shared test data missing: " << kTestData;
  auto fonts = ShippedFonts();
  std::vector<fs::path> files;
  for (const char* dir : {"dwg-dxf/2000", "dwg-dxf/2004", "dwg-dxf/2007", "dwg-dxf/r14", "dwg-dxf", "dwf/aspose-cad-java",
                          "dwf/dwf-toolkit-samples"})
    for (const auto& entry : fs::directory_iterator(kTestData / dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".dwg" || ext == ".dxf" || ext == ".dwf") files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  int compared = 0, withInk = 0;
  for (const fs::path& f : files) {
    std::unique_ptr<TciCADImage> image;
    try {
      image = Load(f);
    } catch (const std::exception&) {
      continue;  // the readers' refusals are their own tests' business
    }
    if (!image->Converter() || !image->CurrentLayout()) continue;
    TciCADPicture pic(*image, fonts.get());
    TciRasterDevice d(800, 600);
    pic.DrawFitted(d);
    int marked = 0;
    const std::vector<uint8_t> mask = PlainRaster(pic, d.Width(), d.Height(), marked);
    ++compared;
    if (marked == 0) continue;
    ++withInk;
    const int missing = Missing(mask, d);
    EXPECT_LE(missing, std::max(1, marked / 200)) << f << ": " << missing << " of " << marked << " pixels";
  }
  // The corpus is large; most of it must really be compared.
  EXPECT_GE(compared, 60);
  EXPECT_GE(withInk, 40);
}

// The pipeline's own fault would show: moving the view by two pixels after
// fitting leaves the plain rasterisation's pixels without ink.
TEST(CiPicture, AShiftedPictureFailsTheGeometryCheck) {
  const fs::path file = kTestData / "dwf/aspose-cad-java/for_layers_test.dwf";
  if (!fs::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  auto image = Load(file);
  TciCADPicture pic(*image);
  TciRasterDevice d(400, 300);
  pic.FitToDevice(400, 300);
  int marked = 0;
  const std::vector<uint8_t> mask = PlainRaster(pic, 400, 300, marked);
  ASSERT_GT(marked, 300);
  pic.View.Pan(2.2, 2.2);
  pic.Draw(d);
  EXPECT_GT(Missing(mask, d), marked / 2);
  pic.View.Pan(-2.2, -2.2);
  pic.Draw(d);
  EXPECT_LE(Missing(mask, d), marked / 200);
}

// The selection matrix drawn along with the picture names the entity under
// a pixel; snail search finds a line from a pixel beside it.
TEST(CiPicture, SelectionMatrixNamesTheEntityUnderAPixel) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n5\n30\n0\n11\n10\n21\n5\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  TciCADPicture pic(image);
  TciRasterDevice d(101, 101);
  TciSelectionMatrix m(101, 101);
  pic.SelectionMatrix = &m;
  pic.DrawFitted(d);
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  auto px = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return TPoint{int(std::lround(p.X)), int(std::lround(p.Y))};
  };
  m.SetSearchMode(smPoint);
  const TPoint a = px(5, 0), b = px(5, 5), between = px(5, 2.5);
  EXPECT_EQ(m.GetElementInMatrix(a.X, a.Y), model->GetEntity(0));
  EXPECT_EQ(m.GetElementInMatrix(b.X, b.Y), model->GetEntity(1));
  EXPECT_EQ(m.GetElementInMatrix(between.X, between.Y), nullptr);
  m.SetSearchMode(smSnail);
  EXPECT_EQ(m.GetElementInMatrix(a.X, a.Y - 2), model->GetEntity(0));
  // Drawn once more without the matrix, the picture is the same.
  const std::vector<uint32_t> with = d.Pixels();
  pic.SelectionMatrix = nullptr;
  pic.DrawFitted(d);
  EXPECT_EQ(d.Pixels(), with);
}

// The selection mode decides what a drawing touches: the device and the
// matrix, the device alone, or the matrix alone (the device keeps its
// pixels).
TEST(CiPicture, SelectionModesDrawTheDeviceTheMatrixOrBoth) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n5\n30\n0\n11\n10\n21\n5\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  const struct {
    TciSelectionMode mode;
    bool device, matrix;
  } cases[] = {{smEnabled, true, true}, {smDisabled, true, false}, {smMatrixOnly, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TciCADPicture pic(image);
    TciRasterDevice d(101, 101);
    pic.FitToDevice(101, 101);
    d.Fill(0x123456);
    TciSelectionMatrix m(101, 101);
    pic.SelectionMatrix = &m;
    pic.SelectionMode = c.mode;
    pic.Draw(d);
    const bool touched = std::any_of(d.Pixels().begin(), d.Pixels().end(), [](uint32_t p) { return p != 0x123456; });
    EXPECT_EQ(touched, c.device);
    const TciDevPoint a = pic.View.ToDevice({5, 5, 0});
    m.SetSearchMode(smSnail);
    EXPECT_EQ(m.GetElementInMatrix(int(std::lround(a.X)), int(std::lround(a.Y))),
              c.matrix ? model->GetEntity(1) : nullptr);
    EXPECT_EQ(m.GetCurrColor(), c.matrix ? 2 : 0);
  }
}

// Made with ezdxf: block PAIR (lines y = 0 and y = 5, x 0 to 10) inserted
// at the origin; block OUTER holding an insert of PAIR, inserted at
// (0, 20); a line from (0, 40) to (10, 40); the ACIS solid of a drawing of
// another program (handle 21D of the file given; about x 27 to 29, y 26 to
// 28), which the walk draws as its wires.
const char kPickedWholeScript[] = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
pair = doc.blocks.new('PAIR')
pair.add_line((0, 0), (10, 0))
pair.add_line((0, 5), (10, 5))
doc.blocks.new('OUTER').add_blockref('PAIR', (0, 0))
msp.add_blockref('PAIR', (0, 0))
msp.add_blockref('OUTER', (0, 20))
msp.add_line((0, 40), (10, 40))
msp.add_3dsolid().sat = ezdxf.readfile(sys.argv[3]).entitydb.get('21D').sat
doc.saveas(sys.argv[1])
)";

// A click picks the object of the layout: a point on a block's line names
// the insert (the outermost one of nested inserts), a plain line names
// itself, and the solid's wires name the solid; so in both modes that
// fill the matrix and with both searches.
TEST(CiPicture, SelectionMatrixNamesTheWholeObjectAClickBelongsTo) {
  const citest::EzdxfMade made =
      citest::MakeWithEzdxf(kPickedWholeScript, {(fs::path(kTestData) / "dwg-dxf/2000/TS1.dxf").string()});
  EZDXF_MADE_OR_SKIP(made);
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  TciDXFEntity *pair = nullptr, *outer = nullptr, *line = nullptr, *solid = nullptr;
  for (int i = 0; i < model->GetCount(); ++i) {
    TciDXFEntity* e = model->GetEntity(i);
    if (auto* insert = dynamic_cast<TciDXFInsert*>(e); insert && insert->GetBlock())
      (insert->GetBlock()->GetName() == "PAIR" ? pair : outer) = e;
    else if (e->GetEntType() == ekLine) line = e;
    else if (dynamic_cast<TciDXFACISEntity*>(e)) solid = e;
  }
  ASSERT_TRUE(pair && outer && line && solid);
  ASSERT_NE(pair, outer);
  ASSERT_GT(solid->GetCount(), 0) << "the solid is drawn as its wires";
  const struct {
    TFPoint at;
    TciDXFEntity* picked;
  } points[] = {{{5, 0, 0}, pair}, {{5, 5, 0}, pair}, {{5, 25, 0}, outer}, {{5, 20, 0}, outer}, {{5, 40, 0}, line}};
  for (TciSelectionMode mode : {smEnabled, smMatrixOnly})
    for (TciSearchMode search : {smPoint, smSnail}) {
      SCOPED_TRACE(std::to_string(int(mode)) + " " + std::to_string(int(search)));
      TciCADPicture pic(image);
      TciRasterDevice d(301, 301);
      pic.FitToDevice(301, 301);
      TciSelectionMatrix m(301, 301);
      pic.SelectionMatrix = &m;
      pic.SelectionMode = mode;
      pic.Draw(d);
      m.SetSearchMode(search);
      for (const auto& p : points) {
        const TciDevPoint at = pic.View.ToDevice(p.at);
        EXPECT_EQ(m.GetElementInMatrix(int(std::lround(at.X)), int(std::lround(at.Y))), p.picked)
            << p.at.X << ", " << p.at.Y;
      }
      // The pixels name the four objects and nothing they are drawn of.
      std::vector<void*> shown;
      m.GetElementsVis(shown, false, teEntity);
      std::sort(shown.begin(), shown.end());
      std::vector<void*> objects{pair, outer, line, solid};
      std::sort(objects.begin(), objects.end());
      EXPECT_EQ(shown, objects);
    }
}

// A matrix that overflowed while drawing (more elements than its pixels
// tell apart) is emptied and filled again with what is in view; the
// device keeps the drawing.
TEST(CiPicture, OverflowedSelectionMatrixIsFilledAgain) {
  TciCADdxfImage image;
  image.LoadFromStream(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  TciCADPicture pic(image);
  pic.SetObjectSnapMask(osEndPt);
  TciRasterDevice d(101, 101);
  pic.FitToDevice(101, 101);
  TciSelectionMatrix m(101, 101);
  int stale = 0;
  for (int i = 0; i < 0xFFFFFE; ++i) m.AddElement(&stale, teEntity);
  ASSERT_FALSE(m.IsOverflow());
  pic.SelectionMatrix = &m;
  int announced = 0;
  pic.OnEntity = [&](TciDXFEntity*, const TciCADIterate&) { ++announced; };
  pic.Draw(d);
  EXPECT_FALSE(m.IsOverflow());
  EXPECT_EQ(m.GetCurrColor(), 1);
  const TciDevPoint a = pic.View.ToDevice({5, 0, 0});
  m.SetSearchMode(smSnail);
  EXPECT_EQ(m.GetElementInMatrix(int(std::lround(a.X)), int(std::lround(a.Y))), model->GetEntity(0));
  EXPECT_EQ(announced, 1);
  // The snap points of the first walk stay.
  const TciDevPoint end = pic.View.ToDevice({10, 0, 0});
  bool snapped = false;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      snapped = snapped || pic.SnapMatrix().GetCell(int(std::lround(end.X)) + x, int(std::lround(end.Y)) + y);
  EXPECT_TRUE(snapped);
  const bool drawn = std::any_of(d.Pixels().begin(), d.Pixels().end(),
                                 [&](uint32_t p) { return p != d.Pixels().front(); });
  EXPECT_TRUE(drawn);
}

// A Japanese text in a TrueType style is drawn with the shipped SHX font
// and its Japanese big font: its strokes are not the question marks of
// characters no font has.
TEST(CiPicture, JapaneseTextOfATrueTypeStyleShowsItsCharacters) {
  auto drawing = [](const std::string& text, const std::string& font = "msgothic.ttc") {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
           "0\nSTYLE\n2\nJP\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\n" + font + "\n4\n\n"
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n10\n1\n" +
           text + "\n7\nJP\n0\nENDSEC\n0\nEOF\n";
  };
  auto fonts = ShippedFonts();
  auto render = [&](const std::string& text, const std::string& font = "msgothic.ttc") {
    TciCADdxfImage image;
    image.LoadFromStream(drawing(text, font));
    TciCADPicture pic(image, fonts.get());
    pic.IsWithoutBorder = true;
    pic.GetExtents();
    TciRasterDevice d(200, 100);
    pic.DrawFitted(d);
    return d;
  };
  const TciRasterDevice japanese = render("\xE6\x97\xA5\xE6\x9C\xAC");  // two kanji
  const TciRasterDevice marks = render("??");
  EXPECT_GT(Ink(japanese), 300);
  EXPECT_NE(japanese.Pixels(), marks.Pixels());
  // A Latin text of a TrueType face is its filled outlines: far more ink
  // than the one-pixel strokes of the SHX font.
  const int filled = Ink(render("HOH", "arial.ttf")), stroked = Ink(render("HOH", "txt.shx"));
  EXPECT_GT(filled, 2 * stroked);
  EXPECT_GT(stroked, 100);
}

// The font list outlives the pictures drawn with it (a preview repaints the
// same list many times): drawing texts again, from the same picture or a
// new one, adds no styles to it and draws the same pixels.
TEST(CiPicture, RepaintingTextsAddsNothingToTheFontList) {
  const std::string dxf =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
      "0\nSTYLE\n2\nA\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\ntxt.shx\n4\n\n"
      "0\nSTYLE\n2\nB\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n10\n1\nABC\n7\nA\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n20\n30\n0\n40\n10\n1\nDEF\n7\nB\n0\nENDSEC\n0\nEOF\n";
  auto fonts = ShippedFonts();
  TciCADdxfImage image;
  image.LoadFromStream(dxf);
  TciCADPicture pic(image, fonts.get());
  TciRasterDevice d(200, 100);
  pic.DrawFitted(d);
  const int styles = fonts->GetStyles().Count();
  const std::vector<uint32_t> first = d.Pixels();
  ASSERT_GT(Ink(d), 50);
  for (int i = 0; i < 3; ++i) pic.DrawFitted(d);
  TciCADPicture again(image, fonts.get());
  again.DrawFitted(d);
  EXPECT_EQ(fonts->GetStyles().Count(), styles);
  EXPECT_EQ(d.Pixels(), first);
}

// Reference images a person has looked at: five samples as a user sees
// them, kept as PNG. Set QZ_PICTURE_UPDATE=1 to write them again.
struct Reference {
  const char* File;
  const char* Png;
};

TEST(CiPicture, ReferenceImages) {
  if (!fs::is_directory(kTestData)) GTEST_SKIP() << "shared test data missing: " << kTestData;
  const Reference refs[] = {
      {"dwf/aspose-cad-java/for_layers_test.dwf", "lines_arcs.png"},  // lines and arcs
      {"dwg-dxf/example_r14.dxf", "text_shx.png"},                     // a text in an SHX font
      {"dwg-dxf/2013/gh109_1.dxf", "hatch.png"},                        // a pattern hatch, line types
      {"dwg-dxf/r2.6/dim.dxf", "dimension.png"},                        // dimensions
      {"dwg-dxf/2000/entities-2d.dxf", "block_attributes.png"},         // a block with attributes
  };
  auto fonts = ShippedFonts();
  const bool update = std::getenv("QZ_PICTURE_UPDATE") != nullptr;
  for (const Reference& r : refs) {
    SCOPED_TRACE(r.File);
    auto image = Load(kTestData / r.File);
    TciCADPicture pic(*image, fonts.get());
    TciRasterDevice d(480, 360);
    pic.DrawFitted(d);
    const fs::path png = kReferences / r.Png;
    if (update) {
      fs::create_directories(kReferences);
      ASSERT_TRUE(testing::WritePng(png, {d.Width(), d.Height(), d.Pixels()}));
      continue;
    }
    testing::PngImage ref;
    ASSERT_TRUE(testing::ReadPng(png, ref)) << png;
    ASSERT_EQ(ref.Width, d.Width());
    ASSERT_EQ(ref.Height, d.Height());
    // Ink of one image with no ink of the same colour within a pixel in
    // the other, both ways: at most 1 % of the ink.
    auto at = [&](const std::vector<uint32_t>& px, int x, int y) {
      return x < 0 || y < 0 || x >= ref.Width || y >= ref.Height ? kWhite
                                                                  : px[std::size_t(y) * std::size_t(ref.Width) + std::size_t(x)];
    };
    auto unmatched = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& ink) {
      int n = 0;
      ink = 0;
      for (int y = 0; y < ref.Height; ++y)
        for (int x = 0; x < ref.Width; ++x) {
          const uint32_t p = at(a, x, y);
          if (p == kWhite) continue;
          ++ink;
          bool found = false;
          for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) found = at(b, x + dx, y + dy) == p;
          n += !found;
        }
      return n;
    };
    int inkA = 0, inkB = 0;
    const int lost = unmatched(ref.Pixels, d.Pixels(), inkA), added = unmatched(d.Pixels(), ref.Pixels, inkB);
    EXPECT_GT(inkA, 200);
    EXPECT_LE(lost, inkA / 100) << "ink of the reference missing";
    EXPECT_LE(added, inkB / 100) << "ink the reference does not have";
    Dump(d, std::string("ref_") + r.Png);
  }
}

}  // namespace
}  // namespace cadlib
