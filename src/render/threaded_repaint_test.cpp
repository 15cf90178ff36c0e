// A large page repainted by several threads must give the very picture of
// a repaint on one thread: every pixel, on a drawing that mixes every kind
// the threads draw (thin, dashed and wide pens, small and large circles,
// texts short and long, turned and upright, hatches, curves), on two
// layers with trapped elements, and a second page shown behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "support/bundled_font.h"
#include "support/xorshift.h"

namespace qz {
namespace {

void BuildMixedDrawing(TMDIChild& w, int count) {
  w.Pages[0].Paper = 2;  // A2
  w.Pages[0].Layers.resize(2);
  testing_support::XorShift r(0x2545F4914F6CDD1Dull);
  for (int i = 0; i < count; ++i) {
    const double x = r.Next(0, 594), y = r.Next(0, 420);
    const int colour = 1 + i % 15, type = i % 7, width = 1 + i % 3;
    std::int32_t k = -1;
    switch (i % 12) {
      case 0: k = w.AddLine(colour, type, width, x, y, x + r.Next(-60, 60), y + r.Next(-60, 60), 0); break;
      case 1: k = w.AddCircle(colour, type % 6, width, x, y, r.Next(0.05, 3), 0); break;
      case 2: k = w.AddCircle(colour, 0, 1, x, y, r.Next(8, 90), 0); break;
      case 3: k = w.AddArc(colour, type, width, x, y, r.Next(1, 40), r.Next(0, 6), r.Next(0, 6), 0); break;
      case 4: k = w.AddText(colour, x, y, r.Next(0, 6.3), r.Next(2, 9), "QZ-12345", "", 0, 0); break;
      case 5: k = w.AddText(colour, x, y, 0, 5, "A1", "", 0, 0); break;
      case 6: k = w.AddEllipse(colour, type, 1, x, y, r.Next(0, 3), r.Next(2, 40), r.Next(2, 20), 0, 6.283185307179586, 0); break;
      case 7: k = w.AddPoint(colour, x, y, 0); break;
      case 8: {
        const tgDPoint p[4] = {{x, y}, {x + 10, y + 15}, {x + 25, y - 5}, {x + 35, y + 10}};
        k = w.AddCurve(colour, type % 6, width, p, 4, static_cast<std::uint8_t>(i % 2), 0);
        break;
      }
      case 9: {
        tgP2Array hatch;
        for (int j = 0; j < 5; ++j) hatch.push_back({x, y + 2 * j, x + 20, y + 2 * j + 5});
        k = w.AddHatch(colour, 0, 1, hatch, 0);
        break;
      }
      case 10: k = w.AddLine(colour, 0, 1, x, y, x + r.Next(0, 0.2), y, 0); break;
      default: k = w.AddArc(colour, 0, 2, x, y, r.Next(20, 200), r.Next(0, 6), r.Next(0, 6), 0); break;
    }
    if (k < 0) continue;
    tgDrawBase& e = w.Elements[static_cast<std::size_t>(k)];
    if (i % 5 == 0) e.Layer = 1;
    if (i % 17 == 0) e.Trapped = 1;
    if (i % 29 == 0) e.Page = 1;
  }
}

struct Picture {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> shown;
};

Picture Repaint(TMDIChild& w, platform::Bitmap& offscreen, int threads) {
  qz::SetRepaintThreading({threads, 1000});
  RepaintPage(w, false);
  Picture p;
  p.pixels.assign(offscreen.Bits(), offscreen.Bits() + std::size_t(offscreen.Width()) * offscreen.Height());
  for (int i = 0; i < w.ElementCount; ++i) p.shown.push_back(w.Elements[static_cast<std::size_t>(i)].Shown);
  return p;
}

// Pixels that differ between two pictures.
std::size_t Differences(const Picture& a, const Picture& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

class ThreadedRepaintTest : public ::testing::Test {
 protected:
  ThreadedRepaintTest() : saved(GetRepaintThreading()) {}
  ~ThreadedRepaintTest() override { SetRepaintThreading(saved); }
  const testing::BundledFont font;  // the same glyphs on every machine
  const RepaintThreading saved;
};

TEST_F(ThreadedRepaintTest, ThreadsPaintThePixelsOfOneThread) {
  platform::Bitmap window_image(900, 640), offscreen(900, 640);
  TMDIChild w;
  w.Pages.resize(2);
  w.Pages[1].Shown = 1;
  ScreenRenderer renderer(w, window_image.GetCanvas(), &offscreen);
  SetClientArea(w, 900, 640, false);
  BuildMixedDrawing(w, 12000);
  ZoomToFit(w);

  const Picture one = Repaint(w, offscreen, 1);
  // Something of every colour band was drawn, over much of the window.
  std::size_t drawn = 0;
  for (const std::uint32_t p : one.pixels) drawn += p != one.pixels[0];
  EXPECT_GT(drawn, one.pixels.size() / 4);

  for (const int threads : {2, 3, 8}) {
    const Picture many = Repaint(w, offscreen, threads);
    EXPECT_EQ(Differences(one, many), 0u) << threads << " threads";
    EXPECT_EQ(one.shown, many.shown) << threads << " threads";
  }
  // Zoomed in (elements cut by the window's edges), and again after the
  // threads' images were used: still the same pixels.
  ASSERT_TRUE(SetZoomAt(w, w.Scale * 6));
  const Picture near_one = Repaint(w, offscreen, 1);
  const Picture near_many = Repaint(w, offscreen, 4);
  EXPECT_EQ(Differences(near_one, near_many), 0u);
  EXPECT_NE(Differences(one, near_one), 0u);
}

TEST_F(ThreadedRepaintTest, APageWithKindsTheThreadsDoNotDrawIsDrawnOnOneThreadAlike) {
  platform::Bitmap window_image(600, 400), offscreen(600, 400);
  TMDIChild w;
  ScreenRenderer renderer(w, window_image.GetCanvas(), &offscreen);
  SetClientArea(w, 600, 400, false);
  BuildMixedDrawing(w, 3000);
  DimGeometry g{};
  const double values[] = {150, 120, 100, 100, 200, 100, 1.5707963267948966};
  for (int k = 0; k < 7; ++k) g.Values[k] = values[k];
  ASSERT_GE(w.AddLinearDim(3, 1, g, "100", "", "", 0), 0);
  ZoomToFit(w);
  const Picture one = Repaint(w, offscreen, 1);
  const Picture many = Repaint(w, offscreen, 4);
  EXPECT_EQ(Differences(one, many), 0u);
}

// The main window's repaint image is empty until a repaint needs it; the
// first repaint sizes it to the screen and draws through it.
TEST_F(ThreadedRepaintTest, AnEmptySharedImageIsMadeByTheFirstRepaint) {
  platform::Bitmap window_image(500, 300), offscreen;
  TMDIChild w;
  ScreenRenderer renderer(w, window_image.GetCanvas(), &offscreen);
  SetClientArea(w, 500, 300, false);
  BuildMixedDrawing(w, 2000);
  ZoomToFit(w);
  ASSERT_EQ(offscreen.Width(), 0);
  const Picture first = Repaint(w, offscreen, 1);
  EXPECT_EQ(offscreen.Width(), std::max(platform::Screen::Width(), 500));
  EXPECT_EQ(offscreen.Height(), std::max(platform::Screen::Height(), 300));
  std::size_t drawn = 0;
  for (const std::uint32_t p : first.pixels) drawn += p != first.pixels[0];
  EXPECT_GT(drawn, 500u * 300u / 10u);
  EXPECT_EQ(Differences(first, Repaint(w, offscreen, 1)), 0u);
}

}  // namespace
}  // namespace qz
