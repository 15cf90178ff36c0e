#include "shell/drawing/drawing_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/command_test_fixture.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/string_grid.h"
#include "render/dim_working_sizes.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

using platform::MouseButton;

// A built main window with its settings, the test line command as 1000,
// and one drawing window.
class DrawingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qz::ResetProgramState();
    platform::Application::Reset();
    main_ = std::make_unique<TMainForm>();
    MainForm = main_.get();
    main_->BuildWindow();
    main_->MessageTable = {{16, "QZ"},
                           {0x90020, "script runs"},
                           {0x90040, "save?"},
                           {testing::kFirstPointPrompt, "first"},
                           {testing::kSecondPointPrompt, "second"}};
    config_ = std::make_unique<TConfigDlg>();
    ConfigDlg = config_.get();
    config_->GridPitch = 1.0;
    main_->TitleText = "QZ";
    platform::Application::SetMainForm(main_.get());
    Seams() = CommandSeams{};
    SetStateFunction(1000, &testing::TestLineCommand);
    main_->CurrentCommand = 1000;
    window_ = Open("/d/a.ra8");
  }
  void TearDown() override {
    SetStateFunction(1000, nullptr);
    Seams() = CommandSeams{};
    main_.reset();  // frees the drawing windows still open
    qz::ResetProgramState();
    ConfigDlg = nullptr;
    config_.reset();
    MainForm = nullptr;
  }
  TDrawingWindow* Open(const std::string& path) {
    EXPECT_EQ(NewChildWindow(path), 1);
    TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
    w->SetBounds(0, 0, 400, 300);
    return w;
  }
  // A click as the mouse gives it: moves onto the point, press, release.
  void Click(TDrawingWindow& w, int x, int y) {
    w.PaintBox1->MouseMove(0, x - 1, y);
    w.PaintBox1->MouseMove(0, x, y);
    w.PaintBox1->MouseDown(MouseButton::mbLeft, platform::ssLeft, x, y);
    w.PaintBox1->MouseUp(MouseButton::mbLeft, 0, x, y);
  }
  std::string Panel(int i) { return main_->Controls->StatusBar->Panels()[i]->Text(); }

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TConfigDlg> config_;
  TDrawingWindow* window_ = nullptr;
};

TEST_F(DrawingWindowTest, NewWindowHasOnePageAndTheCommandRunningInIt) {
  TMDIChild& doc = window_->Document();
  EXPECT_EQ(window_->Caption(), "/d/a.ra8");
  EXPECT_EQ(doc.Caption, "/d/a.ra8");
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.LayerCount(), 1);
  EXPECT_EQ(doc.Grid, 1.0);
  EXPECT_EQ(ActiveDrawingWindow(), &doc);
  EXPECT_EQ(Panel(1), "first");
  EXPECT_EQ(window_->MDIParent(), main_.get());
}

// A new window has its dimension working sizes before its first repaint,
// at the dimension scale 1.
TEST_F(DrawingWindowTest, ANewWindowHasItsDimensionWorkingSizesBeforeItsFirstRepaint) {
  config_->ArrowLen = 2.5;
  config_->DimCharSize = 3.2;
  TMDIChild& doc = Open("/d/b.ra8")->Document();
  const SettingsState& cfg = Settings();
  ASSERT_DOUBLE_EQ(cfg.ArrowLen, 2.5);
  EXPECT_DOUBLE_EQ(doc.DimWorkingSizes[DWS_ARROW_LENGTH], 2.5);
  EXPECT_DOUBLE_EQ(doc.DimWorkingSizes[DWS_HALF_CHAR_HEIGHT], 1.6);
  EXPECT_DOUBLE_EQ(doc.DimWorkingSizes[DWS_CHAR_SIZE], 3.2);
}

TEST_F(DrawingWindowTest, ClicksOnThePaintBoxDrawALineThroughTheCommand) {
  TDrawingWindow& w = *window_;
  TMDIChild& doc = w.Document();
  w.PaintBox1->Repaint();  // a repaint ends the resize pause of mouse moves
  Click(w, 50, 60);
  EXPECT_EQ(main_->CurrentStep, 1);
  EXPECT_EQ(Panel(1), "second");
  Click(w, 250, 160);
  ASSERT_EQ(doc.ElementCount, 1);
  const tgDrawBase& line = doc.Elements[0];
  EXPECT_EQ(line.Kind, EK_LINE);
  const tgDPoint a = ScreenToWorldSnapped(doc, 50, 60), b = ScreenToWorldSnapped(doc, 250, 160);
  EXPECT_DOUBLE_EQ(line.Line.X1, a.x);
  EXPECT_DOUBLE_EQ(line.Line.Y1, a.y);
  EXPECT_DOUBLE_EQ(line.Line.X2, b.x);
  EXPECT_DOUBLE_EQ(line.Line.Y2, b.y);
  EXPECT_EQ(doc.UndoCount, 1);
  EXPECT_EQ(main_->CurrentStep, 0);  // the command restarted
}

TEST_F(DrawingWindowTest, ResizeSetsTheClipAndPausesPickingUntilTheRepaint) {
  TDrawingWindow& w = *window_;
  TMDIChild& doc = w.Document();
  w.PaintBox1->Repaint();
  const tgDPoint a = ScreenToWorld(doc, 20, 100), b = ScreenToWorld(doc, 300, 100);
  ASSERT_GE(doc.AddLine(0, 0, 1, a.x, a.y, b.x, b.y, 1), 0);
  w.PaintBox1->MouseMove(0, 150, 100);
  w.PaintBox1->MouseMove(0, 151, 100);
  EXPECT_EQ(doc.PickState, 0);

  // A client area of odd width and height: its centre is half of each,
  // truncated.
  w.SetBounds(0, 0, 500, 350);
  w.SetBounds(0, 0, 500 + 1 - w.PaintBox1->Width() % 2, 350 + 1 - w.PaintBox1->Height() % 2);
  const int cw = w.PaintBox1->Width(), ch = w.PaintBox1->Height();
  ASSERT_EQ(cw % 2, 1);
  ASSERT_EQ(ch % 2, 1);
  EXPECT_EQ(doc.ClipRect, (std::array<double, 4>{1.0, 0.0, cw - 1.0, ch - 1.0}));
  EXPECT_EQ(doc.ViewCentre, (std::array<std::int32_t, 2>{cw / 2, ch / 2}));
  EXPECT_EQ(main_->ScreenResized, 1);
  doc.PickState = -1;
  w.PaintBox1->MouseMove(0, 152, 100);
  EXPECT_EQ(doc.PickState, -1) << "picked while the window was resized";

  w.PaintBox1->Repaint();
  EXPECT_EQ(main_->ScreenResized, 0);
  const ScreenPoint mid = WorldToScreen(doc, (a.x + b.x) / 2, a.y);  // the view centre moved
  w.PaintBox1->MouseMove(0, mid.x, mid.y);
  EXPECT_EQ(doc.PickState, 0);
}

TEST_F(DrawingWindowTest, CloseQueryOfAChangedDrawing) {
  struct Case {
    const char* name;
    int answer;
    bool writerSucceeds;
    bool closes;
    int writes;
  } cases[] = {
      {"cancel keeps it", platform::IDCANCEL, true, false, 0},
      {"no closes unwritten", platform::IDNO, true, true, 0},
      {"yes writes and closes", platform::IDYES, true, true, 1},
      {"a failed write keeps it open", platform::IDYES, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDrawingWindow* w = Open("/d/b.ra8");
    TMDIChild& doc = w->Document();
    doc.AddLine(0, 0, 1, 0, 0, 10, 10, 1);
    doc.PushUndo(0, 0);
    doc.EndUndoStep();
    ASSERT_EQ(doc.Modified, 1);
    int writes = 0;
    Seams().WriteDrawing = [&](TMDIChild& d, const std::string& path, bool backup, std::string*) {
      ++writes;
      EXPECT_EQ(&d, &doc);
      EXPECT_EQ(path, "/d/b.ra8");
      EXPECT_FALSE(backup);
      return c.writerSucceeds;
    };
    auto& r = platform::HeadlessResponder();
    r.Reset();
    r.QueueAnswer(c.answer);
    const int before = main_->MDIChildCount();
    w->Close();
    platform::Application::ProcessMessages();
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0].text, "/d/b.ra8\nsave?");
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(main_->MDIChildCount(), c.closes ? before - 1 : before);
    if (!c.closes) {
      EXPECT_EQ(doc.ElementCount, 1);
      doc.Modified = 0;
      w->Close();
      platform::Application::ProcessMessages();
    }
  }
}

TEST_F(DrawingWindowTest, CloseIsRefusedWhileAScriptRunsEvenUnchanged) {
  Seams().ScriptRunning = [] { return true; };
  window_->Close();
  platform::Application::ProcessMessages();
  auto& r = platform::HeadlessResponder();
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].text, "script runs");
  EXPECT_EQ(main_->MDIChildCount(), 1);
}

TEST_F(DrawingWindowTest, ClosingTheLastWindowEmptiesTheGrids) {
  ASSERT_GT(main_->PageGrid->RowCount(), 0);
  window_->Close();
  platform::Application::ProcessMessages();
  EXPECT_EQ(main_->MDIChildCount(), 0);
  // The grid keeps one row at least; it stays empty.
  for (platform::StringGrid* g : {main_->PageGrid, main_->LayerGrid}) {
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->Cells(0, 0), "");
    EXPECT_EQ(g->Cells(1, 0), "");
  }
  EXPECT_EQ(ActiveDrawingWindow(), nullptr);
}

TEST_F(DrawingWindowTest, ActivationRestartsTheCommandUnlessTheWindowWasDeactivatedLast) {
  TDrawingWindow* second = Open("/d/c.ra8");
  second->Document().AddLine(0, 0, 1, 0, 0, 5, 5, 1);
  main_->CurrentStep = 1;
  window_->Activate();  // the second is deactivated, the first restarts
  EXPECT_EQ(ActiveDrawingWindow(), &window_->Document());
  EXPECT_EQ(main_->CurrentStep, 0);
  EXPECT_EQ(Panel(9), "L      0");
  main_->CurrentStep = 1;
  second->Activate();
  EXPECT_EQ(main_->CurrentStep, 0);
  EXPECT_EQ(Panel(9), "L      1");
  EXPECT_EQ(Panel(10), "G 0");
  // A modal dialog takes the activation away and gives it back.
  main_->CurrentStep = 1;
  second->FormDeactivate();
  second->FormActivate();
  EXPECT_EQ(main_->CurrentStep, 1);
  EXPECT_EQ(ActiveDrawingWindow(), &second->Document());
}

}  // namespace
}  // namespace qz
