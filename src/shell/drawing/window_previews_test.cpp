// Two drawing windows, each with a command's preview at its cursor: the
// preview of one never erases or draws in the other, also after the user
// goes from one window to the other and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/tool_bar.h"
#include "render/element_preview.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/incoming_files.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_state.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::MouseButton;
using platform::TPoint;

class WindowPreviews : public testing_support::ProgramWindowTest {
 protected:
  MainWindowControls& controls() { return *form().Controls; }
  void StartLines() {
    controls().CommandPanel->ClickTab(1);
    platform::ToolButton* b = controls().Button("LineButton");
    ASSERT_NE(b, nullptr);
    b->Click();
    platform::Application::ProcessMessages();
  }
  TDrawingWindow& NewDrawing(int left) {
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
    EXPECT_NE(item, nullptr);
    item->Click();
    platform::Application::ProcessMessages();
    TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
    w->SetBounds(left, 0, 500, 400);
    platform::Application::ProcessMessages();
    return *w;
  }
  static void MoveTo(TDrawingWindow& w, TPoint p) {
    w.PaintBox1->MouseMove(0, p.x - 1, p.y);
    w.PaintBox1->MouseMove(0, p.x, p.y);
    platform::Application::ProcessMessages();
  }
  static void ClickAt(TDrawingWindow& w, TPoint p) {
    MoveTo(w, p);
    w.PaintBox1->MouseDown(MouseButton::mbLeft, platform::ssLeft, p.x, p.y);
    w.PaintBox1->MouseUp(MouseButton::mbLeft, 0, p.x, p.y);
    platform::Application::ProcessMessages();
  }
  // The window as it was before any preview.
  static std::vector<platform::TColor> Pixels(TDrawingWindow& w) {
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    std::vector<platform::TColor> pixels;
    for (int y = 0; y < w.PaintBox1->Height(); ++y)
      for (int x = 0; x < w.PaintBox1->Width(); ++x) pixels.push_back(canvas.GetPixel(x, y));
    return pixels;
  }
  // Pixels changed from `before` near the point a third of the way from a
  // to b (the clicks snap to the grid, up to a few pixels away; the points
  // are chosen so that no other line or the cursor passes there).
  static int InkOnLine(TDrawingWindow& w, const std::vector<platform::TColor>& before, TPoint a, TPoint b) {
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const int width = w.PaintBox1->Width();
    const TPoint m{a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
    int ink = 0;
    for (int y = m.y - 18; y <= m.y + 18; ++y)
      for (int x = m.x - 18; x <= m.x + 18; ++x)
        ink += canvas.GetPixel(x, y) != before[static_cast<std::size_t>(y * width + x)];
    return ink;
  }
};

TEST_F(WindowPreviews, EachDrawingWindowShowsOnlyItsOwnPreview) {
  // The first window: a line started at a, its preview reaching to b.
  TDrawingWindow& first = NewDrawing(0);
  const std::vector<platform::TColor> firstBefore = Pixels(first);
  StartLines();
  const TPoint a{100, 300}, b{400, 300};
  ClickAt(first, a);
  MoveTo(first, b);
  ASSERT_GT(InkOnLine(first, firstBefore, a, b), 0) << "the first window's preview";

  // The second window: a line started at c, its preview reaching to d.
  TDrawingWindow& second = NewDrawing(520);
  const std::vector<platform::TColor> secondBefore = Pixels(second);
  StartLines();
  const TPoint c{100, 80}, d{100, 380};
  ClickAt(second, c);
  MoveTo(second, d);
  EXPECT_GT(InkOnLine(second, secondBefore, c, d), 0) << "the second window's preview";
  EXPECT_EQ(InkOnLine(second, secondBefore, a, b), 0) << "the first window's preview in the second";

  // Back in the first window the line goes on from a: its preview follows
  // the cursor to e, and nothing of the second window's shows there.
  first.Activate();
  platform::Application::ProcessMessages();
  StartLines();
  ClickAt(first, a);
  const TPoint e{250, 50};
  MoveTo(first, b);
  MoveTo(first, e);
  EXPECT_GT(InkOnLine(first, firstBefore, a, e), 0) << "the preview follows the cursor";
  EXPECT_EQ(InkOnLine(first, firstBefore, a, b), 0) << "the preview's last place is erased";
  EXPECT_EQ(InkOnLine(first, firstBefore, c, d), 0) << "the second window's preview in the first";

  // Once more in the second window: its own preview moves, the first
  // window's stays as it was.
  second.Activate();
  platform::Application::ProcessMessages();
  StartLines();
  ClickAt(second, c);
  const TPoint f{400, 150};
  MoveTo(second, d);
  MoveTo(second, f);
  EXPECT_GT(InkOnLine(second, secondBefore, c, f), 0);
  EXPECT_EQ(InkOnLine(second, secondBefore, c, d), 0);
  EXPECT_EQ(InkOnLine(second, secondBefore, a, e), 0);
  EXPECT_GT(InkOnLine(first, firstBefore, a, e), 0) << "the first window keeps its preview";
}

TEST_F(WindowPreviews, TheProgramsStartForgetsTheSymbolNameAndTheReadPanel) {
  const std::string dxf = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!std::filesystem::exists(dxf)) GTEST_SKIP() << "shared test data not present";
  PlaceSymbolName = "SYMBOL.QS7";
  ASSERT_TRUE(ReadIntoPanel(dxf, &TCADPanel::LoadDxf));
  ASSERT_GT(MainCadPanel().GetEntityCount(), 0);
  ResetProgramState();
  EXPECT_TRUE(PlaceSymbolName.empty());
  EXPECT_EQ(0, MainCadPanel().GetEntityCount());
}

}  // namespace
}  // namespace qz
