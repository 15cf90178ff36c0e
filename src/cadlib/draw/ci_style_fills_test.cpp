// Style fills: the gradient stops as kept and made ready for drawing, the
// styles' flags, transform, view box and references, the fill's own or
// shared style; and how the picture paints a fill by its style.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/draw/ci_png_test_support.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/base/ci_test_support.h"

namespace cadlib {
namespace {

std::vector<std::pair<int32_t, double>> Stops(const TciCADStyleGradient& g) {
  std::vector<std::pair<int32_t, double>> r;
  for (int i = 0; i < g.GetStopsCount(); ++i) r.emplace_back(g.GetStopColor(i), g.GetStopPosition(i));
  return r;
}

TEST(CiStyleFills, CheckParamsSortsScalesClampsAndCompletesTheStops) {
  using S = std::vector<std::pair<int32_t, double>>;
  struct Case {
    const char* Name;
    S In, Out;
  } cases[] = {
      {"fractions", {{1, 0.2}, {2, 0.8}}, {{1, 0}, {1, 20}, {2, 80}, {2, 100}}},
      {"sorted, nothing added", {{3, 100}, {2, 50}, {1, 0}}, {{1, 0}, {2, 50}, {3, 100}}},
      {"clamped percentages", {{1, -5}, {2, 150}}, {{1, 0}, {2, 100}}},
      {"one stop untouched", {{7, 0.5}}, {{7, 0.5}}},
      {"equal positions keep their order", {{1, 50}, {2, 50}, {3, 0}}, {{3, 0}, {2, 50}, {1, 50}, {1, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TciCADStyleGradient g;
    for (const auto& s : c.In) g.AddStops(s.first, s.second);
    g.CheckParams();
    const S got = Stops(g);
    ASSERT_EQ(got.size(), c.Out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.Out[i].first) << i;
      EXPECT_NEAR(got[i].second, c.Out[i].second, 1e-4) << i;
    }
  }
}

TEST(CiStyleFills, StopsThroughReferencesAndForDrawing) {
  TciCADStyleGradient source;
  source.AddStops(0xA, 0);
  source.AddStops(0xB, 50);
  source.AddStops(0xC, 100);
  TciCADStyleGradient g;
  EXPECT_FALSE(g.HasStops());
  g.SetRef(&source);
  EXPECT_EQ(g.GetStopList(), source.GetStopList());
  EXPECT_EQ(g.GetStopsCount(), 3);
  TciCADStylePattern pattern;
  TciCADStyleGradient other;
  other.SetRef(&pattern);
  EXPECT_EQ(other.GetRef(), nullptr);
  pattern.SetRef(&source);
  EXPECT_EQ(pattern.GetRef(), nullptr);
  // A chain of references that comes back to itself ends.
  TciCADStyleGradient a, b;
  a.SetRef(&b);
  b.SetRef(&a);
  EXPECT_FALSE(a.HasStops());

  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear);
    g.SetLinear(linear);
    TciSingleList pos;
    TciIntegerList col;
    g.GetPositionColors(pos, col);
    ASSERT_EQ(pos.Count(), 3);
    ASSERT_EQ(col.Count(), 3);
    EXPECT_NEAR(pos[0], 0, 1e-6);
    EXPECT_NEAR(pos[1], 0.5, 1e-6);
    EXPECT_NEAR(pos[2], 1, 1e-6);
    EXPECT_EQ(col[0], linear ? 0xA : 0xC);
    EXPECT_EQ(col[1], 0xB);
    EXPECT_EQ(col[2], linear ? 0xC : 0xA);
  }
  // Without stops the lists stay as they were.
  TciSingleList pos;
  TciIntegerList col;
  pos.Add(9);
  TciCADStyleGradient empty;
  empty.GetPositionColors(pos, col);
  EXPECT_EQ(pos.Count(), 1);
  EXPECT_EQ(col.Count(), 0);
}

TEST(CiStyleFills, FlagsTransformAndViewBox) {
  TciCADStyleGradient g;
  g.SetSpreadMethod(smRepeat);
  EXPECT_EQ(g.GetSpreadMethod(), smRepeat);
  g.SetSpreadMethod(smReflect);
  EXPECT_EQ(g.GetSpreadMethod(), smReflect);
  g.SetLinear(true);
  g.SetUnits(sfObjectBoundingBox);
  g.SetLocal(true);
  EXPECT_EQ(g.GetFlags(), 1 | 2 | 4 | 8);
  TciCADStyleGradient copy;
  copy.Assign(&g);
  EXPECT_EQ(copy.GetFlags(), g.GetFlags());

  TFMatrix m = cnstIdentityMat;
  m.M[3][0] = 5;
  g.SetTransform(m);
  EXPECT_TRUE(g.HasTransform());
  EXPECT_EQ(g.GetTransform().M[3][0], 5);
  g.SetTransform(cnstIdentityMat);
  EXPECT_FALSE(g.HasTransform());
  EXPECT_EQ(g.GetTransform().M[0][0], 1);

  TciCADStylePattern p;
  auto* line = new TciDXFLine;
  line->Point = {0, 0, 0};
  line->Point1 = {10, 4, 0};
  p.AddEntity(line);
  p.Loaded(nullptr);
  EXPECT_EQ(p.GetContainerBox().Right, 10);
  TciViewBox vb;
  vb.V[0] = 1, vb.V[1] = 2, vb.V[2] = 3, vb.V[3] = 4;
  p.SetViewBox(vb);
  const TFRect box = p.GetContainerBox();
  EXPECT_EQ(box.Left, 1);
  EXPECT_EQ(box.Top, 6);
  EXPECT_EQ(box.Right, 4);
  EXPECT_EQ(box.Bottom, 2);
  vb.V[2] = 0;
  p.SetViewBox(vb);
  EXPECT_EQ(p.GetViewBox().V[0], 0);
  EXPECT_EQ(p.GetContainerBox().Top, 4);

  EXPECT_EQ(StyleFillOffset(10, 3, 4), -3);
  EXPECT_EQ(StyleFillOffset(1, 3, 4), 2);
  EXPECT_EQ(StyleFillOffset(3, 3, 4), 0);
}

TEST(CiStyleFills, AFillKeepsACopyOfALocalStyleAndRefersToASharedOne) {
  TciCADStylePattern local;
  local.SetLocal(true);
  local.SetSize({2, 3, 0});
  auto* line = new TciDXFLine;
  line->Point = {1, 2, 0};
  line->Point1 = {3, 4, 0};
  local.AddEntity(line);
  TciCADFill f;
  f.SetStyleFill(&local);
  auto* copy = dynamic_cast<TciCADStylePattern*>(f.GetStyleFill());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &local);
  EXPECT_EQ(copy->GetSize().Y, 3);
  ASSERT_EQ(copy->GetCount(), 1);
  auto* l2 = dynamic_cast<TciDXFLine*>(copy->GetEntity(0));
  ASSERT_NE(l2, nullptr);
  EXPECT_NE(l2, line);
  EXPECT_EQ(l2->Point1.X, 3);
  EXPECT_EQ(l2->Point1.Y, 4);
  // Attaching again replaces (and frees) the first copy; a shared style is
  // kept as it is and outlives the fill.
  f.SetStyleFill(&local);
  EXPECT_NE(f.GetStyleFill(), &local);
  TciCADStyleGradient shared;
  {
    TciCADFill g;
    g.SetStyleFill(&shared);
    EXPECT_EQ(g.GetStyleFill(), &shared);
    g.Loaded(nullptr);
    EXPECT_EQ(g.GetGradientType(), gtOther);
  }
  shared.AddStops(1, 0);  // still alive
  EXPECT_EQ(shared.GetStopsCount(), 1);
  TciCADFill none;
  none.Loaded(nullptr);
  EXPECT_EQ(none.GetGradientType(), gtNone);
}

// A style pattern copied with its entities: a fill among them keeps its
// own gradient (a copy of the local one) and whether it uses a buffer.
TEST(CiStyleFills, APatternCopiedKeepsTheGradientOfAFillInIt) {
  TciCADStyleGradient gradient;
  gradient.SetLocal(true);
  gradient.AddStops(0x0000FF, 0);
  gradient.AddStops(0x00FF00, 100);
  auto* fill = new TciCADFill;
  auto* loop = fill->AddBoundaryList(1)->Add(std::make_unique<Tci2DPolyline>());
  for (const TF2DPoint& q : {TF2DPoint{0, 0}, TF2DPoint{4, 0}, TF2DPoint{4, 4}}) loop->AddVertex(q);
  fill->SetStyleFill(&gradient);
  fill->SetUseBuffer(false);
  TciCADStylePattern source;
  source.AddEntity(fill);
  TciCADStylePattern copy;
  copy.Assign(&source);
  ASSERT_EQ(copy.GetCount(), 1);
  auto* copied = dynamic_cast<TciCADFill*>(copy.GetEntity(0));
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, fill);
  EXPECT_FALSE(copied->GetUseBuffer());
  auto* g = dynamic_cast<TciCADStyleGradient*>(copied->GetStyleFill());
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g, fill->GetStyleFill()) << "a local style is the fill's own copy";
  ASSERT_EQ(g->GetStopsCount(), 2);
  EXPECT_EQ(g->GetStopColor(0), 0x0000FF);
  EXPECT_EQ(g->GetStopColor(1), 0x00FF00);
  EXPECT_EQ(copied->PolygonCount(), fill->PolygonCount());
}

// ---- drawing ----

using citest::kWhite;

// A square fill (0..100) with a square hole (30..70) in the model, the
// device fitted to a box a little larger than the square.
struct FillScene {
  TciDXFConverter conv;
  TciCADFill* fill = new TciCADFill;
  TciCADPicture pic{&conv};
  TciRasterDevice dev{220, 220};

  explicit FillScene(TciCADStyleFill* style, bool hole = false) {
    auto path = [&](uint32_t flags, std::initializer_list<TF2DPoint> points) {
      auto* poly = fill->AddBoundaryList(flags)->Add(std::make_unique<Tci2DPolyline>());
      for (const TF2DPoint& q : points) poly->AddVertex(q);
    };
    path(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    if (hole) path(0, {{30, 30}, {70, 30}, {70, 70}, {30, 70}});
    fill->SetStyleFill(style);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(fill);
    fill->Loaded(&conv);
    pic.SetCurrentLayout(conv.GetLayout(0));
    pic.IsWithoutBorder = true;
    pic.SetDrawingBox({-10, 110, 0, 110, -10, 0});
    pic.DrawFitted(dev);
  }
  uint32_t At(double x, double y) const {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return dev.GetPixel(int(std::floor(p.X)), int(std::floor(p.Y)));
  }
};

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

TEST(CiStyleFillPicture, LinearGradientRunsAlongItsPointsAndPadsItsEnds) {
  TciCADStyleGradient g;
  g.SetLinear(true);
  g.SetUnits(sfObjectBoundingBox);
  g.AddStops(0x0000FF, 0);    // red (a Windows colour)
  g.AddStops(0xFF0000, 100);  // blue
  g.SetPoint1({20, 0, 0});
  g.SetPoint2({80, 0, 0});
  FillScene s(&g, true);
  const uint32_t left = s.At(5, 20), mid = s.At(50, 20), right = s.At(95, 20);
  EXPECT_EQ(left, 0xFFFF0000u);   // before point 1: the first stop
  EXPECT_EQ(right, 0xFF0000FFu);  // beyond point 2: the last
  EXPECT_NEAR(Channel(mid, 16), 128, 8);
  EXPECT_NEAR(Channel(mid, 0), 128, 8);
  EXPECT_EQ(s.At(50, 50), kWhite);    // the hole
  EXPECT_EQ(s.At(105, 50), kWhite);   // beyond the area
}

// A fill's added-entities group holds its picture: an image entity over
// exactly the fill's box showing what the picture of the fill shows (the
// first stop left of the gradient, the hole white and so transparent).
TEST(CiStyleFillPicture, TheGroupHoldsTheFillAsAnImageOverItsBox) {
  TciCADStyleGradient g;
  g.SetLinear(true);
  g.SetUnits(sfObjectBoundingBox);
  g.AddStops(0x0000FF, 0);
  g.AddStops(0xFF0000, 100);
  g.SetPoint1({20, 0, 0});
  g.SetPoint2({80, 0, 0});
  FillScene s(&g, true);
  ASSERT_TRUE(s.fill->GroupCreate(&s.conv));
  TciDXFGroup* group = s.fill->GroupGet();
  ASSERT_TRUE(group && group->GetCount() == 1);
  auto* image = dynamic_cast<TciDXFImageEnt*>(group->GetEntity(0));
  ASSERT_TRUE(image && image->Picture());
  const platform::Bitmap& pic = *image->Picture();
  EXPECT_EQ(pic.Width(), TciCADFill::cnstFillImageSide);
  EXPECT_EQ(pic.Height(), TciCADFill::cnstFillImageSide);
  const TFRect box = image->GetBox();
  EXPECT_NEAR(box.Left, 0, 1e-9);
  EXPECT_NEAR(box.Bottom, 0, 1e-9);
  EXPECT_NEAR(box.Right, 100, 1e-9);
  EXPECT_NEAR(box.Top, 100, 1e-9);
  EXPECT_TRUE(image->GetTransparency());
  // Drawing point (x, y) in the picture: rows from the top.
  auto at = [&](double x, double y) {
    return pic.GetPixel(int(x / 100 * pic.Width()), int((100 - y) / 100 * pic.Height()));
  };
  EXPECT_EQ(at(5, 20) & 0xFFFFFF, 0x0000FFu);   // red, the first stop
  EXPECT_EQ(at(95, 20) & 0xFFFFFF, 0xFF0000u);  // blue, the last
  EXPECT_EQ(at(50, 50) & 0xFFFFFF, 0xFFFFFFu);  // the hole
  // A group that holds its picture is not filled again.
  EXPECT_TRUE(s.fill->GroupFill(&s.conv));
  EXPECT_EQ(group->GetCount(), 1);
  s.fill->GroupClear();  // frees the picture's entity with it
  EXPECT_EQ(s.fill->GroupGet(), nullptr);
}

TEST(CiStyleFills, AFillWithoutAreaMakesNoPicture) {
  TciDXFConverter conv;
  auto* fill = new TciCADFill;
  auto* line = fill->AddBoundaryList(1)->Add(std::make_unique<Tci2DPolyline>());
  line->AddVertex({0, 0});
  line->AddVertex({50, 0});
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(fill);
  fill->Loaded(&conv);
  EXPECT_EQ(fill->ConvertToImageEnt(&conv), nullptr);
  EXPECT_FALSE(fill->GroupCreate(&conv));
}

TEST(CiStyleFillPicture, LinearGradientOfOnePixelFillsWithTheFirstStop) {
  TciCADStyleGradient g;
  g.SetLinear(true);
  g.AddStops(0x00FF00, 0);
  g.AddStops(0xFF0000, 100);
  g.SetPoint1({50, 50, 0});
  g.SetPoint2({50.001, 50, 0});
  FillScene s(&g);
  EXPECT_EQ(s.At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(s.At(95, 95), 0xFF00FF00u);
}

TEST(CiStyleFillPicture, RadialGradientFromTheFocusToItsEllipse) {
  TciCADStyleGradient g;
  g.SetUnits(sfObjectBoundingBox);
  g.AddStops(0x0000FF, 0);    // red at the centre
  g.AddStops(0xFF0000, 100);  // blue at the edge
  g.SetPoint1({50, 50, 0});
  g.SetPoint2({50, 50, 0});
  g.SetV4(40);
  FillScene s(&g);
  const uint32_t centre = s.At(50.5, 50.5), half = s.At(70, 50), corner = s.At(3, 3);
  EXPECT_GT(Channel(centre, 16), 240);
  EXPECT_LT(Channel(centre, 0), 15);
  EXPECT_NEAR(Channel(half, 16), 128, 12);
  EXPECT_EQ(corner, 0xFF0000FFu);  // beyond the ellipse: the edge colour
}

// Beyond its ends a gradient is padded with the end stops, mirrored back
// and forth (reflect) or started again (repeat): red at 0, blue at 1, the
// share of blue read at places before and past the ends.
TEST(CiStyleFillPicture, SpreadMethodCarriesGradientsBeyondTheirEnds) {
  struct Case {
    TciStyleGradSpreadMethod method;
    double before, past1, past2;  // the share of blue at t = -0.25, 1.25, 1.75
  };
  const Case cases[] = {
      {smPad, 0, 1, 1},
      {smReflect, 0.25, 0.75, 0.25},
      {smRepeat, 0.75, 0.25, 0.75},
  };
  auto blue = [](uint32_t p) { return Channel(p, 0) / 255.0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method));
    {
      // Linear from x 40 to x 60 (per cent of the box).
      TciCADStyleGradient g;
      g.SetLinear(true);
      g.SetUnits(sfObjectBoundingBox);
      g.SetSpreadMethod(c.method);
      g.AddStops(0x0000FF, 0);
      g.AddStops(0xFF0000, 100);
      g.SetPoint1({40, 0, 0});
      g.SetPoint2({60, 0, 0});
      FillScene s(&g);
      EXPECT_NEAR(blue(s.At(35, 50)), c.before, 0.06);
      EXPECT_NEAR(blue(s.At(65, 50)), c.past1, 0.06);
      EXPECT_NEAR(blue(s.At(75, 50)), c.past2, 0.06);
      EXPECT_NEAR(blue(s.At(50, 50)), 0.5, 0.06);  // inside: the same for all
      EXPECT_EQ(Channel(s.At(65, 50), 8), 0);
    }
    {
      // Radial round the middle, radius 20: rings beyond the edge.
      TciCADStyleGradient g;
      g.SetUnits(sfObjectBoundingBox);
      g.SetSpreadMethod(c.method);
      g.AddStops(0x0000FF, 0);
      g.AddStops(0xFF0000, 100);
      g.SetPoint1({50, 50, 0});
      g.SetPoint2({50, 50, 0});
      g.SetV4(20);
      FillScene s(&g);
      EXPECT_NEAR(blue(s.At(75, 50)), c.past1, 0.07);
      EXPECT_NEAR(blue(s.At(50, 15)), c.past2, 0.07);
      EXPECT_NEAR(blue(s.At(60, 50)), 0.5, 0.07);
    }
  }
}

TEST(CiStyleFillPicture, PatternTilesStartAtTheOriginAndStayInsideTheArea) {
  // A tile 20 x 20 with one vertical line at its left edge, the grid's
  // origin on the area's left edge.
  TciCADStylePattern p;
  auto* line = new TciDXFLine;
  line->Point = {0, 0, 0};
  line->Point1 = {0, 20, 0};
  auto* far = new TciDXFLine;  // sets the container box to 20 x 20
  far->Point = {20, 20, 0};
  far->Point1 = {20, 20, 0};
  p.AddEntity(line);
  p.AddEntity(far);
  p.SetPoint1({0, 0, 0});
  p.SetSize({20, 20, 0});
  TciDXFConverter scratch;
  p.Loaded(&scratch);
  FillScene s(&p, true);
  auto inkNear = [&](double x, double y) {
    const TciDevPoint d = s.pic.View.ToDevice({x, y, 0});
    for (int dx = -1; dx <= 1; ++dx)
      if (s.dev.GetPixel(int(std::lround(d.X)) + dx, int(std::lround(d.Y))) != kWhite) return true;
    return false;
  };
  EXPECT_TRUE(inkNear(0, 30));   // the first column at the edge
  EXPECT_TRUE(inkNear(20, 30));
  EXPECT_TRUE(inkNear(80, 90));
  EXPECT_FALSE(inkNear(10, 30));  // between the lines
  EXPECT_FALSE(inkNear(40, 50));  // a column in the hole
  EXPECT_TRUE(inkNear(40, 20));
  EXPECT_EQ(s.At(-5, 50), kWhite);
  EXPECT_EQ(s.At(50, 105), kWhite);
  if (const char* dir = std::getenv("QZ_PICTURE_DUMP"))
    testing::WritePng(std::string(dir) + "/style_pattern.png", {s.dev.Width(), s.dev.Height(), s.dev.Pixels()});
}

// In box units the grid's origin and the tile's size are percentages of
// the box scaled about the coordinates' origin: an origin of (0, 5) on the
// box 0..100 puts the tiles at 5, 25, 45, ..., their middle lines at 15,
// 35, 55, ...
TEST(CiStyleFillPicture, PatternTilesInBoxUnitsScaleTheirOriginAboutTheOrigin) {
  TciCADStylePattern p;
  auto* line = new TciDXFLine;  // across the tile's middle
  line->Point = {0, 10, 0};
  line->Point1 = {20, 10, 0};
  auto* near = new TciDXFLine;  // with `far`, the container box 0..20
  near->Point = {0, 0, 0};
  near->Point1 = {0, 0, 0};
  auto* far = new TciDXFLine;
  far->Point = {20, 20, 0};
  far->Point1 = {20, 20, 0};
  p.AddEntity(near);
  p.AddEntity(line);
  p.AddEntity(far);
  p.SetUnits(sfObjectBoundingBox);
  p.SetPoint1({0, 5, 0});
  p.SetSize({20, 20, 0});
  TciDXFConverter scratch;
  p.Loaded(&scratch);
  FillScene s(&p);
  auto inkNear = [&](double x, double y) {
    const TciDevPoint d = s.pic.View.ToDevice({x, y, 0});
    for (int dy = -1; dy <= 1; ++dy)
      if (s.dev.GetPixel(int(std::lround(d.X)), int(std::lround(d.Y)) + dy) != kWhite) return true;
    return false;
  };
  for (double y : {15.0, 35.0, 55.0, 75.0, 95.0}) EXPECT_TRUE(inkNear(50, y)) << y;
  for (double y : {5.0, 25.0, 45.0, 65.0, 85.0}) EXPECT_FALSE(inkNear(50, y)) << y;
}

// A tile 20 x 20 with a diagonal line and a circle; the grid's origin off
// the area's edges.
TciCADStylePattern* MakeTilePattern() {
  auto* p = new TciCADStylePattern;
  auto* line = new TciDXFLine;
  line->Point = {0, 0, 0};
  line->Point1 = {20, 20, 0};
  auto* circle = new TciDXFCircle;
  circle->Point = {10, 10, 0};
  circle->SetRadius(6);
  auto* corner = new TciDXFLine;  // the container box 0..20
  corner->Point = {20, 0, 0};
  corner->Point1 = {20, 0, 0};
  p->AddEntity(line);
  p->AddEntity(circle);
  p->AddEntity(corner);
  p->SetPoint1({3, 7, 0});
  p->SetSize({20, 20, 0});
  return p;
}

// The fill painted from its bitmap of tiles shows what the tiles drawn one
// by one show: every ink pixel of one lies within a pixel of ink of the
// other, and the amounts of ink agree.
TEST(CiStyleFillPicture, TheBitmapBufferPaintsWhatTheTilesPaint) {
  TciDXFConverter scratch;
  std::unique_ptr<TciCADStylePattern> p(MakeTilePattern());
  p->Loaded(&scratch);
  auto paint = [&](bool buffer) {
    auto s = std::make_unique<FillScene>(nullptr, true);
    s->fill->SetStyleFill(p.get());
    s->fill->SetUseBuffer(buffer);
    s->fill->Loaded(&s->conv);
    s->pic.DrawFitted(s->dev);
    EXPECT_EQ(s->fill->GetBuffer() != nullptr, buffer);
    return s;
  };
  const auto direct = paint(false), buffered = paint(true);
  if (const char* dir = std::getenv("QZ_PICTURE_DUMP")) {
    testing::WritePng(std::string(dir) + "/style_tiles_direct.png",
                      {direct->dev.Width(), direct->dev.Height(), direct->dev.Pixels()});
    testing::WritePng(std::string(dir) + "/style_tiles_buffer.png",
                      {buffered->dev.Width(), buffered->dev.Height(), buffered->dev.Pixels()});
  }
  auto inkCount = [](const TciRasterDevice& d) {
    int n = 0;
    for (uint32_t v : d.Pixels()) n += v != kWhite;
    return n;
  };
  auto covered = [](const TciRasterDevice& from, const TciRasterDevice& in) {
    int lost = 0;
    for (int y = 0; y < from.Height(); ++y)
      for (int x = 0; x < from.Width(); ++x) {
        if (from.GetPixel(x, y) == kWhite) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = in.GetPixel(x + dx, y + dy) != kWhite;
        lost += !near;
      }
    return lost;
  };
  const int a = inkCount(direct->dev), b = inkCount(buffered->dev);
  ASSERT_GT(a, 2000);
  EXPECT_NEAR(b, a, a * 0.1);
  EXPECT_LE(covered(direct->dev, buffered->dev), a / 200);
  EXPECT_LE(covered(buffered->dev, direct->dev), b / 200);
  // Neither paints the hole or beyond the area.
  for (const FillScene* s : {direct.get(), buffered.get()}) {
    EXPECT_EQ(s->At(50, 50), kWhite);
    EXPECT_EQ(s->At(-5, 50), kWhite);
  }
}

TEST(CiStyleFills, TheBufferIsKeptForItsSizeAndRefusedWhenTooLarge) {
  // The pattern outlives the drawing whose fill refers to it.
  std::unique_ptr<TciCADStylePattern> p(MakeTilePattern());
  TciDXFConverter conv;
  p->Loaded(&conv);
  auto* fill = new TciCADFill;
  auto* outline = fill->AddBoundaryList(1)->Add(std::make_unique<Tci2DPolyline>());
  for (const TF2DPoint& q : {TF2DPoint{0, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 50}, TF2DPoint{0, 50}})
    outline->AddVertex(q);
  fill->SetStyleFill(p.get());
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(fill);
  fill->Loaded(&conv);
  // Two pixels a unit, Y downwards from 120.
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = 2, m.M[1][1] = -2, m.M[3][0] = 10, m.M[3][1] = 120;
  ASSERT_TRUE(fill->CreateBMPFill(m));
  const TciRasterDevice* buf = fill->GetBuffer();
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(buf->Width(), 200);
  EXPECT_EQ(buf->Height(), 100);
  EXPECT_EQ(fill->GetBufferLeft(), 10);
  EXPECT_EQ(fill->GetBufferTop(), 20);
  // The circle of the tile whose corner is the grid's origin (3, 7): empty
  // inside off the diagonal, its rim (19, 17) inked.
  auto at = [&](double x, double y) {
    return buf->GetPixel(int(std::floor(2 * x + 10)) - 10, int(std::floor(-2 * y + 120)) - 20);
  };
  EXPECT_EQ(at(13.25, 19.75), kWhite);
  bool rim = false;
  for (double dx = -0.5; dx <= 0.5; dx += 0.5) rim = rim || at(19 + dx, 17.1) != kWhite;
  EXPECT_TRUE(rim);
  const std::vector<uint32_t> first = buf->Pixels();
  // The same size again: the buffer as it was, not drawn again (the
  // pattern changed in between does not show).
  static_cast<TciDXFCircle*>(p->GetEntity(1))->SetRadius(2);
  p->Loaded(&conv);
  m.M[3][0] = 30;  // moved by whole pixels
  ASSERT_TRUE(fill->CreateBMPFill(m));
  EXPECT_EQ(fill->GetBuffer(), buf);
  EXPECT_EQ(fill->GetBuffer()->Pixels(), first);
  EXPECT_EQ(fill->GetBufferLeft(), 30);
  // An area 5000 pixels wide: no buffer; nor under a turned view.
  m.M[0][0] = 50;
  EXPECT_FALSE(fill->CreateBMPFill(m));
  EXPECT_EQ(fill->GetBuffer(), nullptr);
  m.M[0][0] = 2, m.M[0][1] = 0.5;
  EXPECT_FALSE(fill->CreateBMPFill(m));
  // A tile of one pixel square and beyond the limit.
  std::unique_ptr<TciRasterDevice> tile = fill->CreateBMPPattern(5000, 1);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->Width(), 4096);
  EXPECT_EQ(tile->Height(), 1);
  TciCADFill bare;
  EXPECT_EQ(bare.GetBush(10, 10), nullptr);
  EXPECT_FALSE(bare.CreateBMPFill(cnstIdentityMat));
}

}  // namespace
}  // namespace cadlib
