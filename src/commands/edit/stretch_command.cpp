#include "commands/edit/stretch_command.h"

#include <cmath>
#include <string>

#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "commands/edit/delete_window_hits.h"
#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/tool_bar.h"
#include "render/element_expansions.h"
#include "render/page_repaint.h"
#include "render/rubber_band.h"
#include "render/render_state.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskStretchCorner1 = 0x182010,
  kAskStretchCorner2 = 0x182020,
  kMsgStretchNothingInBox = 0x182030,
  kAskStretchOffset = 0x182040,
};

constexpr double kArcStep = 0.087;
constexpr double kShortest = 0.00005;
constexpr int kConstructionLineType = 6;

tgDPoint& g_corner1 = EditState().stretch.g_corner1;

void Restart(TMDIChild& w) { CommandStep(w, CE_START); }


bool Inside(const TClipRect& rect, double x, double y) { return RectOutcode(rect, x, y) == 0; }

/// Whether a sample of the circle (cx, cy, r) from `from` below `to`, 0.087
/// rad apart, lies inside; at most one turn is sampled.
bool SampleInside(const TClipRect& rect, const ArcBody& a, double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to)) return false;
  if (to - from > kTwoPi) to = from + kTwoPi;
  for (double t = from; t < to; t += kArcStep)
    if (Inside(rect, a.Cx + a.R * std::cos(t), a.Cy + a.R * std::sin(t))) return true;
  return false;
}

bool TouchesByDisplayList(TMDIChild& w, const tgDrawBase& e, const TClipRect& rect) {
  const tgDrawBase copy = e;
  if (!ExpandElement(w, copy)) return false;
  return ElementTouchesWindow(w, rect[0], rect[3], rect[2], rect[1]);
}

void Shift(double& x, double& y, const tgDPoint& d) {
  x += d.x;
  y += d.y;
}

void ShiftPoints(tgDrawBase& e, int count, const tgDPoint& d) {
  for (int k = 0; k < count; ++k) Shift(e.D[2 * k], e.D[2 * k + 1], d);
}

/// Number of points moved whole for kinds that move as a block; 0 for
/// lines, linear dimensions and kinds that are never changed.
int WholePointCount(int kind) {
  switch (kind) {
    case EK_POINT:
    case EK_SYMBOL:
    case EK_CIRCLE:
    case EK_ARC:
    case EK_TEXT:
    case EK_MULTI_TEXT:
      return 1;
    case EK_DIM_DIAMETER:
    case EK_DIM_LEADER:
    case EK_DIM_RADIUS:
    case EK_DIM_ANGLE:
    case EK_DIM_COORDINATE:
    case EK_LEADER_TEXT:
    case EK_BALLOON:
      return 2;
    case EK_DIM_CHAMFER:
    case EK_DIM_BASELINE:
    case EK_DIM_RUNNING:
    case EK_GEOM_TOLERANCE:
    case EK_ROUGHNESS_MARK:
    case EK_FINISH_MARK:
      return 3;
    case EK_ARROW:
    case EK_ARROW2:
    case EK_ARROW3:
      return 4;
    default:
      return 0;
  }
}

/// Changes chosen element `i` by d; true when an undo record was taken.
bool StretchElement(TMDIChild& w, int i, const tgDPoint& d) {
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
  switch (e.Kind) {
    case EK_LINE: {
      // A line crossing the window with both ends outside keeps its geometry.
      if (e.StretchMark1 == 0 && e.StretchMark2 == 0) return false;
      LineBody l = e.Line;
      if (e.StretchMark1 != 0) Shift(l.X1, l.Y1, d);
      if (e.StretchMark2 != 0) Shift(l.X2, l.Y2, d);
      if (PointDistance(l.X1, l.Y1, l.X2, l.Y2) <= kShortest) return false;
      const bool recorded = w.PushUndo(UO_BATCH_CHANGED, i);
      w.Elements[static_cast<std::size_t>(i)].Line = l;
      return recorded;
    }
    case EK_DIM_LINEAR: {
      LinearDimBody b = e.LinearDim;
      if (e.StretchMark1 != 0) Shift(b.X1, b.Y1, d);
      if (e.StretchMark2 != 0) Shift(b.X2, b.Y2, d);
      if (PointDistance(b.X1, b.Y1, b.X2, b.Y2) <= kShortest) return false;
      const bool recorded = w.PushUndo(UO_BATCH_CHANGED, i);
      Shift(b.X, b.Y, d);
      const double value = std::fabs((b.X2 - b.X1) * std::sin(b.Direction) -
                                     (b.Y2 - b.Y1) * std::cos(b.Direction));
      const int text = w.AppendString(FormatDimValue(value, true));
      tgDrawBase& changed = w.Elements[static_cast<std::size_t>(i)];
      changed.LinearDim = b;
      if (text >= 0) changed.Str1 = text;
      return recorded;
    }
    default: {
      const int n = WholePointCount(e.Kind);
      if (n == 0) return false;
      const bool recorded = w.PushUndo(UO_BATCH_CHANGED, i);
      ShiftPoints(w.Elements[static_cast<std::size_t>(i)], n, d);
      return recorded;
    }
  }
}

}  // namespace

bool StretchChooses(TMDIChild& w, int index, const TClipRect& rect) {
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  switch (e.Kind) {
    case EK_POINT:
    case EK_SYMBOL:
    case EK_TEXT:
    case EK_MULTI_TEXT:
      return Inside(rect, e.D[0], e.D[1]);
    case EK_LINE:
      if (SegmentTouchesRect(rect, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2) == 0) return false;
      e.StretchMark1 = Inside(rect, e.Line.X1, e.Line.Y1) ? 1 : 0;
      e.StretchMark2 = Inside(rect, e.Line.X2, e.Line.Y2) ? 1 : 0;
      return true;
    case EK_CIRCLE:
      return SampleInside(rect, e.Arc, 0.0, kTwoPi);
    case EK_ARC:
      if (e.LineType == kConstructionLineType) return false;
      return SampleInside(rect, e.Arc, e.Arc.StartAngle, e.Arc.EndAngle);
    case EK_DIM_LINEAR: {
      if (!TouchesByDisplayList(w, e, rect)) return false;
      tgDrawBase& again = w.Elements[static_cast<std::size_t>(index)];
      again.StretchMark1 = Inside(rect, again.LinearDim.X1, again.LinearDim.Y1) ? 1 : 0;
      again.StretchMark2 = Inside(rect, again.LinearDim.X2, again.LinearDim.Y2) ? 1 : 0;
      return true;
    }
    default:
      if (WholePointCount(e.Kind) > 1) return TouchesByDisplayList(w, e, rect);
      return false;
  }
}

void StretchCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskStretchCorner1);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, g_corner1)) return;
      ShowPrompt(w, kAskStretchCorner2);
      w.RubberMode = 4;
      RubberBox(w, g_corner1.x, g_corner1.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      tgDPoint corner2{};
      if (!TakePoint(w, event, corner2)) return;
      if (PointDistance(g_corner1.x, g_corner1.y, corner2.x, corner2.y) < 0.0001) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      const TClipRect rect{std::fmin(g_corner1.x, corner2.x), std::fmax(g_corner1.y, corner2.y),
                           std::fmax(g_corner1.x, corner2.x), std::fmin(g_corner1.y, corner2.y)};
      const bool dimsHidden = MainToolSwitches().DimHidden;
      const bool notesHidden = MainToolSwitches().TextHidden;
      bool any = false;
      for (int i = 0; i < w.ElementCount; ++i) {
        tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        e.WorkMark = 0;
        if (!LiveOnCurrentPage(w, i, false) || !OnShownLayer(w, e)) continue;
        if (dimsHidden && e.Kind >= EK_DIM_LINEAR && e.Kind <= EK_DIM_RUNNING) continue;
        if (notesHidden && e.Kind >= EK_TEXT && e.Kind <= EK_FINISH_MARK) continue;
        if (!StretchChooses(w, i, rect)) continue;
        w.Elements[static_cast<std::size_t>(i)].WorkMark = 1;
        RedrawElementOf(w, i, kHitColour);
        any = true;
      }
      if (!any) {
        ShowDrawError(kMsgStretchNothingInBox, "指定範囲に対象要素がありません。");
        Restart(w);
        return;
      }
      ShowPrompt(w, kAskStretchOffset);
      SetInputMode(w, 0, IF_POINT);
      Step() = 3;
      return;
    }
    case 3: {
      if (event != CE_VALUE && event != CE_SNAP_POINT) {
        platform::Beep();
        return;
      }
      const tgDPoint d = w.InputPoint;
      bool recorded = false;
      for (int i = 0; i < w.ElementCount; ++i) {
        if (w.Elements[static_cast<std::size_t>(i)].WorkMark == 0) continue;
        if (StretchElement(w, i, d)) recorded = true;
      }
      if (recorded) w.EndUndoStep();
      RepaintPage(w, false);
      Restart(w);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

}  // namespace qz
