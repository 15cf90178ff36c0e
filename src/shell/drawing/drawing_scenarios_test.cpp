// The program as a user drives it: the real main window, a drawing window
// made through the File menu, commands chosen on their tabs, clicks on the
// drawing, keys typed where the keyboard focus is, files saved and opened
// through the dialogs. Each test reads what the user sees: the document,
// the status bar, the menus and the drawing window's backing image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/screen_pen.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;
using platform::MouseButton;

// Command tabs by index (the order of the main window's command panel).
constexpr int kLineTab = 1;
constexpr int kDimTab = 4;
constexpr int kTextTab = 5;
constexpr int kEditTab = 7;
constexpr int kMoveTab = 8;

class DrawingScenarios : public testing_support::ProgramWindowTest {
 protected:
  MainWindowControls& controls() { return *form().Controls; }
  platform::ToolButton& Button(const char* name) {
    platform::ToolButton* b = controls().Button(name);
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  platform::MenuItem* Item(const std::string& name) {
    return dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
  }
  // A menu item chosen: it must be there, shown and enabled.
  void Choose(const std::string& name) {
    platform::MenuItem* m = Item(name);
    ASSERT_NE(m, nullptr) << name;
    ASSERT_TRUE(m->Visible() && m->Enabled()) << name;
    m->Click();
    platform::Application::ProcessMessages();
  }
  void ClickTab(int index) { controls().CommandPanel->ClickTab(index); }
  // A command chosen as the user does: its tab, then its button.
  void StartCommand(int tab, const char* button) {
    ClickTab(tab);
    Button(button).Click();
  }
  std::string Panel(int i) { return controls().StatusBar->Panels()[i]->Text(); }

  // File > New; the window is given a known size and painted once.
  TDrawingWindow& NewDrawing() {
    Choose("AcFileNewItem");
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    TDrawingWindow* w = DrawingWindowOf(*doc);
    w->SetBounds(0, 0, 500, 400);
    platform::Application::ProcessMessages();
    return *w;
  }
  TDrawingWindow& Active() { return *DrawingWindowOf(*ActiveDrawingWindow()); }

  // The mouse moves onto a point of the drawing window and clicks there.
  void ClickAt(TDrawingWindow& w, int x, int y, MouseButton button = MouseButton::mbLeft) {
    MoveTo(w, x, y);
    w.PaintBox1->MouseDown(button, button == MouseButton::mbLeft ? platform::ssLeft : platform::ssRight, x, y);
    w.PaintBox1->MouseUp(button, 0, x, y);
  }
  void MoveTo(TDrawingWindow& w, int x, int y) {
    w.PaintBox1->MouseMove(0, x - 1, y);
    w.PaintBox1->MouseMove(0, x, y);
  }

  // Where the keys go: the main window's focused control (the input box
  // once it has the focus), else the active drawing window.
  platform::Control& KeyboardFocus() {
    if (platform::Control* c = form().ActiveControl()) return *c;
    return *Active().PaintBox1;
  }
  // Keys as the widgetset delivers them: the key, then its character. The
  // input box edits by itself: it takes the character at its end.
  void PressKey(std::uint16_t vk, char ch, platform::ShiftState shift = 0) {
    platform::Control& target = KeyboardFocus();
    if (&target == controls().InputComboBox) {
      platform::ComboBox& box = *controls().InputComboBox;
      std::uint16_t key = vk;
      if (form().IsShortCut(key, shift)) return;
      if (box.OnKeyDown) box.OnKeyDown(&box, key, shift);
      if (!key || !ch) return;
      char k = ch;
      if (box.OnKeyPress) box.OnKeyPress(&box, k);
      if (k) box.TypeText(box.Text() + k);
      return;
    }
    target.KeyDown(vk, shift);
    if (ch) target.KeyPress(ch);
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      const auto u = static_cast<unsigned char>(ch);
      std::uint16_t vk = static_cast<std::uint16_t>(u);
      if (u >= 'a' && u <= 'z') vk = static_cast<std::uint16_t>(u - 'a' + 'A');
      if (ch == ',') vk = platform::VK_OEM_COMMA;
      if (ch == '.') vk = platform::VK_OEM_PERIOD;
      PressKey(vk, ch);
    }
  }
  void Enter() { PressKey(platform::VK_RETURN, '\r'); }
  // The input box is clicked: it takes the keyboard focus.
  void ClickInputBox() { controls().InputComboBox->SetFocus(); }

  // Pixels of the backing image that are not the window's background
  // colour, in a band 7 pixels high along a horizontal segment.
  int InkAlong(TDrawingWindow& w, platform::TPoint a, platform::TPoint b) {
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const platform::TColor background = Background(w);
    int ink = 0;
    for (int x = a.x + 4; x <= b.x - 4; ++x)
      for (int dy = -3; dy <= 3; ++dy)
        if (canvas.GetPixel(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) + dy) != background) ++ink;
    return ink;
  }
  platform::TPoint ScreenOf(TDrawingWindow& w, double x, double y) {
    const ScreenPoint p = WorldToScreen(w.Document(), x, y);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  }
  // Where a line element's start and end are on the screen.
  platform::TPoint StartOf(TDrawingWindow& w, const tgDrawBase& e) { return ScreenOf(w, e.Line.X1, e.Line.Y1); }
  platform::TPoint EndOf(TDrawingWindow& w, const tgDrawBase& e) { return ScreenOf(w, e.Line.X2, e.Line.Y2); }

  // A line drawn as the user does: the Line command, a click at each end.
  void DrawLine(TDrawingWindow& w, int x1, int y1, int x2, int y2) {
    StartCommand(kLineTab, "LineButton");
    ClickAt(w, x1, y1);
    ClickAt(w, x2, y2);
  }
  // The window's background colour (a corner of the backing image).
  static platform::TColor Background(TDrawingWindow& w) {
    return w.PaintBox1->GetCanvas()->GetPixel(2, w.PaintBox1->Height() - 3);
  }
  // Columns within 4 pixels of x that are background on rows y - 1 .. y + 1:
  // a gap in a line drawn along row y (which may be drawn a row off where
  // its rounded screen place says).
  static int GapAt(TDrawingWindow& w, int x, int y) {
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const platform::TColor background = Background(w);
    int blank = 0;
    for (int i = x - 4; i <= x + 4; ++i)
      if (canvas.GetPixel(i, y - 1) == background && canvas.GetPixel(i, y) == background &&
          canvas.GetPixel(i, y + 1) == background)
        ++blank;
    return blank;
  }
};

// ---- drawing and files

// Keys typed while an error box is up go nowhere: the command box keeps the
// refused text as the message says, and nothing piles onto it.
TEST_F(DrawingScenarios, KeysTypedWhileAnErrorBoxIsUpGoNowhere) {
  NewDrawing();
  StartCommand(kLineTab, "LineButton");
  ClickInputBox();
  Type("12,");
  std::size_t boxes = 0;
  responder().on_message_box = [&](const platform::MessageBoxRequest&) {
    ++boxes;
    Type("500,-800");  // typed on while the box is shown
    return platform::IDOK;
  };
  Enter();
  responder().on_message_box = nullptr;
  ASSERT_EQ(boxes, 1u) << "a point without its y is refused with a message";
  EXPECT_EQ(controls().InputComboBox->Text(), "12,");
  // Typed after the box: the keys are the box's again.
  Type("5");
  EXPECT_EQ(controls().InputComboBox->Text(), "12,5");
}

TEST_F(DrawingScenarios, LineByTwoClicksAndByTypedCoordinates) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  StartCommand(kLineTab, "LineButton");
  ClickAt(w, 100, 100);
  ClickAt(w, 300, 220);
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.Elements[0].Kind, EK_LINE);
  const tgDPoint a = ScreenToWorldSnapped(doc, 100, 100), b = ScreenToWorldSnapped(doc, 300, 220);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X1, a.x);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.Y2, b.y);

  ClickInputBox();
  Type("10,20");
  Enter();
  Type("110,70");
  Enter();
  ASSERT_EQ(doc.ElementCount, 2);
  const tgDrawBase& typed = doc.Elements[1];
  EXPECT_EQ(typed.Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(typed.Line.X1, 10);
  EXPECT_DOUBLE_EQ(typed.Line.Y1, 20);
  EXPECT_DOUBLE_EQ(typed.Line.X2, 110);
  EXPECT_DOUBLE_EQ(typed.Line.Y2, 70);
  EXPECT_EQ(controls().InputComboBox->Text(), "");
}

// Offset picks its element with a click while 自動点認識 is on (the
// default): the line under the mouse is highlighted and the click adds its
// copy at the typed distance, on the side clicked.
TEST_F(DrawingScenarios, OffsetPicksByAClickWithAutomaticPointSnapOn) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  ASSERT_TRUE(Button("AutoPointButton").Down()) << "自動点認識 is on by default";
  DrawLine(w, 80, 150, 380, 150);
  ASSERT_EQ(doc.ElementCount, 1);
  const LineBody line = doc.Elements[0].Line;

  StartCommand(kMoveTab, "OffsetButton");
  ClickInputBox();
  Type("5");
  Enter();
  ASSERT_EQ(doc.ElementCount, 1);
  const int above = StartOf(w, doc.Elements[0]).y - 2;
  MoveTo(w, 200, above);
  EXPECT_EQ(doc.PickState, 0) << "the line under the mouse is highlighted";
  ClickAt(w, 200, above);
  ASSERT_EQ(doc.ElementCount, 2) << "the click adds the offset copy";
  const tgDrawBase& copy = doc.Elements[1];
  ASSERT_EQ(copy.Kind, EK_LINE);
  // Clicked above the line on the screen: the copy is 5 up in the drawing.
  EXPECT_NEAR(copy.Line.Y1 - line.Y1, 5.0, 1e-9);
  EXPECT_NEAR(copy.Line.Y2 - line.Y2, 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(copy.Line.X1, line.X1);
  EXPECT_DOUBLE_EQ(copy.Line.X2, line.X2);
  // The command stays for the next pick.
  ClickAt(w, 200, above);
  EXPECT_EQ(doc.ElementCount, 3);
}

// The point-list commands count their points in the status line from two
// language texts around the number; a missing text would show as "***".
TEST_F(DrawingScenarios, PointListCommandsCountTheirPointsInTheStatusLine) {
  struct Case { int tab; const char* button; };
  for (const Case c : {Case{kLineTab, "OpenSplineButton"}, Case{2, "CloudButton"}}) {
    SCOPED_TRACE(c.button);
    TDrawingWindow& w = NewDrawing();
    StartCommand(c.tab, c.button);
    EXPECT_EQ(platform::Cp932ToUtf8(Panel(1)), "第1点を入力して下さい");
    ClickAt(w, 100, 100);
    EXPECT_EQ(platform::Cp932ToUtf8(Panel(1)), "第2点を入力して下さい");
    ClickAt(w, 200, 150);
    EXPECT_EQ(platform::Cp932ToUtf8(Panel(1)), "第3点を入力して下さい");
  }
}

TEST_F(DrawingScenarios, SavedDrawingReopensWithTheSameElements) {
  TDrawingWindow& w = NewDrawing();
  StartCommand(kLineTab, "LineButton");
  ClickInputBox();
  for (const char* p : {"0,0", "50,0", "50,0", "50,30"}) {
    Type(p);
    Enter();
  }
  ASSERT_EQ(w.Document().ElementCount, 2);
  const std::vector<tgDrawBase> drawn = {w.Document().Elements[0], w.Document().Elements[1]};

  const std::string path = Path("part.ra8");
  responder().QueueDialogText(path);
  Choose("AcFileSaveAsItem");
  EXPECT_EQ(Active().Caption(), path);
  Choose("FileCloseItem");
  EXPECT_EQ(ActiveDrawingWindow(), nullptr);

  responder().QueueDialogText(path);
  Choose("AcFileOpenItem");
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TMDIChild& reopened = *ActiveDrawingWindow();
  EXPECT_EQ(Active().Caption(), path);
  ASSERT_EQ(reopened.ElementCount, 2);
  for (int i = 0; i < 2; ++i) {
    const tgDrawBase& e = reopened.Elements[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.Kind, drawn[static_cast<std::size_t>(i)].Kind);
    EXPECT_DOUBLE_EQ(e.Line.X1, drawn[static_cast<std::size_t>(i)].Line.X1);
    EXPECT_DOUBLE_EQ(e.Line.Y1, drawn[static_cast<std::size_t>(i)].Line.Y1);
    EXPECT_DOUBLE_EQ(e.Line.X2, drawn[static_cast<std::size_t>(i)].Line.X2);
    EXPECT_DOUBLE_EQ(e.Line.Y2, drawn[static_cast<std::size_t>(i)].Line.Y2);
  }
}

// Save As onto another drawing asks first, and the question's default (what
// Enter answers) keeps the other drawing.
TEST_F(DrawingScenarios, SaveAsOntoAnotherDrawingKeepsItWhenTheDefaultIsTaken) {
  const std::string other = Path("other.ra8");
  {
    std::ofstream out(other, std::ios::binary);
    out << "another drawing";
  }
  TDrawingWindow& w = NewDrawing();
  DrawLine(w, 80, 150, 380, 150);
  const std::size_t asked = responder().shown.size();
  responder().QueueDialogText(other);
  Choose("AcFileSaveAsItem");  // no answer given: the box's default button
  ASSERT_EQ(responder().shown.size(), asked + 1) << "no question before replacing the file";
  EXPECT_EQ(platform::DefaultAnswer(responder().shown.back().flags), platform::IDNO);
  std::ifstream in(other, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "another drawing") << "Enter replaced the other drawing";
  EXPECT_NE(Active().Caption(), other);
  responder().QueueAnswer(platform::IDNO);
  Choose("FileCloseItem");
}

TEST_F(DrawingScenarios, DeletedLineLeavesTheBackingImageAtOnce) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DrawLine(w, 80, 150, 380, 150);
  ASSERT_EQ(doc.ElementCount, 1);
  const platform::TPoint a = StartOf(w, doc.Elements[0]), b = EndOf(w, doc.Elements[0]);
  ASSERT_GT(InkAlong(w, a, b), 80) << "the line is drawn";

  StartCommand(kEditTab, "DeleteButton");
  ClickAt(w, (a.x + b.x) / 2, a.y);
  ASSERT_TRUE(doc.IsDeleted(0));
  EXPECT_EQ(InkAlong(w, a, b), 0) << "the erase shows without a repaint";
}

// Erasing a line that crossed another leaves no gap in the one that stays.
TEST_F(DrawingScenarios, ErasingALineLeavesNoGapInTheLineItCrossed) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DrawLine(w, 80, 150, 380, 150);
  DrawLine(w, 230, 60, 230, 260);
  ASSERT_EQ(doc.ElementCount, 2);
  const platform::TPoint a = StartOf(w, doc.Elements[0]);
  const platform::TPoint cross = ScreenOf(w, doc.Elements[1].Line.X1, doc.Elements[0].Line.Y1);
  ASSERT_EQ(GapAt(w, cross.x, a.y), 0) << "the horizontal line is drawn through the crossing";

  StartCommand(kEditTab, "DeleteButton");
  ClickAt(w, cross.x, 90);
  ASSERT_TRUE(doc.IsDeleted(1));
  ASSERT_FALSE(doc.IsDeleted(0));
  EXPECT_EQ(GapAt(w, cross.x, a.y), 0) << "the erase cut the line it crossed";
  // Of the erased line nothing is left away from the crossing.
  platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
  EXPECT_EQ(canvas.GetPixel(cross.x, 100), Background(w));
  EXPECT_EQ(canvas.GetPixel(cross.x, 220), Background(w));
  responder().QueueAnswer(platform::IDNO);  // not saved
  Choose("FileCloseItem");
}

// Erasing by a box redraws what lay under the erased elements: a line of
// another layer that crossed the erased one keeps no gap.
TEST_F(DrawingScenarios, BoxDeleteLeavesNoGapInTheLineThatStays) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DrawLine(w, 80, 150, 380, 150);
  // The box delete takes the current layer's elements: the second line
  // goes on layer 1.
  responder().QueueDialogText("Upper");
  auto* addLayer = dynamic_cast<platform::ToolButton*>(form().FindComponent("LayerAddButton"));
  ASSERT_NE(addLayer, nullptr);
  addLayer->Click();
  ASSERT_EQ(doc.CurrentLayer, 1);
  DrawLine(w, 230, 60, 230, 260);
  ASSERT_EQ(doc.ElementCount, 2);
  const platform::TPoint a = StartOf(w, doc.Elements[0]);
  const platform::TPoint cross = ScreenOf(w, doc.Elements[1].Line.X1, doc.Elements[0].Line.Y1);
  ASSERT_EQ(GapAt(w, cross.x, a.y), 0);

  // A box round the vertical line only, then the confirming click.
  StartCommand(kEditTab, "BoxDeleteButton");
  ClickAt(w, cross.x - 30, 35);
  ClickAt(w, cross.x + 30, 290);
  ClickAt(w, 420, 300);
  ASSERT_TRUE(doc.IsDeleted(1));
  ASSERT_FALSE(doc.IsDeleted(0));
  EXPECT_EQ(GapAt(w, cross.x, a.y), 0) << "the box delete cut the line it crossed";
  EXPECT_EQ(w.PaintBox1->GetCanvas()->GetPixel(cross.x, 100), Background(w)) << "the erased line is gone";
}

// Undo and redo that take a line away (undo of its drawing, redo of its
// erase, undo of a fillet that shortened it) redraw what it crossed: the
// line that stays keeps no gap, and the one taken away leaves no ink.
TEST_F(DrawingScenarios, UndoAndRedoLeaveNoGapInTheLineThatStays) {
  enum class Way { UndoDrawing, RedoErase };
  for (const Way way : {Way::UndoDrawing, Way::RedoErase}) {
    SCOPED_TRACE(way == Way::UndoDrawing ? "undo of the drawing" : "redo of the erase");
    TDrawingWindow& w = NewDrawing();
    TMDIChild& doc = w.Document();
    DrawLine(w, 80, 150, 380, 150);
    DrawLine(w, 230, 60, 230, 260);
    ASSERT_EQ(doc.ElementCount, 2);
    const platform::TPoint a = StartOf(w, doc.Elements[0]);
    const platform::TPoint cross = ScreenOf(w, doc.Elements[1].Line.X1, doc.Elements[0].Line.Y1);
    ASSERT_EQ(GapAt(w, cross.x, a.y), 0);
    if (way == Way::RedoErase) {
      StartCommand(kEditTab, "DeleteButton");
      ClickAt(w, cross.x, 90);
      ASSERT_TRUE(doc.IsDeleted(1));
      std::uint16_t undo = 'Z';
      ASSERT_TRUE(form().IsShortCut(undo, platform::ssCtrl));  // 元に戻す
      ASSERT_FALSE(doc.IsDeleted(1));
      ASSERT_EQ(GapAt(w, cross.x, a.y), 0);
    }
    std::uint16_t key = way == Way::RedoErase ? 'A' : 'Z';  // やり直し, 元に戻す
    ASSERT_TRUE(form().IsShortCut(key, platform::ssCtrl));
    ASSERT_TRUE(doc.IsDeleted(1));
    EXPECT_EQ(GapAt(w, cross.x, a.y), 0) << "the line it crossed was cut";
    for (int dx = -1; dx <= 1; ++dx)
      EXPECT_EQ(w.PaintBox1->GetCanvas()->GetPixel(cross.x + dx, 100), Background(w)) << "the line is still shown";
    responder().QueueAnswer(platform::IDNO);  // not saved
    Choose("FileCloseItem");
  }
}

// Curved shapes on the screen at every zoom: each pixel drawn for a circle,
// an arc or an ellipse lies within a pixel of the true curve (a polygon of
// too few sides leaves its chords' middles further in), and no stretch of
// the curve in sight is left without ink. The R5 circle is drawn with the
// mouse and then zoomed by the wheel from under 20 to over 10,000 pixels
// across; the other shapes are elements as imports and commands leave them,
// in line types and widths that take the other drawing roads.
TEST_F(DrawingScenarios, CurvedShapesStayWithinAPixelOfTheTrueCurveAtEveryZoom) {
  struct Shape {
    const char* name;
    bool byMouse;
    int lineType, width;  // a one-pixel pen: the test reads the curve's own place
    double a, b, rotation, start, end;  // half axes (mm), turn, range
    bool ellipse;
  };
  const double pi = 3.14159265358979323846;
  const Shape shapes[] = {
      {"R5 circle drawn with the mouse", true, 0, 1, 5, 5, 0, 0, 2 * pi, false},
      {"R5 circle, centre line", false, 3, 1, 5, 5, 0, 0, 2 * pi, false},
      {"R5 arc of 250 degrees", false, 0, 1, 5, 5, 0, 0.3, 0.3 + 250 * pi / 180, false},
      {"ellipse 5 x 3 turned 30 degrees", false, 0, 1, 5, 3, pi / 6, 0, 2 * pi, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TDrawingWindow& w = NewDrawing();
    TMDIChild& doc = w.Document();
    const tgDPoint c0 = ScreenToWorldSnapped(doc, 250, 200);
    const double cx0 = std::round(c0.x), cy0 = std::round(c0.y);
    if (shape.byMouse) {
      const platform::TPoint at = ScreenOf(w, cx0, cy0);
      StartCommand(2, "CircleButton");  // 円: the centre by a click, the radius typed
      ClickAt(w, at.x, at.y);
      ClickInputBox();
      Type("5");
      Enter();
      ASSERT_EQ(doc.ElementCount, 1);
      ASSERT_EQ(doc.Elements[0].Kind, EK_CIRCLE);
      ASSERT_DOUBLE_EQ(doc.Elements[0].Arc.R, 5);
      StartCommand(kLineTab, "LineButton");  // nothing follows the pointer
    } else if (shape.ellipse) {
      doc.AddEllipse(2, shape.lineType, shape.width, cx0, cy0, shape.rotation, 2 * shape.a, 2 * shape.b, shape.start,
                     shape.end, 1);
    } else if (shape.end - shape.start < 2 * pi) {
      doc.AddArc(2, shape.lineType, shape.width, cx0, cy0, shape.a, shape.start, shape.end, 1);
    } else {
      doc.AddCircle(2, shape.lineType, shape.width, cx0, cy0, shape.a, 1);
    }
    const double cx = shape.byMouse ? doc.Elements[0].Arc.Cx : cx0, cy = shape.byMouse ? doc.Elements[0].Arc.Cy : cy0;
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const int width = w.PaintBox1->Width(), height = w.PaintBox1->Height();
    // Signed distance in pixels of a window point from the curve (the
    // ellipse's by its first-order estimate, exact enough this close).
    auto distance = [&](double px, double py) {
      const ScreenPoint c = WorldToScreen(doc, cx, cy);
      const double k = doc.Scale * kPixelsPerMm;
      const double dx = px - c.x, dy = c.y - py;
      const double u = dx * std::cos(shape.rotation) + dy * std::sin(shape.rotation);
      const double v = -dx * std::sin(shape.rotation) + dy * std::cos(shape.rotation);
      const double A = shape.a * k, B = shape.b * k;
      if (!shape.ellipse) return std::hypot(u, v) - A;
      const double f = u * u / (A * A) + v * v / (B * B) - 1;
      const double g = 2 * std::hypot(u / (A * A), v / (B * B));
      return f / g;
    };
    auto inRange = [&](double px, double py) {  // on the drawn part of an arc
      if (shape.end - shape.start >= 2 * pi) return true;
      const ScreenPoint c = WorldToScreen(doc, cx, cy);
      double t = std::atan2(c.y - py, px - c.x) - shape.start;
      while (t < 0) t += 2 * pi;
      return t <= shape.end - shape.start;
    };
    const double ta = shape.start + 0.1 * (shape.end - shape.start);
    const double ua = shape.a * std::cos(ta), va = shape.b * std::sin(ta);
    const double ax = cx + ua * std::cos(shape.rotation) - va * std::sin(shape.rotation);
    const double ay = cy + ua * std::sin(shape.rotation) + va * std::cos(shape.rotation);
    int zooms = 0;
    for (const double across : {18.0, 60.0, 240.0, 1200.0, 8000.0, 60000.0}) {
      // The wheel over a point of the curve until the shape is that many
      // pixels across: the point stays under the pointer, in sight.
      while (2 * shape.a * doc.Scale * kPixelsPerMm < across && zooms < 60) {
        const platform::TPoint at = ScreenOf(w, ax, ay);
        w.Input().FormMouseWheel(0, 120, at.x, at.y);
        platform::Application::ProcessMessages();
        ++zooms;
      }
      const double span = 2 * shape.a * doc.Scale * kPixelsPerMm;
      SCOPED_TRACE(::testing::Message() << "zoomed to " << span << " pixels across");
      ASSERT_GE(span, across);
      // The ink: the colour drawn where the curve crosses the middle row or
      // column nearest the centre (the page frame and the window's marks
      // have colours of their own).
      const platform::TColor background = Background(w);
      platform::TColor ink = background;
      double best = 2;
      for (int y = 0; y < height && ink == background; ++y)
        for (int x = 0; x < width; ++x) {
          const double d = std::fabs(distance(x + 0.5, y + 0.5));
          if (d < 0.75 && d < best && inRange(x + 0.5, y + 0.5) && canvas.GetPixel(x, y) != background) {
            ink = canvas.GetPixel(x, y);
            best = d;
          }
        }
      ASSERT_NE(ink, background) << "the shape is in sight";
      double worst = 0;
      int drawn = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          if (canvas.GetPixel(x, y) != ink) continue;
          const double d = std::fabs(distance(x + 0.5, y + 0.5));
          if (d > 8) continue;  // far from it: not this shape's
          ++drawn;
          // How far the pixel's square lies from the curve: 0 when the
          // curve runs through it.
          double lo = 1e9, hi = -1e9;
          for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            const double e = distance(x + i, y + j);
            lo = std::min(lo, e);
            hi = std::max(hi, e);
          }
          worst = std::max(worst, lo > 0 ? lo : hi < 0 ? -hi : 0.0);
        }
      EXPECT_GT(drawn, 4);
      EXPECT_LE(worst, 1.0) << "a drawn pixel this far from the true curve";
      // Every point of the curve in sight has ink within a pixel and a half
      // (a dashed line type leaves gaps by design: not checked there).
      if (shape.lineType != 0) continue;
      int missed = 0;
      const double k = doc.Scale * kPixelsPerMm;
      const double steps = std::min(200000.0, 2 * pi * shape.a * k * 2);
      for (int i = 0; i <= static_cast<int>(steps); ++i) {
        const double t = shape.start + (shape.end - shape.start) * i / steps;
        const double u = shape.a * k * std::cos(t), v = shape.b * k * std::sin(t);
        const ScreenPoint c = WorldToScreen(doc, cx, cy);
        const double px = c.x + u * std::cos(shape.rotation) - v * std::sin(shape.rotation);
        const double py = c.y - (u * std::sin(shape.rotation) + v * std::cos(shape.rotation));
        if (px < 3 || py < 3 || px > width - 4 || py > height - 4) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = canvas.GetPixel(static_cast<int>(px) + dx, static_cast<int>(py) + dy) == ink;
        if (!near) ++missed;
      }
      EXPECT_EQ(missed, 0) << "points of the curve in sight without ink";
    }
    responder().QueueAnswer(platform::IDNO);  // not saved
    Choose("FileCloseItem");
  }
}

// 曲線 by typed points: the preview goes through every point as it is typed,
// and once 完了 is chosen from the right-click menu nothing of it is left on
// the screen (the window looks as a repaint of the drawing makes it).
TEST_F(DrawingScenarios, CurvePreviewFollowsEveryPointAndLeavesNothingAfterItEnds) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
  const platform::TColor background = Background(w);
  MoveTo(w, 30, 360);
  StartCommand(kLineTab, "OpenSplineButton");
  // Points as in 100,10 / 110,30 / 125,10 / 140,30, placed where the view
  // shows them.
  const platform::TPoint at[4] = {{100, 300}, {160, 200}, {240, 300}, {320, 200}};
  double pts[4][2];
  for (int i = 0; i < 4; ++i) {
    const tgDPoint p = ScreenToWorldSnapped(doc, at[i].x, at[i].y);
    pts[i][0] = std::round(p.x);
    pts[i][1] = std::round(p.y);
  }
  const platform::TPoint last = ScreenOf(w, pts[3][0], pts[3][1]);
  ASSERT_TRUE(last.x > 5 && last.y > 5 && last.x < w.PaintBox1->Width() - 5 && last.y < w.PaintBox1->Height() - 5);
  auto inkNearLast = [&] {
    int ink = 0;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (canvas.GetPixel(last.x + dx, last.y + dy) != background) ++ink;
    return ink;
  };
  ClickInputBox();
  for (int i = 0; i < 4; ++i) {
    if (i == 3) {
      ASSERT_EQ(inkNearLast(), 0) << "nothing is drawn at the fourth point yet";
    }
    Type(std::to_string(static_cast<int>(pts[i][0])) + "," + std::to_string(static_cast<int>(pts[i][1])));
    Enter();
  }
  ASSERT_EQ(doc.CurveInputCount, 4);
  EXPECT_GT(inkNearLast(), 0) << "the preview does not reach the fourth point";
  MoveTo(w, 40, 350);
  EXPECT_GT(inkNearLast(), 0) << "the preview lost the fourth point when the mouse moved";

  ClickAt(w, 40, 350, MouseButton::mbRight);
  platform::MenuItem* end = w.Input().FindItem("EndItem");
  ASSERT_NE(end, nullptr);
  end->Click();
  platform::Application::ProcessMessages();
  ASSERT_EQ(doc.ElementCount, 1);
  ASSERT_EQ(doc.Elements[0].Kind, EK_CURVE);
  const int width = w.PaintBox1->Width(), height = w.PaintBox1->Height();
  std::vector<platform::TColor> shown;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) shown.push_back(canvas.GetPixel(x, y));
  w.FormPaint();
  int differ = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.GetPixel(x, y) != shown[static_cast<std::size_t>(y * width + x)]) ++differ;
  EXPECT_EQ(differ, 0) << "pixels of the preview stayed on the screen";
}

// After typed coordinates the input box keeps the focus; End (the prompts'
// 終了はEnd) pressed there with nothing typed ends the step all the same.
TEST_F(DrawingScenarios, EndKeyInTheInputBoxEndsTheStepAfterTypedPoints) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  StartCommand(kLineTab, "OpenSplineButton");
  ClickInputBox();
  for (const char* p : {"100,10", "110,30", "125,10"}) {
    Type(p);
    Enter();
  }
  ASSERT_EQ(doc.CurveInputCount, 3);
  ASSERT_EQ(&KeyboardFocus(), controls().InputComboBox) << "the input box has the focus";
  PressKey(platform::VK_END, 0);
  ASSERT_EQ(doc.ElementCount, 1) << "End in the input box did not end the curve";
  EXPECT_EQ(doc.Elements[0].Kind, EK_CURVE);
}

// 手動穴 of the MILL tab: hole positions typed in the input box, then End
// (the prompt says 終了はEnd) pressed where the focus is, the input box:
// the holes become a stage.
TEST_F(DrawingScenarios, EndKeyInTheInputBoxEndsTheManualHoles) {
  NewDrawing();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  Button("millHandHoleButton").Click();
  ClickInputBox();
  Type("33");
  Enter();
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::Edit*>(f.FindComponent("EditEndZ"))->SetText("-10");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("10");
  Enter();
  ASSERT_EQ(Panel(1), Jp("穴位置を指示して下さい（終了はEnd）"));
  for (const char* p : {"20,20", "40,40"}) {
    Type(p);
    Enter();
  }
  ASSERT_TRUE(CamJob().Stages.empty());
  ASSERT_EQ(&KeyboardFocus(), controls().InputComboBox) << "the input box has the focus";
  PressKey(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 1u) << "End in the input box did not end the holes";
  CamJob() = CamJobState{};
}

// A drawing of more elements than are redrawn one by one: the window trap
// over the whole view marks every one and shows each in the trap colour, a
// typed move of 10,5 moves them all, Ctrl+Z and Ctrl+A undo and redo it,
// and the backing image shows every element where it is after each.
TEST_F(DrawingScenarios, LargeDrawingTrappedMovedUndoneAndRedoneWhole) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  // 80 x 64 short lines, 5 pixels apart.
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 80; ++i) {
      const tgDPoint a = ScreenToWorld(doc, 40 + 5 * i, 40 + 5 * j);
      const tgDPoint b = ScreenToWorld(doc, 43 + 5 * i, 40 + 5 * j);
      ASSERT_GE(doc.AddLine(1, 0, 1, a.x, a.y, b.x, b.y, 0), 0);
    }
  const int count = doc.ElementCount;
  doc.Hooks.RepaintPage(doc, 0);
  std::vector<tgDrawBase> placed;
  for (int k = 0; k < count; ++k) placed.push_back(doc.Elements[static_cast<std::size_t>(k)]);
  platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
  const platform::TColor trap = PaletteColor(20);
  // Elements shown in the trap colour at their middle, with (dx, dy) added
  // (within a pixel: the way back to the screen may round the other way;
  // the next element is 5 pixels away).
  auto trappedInk = [&](double dx, double dy) {
    int n = 0;
    for (const tgDrawBase& e : placed) {
      const platform::TPoint p =
          ScreenOf(w, (e.Line.X1 + e.Line.X2) / 2 + dx, (e.Line.Y1 + e.Line.Y2) / 2 + dy);
      bool shown = false;
      for (int y = p.y - 1; y <= p.y + 1; ++y)
        for (int x = p.x - 1; x <= p.x + 1; ++x) shown = shown || canvas.GetPixel(x, y) == trap;
      if (shown) ++n;
    }
    return n;
  };
  ASSERT_EQ(trappedInk(0, 0), 0);

  StartCommand(kMoveTab, "TrapButton");
  ClickAt(w, 10, 10);
  ClickAt(w, 480, 380);
  for (int k = 0; k < count; ++k) ASSERT_EQ(doc.Elements[static_cast<std::size_t>(k)].Trapped, 1) << k;
  EXPECT_EQ(trappedInk(0, 0), count);

  StartCommand(kMoveTab, "MoveButton");
  ClickInputBox();
  Type("10,5");
  Enter();
  auto movedBy = [&](double dx, double dy) {
    for (int k = 0; k < count; ++k) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(k)];
      const tgDrawBase& p = placed[static_cast<std::size_t>(k)];
      if (e.Line.X1 != p.Line.X1 + dx || e.Line.Y1 != p.Line.Y1 + dy || e.Line.X2 != p.Line.X2 + dx ||
          e.Line.Y2 != p.Line.Y2 + dy || e.Trapped != 1)
        return false;
    }
    return true;
  };
  ASSERT_TRUE(movedBy(10, 5));
  EXPECT_EQ(doc.UndoStepNo, 1);
  const int movedInk = trappedInk(10, 5);
  EXPECT_EQ(movedInk, count);

  // Ctrl+Z and Ctrl+A (redo) on the drawing.
  ClickAt(w, 490, 390);  // the keyboard back to the drawing; the move beeps at a free point
  std::uint16_t key = 'Z';
  ASSERT_TRUE(form().IsShortCut(key, platform::ssCtrl));
  ASSERT_TRUE(movedBy(0, 0));
  EXPECT_EQ(trappedInk(0, 0), count);
  key = 'A';
  ASSERT_TRUE(form().IsShortCut(key, platform::ssCtrl));
  ASSERT_TRUE(movedBy(10, 5));
  EXPECT_EQ(trappedInk(10, 5), count);
}

TEST_F(DrawingScenarios, HighlightTakenAwayLeavesTheLineAsItWasDrawn) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DrawLine(w, 80, 150, 380, 150);
  ASSERT_EQ(doc.ElementCount, 1);
  const platform::TPoint a = StartOf(w, doc.Elements[0]), b = EndOf(w, doc.Elements[0]);
  StartCommand(kEditTab, "DeleteButton");
  const int drawn = InkAlong(w, a, b);
  MoveTo(w, 200, a.y);
  ASSERT_EQ(doc.PickState, 0) << "the line under the mouse is highlighted";
  EXPECT_GT(InkAlong(w, a, b), drawn);
  MoveTo(w, 200, a.y + 60);
  ASSERT_EQ(doc.PickState, -1);
  EXPECT_EQ(InkAlong(w, a, b), drawn);
}

TEST_F(DrawingScenarios, CaptionOfANewDrawingIsTheNativePath) {
  TDrawingWindow& w = NewDrawing();
  EXPECT_EQ(w.Caption().find('\\'), std::string::npos) << w.Caption();
  EXPECT_EQ(w.Caption(), Path("DRAW/NONAME1.ra8"));
  EXPECT_EQ(w.Document().Caption, w.Caption());
}

TEST_F(DrawingScenarios, StatusBarIsEmptiedWhenTheLastDrawingCloses) {
  TDrawingWindow& w = NewDrawing();
  DrawLine(w, 100, 100, 200, 100);
  ASSERT_FALSE(Panel(1).empty());
  ASSERT_FALSE(Panel(7).empty());
  ASSERT_FALSE(Panel(9).empty());
  NewDrawing();
  Choose("FileCloseItem");
  EXPECT_FALSE(Panel(9).empty()) << "a drawing is still open";
  responder().QueueAnswer(platform::IDNO);  // the first drawing was changed: not saved
  Choose("FileCloseItem");
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  for (int panel : {1, 7, 8, 9, 10, 11}) EXPECT_EQ(Panel(panel), "") << "panel " << panel;
}

// Closing one of two drawings (maximised, the changed one not saved)
// leaves the page and layer panel listing the drawing that stays, not the
// closed one.
TEST_F(DrawingScenarios, PagePanelListsTheDrawingThatStaysAfterAClose) {
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "normal");
    TDrawingWindow& first = NewDrawing();
    if (maximised) first.SetWindowState(platform::WindowState::wsMaximized);
    TDrawingWindow& second = NewDrawing();
    if (maximised) second.SetWindowState(platform::WindowState::wsMaximized);
    ASSERT_EQ(&Active(), &second);
    TMDIChild& doc = second.Document();
    doc.AddPage("Second1");
    doc.AddPage("Second2");
    doc.Modified = 1;
    doc.RefreshPageGrid();
    platform::StringGrid& grid = *form().PageGrid;
    ASSERT_EQ(grid.RowCount(), 3);

    responder().QueueAnswer(platform::IDNO);
    Choose("FileCloseItem");
    ASSERT_EQ(ActiveDrawingWindow(), &first.Document());
    EXPECT_EQ(grid.RowCount(), first.Document().PageCount());
    for (int row = 0; row < grid.RowCount(); ++row)
      EXPECT_EQ(grid.Cells(1, row), first.Document().Pages[static_cast<std::size_t>(row)].Name) << row;
    EXPECT_EQ(Panel(9), "L" + std::string(6, ' ') + "0") << "the element count of the drawing that stays";
    Choose("FileCloseItem");
    ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  }
}

// ---- recent files and files the program cannot open

TEST_F(DrawingScenarios, RecentFilesAreInTheFileMenuAfterARestart) {
  TDrawingWindow& w = NewDrawing();
  const std::string path = Path("kept.ra8");
  responder().QueueDialogText(path);
  Choose("AcFileSaveAsItem");
  (void)w;
  ASSERT_TRUE(Item("MRUFileItem1")->Visible());
  Restart();
  platform::MenuItem* recent = Item("MRUFileItem1");
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->Visible());
  EXPECT_NE(recent->Caption().find("kept.ra8"), std::string::npos) << recent->Caption();
  EXPECT_EQ(nullptr, Item("MRUFileItem2"));
  Choose("MRUFileItem1");
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  EXPECT_EQ(Active().Caption(), path);
}

TEST_F(DrawingScenarios, FileTypeNotYetReadableIsNamedWithItsReasonAndStaysOutOfTheRecentFiles) {
  for (const char* name : {"part.dwg", "notes.txt", "noextension"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    std::ofstream(path) << "not a drawing";
    responder().Reset();
    responder().QueueDialogText(path);
    Choose("AcFileOpenItem");
    EXPECT_EQ(ActiveDrawingWindow(), nullptr);
    ASSERT_EQ(responder().shown.size(), 1u) << "one message";
    const std::string& text = responder().shown[0].text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_GT(text.size(), path.size() + 4) << "and the reason";
    EXPECT_EQ(form().MRUFiles.Count(), 0);
    EXPECT_EQ(nullptr, Item("MRUFileItem1"));
  }
}

TEST_F(DrawingScenarios, OpenDialogOffersOnlyWhatOpens) {
  responder().QueueDialogCancel();
  Choose("AcFileOpenItem");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  const std::string filter = responder().file_dialogs[0].filter;
  for (const char* ext : {"*.ra8", "*.ro7", "*.do4", "*.dxf", "*.dwg", "*.jww", "*.sfc", "*.nc"})
    EXPECT_NE(filter.find(ext), std::string::npos) << ext << " in " << filter;
  for (const char* ext : {"*.*"})
    EXPECT_EQ(filter.find(ext), std::string::npos) << ext << " in " << filter;
}

// ---- the keyboard: shortcuts, the input box, prompts

class KeyboardScenarios : public DrawingScenarios {
 protected:
  // The letter shortcuts switched on as the user does: the button pressed.
  void ShortcutsOn() {
    platform::ToolButton& kbd = Button("KbdShortCutButton");
    if (!kbd.Down()) kbd.Click();
    ASSERT_TRUE(kbd.Down());
  }
};

TEST_F(KeyboardScenarios, LetterShortcutStartsItsCommandAndLeavesNoLetterBehind) {
  TDrawingWindow& w = NewDrawing();
  ShortcutsOn();
  StartCommand(kLineTab, "LineButton");
  MoveTo(w, 150, 150);
  PressKey('A', 'a');
  EXPECT_EQ(form().CurrentCommand, Button("CircleButton").Tag());
  EXPECT_EQ(controls().CommandPanel->ActivePageIndex(), 2);
  EXPECT_EQ(controls().InputComboBox->Text(), "");
  PressKey('L', 'l');
  EXPECT_EQ(form().CurrentCommand, Button("LineButton").Tag());
  EXPECT_EQ(controls().InputComboBox->Text(), "");
  EXPECT_EQ(&KeyboardFocus(), w.PaintBox1) << "the keys stay with the drawing";
}

TEST_F(KeyboardScenarios, TypingStartedOnTheDrawingGoesOnInTheInputBox) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  ShortcutsOn();
  StartCommand(kLineTab, "LineButton");
  const std::int32_t line = form().CurrentCommand;
  MoveTo(w, 150, 150);
  // Coordinates typed over the drawing: the first character moves the
  // keyboard to the input box, the others follow it there.
  Type("10,20");
  EXPECT_EQ(controls().InputComboBox->Text(), "10,20");
  Enter();
  Type("110,70");
  Enter();
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X1, 10);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.Y1, 20);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X2, 110);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.Y2, 70);

  // Letters typed into the input box are text, not shortcuts.
  Type("1abc");
  EXPECT_EQ(controls().InputComboBox->Text(), "1abc");
  EXPECT_EQ(form().CurrentCommand, line);
  EXPECT_EQ(controls().CommandPanel->ActivePageIndex(), kLineTab);
  // A click on the drawing gives the keys back to it.
  ClickAt(w, 300, 300);
  EXPECT_EQ(&KeyboardFocus(), w.PaintBox1);
}

TEST_F(KeyboardScenarios, ACommandStartedShowsNoPromptOfTheCommandBefore) {
  TDrawingWindow& w = NewDrawing();
  StartCommand(kLineTab, "LineButton");
  ClickAt(w, 100, 100);
  const std::string linePrompt = Panel(1);
  ASSERT_FALSE(linePrompt.empty());
  // A command that sets no prompt of its own (注記's button given one that
  // does nothing, for the length of this test).
  platform::ToolButton& text = Button("TextButton");
  const auto number = static_cast<std::int32_t>(text.Tag());
  const StateFunction before = StateFunctionOf(number);
  SetStateFunction(number, [](TMDIChild&, int) {});
  text.SetEnabled(true);
  if (platform::TabSheet* sheet = form().Controls->CommandPanel->Pages(kTextTab)) sheet->SetEnabled(true);
  StartCommand(kTextTab, "TextButton");
  EXPECT_EQ(Panel(0), text.Hint());
  EXPECT_NE(Panel(1), linePrompt);
  SetStateFunction(number, before);
}

TEST_F(DrawingScenarios, RightClickMenuOpensAtThePointer) {
  TDrawingWindow& w = NewDrawing();
  w.SetBounds(60, 40, 500, 400);  // the window away from the corner of the drawing area
  platform::Application::ProcessMessages();
  ClickAt(w, 120, 90, MouseButton::mbRight);
  platform::PopupMenu& menu = *w.Input().PopupMenu1;
  ASSERT_EQ(menu.PopupCount(), 1);
  const platform::TPoint expected = w.PaintBox1->ClientToScreen({120, 90});
  EXPECT_EQ(menu.LastPopupPoint().x, expected.x);
  EXPECT_EQ(menu.LastPopupPoint().y, expected.y);
  EXPECT_GE(expected.x, 120 + 60);
  EXPECT_GE(expected.y, 90 + 40);
}

TEST_F(DrawingScenarios, DimensionFollowsTheCursorWhileItIsPlaced) {
  TDrawingWindow& w = NewDrawing();
  TMDIChild& doc = w.Document();
  DrawLine(w, 80, 250, 380, 250);
  ASSERT_EQ(doc.ElementCount, 1);
  StartCommand(kDimTab, "DimHorizonButton");
  ClickAt(w, 80, 250);  // the line's two ends
  ClickAt(w, 380, 250);
  ASSERT_EQ(form().CurrentStep, 3) << "the position is asked";
  platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
  const platform::TColor background = Background(w);
  auto inkAbove = [&] {
    int ink = 0;
    for (int y = 120; y <= 215; ++y)
      for (int x = 60; x <= 400; ++x) ink += canvas.GetPixel(x, y) != background;
    return ink;
  };
  const int before = inkAbove();
  MoveTo(w, 230, 160);
  const int following = inkAbove();
  EXPECT_GT(following, before + 100) << "the dimension is shown where it would go";
  MoveTo(w, 230, 300);
  EXPECT_LT(inkAbove(), following) << "and goes with the cursor";
  ClickAt(w, 230, 160);
  ASSERT_EQ(doc.ElementCount, 2);
  EXPECT_EQ(doc.Elements[1].Kind, EK_DIM_LINEAR);
}

}  // namespace
}  // namespace qz
