// Ellipses and curves under a pixel each way are drawn as one dot instead
// of being stepped. Each case is rasterised both ways on the raster canvas
// (stepped in full, and with the dots) at many sub-pixel sizes, turns and
// positions and the pixels compared: the dot is a pixel the full drawing
// sets whenever it sets any, the full drawing never reaches further than
// the pixels next to the dot, a shape whose steps all fall in one pixel
// sets nothing either way, and shapes the dots do not apply to (wide or
// walked pens, boxes across or beside the view's edge, a pixel or more)
// come out the same pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/view_transform.h"

namespace qz {
namespace {

constexpr int kWidth = 40, kHeight = 30;

struct Pen {
  int lineType, width;
  bool dotsApply;
};
constexpr Pen kPens[] = {{0, 1, true}, {1, 1, true}, {2, 1, true}, {3, 1, true},
                         {0, 2, false}, {5, 1, false}};

using PixelSet = std::set<std::pair<int, int>>;

struct Drawn {
  PixelSet pixels;
  bool shown = false;
};

class SmallShapeDotsTest : public ::testing::Test {
 protected:
  SmallShapeDotsTest() : image(kWidth, kHeight), renderer(window, image.GetCanvas()) {
    SetClientArea(window, kWidth, kHeight, false);
    window.Scale = 0.28;  // about one pixel per millimetre, origin at the centre
    window.ViewOffset = {0, 0};
    MainScreenSwitches() = ScreenSwitches{};
  }
  ~SmallShapeDotsTest() override { SetSmallShapesAsDots(true); }

  template <class Draw>
  Drawn Rasterise(bool dots, int lineType, int width, Draw draw) {
    SetSmallShapesAsDots(dots);
    image.Fill(platform::clWhite);
    SetDrawPen(window, 1, lineType, width);
    Drawn d;
    d.shown = draw();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (image.GetPixel(x, y) != platform::clWhite) d.pixels.insert({x, y});
    return d;
  }

  // Compares one shape drawn both ways; counts how the dot came out.
  template <class Draw>
  void Compare(const char* what, int lineType, int width, bool dotsApply, Draw draw) {
    const Drawn full = Rasterise(false, lineType, width, draw);
    const Drawn dot = Rasterise(true, lineType, width, draw);
    SCOPED_TRACE(what);
    EXPECT_EQ(full.shown, dot.shown);
    ++cases;
    if (full.pixels == dot.pixels) {
      ++exact;
      return;
    }
    ASSERT_TRUE(dotsApply) << "a shape the dots do not apply to came out otherwise";
    // What differs lies in one block of 2 x 2 pixels, the dot's and the
    // pixels next to it that the steps may reach; the dot adds at most itself.
    PixelSet added, differ;
    for (const auto& p : dot.pixels)
      if (!full.pixels.count(p)) added.insert(p), differ.insert(p);
    for (const auto& p : full.pixels)
      if (!dot.pixels.count(p)) differ.insert(p);
    EXPECT_LE(added.size(), 1u);
    int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
    for (const auto& [x, y] : differ)
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    EXPECT_LE(x1 - x0, 1);
    EXPECT_LE(y1 - y0, 1);
    if (added.empty())
      ++fewer;  // the dot is one of the pixels the steps set
    else
      ++dot_only;  // the steps stayed in one pixel though the box did not
  }

  // For a shape that draws nothing but its steps: the dot alone, and a
  // pixel of the full drawing whenever that sets any.
  void CompareBare(const char* what, const Pen& pen, const std::function<bool()>& draw) {
    const int before = dot_only;
    Compare(what, pen.lineType, pen.width, pen.dotsApply, draw);
    if (!pen.dotsApply) return;
    const Drawn dot = Rasterise(true, pen.lineType, pen.width, draw);
    EXPECT_LE(dot.pixels.size(), 1u) << what;
    if (dot_only > before) {
      const Drawn full = Rasterise(false, pen.lineType, pen.width, draw);
      EXPECT_TRUE(full.pixels.empty()) << what << ": the dot added a pixel beside a stepped drawing";
    }
  }

  TMDIChild window;
  platform::Bitmap image;
  ScreenRenderer renderer;
  int cases = 0, exact = 0, dot_only = 0, fewer = 0;
};

// A small deterministic sequence in [0, 1).
struct Sequence {
  std::uint32_t state = 12345;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  }
};

TEST_F(SmallShapeDotsTest, EllipsesUnderAPixelDrawTheDotTheirStepsWouldStartOn) {
  Sequence r;
  const double mm = 1 / (window.Scale * kPixelsPerMm);  // drawing millimetres a pixel
  for (const Pen& pen : kPens)
    for (int i = 0; i < 400; ++i) {
      // Centres anywhere in a pixel near the middle, full ellipses and arcs.
      const double cx = (r.Next() * 6 - 3) * mm, cy = (r.Next() * 6 - 3) * mm;
      const double major = (0.02 + 0.96 * r.Next()) * mm, minor = major * (0.1 + 0.9 * r.Next());
      const double rot = r.Next() * kTwoPi;
      const double s = i % 2 ? 0 : r.Next() * kTwoPi;
      const double e = i % 2 ? kTwoPi : s + 0.1 + r.Next() * 5;
      CompareBare("sub-pixel ellipse", pen,
                  [&] { return DrawEllipse(window, cx, cy, rot, major, minor, s, e); });
    }
  // Shapes the dots leave alone: a pixel or more, across the view's edge,
  // beside the view.
  const double half_w = kWidth / 2.0;  // pixels from the centre to a side
  struct Other {
    const char* what;
    double cx, cy, major, minor;
  };
  const Other others[] = {
      {"three pixels", 0.3, 0.2, 3, 2},
      {"one and a half pixels", -1.7, 2.4, 1.5, 1.2},
      {"across the right edge", half_w - 0.2, 0, 0.8, 0.6},
      {"beside the left edge", -half_w - 5, 0, 0.8, 0.6},
      {"large, across the top", 0, -kHeight / 2.0, 30, 10},
  };
  for (const Other& o : others)
    for (const Pen& pen : kPens)
      Compare(o.what, pen.lineType, pen.width, false, [&] {
        return DrawEllipse(window, o.cx * mm, -o.cy * mm, 0.4, o.major * mm, o.minor * mm, 0, kTwoPi);
      });
  // The dots were drawn: some sub-pixel ellipses set several pixels stepped.
  EXPECT_GT(fewer, 0);
  RecordProperty("cases", cases);
  RecordProperty("exact", exact);
  RecordProperty("dot_where_steps_set_none", dot_only);
  RecordProperty("dot_one_of_several", fewer);
}

TEST_F(SmallShapeDotsTest, CurvesUnderAPixelDrawTheirMarksAndTheDot) {
  Sequence r;
  const double mm = 1 / (window.Scale * kPixelsPerMm);
  window.CurveBlocks.resize(1);
  for (const Pen& pen : kPens)
    for (int i = 0; i < 300; ++i) {
      // Two to five points in a cluster under a pixel, somewhere near the middle.
      const int count = 2 + i % 4;
      const double x = (r.Next() * 6 - 3) * mm, y = (r.Next() * 6 - 3) * mm;
      const double spread = (0.05 + 0.6 * r.Next()) * mm;
      for (int k = 0; k < count; ++k)
        window.CurveBlocks[0].p[k] = {x + spread * r.Next(), y + spread * r.Next()};
      const bool closed = i % 3 == 0;
      Compare("sub-pixel curve", pen.lineType, pen.width, pen.dotsApply,
              [&] { return DrawCurveElement(window, 0, count, closed); });
    }
  // Curves of several pixels and beside the view are stepped as before.
  for (const Pen& pen : kPens)
    for (double spread : {4.0, 12.0}) {
      for (int k = 0; k < 4; ++k)
        window.CurveBlocks[0].p[k] = {(k * spread - 10) * mm, ((k % 2) * spread - 3) * mm};
      Compare("several pixels", pen.lineType, pen.width, false,
              [&] { return DrawCurveElement(window, 0, 4, false); });
      for (int k = 0; k < 4; ++k)
        window.CurveBlocks[0].p[k] = {(k * spread + kWidth) * mm, ((k % 2) * spread) * mm};
      Compare("beside the view", pen.lineType, pen.width, false,
              [&] { return DrawCurveElement(window, 0, 4, true); });
    }
  EXPECT_GT(fewer + dot_only, 0);
  RecordProperty("cases", cases);
  RecordProperty("exact", exact);
  RecordProperty("dot_where_steps_set_none", dot_only);
  RecordProperty("dot_one_of_several", fewer);
}

}  // namespace
}  // namespace qz
