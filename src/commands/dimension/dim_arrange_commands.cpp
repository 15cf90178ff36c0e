#include "commands/dimension/dim_arrange_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/application.h"
#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/screen_pen.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickAlignReference = 0x141710,
  kMsgNotAlignable = 0x141720,
  kPickDimensionToAlign = 0x141730,
  kMsgDiffersFromReference = 0x141740,
  kMsgCentreDiffersFromReference = 0x141750,
  kConfirmCentreAllDimTexts = 0x141810,
  kPickDimForExtensionRemoval = 0x141910,
  kMsgExtensionRemovalKinds = 0x141920,
};

constexpr int kBackground = 17;

// The reference of the alignment command (kept between its steps).
using AlignReference = DimensionCommandState::AlignReference;
AlignReference& gReference = DimensionState().arrange.gReference;

bool IsBaselineFamily(int kind) { return kind == EK_DIM_BASELINE || kind == EK_DIM_RUNNING; }

bool TakeReference(const tgDrawBase& e, int index) {
  AlignReference r;
  r.Index = index;
  r.Kind = e.Kind;
  if (e.Kind == EK_DIM_LINEAR) {
    ExtensionFeet(e.LinearDim, r.A, r.B);
    r.Value = PseudoAngleToRadian(VectorPseudoAngle(r.A.x, r.A.y, r.B.x, r.B.y));
  } else if (e.Kind == EK_DIM_ANGLE) {
    const double* v = e.AngleDim.V;
    r.Centre = {v[2], v[3]};
    r.Value = PointDistance(v[2], v[3], v[0], v[1]);
  } else if (IsBaselineFamily(e.Kind)) {
    const double* v = e.BaselineDim.V;
    double ux = 0, uy = 0;
    UnitVector(v[2], v[3], v[4], v[5], ux, uy);
    r.A = {v[0] - 100 * uy, v[1] + 100 * ux};
    r.B = {v[0] + 100 * uy, v[1] - 100 * ux};
  } else {
    return false;
  }
  gReference = r;
  return true;
}

void ErrorText(int id, const char* utf8) { ShowErrorMessage(id, platform::Jp(utf8)); }

// Aligns the picked dimension; false (nothing changed) on a refusal.
void AlignPicked(TMDIChild& w, int index) {
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  const AlignReference& r = gReference;
  if (index == r.Index) {
    platform::Beep();
    return;
  }
  tgDPoint t{};
  if (e.Kind == EK_DIM_LINEAR) {
    if (r.Kind != EK_DIM_LINEAR) return ErrorText(kMsgDiffersFromReference, "基準と異なる要素です。");
    const LinearDimBody& d = e.LinearDim;
    const double a1 = r.Value - 3.141592653589793 / 2, a2 = r.Value + 3.141592653589793 / 2;
    if (IntersectLines(r.A.x, r.A.y, r.B.x, r.B.y, d.X + 100 * std::cos(a1), d.Y + 100 * std::sin(a1),
                       d.X + 100 * std::cos(a2), d.Y + 100 * std::sin(a2), t.x, t.y) == 0) {
      platform::Beep();
      return;
    }
  } else if (e.Kind == EK_DIM_ANGLE) {
    if (r.Kind != EK_DIM_ANGLE) return ErrorText(kMsgDiffersFromReference, "基準と異なる要素です");
    const double* v = e.AngleDim.V;
    if (PointDistance(v[2], v[3], r.Centre.x, r.Centre.y) > 0.01)
      return ErrorText(kMsgCentreDiffersFromReference, "基準になる寸法と中心位置が違います");
    double ux = 0, uy = 0;
    UnitVector(r.Centre.x, r.Centre.y, v[0], v[1], ux, uy);
    t = {r.Centre.x + r.Value * ux, r.Centre.y + r.Value * uy};
  } else if (IsBaselineFamily(e.Kind)) {
    if (!IsBaselineFamily(r.Kind)) return ErrorText(kMsgDiffersFromReference, "基準と異なる要素です");
    const double* v = e.BaselineDim.V;
    double ux = 0, uy = 0;
    UnitVector(v[2], v[3], v[4], v[5], ux, uy);
    const double o = SignedLineDistance(v[2], v[3], v[4], v[5], v[0], v[1]);
    const double nx = -uy, ny = ux;
    if (IntersectLines(r.A.x, r.A.y, r.B.x, r.B.y, v[2] + o * nx, v[3] + o * ny, v[4] + o * nx, v[5] + o * ny, t.x,
                       t.y) == 0) {
      platform::Beep();
      return;
    }
  } else {
    return ErrorText(kMsgNotAlignable, "寸法整列の対象外要素です");
  }
  RedrawElementOf(w, index, kBackground);
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  e.D[0] = t.x;  // every kind here keeps its text position first
  e.D[1] = t.y;
  RedrawElementOf(w, index, e.Color);
}

}  // namespace

void AlignDimensionsCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, kPickAlignReference);
      SetInputMode(w, PM_DIMENSION | PM_CURRENT_LAYER, 0);
      step = 1;
      return;
    case 1: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || !picked) {
        platform::Beep();
        return;
      }
      if (!TakeReference(*picked, w.PickState)) {
        ErrorText(kMsgNotAlignable, "寸法整列の対象外要素です。");
        return;
      }
      ShowPrompt(w, kPickDimensionToAlign);
      step = 2;
      return;
    }
    case 2:
      if (event != CE_PICK || !PickedElement(w)) {
        platform::Beep();
        return;
      }
      AlignPicked(w, w.PickState);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

void CenterAllDimTextsCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, kConfirmCentreAllDimTexts);
    SetInputMode(w, 0, IF_YES_NO);
    step = 1;
    return;
  }
  if (event == CE_NO) return CommandStep(w, CE_START);
  if (event != CE_YES) {
    platform::Beep();
    return;
  }
  const int saved = platform::Screen::Cursor();
  platform::Screen::SetCursor(platform::crHourGlass);
  bool recorded = false;
  for (int i = 0; i < w.ElementCount; ++i) {
    tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || e.Page != w.CurrentPage || e.Layer != w.CurrentLayer) continue;
    const bool linear = e.Kind == EK_DIM_LINEAR && LinearDimTextInSpan(w, e);
    const bool angular = e.Kind == EK_DIM_ANGLE && AngularDimTextInSpan(w, e);
    if (!linear && !angular) continue;
    if (w.PushUndo(UO_BATCH_CHANGED, i)) recorded = true;
    RedrawElementOf(w, i, kBackground);
    if (linear)
      CenterLinearDimText(w, e, static_cast<int>(w.ElementString(e.Str1).size()));
    else
      CenterAngularDimText(w, e);
    RedrawElementOf(w, i, e.Color);
  }
  platform::Screen::SetCursor(saved);
  if (recorded) w.EndUndoStep();
  CommandStep(w, CE_START);
}

void RemoveExtensionLinesCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, kPickDimForExtensionRemoval);
    SetInputMode(w, PM_DIMENSION | PM_CURRENT_LAYER, 0);
    step = 1;
    return;
  }
  if (step != 1) return CommandStep(w, CE_START);
  const tgDrawBase* picked = PickedElement(w);
  if (event != CE_PICK || !picked) {
    platform::Beep();
    return;
  }
  if (picked->Kind != EK_DIM_LINEAR && picked->Kind != EK_DIM_ANGLE) {
    ErrorText(kMsgExtensionRemovalKinds, "対象は水平・垂直・距離・角度寸法のみです。");
    return;
  }
  const int index = w.PickState;
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  tgDPoint a{}, b{};
  if (e.Kind == EK_DIM_LINEAR) {
    ExtensionFeet(e.LinearDim, a, b);
  } else {
    const double* v = e.AngleDim.V;
    const double r = PointDistance(v[2], v[3], v[0], v[1]);
    a = {v[2] + r * std::cos(v[4]), v[3] + r * std::sin(v[4])};
    b = {v[2] + r * std::cos(v[5]), v[3] + r * std::sin(v[5])};
  }
  const double d1 = PointDistance(w.InputPoint.x, w.InputPoint.y, a.x, a.y);
  const double d2 = PointDistance(w.InputPoint.x, w.InputPoint.y, b.x, b.y);
  RedrawElementOf(w, index, kBackground);
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  std::uint8_t& hide1 = e.Kind == EK_DIM_LINEAR ? e.LinearDim.HideExt1 : e.AngleDim.HideExt1;
  std::uint8_t& hide2 = e.Kind == EK_DIM_LINEAR ? e.LinearDim.HideExt2 : e.AngleDim.HideExt2;
  if (d1 < d2)
    hide1 = hide1 ? 0 : 1;
  else
    hide2 = hide2 ? 0 : 1;
  RedrawElementOf(w, index, e.Color);
  CommandStep(w, CE_START);
}

void ExplodeDimension(TMDIChild& w, int index) {
  if (index < 0 || index >= w.ElementCount) return;
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  if (e.Kind < 16 || e.Kind > 25) return;
  SetDrawPen(w, e.Color, e.LineType, e.Width);
  ClearDrawBuf(w);
  if (!ExpandElement(w, e)) return;
  std::vector<tgDrawBuf> parts;
  for (int i = 0; i < DrawBufCount(w); ++i) parts.push_back(DrawBufEntry(w, i));
  RedrawElementOf(w, index, kBackground);
  if (w.PushUndo(UO_DELETED, index)) w.EndUndoStep();
  w.SetDeleted(index, true);
  bool recorded = false;
  for (const tgDrawBuf& p : parts) {
    int added = -1;
    switch (p.Kind) {
      case DB_LINE: added = w.AddLine(p.Color, p.LineType, p.Width, p.D[0], p.D[1], p.D[2], p.D[3], 1); break;
      case DB_CIRCLE: added = w.AddCircle(p.Color, p.LineType, p.Width, p.D[0], p.D[1], p.D[2], 1); break;
      case DB_ARC:
        added = w.AddArc(p.Color, p.LineType, p.Width, p.D[0], p.D[1], p.D[2], p.D[3], p.D[4], 1);
        break;
      case DB_HOLLOW_DISC:
      case DB_FILLED_DISC:
        if (p.D[2] > 0) added = w.AddCircle(p.Color, p.LineType, p.Width, p.D[0], p.D[1], p.D[2], 1);
        break;
      case DB_TEXT: added = w.AddText(p.Color, p.D[0], p.D[1], p.D[2], p.D[3], p.Text, "", p.Flag, 1); break;
      default: break;  // filled arrow heads are not converted
    }
    if (added >= 0 && w.PushUndo(UO_BATCH_ADDED, added)) recorded = true;
  }
  if (recorded) w.EndUndoStep();
}

}  // namespace qz
