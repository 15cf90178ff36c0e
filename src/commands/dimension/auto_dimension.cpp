#include "commands/dimension/auto_dimension.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/dim_expansion_common.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskAutoDimOrigin = 0x141510,
  kAskAutoDimCorner1 = 0x141520,
  kAskAutoDimCorner2 = 0x141530,
};

constexpr std::size_t kQuadrantLimit = 100;

tgDPoint& gOrigin = DimensionState().autoDim.gOrigin;
tgDPoint& gCorner1 = DimensionState().autoDim.gCorner1;
tgDPoint& gCorner2 = DimensionState().autoDim.gCorner2;
std::size_t& gWidth = DimensionState().autoDim.gWidth;

void UpdateAutoDimWidth(double dx, double dy) {
  gWidth = std::max({gWidth, FormatAutoDimValue(dx, false).size(), FormatAutoDimValue(dy, false).size()});
}

std::string PadAutoDimValue(double value) {
  const std::string t = FormatAutoDimValue(value, false);
  return t.size() >= gWidth ? t : std::string(gWidth - t.size(), ' ') + t;
}

// One list sorted by its first value with near-equal neighbours merged.
std::vector<tgDPoint> SortedMerged(std::vector<tgDPoint> list) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
      if (list[i].x > list[i + 1].x) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
  }
  std::vector<tgDPoint> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + 1 < list.size() && std::fabs(list[i].x - list[i + 1].x) < 0.00005) {
      list[i + 1].y = std::min(list[i + 1].y, list[i].y);
      continue;
    }
    out.push_back(list[i]);
  }
  return out;
}

void Dimension(TMDIChild& w) {
  EraseRubberBand(w);
  if (gCorner1.x > gCorner2.x) std::swap(gCorner1.x, gCorner2.x);
  if (gCorner1.y > gCorner2.y) std::swap(gCorner1.y, gCorner2.y);
  gWidth = 0;
  std::vector<tgDPoint> quadrants[4];
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (!e.Shown || w.IsDeleted(i) || e.Page != w.CurrentPage || (e.Kind != EK_POINT && e.Kind != EK_SYMBOL)) continue;
    const double x = e.Kind == EK_POINT ? e.Point.X : e.Symbol.X, y = e.Kind == EK_POINT ? e.Point.Y : e.Symbol.Y;
    if (RectOutcode(TClipRect{gCorner1.x, gCorner2.y, gCorner2.x, gCorner1.y}, x, y) != 0) continue;
    const double dx = x - gOrigin.x, dy = y - gOrigin.y;
    UpdateAutoDimWidth(dx, dy);
    const int q = (dx >= 0 && dy >= 0) ? 0 : (dx < 0 && dy >= 0) ? 1 : (dx <= 0 && dy < 0) ? 2 : 3;
    if (quadrants[q].size() < kQuadrantLimit) quadrants[q].push_back({dx, dy});
  }
  const double left = gCorner1.x, bottom = gCorner1.y, right = gCorner2.x, top = gCorner2.y;
  const double s = 5 * expansion::CurrentPageDimScale(w);
  const std::uint8_t slant = MainToolSwitches().TextSlantButtonDown ? 1 : 0;
  bool recorded = false;
  const auto add = [&](tgDPoint text, tgDPoint measured, tgDPoint end, double value) {
    DimGeometry g;
    const double v[6] = {text.x, text.y, measured.x, measured.y, end.x, end.y};
    for (int k = 0; k < 6; ++k) g.Values[k] = v[k];
    g.Flags[0] = slant;
    const int index = w.AddBaselineDim(w.DefaultDimPen(), CurrentWidth(), g, PadAutoDimValue(value), "", "", 1);
    if (index >= 0 && w.PushUndo(UO_BATCH_ADDED, index)) recorded = true;
  };
  // Start of the running position and its direction for each quadrant's x
  // and y lists (Q1 to Q4).
  static constexpr double kStartX[4] = {0, -5.0, 0, 5.0}, kStartY[4] = {0, 0, -5.0, -5.0};
  static constexpr int kSignX[4] = {1, -1, -1, 1}, kSignY[4] = {1, 1, -1, -1};
  for (int q = 0; q < 4; ++q) {
    if (quadrants[q].empty()) continue;
    std::vector<tgDPoint> xs, ys;
    SortAutoDimPoints(quadrants[q], xs, ys);
    double run = kStartX[q];
    for (const tgDPoint& p : xs) {
      const double x = kSignX[q] * p.x, y = kSignY[q] * p.y;
      const double pos = kSignX[q] > 0 ? std::max(run, x) : std::min(run, x);
      run = pos + kSignX[q] * s;
      const double edge = kSignY[q] > 0 ? top : bottom;
      add({gOrigin.x + pos, edge + kSignY[q] * 10}, {gOrigin.x + x, gOrigin.y + y}, {gOrigin.x + x, edge}, x);
    }
    run = kStartY[q];
    for (const tgDPoint& p : ys) {
      const double x = kSignX[q] * p.x, y = kSignY[q] * p.y;
      const double pos = kSignY[q] > 0 ? std::max(run, y) : std::min(run, y);
      run = pos + kSignY[q] * s;
      const double edge = kSignX[q] > 0 ? right : left;
      add({edge + kSignX[q] * 10, gOrigin.y + pos}, {gOrigin.x + x, gOrigin.y + y}, {edge, gOrigin.y + y}, y);
    }
  }
  if (recorded) w.EndUndoStep();
}

bool TakeCornerPoint(TMDIChild& w, int event, tgDPoint& p) {
  if (event == CE_SNAP_POINT || event == CE_FREE_POINT) {
    p = w.InputPoint;
    return true;
  }
  if (event == CE_PICK && PickedElement(w)) {
    p = w.InputPoint;
    SnapToPickedElement(w, p.x, p.y);
    return true;
  }
  return false;
}

}  // namespace

void SortAutoDimPoints(const std::vector<tgDPoint>& entries, std::vector<tgDPoint>& xList,
                       std::vector<tgDPoint>& yList) {
  std::vector<tgDPoint> byX, byY;
  for (const tgDPoint& e : entries) {
    byX.push_back({std::fabs(e.x), std::fabs(e.y)});
    byY.push_back({std::fabs(e.y), std::fabs(e.x)});
  }
  xList = SortedMerged(byX);
  yList = SortedMerged(byY);
  for (tgDPoint& p : yList) std::swap(p.x, p.y);
}

std::string FormatAutoDimValue(double value, bool cut) {
  const double v = value * MainState().DimValueScale;
  const int tag = MainToolSwitches().DimRoundButtonTag;
  char buf[64];
  if (tag == 0 || std::fabs(v) >= 1e12) {
    const double r = std::trunc(v >= 0 ? v + 0.5 : v - 0.5);
    std::snprintf(buf, sizeof buf, "%10.0f", r == 0 ? 0.0 : r);
  } else {
    std::snprintf(buf, sizeof buf, "%10.*f", std::min(tag, 5), v);
  }
  std::string t;
  for (const char c : std::string(buf))
    if (c != ' ') t += c;
  // A value that rounds to zero (x = -0 straight below the origin, or a
  // small negative one) is written without its sign at every number of
  // decimals.
  if (t.size() > 1 && t[0] == '-' && t.find_first_not_of("0.", 1) == std::string::npos) t.erase(0, 1);
  if (cut) StripTrailingZeros(t);
  return t;
}

void AutoDimensionCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, kAskAutoDimOrigin);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      step = 1;
      return;
    case 1:
      if (!TakePoint(w, event, gOrigin)) return;
      ShowPrompt(w, kAskAutoDimCorner1);
      SetInputMode(w, PM_FREE_POINT, 0);
      step = 2;
      return;
    case 2:
      if (!TakeCornerPoint(w, event, gCorner1)) {
        platform::Beep();
        return;
      }
      ShowPrompt(w, kAskAutoDimCorner2);
      w.RubberMode = 4;
      RubberBox(w, gCorner1.x, gCorner1.y, RB_START | RB_DRAW);
      step = 3;
      return;
    case 3:
      if (!TakeCornerPoint(w, event, gCorner2)) {
        platform::Beep();
        return;
      }
      if (PointDistance(gCorner1.x, gCorner1.y, gCorner2.x, gCorner2.y) < 0.01) {
        platform::Beep();
        return;
      }
      Dimension(w);
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

}  // namespace qz
