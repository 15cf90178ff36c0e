#include "shell/cam/mill_tab.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "appstate/language_table.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/mill_post_dlg.h"
#include "commands/command_protocol.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/view_commands.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "shell/window/button_pictures.h"
#include "shell/cam/cam_tab_parts.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/page_layer_panels.h"

namespace qz {

namespace {

using platform::Jp;

void FillStageGrid(TMainForm& form) {
  if (auto* grid = FindNamed<platform::StringGrid>(form, "MillGrid"))
    FillStageGridRows(*grid, [](int stage) {
      return std::vector<std::string>{"G" + std::to_string(CamJob().Stages[static_cast<std::size_t>(stage)].WorkOffset)};
    });
}

void ShowInfo(TMainForm& form, const std::vector<std::string>& lines) {
  auto* grid = FindNamed<platform::StringGrid>(form, "MillInfoGrid");
  if (!grid) return;
  grid->SetRowCount(std::max<int>(1, static_cast<int>(lines.size())));
  grid->SetCells(0, 0, "");
  for (std::size_t i = 0; i < lines.size(); ++i) grid->SetCells(0, static_cast<int>(i), lines[i]);
}

void SwitchTabs(TMainForm& form, int mode) {
  MainWindowControls* c = form.Controls;
  if (!c) return;
  for (int i = 0; i < c->CommandPanel->PageCount(); ++i) {
    platform::TabSheet* s = c->CommandPanel->Pages(i);
    if (s->Name() == "ScriptTab") s->SetTabVisible(mode == 0);
    if (s->Name() == "CutMainTab") s->SetTabVisible(mode != 2);
    if (s->Name() == "MillMainTab") s->SetTabVisible(mode != 1);
  }
  if (auto* tab = FindNamed<platform::TabSheet>(form, "MillTab")) {
    tab->SetTabVisible(mode == 2);
    if (mode == 2 && form.ToolPanelTabs) form.ToolPanelTabs->SetActivePage(tab);
  }
  for (const char* name : {"millPostCombo", "millMaterialCombo", "millWorkHeightCombo", "millPostButton"})
    if (auto* ctl = FindNamed<platform::Control>(form, name)) ctl->SetEnabled(mode != 2);
  if (platform::ToolButton* go = c->Button("millGoButton")) go->SetEnabled(mode != 2);
}

void ReadApproach(TMainForm& form) {
  auto down = [&](const char* name) {
    auto* b = FindNamed<platform::ToolButton>(form, name);
    return b && b->Down();
  };
  MillCam().Approach = down("ArcInOutButton")  ? MillApproach::kArcInOut
                       : down("millArcInButton") ? MillApproach::kArcIn
                                                 : MillApproach::kLine;
  MillToLeftButtonDown() = !down("millToRightButton");
  MillCam().G41 = !down("millG42Button");
}

// The side and compensation buttons: a click on one of a pair (to the
// left with G41, to the right with G42) sets the pictures of the G41 and
// G42 buttons from which of the four is down.
void MillDirectionImages(TMainForm& form, bool leftPair) {
  auto down = [&](const char* name) {
    auto* b = FindNamed<platform::ToolButton>(form, name);
    return b && b->Down();
  };
  auto image = [&](const char* name, int index) {
    if (auto* b = FindNamed<platform::ToolButton>(form, name)) b->SetImageIndex(index);
  };
  if (leftPair) {
    image("millG41Button", down("millToLeftButton") ? 13 : 26);
    image("millG42Button", down("millG41Button") ? 14 : 27);
  } else {
    image("millG41Button", down("millG42Button") ? 13 : 26);
    image("millG42Button", down("millToRightButton") ? 14 : 27);
  }
}

}  // namespace

void EditMillPost(TMainForm& form) {
  // A file that is no post is refused with its message; the editor then
  // starts a new post under its name.
  EditPostFile<TMillPostDlg>(
      form, "MILL定義ファイル(*.MP8)|*.MP8|旧MILL形式(*.MIL)|*.MIL", "MP8",
      [](TMillPostDlg& d, const std::string& path) {
        OpenMillPost(d, path);
        return true;
      },
      [](TMillPostDlg& d, const std::string& path) { NewMillPost(d, path); }, &FillMillPostList);
}

void FillMillPostList(TMainForm& form) {
  FillPostCombo(form, "millPostCombo", "*.MP8");
  FillMillMaterialList(form);
}

void FillMillMaterialList(TMainForm& form) { FillPostMaterials<MillPost>(form, "millPostCombo", "millMaterialCombo"); }

void InstallMillTab(TMainForm& form, bool fillPostLists) {
  MainWindowControls* c = form.Controls;
  if (!c || !form.ToolPanelTabs) return;
  // The post and material lists on the MILL command tab.
  platform::Control* bar = FindNamed<platform::Control>(form, "MillMainTabToolBar");
  InstallPostLists(form, bar, "millPostCombo", 0x310010, "MILL定義ファイル", "millMaterialCombo", 0x310020,
                   &FillMillMaterialList);
  if (bar)
    MakeCamTabButton(form, bar, "millPostButton", 0x310000, "ミルポスト編集")->OnClick =
        [&form](platform::Component*) { EditMillPost(form); };
  // The material thickness, chosen from the settings' list (THICKS) or typed.
  if (bar) {
    auto* thick = new platform::ComboBox(&form);
    thick->SetName("millWorkHeightCombo");
    thick->SetStyle(platform::ComboStyle::csDropDown);
    thick->SetWidth(64);
    thick->SetHint(GetLangText(0x310030, Jp("材料厚み")));
    thick->SetParent(bar);
    for (const std::string& t : form.millWorkHeightComboItems) thick->Items().Add(t);
    thick->SetText("30");
  }

  // Reference Z of milling (0 to -2000), kept from job to job.
  if (bar) {
    platform::ToolButton* z = MakeCamTabButton(form, bar, "ZlevelButton", 0x310040, "Zレベル");
    z->SetCaption("0");  // the reference Z, 0 until it is asked
    z->SetWidth(48);
    z->OnClick = [z](platform::Component*) {
      platform::InputQueryRequest request;
      request.caption = GetLangText(0x10, "QZCAD8");
      request.prompt = GetLangText(0x320070, Jp("基準Ｚを入力して下さい。(0～-2000)"));
      if (!platform::CurrentDialogBackend().RunInputQuery(request)) return;
      double v = 0;
      const char* first = request.value.data();
      const auto r = std::from_chars(first, first + request.value.size(), v);
      if (request.value.empty() || r.ec != std::errc() || r.ptr != first + request.value.size() || !(v >= -2000) ||
          v > 0) {
        platform::Beep();
        return;
      }
      char buf[64];
      const auto w = std::to_chars(buf, buf + sizeof buf, v);
      z->SetCaption(std::string(buf, w.ptr));
      CamJob().MillBaseZ = v;
    };
  }

  // The work offsets G54-G59 and their clearing.
  if (bar) InstallWorkOffsetBar(form, *bar, "Button", "WorkNoClearButton", 0x310050);

  // The MILL tool-panel tab, shown during a MILL job.
  platform::Control* buttons = MakeJobTab(form, "MillTab", "MILL", "MillTabToolBar");
  platform::Control* tab = buttons->Parent();
  struct Check {
    const char* Name;
    int Id;
    const char* Hint;
    int Group;
    bool Down;
  };
  const Check checks[] = {{"millLineInButton", 0x310070, "直線入り", 1, true},
                          {"millArcInButton", 0x310080, "円弧入り", 1, false},
                          {"ArcInOutButton", 0x310190, "円弧入り出", 1, false},
                          {"millToLeftButton", 0x310100, "左折", 2, true},
                          {"millToRightButton", 0x310110, "右折", 2, false},
                          {"millG41Button", 0, "G41", 3, true},
                          {"millG42Button", 0, "G42", 3, false}};
  for (const Check& k : checks) {
    platform::ToolButton* b = MakeCamTabButton(form, buttons, k.Name, k.Id, k.Hint);
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->SetGrouped(true);
    b->SetGroupIndex(100 + k.Group);
    b->SetDown(k.Down);
    const std::string name = k.Name;
    b->OnClick = [&form, name](platform::Component*) {
      ReadApproach(form);
      if (name == "millToLeftButton" || name == "millG41Button") MillDirectionImages(form, true);
      if (name == "millToRightButton" || name == "millG42Button") MillDirectionImages(form, false);
    };
  }
  MakeCamTabButton(form, buttons, "millDeleteButton", 0x321700, "工程削除")->OnClick =
      [&form](platform::Component*) { DeleteSelectedStage(form, "MillGrid", 0x321710, 0x321720); };
  MakeCamTabButton(form, buttons, "millShowPathButton", 0x321800, "他行程非表示")->OnClick =
      [&form](platform::Component*) {
        auto* grid = FindNamed<platform::StringGrid>(form, "MillGrid");
        TMDIChild* w = ActiveDrawing();
        if (!grid || !w || CamJob().CamMode != 2 || grid->Tag() <= 0) return;
        MainScreenSwitches().CamSessionMode = 0;
        RepaintPage(*w, false);
        MainScreenSwitches().CamSessionMode = 2;
        DrawCamStage(*w, StageOfRow(grid->Row()), false);
        FocusDrawingWindow(*w);
      };
  // The automatic hole search without its limit.
  MakeCamTabButton(form, buttons, "millAutoAreaOffButton", 0x320400, "自動穴範囲解除")->OnClick =
      [](platform::Component*) {
        if (platform::MessageBox(GetLangText(0x320410, Jp("自動穴の範囲を解除しますか？")), Jp("QZCAD8"),
                                 platform::MB_YESNO | platform::MB_ICONINFORMATION) != platform::IDYES)
          return;
        CamJob().SearchRange = {-100000, 100000, -100000, 100000};
        if (TMDIChild* w = ActiveDrawing()) RepaintPage(*w, false);
      };
  // Helical entry of the pocket levels (read when a pocket is written).
  platform::ToolButton* helical = MakeCamTabButton(form, buttons, "HelicalButton", 0x310060, "ヘリカル切り込み");
  helical->SetStyle(platform::ToolButtonStyle::tbsCheck);
  helical->SetDown(false);
  CamTab().HelicalDown = [helical] { return helical->Down(); };
  MakeCamTabButton(form, buttons, "millStopButton", 0x321900, "MILL終了")->OnClick = [](platform::Component*) {
    if (TMDIChild* w = ActiveDrawing()) WriteMillProgramAsked(*w);
  };
  auto* grid = new platform::StringGrid(&form);
  grid->SetName("MillGrid");
  grid->SetParent(tab);
  grid->SetAlign(platform::Align::alTop);
  grid->SetHeight(300);
  grid->SetColCount(3);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetRowCount(1);
  grid->SetColWidths(0, 30);
  grid->SetColWidths(1, 170);
  grid->SetColWidths(2, 40);
  // Shift with a click in the first column drags the row; dropped on
  // another row it moves there (the program follows the grid's order).
  ConnectStageGrid(form, *grid, 2);
  auto* info = new platform::StringGrid(&form);
  info->SetName("MillInfoGrid");
  info->SetParent(tab);
  info->SetAlign(platform::Align::alClient);
  info->SetColCount(1);
  info->SetFixedCols(0);
  info->SetFixedRows(0);
  info->SetRowCount(1);
  info->SetColWidths(0, 250);

  CamTab().StagesChanged = [&form] { FillStageGrid(form); };
  CamTab().StartNcTool = [](int tool, const std::string& program) { StartNcToolOnProgram(tool, program); };
  CamTab().ShowInfoLines = [&form](const std::vector<std::string>& lines) { ShowInfo(form, lines); };
  CamTab().SetCamMode = [&form, shown = 0, commandPage = static_cast<platform::TabSheet*>(nullptr),
                         panelPage = static_cast<platform::TabSheet*>(nullptr)](int mode) mutable {
    // The tabs the user was on when the job began, to go back to at its end.
    if (shown == 0 && mode != 0 && form.Controls) {
      commandPage = form.Controls->CommandPanel->ActivePage();
      panelPage = form.ToolPanelTabs ? form.ToolPanelTabs->ActivePage() : nullptr;
    }
    SwitchTabs(form, mode);
    RefreshWorkOffsetImages(form);
    if (mode == 2) ReadApproach(form);
    // A job that ended leaves no machining command behind: the window goes
    // back to the line command with its own prompt, not the last stage's,
    // and to the tabs the user was on before the job (the pages under the
    // pointer stay those the user was clicking).
    const bool ended = shown != 0 && mode == 0;
    shown = mode;
    const int command = form.CurrentCommand;
    if (ended && command >= 9000 && command < 9200 && form.Controls)
      if (platform::ToolButton* line = form.Controls->Button("LineButton")) {
        form.Controls->CommandPanel->SetActivePageIndex(1);
        line->Click();
      }
    if (ended && form.Controls) {
      if (commandPage && commandPage->TabVisible()) form.Controls->CommandPanel->SetActivePage(commandPage);
      if (panelPage && panelPage->TabVisible() && form.ToolPanelTabs) form.ToolPanelTabs->SetActivePage(panelPage);
      commandPage = panelPage = nullptr;
    }
  };
  CamTab().MillPostPath = [&form] { return ChosenPostPath(form, "millPostCombo"); };
  CamTab().MillMaterial = [&form] {
    auto* m = FindNamed<platform::ComboBox>(form, "millMaterialCombo");
    return m ? std::max(0, m->ItemIndex()) : 0;
  };
  // The post button shows its picture from the program folder, when there is one.
  if (auto* b = FindNamed<platform::ToolButton>(form, "millPostButton");
      b && platform::FileExists(form.ProgramFolder + "Icons/millPostButton.svg")) {
    b->SetCaption("");
    InstallButtonPictures(form, form.ProgramFolder + "Icons/");
  }
  if (fillPostLists) FillMillPostList(form);
}

}  // namespace qz
