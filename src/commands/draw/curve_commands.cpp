#include "commands/draw/curve_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/screen_primitives.h"
#include "appstate/window_seams.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/draw/draw_command_state.h"

namespace qz {

int& CurveResolution = DrawState().curve.CurveResolution;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kTextCurvePointHead = 0x110d10,
  kTextCurvePointTail = 0x110d20,
  kMsgCurveNeedsThreePoints = 0x110d30,
  kPickCurvePointToEdit = 0x110f10,
  kAskCurvePointDestination = 0x110f20,
  kPickCurveToLines = 0x111010,
  kAskCurveResolution = 0x111020,
  kMsgCurveResolutionOutOfRange = 0x111030,
};

int& g_curve = DrawState().curve.g_curve;
int& g_edited = DrawState().curve.g_edited;

// The live curve at `index`, or null.
const tgDrawBase* CurveAt(const TMDIChild& w, int index) {
  if (index < 0 || index >= w.ElementCount) return nullptr;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  if (e.Kind != EK_CURVE || w.IsDeleted(index)) return nullptr;
  if (e.Curve.Block < 0 || static_cast<std::size_t>(e.Curve.Block) >= w.CurveBlocks.size())
    return nullptr;
  return &e;
}

constexpr int kCurvePreviewMode = 9;

void ShowCurveStatus(TMDIChild& w) {
  ShowStatusText(w, GetLangText(kTextCurvePointHead) + std::to_string(w.CurveInputCount + 1) +
                        GetLangText(kTextCurvePointTail));
}

bool AlreadyEntered(const TMDIChild& w, const tgDPoint& p) {
  for (int i = 0; i < w.CurveInputCount; ++i) {
    const tgDPoint& q = w.CurveInput[static_cast<std::size_t>(i)];
    if (q.x == p.x && q.y == p.y) return true;
  }
  return false;
}

// A point that is none of the entered points, so the preview does not refuse
// to act on it.
tgDPoint OffTheList(const TMDIChild& w) {
  tgDPoint p{0, 0};
  for (int i = 0; i < w.CurveInputCount; ++i)
    p.x = std::max(p.x, w.CurveInput[static_cast<std::size_t>(i)].x + 1.0);
  return p;
}

// Erases the curve preview as drawn last; the cursor may sit on an entered
// point, where the preview would not act, so the erase passes another point.
void EraseCurvePreview(TMDIChild& w) {
  if (w.RubberMode != kCurvePreviewMode) return;
  const tgDPoint off = OffTheList(w);
  RubberCurve(w, off.x, off.y, RB_ERASE);
}

// One entered point of 1130/1140. The preview is taken off as it was drawn
// (the points before this one and the cursor) and drawn again through every
// point entered, so no part of an older preview stays on the screen.
void EnterCurvePoint(TMDIChild& w, int event) {
  tgDPoint p{};
  if (!TakePoint(w, event, p)) return;
  int& n = w.CurveInputCount;
  if (n >= kMaxCurvePoints || AlreadyEntered(w, p)) {
    platform::Beep();
    return;
  }
  if (event == CE_PICK) w.InputPoint = p;
  const bool previewing = w.RubberMode == kCurvePreviewMode;
  EraseCurvePreview(w);
  w.CurveInput[static_cast<std::size_t>(n++)] = p;
  if (n < kMaxCurvePoints) w.CurveInput[static_cast<std::size_t>(n)] = p;
  if (n >= kMaxCurvePoints) {
    // The list has no slot behind the last point: the preview ends here.
    w.RubberMode = 0;
  } else if (previewing) {
    RubberCurve(w, p.x + 0.1, p.y + 0.1, RB_DRAW);
  } else if (n == 3) {
    RubberCurve(w, p.x + 0.1, p.y + 0.1, RB_START | RB_DRAW);
  }
  ShowCurveStatus(w);
}

void TakeBackCurvePoint(TMDIChild& w) {
  int& n = w.CurveInputCount;
  if (n >= 3) {
    EraseCurvePreview(w);
    --n;
    // Drawn again at the cursor, or at the point taken back while the cursor
    // sits on an entered point.
    tgDPoint at = w.InputPoint;
    if (AlreadyEntered(w, at)) at = w.CurveInput[static_cast<std::size_t>(n)];
    RubberCurve(w, at.x, at.y, RB_START | RB_DRAW);
  } else if (n == 2) {
    EraseCurvePreview(w);
    w.RubberMode = 0;
    n = 1;
  } else if (n == 1) {
    n = 0;
  } else {
    platform::Beep();
  }
  ShowCurveStatus(w);
}

}  // namespace

void CurveCommand(TMDIChild& w, int event) {
  w.CurveInputClosed = MainState().CurrentCommand == 1140 ? 1 : 0;
  switch (Step()) {
    case 0:
      w.CurveInputCount = 0;
      ShowCurveStatus(w);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      switch (event) {
        case CE_VALUE:
        case CE_SNAP_POINT:
        case CE_FREE_POINT:
        case CE_PICK:
          EnterCurvePoint(w, event);
          return;
        case CE_END:
          if (w.CurveInputCount < 3) {
            ShowDrawError(kMsgCurveNeedsThreePoints, "曲線の生成には３点以上必要です。");
            return;
          }
          EraseCurvePreview(w);
          w.RubberMode = 0;
          EraseRubberBand(w);
          RecordSingle(w, w.AddCurve(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(),
                                     w.CurveInput.data(), w.CurveInputCount,
                                     w.CurveInputClosed, 1));
          CommandStep(w, CE_START);
          return;
        case CE_BACKSPACE:
          TakeBackCurvePoint(w);
          return;
        default:
          platform::Beep();
          return;
      }
    default:
      return;
  }
}

void EditCurveCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      w.CurveInputCount = 0;
      ShowPrompt(w, kPickCurvePointToEdit);
      SetInputMode(w, PM_CURVE | PM_CURRENT_LAYER, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* curve = event == CE_PICK ? CurveAt(w, w.PickState) : nullptr;
      if (curve == nullptr) {
        platform::Beep();
        return;
      }
      const int n = curve->Curve.Count;
      if (n < 1 || n > kMaxCurvePoints) {
        platform::Beep();
        return;
      }
      g_edited = w.PickState;
      w.MovingElement = g_edited;
      RedrawElementOf(w, g_edited, 17);
      const tgP100& block = w.CurveBlocks[static_cast<std::size_t>(curve->Curve.Block)];
      for (int i = 0; i < kMaxCurvePoints; ++i)
        w.CurveInput[static_cast<std::size_t>(i)] = block.p[i];
      w.CurveInputCount = n;
      w.CurveInputClosed = curve->Curve.Closed;
      int chosen = 0;
      double nearest = 9999999.0;
      for (int i = 0; i < n; ++i) {
        const double d = PointDistance(block.p[i].x, block.p[i].y, w.InputPoint.x, w.InputPoint.y);
        if (d < nearest) {
          nearest = d;
          chosen = i;
        }
      }
      RendererOf(w).EditedPointIndex = chosen;
      RubberCurveEdit(w, block.p[chosen].x, block.p[chosen].y, RB_START | RB_DRAW);
      ShowPrompt(w, kAskCurvePointDestination);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 2;
      return;
    }
    case 2: {
      if (event != CE_VALUE && event != CE_SNAP_POINT && event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      const int chosen = RendererOf(w).EditedPointIndex;
      // Erased with a point off the list: the cursor may rest on a through-point.
      if (w.RubberMode == 10) {
        const tgDPoint off = OffTheList(w);
        RubberCurveEdit(w, off.x, off.y, RB_ERASE);
        w.RubberMode = 0;
      }
      EraseRubberBand(w);
      const tgDrawBase* curve = CurveAt(w, g_edited);
      if (curve != nullptr && chosen >= 0 && chosen < curve->Curve.Count) {
        w.CurveBlocks[static_cast<std::size_t>(curve->Curve.Block)].p[chosen] =
            w.CurveInput[static_cast<std::size_t>(chosen)];
        w.Modified = 1;  // not undoable, but a changed drawing all the same
        RedrawElementOf(w, g_edited, curve->Color);
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void CurveToLines(TMDIChild& w, int index, int count, int resolution) {
  const tgDrawBase* curve = CurveAt(w, index);
  if (curve == nullptr || count < 2 || count > kMaxCurvePoints || resolution < 1) return;
  // Copies: adding lines may move the element store.
  const tgP100 q = w.CurveBlocks[static_cast<std::size_t>(curve->Curve.Block)];
  const bool closed = curve->Curve.Closed != 0;
  const int colour = curve->Color, lineType = curve->LineType, width = curve->Width;
  // Neighbour k of the span rule: ends repeat on an open curve, wrap on a closed one.
  auto at = [&](int k) {
    if (closed) return q.p[((k % count) + count) % count];
    return q.p[k < 0 ? 0 : (k >= count ? count - 1 : k)];
  };
  const int spans = closed ? count : count - 1;
  tgDPoint previous = q.p[0];
  bool recorded = false;
  for (int k = 0; k < spans; ++k) {
    const std::array<tgDPoint, 4> b = CurveSpanControls(at(k - 1), at(k), at(k + 1), at(k + 2));
    for (int c = 1; c <= resolution; ++c) {
      const tgDPoint p = BezierPoint(b, static_cast<double>(c) / resolution);
      const int line = w.AddLine(colour, lineType, width, previous.x, previous.y, p.x, p.y, 1);
      if (line >= 0 && w.PushUndo(UO_BATCH_ADDED, line)) recorded = true;
      previous = p;
    }
  }
  if (recorded) w.EndUndoStep();
}

void CurveToLinesCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickCurveToLines);
      SetInputMode(w, PM_CURVE, 0);
      Step() = 1;
      return;
    case 1:
      if (event != CE_PICK || CurveAt(w, w.PickState) == nullptr) {
        platform::Beep();
        return;
      }
      g_curve = w.PickState;
      ShowPrompt(w, kAskCurveResolution);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, CurveResolution);
      Step() = 2;
      return;
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double m = std::fabs(w.InputNumber);
      if (!(m >= 3.0 && m <= 20.0)) {
        ShowDrawError(kMsgCurveResolutionOutOfRange, "分解能の値が範囲外です。");
        return;
      }
      CurveResolution = static_cast<int>(m);
      const tgDrawBase* curve = CurveAt(w, g_curve);
      if (curve != nullptr) {
        CurveToLines(w, g_curve, curve->Curve.Count, CurveResolution);
        if (w.PushUndo(UO_DELETED, g_curve)) w.EndUndoStep();
        w.SetDeleted(g_curve, true);
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
