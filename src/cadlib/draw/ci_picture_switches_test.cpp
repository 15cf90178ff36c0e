// The picture's switches and what they change on the device: stretching
// into the rectangle, transparency and the background, a window of the
// drawing drawn into part of a device, the change notification, the
// drawing box of an empty layout; entities that fail while drawn are
// listed, entities with nothing to draw passed over. Drawings are DXF
// text made here; expectations come from their own geometry (ink on the
// device, read-back values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"
#include "platform/vector_picture.h"

namespace cadlib {
namespace switchtest {

using citest::kWhite;

std::string Line(double x1, double y1, double x2, double y2) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x1, y1, x2, y2);
  return buf;
}

std::string Drawing(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The square (0, 0) - (10, 10) as four lines.
std::string Square(double x = 0, double y = 0, double s = 10) {
  return Line(x, y, x + s, y) + Line(x + s, y, x + s, y + s) + Line(x + s, y + s, x, y + s) + Line(x, y + s, x, y);
}

// The box (left, top, right, bottom; inclusive) of the pixels that are
// not `background`; left > right without any.
struct InkBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};
InkBox InkBoxOf(const TciRasterDevice& d, uint32_t background = kWhite) {
  InkBox b;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x)
      if (d.GetPixel(x, y) != background) {
        b.Left = std::min(b.Left, x), b.Right = std::max(b.Right, x);
        b.Top = std::min(b.Top, y), b.Bottom = std::max(b.Bottom, y);
      }
  return b;
}

// Stretching fills the rectangle, each axis by itself; off (the start
// here), the square keeps its aspect, centred. The same for a fit into
// part of a device (`DrawRectInt`). Setting the switch notifies once per
// change.
TEST(CiPictureSwitches, StretchFillsTheRectangleEachAxisByItself) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(Square()));
  TciCADPicture pic(image);
  pic.SetIsWithoutBorder(true);
  EXPECT_FALSE(pic.GetStretch());
  int changes = 0;
  pic.SetOnChange([&](TciCADPicture& p) {
    EXPECT_EQ(&p, &pic);
    ++changes;
  });
  struct Case {
    bool stretch;
    InkBox whole, part;  // fitted to the device; into (20, 10) - (120, 40)
  };
  const Case cases[] = {
      {false, {50, 0, 149, 99}, {55, 10, 84, 39}},
      {true, {0, 0, 199, 99}, {20, 10, 119, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stretch);
    pic.SetStretch(c.stretch);
    TciRasterDevice d(200, 100);
    pic.DrawFitted(d);
    const InkBox b = InkBoxOf(d);
    EXPECT_NEAR(b.Left, c.whole.Left, 1);
    EXPECT_NEAR(b.Right, c.whole.Right, 1);
    EXPECT_NEAR(b.Top, c.whole.Top, 1);
    EXPECT_NEAR(b.Bottom, c.whole.Bottom, 1);
    TciRasterDevice part(200, 100);
    pic.DrawRectInt(part, TRect{20, 10, 120, 40});
    const InkBox q = InkBoxOf(part);
    EXPECT_NEAR(q.Left, c.part.Left, 1);
    EXPECT_NEAR(q.Right, c.part.Right, 1);
    EXPECT_NEAR(q.Top, c.part.Top, 1);
    EXPECT_NEAR(q.Bottom, c.part.Bottom, 1);
  }
  EXPECT_EQ(changes, 1);
  pic.SetStretch(true);
  EXPECT_EQ(changes, 1) << "the value held: no notification";
}

// A transparent picture, or one without its background, draws over what
// the device shows; by default the device is filled with the background
// first.
TEST(CiPictureSwitches, TransparencyAndTheBackgroundLeaveTheDeviceAsItWas) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(Line(0, 0, 10, 10)));
  TciCADPicture pic(image);
  const uint32_t red = 0xFFFF0000;
  struct Case {
    bool transparent, background, redKept;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true},
                        Case{true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.transparent) + " " + std::to_string(c.background));
    pic.Transparent = c.transparent;
    pic.SetIsShowBackground(c.background);
    TciRasterDevice d(100, 100);
    d.Fill(red);
    pic.DrawFitted(d);
    int reds = 0, ink = 0;
    for (uint32_t p : d.Pixels()) reds += p == red, ink += p != red && p != kWhite;
    EXPECT_EQ(reds > 9000, c.redKept);
    EXPECT_EQ(reds == 0, !c.redKept);
    EXPECT_GT(ink, 50) << "the line is drawn either way";
  }
}

// The export at a round scale draws the picture alone, as a transparent
// one: no background; the plain export keeps it. The switch is the
// caller's again afterwards.
TEST(CiPictureSwitches, TheRoundScaleExportIsTransparent) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(Line(0, 0, 10, 10)));
  TciCADPicture pic(image);
  pic.SetBackgroundColor(0x0000FF);  // red (Windows colour)
  auto backgrounds = [](const platform::VectorPicture& v) {
    return std::count_if(v.Items.begin(), v.Items.end(), [](const platform::VectorItem& i) {
      return i.What == platform::VectorItem::kFill && i.Color == 0xFFFF0000u;
    });
  };
  auto plain = pic.DrawToVector(100, 100);
  ASSERT_TRUE(plain);
  EXPECT_EQ(backgrounds(*plain), 1);
  double x = 0, y = 0, u = 0;
  auto round = pic.ExportToMetafile(x, y, u);
  ASSERT_TRUE(round);
  EXPECT_EQ(backgrounds(*round), 0);
  EXPECT_GT(round->Items.size(), 0u) << "the line";
  EXPECT_FALSE(pic.Transparent);
}

// A window of the drawing (its corners in any order) fills the rectangle;
// what lies outside it is not drawn, and the picture's own window and
// drawing box are as they were afterwards.
TEST(CiPictureSwitches, DrawRectShowsTheWindowInTheRectangle) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(Line(0, 0, 10, 10) + Line(100, 100, 110, 100)));
  TciCADPicture pic(image);
  const TFRect before = pic.Extents();
  for (const TFRect& window : {TFRect{0, 10, 0, 10, 0, 0}, TFRect{10, 0, 0, 0, 10, 0}}) {
    TciRasterDevice d(200, 200);
    d.Fill(kWhite);
    pic.DrawRect(d, window, TRect{50, 50, 150, 150});
    // The diagonal runs from the rectangle's bottom-left to its top-right.
    const InkBox b = InkBoxOf(d);
    EXPECT_NEAR(b.Left, 50, 1);
    EXPECT_NEAR(b.Right, 149, 1);
    EXPECT_NEAR(b.Top, 50, 1);
    EXPECT_NEAR(b.Bottom, 149, 1);
    auto inkNear = [&](int cx, int cy) {
      int n = 0;
      for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) n += d.GetPixel(x, y) != kWhite;
      return n;
    };
    EXPECT_GT(inkNear(53, 146), 0);
    EXPECT_GT(inkNear(146, 53), 0);
    EXPECT_EQ(inkNear(146, 146), 0);
    EXPECT_FALSE(pic.GetRealClip().has_value());
    EXPECT_TRUE(IsBadRect(pic.DrawingBox()));
    EXPECT_DOUBLE_EQ(pic.Extents().Right, before.Right);
  }
}

// A drawing box on a picture whose layout holds nothing is what the
// picture shows (with its border), not the unit square; every change of
// the extents and of the drawing box notifies. The setters notify only
// for a value other than the one held.
TEST(CiPictureSwitches, ADrawingBoxOfAnEmptyLayoutIsShownAndNotified) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(""));
  TciCADPicture pic(image);
  ASSERT_NE(pic.CurrentLayout(), nullptr);
  ASSERT_TRUE(IsBadRect(pic.LayoutBox()));
  int changes = 0;
  pic.SetOnChange([&](TciCADPicture&) { ++changes; });
  pic.SetIsWithoutBorder(true);
  EXPECT_GE(changes, 1);
  changes = 0;
  pic.SetDrawingBox(TFRect{0, 20, 0, 40, 0, 0});
  EXPECT_GE(changes, 1);
  EXPECT_DOUBLE_EQ(pic.Extents().Left, 0);
  EXPECT_DOUBLE_EQ(pic.Extents().Right, 40);
  EXPECT_DOUBLE_EQ(pic.Extents().Top, 20);
  EXPECT_DOUBLE_EQ(pic.Extents().Bottom, 0);
  EXPECT_EQ(pic.GetWidth(), 40);
  EXPECT_EQ(pic.GetHeight(), 20);
  // Back to the whole (empty) layout: the unit square.
  changes = 0;
  pic.ResetDrawingBox();
  EXPECT_GE(changes, 1);
  EXPECT_DOUBLE_EQ(pic.Extents().Right - pic.Extents().Left, 1);

  // Each notifying setter: once for a new value, never for the same.
  struct Setter {
    const char* name;
    std::function<void()> set;
  };
  const Setter setters[] = {
      {"background", [&] { pic.SetBackgroundColor(0x000000); }},
      {"default colour", [&] { pic.SetDefaultColor(0x00FF00); }},
      {"draw mode", [&] { pic.SetDrawMode(dmGray); }},
      {"line weights", [&] { pic.SetShowLineWeight(false); }},
      {"images", [&] { pic.SetShowImages(false); }},
      {"plot window", [&] { pic.SetPlotWindowAreaColor(0x123456); }},
      {"stretch", [&] { pic.SetStretch(true); }},
      {"device ellipses", [&] { pic.SetUseWinEllipse(true); }},
  };
  for (const Setter& s : setters) {
    changes = 0;
    s.set();
    EXPECT_EQ(changes, 1) << s.name;
    s.set();
    EXPECT_EQ(changes, 1) << s.name << " again";
  }
  EXPECT_TRUE(pic.GetUseWinEllipse());
  EXPECT_EQ(pic.DrawMode, dmGray);
  // The version text: stored when asked, emptied otherwise.
  pic.InitializeVersionData(true, "8.44");
  EXPECT_EQ(pic.VersionText(), "8.44");
  pic.InitializeVersionData(false, "8.44");
  EXPECT_EQ(pic.VersionText(), "");
}

// An outline whose drawing fails partway.
class TciFailingOutline : public TciCADBasePolyline {
 public:
  bool GetClosed() const override { throw std::runtime_error("outline broken"); }
};

// An entity that fails while it is drawn is listed with its error; the
// others are drawn. Entities with nothing to draw (a polyline without
// points) are passed over, but a flat hatch whose points came without a
// box, and an area made after loading (loops, no box yet), are drawn.
TEST(CiPictureSwitches, FailingEntitiesAreListedAndEmptyOnesPassedOver) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(Line(0, 0, 100, 0) + Line(0, 100, 100, 100)));
  TciDXFBlock* model = image.CurrentLayout()->GetPaperSpaceBlock();
  auto* failing = new TciFailingOutline;
  failing->PolyPoints = {{0, 50, 0}, {100, 50, 0}};
  model->AddEntity(failing);
  auto* empty = new TciDXFPolyline;
  model->AddEntity(empty);
  ASSERT_TRUE(IsBadRect(empty->GetBox()));
  // A flat hatch of a polygon that was never measured: points, no box.
  TciCADPolyPolygon square;
  TF2DPointList* loop = square.AddPolygon();
  for (const TF2DPoint& p : {TF2DPoint{40, 20}, TF2DPoint{60, 20}, TF2DPoint{60, 40}, TF2DPoint{40, 40}}) loop->Add(p);
  auto* flat = new TciFlatHatch;
  flat->Add(&square);
  ASSERT_TRUE(IsBadRect(flat->GetBox()));
  ASSERT_GT(flat->PCount(), 0);
  model->AddEntity(flat);
  // An area made after loading: its loop, no box yet.
  auto* area = new TciCADPolyPolygon;
  TF2DPointList* areaLoop = area->AddPolygon();
  for (const TF2DPoint& p : {TF2DPoint{70, 60}, TF2DPoint{90, 60}, TF2DPoint{90, 80}, TF2DPoint{70, 80}})
    areaLoop->Add(p);
  ASSERT_TRUE(IsBadRect(area->GetBox()));
  model->AddEntity(area);

  TciCADPicture pic(image);
  std::vector<TciDXFEntity*> passed;
  pic.OnEntity = [&](TciDXFEntity* e, const TciCADIterate&) { passed.push_back(e); };
  TciRasterDevice d(200, 200);
  pic.DrawFitted(d);
  ASSERT_EQ(pic.DrawFailures().size(), 1u);
  EXPECT_EQ(pic.DrawFailures()[0].Entity, failing);
  EXPECT_EQ(pic.DrawFailures()[0].Message, "outline broken");
  EXPECT_EQ(std::count(passed.begin(), passed.end(), failing), 0);
  EXPECT_EQ(std::count(passed.begin(), passed.end(), empty), 0) << "nothing to draw: passed over";
  EXPECT_EQ(std::count(passed.begin(), passed.end(), flat), 1);
  EXPECT_EQ(std::count(passed.begin(), passed.end(), area), 1);
  EXPECT_EQ(pic.EntitiesDrawn(), 4);
  // Ink: both lines and the hatch's middle.
  auto at = [&](double x, double y) {
    const TciDevPoint q = pic.View.ToDevice({x, y, 0});
    return d.GetPixel(int(std::lround(q.X)), int(std::lround(q.Y)));
  };
  EXPECT_NE(at(50, 0), kWhite);
  EXPECT_NE(at(50, 100), kWhite);
  EXPECT_NE(at(50, 30), kWhite);
  EXPECT_NE(at(80, 70), kWhite);
  // The list is the last drawing's.
  model->RemoveEntity(failing);
  delete failing;
  pic.DrawFitted(d);
  EXPECT_TRUE(pic.DrawFailures().empty());
}

}  // namespace switchtest
}  // namespace cadlib
