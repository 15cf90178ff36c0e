#include "shell/cam/cut_tab.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "appstate/dialog_seams.h"
#include "appstate/language_table.h"
#include "appstate/text_utils.h"
#include "cam/cam_job.h"
#include "cam/cut/cut_commands.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/cut_post_dlg.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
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
#include "shell/window/button_pictures.h"
#include "shell/cam/cam_tab_parts.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::Jp;

bool Down(TMainForm& form, const char* name) {
  auto* b = FindNamed<platform::ToolButton>(form, name);
  return b && b->Down();
}

void SetImage(TMainForm& form, const char* name, int image) {
  if (auto* b = FindNamed<platform::ToolButton>(form, name)) b->SetImageIndex(image);
}

void FillCutGrid(TMainForm& form) {
  auto* grid = FindNamed<platform::StringGrid>(form, "CutGrid");
  if (!grid) return;
  FillStageGridRows(*grid, [](int stage) {
    char length[32];
    std::snprintf(length, sizeof length, "%.1f", CamJob().Stages[static_cast<std::size_t>(stage)].Length);
    return std::vector<std::string>{length,
                                    "G" + std::to_string(CamJob().Stages[static_cast<std::size_t>(stage)].WorkOffset)};
  });
}

void SwitchCutControls(TMainForm& form, int mode) {
  if (auto* tab = FindNamed<platform::TabSheet>(form, "CutTab")) {
    tab->SetTabVisible(mode == 1);
    if (mode == 1 && form.ToolPanelTabs) form.ToolPanelTabs->SetActivePage(tab);
  }
  for (const char* name : {"cutPostCombo", "cutMaterialCombo", "cutPostButton"})
    if (auto* ctl = FindNamed<platform::Control>(form, name)) ctl->SetEnabled(mode != 1);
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
  TMDIChild* w = ActiveDrawing();
  if (!w) {
    platform::Beep();
    return;
  }
  auto* b = FindNamed<platform::ToolButton>(form, n == 1 ? "cutOp1Button" : "cutOp2Button");
  const std::string question = n == 1 ? GetLangText(0x220900, Jp("オプションコード１出力しますか？"))
                                      : GetLangText(0x221000, Jp("オプションコード２出力しますか？"));
  if (platform::MessageBox(question + "\n" + (b ? b->Hint() : std::string()), Jp("QZCAD8"),
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  if (n == 1)
    AddOption1Stage();
  else
    AddOption2Stage();
  RepaintPage(*w, false);
}

// The work offsets, the angle (A) and offset-code (D) boxes with their
// check boxes, and the values of "@0"-"@4" with their clear buttons. The
// boxes are narrow enough for the whole strip to fit a 1280-pixel screen
// (a value of six or seven characters still shows whole).
constexpr int kCutValueBoxWidth = 44;

void InstallCutValueBoxes(TMainForm& form, platform::Control& bar) {
  InstallWorkOffsetBar(form, bar, "cButton", "WorkNoClearButtonC", 0x210040);
  auto edit = [&](const std::string& name, int hintId, const char* hint, int width) {
    auto* e = new platform::Edit(&form);
    e->SetName(name);
    e->SetParent(&bar);
    e->SetWidth(width);
    e->SetHint(GetLangText(hintId, Jp(hint)));
    return e;
  };
  for (const auto& [check, box, id, hint] : {std::tuple{"AcodeCheck", "AcodeEdit", 0x210050, "角度設定"},
                                             std::tuple{"DcodeCheck", "DcodeEdit", 0x210060, "補正コード"}}) {
    auto* c = new platform::CheckBox(&form);
    c->SetName(check);
    c->SetParent(&bar);
    c->SetCaption(box == std::string("AcodeEdit") ? "A" : "D");
    c->SetWidth(32);
    platform::Edit* e = edit(box, id, hint, kCutValueBoxWidth);
    c->OnClick = [c, e](platform::Component*) { e->SetEnabled(c->Checked()); };
    c->SetChecked(true);
  }
  for (int i = 0; i < 5; ++i) {
    platform::Edit* e = edit("cutVal" + std::to_string(i), 0, "", kCutValueBoxWidth);
    e->SetHint("@" + std::to_string(i));
    const std::string button = "CutVal" + std::to_string(i) + "Button";
    MakeCamTabButton(form, &bar, button.c_str(), 0x210070, "クリア")->OnClick = [e](platform::Component*) {
      e->SetText("");
    };
  }
}

// The number of a ticked box: 1 with `value` set, 0 when the box is
// unticked or empty (the post's value stands), -1 when it holds no number
// from `low` to `high` (a whole one when `whole`).
int TickedNumber(TMainForm& form, const char* check, const char* box, double low, double high, bool whole,
                 double& value) {
  auto* c = FindNamed<platform::CheckBox>(form, check);
  auto* e = FindNamed<platform::Edit>(form, box);
  if (!c || !e || !c->Checked()) return 0;
  std::string t = e->Text();
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  if (t.empty()) return 0;
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(begin, t.data() + t.size(), value);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !(value >= low && value <= high) ||
      (whole && value != std::floor(value)))
    return -1;
  return 1;
}

}  // namespace

void EditCutPost(TMainForm& form) {
  EditPostFile<TCutPostDlg>(
      form, "カット用定義ファイル(*.CP8)|*.CP8|旧カット形式(*.CUT)|*.CUT", "CUT",
      [](TCutPostDlg& d, const std::string& path) { return OpenCutPost(d, path); },
      [](TCutPostDlg& d, const std::string& path) { NewCutPost(d, path); }, &FillCutPostList);
}

void FillCutPostList(TMainForm& form) {
  FillPostCombo(form, "cutPostCombo", "*.cp8");
  FillCutMaterialList(form);
}

void FillCutMaterialList(TMainForm& form) { FillPostMaterials<CutPost>(form, "cutPostCombo", "cutMaterialCombo"); }

void InstallCutTab(TMainForm& form, bool fillPostLists) {
  if (!form.Controls || !form.ToolPanelTabs) return;
  // The post and material lists and the taper-angle calculator on the CUT command tab.
  platform::Control* bar = FindNamed<platform::Control>(form, "CutMainTabToolBar");
  InstallPostLists(form, bar, "cutPostCombo", 0x210010, "カット定義ファイル", "cutMaterialCombo", 0x210020,
                   &FillCutMaterialList);
  if (bar)
    MakeCamTabButton(form, bar, "cutPostButton", 0x210000, "カットポスト編集")->OnClick =
        [&form](platform::Component*) { EditCutPost(form); };
  if (bar)
    MakeCamTabButton(form, bar, "TomoDoriButton", 0x210030, "テーパー角計算")->OnClick = [](platform::Component*) {
      if (DialogSeams().TaperAngle) DialogSeams().TaperAngle();
    };

  if (bar) InstallCutValueBoxes(form, *bar);

  // The CUT tool-panel tab, shown during a CUT job.
  platform::Control* buttons = MakeJobTab(form, "CutTab", "CUT", "CutTabToolBar");
  platform::Control* tab = buttons->Parent();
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
    platform::ToolButton* b = MakeCamTabButton(form, buttons, k.Name, k.Id, k.Hint);
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->SetGrouped(true);
    b->SetGroupIndex(200 + k.Group);
    b->SetDown(k.Down);
    const bool leftPair = k.LeftPair;
    b->OnClick = [&form, leftPair](platform::Component*) { DirectionImages(form, leftPair); };
  }
  MakeCamTabButton(form, buttons, "cutOp1Button", 0x220910, "オプション１")->OnClick =
      [&form](platform::Component*) { OptionButton(form, 1); };
  MakeCamTabButton(form, buttons, "cutOp2Button", 0x221010, "オプション２")->OnClick =
      [&form](platform::Component*) { OptionButton(form, 2); };
  MakeCamTabButton(form, buttons, "cutDeleteButton", 0x221200, "工程削除")->OnClick =
      [&form](platform::Component*) { DeleteSelectedStage(form, "CutGrid", 0x221210, 0x221220); };
  MakeCamTabButton(form, buttons, "cutStopButton", 0x221300, "CUT終了")->OnClick = [](platform::Component*) {
    if (TMDIChild* w = ActiveDrawing()) {
      // The "@" values as the boxes hold them now; a box refused keeps the job.
      if (CutTab().ReadButtons && !CutTab().ReadButtons()) return;
      WriteCutProgramAsked(*w);
    }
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
  // A click highlights the stage; Shift and a click in the first column
  // drag the row to another place in the program.
  ConnectStageGrid(form, *grid, 1);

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
  CutTab().PostPath = [&form] { return ChosenPostPath(form, "cutPostCombo"); };
  CutTab().Material = [&form] {
    auto* m = FindNamed<platform::ComboBox>(form, "cutMaterialCombo");
    return m ? std::max(0, m->ItemIndex()) : 0;
  };
  CutTab().JobStarted = [&form](const std::string& option1, const std::string& option2) {
    if (auto* b = FindNamed<platform::ToolButton>(form, "cutOp1Button")) b->SetHint(option1);
    if (auto* b = FindNamed<platform::ToolButton>(form, "cutOp2Button")) b->SetHint(option2);
    if (auto* b = FindNamed<platform::ToolButton>(form, "cutToLeftButton")) b->SetDown(true);
    if (auto* b = FindNamed<platform::ToolButton>(form, "cutG41Button")) b->SetDown(true);
    SetImage(form, "cutG41Button", 10);
    SetImage(form, "cutG42Button", 11);
  };
  CutTab().ReadButtons = [&form] {
    CutCamState& cam = CutCam();
    cam.ToLeft = !Down(form, "cutToRightButton");
    cam.G41 = !Down(form, "cutG42Button");
    // The ticked offset code (a whole number, 0-999) replaces the post's
    // number and the ticked angle (-45 to 45 degrees) is written; an empty
    // box leaves the post's number or no angle. Anything else is refused
    // with the box's range, and nothing is cut with it.
    double d = 0, angle = 0;
    const int offsetCode = TickedNumber(form, "DcodeCheck", "DcodeEdit", 0, 999, true, d);
    if (offsetCode < 0) {
      ShowErrorText(GetLangText(0x2100A0, Jp("補正コードの値がおかしい。(0～999)")));
      return false;
    }
    const int angleGiven = TickedNumber(form, "AcodeCheck", "AcodeEdit", -45, 45, false, angle);
    if (angleGiven < 0) {
      ShowErrorText(GetLangText(0x2100B0, Jp("角度の値がおかしい。(-45～45)")));
      return false;
    }
    cam.OffsetNumber = offsetCode > 0 ? static_cast<int>(d) : -1;
    cam.AngleOn = angleGiven > 0;
    cam.Angle = cam.AngleOn ? angle : 0;
    for (int i = 0; i < 5; ++i)
      if (auto* e = FindNamed<platform::Edit>(form, "cutVal" + std::to_string(i)))
        cam.Values[static_cast<std::size_t>(i)] = e->Text();
    return true;
  };
  // The searches of a CUT job that cut nothing (a script's contour
  // function, contour copy, the trap) take the side the job's buttons
  // give, as its cuts do: the start hole on the travel's left or right.
  Seams().ToolOnLeft = [&form, before = Seams().ToolOnLeft] {
    if (Seams().CamMode && Seams().CamMode() == 1) return !Down(form, "cutToRightButton");
    return before ? before() : true;
  };
  // Buttons with a picture in the program folder show it instead of text.
  const std::string icons = form.ProgramFolder + "Icons/";
  for (const char* name : {"cutPostButton", "TomoDoriButton", "cutToLeftButton", "cutToRightButton", "cutG41Button",
                           "cutG42Button", "cutOp1Button", "cutOp2Button", "cutDeleteButton", "cutStopButton"})
    if (auto* b = FindNamed<platform::ToolButton>(form, name); b && platform::FileExists(icons + name + ".svg"))
      b->SetCaption("");
  InstallButtonPictures(form, icons);
  if (fillPostLists) FillCutPostList(form);
}

}  // namespace qz
