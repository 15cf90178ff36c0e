#include "shell/cut_tab.h"

#include <algorithm>
#include <cstdio>

#include "appstate/dialog_seams.h"
#include "appstate/language_table.h"
#include "cam/cam_job.h"
#include "cam/cut/cut_commands.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/cut_post_dlg.h"
#include "commands/command_protocol.h"
#include "document/mdi_child.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/page_repaint.h"
#include "shell/button_pictures.h"
#include "shell/command_actions.h"
#include "shell/main_form.h"

namespace qz {

namespace {

using platform::Jp;

template <class T>
T* Named(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

TMDIChild* Active() {
  MainWindowControls* c = MainControls();
  return c ? c->ActiveChild : nullptr;
}

platform::ToolButton* MakeTabButton(TMainForm& form, platform::Control* parent, const char* name, int hintId,
                                    const char* hint) {
  auto* b = new platform::ToolButton(&form);
  b->SetName(name);
  b->SetParent(parent);
  const std::string text = GetLangText(hintId, Jp(hint));
  b->SetHint(text);
  b->SetCaption(text);
  return b;
}

bool Down(TMainForm& form, const char* name) {
  auto* b = Named<platform::ToolButton>(form, name);
  return b && b->Down();
}

void SetImage(TMainForm& form, const char* name, int image) {
  if (auto* b = Named<platform::ToolButton>(form, name)) b->SetImageIndex(image);
}

void FillCutGrid(TMainForm& form) {
  auto* grid = Named<platform::StringGrid>(form, "CutGrid");
  if (!grid) return;
  const CamJobState& job = CamJob();
  const int rows = static_cast<int>(job.GridRows.size());
  grid->SetRowCount(std::max(1, rows));
  grid->SetTag(rows);
  for (int r = 0; r < std::max(1, rows); ++r) {
    const int stage = StageOfRow(r);
    const tgCamStge* s = stage >= 0 ? &job.Stages[static_cast<std::size_t>(stage)] : nullptr;
    char length[32] = "";
    if (s) std::snprintf(length, sizeof length, "%.1f", s->Length);
    grid->SetCells(0, r, s ? std::to_string(stage) : "");
    grid->SetCells(1, r, s ? s->Name : "");
    grid->SetCells(2, r, length);
    grid->SetCells(3, r, s ? "G" + std::to_string(job.CurrentWorkOffset) : "");
  }
}

void SwitchCutControls(TMainForm& form, int mode) {
  if (auto* tab = Named<platform::TabSheet>(form, "CutTab")) {
    tab->SetTabVisible(mode == 1);
    if (mode == 1 && form.ToolPanelTabs) form.ToolPanelTabs->SetActivePage(tab);
  }
  for (const char* name : {"cutPostCombo", "cutMaterialCombo"})
    if (auto* ctl = Named<platform::Control>(form, name)) ctl->SetEnabled(mode != 1);
  if (form.Controls)
    if (platform::ToolButton* go = form.Controls->Button("cutGoButton")) go->SetEnabled(mode != 1);
}

// The side and offset buttons: each click sets the pictures of the offset
// buttons from which of the four is down.
void DirectionImages(TMainForm& form, bool leftPair) {
  if (leftPair) {
    SetImage(form, "cutG41Button", Down(form, "cutToLeftButton") ? 10 : 20);
    SetImage(form, "cutG42Button", Down(form, "cutG41Button") ? 11 : 21);
  } else {
    SetImage(form, "cutG41Button", Down(form, "cutG42Button") ? 10 : 20);
    SetImage(form, "cutG42Button", Down(form, "cutToRightButton") ? 11 : 21);
  }
}

void OptionButton(TMainForm& form, int n) {
  TMDIChild* w = Active();
  if (!w) {
    platform::Beep();
    return;
  }
  auto* b = Named<platform::ToolButton>(form, n == 1 ? "cutOp1Button" : "cutOp2Button");
  const std::string question = n == 1 ? GetLangText(0x220900, Jp("オプションコード１出力しますか？"))
                                      : GetLangText(0x221000, Jp("オプションコード２出力しますか？"));
  if (platform::MessageBox(question + "\n" + (b ? b->Hint() : std::string()), Jp("QZCAD8"),
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  if (n == 1)
    AddOption1Stage(*w);
  else
    AddOption2Stage(*w);
  RepaintPage(*w, false);
}

}  // namespace

void EditCutPost(TMainForm& form) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Open;
  request.filter = Jp("カット用定義ファイル(*.CP8)|*.CP8|旧カット形式(*.CUT)|*.CUT");
  request.default_ext = "CUT";
  request.initial_dir = form.ProgramFolder + "POST";
  request.file_name = "";
  if (!platform::CurrentDialogBackend().RunFileDialog(request)) return;
  TCutPostDlg dialog;
  if (platform::FileExists(request.file_name)) {
    if (!OpenCutPost(dialog, request.file_name)) return;
    dialog.ShowModal();
    FillCutPostList(form);
    return;
  }
  if (platform::MessageBox(platform::ExtractFileName(request.file_name) + Jp(" 新規作成ですか。"), Jp("QZCAD8"),
                           platform::MB_YESNO) != platform::IDYES)
    return;
  NewCutPost(dialog, request.file_name);
  dialog.ShowModal();
}

void FillCutPostList(TMainForm& form) {
  auto* posts = Named<platform::ComboBox>(form, "cutPostCombo");
  if (!posts) return;
  posts->Items().Clear();
  std::vector<std::string> names =
      platform::FindFiles(platform::JoinPath(platform::JoinPath(form.ProgramFolder, "Post"), "*.cp8"));
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) posts->Items().Add(n);
  if (!names.empty()) posts->SetItemIndex(0);
  FillCutMaterialList(form);
}

void FillCutMaterialList(TMainForm& form) {
  auto* posts = Named<platform::ComboBox>(form, "cutPostCombo");
  auto* materials = Named<platform::ComboBox>(form, "cutMaterialCombo");
  if (!posts || !materials || posts->Text().empty()) return;
  const std::string path = platform::JoinPath(platform::JoinPath(form.ProgramFolder, "Post"), posts->Text());
  if (!platform::FileExists(path)) return;
  CutPost scratch;
  std::string error;
  materials->Items().Clear();
  if (!scratch.Load(path, error)) {
    platform::Beep();
    for (int i = 0; i < CutPost::kMaterials; ++i) materials->Items().Add("");
    return;
  }
  for (int i = 0; i < CutPost::kMaterials; ++i) materials->Items().Add(scratch.MaterialName(i));
  materials->SetItemIndex(0);
}

void InstallCutTab(TMainForm& form) {
  if (!form.Controls || !form.ToolPanelTabs) return;
  // The post and material lists and the taper-angle calculator on the CUT command tab.
  platform::Control* bar = Named<platform::Control>(form, "CutMainTabToolBar");
  auto* posts = new platform::ComboBox(&form);
  posts->SetName("cutPostCombo");
  posts->SetStyle(platform::ComboStyle::csDropDownList);
  posts->SetDropDownCount(30);
  posts->SetWidth(140);
  posts->SetHint(GetLangText(0x210010, Jp("カット定義ファイル")));
  if (bar) posts->SetParent(bar);
  posts->OnSelect = [&form](platform::Component*) { FillCutMaterialList(form); };
  auto* materials = new platform::ComboBox(&form);
  materials->SetName("cutMaterialCombo");
  materials->SetStyle(platform::ComboStyle::csDropDownList);
  materials->SetWidth(100);
  materials->SetHint(GetLangText(0x210020, Jp("材質")));
  if (bar) materials->SetParent(bar);
  if (bar)
    MakeTabButton(form, bar, "cutPostButton", 0x210000, "カットポスト編集")->OnClick =
        [&form](platform::Component*) { EditCutPost(form); };
  if (bar)
    MakeTabButton(form, bar, "TomoDoriButton", 0x210030, "テーパー角計算")->OnClick = [](platform::Component*) {
      if (DialogSeams().TaperAngle) DialogSeams().TaperAngle();
    };

  // The CUT tool-panel tab, shown during a CUT job.
  auto* tab = new platform::TabSheet(&form);
  tab->SetName("CutTab");
  tab->SetCaption("CUT");
  tab->SetPageControl(form.ToolPanelTabs);
  tab->SetTabVisible(false);
  auto* buttons = new platform::ToolBar(&form);
  buttons->SetName("CutTabToolBar");
  buttons->SetParent(tab);
  buttons->SetAlign(platform::Align::alTop);
  buttons->SetButtonSize(23, 24);
  struct Check {
    const char* Name;
    int Id;
    const char* Hint;
    int Group;
    bool Down;
    bool LeftPair;
  };
  const Check checks[] = {{"cutToLeftButton", 0x210080, "左回り", 1, true, true},
                          {"cutToRightButton", 0x210090, "右回り", 1, false, false},
                          {"cutG41Button", 0, "G41", 2, true, true},
                          {"cutG42Button", 0, "G42", 2, false, false}};
  for (const Check& k : checks) {
    platform::ToolButton* b = MakeTabButton(form, buttons, k.Name, k.Id, k.Hint);
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->SetGrouped(true);
    b->SetGroupIndex(200 + k.Group);
    b->SetDown(k.Down);
    const bool leftPair = k.LeftPair;
    b->OnClick = [&form, leftPair](platform::Component*) { DirectionImages(form, leftPair); };
  }
  MakeTabButton(form, buttons, "cutOp1Button", 0x220910, "オプション１")->OnClick =
      [&form](platform::Component*) { OptionButton(form, 1); };
  MakeTabButton(form, buttons, "cutOp2Button", 0x221010, "オプション２")->OnClick =
      [&form](platform::Component*) { OptionButton(form, 2); };
  MakeTabButton(form, buttons, "cutDeleteButton", 0x221200, "工程削除")->OnClick =
      [&form](platform::Component*) {
        auto* grid = Named<platform::StringGrid>(form, "CutGrid");
        TMDIChild* w = Active();
        if (!grid || !w || grid->Tag() <= 0) {
          platform::Beep();
          return;
        }
        const std::string text = GetLangText(0x221210, Jp("工程 ")) + grid->Cells(0, grid->Row()) +
                                 GetLangText(0x221220, Jp(" 削除しますか？"));
        if (platform::MessageBox(text, Jp("QZCAD8"), platform::MB_YESNO) != platform::IDYES) return;
        DeleteStageRow(grid->Row());
        RepaintPage(*w, false);
        CommandStep(*w, CE_START);
      };
  MakeTabButton(form, buttons, "cutStopButton", 0x221300, "CUT終了")->OnClick = [](platform::Component*) {
    if (TMDIChild* w = Active()) WriteCutProgramAsked(*w);
  };
  auto* grid = new platform::StringGrid(&form);
  grid->SetName("CutGrid");
  grid->SetParent(tab);
  grid->SetAlign(platform::Align::alClient);
  grid->SetColCount(4);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetRowCount(1);
  const int widths[] = {35, 110, 60, 35};
  for (int i = 0; i < 4; ++i) grid->SetColWidths(i, widths[i]);
  grid->OnClickCell = [&form](platform::Component*, int row, int col) {
    if (col == 0) return;
    CamJob().CamMode = 1;
    auto* g = Named<platform::StringGrid>(form, "CutGrid");
    TMDIChild* w = Active();
    if (!g || !w || g->Tag() <= 0) return;
    CamJob().SelectedRow = row;
    HighlightCamStage(*w, StageOfRow(row));
  };

  // The stage list and the tab switch are shared with the MILL tab: chain.
  CamTabHooks& hooks = CamTab();
  hooks.StagesChanged = [&form, before = hooks.StagesChanged] {
    if (before) before();
    FillCutGrid(form);
  };
  hooks.SetCamMode = [&form, before = hooks.SetCamMode](int mode) {
    if (before) before(mode);
    SwitchCutControls(form, mode);
  };
  CutTab().PostPath = [&form]() -> std::string {
    auto* p = Named<platform::ComboBox>(form, "cutPostCombo");
    if (!p || p->Text().empty()) return "";
    return platform::JoinPath(platform::JoinPath(form.ProgramFolder, "Post"), p->Text());
  };
  CutTab().Material = [&form] {
    auto* m = Named<platform::ComboBox>(form, "cutMaterialCombo");
    return m ? std::max(0, m->ItemIndex()) : 0;
  };
  CutTab().JobStarted = [&form](const std::string& option1, const std::string& option2) {
    if (auto* b = Named<platform::ToolButton>(form, "cutOp1Button")) b->SetHint(option1);
    if (auto* b = Named<platform::ToolButton>(form, "cutOp2Button")) b->SetHint(option2);
    if (auto* b = Named<platform::ToolButton>(form, "cutToLeftButton")) b->SetDown(true);
    if (auto* b = Named<platform::ToolButton>(form, "cutG41Button")) b->SetDown(true);
    SetImage(form, "cutG41Button", 10);
    SetImage(form, "cutG42Button", 11);
  };
  CutTab().ReadButtons = [&form] {
    CutCam().ToLeft = !Down(form, "cutToRightButton");
    CutCam().G41 = !Down(form, "cutG42Button");
  };
  // Buttons with a picture in the program folder show it instead of text.
  const std::string icons = form.ProgramFolder + "Icons/";
  for (const char* name : {"cutPostButton", "TomoDoriButton", "cutToLeftButton", "cutToRightButton", "cutG41Button",
                           "cutG42Button", "cutOp1Button", "cutOp2Button", "cutDeleteButton", "cutStopButton"})
    if (auto* b = Named<platform::ToolButton>(form, name); b && platform::FileExists(icons + name + ".svg"))
      b->SetCaption("");
  InstallButtonPictures(form, icons);
  FillCutPostList(form);
}

}  // namespace qz
