// The layout iterator over every layout under the picture's view, the
// view rotation of the picture, and turning raster images upright.
#include "cadlib/draw/ci_iterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {
namespace {

using citest::kWhite;

// Model: a line from (1, 2) to (11, 2) and an image; paper: one line.
struct Drawing {
  TciDXFConverter conv;
  TciDXFLine* line = nullptr;
  TciDXFLine* paperLine = nullptr;
  TciDXFImageEnt* image = nullptr;
  Drawing() {
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    TciDXFLayout* layout = conv.LayoutsCount() > 1 ? conv.GetLayout(1) : conv.AddLayout("Layout1");
    line = Line(model, {1, 2, 0}, {11, 2, 0});
    paperLine = Line(layout->GetPaperSpaceBlock(), {0, 0, 0}, {5, 0, 0});
    image = new TciDXFImageEnt;
    image->Point = {0, 0, 0};
    image->Size = {4, 2, 0};
    model->AddEntity(image);
  }
  TciDXFLine* Line(TciDXFBlock* owner, TFPoint a, TFPoint b) {
    auto* l = new TciDXFLine;
    l->Point = a;
    l->Point1 = b;
    owner->AddEntity(l);
    l->Loaded(&conv);
    return l;
  }
};

// Records what it is handed and where the iterator puts each line's start.
class Recorder : public TciIteratorProc {
 public:
  int BeginProc(TciDXFEntity* e) override {
    seen.push_back(e);
    if (auto* l = dynamic_cast<TciDXFLine*>(e)) starts.push_back(GetPoint(l->Point));
    if (throwAt == int(seen.size())) throw std::runtime_error("stop");
    return 1;
  }
  std::vector<TciDXFEntity*> seen;
  std::vector<TFPoint> starts;
  int throwAt = -1;
};

TEST(CiIterator, EveryLayoutUnderTheViewWithYMirrored) {
  Drawing d;
  TciCADPicture pic(&d.conv);
  Recorder rec;
  TciIteratorBase it(&rec);
  EXPECT_EQ(rec.Owner(), &it);
  EXPECT_EQ(rec.GetConverter(), nullptr);  // outside a walk
  ASSERT_TRUE(it.Iterate(&pic));
  ASSERT_EQ(rec.seen.size(), 3u);
  EXPECT_EQ(rec.seen[0], d.line);
  EXPECT_EQ(rec.seen[2], d.paperLine);
  EXPECT_NEAR(rec.starts[0].X, 1, 1e-12);
  EXPECT_NEAR(rec.starts[0].Y, -2, 1e-12);
  // Under a quarter turn of the view (Z, 90): (1, 2) -> (-2, 1), mirrored.
  pic.Rotate(axisZ, 90);
  rec.seen.clear();
  rec.starts.clear();
  ASSERT_TRUE(it.Iterate(&pic));
  EXPECT_NEAR(rec.starts[0].X, -2, 1e-12);
  EXPECT_NEAR(rec.starts[0].Y, -1, 1e-12);
}

TEST(CiIterator, NothingWithoutPictureOrProcedureAndTheRecordComesBack) {
  Drawing d;
  TciCADPicture pic(&d.conv);
  TciIteratorBase none(nullptr);
  EXPECT_FALSE(none.Iterate(&pic));
  Recorder rec;
  TciIteratorBase it(&rec);
  EXPECT_FALSE(it.Iterate(nullptr));
  EXPECT_TRUE(rec.seen.empty());
  // A procedure that raises: the converter's own record is back.
  TciCADIterate own;
  d.conv.Params = &own;
  rec.throwAt = 2;
  EXPECT_THROW(it.Iterate(&pic), std::runtime_error);
  EXPECT_EQ(d.conv.Params, &own);
  EXPECT_EQ(it.Converter(), nullptr);
  d.conv.Params = nullptr;
}

TEST(CiIterator, ImagesShownTurnedByAQuarterAreTurnedBack) {
  struct Case {
    TFPoint u, v;
    bool turned;
  };
  // Through the mirrored view: U along -Y shows at 90 degrees (turned by
  // 270 in the data); U along a diagonal at 45 is left alone; an upright
  // image is already drawn as it is.
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      {{0, -1, 0}, {1, 0, 0}, true},
      {{r, r, 0}, {-r, r, 0}, false},
      {{1, 0, 0}, {0, 1, 0}, false},
      // Off the quarter by 5e-8 degrees: within the relative tolerance at
      // 90 degrees (9e-8), so turned like the exact one.
      {{std::sin(5e-8 * M_PI / 180), -std::cos(5e-8 * M_PI / 180), 0}, {1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Drawing d;
    d.image->UVector = c.u;
    d.image->VVector = c.v;
    TciCADPicture pic(&d.conv);
    pic.RotateImageEnt();
    const TFPoint want = c.turned ? RotateFPoint(c.u, 270) : c.u;
    EXPECT_NEAR(d.image->UVector.X, want.X, 1e-9);
    EXPECT_NEAR(d.image->UVector.Y, want.Y, 1e-9);
  }
}

// The picture measures the active viewport by its own height: a view it
// does not fit is forgotten.
TEST(CiPictureView, AnActiveViewportThePictureDoesNotFitIsForgotten) {
  Drawing d;
  TciCADPicture pic(&d.conv);
  const double h = pic.AbsHeight();
  ASSERT_GT(h, 0);
  TciDXFVport* active = d.conv.GetActiveVPort();
  ASSERT_NE(active, nullptr);
  active->ViewHeight = 10 * h;
  d.conv.SetActiveVPort(active);
  EXPECT_FALSE(pic.CheckActiveVPort());
  active->ViewHeight = 1e11 * h;
  d.conv.SetActiveVPort(active);
  EXPECT_TRUE(pic.CheckActiveVPort());
  EXPECT_FALSE(pic.CheckActiveVPort()) << "nothing left to forget";
}

// Each drawing hands the turn made since the last one on to the layout.
TEST(CiPictureRotation, ADrawingAddsItsTurnToTheLayout) {
  Drawing d;
  TciCADPicture pic(&d.conv);
  TciDXFLayout* layout = pic.CurrentLayout();
  ASSERT_NE(layout, nullptr);
  TciRasterDevice device(40, 40);
  pic.Rotate(axisZ, 30);
  pic.Rotate(axisZ, 15);
  pic.Draw(device);
  EXPECT_DOUBLE_EQ(layout->RotationAngle, 45);
  EXPECT_EQ(pic.RotationAngle, 0);
  pic.Draw(device);
  EXPECT_DOUBLE_EQ(layout->RotationAngle, 45);
  pic.Rotate(axisZ, -90);
  pic.Draw(device);
  EXPECT_DOUBLE_EQ(layout->RotationAngle, -45);
}

// The top view and the drawing's own view undo the turn the layout keeps:
// after the next drawing the layout's angle is 0 again.
TEST(CiPictureRotation, TopAndDefaultViewsTakeTheStoredTurnBack) {
  for (TciDXFViewDirection view : {vdTop, vdDefault}) {
    Drawing d;
    TciCADPicture pic(&d.conv);
    TciDXFLayout* layout = pic.CurrentLayout();
    ASSERT_NE(layout, nullptr);
    TciRasterDevice device(40, 40);
    pic.Rotate(axisZ, 30);
    pic.Draw(device);
    ASSERT_DOUBLE_EQ(layout->RotationAngle, 30);
    pic.RotToView(view);
    EXPECT_DOUBLE_EQ(pic.RotationAngle, -30) << int(view);
    pic.Draw(device);
    EXPECT_DOUBLE_EQ(layout->RotationAngle, 0) << int(view);
    EXPECT_FALSE(pic.GetIsDrawingRotated()) << int(view);
  }
}

TEST(CiPictureRotation, TurnsAndStandardViews) {
  Drawing d;
  TciCADPicture pic(&d.conv);
  pic.Rotate(axisZ, 450);
  EXPECT_DOUBLE_EQ(pic.RotationAngle, 90);
  EXPECT_FALSE(pic.IsRotated);
  EXPECT_TRUE(pic.GetIsDrawingRotated());
  pic.Rotate(axisZ, 30);
  EXPECT_TRUE(pic.IsRotated);
  pic.RotToView(vdTop);
  EXPECT_FALSE(pic.GetIsDrawingRotated());
  EXPECT_DOUBLE_EQ(pic.RotationAngle, 0);
  EXPECT_TRUE(pic.IsRotated);  // only the drawing's own view clears it
  pic.RotDefault();
  EXPECT_FALSE(pic.IsRotated);
  // A full turn about X leaves the view as it was.
  pic.Rotate(axisX, 360);
  EXPECT_FALSE(pic.IsRotated);
  EXPECT_FALSE(pic.GetIsDrawingRotated());
}

// The picture draws through the rotation: the horizontal model line of a
// drawing stands upright after a quarter turn, and the extents follow.
TEST(CiPictureRotation, TheDrawingIsDrawnTurned) {
  TciDXFConverter conv;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {100, 0, 0};
  model->AddEntity(l);
  l->Loaded(&conv);
  TciCADPicture pic(&conv);
  auto inkBox = [&](int& w, int& h) {
    TciRasterDevice dev(200, 200);
    pic.DrawFitted(dev);
    int l0 = 1 << 30, r0 = -1, t0 = 1 << 30, b0 = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (dev.GetPixel(x, y) != kWhite) l0 = std::min(l0, x), r0 = std::max(r0, x), t0 = std::min(t0, y), b0 = std::max(b0, y);
    w = r0 - l0, h = b0 - t0;
  };
  int w, h;
  inkBox(w, h);
  EXPECT_GT(w, 100);
  EXPECT_EQ(h, 0);
  pic.Rotate(axisZ, 90);
  EXPECT_NEAR(pic.LayoutBox().Right - pic.LayoutBox().Left, 0, 1e-9);
  EXPECT_NEAR(pic.LayoutBox().Top - pic.LayoutBox().Bottom, 100, 1e-9);
  inkBox(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_GT(h, 100);
}

}  // namespace
}  // namespace cadlib
