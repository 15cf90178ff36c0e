#include "shell/cam/cam_tab_parts.h"

#include <algorithm>

#include "appstate/main_window_state.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_contour.h"
#include "commands/command_protocol.h"
#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "platform/graphic_controls.h"
#include "platform/page_control.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/command_actions.h"
#include "shell/window/command_input.h"
#include "shell/window/page_layer_panels.h"

namespace qz {

namespace {

using platform::Jp;

constexpr const char* kOffsetSuffixes[] = {"Button", "cButton"};

// The work-offset buttons are the command buttons' (the window's controls).
platform::ToolButton* OffsetButton(TMainForm& form, int number, const char* suffix) {
  return form.Controls ? form.Controls->Button("G" + std::to_string(number) + suffix) : nullptr;
}

// Images of the work-offset bars: 0 not set, 1 set (G54 always counts as
// set), 2 the offset in force during a job. Both bars show the same.
void ShowWorkOffsetImages(TMainForm& form) {
  const CamJobState& job = CamJob();
  for (int n = 54; n <= 59; ++n) {
    const bool set = n == 54 || WorkOffsets()[static_cast<std::size_t>(n - 54)].Set != 0;
    const int image = job.CamMode != 0 && n == job.CurrentWorkOffset ? 2 : set ? 1 : 0;
    for (const char* suffix : kOffsetSuffixes)
      if (platform::ToolButton* b = OffsetButton(form, n, suffix)) b->SetImageIndex(image);
  }
}

void ReleaseWorkOffsetButtons(TMainForm& form) {
  for (int n = 54; n <= 59; ++n)
    for (const char* suffix : kOffsetSuffixes)
      if (platform::ToolButton* b = OffsetButton(form, n, suffix)) b->SetDown(false);
}

void ShowOffsetMark(TMDIChild& w, bool show) {
  DrawUserOrigin(w, show);
  DrawWorkOffsetLabel(w, w.UserOrigin.x, w.UserOrigin.y, show);
}

// G54-G59 (and their CUT twins): outside a job G54 is told to belong to
// the start commands and the others (re)define their origin; during a job
// a set offset becomes the one in force: the origin, the tool position
// and the NC coordinates move to it.
void WorkOffsetButtonClick(TMainForm& form, platform::ToolButton& b) {
  const int n = -static_cast<int>(b.Tag());
  if (n < 54 || n > 59) return;
  const WorkOffsetEntry entry = WorkOffsets()[static_cast<std::size_t>(n - 54)];
  CamJobState& job = CamJob();
  TMDIChild* w = ActiveDrawing();
  if (job.CamMode == 0) {
    if (n == 54) {
      b.SetDown(false);
      platform::Beep();
      platform::MessageBox(GetLangText(0x320040, Jp("G54は開始時に決定されます。")), Jp("QZCAD8"),
                           platform::MB_ICONINFORMATION);
      return;
    }
    if (!w) {
      b.SetDown(false);
      return;
    }
    if (entry.Set) {
      job.CurrentWorkOffset = n;
      MainScreenSwitches().WorkOffsetNumber = n;
      w->UserOrigin = {entry.X, entry.Y};
      ShowOffsetMark(*w, true);
    }
    AcCommandExecute(&b);
    return;
  }
  if (!entry.Set) {
    b.SetDown(false);
    platform::Beep();
    return;
  }
  if (job.CamMode == 2 && MainState().CurrentCommand == 9101 && !job.Holes.empty()) {
    platform::Beep();
    platform::MessageBox(GetLangText(0x320050, Jp("穴あけの途中でワーク座標の変更は出来ません。いったん終了して下さい。")),
                         Jp("QZCAD8"), platform::MB_ICONINFORMATION);
    ReleaseWorkOffsetButtons(form);
    return;
  }
  if (w) ShowOffsetMark(*w, false);
  job.OriginX = job.ToolX = entry.X;
  job.OriginY = job.ToolY = entry.Y;
  job.CurrentWorkOffset = n;
  MainScreenSwitches().WorkOffsetNumber = n;
  ShowWorkOffsetImages(form);
  if (w) {
    w->UserOrigin = {entry.X, entry.Y};
    ShowOffsetMark(*w, true);
  }
}

void ClearWorkOffsetsClick(TMainForm& form) {
  if (platform::MessageBox(GetLangText(0x320060, Jp("ワーク座標を全てクリアしますか？")), Jp("QZCAD8"),
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  const int mode = CamJob().CamMode;
  WorkOffsets() = WorkOffsetTable{};
  CamJob().CurrentWorkOffset = 54;
  MainScreenSwitches().WorkOffsetNumber = 54;
  // G54 shows as set, the others as not set, whether a job runs or not.
  CamJob().CamMode = 0;
  ShowWorkOffsetImages(form);
  CamJob().CamMode = mode;
  for (int n = 54; n <= 59; ++n)
    for (const char* suffix : kOffsetSuffixes)
      if (platform::ToolButton* b = OffsetButton(form, n, suffix)) b->SetHint("");
}

}  // namespace

void FocusDrawingWindow(TMDIChild& w) {
  // The active drawing takes the keys as after the input box (its focus
  // marks follow); another drawing only its paint box.
  MainWindowControls* c = MainControls();
  if (c && c->ActiveChild == &w) {
    FocusInputBox(false);
  } else if (TDrawingWindow* window = DrawingWindowOf(w)) {
    window->PaintBox1->SetFocus();
  }
}

TMDIChild* ActiveDrawing() {
  MainWindowControls* c = MainControls();
  return c ? c->ActiveChild : nullptr;
}

platform::ToolButton* MakeCamTabButton(TMainForm& form, platform::Control* parent, const char* name, int hintId,
                                       const char* hint) {
  auto* b = new platform::ToolButton(&form);
  b->SetName(name);
  b->SetParent(parent);
  // A button without a text id (G41, G42) keeps its own text: id 0 is the
  // program's title in the language file.
  const std::string text = hintId != 0 ? GetLangText(hintId, Jp(hint)) : Jp(hint);
  b->SetHint(text);
  // A button with a picture in the program folder shows it (installed
  // with the others at start-up) instead of its text.
  b->SetCaption(platform::FileExists(form.ProgramFolder + "Icons/" + name + ".svg") ? std::string() : text);
  return b;
}

void InstallPostLists(TMainForm& form, platform::Control* bar, const char* posts, int postsHintId,
                      const char* postsHint, const char* materials, int materialsHintId,
                      void (*fillMaterials)(TMainForm&)) {
  auto* p = new platform::ComboBox(&form);
  p->SetName(posts);
  p->SetStyle(platform::ComboStyle::csDropDownList);
  p->SetDropDownCount(30);
  p->SetWidth(140);
  p->SetHint(GetLangText(postsHintId, Jp(postsHint)));
  if (bar) p->SetParent(bar);
  p->OnSelect = [&form, fillMaterials](platform::Component*) { fillMaterials(form); };
  auto* m = new platform::ComboBox(&form);
  m->SetName(materials);
  m->SetStyle(platform::ComboStyle::csDropDownList);
  m->SetWidth(100);
  m->SetHint(GetLangText(materialsHintId, Jp("材質")));
  if (bar) m->SetParent(bar);
}

platform::Control* MakeJobTab(TMainForm& form, const char* name, const char* caption, const char* barName) {
  auto* tab = new platform::TabSheet(&form);
  tab->SetName(name);
  tab->SetCaption(caption);
  tab->SetPageControl(form.ToolPanelTabs);
  tab->SetTabVisible(false);
  auto* buttons = new platform::ToolBar(&form);
  buttons->SetName(barName);
  buttons->SetParent(tab);
  buttons->SetAlign(platform::Align::alTop);
  buttons->SetButtonSize(23, 24);
  // The tool panel is narrow: the buttons take as many rows as they need,
  // so that every one of them is in sight.
  buttons->SetWrapable(true);
  return buttons;
}

std::string PostFolder(const TMainForm& form) { return platform::JoinPath(form.DocumentFolder(), "Post"); }

std::vector<std::string> PostFileNames(const TMainForm& form, const char* pattern) {
  std::vector<std::string> names = platform::FindFiles(platform::JoinPath(PostFolder(form), pattern));
  std::sort(names.begin(), names.end());
  return names;
}

void FillPostCombo(TMainForm& form, const char* combo, const char* pattern) {
  auto* posts = FindNamed<platform::ComboBox>(form, combo);
  if (!posts) return;
  posts->Items().Clear();
  const std::vector<std::string> names = PostFileNames(form, pattern);
  for (const std::string& n : names) posts->Items().Add(n);
  if (!names.empty()) posts->SetItemIndex(0);
}

std::string ChosenPostPath(TMainForm& form, const char* combo) {
  auto* p = FindNamed<platform::ComboBox>(form, combo);
  if (!p || p->Text().empty()) return "";
  return platform::JoinPath(PostFolder(form), p->Text());
}

void FillStageGridRows(platform::StringGrid& grid,
                       const std::function<std::vector<std::string>(int stage)>& moreCells) {
  const int rows = static_cast<int>(CamJob().GridRows.size());
  grid.SetRowCount(std::max(1, rows));
  grid.SetTag(rows);
  for (int r = 0; r < std::max(1, rows); ++r) {
    const int stage = StageOfRow(r);
    grid.SetCells(0, r, stage >= 0 ? std::to_string(stage) : "");
    grid.SetCells(1, r, stage >= 0 ? CamJob().Stages[static_cast<std::size_t>(stage)].Name : "");
    const std::vector<std::string> more = stage >= 0 ? moreCells(stage) : std::vector<std::string>{};
    for (int c = 2; c < grid.ColCount(); ++c)
      grid.SetCells(c, r, static_cast<std::size_t>(c - 2) < more.size() ? more[static_cast<std::size_t>(c - 2)] : "");
  }
}

void ConnectStageGrid(TMainForm&, platform::StringGrid& grid, int mode) {
  // The shift state of the press that the click follows.
  auto pressShift = std::make_shared<platform::ShiftState>(0);
  grid.OnMouseDown = [pressShift](platform::Component*, platform::MouseButton, platform::ShiftState s, int, int) {
    *pressShift = s;
  };
  platform::StringGrid* g = &grid;
  grid.OnClickCell = [g, mode, pressShift](platform::Component*, int row, int col) {
    if (col == 0) {
      if (*pressShift & platform::ssShift) {
        GridDragRow = row;
        g->BeginDrag(false, 1);
      }
      return;
    }
    CamJob().CamMode = mode;
    TMDIChild* w = ActiveDrawing();
    if (!w || g->Tag() <= 0) return;
    CamJob().SelectedRow = row;
    HighlightCamStage(*w, StageOfRow(row));
    // The keys go back to the drawing, where the running command takes them.
    FocusDrawingWindow(*w);
  };
  grid.OnDragOver = [g](platform::Component*, platform::Component* source, int, int, platform::DragState,
                        bool& accept) { accept = source == g; };
  grid.OnDragDrop = [g](platform::Component*, platform::Component* source, int x, int y) {
    int col = -1, row = -1;
    g->MouseToCell(x, y, col, row);
    if (source != g || row < 0 || row >= g->RowCount() || row == GridDragRow || !MoveStageRow(GridDragRow, row)) {
      platform::Beep();
      GridDragRow = -1;
      return;
    }
    if (TMDIChild* w = ActiveDrawing()) RepaintPage(*w, false);
  };
}

void DeleteSelectedStage(TMainForm& form, const char* gridName, int headId, int tailId) {
  auto* grid = FindNamed<platform::StringGrid>(form, gridName);
  TMDIChild* w = ActiveDrawing();
  if (!grid || !w || grid->Tag() <= 0) {
    platform::Beep();
    return;
  }
  const std::string text =
      GetLangText(headId, Jp("工程 ")) + grid->Cells(0, grid->Row()) + GetLangText(tailId, Jp(" 削除しますか？"));
  if (platform::MessageBox(text, Jp("QZCAD8"), platform::MB_YESNO) != platform::IDYES) return;
  DeleteStageRow(grid->Row());
  RepaintPage(*w, false);
  CommandStep(*w, CE_START);
}

void InstallWorkOffsetBar(TMainForm& form, platform::Control& bar, const char* suffix, const char* clearName,
                          int clearHintId) {
  for (int n = 54; n <= 59; ++n) {
    platform::ToolButton* b = OffsetButton(form, n, suffix);
    if (!b) continue;
    b->SetParent(&bar);
    // The caption names the offset where its picture does not show (the
    // overflow list of a narrow bar; without pictures).
    b->SetCaption("G" + std::to_string(n));
    b->SetWidth(32);
    b->OnClick = [&form, b](platform::Component*) { WorkOffsetButtonClick(form, *b); };
  }
  MakeCamTabButton(form, &bar, clearName, clearHintId, "ワーク座標のクリア")->OnClick =
      [&form](platform::Component*) { ClearWorkOffsetsClick(form); };
  ShowWorkOffsetImages(form);
}

void RefreshWorkOffsetImages(TMainForm& form) { ShowWorkOffsetImages(form); }

void ResetWorkOffsetsAtStart(TMainForm& form) {
  ClearWorkOffsets();
  CamJob().CurrentWorkOffset = 54;
  const int mode = CamJob().CamMode;
  CamJob().CamMode = 0;  // no offset is shown as the one in force
  ShowWorkOffsetImages(form);
  CamJob().CamMode = mode;
  MillCam().ToolNumber = 0;
}

}  // namespace qz
