#pragma once
// The drawing commands as a user runs them in the real main window: a
// command tab and its button, clicks on the drawing window, values typed
// into the input box, menu items; the drawing saved, closed and opened
// again, and the ink the reopened drawing puts on the window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/view_transform.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"

namespace qz::testing_support {

class DrawWindowTest : public ProgramWindowTest {
 protected:
  static constexpr int kPointTab = 0;
  static constexpr int kLineTab = 1;
  static constexpr int kCircleTab = 2;
  static constexpr int kSymbolTab = 3;
  static constexpr int kDimTab = 4;
  static constexpr int kTextTab = 5;
  static constexpr int kMarkTab = 6;
  static constexpr int kEditTab = 7;
  static constexpr int kMoveTab = 8;

  MainWindowControls& controls() { return *form().Controls; }
  /// A tool button of the window, on a command tab or a tool bar.
  platform::ToolButton& Button(const char* name) {
    platform::ToolButton* b = controls().Button(name);
    if (!b) b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  // The command chosen as the user does: its tab, then its button, which
  // must be enabled.
  void StartCommand(int tab, const char* button) {
    controls().CommandPanel->ClickTab(tab);
    platform::ToolButton* b = controls().Button(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->Enabled()) << button;
    b->Click();
  }
  TMDIChild& NewDrawing() {
    Button("FileNewButton").Click();
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    Surface().Repaint();
    return *doc;
  }
  platform::Control& Surface() { return *DrawingWindowOf(*ActiveDrawingWindow())->PaintBox1; }
  void Type(const std::string& text) {
    controls().InputComboBox->SetText(text);
    controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
  }
  // The mouse moves onto a drawing point and clicks: on an element it picks
  // it, in empty space it gives the point.
  void ClickAt(double x, double y) {
    const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), x, y);
    const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
    Surface().MouseMove(0, px - 1, py);
    Surface().MouseMove(0, px, py);
    Surface().MouseDown(platform::MouseButton::mbLeft, 0, px, py);
    Surface().MouseUp(platform::MouseButton::mbLeft, 0, px, py);
  }
  // The point the window gives for a free click at (x, y).
  tgDPoint Clicked(double x, double y) {
    const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), x, y);
    return ScreenToWorldSnapped(*ActiveDrawingWindow(), static_cast<int>(std::lround(p.x)),
                                static_cast<int>(std::lround(p.y)));
  }
  void Choose(const std::string& name) {
    auto* m = dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
    ASSERT_NE(m, nullptr) << name;
    ASSERT_TRUE(m->Visible() && m->Enabled()) << name;
    m->Click();
    platform::Application::ProcessMessages();
  }
  std::string Prompt() { return controls().StatusBar->Panels()[1]->Text(); }
  // With tabs changing under the mouse, the pointer rests on each tab the
  // command panel shows: the page of that tab comes to the front.
  void HoverEachCommandTab() {
    program_->Config().CommandTabClickCheck = false;
    platform::PageControl& tabs = *controls().CommandPanel;
    int visible = 0;
    for (int i = 0; i < tabs.PageCount(); ++i) visible += tabs.Pages(i)->TabVisible() ? 1 : 0;
    ASSERT_GT(visible, 0);
    for (int tab = visible - 1; tab >= 0; --tab) {
      const platform::TRect r = tabs.TabRect(tab);
      tabs.MouseMove(0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      ASSERT_NE(tabs.ActivePage(), nullptr);
      EXPECT_TRUE(tabs.ActivePage()->TabVisible()) << "tab " << tab << " showed " << tabs.ActivePage()->Name();
      EXPECT_EQ(tabs.ActivePage()->TabIndex(), tab) << tabs.ActivePage()->Name();
    }
  }
  // A typed two-point line with the line command.
  void TypedLine(const char* a, const char* b) {
    StartCommand(kLineTab, "LineButton");
    Type(a);
    Type(b);
  }
  const tgDrawBase& Last(const TMDIChild& doc) {
    return doc.Elements[static_cast<std::size_t>(doc.ElementCount - 1)];
  }
  // Saves the drawing as `name` in the scratch folder, closes it and opens
  // it again; the reopened drawing, or null.
  TMDIChild* SaveCloseAndReopen(const std::string& name) {
    const std::string path = Path(name);
    responder().QueueDialogText(path);
    Choose("AcFileSaveAsItem");
    EXPECT_TRUE(std::filesystem::exists(path));
    Choose("FileCloseItem");
    EXPECT_EQ(ActiveDrawingWindow(), nullptr);
    responder().QueueDialogText(path);
    Choose("AcFileOpenItem");
    return ActiveDrawingWindow();
  }
  // Repaints the active drawing; whether there is ink at (or next to) the
  // drawing point (x, y).
  bool InkAt(double x, double y) {
    platform::Canvas& canvas = *DrawingWindowOf(*ActiveDrawingWindow())->PaintBox1->GetCanvas();
    const platform::TColor background = canvas.GetPixel(2, Surface().Height() - 3);
    const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), x, y);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (canvas.GetPixel(static_cast<int>(std::lround(p.x)) + dx,
                            static_cast<int>(std::lround(p.y)) + dy) != background)
          return true;
    return false;
  }
};

}  // namespace qz::testing_support
