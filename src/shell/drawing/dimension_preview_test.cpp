// Dimensions seen while they are placed, as a user meets them: the real
// main window, the shapes drawn by mouse, the dimension command chosen on
// its tab, its elements picked by clicks; then the mouse moves over the
// drawing and the dimension it would add shows in the backing image at the
// cursor, goes with it, and the click adds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::MouseButton;
using platform::TPoint;

constexpr int kPreviewLineTab = 1;
constexpr int kCircleTab = 2;
constexpr int kPreviewDimTab = 4;

class DimensionPreview : public testing_support::ProgramWindowTest {
 protected:
  MainWindowControls& controls() { return *form().Controls; }
  void StartCommand(int tab, const char* button) {
    controls().CommandPanel->ClickTab(tab);
    platform::ToolButton* b = controls().Button(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->Enabled()) << button;
    b->Click();
  }
  TDrawingWindow& NewDrawing() {
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
    EXPECT_NE(item, nullptr);
    item->Click();
    platform::Application::ProcessMessages();
    TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
    w->SetBounds(0, 0, 500, 400);
    platform::Application::ProcessMessages();
    return *w;
  }
  static void MoveTo(TDrawingWindow& w, TPoint p) {
    w.PaintBox1->MouseMove(0, p.x - 1, p.y);
    w.PaintBox1->MouseMove(0, p.x, p.y);
  }
  static void ClickAt(TDrawingWindow& w, TPoint p) {
    MoveTo(w, p);
    w.PaintBox1->MouseDown(MouseButton::mbLeft, platform::ssLeft, p.x, p.y);
    w.PaintBox1->MouseUp(MouseButton::mbLeft, 0, p.x, p.y);
  }
  // Pixels other than the background within `r` pixels of p.
  static int InkNear(TDrawingWindow& w, TPoint p, int r) {
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const platform::TColor background = canvas.GetPixel(2, w.PaintBox1->Height() - 3);
    int ink = 0;
    for (int y = p.y - r; y <= p.y + r; ++y)
      for (int x = p.x - r; x <= p.x + r; ++x) ink += canvas.GetPixel(x, y) != background;
    return ink;
  }
};

struct Shape {
  int tab;
  const char* button;
  std::vector<TPoint> clicks;
};

struct PreviewCase {
  const char* name;
  std::vector<Shape> shapes;  // drawn first, by mouse
  const char* command;        // on the dimension tab
  std::vector<TPoint> picks;  // then clicked, up to the position step
  TPoint at, away;            // where the dimension is placed; a place far from it
  int kind;
};

// Each dimension command whose last step asks the position.
TEST_F(DimensionPreview, DimensionFollowsTheCursorUntilItIsPlaced) {
  const Shape horizontal{kPreviewLineTab, "LineButton", {{80, 300}, {380, 300}}};
  const Shape upper{kPreviewLineTab, "LineButton", {{80, 200}, {380, 200}}};
  const Shape slanted{kPreviewLineTab, "LineButton", {{100, 100}, {200, 200}}};
  const Shape circle{kCircleTab, "CircleButton", {{250, 200}, {310, 200}}};
  const PreviewCase cases[] = {
      {"parallel distance", {horizontal, upper}, "DimDistanceButton", {{230, 300}, {230, 200}},
       {300, 250}, {60, 60}, EK_DIM_LINEAR},
      {"chamfer", {slanted}, "DimCButton", {{150, 150}}, {320, 120}, {60, 360}, EK_DIM_CHAMFER},
      {"diameter", {circle}, "DimPiButton", {{310, 200}}, {330, 80}, {60, 360}, EK_DIM_DIAMETER},
      {"radius", {circle}, "DimRButton", {{310, 200}}, {360, 90}, {60, 360}, EK_DIM_RADIUS},
      {"angle", {horizontal, slanted}, "DimAnglButton", {{300, 300}, {150, 150}}, {330, 210}, {60, 60},
       EK_DIM_ANGLE},
      // The baseline dimension's text sits level with the point, at the cursor's x.
      {"baseline", {horizontal, slanted}, "DimBasisButton", {{230, 300}, {200, 200}}, {330, 200}, {60, 200},
       EK_DIM_BASELINE},
      // Origin and point picked on the lines; the two labels at the cursor.
      {"coordinate", {horizontal, slanted}, "DimPosButton", {{80, 300}, {200, 200}}, {330, 120}, {60, 60},
       EK_DIM_COORDINATE},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDrawingWindow& w = NewDrawing();
    TMDIChild& doc = w.Document();
    for (const Shape& s : c.shapes) {
      StartCommand(s.tab, s.button);
      for (TPoint p : s.clicks) ClickAt(w, p);
    }
    const int drawn = doc.ElementCount;
    ASSERT_EQ(drawn, static_cast<int>(c.shapes.size()));
    StartCommand(kPreviewDimTab, c.command);
    for (TPoint p : c.picks) ClickAt(w, p);
    ASSERT_EQ(doc.ElementCount, drawn) << "nothing added before the position";

    const int before = InkNear(w, c.at, 12);
    MoveTo(w, c.at);
    const int shown = InkNear(w, c.at, 12);
    EXPECT_GT(shown, before + 20) << "the dimension's text is at the cursor";
    MoveTo(w, c.away);
    EXPECT_LT(InkNear(w, c.at, 12), shown) << "and goes with it";
    EXPECT_GT(InkNear(w, c.away, 12), 8);
    ClickAt(w, c.at);
    ASSERT_EQ(doc.ElementCount, drawn + 1);
    EXPECT_EQ(doc.Elements[drawn].Kind, c.kind);
    // Nothing of the preview is left where the mouse went.
    MoveTo(w, c.away);
    EXPECT_LT(InkNear(w, c.away, 12), 5);
  }
}

// The running dimension takes its points by picks: while the mouse moves
// over free space the dimension a point there would get is shown, from the
// cursor down to the run's line.
TEST_F(DimensionPreview, RunningDimensionShowsForThePointUnderTheCursor) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  StartCommand(kPreviewLineTab, "LineButton");
  ClickAt(w, {80, 300});
  ClickAt(w, {380, 300});
  StartCommand(kPreviewLineTab, "LineButton");
  ClickAt(w, {100, 100});
  ClickAt(w, {200, 200});
  ASSERT_EQ(doc.ElementCount, 2);
  // The horizontal run, chosen on the button's drop-down menu.
  controls().CommandPanel->ClickTab(kPreviewDimTab);
  auto* item = dynamic_cast<platform::MenuItem*>(controls().FindComponent("DimRuisinHItem"));
  ASSERT_NE(item, nullptr);
  item->Click();
  ClickAt(w, {80, 300});  // the run starts at the line's end
  ASSERT_EQ(doc.ElementCount, 2);

  const TPoint at{330, 150}, away{40, 60};
  const int before = InkNear(w, at, 12);
  MoveTo(w, at);
  const int shown = InkNear(w, at, 12);
  EXPECT_GT(shown, before + 10) << "the extension line reaches the cursor";
  MoveTo(w, away);
  EXPECT_LT(InkNear(w, at, 12), shown) << "and goes with it";
  ClickAt(w, {150, 150});  // a point picked on the slanted line
  int running = 0;
  for (int i = 2; i < doc.ElementCount; ++i) running += doc.Elements[i].Kind == EK_DIM_RUNNING;
  EXPECT_EQ(running, 1);
  MoveTo(w, {40, 380});
  EXPECT_LT(InkNear(w, at, 12), 5) << "nothing of the preview is left";
  // The command waits for the next point, still previewing.
  MoveTo(w, at);
  EXPECT_GT(InkNear(w, at, 12), before + 10);
}

}  // namespace
}  // namespace qz
