#include "commands/dimension/duplicate_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/command_protocol.h"
#include "commands/dimension/measure_report.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/application.h"
#include "platform/control.h"
#include "platform/dialogs.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kConfirmDeleteDuplicates = 0x190610,
  kTextDuplicatesHead = 0x190620,
  kTextDuplicatesDeletedTail = 0x190630,
  kMsgNoDuplicatesOnPage = 0x190640,
};

constexpr double kTol = 0.00005;
constexpr int kSeekColor = 24;

bool TakesPart(const TMDIChild& w, int i, const tgDrawBase& e) {
  return e.Page == w.CurrentPage && e.Layer == w.CurrentLayer && !w.IsDeleted(i) && e.Kind < 16;
}

bool Compared(const tgDrawBase& e) { return e.Kind <= EK_SYMBOL; }

// Keepers that never have duplicates: construction lines, circles and arcs.
bool Excluded(const tgDrawBase& k) {
  return (k.Kind == EK_LINE || k.Kind == EK_CIRCLE || k.Kind == EK_ARC) && k.LineType == 6;
}

tgDPoint Anchor(const tgDrawBase& e) {
  switch (e.Kind) {
    case EK_POINT: return {e.Point.X, e.Point.Y};
    case EK_LINE: return {e.Line.X1, e.Line.Y1};
    case EK_CIRCLE:
    case EK_ARC: return {e.Arc.Cx, e.Arc.Cy};
    default: return {e.Symbol.X, e.Symbol.Y};
  }
}

bool IsDuplicate(const TMDIChild& w, const tgDrawBase& k, const tgDrawBase& d) {
  switch (k.Kind) {
    case EK_POINT: return PointDistance(k.Point.X, k.Point.Y, d.Point.X, d.Point.Y) <= kTol;
    case EK_LINE:
      return PointSegmentDistance(k.Line.X1, k.Line.Y1, k.Line.X2, k.Line.Y2, d.Line.X1, d.Line.Y1) <= kTol &&
             PointSegmentDistance(k.Line.X1, k.Line.Y1, k.Line.X2, k.Line.Y2, d.Line.X2, d.Line.Y2) <= kTol;
    case EK_CIRCLE: return d.Arc.R == k.Arc.R && PointDistance(k.Arc.Cx, k.Arc.Cy, d.Arc.Cx, d.Arc.Cy) <= kTol;
    case EK_ARC:
      return d.Arc.R == k.Arc.R && PointDistance(k.Arc.Cx, k.Arc.Cy, d.Arc.Cx, d.Arc.Cy) <= kTol &&
             k.Arc.StartAngle <= d.Arc.StartAngle && d.Arc.StartAngle <= k.Arc.EndAngle &&
             k.Arc.StartAngle <= d.Arc.EndAngle && d.Arc.EndAngle <= k.Arc.EndAngle;
    case EK_SYMBOL:
      return w.ElementString(k.Str1) == w.ElementString(d.Str1) && k.Symbol.Angle == d.Symbol.Angle &&
             k.Symbol.Scale == d.Symbol.Scale && PointDistance(k.Symbol.X, k.Symbol.Y, d.Symbol.X, d.Symbol.Y) <= kTol;
    default: return false;
  }
}

// A uniform grid of the anchors of the elements that take part.
class AnchorGrid {
 public:
  AnchorGrid(const TMDIChild& w, const std::vector<int>& members) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const int i : members) {
      const tgDPoint a = Anchor(w.Elements[static_cast<std::size_t>(i)]);
      if (first || a.x < minX) minX = a.x;
      if (first || a.y < minY) minY = a.y;
      if (first || a.x > maxX) maxX = a.x;
      if (first || a.y > maxY) maxY = a.y;
      first = false;
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    cell_ = std::max(extent / std::max(1.0, std::sqrt(static_cast<double>(members.size()))), 0.01);
    for (const int i : members) {
      const tgDPoint a = Anchor(w.Elements[static_cast<std::size_t>(i)]);
      cells_[Key(Cell(a.x), Cell(a.y))].push_back(i);
    }
    count_ = members.size();
  }

  // Every member whose anchor may lie in [x1, x2] x [y1, y2]; false when
  // that box covers more cells than there are members (scan them all then).
  bool Collect(double x1, double y1, double x2, double y2, std::vector<int>& out) const {
    const std::int64_t cx1 = Cell(x1), cx2 = Cell(x2), cy1 = Cell(y1), cy2 = Cell(y2);
    if (static_cast<double>(cx2 - cx1 + 1) * static_cast<double>(cy2 - cy1 + 1) > static_cast<double>(count_) + 9)
      return false;
    for (std::int64_t x = cx1; x <= cx2; ++x)
      for (std::int64_t y = cy1; y <= cy2; ++y) {
        const auto it = cells_.find(Key(x, y));
        if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    return true;
  }

 private:
  std::int64_t Cell(double v) const { return static_cast<std::int64_t>(std::floor(v / cell_)); }
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
  }
  double cell_ = 1;
  std::size_t count_ = 0;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

}  // namespace

std::vector<int> FindDuplicateElements(const TMDIChild& w) {
  std::vector<int> members;
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (TakesPart(w, i, e) && Compared(e)) members.push_back(i);
  }
  std::vector<int> found;
  if (members.empty()) return found;
  const AnchorGrid grid(w, members);
  std::vector<char> deleted(static_cast<std::size_t>(w.ElementCount), 0);
  std::vector<int> candidates;
  for (const int ki : members) {
    if (deleted[static_cast<std::size_t>(ki)]) continue;
    const tgDrawBase& k = w.Elements[static_cast<std::size_t>(ki)];
    if (Excluded(k)) continue;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (k.Kind == EK_LINE) {
      x1 = std::min(k.Line.X1, k.Line.X2);
      x2 = std::max(k.Line.X1, k.Line.X2);
      y1 = std::min(k.Line.Y1, k.Line.Y2);
      y2 = std::max(k.Line.Y1, k.Line.Y2);
    } else {
      const tgDPoint a = Anchor(k);
      x1 = x2 = a.x;
      y1 = y2 = a.y;
    }
    candidates.clear();
    if (!grid.Collect(x1 - kTol * 2, y1 - kTol * 2, x2 + kTol * 2, y2 + kTol * 2, candidates)) candidates = members;
    std::sort(candidates.begin(), candidates.end());
    for (const int di : candidates) {
      if (di == ki || deleted[static_cast<std::size_t>(di)]) continue;
      const tgDrawBase& d = w.Elements[static_cast<std::size_t>(di)];
      if (d.Kind != k.Kind || !IsDuplicate(w, k, d)) continue;
      deleted[static_cast<std::size_t>(di)] = 1;
      found.push_back(di);
    }
  }
  return found;
}

void DeleteDuplicatesCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, kConfirmDeleteDuplicates);
    SetInputMode(w, 0, IF_YES_NO);
    step = 1;
    return;
  }
  if (event == CE_NO) {
    CommandStep(w, CE_START);
    return;
  }
  if (event != CE_YES) {
    platform::Beep();
    return;
  }
  const int saved = platform::Screen::Cursor();
  platform::Screen::SetCursor(platform::crHourGlass);
  const std::vector<int> duplicates = FindDuplicateElements(w);
  bool recorded = false;
  for (const int i : duplicates) {
    if (w.PushUndo(UO_BATCH_DELETED, i)) recorded = true;
    RedrawElementOf(w, i, kSeekColor);
    w.SetDeleted(i, true);
  }
  platform::Screen::SetCursor(saved);
  if (!duplicates.empty()) {
    if (recorded) w.EndUndoStep();
    ShowInfoBox(GetLangText(kTextDuplicatesHead) + std::to_string(duplicates.size()) + GetLangText(kTextDuplicatesDeletedTail));
  } else {
    ShowInfoBox(GetLangText(kMsgNoDuplicatesOnPage));
  }
  CommandStep(w, CE_START);
}

}  // namespace qz
