#include "commands/edit/copy_commands.h"

#include <cmath>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/edit/delete_window_hits.h"
#include "commands/edit/transform_scheme.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/tool_bar.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/rubber_band.h"
#include "render/render_state.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"
#include "commands/edit/trapped_first.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickCopyElement = 0x182110,
  kMsgCopyActiveLayer = 0x182120,
  kAskCopyBoxCorner1 = 0x182310,
  kAskCopyBoxCorner2 = 0x182320,
  kConfirmCopyBox = 0x182330,
  kAskGridCopyX = 0x182410,
  kMsgGridCopyStepTooSmall = 0x182420,
  kMsgGridCopyCountOutOfRange = 0x182430,
  kAskGridCopyY = 0x182440,
  kMsgGridCopyNothingTrapped = 0x182450,
};

// Box copy's corners and grid copy's pitches and counts, kept between steps.
tgDPoint& g_corner1 = EditState().copy.g_corner1;
double& g_pitchX = EditState().copy.g_pitchX;
int& g_countX = EditState().copy.g_countX;

void Restart(TMDIChild& w) { CommandStep(w, CE_START); }

void Busy(TMDIChild& w, bool on) {
  if (w.Hooks.SetBusyCursor) w.Hooks.SetBusyCursor(on);
}

bool OnCurrentLayer(const TMDIChild& w, const tgDrawBase& e) {
  return e.Page == w.CurrentPage && e.Layer == w.CurrentLayer;
}

bool PageShown(const TMDIChild& w, int page) {
  return page >= 0 && page < static_cast<int>(w.Pages.size()) &&
         w.Pages[static_cast<std::size_t>(page)].Shown != 0;
}

bool LayerShown(const TMDIChild& w, int page, int layer) {
  if (!PageShown(w, page)) return false;
  const auto& layers = w.Pages[static_cast<std::size_t>(page)].Layers;
  return layer >= 0 && layer < static_cast<int>(layers.size()) &&
         layers[static_cast<std::size_t>(layer)].Shown != 0;
}

/// Whether a point of the circle (cx, cy, r) at `from`, from + 0.087, ...
/// (below `to`; `from` itself always) lies inside the rectangle.
bool SampledArcInside(const TClipRect& rect, double cx, double cy, double r, double from,
                      double to) {
  if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(r)) return false;
  // At most one turn of samples, so damaged angles cannot loop for long.
  const double end = std::fmin(to, from + kTwoPi);
  double a = from;
  do {
    if (RectOutcode(rect, cx + r * std::cos(a), cy + r * std::sin(a)) == 0) return true;
    a += 0.087;
  } while (a < end);
  return false;
}

/// Box copy's window test for element `index`.
bool TouchesBox(TMDIChild& w, int index, const TClipRect& rect) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  switch (e.Kind) {
    case EK_POINT: case EK_ELLIPSE: case EK_TEXT: case EK_MULTI_TEXT:
      return RectOutcode(rect, e.D[0], e.D[1]) == 0;
    case EK_LINE:
      return SegmentTouchesRect(rect, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2) != 0;
    case EK_CIRCLE:
      return SampledArcInside(rect, e.Arc.Cx, e.Arc.Cy, e.Arc.R, 0.0, kTwoPi);
    case EK_ARC:
      return SampledArcInside(rect, e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle,
                              e.Arc.EndAngle);
    case EK_CURVE: {
      const int block = e.Curve.Block;
      if (block < 0 || block >= static_cast<int>(w.CurveBlocks.size())) return false;
      const tgP100& p = w.CurveBlocks[static_cast<std::size_t>(block)];
      const int count = std::min(std::max(e.Curve.Count, 0), kMaxCurvePoints);
      for (int k = 0; k < count; ++k)
        if (RectOutcode(rect, p.p[k].x, p.p[k].y) == 0) return true;
      return false;
    }
    case EK_HATCH: {
      const int block = e.Hatch.Block;
      if (block < 0 || block >= static_cast<int>(w.HatchBlocks.size())) return false;
      for (const tgP2& s : w.HatchBlocks[static_cast<std::size_t>(block)])
        if (SegmentTouchesRect(rect, s.x1, s.y1, s.x2, s.y2) != 0) return true;
      return false;
    }
    case EK_IMAGE:
      return false;
    case EK_SYMBOL:
      // By the lines the symbol draws (the expansion starts a new list).
      ExpandSymbol(w, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale, w.ElementString(e.Str1), false);
      return ElementTouchesWindow(w, rect[0], rect[3], rect[2], rect[1]);
    default:
      if ((e.Kind >= EK_DIM_LINEAR && e.Kind <= EK_DIM_RUNNING) ||
          (e.Kind >= EK_LEADER_TEXT && e.Kind <= EK_GEOM_TOLERANCE) ||
          e.Kind == EK_ROUGHNESS_MARK || e.Kind == EK_FINISH_MARK) {
        // Only the list this element's expansion made is tested, never
        // one left by the element examined before it.
        ClearDrawBuf(w);
        const tgDrawBase copy = e;  // the expansion may refill what `e` refers to
        if (!ExpandElement(w, copy)) return false;
        return ElementTouchesWindow(w, rect[0], rect[3], rect[2], rect[1]);
      }
      return false;
  }
}

/// The colour an element is normally drawn in (box copy's "no" answer).
int NormalColour(const TMDIChild& w, const tgDrawBase& e) {
  const ToolSwitches& b = MainToolSwitches();
  if (e.Page != w.CurrentPage) return b.BackPageColour ? e.Color : kOtherPageColour;
  if (e.Layer == w.CurrentLayer || b.BackLayerColour) return e.Color;
  return kOtherPageColour;
}

/// A pitch and count pair of grid copy: 0 accepted, 1 pitch too small
/// (restart), 2 count out of range (stay).
int TakePitch(const tgDPoint& entered, double& pitch, int& count) {
  if (!std::isfinite(entered.x) || std::fabs(entered.x) < kGeomTolerance) return 1;
  const double n = std::isfinite(entered.y) ? std::trunc(entered.y) : 0.0;
  if (n < 1 || n > 10000) return 2;
  pitch = entered.x;
  count = static_cast<int>(n);
  return 0;
}

}  // namespace

void SingleCopyCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickCopyElement);
      SetInputMode(w, PM_ALL_CLASSES, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || picked == nullptr) {
        platform::Beep();
        return;
      }
      if (OnCurrentLayer(w, *picked)) {
        ShowDrawError(kMsgCopyActiveLayer, "アクティブなレイヤの要素です。");
        return;
      }
      const int index = CopyOntoCurrentLayer(w, w.PickState);
      if (index < 0) return;
      w.PickState = -1;
      RedrawElementOf(w, index, w.Elements[static_cast<std::size_t>(index)].Color);
      RecordSingle(w, index);
      Restart(w);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

void BoxCopyCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskCopyBoxCorner1);
      SetInputMode(w, PM_FREE_POINT, 0);
      Step() = 1;
      return;
    case 1:
      if (event == CE_VALUE || !TakePoint(w, event, g_corner1)) {
        if (event == CE_VALUE) platform::Beep();
        return;
      }
      ShowPrompt(w, kAskCopyBoxCorner2);
      RubberBox(w, g_corner1.x, g_corner1.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      tgDPoint corner2{};
      if (event == CE_VALUE || !TakePoint(w, event, corner2)) {
        if (event == CE_VALUE) platform::Beep();
        return;
      }
      if (PointDistance(g_corner1.x, g_corner1.y, corner2.x, corner2.y) < 0.01) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      const TClipRect rect{std::fmin(g_corner1.x, corner2.x), std::fmax(g_corner1.y, corner2.y),
                           std::fmax(g_corner1.x, corner2.x), std::fmin(g_corner1.y, corner2.y)};
      bool any = false;
      for (int i = 0; i < w.ElementCount; ++i) {
        tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        e.WorkMark = 0;
        if (w.IsDeleted(i) || !LayerShown(w, e.Page, e.Layer) || e.Shown == 0) continue;
        if (!TouchesBox(w, i, rect)) continue;
        w.Elements[static_cast<std::size_t>(i)].WorkMark = 1;
        RedrawElementOf(w, i, kHitColour);
        any = true;
      }
      if (!any) {
        platform::Beep();
        Restart(w);
        return;
      }
      ShowPrompt(w, kConfirmCopyBox);
      SetInputMode(w, 0, IF_YES_NO);
      Step() = 3;
      return;
    }
    case 3:
      if (event == CE_YES) {
        Busy(w, true);
        bool recorded = false;
        const int count = w.ElementCount;  // copies are not examined again
        for (int i = 0; i < count; ++i) {
          if (w.Elements[static_cast<std::size_t>(i)].WorkMark == 0) continue;
          const int index = CopyOntoCurrentLayer(w, i);
          if (index < 0) break;
          RedrawElementOf(w, index, w.Elements[static_cast<std::size_t>(index)].Color);
          if (w.PushUndo(UO_BATCH_ADDED, index)) recorded = true;
        }
        Busy(w, false);
        EndStepIfRecorded(w, recorded);
        Restart(w);
        return;
      }
      if (event == CE_NO) {
        for (int i = 0; i < w.ElementCount; ++i) {
          const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
          if (e.WorkMark != 0) RedrawElementOf(w, i, NormalColour(w, e));
        }
        Restart(w);
        return;
      }
      platform::Beep();
      return;
    default:
      Restart(w);
      return;
  }
}

void GridCopyCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  if (NothingTrappedYet(w, event)) return;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskGridCopyX);
      SetInputMode(w, 0, IF_POINT);
      Step() = 1;
      return;
    case 1:
    case 2: {
      if (event != CE_VALUE && event != CE_SNAP_POINT) {
        platform::Beep();
        return;
      }
      double pitch = 0;
      int count = 0;
      switch (TakePitch(w.InputPoint, pitch, count)) {
        case 1:
          ShowDrawError(kMsgGridCopyStepTooSmall, "変位量が少なすぎます。");
          Restart(w);
          return;
        case 2:
          ShowDrawError(kMsgGridCopyCountOutOfRange, "複写回数が範囲外");
          return;
        default:
          break;
      }
      if (Step() == 1) {
        g_pitchX = pitch;
        g_countX = count;
        ShowPrompt(w, kAskGridCopyY);
        SetInputMode(w, 0, IF_POINT);
        Step() = 2;
        return;
      }
      const std::vector<int> set = BuildWorkingSet(w);
      if (set.empty()) {
        ShowDrawError(kMsgGridCopyNothingTrapped, "トラップ要素がありません。");
        Restart(w);
        return;
      }
      Busy(w, true);
      bool recorded = false;
      for (int j = 0; j < count; ++j)
        for (int i = 0; i < g_countX; ++i) {
          if (i == 0 && j == 0) continue;
          CopyPass(w, set, MoveRule(i * g_pitchX, j * pitch), false, recorded);
        }
      EndStepIfRecorded(w, recorded);
      Busy(w, false);
      Restart(w);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

}  // namespace qz
