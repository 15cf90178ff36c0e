#pragma once
// A main window with its command controls, its settings and one drawing
// window with recording hooks, wired to the real command protocol; plus two
// small commands (a two-point line and a pick-and-confirm delete) that the
// tests drive through CommandStep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "shell/window/program_state.h"
#include "commands/command_state.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"
#include "commands/command_table.h"
#include "shell/drawing/drawing_input.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/text_cp932.h"
#include "shell/window/command_input.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"

namespace qz::testing {

// Prompt ids of the test commands.
inline constexpr int kFirstPointPrompt = 0x7F0001;
inline constexpr int kSecondPointPrompt = 0x7F0002;
inline constexpr int kPickPrompt = 0x7F0003;
inline constexpr int kConfirmPrompt = 0x7F0004;

inline tgDPoint g_first_point{};

// Two-point line: step 0 asks for the start (snap, free or typed point),
// step 1 for the end with the start as reference point and a line preview.
// BackSpace at step 1 goes back to step 0; End restarts.
inline void TestLineCommand(TMDIChild& w, int event) {
  if (event == CE_START) {
    ShowPrompt(w, kFirstPointPrompt);
    SetInputMode(w, PM_ALL_CLASSES | PM_FREE_POINT, IF_SNAP | IF_POINT);
    return;
  }
  const bool point = event == CE_VALUE || event == CE_SNAP_POINT || event == CE_FREE_POINT;
  switch (MainForm->CurrentStep) {
    case 0:
      if (!point) return;
      g_first_point = w.InputPoint;
      MainForm->CurrentStep = 1;
      ShowPrompt(w, kSecondPointPrompt);
      SetInputMode(w, PM_ALL_CLASSES | PM_FREE_POINT, IF_SNAP | IF_POINT | IF_REF_POINT,
                   g_first_point.x, g_first_point.y);
      w.RubberMode = 2;
      return;
    case 1:
      if (event == CE_BACKSPACE) {
        MainForm->CurrentStep = 0;
        w.RubberMode = 0;
        ShowPrompt(w, kFirstPointPrompt);
        SetInputMode(w, PM_ALL_CLASSES | PM_FREE_POINT, IF_SNAP | IF_POINT);
        return;
      }
      if (event == CE_END) {
        CommandStep(w, CE_START);
        return;
      }
      if (!point) return;
      {
        const int i = w.AddLine(0, 0, 1, g_first_point.x, g_first_point.y, w.InputPoint.x,
                                w.InputPoint.y, 1);
        if (i >= 0) w.PushUndo(UO_ADDED, i);
        w.EndUndoStep();
      }
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

// Pick an element, then confirm: yes deletes it, no keeps it.
inline void TestDeleteCommand(TMDIChild& w, int event) {
  if (event == CE_START) {
    ShowPrompt(w, kPickPrompt);
    SetInputMode(w, PM_ALL_CLASSES, 0);
    return;
  }
  if (MainForm->CurrentStep == 0 && event == CE_PICK) {
    w.EditIndex1 = w.PickState;
    MainForm->CurrentStep = 1;
    ShowPrompt(w, kConfirmPrompt);
    SetInputMode(w, 0, IF_YES_NO);
    return;
  }
  if (MainForm->CurrentStep == 1 && (event == CE_YES || event == CE_NO)) {
    if (event == CE_YES) {
      w.PushUndo(UO_DELETED, w.EditIndex1);
      w.SetDeleted(w.EditIndex1, true);
      w.EndUndoStep();
    }
    CommandStep(w, CE_START);
  }
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    main_ = std::make_unique<TMainForm>();
    config_ = std::make_unique<TConfigDlg>();
    config_->GridPitch = 1.0;
    config_->ZoomFac = 1.5;
    config_->ScrollFac = 150;
    config_->CommandTabClickCheck = true;
    MainForm = main_.get();
    ConfigDlg = config_.get();
    MainForm->ScreenResized = 0;
    MainForm->MessageTable = {{16, "QZCAD8"},
                              {kFirstPointPrompt, "first point"},
                              {kSecondPointPrompt, "second point"},
                              {kPickPrompt, "pick"},
                              {kConfirmPrompt, "delete?"}};
    Seams() = CommandSeams{};
    controls_ = std::make_unique<MainWindowControls>();
    MainForm->Controls = controls_.get();
    // A fixture set up again inside a test: the input goes before the
    // window it works on, as a drawing window lets them go.
    input_.reset();
    child_ = std::make_unique<TMDIChild>(Hooks());
    child_->Grid = 1.0;
    child_->ViewCentre = {400, 300};
    child_->ClipRect = {0, 0, 800, 600};
    controls_->AddChild(child_.get());
    input_ = std::make_unique<DrawingInput>(*child_);
    SetStateFunction(1000, &TestLineCommand);
    SetStateFunction(6070, &TestDeleteCommand);
    AutoSaveCounter = 0;
    redraws.clear();
    repaints.clear();
  }

  void TearDown() override {
    SetStateFunction(1000, nullptr);
    SetStateFunction(6070, nullptr);
    input_.reset();
    child_.reset();
    controls_.reset();
    Seams() = CommandSeams{};
    MainForm = nullptr;
    ConfigDlg = nullptr;
    ResetProgramState();
  }

  DocumentHooks Hooks() {
    DocumentHooks h;
    h.CommandStep = [](TMDIChild& w, int event) { CommandStep(w, event); };
    h.RedrawElement = [this](TMDIChild&, int index, int colour, int) {
      redraws.push_back({index, colour});
    };
    h.RepaintPage = [this](TMDIChild&, int flag) { repaints.push_back(flag); };
    h.DrawNewElement = [](TMDIChild&, int) { return true; };
    return h;
  }

  /// Presses a tool button of the main window.
  void Press(const char* name) { controls_->Button(name)->Click(); }
  platform::ToolButton& Button(const char* name) { return *controls_->Button(name); }
  std::string Panel(int i) { return controls_->StatusBar->Panels()[i]->Text(); }
  platform::TestResponder& responder() { return platform::HeadlessResponder(); }
  TMDIChild& doc() { return *child_; }
  DrawingInput& input() { return *input_; }
  tgDrawBase& el(int i) { return child_->Elements[static_cast<std::size_t>(i)]; }

  int AddLine(double x1, double y1, double x2, double y2) {
    return child_->AddLine(0, 0, 1, x1, y1, x2, y2, 1);
  }
  int AddCircle(double cx, double cy, double r) { return child_->AddCircle(0, 0, 1, cx, cy, r, 1); }

  /// Types into the command input box and presses Enter.
  void Type(const std::string& text) {
    controls_->InputComboBox->SetText(text);
    std::uint16_t key = platform::VK_RETURN;
    InputComboBoxKeyDown(key);
  }

  // The command driver: events as the drawing window sends them, with the
  // entered point or number already in the document.

  /// Starts command `number` as its tool button would.
  void Start(int number) {
    MainForm->CurrentCommand = number;
    CommandStep(doc(), CE_START);
  }
  /// An event with the entered point (x, y).
  void At(int event, double x, double y) {
    doc().InputPoint = {x, y};
    CommandStep(doc(), event);
  }
  void Click(double x, double y) { At(CE_FREE_POINT, x, y); }
  void Snap(double x, double y) { At(CE_SNAP_POINT, x, y); }
  /// A typed number.
  void Number(double n) {
    doc().InputNumber = n;
    CommandStep(doc(), CE_VALUE);
  }
  /// Element `index` picked with the cursor at (x, y), Shift held or not.
  void Pick(int index, double x, double y, bool shift = false) {
    const EventKeyScope keys(shift ? static_cast<std::uint32_t>(platform::ssShift) : 0u);
    doc().PickState = index;
    At(CE_PICK, x, y);
  }

  int Step() const { return MainForm->CurrentStep; }
  int Beeps() { return responder().beeps; }
  /// The prompt shown, in UTF-8.
  std::string Prompt() { return platform::Cp932ToUtf8(Panel(1)); }
  /// Texts of the message boxes shown, in UTF-8.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : responder().shown) out.push_back(platform::Cp932ToUtf8(m.text));
    return out;
  }
  int Count() const { return child_->ElementCount; }

  struct Redraw {
    int index, colour;
  };
  std::vector<Redraw> redraws;
  std::vector<int> repaints;

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TConfigDlg> config_;
  std::unique_ptr<MainWindowControls> controls_;
  std::unique_ptr<TMDIChild> child_;
  std::unique_ptr<DrawingInput> input_;
};

}  // namespace qz::testing
