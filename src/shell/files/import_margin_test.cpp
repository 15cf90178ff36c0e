// The view an import opens with leaves a margin around the drawing: opened
// through File > Open in the real main window, what is painted keeps clear
// of the window's edges on every side, also after the window manager gave
// the window another size (the import fits again).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

// The painted part of a drawing window: the box of its dark pixels (the
// drawing's black; not the white paper nor the pale outline of the sheet,
// whose edge may cross the window).
struct MarginInkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

MarginInkBox InkOf(TDrawingWindow& w) {
  platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
  auto dark = [](platform::TColor c) {
    const unsigned v = static_cast<unsigned>(c);
    return (v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF) < 3 * 100;
  };
  MarginInkBox b;
  for (int y = 0; y < w.PaintBox1->Height(); ++y)
    for (int x = 0; x < w.PaintBox1->Width(); ++x)
      if (dark(canvas.GetPixel(x, y))) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

using ImportMarginTest = testing_support::ProgramWindowTest;

// HatchG.dwg: two solid fills side by side, the right one a rectangle whose
// fill reached the window's right edge.
TEST_F(ImportMarginTest, ImportedDrawingKeepsClearOfTheWindowsEdges) {
  const std::string dwg = QZ_SHARED_TESTDATA "/dwg-dxf/2004/HatchG.dwg";
  if (!std::filesystem::exists(dwg)) GTEST_SKIP() << dwg << " is absent";
  testing_support::FileOpen(form(), dwg);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  TDrawingWindow* window = DrawingWindowOf(*doc);
  ASSERT_NE(window, nullptr);
  // The size it opened at, then wider and then taller than the drawing.
  for (const auto& [width, height] : {std::pair{0, 0}, {900, 300}, {300, 700}}) {
    if (width) window->SetBounds(0, 0, width, height);
    platform::Application::ProcessMessages();
    const int w = window->PaintBox1->Width(), h = window->PaintBox1->Height();
    SCOPED_TRACE(::testing::Message() << "window " << w << " x " << h << " scale " << doc->Scale);
    const MarginInkBox ink = InkOf(*window);
    ASSERT_FALSE(ink.Empty()) << "nothing painted";
    // At least 2.5 % of the window's width and height stays clear on each
    // side (the fit used to leave 1 %, a few pixels).
    const int mx = w * 25 / 1000, my = h * 25 / 1000;
    EXPECT_GE(ink.left, mx);
    EXPECT_LE(ink.right, w - 1 - mx);
    EXPECT_GE(ink.top, my);
    EXPECT_LE(ink.bottom, h - 1 - my);
    // Still fitted: the drawing fills most of the window one way.
    EXPECT_TRUE(ink.right - ink.left > w * 85 / 100 || ink.bottom - ink.top > h * 85 / 100)
        << ink.left << "," << ink.top << " - " << ink.right << "," << ink.bottom;
  }
}

}  // namespace
}  // namespace qz
