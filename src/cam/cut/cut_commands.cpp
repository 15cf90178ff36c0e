#include "cam/cut/cut_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "cam/cam_input.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/core_info_dlg.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_contour.h"
#include "commands/command_protocol.h"
#include "commands/contour/machining_side.h"
#include "commands/edit/temporary_commands.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

using platform::Jp;

namespace {

using ContourStepState = PickedContour;
ContourStepState& Step9001() { return CamRunValue<ContourStepState, struct Step9001Tag>(); }

void ElementPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x220110, Jp("輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

void StartHolePrompt(TMDIChild& w) {
  ShowPrompt(w, 0x220120, Jp("開始穴位置を入力して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
}

std::string LengthText(double length) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", length);
  return buf;
}

// The start hole does not suit the chain: says why and asks for it again.
void AskStartHoleAgain(TMDIChild& w, int id, const char* text) {
  ShowDrawError(id, text);
  RepaintPage(w, false);
  StartHolePrompt(w);
  MainState().CurrentStep = 2;
}

// True, with the start hole asked for again, when it lies on the chain, or
// no farther from it than the wire offset: the approach switches the
// offset on, and a control takes up the offset only along a move longer
// than it (shorter, the G41 block moves nothing or too little, and the
// offset would start on the chain's first piece).
bool StartHoleOnChain(TMDIChild& w, const std::vector<tgCont>& chain) {
  const ContourStepState& st = Step9001();
  const StartHoleRefusal r = StartHoleBesideChain(chain, st.Ax, st.Ay, CutWireOffset());
  if (r.Id == 0) return false;
  AskStartHoleAgain(w, r.Id, r.Text);
  return true;
}

// True, with the message said, when the wire cannot follow the chain: an
// arc on whose hollow side it runs is no wider than the wire offset (the
// control's compensated radius would be 0 or less), or, on a closed chain,
// a place is narrower than the wire (a slot or neck under twice the
// offset: the control's offset of its end runs backwards and the wire cuts
// into the part on both sides). The command goes back to `prompt` (step
// 1): no start hole mends it.
bool WireInterferes(TMDIChild& w, const std::vector<tgCont>& chain, bool left, void (*prompt)(TMDIChild&)) {
  const double offset = CutWireOffset();
  const double r = ArcTooSmallForWire(chain, offset, left);
  std::string detail;
  if (r > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "R%.3f / %.3f", r, std::fabs(offset));
    detail = GetLangText(0x2201B0, Jp("ワイヤオフセットより小さい円弧があります。円弧の半径 / ワイヤオフセット: ")) + text;
  } else if (WireMissesANarrowPlace(chain, offset, left)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", 2 * std::fabs(offset));
    detail = GetLangText(0x2201C0, Jp("ワイヤが入らない狭い所があります。ワイヤの幅 (ワイヤオフセットの2倍): ")) + text;
  }
  if (detail.empty()) return false;
  ShowErrorText(GetLangText(0x3207C0, Jp("工具が干渉します。")) + "\n" + detail);
  RepaintPage(w, false);
  prompt(w);
  MainState().CurrentStep = 1;
  return true;
}

// True, with the start hole asked for again, when it lies on the other
// side of the contour than the wire runs (the approach would cut through
// the material to reach the contour, and the wire run on the part's side)
// or when the approach crosses the contour.
bool StartHoleAcross(TMDIChild& w, const std::vector<tgCont>& chain, bool g41) {
  switch (PlaceOfStartHole(chain, Step9001().Ax, Step9001().Ay, g41)) {
    case StartHolePlace::kFits:
      return false;
    case StartHolePlace::kOutsideForInsideCut:
      AskStartHoleAgain(w, 0x220170, "開始穴が輪郭の外側にあります。ワイヤは輪郭の内側を加工します。");
      return true;
    case StartHolePlace::kInsideForOutsideCut:
      AskStartHoleAgain(w, 0x220180, "開始穴が輪郭の内側にあります。ワイヤは輪郭の外側を加工します。");
      return true;
    case StartHolePlace::kApproachCrosses:
      AskStartHoleAgain(w, 0x220190, "開始穴から輪郭の始点までの間でワイヤが輪郭を横切ります。");
      return true;
  }
  return false;
}

// The checks of a closed chain before it is cut: the start hole not on or
// too near the chain, on the wire's side of it, and the wire fitting
// every arc. True (said, asked again) when one fails.
bool ClosedChainRefused(TMDIChild& w, const std::vector<tgCont>& chain, void (*prompt)(TMDIChild&)) {
  return StartHoleOnChain(w, chain) || StartHoleAcross(w, chain, CutCam().G41) ||
         WireInterferes(w, chain, CutCam().G41, prompt);
}

// The chain is closed and split at the start hole's foot: cut it.
void CutChain(TMDIChild& w, std::vector<tgCont> path) {
  if (ClosedChainRefused(w, path, ElementPrompt)) return;
  const ContourStepState& st = Step9001();
  AddCamStage();
  const double length = GenerateCutContourPath(w, path, st.Ax, st.Ay);
  SetCutStage(GetLangText(0x220150, Jp("輪郭")), st.Ax, st.Ay, length);
  char d[16];
  std::snprintf(d, sizeof d, "D%02i ", CutOffsetNumber());
  AddCamStageInfo(d + Jp("ワイヤオフセット ") + LengthText(CutWireOffset() * 1000) + "um");
  AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  RepaintPage(w, false);
  ElementPrompt(w);
  MainState().CurrentStep = 1;
}

}  // namespace

namespace {
// The tab's buttons and boxes read into CutCam(); false when a box was
// refused (its message said).
bool ReadCutButtons() { return !CutTab().ReadButtons || CutTab().ReadButtons(); }
}  // namespace

CutTabHooks& CutTab() {
  static CutTabHooks hooks;
  return hooks;
}

void CutStart(TMDIChild& w, int event) {
  if (event != CE_START) {
    platform::Beep();
    return;
  }
  const std::string path = CutTab().PostPath ? CutTab().PostPath() : std::string();
  std::string error;
  if (path.empty() || !CutPostImage().Load(path, error)) {
    platform::MessageBox(path.empty() ? Jp("カット定義ファイルがありません。") : error, Jp("QZCAD8"), 0);
    RestoreTemporaryCommand();
    return;
  }
  StartCamJob(w, CutPostImage().Format());
  CutCam().Material = std::clamp(CutTab().Material ? CutTab().Material() : 0, 0, CutPost::kMaterials - 1);
  SetCamMode(1);
  auto hint = [](int n) {
    std::string t = CutPostImage().OptionText(n);
    if (!t.empty()) t.pop_back();
    return t;
  };
  if (CutTab().JobStarted) CutTab().JobStarted(hint(1), hint(2));
  RepaintPage(w, false);
  ShowPrompt(w, 0, Jp("加工コマンドを選択して下さい"));
  SetInputMode(w, 0, 0);
}

namespace {

// Starts the contour search at `element` from the start hole; the side
// button decides the travel (the start hole on its left or right). The
// chain's end comes back as step `next`.
void SearchFrom(TMDIChild& w, int element, int next) {
  const ContourStepState& st = Step9001();
  if (StartContourSearch(w, element, st.Ax, st.Ay, SearchSideOfTool(CutCam().ToLeft), false) != 1) return;
  SetInputMode(w, 0, 0);
  w.ContourMode = 1;
  w.PickState = -1;
  MainState().CurrentStep = next;
  ClickWindow(w, 0, 0);
}

// The end of the search: a closed chain, split at the start hole's foot,
// goes to `closed`; an open one is refused back to `prompt` and step `back`.
void SearchEnded(TMDIChild& w, int event, void (*closed)(TMDIChild&, std::vector<tgCont>),
                 void (*prompt)(TMDIChild&), int back) {
  const ContourStepState& st = Step9001();
  if (event == CE_CONTOUR_CLOSED) {
    std::vector<tgCont> path = WorkContour(w);
    w.ContourMode = 0;
    SplitContourAtPoint(path, st.Ax, st.Ay);
    closed(w, std::move(path));
  } else if (event == CE_CONTOUR_OPEN) {
    w.ContourMode = 0;
    ShowDrawError(0x220160, "輪郭が閉じていません。");
    RepaintPage(w, false);
    prompt(w);
    MainState().CurrentStep = back;
  } else if (event == CE_CONTOUR_STOPPED) {
    CommandStep(w, CE_START);
  }
}

// Steps 0 to 3 of the contour commands: the element, the start hole and
// the contour search; a closed chain, split at the start hole's foot, goes
// to `closed`. `elementPrompt` asks for the element.
void ContourSteps(TMDIChild& w, int event, void (*elementPrompt)(TMDIChild&),
                  void (*closed)(TMDIChild&, std::vector<tgCont>)) {
  int& step = MainState().CurrentStep;
  ContourStepState& st = Step9001();
  switch (step) {
    case 0:
      elementPrompt(w);
      step = 1;
      return;
    case 1:
      if (event != CE_PICK || !PickedElement(w)) {
        platform::Beep();
        return;
      }
      st.Element = w.PickState;
      StartHolePrompt(w);
      step = 2;
      return;
    case 2: {
      double ax = 0, ay = 0;
      if (!TakeCamPoint(w, event, ax, ay)) return;
      if (st.Element < 0 || st.Element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      st.Ax = ax;
      st.Ay = ay;
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(st.Element)];
      if (const StartHoleRefusal r = StartHoleBesideElement(e, ax, ay); r.Id != 0) {
        std::string text = GetLangText(r.Id, Jp(r.Text));
        // The search starts from the picked element on the start hole's
        // side: the hole must face the element, its foot between the
        // element's ends (off a circle).
        if (r.Id == 0x220130)
          text += "\n" + GetLangText(0x2201A0, Jp("開始穴は選択した要素に向き合う位置（要素の両端の間の正面）に入力して下さい。"));
        ShowErrorText(text);
        StartHolePrompt(w);
        return;
      }
      if (!ReadCutButtons()) {
        StartHolePrompt(w);
        return;
      }
      if (e.Kind == EK_CIRCLE) {
        closed(w, CircleChain(e.Arc.Cx, e.Arc.Cy, e.Arc.R, ax, ay, CutCam().ToLeft));
        return;
      }
      SearchFrom(w, st.Element, 3);
      return;
    }
    case 3:
      SearchEnded(w, event, closed, elementPrompt, 1);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

bool InCutJob(TMDIChild& w) {
  if (CamJob().CamMode == 1) return true;
  // Wire-cut commands belong to a CUT job.
  platform::Beep();
  ShowPrompt(w, 0, Jp("カット開始をして下さい"));
  SetInputMode(w, 0, 0);
  return false;
}

// The taper command: the lower shape first, then the upper one.
std::vector<tgCont>& LowerShape() { return CamRunValue<std::vector<tgCont>, struct LowerShapeTag>(); }

void LowerPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x221110, Jp("下側形状の要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

void UpperPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x221120, Jp("上側形状の要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
}

void LowerClosed(TMDIChild& w, std::vector<tgCont> lower) {
  if (ClosedChainRefused(w, lower, LowerPrompt)) return;
  LowerShape() = std::move(lower);
  UpperPrompt(w);
  MainState().CurrentStep = 4;
}

void UpperClosed(TMDIChild& w, std::vector<tgCont> upper) {
  const ContourStepState& st = Step9001();
  const std::vector<tgCont>& lower = LowerShape();
  if (!ShapesCorrespond(lower, upper)) {
    ShowDrawError(0x221130, "上下の形状が対応していません。");
    RepaintPage(w, false);
    UpperPrompt(w);
    MainState().CurrentStep = 4;
    return;
  }
  AddCamStage();
  bool matched = false;
  const double length = GenerateCutTaperPath(w, lower, upper, st.Ax, st.Ay, matched);
  char angle[32];
  std::snprintf(angle, sizeof angle, "%.3f", TaperAngleOfShapes(lower, upper));
  SetCutStage(GetLangText(0x221140, Jp("上下異形状 ")) + angle, st.Ax, st.Ay, length);
  AddCamStageInfo(Jp("テーパー角 ") + angle);
  AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  RepaintPage(w, false);
  LowerPrompt(w);
  MainState().CurrentStep = 1;
}

}  // namespace

namespace {

void CorelessPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x220810, Jp("コアレス加工する輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

void CorelessClosed(TMDIChild& w, std::vector<tgCont> path) {
  const ContourStepState& st = Step9001();
  if (!InsideContour(path, st.Ax, st.Ay)) {
    AskStartHoleAgain(w, 0x220820, "開始穴が輪郭の内側にありません。");
    return;
  }
  // The wire runs on the inner side of the contour's last pass.
  if (WireInterferes(w, path, ContourRunsCounterClockwise(path), CorelessPrompt)) return;
  TCoreInfoDlg dialog;
  dialog.Prepare(CutWireOffset());
  if (dialog.ShowModal() != platform::mrOk) {
    RepaintPage(w, false);
    CorelessPrompt(w);
    MainState().CurrentStep = 1;
    return;
  }
  AddCamStage();
  const double length = GenerateCutCorelessPath(w, path, st.Ax, st.Ay, dialog.Pitch());
  SetCutStage(GetLangText(0x220800, Jp("コアレス")), st.Ax, st.Ay, length);
  AddCamStageInfo(Jp("ピッチ ") + LengthText(dialog.Pitch() * 1000) + "um");
  AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  RepaintPage(w, false);
  CorelessPrompt(w);
  MainState().CurrentStep = 1;
}

}  // namespace

void CutCorelessCommand(TMDIChild& w, int event) {
  if (event == CE_START) MainState().CurrentStep = 0;
  if (!InCutJob(w)) return;
  ContourSteps(w, event, CorelessPrompt, CorelessClosed);
}

namespace {

void AutoShapePrompt(TMDIChild& w) {
  ShowPrompt(w, 0x220610, Jp("自動異形の輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

// Cuts the chain (split at the start hole's foot) and every copy of it
// inside the search range, each from the start hole moved with it.
void AutoShapeClosed(TMDIChild& w, std::vector<tgCont> path) {
  if (ClosedChainRefused(w, path, AutoShapePrompt)) return;
  const ContourStepState& st = Step9001();
  // The whole chain as searched, for finding its copies (a circle: itself).
  const std::vector<tgCont> whole = path.size() == 1 ? path : WorkContour(w);
  std::vector<std::pair<double, double>> shifts{{0, 0}};
  for (const auto& s : CopiesOfChain(w, whole)) shifts.push_back(s);
  for (const auto& [dx, dy] : shifts) {
    std::vector<tgCont> chain = dx == 0 && dy == 0 ? path : ShiftedChain(whole, dx, dy);
    if (path.size() != 1 && (dx != 0 || dy != 0)) SplitContourAtPoint(chain, st.Ax + dx, st.Ay + dy);
    if (path.size() == 1 && (dx != 0 || dy != 0)) chain = ShiftedChain(path, dx, dy);
    AddCamStage();
    const double length = GenerateCutContourPath(w, chain, st.Ax + dx, st.Ay + dy);
    SetCutStage(GetLangText(0x220600, Jp("自動異形")), st.Ax + dx, st.Ay + dy, length);
    AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  }
  RepaintPage(w, false);
  AutoShapePrompt(w);
  MainState().CurrentStep = 1;
}

}  // namespace

void CutAutoShapeCommand(TMDIChild& w, int event) {
  if (event == CE_START) MainState().CurrentStep = 0;
  if (!InCutJob(w)) return;
  ContourSteps(w, event, AutoShapePrompt, AutoShapeClosed);
}

namespace {

// Whether a stage the grid lists already cuts the hole at (x, y) as a
// stage named `name` would: its start hole there, under the work offset
// in force (another offset is another part).
bool HoleAlreadyCut(const std::string& name, double x, double y) {
  const CamJobState& job = CamJob();
  for (const int stage : job.GridRows) {
    if (stage < 0 || stage >= static_cast<int>(job.Stages.size())) continue;
    const tgCamStge& s = job.Stages[static_cast<std::size_t>(stage)];
    if (s.Name == name && s.WorkOffset == job.CurrentWorkOffset && std::fabs(s.X1 - x) <= 0.0005 &&
        std::fabs(s.Y1 - y) <= 0.0005)
      return true;
  }
  return false;
}

}  // namespace

void CutAutoHoleCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InCutJob(w)) return;
  auto prompt = [&w] {
    ShowPrompt(w, 0x220510, Jp("自動穴の円を選択して下さい"));
    SetInputMode(w, PM_CIRCLE, 0);
    SetRepeatValue(false, 0);
  };
  if (step == 0) {
    prompt();
    step = 1;
    return;
  }
  const tgDrawBase* picked = PickedElement(w);
  if (event != CE_PICK || !picked || picked->Kind != EK_CIRCLE) {
    platform::Beep();
    return;
  }
  if (!ReadCutButtons()) {
    prompt();
    return;
  }
  const CamJobState& job = CamJob();
  std::vector<int> holes = CirclesOfRadius(w, picked->Arc.R, job.ToolX, job.ToolY);
  if (holes.empty()) {
    ShowDrawError(0x220520, "範囲内に穴がありません。");
    prompt();
    return;
  }
  char size[64];
  std::snprintf(size, sizeof size, "%.3f", 2 * picked->Arc.R);
  const std::string name = GetLangText(0x220530, Jp("自動穴 D")) + size;
  // A hole is cut once: a circle drawn twice over is one hole, and a hole
  // a listed stage of this size already cuts (another pick of the same
  // size) is left out.
  std::vector<int> fresh;
  for (const int i : holes) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    const auto same = [&](int k) {
      const tgDrawBase& o = w.Elements[static_cast<std::size_t>(k)];
      return std::fabs(o.Arc.Cx - e.Arc.Cx) <= 0.0005 && std::fabs(o.Arc.Cy - e.Arc.Cy) <= 0.0005;
    };
    if (std::none_of(fresh.begin(), fresh.end(), same) && !HoleAlreadyCut(name, e.Arc.Cx, e.Arc.Cy))
      fresh.push_back(i);
  }
  if (fresh.empty()) {
    ShowDrawError(0x220540, "この大きさの穴はすでに加工されています。");
    prompt();
    return;
  }
  holes = std::move(fresh);
  // The wire runs inside the holes: a hole no wider than the wire offset
  // cannot be cut.
  {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(holes.front())];
    const std::vector<tgCont> circle = CircleChain(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.Cx, e.Arc.Cy, CutCam().ToLeft);
    if (PlaceOfStartHole(circle, e.Arc.Cx, e.Arc.Cy, CutCam().G41) != StartHolePlace::kFits) {
      ShowDrawError(0x220180, "開始穴が輪郭の内側にあります。ワイヤは輪郭の外側を加工します。");
      prompt();
      return;
    }
    const auto back = [](TMDIChild&) {};
    if (WireInterferes(w, circle, CutCam().G41, back)) {
      prompt();
      return;
    }
  }
  for (const int i : holes) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    // The start hole in the centre, the wire inside the circle.
    AddCamStage();
    const double length =
        GenerateCutContourPath(w, CircleChain(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.Cx, e.Arc.Cy, CutCam().ToLeft),
                               e.Arc.Cx, e.Arc.Cy);
    SetCutStage(name, e.Arc.Cx, e.Arc.Cy, length);
    AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  }
  RepaintPage(w, false);
  prompt();
}

namespace {
// The first corner of the search area.
struct SearchCorner {
  double X = 0, Y = 0;
};
}  // namespace

void CutSearchAreaCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  double& x1 = CamRunValue<SearchCorner, struct SearchCornerTag>().X;
  double& y1 = CamRunValue<SearchCorner, struct SearchCornerTag>().Y;
  if (event == CE_START) step = 0;
  if (!InCutJob(w)) return;
  if (step == 0) {
    ShowPrompt(w, 0x220710, Jp("範囲の一点目を入力して下さい"));
    SetInputMode(w, kPointPickMask, kPointInputFlags);
    step = 1;
    return;
  }
  double x = 0, y = 0;
  if (!TakeCamPoint(w, event, x, y)) return;
  if (step == 1) {
    x1 = x;
    y1 = y;
    ShowPrompt(w, 0x220720, Jp("範囲の二点目を入力して下さい"));
    step = 2;
    return;
  }
  CamJob().SearchRange = {std::min(x1, x), std::max(x1, x), std::min(y1, y), std::max(y1, y)};
  RepaintPage(w, false);
  ShowPrompt(w, 0x220710, Jp("範囲の一点目を入力して下さい"));
  step = 1;
}

void CutClosedContourCommand(TMDIChild& w, int event) {
  if (event == CE_START) MainState().CurrentStep = 0;
  if (!InCutJob(w)) return;
  ContourSteps(w, event, ElementPrompt, CutChain);
}

void CutUpperLowerShapeCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InCutJob(w)) return;
  if (step <= 3) {
    ContourSteps(w, event, LowerPrompt, LowerClosed);
    return;
  }
  ContourStepState& st = Step9001();
  switch (step) {
    case 4: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || !picked) {
        platform::Beep();
        return;
      }
      if (picked->Kind == EK_CIRCLE) {
        UpperClosed(w, CircleChain(picked->Arc.Cx, picked->Arc.Cy, picked->Arc.R, st.Ax, st.Ay, CutCam().ToLeft));
        return;
      }
      SearchFrom(w, w.PickState, 5);
      return;
    }
    case 5:
      SearchEnded(w, event, UpperClosed, UpperPrompt, 4);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

namespace {

// The open-contour commands: 9002 (a chain), 9003 (one element) and 9010
// (a chain there and back).
// 9002 (a chain), 9003 (one element) and 9010 (a chain there and back)
// between their steps.
enum class OpenKind { kChain, kSingle, kReciprocate };
struct OpenStepState : PickedPoint {
  OpenKind Kind = OpenKind::kChain;
  std::vector<tgCont> Path;
};
OpenStepState& OpenStep() { return CamRunValue<OpenStepState, struct OpenStepTag>(); }

void OpenElementPrompt(TMDIChild& w) {
  switch (OpenStep().Kind) {
    case OpenKind::kSingle:
      ShowPrompt(w, 0x220310, Jp("加工する要素を選択して下さい"));
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      break;
    case OpenKind::kReciprocate:
      ShowPrompt(w, 0x221410, Jp("往復する開輪郭要素を選択して下さい"));
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      break;
    default:
      ShowPrompt(w, 0x220210, Jp("開輪郭要素を選択して下さい"));
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      break;
  }
  SetRepeatValue(false, 0);
}

void EndPointPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x220220, Jp("終了点を入力して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
}

tgCont ChainOfElement(const tgDrawBase& e) {
  tgCont c;
  if (e.Kind == EK_LINE) {
    c.Kind = 1;
    c.G[0] = e.Line.X1;
    c.G[1] = e.Line.Y1;
    c.G[2] = e.Line.X2;
    c.G[3] = e.Line.Y2;
  } else {
    c.Kind = 3;
    c.G[0] = e.Arc.Cx;
    c.G[1] = e.Arc.Cy;
    c.G[2] = e.Arc.R;
    c.G[3] = e.Arc.StartAngle;
    c.G[4] = e.Arc.EndAngle;
  }
  return c;
}

void CutOpen(TMDIChild& w, double ex, double ey) {
  OpenStepState& st = OpenStep();
  std::vector<tgCont> path = st.Path;
  double c0x = 0, c0y = 0, u = 0;
  ContourElementEnds(path.front(), c0x, c0y, u, u);
  double cnx = 0, cny = 0;
  ContourElementEnds(path.back(), u, u, cnx, cny);
  // The cut begins at the chain's end nearer the start hole.
  if (PointDistance(st.Ax, st.Ay, c0x, c0y) > PointDistance(st.Ax, st.Ay, cnx, cny)) ReverseContour(path);
  if (WireInterferes(w, path, CutCam().G41, OpenElementPrompt)) return;
  const bool back = st.Kind == OpenKind::kReciprocate;
  AddCamStage();
  const double length = GenerateCutOpenPath(w, path, st.Ax, st.Ay, ex, ey, back);
  const int id = st.Kind == OpenKind::kSingle ? 0x220320 : back ? 0x221420 : 0x220230;
  const char* name = st.Kind == OpenKind::kSingle ? "単要素" : back ? "往復" : "開輪郭";
  SetCutStage(GetLangText(id, Jp(name)), st.Ax, st.Ay, length);
  CamJobState& job = CamJob();
  job.Stages.back().X2 = job.ToolX;
  job.Stages.back().Y2 = job.ToolY;
  AddCamStageInfo(Jp("加工長 ") + LengthText(length));
  RepaintPage(w, false);
  OpenElementPrompt(w);
  MainState().CurrentStep = 1;
}

void OpenSteps(TMDIChild& w, int event, OpenKind kind) {
  int& step = MainState().CurrentStep;
  OpenStepState& st = OpenStep();
  st.Kind = kind;
  if (event == CE_START) step = 0;
  if (!InCutJob(w)) return;
  switch (step) {
    case 0:
      OpenElementPrompt(w);
      step = 1;
      return;
    case 1: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || !picked || (picked->Kind != EK_LINE && picked->Kind != EK_ARC)) {
        platform::Beep();
        return;
      }
      if (kind == OpenKind::kSingle) {
        st.Path = {ChainOfElement(*picked)};
        StartHolePrompt(w);
        step = 3;
        return;
      }
      if (StartContourSearch(w, w.PickState, w.InputPoint.x, w.InputPoint.y, MachiningSearchSide(true), false) != 1) return;
      SetInputMode(w, 0, 0);
      w.ContourMode = 1;
      w.PickState = -1;
      step = 2;
      ClickWindow(w, 0, 0);
      return;
    }
    case 2:
      if (event == CE_CONTOUR_CLOSED) {
        w.ContourMode = 0;
        ShowDrawError(0x220240, "輪郭が閉じています。");
        RepaintPage(w, false);
        OpenElementPrompt(w);
        step = 1;
      } else if (event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        st.Path = WorkContour(w);
        StartHolePrompt(w);
        step = 3;
      } else if (event == CE_CONTOUR_STOPPED) {
        OpenElementPrompt(w);
        step = 1;
      }
      return;
    case 3: {
      double x = 0, y = 0;
      if (!TakeCamPoint(w, event, x, y)) return;
      if (st.Path.empty()) {
        CommandStep(w, CE_START);
        return;
      }
      if (ContourDistance(st.Path, x, y) < 0.001) {
        ShowDrawError(0x220140, "開始穴が輪郭上にあります。");
        StartHolePrompt(w);
        return;
      }
      if (!ReadCutButtons()) {
        StartHolePrompt(w);
        return;
      }
      st.Ax = x;
      st.Ay = y;
      if (kind == OpenKind::kReciprocate) {
        CutOpen(w, x, y);
        return;
      }
      EndPointPrompt(w);
      step = 4;
      return;
    }
    case 4: {
      double x = 0, y = 0;
      if (!TakeCamPoint(w, event, x, y)) return;
      CutOpen(w, x, y);
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace

void CutOpenContourCommand(TMDIChild& w, int event) { OpenSteps(w, event, OpenKind::kChain); }
void CutSingleElementCommand(TMDIChild& w, int event) { OpenSteps(w, event, OpenKind::kSingle); }
void CutReciprocateCommand(TMDIChild& w, int event) { OpenSteps(w, event, OpenKind::kReciprocate); }

void CutInitialPointCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InCutJob(w)) return;
  if (step == 0) {
    ShowPrompt(w, 0x220410, Jp("イニシャル点を入力して下さい"));
    SetInputMode(w, kPointPickMask, kPointInputFlags);
    step = 1;
    return;
  }
  double x = 0, y = 0;
  if (!TakeCamPoint(w, event, x, y)) return;
  AddCamStage();
  GenerateCutInitialPoint(w, x, y);
  SetCutStage(GetLangText(0x220400, Jp("イニシャル")), x, y, 0);
  RepaintPage(w, false);
  ShowPrompt(w, 0x220410, Jp("イニシャル点を入力して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
}

void InstallCutCommands() {
  CutTab() = CutTabHooks{};
  CutCam() = CutCamState{};
  SetStateFunction("CutStart", &CutStart);
  SetStateFunction("CutClosedContourCommand", &CutClosedContourCommand);
  SetStateFunction("CutUpperLowerShapeCommand", &CutUpperLowerShapeCommand);
  SetStateFunction("CutOpenContourCommand", &CutOpenContourCommand);
  SetStateFunction("CutSingleElementCommand", &CutSingleElementCommand);
  SetStateFunction("CutReciprocateCommand", &CutReciprocateCommand);
  SetStateFunction("CutInitialPointCommand", &CutInitialPointCommand);
  SetStateFunction("CutCorelessCommand", &CutCorelessCommand);
  SetStateFunction("CutAutoHoleCommand", &CutAutoHoleCommand);
  SetStateFunction("CutAutoShapeCommand", &CutAutoShapeCommand);
  SetStateFunction("CutSearchAreaCommand", &CutSearchAreaCommand);
}

}  // namespace qz
