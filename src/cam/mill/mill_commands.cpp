#include "cam/mill/mill_commands.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "cam/cam_input.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/nc_program_file.h"
#include "cam/nc_words.h"
#include "commands/command_protocol.h"
#include "commands/contour/machining_side.h"
#include "commands/edit/temporary_commands.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

using platform::Jp;

namespace {

// The tool record's letters carry their meaning beside them (texts of the
// program's own, OwnId); the others are the dialog's fixed labels.
struct FieldSpec {
  const char* Name;
  const char* Label;
  int OwnId = 0;
};
constexpr FieldSpec kFields[] = {
    {"EditT", "T 工具番号", 0xF10200},       {"EditH", "H 工具長補正番号", 0xF10210},
    {"EditD", "D 工具径補正番号", 0xF10220}, {"EditM", "M Ｍコード", 0xF10230},
    {"EditS", "S 主軸回転数", 0xF10240},     {"EditF", "F 切削送り", 0xF10250},
    {"EditRapidZ", "(R) Ｒ点"}, {"EditStartZ", "(SZ) 開始Ｚ"},
    {"EditThick", "(C) 仕上げ代"}, {"EditZStep", "(S) Ｚステップ"},
    {"EditEndZ", "(EZ) 終了Ｚ"}, {"EditXYStep", "XYステップ"},
    {"EditZF", "Ｚ送り"},
};

// A value as the dialogs show it: 15 significant digits, "." as the point,
// so a step worked out as 3 * 0.6 shows as 1.8, not 1.7999999999999998.
std::string FloatToStr(double v) { return platform::FormatGeneral(v, 15); }
std::string Num(double v) { return FloatToStr(v); }

bool ParseDouble(const std::string& text, double& v) {
  if (text.empty()) return false;
  const char* first = text.data();
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// The side switch of the mouse milling (on at the start of a run).
struct ToLeftSwitch {
  bool On = true;
};
bool& MillToLeftSwitch() { return CamRunValue<ToLeftSwitch, struct ToLeftTag>().On; }
bool MainToolSwitchesMillToLeft() { return MillToLeftSwitch(); }

bool ParseInt(const std::string& text, int& v) {
  double d = 0;
  if (!ParseDouble(text, d) || d < 0 || d > 65535 || d != std::floor(d)) return false;
  v = static_cast<int>(d);
  return true;
}

// The command's values between its steps.
// 9104/9105: the picked contour; 9105 mills the contour itself with cutter compensation.
struct ContourStepState : PickedContour {
  bool Comp = false;
};
ContourStepState& Step9104() { return CamRunValue<ContourStepState, struct Step9104Tag>(); }

void ElementPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320760, Jp("輪郭加工要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

// The start-point prompt with the tool circle at the cursor; a circle still
// shown from a refused point goes first, so none stays behind.
void StartPointPrompt(TMDIChild& w) {
  EraseRubberBand(w);
  ShowPrompt(w, 0x320770, Jp("開始点を入力して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, MillCam().ToolDiameter / 2, RB_START | RB_DRAW);
}

std::string StageName(int id, const char* text) {
  return GetLangText(id, Jp(text)) + FloatToStr(MillCam().Info.EndZ);
}

void WriteContourStage(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double sx,
                       double sy, bool fullCircle) {
  AddCamStage();
  if (Step9104().Comp) {
    GenerateMillContourCompPath(path, ax, ay, sx, sy, fullCircle, Step9104().ToLeft);
    SetCamStage(StageName(0x320910, "輪郭補正付 深さ "), ax, ay, ax, ay);
  } else {
    GenerateMillContourPath(path, ax, ay, sx, sy, fullCircle, Step9104().ToLeft);
    SetCamStage(StageName(0x3207B0, "輪郭 深さ "), ax, ay, ax, ay);
  }
  AddToolInfo();
  // The contour's search colours and the previews go; the stage stays drawn.
  RepaintPage(w, false);
}

bool TooClose(TMDIChild& w, double ax, double ay, double sx, double sy) {
  const double l = PointDistance(ax, ay, sx, sy);
  // Compensated: the approach point must lie beyond the tool radius.
  if (Step9104().Comp ? l > MillCam().ToolDiameter / 2 : l >= 0.2 * MillCam().ToolDiameter) return false;
  ShowDrawError(0x3207A0, "アプローチ位置が近すぎます。");
  StartPointPrompt(w);
  return true;
}

// An approach point from which the tool would cut into the part (coming
// down, or on a straight lead where no lead arc fits) is refused: the
// user gives another one.
bool ApproachCuts(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double sx, double sy,
                  bool fullCircle) {
  if (ContourApproachClear(ContourPathInputOfJob(path, ax, ay, sx, sy, fullCircle, Step9104().Comp, Step9104().ToLeft))) return false;
  ShowDrawError(kApproachCutsId, kApproachCutsText);
  StartPointPrompt(w);
  return true;
}

void ContourCase(TMDIChild& w) {
  ContourStepState& st = Step9104();
  std::vector<tgCont> path = WorkContour(w);
  w.ContourMode = 0;
  SplitContourAtPoint(path, st.Ax, st.Ay);
  const double d = MillCam().ToolDiameter / 2 + MillCam().Info.Thick;
  int status = 0;
  if (!st.Comp && !OffsetClosedContour(path, d, st.ToLeft, &status)) {
    // A contour that crosses or touches itself has no side for the tool;
    // that is said as such, not as a tool that does not fit.
    if (status == 5 || ClosedChainCrossesItself(path)) ShowDrawError(0x181850, "輪郭が交差しています。");
    else ShowDrawError(0x3207C0, "工具が干渉します。");
    w.Cursor = CUR_DEFAULT;
    CommandStep(w, CE_START);
    return;
  }
  // Compensated, the control offsets the contour itself: where the tool
  // cannot follow an entry (a neck narrower than it), it would cut into
  // the part, so nothing is written.
  if (st.Comp && !ToolFollowsEveryEntry(path, MillCam().ToolDiameter / 2, st.ToLeft)) {
    ShowDrawError(kCompNoFitId, kCompNoFitText);
    w.Cursor = CUR_DEFAULT;
    CommandStep(w, CE_START);
    return;
  }
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ContourElementEnds(path.front(), sx, sy, ex, ey);
  if (TooClose(w, st.Ax, st.Ay, sx, sy) || ApproachCuts(w, path, st.Ax, st.Ay, sx, sy, false)) {
    MainState().CurrentStep = 4;
    return;
  }
  EraseRubberBand(w);
  WriteContourStage(w, path, st.Ax, st.Ay, sx, sy, false);
  ElementPrompt(w);
  MainState().CurrentStep = 3;
}

void CircleCase(TMDIChild& w, const tgDrawBase& circle) {
  ContourStepState& st = Step9104();
  MillCamState& cam = MillCam();
  st.ToLeft = MainToolSwitchesMillToLeft();
  const double d = st.Comp ? 0 : cam.ToolDiameter / 2 + cam.Info.Thick;
  const double cx = circle.Arc.Cx, cy = circle.Arc.Cy, r0 = circle.Arc.R;
  const double dist = PointDistance(st.Ax, st.Ay, cx, cy);
  const double r = dist >= r0 ? r0 + d : r0 - d;
  if (r <= 0) {
    ShowDrawError(0x3207C0, "工具が干渉します。");
    StartPointPrompt(w);
    return;
  }
  cam.CircleX = cx;
  cam.CircleY = cy;
  cam.CircleR = r;
  cam.CircleDrawnR = r0;
  double sx = cx, sy = cy + r;
  if (dist >= 0.00005) {
    sx = cx + r * (st.Ax - cx) / dist;
    sy = cy + r * (st.Ay - cy) / dist;
  }
  if (TooClose(w, st.Ax, st.Ay, sx, sy) || ApproachCuts(w, {}, st.Ax, st.Ay, sx, sy, true)) return;
  EraseRubberBand(w);
  WriteContourStage(w, {}, st.Ax, st.Ay, sx, sy, true);
  ElementPrompt(w);
  MainState().CurrentStep = 3;
}

}  // namespace

bool TakeToolNumber(TMDIChild& w, int event, int badNumberId, int badDiameterId) {
  if (event != CE_VALUE) {
    platform::Beep();
    return false;
  }
  const double n = w.InputNumber;
  if (!(n > 0) || n > 1024 || n < 1) {
    ShowDrawError(badNumberId, "工具番号がおかしい。");
    return false;
  }
  const int number = static_cast<int>(n);
  const double dia = MillPostImage().Dia(number - 1);
  if (!(dia >= 0.1) || dia > 300) {
    ShowDrawError(badDiameterId, "工具径登録値がおかしい。");
    return false;
  }
  MillCamState& cam = MillCam();
  cam.ToolNumber = number;
  cam.ToolIndex = number - 1;
  cam.ToolDiameter = dia;
  return true;
}

void AddToolInfo() { AddCamStageInfo(ToolInfoText(MillCam().ToolIndex)); }

std::string ToolInfoText(int slot) {
  const MillPost& post = MillPostImage();
  char t[16];
  std::snprintf(t, sizeof t, "T%02i ", post.TCode(slot));
  return t + ToolDisplayName(post, slot);
}

bool& MillToLeftButtonDown() { return MillToLeftSwitch(); }

// ---------------------------------------------------------------------------
// TMillInfoDlg

TMillInfoDlg::TMillInfoDlg(platform::Component* owner) : Form(owner) {
  SetName("MillInfoDlg");
  SetCaption(Jp("ミーリング情報"));
  SetBounds(0, 0, 360, 420);
  SetPosition(platform::FormPosition::poMainFormCenter);
  int y = 8;
  for (const FieldSpec& f : kFields) {
    auto* label = new platform::Label(this);
    label->SetParent(this);
    label->SetName(std::string("Label") + (f.Name + 4));
    label->SetCaption(f.OwnId ? OwnLangText(f.OwnId, f.Label) : Jp(f.Label));
    label->SetBounds(8, y + 3, 158, 20);
    auto* edit = new platform::Edit(this);
    edit->SetName(f.Name);
    edit->SetParent(this);
    edit->SetBounds(170, y, 170, 22);
    y += 26;
  }
  auto* ok = new platform::Button(this);
  ok->SetName("OKButton");
  ok->SetCaption("OK");
  ok->SetParent(this);
  ok->SetBounds(170, y + 8, 80, 26);
  ok->SetDefault(true);
  ok->SetModalResult(platform::mrOk);
  auto* cancel = new platform::Button(this);
  cancel->SetName("CancelButton");
  cancel->SetCaption(Jp("キャンセル"));
  cancel->SetParent(this);
  cancel->SetBounds(260, y + 8, 80, 26);
  cancel->SetCancel(true);
  cancel->SetModalResult(platform::mrCancel);
  OnCloseQuery = [this](platform::Component*, bool& canClose) {
    if (ModalResult() != platform::mrOk) return;
    const std::string message = CheckAndStore();
    if (message.empty()) return;
    platform::MessageBox(Jp(message), Caption(), 0);
    canClose = false;
  };
}

platform::Edit* TMillInfoDlg::Field(const char* name) const {
  return dynamic_cast<platform::Edit*>(FindComponent(name));
}

void TMillInfoDlg::Prepare(int toolIndex, double depth, int kind) {
  tool_ = toolIndex;
  const MillPost& post = MillPostImage();
  const int m = MillCam().Material;
  SetCaption(Jp("ミーリング情報 ") + ToolDisplayName(post, toolIndex));
  const double top = CamJob().MillBaseZ;
  Field("EditT")->SetText(std::to_string(post.TCode(toolIndex)));
  Field("EditH")->SetText(std::to_string(post.HCode(toolIndex)));
  Field("EditD")->SetText(std::to_string(post.DCode(toolIndex)));
  Field("EditM")->SetText(std::to_string(post.MCode(toolIndex)));
  Field("EditS")->SetText(std::to_string(post.Speed(toolIndex, m)));
  Field("EditF")->SetText(std::to_string(post.Feed(toolIndex, m)));
  Field("EditStartZ")->SetText(Num(top));
  Field("EditRapidZ")->SetText(Num(top + post.ApHight()));
  Field("EditThick")->SetText(Num(post.Allowance()));
  Field("EditZStep")->SetText(Num(post.ZStep(toolIndex)));
  Field("EditXYStep")->SetText(Num(post.XYStep(toolIndex)));
  Field("EditEndZ")->SetText(Num(top - depth));
  Field("EditZF")->SetText(std::to_string(post.ZFeedPercent(toolIndex) * post.Feed(toolIndex, m) / 100));
  const bool xyOpen = kind == 3;
  const bool thickOpen = kind == 0 || kind == 3;
  Field("EditXYStep")->SetEnabled(xyOpen);
  Field("EditThick")->SetEnabled(thickOpen);
  // A canned cycle runs from the R point to the end Z: the holes have no
  // use for a start Z, nor has the Z-level, whose levels the section gives.
  Field("EditStartZ")->SetEnabled(kind != 4 && kind != 2);
  Field("EditEndZ")->SetEnabled(kind != 4);
}

std::string TMillInfoDlg::CheckAndStore() {
  MillPost& post = MillPostImage();
  const double dia = post.Dia(tool_);
  MillInfoValues v;
  int t = 0, h = 0, d = 0, m = 0, s = 0, f = 0;
  if (!ParseInt(Field("EditT")->Text(), t) || !ParseInt(Field("EditH")->Text(), h) ||
      !ParseInt(Field("EditD")->Text(), d) || !ParseInt(Field("EditM")->Text(), m) ||
      !ParseInt(Field("EditS")->Text(), s) || !ParseInt(Field("EditF")->Text(), f) ||
      !ParseInt(Field("EditZF")->Text(), v.ZFeed))
    return "数値が正しくありません。";
  if (!ParseDouble(Field("EditRapidZ")->Text(), v.RapidZ) || !ParseDouble(Field("EditThick")->Text(), v.Thick) ||
      !ParseDouble(Field("EditStartZ")->Text(), v.StartZ) || !ParseDouble(Field("EditEndZ")->Text(), v.EndZ) ||
      !ParseDouble(Field("EditXYStep")->Text(), v.XYStep) || !ParseDouble(Field("EditZStep")->Text(), v.ZStep))
    return "数値が正しくありません。";
  // A feed of 0 never moves the tool (the program would say F0 and the
  // cycles F00); the numbers above are 0 to 65535 already.
  if (f < 1) return "送り速度がおかしい。(1～65535)";
  if (v.ZFeed < 1) return "Ｚ送りがおかしい。(1～65535)";
  if (v.Thick < -dia / 2 || v.Thick > dia / 2) return "仕上げ代の値がおかしい。";
  if (Field("EditStartZ")->Enabled() && v.StartZ > v.RapidZ) return "開始ＺがＲ点より上です。";
  if (v.EndZ > v.RapidZ) return "終了ＺがＲ点より上です。";
  if (Field("EditXYStep")->Enabled() && (v.XYStep < 0.01 || v.XYStep > dia)) return "XYステップの値がおかしい。";
  if (Field("EditZStep")->Enabled() && (v.ZStep < 0.001 || v.ZStep > 20 * dia)) return "Ｚステップの値がおかしい。";
  v.T = Field("EditT")->Text();
  const std::size_t b = post.ToolBase(tool_);
  post.SetU16(b + 88 + 2 * static_cast<std::size_t>(MillCam().Material), s);
  post.SetU16(b + 108 + 2 * static_cast<std::size_t>(MillCam().Material), f);
  post.SetU16(b + 58, t);
  post.SetU16(b + 60, h);
  post.SetU16(b + 62, d);
  post.SetU16(b + 64, m);
  MillCamState& cam = MillCam();
  cam.ToolDiameter = dia;
  cam.HelicalFactor = post.HelicalFac(tool_);
  cam.Depth = std::fabs(v.EndZ);
  cam.Info = v;
  return "";
}

// ---------------------------------------------------------------------------
// Commands

void MillStart(TMDIChild& w, int event) {
  if (event != CE_START) {
    platform::Beep();
    return;
  }
  const std::string path = CamTab().MillPostPath ? CamTab().MillPostPath() : std::string();
  std::string error;
  if (path.empty() || !MillPostImage().Load(path, error)) {
    platform::MessageBox(path.empty() ? Jp("MILL定義ファイルがありません。") : error, Jp("QZCAD8"), 0);
    RestoreTemporaryCommand();
    return;
  }
  StartCamJob(w, MillPostImage().Format());
  MillCam().Material = CamTab().MillMaterial ? CamTab().MillMaterial() : 0;
  if (MillCam().Material < 0 || MillCam().Material > 9) MillCam().Material = 0;
  SetCamMode(2);
  RepaintPage(w, false);
  ShowPrompt(w, 0, Jp("加工コマンドを選択して下さい"));
  SetInputMode(w, 0, 0);
}

// Steps 0 to 2 of the milling commands: tool number, depth and the
// milling-operation dialog of `kind`; then `elementPrompt` and step 3.
// True when the step was one of these.
bool ToolDepthDialogSteps(TMDIChild& w, int event, int kind, void (*elementPrompt)(TMDIChild&),
                          const ToolDepthTextIds& texts) {
  int& step = MainState().CurrentStep;
  MillCamState& cam = MillCam();
  switch (step) {
    case 0:
      CamJob().ToolX = CamJob().OriginX;
      CamJob().ToolY = CamJob().OriginY;
      ShowPrompt(w, texts.ToolPrompt, Jp("工具番号を入力して下さい"));
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, cam.ToolNumber);
      FillInputList(IL_TOOLS);
      step = 1;
      return true;
    case 1: {
      if (!TakeToolNumber(w, event, texts.BadNumber, texts.BadDiameter)) return true;
      ShowPrompt(w, texts.DepthPrompt, Jp("加工深さを入力してください"));
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, cam.Depth);
      FillInputList(IL_EMPTY);
      step = 2;
      return true;
    }
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return true;
      }
      const double n = w.InputNumber;
      if (!(n >= 0) || n > 1000) {
        ShowDrawError(texts.BadDepth, "深さの値がおかしい。");
        return true;
      }
      cam.Depth = std::fabs(n);
      if (!MillDialogAccepted(w, kind)) return true;
      elementPrompt(w);
      step = 3;
      return true;
    }
    default:
      return false;
  }
}

namespace {
void ContourCommandSteps(TMDIChild& w, int event, bool comp);
}  // namespace

void MillContourCommand(TMDIChild& w, int event) { ContourCommandSteps(w, event, false); }
void MillContourCompCommand(TMDIChild& w, int event) { ContourCommandSteps(w, event, true); }

namespace {

void ContourCommandSteps(TMDIChild& w, int event, bool comp) {
  int& step = MainState().CurrentStep;
  ContourStepState& st = Step9104();
  st.Comp = comp;
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;  // milling commands belong to a MILL job
  if (ToolDepthDialogSteps(w, event, comp ? 1 : 0, ElementPrompt)) return;
  switch (step) {
    case 3: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || !picked) {
        platform::Beep();
        return;
      }
      st.Element = w.PickState;
      StartPointPrompt(w);
      step = 4;
      return;
    }
    case 4: {
      if (!TakeCamPoint(w, event, st.Ax, st.Ay)) return;
      if (st.Element < 0 || st.Element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(st.Element)];
      if (!ApproachPointFits(e, st.Ax, st.Ay)) {
        ShowDrawError(0x320780, "アプローチ点を変更して下さい。");
        StartPointPrompt(w);
        return;
      }
      if (e.Kind == EK_CIRCLE) {
        CircleCase(w, e);
        return;
      }
      // The side buttons decide the travel direction: the tool runs on the
      // left (or right) of it, on the side of A.
      st.ToLeft = MillToLeftSwitch();
      if (StartContourSearch(w, st.Element, st.Ax, st.Ay, SearchSideOfTool(st.ToLeft), false) != 1) return;
      EraseRubberBand(w);
      AwaitContourSearch(w, 5);
      return;
    }
    case 5:
      if (event == CE_CONTOUR_CLOSED) {
        ContourCase(w);
      } else if (event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        ShowDrawError(0x320790, "輪郭が異常です。");
        ElementPrompt(w);
        step = 3;
      } else if (event == CE_CONTOUR_STOPPED) {
        CommandStep(w, CE_START);
      }
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace

namespace {

using OpenStepState = PickedPoint;
OpenStepState& Step9112() { return CamRunValue<OpenStepState, struct Step9112Tag>(); }

void OpenElementPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320810, Jp("開輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

void OpenPointPrompt(TMDIChild& w, int id, const char* text) {
  ShowPrompt(w, id, Jp(text));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, MillCam().ToolDiameter / 2, RB_START | RB_DRAW);
}

// The search of an open contour ended: a closed chain is refused and
// another element asked for, an open one asks for its start point.
void OpenContourSearchEnded(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_CONTOUR_CLOSED) {
    w.ContourMode = 0;
    ShowDrawError(0x320820, "輪郭が閉じています。");
    RepaintPage(w, false);
    OpenElementPrompt(w);
    step = 3;
  } else if (event == CE_CONTOUR_OPEN) {
    w.ContourMode = 0;
    OpenPointPrompt(w, 0x320840, "開始点を入力して下さい");
    step = 5;
  } else if (event == CE_CONTOUR_STOPPED) {
    OpenElementPrompt(w);
    step = 3;
  } else {
    platform::Beep();
  }
}

}  // namespace

void AwaitContourSearch(TMDIChild& w, int next) {
  SetInputMode(w, 0, 0);
  w.ContourMode = 1;
  w.PickState = -1;
  MainState().CurrentStep = next;
  ClickWindow(w, 0, 0);
}

void SearchFromPick(TMDIChild& w, int event, int forceLeft, int next) {
  if (event != CE_PICK || !PickedElement(w)) {
    platform::Beep();
    return;
  }
  if (StartContourSearch(w, w.PickState, w.InputPoint.x, w.InputPoint.y, MachiningSearchSide(forceLeft != 0), false) == 0) return;
  AwaitContourSearch(w, next);
}

bool MillDialogAccepted(TMDIChild& w, int kind) {
  TMillInfoDlg dlg;
  dlg.Prepare(MillCam().ToolIndex, MillCam().Depth, kind);
  if (dlg.ShowModal() == platform::mrOk) return true;
  CommandStep(w, CE_START);
  return false;
}

bool InMillJob(TMDIChild& w) {
  if (CamJob().CamMode == 2) return true;
  platform::Beep();
  ShowPrompt(w, 0, Jp("ミル開始をして下さい"));
  SetInputMode(w, 0, 0);
  return false;
}

void MillOpenContourCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  OpenStepState& st = Step9112();
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolDepthDialogSteps(w, event, 0, OpenElementPrompt)) return;
  switch (step) {
    case 3: SearchFromPick(w, event, 1, 4); return;
    case 4: OpenContourSearchEnded(w, event); return;
    case 5:
      if (!TakeCamPoint(w, event, st.Ax, st.Ay)) return;
      ShowPrompt(w, 0x320850, Jp("終了点を入力して下さい"));
      step = 6;
      return;
    case 6: {
      double ex = 0, ey = 0;
      if (!TakeCamPoint(w, event, ex, ey)) return;
      EraseRubberBand(w);
      const std::vector<tgCont> original = WorkContour(w);
      std::vector<tgCont> path = original;
      const double d = MillCam().ToolDiameter / 2 + MillCam().Info.Thick;
      // Where the tool cannot pass along the chain, or would pass over a
      // gap it does not fit, nothing is written.
      const OpenOffsetResult offset = OffsetOpenChainQuiet(path, d);
      if (offset == OpenOffsetResult::kToolCannotPass ||
          (offset == OpenOffsetResult::kDone && ToolBridgesAGap(original, path, d))) {
        ShowDrawError(0x3207C0, "工具が干渉します。");
        OpenElementPrompt(w);
        step = 3;
        return;
      }
      if (offset != OpenOffsetResult::kDone) {
        const std::string message = OpenOffsetMessage(offset);
        if (!message.empty()) ShowErrorText(Jp(message.c_str()));
        OpenElementPrompt(w);
        step = 3;
        return;
      }
      if (RunsBackwards(original, st.Ax, st.Ay, ex, ey)) ReverseContour(path);
      // The tool comes down at the start point and runs straight to the
      // path, and from its end straight to the end point: neither may cut
      // into the chain.
      const double r = MillCam().ToolDiameter / 2;
      double sx = 0, sy = 0, fx = 0, fy = 0, u = 0;
      ContourElementEnds(path.front(), sx, sy, u, u);
      ContourElementEnds(path.back(), u, u, fx, fy);
      if (LeadCutsOpenChain(original, st.Ax, st.Ay, sx, sy, r)) {
        ShowDrawError(kApproachCutsId, kApproachCutsText);
        OpenPointPrompt(w, 0x320840, "開始点を入力して下さい");
        step = 5;
        return;
      }
      if (LeadCutsOpenChain(original, fx, fy, ex, ey, r)) {
        ShowDrawError(kLeaveCutsId, kLeaveCutsText);
        OpenPointPrompt(w, 0x320850, "終了点を入力して下さい");
        return;
      }
      AddCamStage();
      GenerateMillOpenContourPath(path, st.Ax, st.Ay, ex, ey);
      SetCamStage(StageName(0x320860, "開輪郭 深さ "), ex, ey, ex, ey);
      AddToolInfo();
      RepaintPage(w, false);
      OpenElementPrompt(w);
      step = 3;
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

namespace {

using OpenCompStepState = PickedPoint;
OpenCompStepState& Step9106() { return CamRunValue<OpenCompStepState, struct Step9106Tag>(); }

void LineElementPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x321110, Jp("線加工要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

}  // namespace

void MillOpenContourCompCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  OpenCompStepState& st = Step9106();
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolDepthDialogSteps(w, event, 1, OpenElementPrompt)) return;
  const double r = MillCam().ToolDiameter / 2;
  switch (step) {
    case 3: SearchFromPick(w, event, 1, 4); return;
    case 4: OpenContourSearchEnded(w, event); return;
    case 5: {
      double x = 0, y = 0;
      if (!TakeCamPoint(w, event, x, y)) return;
      double c0x = 0, c0y = 0, u = 0;
      ContourElementEnds(WorkContour(w).front(), c0x, c0y, u, u);
      if (PointDistance(x, y, c0x, c0y) <= r) {
        ShowDrawError(0x321010, "開始点が近すぎます。");
        return;
      }
      st.Ax = x;
      st.Ay = y;
      ShowPrompt(w, 0x320850, Jp("終了点を入力して下さい"));
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      step = 6;
      return;
    }
    case 6: {
      double ex = 0, ey = 0;
      if (!TakeCamPoint(w, event, ex, ey)) return;
      double cnx = 0, cny = 0, u = 0;
      ContourElementEnds(WorkContour(w).back(), u, u, cnx, cny);
      if (PointDistance(ex, ey, cnx, cny) <= r) {
        ShowDrawError(0x321020, "終了点が近すぎます。");
        return;
      }
      EraseRubberBand(w);
      AddCamStage();
      GenerateMillOpenContourCompPath(WorkContour(w), st.Ax, st.Ay, ex, ey);
      SetCamStage(StageName(0x321030, "開輪郭補正付 深さ "), ex, ey, ex, ey);
      AddToolInfo();
      RepaintPage(w, false);
      OpenElementPrompt(w);
      step = 3;
      return;
    }
    default: CommandStep(w, CE_START); return;
  }
}

void MillLineCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolDepthDialogSteps(w, event, 1, LineElementPrompt)) return;
  switch (step) {
    case 3: SearchFromPick(w, event, 1, 4); return;
    case 4:
      if (event == CE_CONTOUR_CLOSED || event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        AddCamStage();
        GenerateMillLinePath(WorkContour(w), event == CE_CONTOUR_CLOSED);
        SetCamStage(StageName(0x321120, "線加工 深さ "), CamJob().ToolX, CamJob().ToolY, CamJob().ToolX,
                    CamJob().ToolY);
        AddToolInfo();
        RepaintPage(w, false);
        LineElementPrompt(w);
        step = 3;
      } else if (event == CE_CONTOUR_STOPPED) {
        w.ContourMode = 0;
        LineElementPrompt(w);
        step = 3;
      }
      return;
    default: CommandStep(w, CE_START); return;
  }
}

// ---------------------------------------------------------------------------
// The NC program

std::vector<std::string> ExpandMillProgram() {
  const CamJobState& job = CamJob();
  const MillPost& post = MillPostImage();
  std::vector<std::string> out{"%", "O0001"};
  // The tool in the spindle: a stage's tool line ("T10", the pockets'
  // "T010") changes tools only when it names another number.
  int lastTool = 0;
  bool toolIn = false;
  for (const int stage : job.GridRows) {
    if (stage < 0 || stage >= static_cast<int>(job.Stages.size())) continue;
    for (const std::string& line : job.Stages[static_cast<std::size_t>(stage)].Lines) {
      if (line.size() < 6) continue;
      const char marker = line[5];
      const std::string words = line.substr(6);
      if (marker == 'T') {
        const int t = std::atoi(words.c_str());
        if (toolIn && t == lastTool) continue;
        lastTool = t;
        toolIn = true;
        if (post.AtcMode() == 0) {
          out.push_back(NcWordInt("T", t));
          out.push_back("M06");
        } else if (post.AtcMode() == 1) {
          out.push_back(NcWordInt("T", t) + "M06");
        }
        continue;
      }
      out.push_back(words);
    }
  }
  out.push_back("M30");
  out.push_back("%");
  return out;
}

bool WriteMillProgram(TMDIChild& w, const std::string& path) { return WriteNcProgram(w, path, ExpandMillProgram()); }

void WriteMillProgramAsked(TMDIChild& w) { WriteNcProgramAsked(w, 2, &WriteMillProgram); }

}  // namespace qz
