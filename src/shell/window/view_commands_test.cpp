// The view and tool commands driven through the real main window: typed
// lines undone and redone through the Edit menu, the tool bar and the keys;
// Save enabled by a change; box zoom by two clicks, view back and forward;
// fit of a drawing far from the origin; the other keys of the window.
#include "shell/window/view_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_table.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "platform/containers.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::ssCtrl;
using platform::ssShift;

class ViewCommandsTest : public testing_support::ProgramWindowTest {
 protected:
  MainWindowControls& controls() { return *form().Controls; }
  platform::ToolButton* Button(const char* name) {
    return dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name));
  }
  platform::MenuItem* Item(const char* name) {
    return dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), name));
  }
  platform::Action* ActionOf(const char* name) {
    return dynamic_cast<platform::Action*>(form().FindComponent(name));
  }
  /// What the program does when it has nothing else to do: pending calls,
  /// paints and the actions' enabled states.
  void Idle() { platform::Application::ProcessMessages(); }

  void Choose(const char* item) {
    Item(item)->Click();
    Idle();
  }
  void Press(const char* button) {
    Button(button)->Click();
    Idle();
  }

  TDrawingWindow& NewDrawing() {
    Button("FileNewButton")->Click();
    Idle();
    auto* w = dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  TMDIChild& doc() { return dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->Document(); }
  TDrawingWindow& window() { return *dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild()); }

  /// Types into the command input box and presses Enter.
  void Type(const std::string& text) {
    form().SetActiveControl(controls().InputComboBox);
    controls().InputComboBox->SetText(text);
    controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
    Idle();
  }
  /// The drawing window takes the keyboard focus (the user clicks it).
  void FocusDrawing() {
    window().PaintBox1->SetFocus();
    Idle();
  }
  /// A key pressed on the drawing window.
  void Key(std::uint16_t key, platform::ShiftState shift = 0) {
    FocusDrawing();
    window().PaintBox1->KeyDown(key, shift);
    Idle();
  }
  void Click(int x, int y) {
    // The move after a click is not taken as a move: the pointer travels.
    window().PaintBox1->MouseMove(0, x - 1, y - 1);
    window().PaintBox1->MouseMove(0, x, y);
    window().PaintBox1->MouseDown(platform::MouseButton::mbLeft, 0, x, y);
    window().PaintBox1->MouseUp(platform::MouseButton::mbLeft, 0, x, y);
    Idle();
  }

  /// The live lines of the drawing as (x1, y1, x2, y2).
  std::vector<std::array<double, 4>> Lines() {
    std::vector<std::array<double, 4>> lines;
    for (int i = 0; i < doc().ElementCount; ++i) {
      const tgDrawBase& e = doc().Elements[static_cast<std::size_t>(i)];
      if (!doc().IsDeleted(i) && e.Kind == EK_LINE) lines.push_back({e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2});
    }
    return lines;
  }
  bool Enabled(const char* item, const char* button) {
    const bool on = Item(item)->Enabled();
    EXPECT_EQ(on, Button(button)->Enabled()) << item << " and " << button << " disagree";
    return on;
  }
};

TEST_F(ViewCommandsTest, TypedLinesUndoAndRedoThroughMenuToolBarAndKeys) {
  NewDrawing();
  ASSERT_EQ(form().CurrentCommand, 1000) << "the program starts with the line command";
  EXPECT_FALSE(Enabled("UndoItem", "UndoButton")) << "nothing to undo in a new drawing";
  EXPECT_FALSE(Enabled("RedoItem", "RedoButton"));
  for (const char* p : {"0,0", "100,0", "100,0", "100,50", "100,50", "0,50"}) Type(p);
  using L = std::array<double, 4>;
  const std::vector<L> three = {L{0, 0, 100, 0}, L{100, 0, 100, 50}, L{100, 50, 0, 50}};
  ASSERT_EQ(Lines(), three);
  EXPECT_FALSE(Enabled("UndoItem", "UndoButton")) << "the focus is still in the input box";
  FocusDrawing();
  EXPECT_TRUE(Enabled("UndoItem", "UndoButton"));
  EXPECT_FALSE(Enabled("RedoItem", "RedoButton"));
  EXPECT_EQ(Item("UndoItem")->GetShortCut(), platform::scCtrl | 'Z');
  EXPECT_EQ(Item("RedoItem")->GetShortCut(), platform::scCtrl | 'A');

  // Undo twice (the Edit menu, then the tool bar), redo once (Ctrl+A).
  Choose("UndoItem");
  EXPECT_EQ(Lines(), (std::vector<L>{three[0], three[1]}));
  EXPECT_TRUE(Enabled("RedoItem", "RedoButton"));
  Press("UndoButton");
  EXPECT_EQ(Lines(), (std::vector<L>{three[0]}));
  Key('A', ssCtrl);
  EXPECT_EQ(Lines(), (std::vector<L>{three[0], three[1]}));

  // Undo twice with Ctrl+Z; redo once with the tool bar, once with the menu.
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(Enabled("UndoItem", "UndoButton")) << "everything is undone";
  Key('Z', ssCtrl);
  EXPECT_TRUE(Lines().empty());
  Press("RedoButton");
  Choose("RedoItem");
  EXPECT_EQ(Lines(), (std::vector<L>{three[0], three[1]}));
  Choose("RedoItem");
  EXPECT_EQ(Lines(), three);
  EXPECT_FALSE(Enabled("RedoItem", "RedoButton"));
}

TEST_F(ViewCommandsTest, CtrlZInTheInputBoxDoesNotUndoTheDrawing) {
  NewDrawing();
  Type("0,0");
  Type("10,10");
  ASSERT_EQ(Lines().size(), 1u);
  // The drawing window, then the input box again take the focus.
  FocusDrawing();
  EXPECT_TRUE(Enabled("UndoItem", "UndoButton"));
  controls().InputComboBox->SetFocus();
  Idle();
  EXPECT_FALSE(Enabled("UndoItem", "UndoButton")) << "Ctrl+Z belongs to the focused input box";
  EXPECT_EQ(controls().InputComboBox->KeyDown('Z', ssCtrl), 'Z') << "the key reaches the box";
  Idle();
  EXPECT_EQ(Lines().size(), 1u);
  // Back on the drawing, Ctrl+Z undoes.
  Key('Z', ssCtrl);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ViewCommandsTest, SaveIsEnabledByAChangeAlsoAfterSaveAs) {
  platform::Action* save = ActionOf("AcFileSave");
  EXPECT_EQ(save->GetShortCut(), platform::scCtrl | 'S');
  NewDrawing();
  EXPECT_FALSE(Enabled("AcFileSaveItem", "FileSaveButton")) << "a new drawing has nothing to save";
  Type("0,0");
  Type("40,0");
  EXPECT_TRUE(Enabled("AcFileSaveItem", "FileSaveButton"));

  const std::string path = Path("DRAW/first.ra8");
  responder().QueueDialogText(path);
  Button("FileSaveAsButton")->Click();
  Idle();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(Enabled("AcFileSaveItem", "FileSaveButton")) << "just saved";
  Type("40,0");
  Type("40,30");
  EXPECT_TRUE(Enabled("AcFileSaveItem", "FileSaveButton")) << "changed after Save As";
  const auto before = std::filesystem::file_size(path);
  Key('S', ssCtrl);
  EXPECT_FALSE(Enabled("AcFileSaveItem", "FileSaveButton"));
  EXPECT_GT(std::filesystem::file_size(path), before) << "Ctrl+S wrote the second line";
}

TEST_F(ViewCommandsTest, BoxZoomByTwoClicksThenBackAndForward) {
  NewDrawing();
  TMDIChild& d = doc();
  const double scale0 = d.Scale;
  const auto offset0 = d.ViewOffset;
  EXPECT_EQ(ActionOf("AcBoxZoom")->GetShortCut(), platform::VK_F2);
  Key(platform::VK_F2);
  EXPECT_EQ(form().CurrentCommand, -1);
  EXPECT_TRUE(Button("BoxZoomButton")->Down());
  Click(100, 80);
  EXPECT_EQ(form().CurrentStep, 2);
  const tgDPoint a = d.InputPoint;  // the corners as the command took them
  const int beeps0 = responder().beeps;
  Click(260, 160);
  const tgDPoint b = d.InputPoint;
  EXPECT_EQ(responder().beeps, beeps0);
  EXPECT_EQ(form().CurrentCommand, 1000) << "the line command is given back";
  EXPECT_FALSE(Button("BoxZoomButton")->Down());
  // Where the corners were on the window before the zoom.
  const double zoomed = d.Scale;
  const auto offsetZoomed = d.ViewOffset;
  d.Scale = scale0;
  d.ViewOffset = offset0;
  const ScreenPoint a0 = WorldToScreen(d, a.x, a.y), b0 = WorldToScreen(d, b.x, b.y);
  d.Scale = zoomed;
  d.ViewOffset = offsetZoomed;
  const double w0 = std::fabs(std::trunc(a0.x) - std::trunc(b0.x)), h0 = std::fabs(std::trunc(a0.y) - std::trunc(b0.y));
  ASSERT_GT(w0, 100);
  ASSERT_GT(h0, 50);
  // The box fills the window along its tighter side and sits in the middle.
  const double factor = std::min(2.0 * d.ViewCentre[0] / w0, 2.0 * d.ViewCentre[1] / h0);
  EXPECT_NEAR(zoomed, scale0 * factor, 1e-9);
  const ScreenPoint pa = WorldToScreenExact(d, a.x, a.y), pb = WorldToScreenExact(d, b.x, b.y);
  EXPECT_NEAR((pa.x + pb.x) / 2, d.ViewCentre[0], 2 * factor);
  EXPECT_NEAR((pa.y + pb.y) / 2, d.ViewCentre[1], 2 * factor);
  EXPECT_NEAR(std::max(std::fabs(pa.x - pb.x) / (2.0 * d.ViewCentre[0]), std::fabs(pa.y - pb.y) / (2.0 * d.ViewCentre[1])),
              1.0, 0.02)
      << "the box spans the window in one direction";

  Key(platform::VK_F4);
  EXPECT_EQ(d.Scale, scale0);
  EXPECT_EQ(d.ViewOffset, offset0);
  Key(platform::VK_F5);
  EXPECT_EQ(d.Scale, zoomed);
  EXPECT_EQ(d.ViewOffset, offsetZoomed);
  // The tool-bar buttons do the same.
  Press("ViewBackButton");
  EXPECT_EQ(d.Scale, scale0);
  Press("ViewFowerdButton");
  EXPECT_EQ(d.Scale, zoomed);
}

TEST_F(ViewCommandsTest, BoxZoomRefusesAFlatBoxAndEscGivesTheCommandBack) {
  NewDrawing();
  const double scale0 = doc().Scale;
  Press("BoxZoomButton");
  Click(100, 80);
  const int beeps = responder().beeps;
  Click(200, 80);
  EXPECT_EQ(responder().beeps, beeps + 1) << "no height";
  EXPECT_EQ(form().CurrentStep, 2);
  Key(platform::VK_ESCAPE);
  EXPECT_EQ(form().CurrentCommand, 1000);
  EXPECT_EQ(doc().Scale, scale0);
  // Without a drawing, F2 only releases the button.
  window().Close();
  Idle();
  ASSERT_EQ(form().MDIChildCount(), 0);
  form().KeyDown(platform::VK_F2, 0);
  EXPECT_FALSE(Button("BoxZoomButton")->Down());
}

// The window-pixel box of the drawing's lines, circles and arcs (ends and
// centre +- radius).
struct PixelBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
PixelBox DrawingBox(const TMDIChild& d) {
  PixelBox b;
  auto widen = [&](double x, double y) {
    const ScreenPoint p = WorldToScreenExact(d, x, y);
    b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x), b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
  };
  for (int i = 0; i < d.ElementCount; ++i) {
    const tgDrawBase& e = d.Elements[static_cast<std::size_t>(i)];
    if (d.IsDeleted(i) || e.Page != d.CurrentPage) continue;
    if (e.Kind == EK_LINE) {
      widen(e.Line.X1, e.Line.Y1);
      widen(e.Line.X2, e.Line.Y2);
    } else if (e.Kind == EK_CIRCLE) {
      widen(e.Arc.Cx - e.Arc.R, e.Arc.Cy - e.Arc.R);
      widen(e.Arc.Cx + e.Arc.R, e.Arc.Cy + e.Arc.R);
    }
  }
  return b;
}

TEST_F(ViewCommandsTest, FitShowsADrawingFarFromTheOriginFillingTheWindow) {
  const std::filesystem::path dxf = std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "example_2000.dxf";
  if (!std::filesystem::exists(dxf)) GTEST_SKIP() << "shared test data missing: " << dxf;
  responder().QueueDialogText(dxf.string());
  Press("FileOpenButton");
  ASSERT_EQ(form().MDIChildCount(), 1) << "File > Open opened the drawing";
  TMDIChild& d = doc();
  ASSERT_GT(d.ElementCount, 100);
  const double opened = d.Scale;
  // Look elsewhere first: a box zoom into the corner.
  Key(platform::VK_F2);
  Click(10, 10);
  Click(40, 30);
  ASSERT_EQ(form().CurrentCommand, 1000);
  const double zoomedIn = d.Scale;

  EXPECT_EQ(ActionOf("AcAutoScale")->GetShortCut(), platform::VK_F3);
  Key(platform::VK_F3);
  EXPECT_LT(d.Scale, zoomedIn);
  const PixelBox b = DrawingBox(d);
  const double cx = d.ViewCentre[0], cy = d.ViewCentre[1];
  // The drawing's texts (an insert scaled up a thousandfold) reach beyond
  // what the smallest zoom shows in this window: the fit then centres the
  // whole drawing, texts included, so its lines stay near the middle
  // without all of them lying inside.
  if (d.Scale > 0.00005) {
    EXPECT_GE(b.x0, -1);
    EXPECT_GE(b.y0, -1);
    EXPECT_LE(b.x1, 2 * cx + 1);
    EXPECT_LE(b.y1, 2 * cy + 1);
  } else {
    EXPECT_NEAR((b.y0 + b.y1) / 2, cy, 0.1 * cy) << "centred";
  }
  EXPECT_NEAR((b.x0 + b.x1) / 2, cx, 0.1 * cx) << "centred";
  EXPECT_GT(std::max((b.x1 - b.x0) / (2 * cx), (b.y1 - b.y0) / (2 * cy)), 0.5) << "filling the window, not a speck";
  EXPECT_EQ(controls().Button("ScaleButton")->Caption().substr(0, 2), "S ");

  const double fitted = d.Scale;

  // The fit keeps no history: F4 goes back to the view before the box zoom.
  Key(platform::VK_F4);
  EXPECT_EQ(d.Scale, opened);
  // The tool-bar button fits too.
  Press("AllZoomButton");
  EXPECT_EQ(d.Scale, fitted);
}

TEST_F(ViewCommandsTest, EveryMainWindowActionWithAKeyHasIt) {
  const std::pair<const char*, const char*> keys[] = {
      {"AcBoxZoom", "F2"},           {"AcAutoScale", "F3"},      {"AcViewUndo", "F4"},
      {"AcViewRedo", "F5"},          {"AcCrossCursor", "F6"},    {"AcCut", "Ctrl+X"},
      {"AcCopy", "Ctrl+C"},          {"AcPaste", "Ctrl+V"},      {"AcUndo", "Ctrl+Z"},
      {"AcRedo", "Ctrl+A"},          {"AcPDF", "Ctrl+P"},        {"AcTrace", "Ctrl+T"},
      {"AcProjection", "Ctrl+I"},    {"AcScriptEdit", "F8"},     {"AcScriptRun", "F9"},
      {"AcToolPanel", "F10"},        {"AcPageInfoPanel", "F11"}, {"AcXGA", "Shift+Ctrl+X"},
      {"AcVGA", "Shift+Ctrl+V"},     {"AcFileNew", "Ctrl+N"},    {"AcFileOpen", "Ctrl+O"},
      {"AcFileSave", "Ctrl+S"},      {"AcPrint", "F7"},          {"AcMultiPrint", "Shift+F7"},
  };
  for (const auto& [name, key] : keys) {
    platform::Action* a = ActionOf(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->GetShortCut(), platform::TextToShortCut(key)) << name;
  }
  EXPECT_EQ(Item("NcViewItem")->GetShortCut(), platform::TextToShortCut("Ctrl+G"));
  EXPECT_EQ(Item("NcEditItem")->GetShortCut(), platform::TextToShortCut("Shift+Ctrl+G"));
  // Menu items linked to actions show the actions' keys.
  EXPECT_EQ(Item("CopyItem")->GetShortCut(), platform::TextToShortCut("Ctrl+C"));
  EXPECT_EQ(Item("AcFileSaveItem")->GetShortCut(), platform::TextToShortCut("Ctrl+S"));
}

// PDF export has something to write only while a drawing is open: its
// action and the Tools item follow the drawing windows.
TEST_F(ViewCommandsTest, PdfExportIsOfferedOnlyWhileADrawingIsOpen) {
  platform::Action* pdf = ActionOf("AcPDF");
  platform::MenuItem* item = Item("PDFItem");
  ASSERT_NE(pdf, nullptr);
  ASSERT_NE(item, nullptr);
  auto offered = [&] {
    EXPECT_EQ(item->Enabled(), pdf->Enabled());
    return pdf->Enabled();
  };
  Idle();
  ASSERT_EQ(form().MDIChildCount(), 0);
  EXPECT_FALSE(offered()) << "no drawing at start";
  TDrawingWindow& w = NewDrawing();
  EXPECT_TRUE(offered());
  w.Close();
  Idle();
  ASSERT_EQ(form().MDIChildCount(), 0);
  EXPECT_FALSE(offered()) << "the last drawing closed";
  // Ctrl+P with nothing open writes nothing and asks for no file.
  form().KeyDown('P', platform::ssCtrl);
  EXPECT_TRUE(responder().file_dialogs.empty());
}

TEST_F(ViewCommandsTest, CrossCursorPanelsWindowSizesAndFullScreen) {
  NewDrawing();
  platform::ToolButton* cross = Button("CrossCursorButton");
  const bool crossBefore = cross->Down();
  Key(platform::VK_F6);
  EXPECT_NE(cross->Down(), crossBefore);
  Key(platform::VK_F6);
  EXPECT_EQ(cross->Down(), crossBefore);

  ASSERT_TRUE(form().ToolPanel->Visible());
  Key(platform::VK_F10);
  EXPECT_FALSE(form().ToolPanel->Visible()) << "folded";
  Key(platform::VK_F10);
  EXPECT_TRUE(form().ToolPanel->Visible());
  auto* pageInfo = dynamic_cast<platform::Control*>(FindMainComponent(form(), "PageInfoPanel"));
  ASSERT_NE(pageInfo, nullptr);
  Key(platform::VK_F11);
  EXPECT_FALSE(pageInfo->Visible());
  Key(platform::VK_F11);
  EXPECT_TRUE(pageInfo->Visible());

  form().ToolPanel->SetWidth(333);
  Key('X', ssCtrl | ssShift);
  EXPECT_EQ(form().Width(), 1024);
  EXPECT_EQ(form().Height(), 768);
  EXPECT_EQ(form().ToolPanel->Width(), 270);
  Key('V', ssCtrl | ssShift);
  EXPECT_EQ(form().Width(), 800);
  EXPECT_EQ(form().Height(), 600);

  form().SetBounds(30, 40, 900, 700);
  Press("FullScreenButton");
  EXPECT_TRUE(form().FullScreen());
  EXPECT_EQ(form().GetBorderStyle(), platform::BorderStyle::bsNone);
  EXPECT_EQ(form().Left(), 0);
  EXPECT_EQ(form().Width(), platform::Screen::Width());
  EXPECT_EQ(form().Height(), platform::Screen::Height());
  Press("FullScreenButton");
  EXPECT_FALSE(form().FullScreen());
  EXPECT_EQ(form().GetBorderStyle(), platform::BorderStyle::bsSizeable);
  EXPECT_EQ(form().Left(), 30);
  EXPECT_EQ(form().Top(), 40);
  EXPECT_EQ(form().Width(), 900);
  EXPECT_EQ(form().Height(), 700);
}

TEST_F(ViewCommandsTest, DeleteAllOfOneClassAsksThenDeletesWithUndo) {
  // Without a drawing: a beep.
  const int beeps = responder().beeps;
  Choose("TextDeleteItem");
  EXPECT_EQ(responder().beeps, beeps + 1);
  NewDrawing();
  Type("0,0");
  Type("50,0");
  doc().AddText(0, 10, 10, 0, 3.5, "A", "", 0, 0);
  doc().AddText(0, 20, 10, 0, 3.5, "B", "", 0, 0);
  auto texts = [&] {
    int n = 0;
    for (int i = 0; i < doc().ElementCount; ++i)
      n += !doc().IsDeleted(i) && doc().Elements[static_cast<std::size_t>(i)].Kind == EK_TEXT;
    return n;
  };
  responder().QueueAnswer(platform::IDCANCEL);
  Choose("TextDeleteItem");
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_NE(responder().shown.back().text.find(platform::Jp("を全て削除しますか？")), std::string::npos);
  EXPECT_EQ(responder().shown.back().flags & platform::MB_ICONQUESTION, platform::MB_ICONQUESTION);
  EXPECT_EQ(texts(), 2) << "Cancel deletes nothing";
  responder().QueueAnswer(platform::IDOK);
  Choose("TextDeleteItem");
  EXPECT_EQ(texts(), 0);
  EXPECT_EQ(Lines().size(), 1u) << "only texts go";
  Key('Z', ssCtrl);
  EXPECT_EQ(texts(), 2) << "one undo step brings them back";
  responder().QueueAnswer(platform::IDOK);
  Choose("DimDeleteItem");
  EXPECT_EQ(texts(), 2) << "dimensions are another class";
}

TEST_F(ViewCommandsTest, SystemInformationAndTheInformationPanelMenu) {
  Choose("SysInfoItem");
  ASSERT_FALSE(responder().shown.empty());
  const std::string& info = responder().shown.back().text;
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 9) << info;
  EXPECT_NE(info.find(std::to_string(platform::Screen::Width()) + platform::Jp("×")), std::string::npos);
  EXPECT_EQ(info.substr(info.size() - 4), " Dot") << "no line feed after the last line";
  EXPECT_NE(info.find(" MByte\n"), std::string::npos);

  auto* memo = dynamic_cast<platform::Memo*>(FindMainComponent(form(), "InfoEditor"));
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(memo->GetPopupMenu(), nullptr) << "the pop-up menu is attached";
  memo->SetAllText("line one");
  Choose("InfoEditorCopy");
  EXPECT_EQ(platform::Clipboard().Text(), "line one");
  Choose("InfoEditorClean");
  EXPECT_EQ(memo->AllText(), "");
}

// The input box's pop-up menu: its whole text cut or copied, a paste typed
// at its end (one line of the clipboard).
TEST_F(ViewCommandsTest, InputBoxMenuCutsCopiesAndPastes) {
  platform::ComboBox& box = *form().Controls->InputComboBox;
  auto* menu = dynamic_cast<platform::PopupMenu*>(FindMainComponent(form(), "InputBoxMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(box.GetPopupMenu(), menu) << "the pop-up menu is attached to the input box";
  box.TypeText("10,20");
  Choose("InputBoxCopyItem");
  EXPECT_EQ(platform::Clipboard().Text(), "10,20");
  EXPECT_EQ(box.Text(), "10,20");
  Choose("InputBoxCutItem");
  EXPECT_EQ(platform::Clipboard().Text(), "10,20");
  EXPECT_EQ(box.Text(), "");
  box.TypeText("5,");
  platform::Clipboard().SetText("7\r\nnext line");
  Choose("InputBoxPasteItem");
  EXPECT_EQ(box.Text(), "5,7");
}

TEST_F(ViewCommandsTest, NcViewerStartsTheProgramOfTheSettingsAndSaysWhenItCannot) {
  EXPECT_EQ(NcToolArguments(NcToolCommandLine("")), std::vector<std::string>{});
  EXPECT_EQ(NcToolCommandLine("C:\\Tools\\View.exe"), "\"C:\\Tools\\View.exe");
  const std::string script = Path("viewer.sh");
  const std::string marker = Path("viewer started");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ntouch '" << marker << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  program_->Config().NcViewToolEdit = script;
  form().KeyDown('G', ssCtrl);  // no drawing is needed
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(std::filesystem::exists(marker));
  // A wrong path, or none set, is said: the menu item never does nothing
  // without a word.
  const struct {
    const char* Item;
    std::string Path;
    std::string Message;
  } cases[] = {
      {"NcEditItem", Path("missing editor"), Path("missing editor")},
      {"NcEditItem", "", platform::Jp("NC編集ツールが設定されていません。")},
      {"NcViewItem", "", platform::Jp("NC描画ツールが設定されていません。")},
      {"NcViewItem", "  ", platform::Jp("NC描画ツールが設定されていません。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + " '" + c.Path + "'");
    program_->Config().NcEditToolEdit = program_->Config().NcViewToolEdit = c.Path;
    responder().shown.clear();
    Choose(c.Item);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.Message), std::string::npos) << responder().shown[0].text;
  }
}

TEST_F(ViewCommandsTest, LayerMovieShowsTheLayersFromTheCurrentOneAndLoops) {
  NewDrawing();
  TMDIChild& d = doc();
  while (d.LayerCount() < 5) d.AddLayer("");
  d.CurrentLayer = 2;
  d.RefreshLayerGrid();
  auto shown = [&] {
    std::string s;
    for (int i = 0; i < d.LayerCount(); ++i)
      s += d.Pages[static_cast<std::size_t>(d.CurrentPage)].Layers[static_cast<std::size_t>(i)].Shown ? '1' : '0';
    return s;
  };
  platform::ToolButton* movie = Button("MovieButton");
  ASSERT_NE(movie, nullptr);
  ASSERT_NE(movie->Parent(), nullptr) << "on the layer tool bar";

  // Once through: layers 2, 3, 4 at the frame time (1000 ms), never 0 or 1.
  Press("MovieButton");
  EXPECT_EQ(form().MovieRunning, 1);
  EXPECT_TRUE(movie->Down());
  EXPECT_EQ(shown(), "00100");
  platform::Application::AdvanceTime(999);
  EXPECT_EQ(d.CurrentLayer, 2) << "the frame lasts its time";
  platform::Application::AdvanceTime(1);
  EXPECT_EQ(shown(), "00010");
  platform::Application::AdvanceTime(1000);
  EXPECT_EQ(shown(), "00001");
  EXPECT_EQ(form().MovieRunning, 1);
  platform::Application::AdvanceTime(1000);
  EXPECT_EQ(form().MovieRunning, 0) << "the movie ended after the last layer";
  EXPECT_FALSE(movie->Down());
  EXPECT_EQ(shown(), "00001");
  EXPECT_EQ(d.CurrentLayer, 4);
  EXPECT_EQ(form().LayerGrid->Cells(0, 4), "<IMG src=\"idx:2\">  4");
  EXPECT_EQ(form().LayerGrid->Cells(0, 1), "<IMG src=\"idx:0\">  1");

  // Looping at 16 times the speed: frames of at least 62.5 ms, 2 3 4 2 3 4 ...
  d.CurrentLayer = 2;
  Choose("MovieLoopItem");
  Choose("PlaySpeed16Item");
  EXPECT_EQ(movie->Tag(), 16);
  EXPECT_FALSE(Item("PlaySpeedItem")->Checked()) << "one speed is ticked";
  Press("MovieButton");
  std::vector<int> frames = {d.CurrentLayer};
  for (int k = 0; k < 5; ++k) {
    platform::Application::AdvanceTime(62);
    EXPECT_EQ(d.CurrentLayer, frames.back()) << "not before 62.5 ms";
    platform::Application::AdvanceTime(1);
    frames.push_back(d.CurrentLayer);
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 2, 3, 4}));
  // A second click stops it after the frame shown.
  const int beeps = responder().beeps;
  Press("MovieButton");
  EXPECT_EQ(responder().beeps, beeps + 1);
  platform::Application::AdvanceTime(63);
  EXPECT_EQ(form().MovieRunning, 0);
  EXPECT_FALSE(movie->Down());
  EXPECT_EQ(shown(), "00001");
  platform::Application::AdvanceTime(1000);
  EXPECT_EQ(d.CurrentLayer, 4) << "stopped";
}

// The layer being played is deleted: the movie stops, and what is drawn
// next lies on a layer the page has, and is seen.
TEST_F(ViewCommandsTest, DeletingTheLayerBeingPlayedStopsTheMovie) {
  NewDrawing();
  TMDIChild& d = doc();
  while (d.LayerCount() < 3) d.AddLayer("");
  d.CurrentLayer = 2;
  d.RefreshLayerGrid();
  Choose("MovieLoopItem");
  Press("MovieButton");
  ASSERT_EQ(form().MovieRunning, 1);
  ASSERT_EQ(d.CurrentLayer, 2);
  responder().QueueAnswer(platform::IDOK);
  Press("LayerDelButton");
  ASSERT_EQ(d.LayerCount(), 2);
  for (int frame = 0; frame < 4; ++frame) {
    platform::Application::AdvanceTime(1000);
    ASSERT_GE(d.CurrentLayer, 0);
    ASSERT_LT(d.CurrentLayer, d.LayerCount()) << "frame " << frame;
  }
  EXPECT_EQ(form().MovieRunning, 0);
  EXPECT_FALSE(Button("MovieButton")->Down());
  Type("0,0");
  Type("30,0");
  ASSERT_EQ(Lines().size(), 1u);
  const tgDrawBase& line = d.Elements[static_cast<std::size_t>(d.ElementCount - 1)];
  EXPECT_LT(line.Layer, d.LayerCount());
  EXPECT_TRUE(d.Pages[static_cast<std::size_t>(d.CurrentPage)].Layers[static_cast<std::size_t>(line.Layer)].Shown);
  window().PaintBox1->Repaint();
  EXPECT_EQ(d.Elements[static_cast<std::size_t>(d.ElementCount - 1)].Shown, 1) << "the line is painted";
}

TEST_F(ViewCommandsTest, LayerMovieNeedsTwoLayers) {
  Press("MovieButton");
  EXPECT_EQ(form().MovieRunning, 0) << "no drawing: nothing happens";
  NewDrawing();
  ASSERT_EQ(doc().LayerCount(), 1);
  const int beeps = responder().beeps;
  Press("MovieButton");
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(form().MovieRunning, 0);
  EXPECT_FALSE(Button("MovieButton")->Down());
}

// A command that asks for a file to open: the events and texts it got.
std::vector<std::pair<int, std::string>> g_file_events;
void AskFileCommand(TMDIChild& w, int event) {
  if (event == CE_START) {
    SetInputMode(w, 0, IF_OPEN_FILE | IF_TEXT);
    return;
  }
  g_file_events.emplace_back(event, w.InputText);
}

TEST_F(ViewCommandsTest, FileButtonOfTheInputBoxHandsTheChosenFileToTheCommand) {
  const int beeps = responder().beeps;
  Press("CommonDlgButton");
  EXPECT_EQ(responder().beeps, beeps + 1) << "no drawing";
  NewDrawing();
  Press("CommonDlgButton");
  EXPECT_EQ(responder().beeps, beeps + 2) << "the line command takes no file";
  g_file_events.clear();
  SetStateFunction(1000, &AskFileCommand);
  Press("LineButton");
  responder().QueueDialogText("/tmp/parts.ra8");
  Press("CommonDlgButton");
  responder().QueueDialogCancel();
  Press("CommonDlgButton");
  ASSERT_EQ(g_file_events.size(), 1u) << "a cancelled dialog sends nothing";
  EXPECT_EQ(g_file_events[0].first, CE_FILE);
  EXPECT_EQ(g_file_events[0].second, "/tmp/parts.ra8");
  ASSERT_FALSE(responder().dialogs.empty());
  EXPECT_EQ(responder().dialogs.back().first, "open");
}

// Ctrl+F4 closes the active drawing window as File > 閉じる does: the
// same question for a changed drawing, Cancel keeps it, No closes it; with
// the keyboard in the main window's input box as much as in the drawing.
TEST_F(ViewCommandsTest, CtrlF4ClosesTheActiveDrawingAsFileClose) {
  TDrawingWindow& first = NewDrawing();
  TDrawingWindow& second = NewDrawing();
  ASSERT_EQ(form().ActiveMDIChild(), &second);
  second.Document().AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  second.Document().Modified = 1;

  responder().Reset();
  responder().QueueAnswer(platform::IDCANCEL);
  Choose("FileCloseItem");
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string question = responder().shown[0].text;

  responder().Reset();
  responder().QueueAnswer(platform::IDCANCEL);
  Key(platform::VK_F4, ssCtrl);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, question);
  EXPECT_EQ(form().MDIChildCount(), 2);

  responder().Reset();
  responder().QueueAnswer(platform::IDNO);
  Key(platform::VK_F4, ssCtrl);
  EXPECT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_EQ(form().ActiveMDIChild(), &first);

  // An unchanged drawing closes without a word, the keys typed in the
  // main window's input box.
  responder().Reset();
  form().SetActiveControl(controls().InputComboBox);
  controls().InputComboBox->KeyDown(platform::VK_F4, ssCtrl);
  Idle();
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(form().MDIChildCount(), 0);
}

}  // namespace
}  // namespace qz
