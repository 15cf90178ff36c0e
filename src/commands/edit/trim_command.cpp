#include "commands/edit/trim_command.h"

#include <array>
#include <cmath>

#include "commands/command_protocol.h"
#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickTrimElement = 0x170410,
};

inline constexpr std::uint32_t kTrimPickMask = 0x800000E;
// More crossings than this stop the collection.
inline constexpr int kCrossingLimit = 100;
// An arc angle marked as a duplicate; it sorts behind every real angle.
inline constexpr double kVoidAngle = 9999999.0;

struct TrimEntry {
  double x = 0, y = 0, angle = 0, distance = 0;
};

// Crossings found plus the two bounds; a fixed list that lives for one pick.
struct TrimList {
  std::array<TrimEntry, 103> items;
  int count = 0;
  void Add(double x, double y, double angle = 0) {
    if (count < static_cast<int>(items.size())) items[static_cast<std::size_t>(count++)] = {x, y, angle, 0};
  }
  TrimEntry& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
};

bool IsCurve(const tgDrawBase& e) {
  return e.Kind == EK_LINE || e.Kind == EK_CIRCLE || e.Kind == EK_ARC;
}

// Shown page, shown layer, drawn at the last repaint, a line, circle or arc.
bool Crosses(const TMDIChild& window, int i) {
  const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
  if (window.IsDeleted(i) || e.Shown == 0 || !IsCurve(e)) return false;
  if (e.Page < 0 || static_cast<std::size_t>(e.Page) >= window.Pages.size()) return false;
  if (window.Pages[static_cast<std::size_t>(e.Page)].Shown == 0) return false;
  return OnShownLayer(window, e);
}

// Whether the point lies on the arc or circle `j`, ends included with slack.
bool OnOther(const tgDrawBase& j, double x, double y) {
  if (j.Kind == EK_CIRCLE) return true;
  if (j.Kind == EK_ARC)
    return AngleInArcTolerant(j.Arc.Cx, j.Arc.Cy, j.Arc.StartAngle, j.Arc.EndAngle, x, y);
  return FootOnSegment(j.Line.X1, j.Line.Y1, j.Line.X2, j.Line.Y2, x, y);
}

// Whether the point lies strictly inside the picked element.
bool InsidePicked(const tgDrawBase& e, double x, double y) {
  if (e.Kind == EK_LINE) return FootWithinSegment(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, x, y);
  if (e.Kind == EK_CIRCLE) return true;
  return AngleInArc(e.Arc.Cx, e.Arc.Cy, e.Arc.StartAngle, e.Arc.EndAngle, x, y);
}

// Appends the crossings of the picked element `e` with `j`.
void AddCrossings(const tgDrawBase& e, const tgDrawBase& j, TrimList& list) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int n = 0;
  if (e.Kind == EK_LINE && j.Kind == EK_LINE) {
    n = IntersectLines(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, j.Line.X1, j.Line.Y1,
                       j.Line.X2, j.Line.Y2, x1, y1);
  } else if (e.Kind == EK_LINE) {
    n = IntersectLineCircle(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, j.Arc.Cx, j.Arc.Cy,
                            j.Arc.R, x1, y1, x2, y2);
  } else if (j.Kind == EK_LINE) {
    n = IntersectLineCircle(j.Line.X1, j.Line.Y1, j.Line.X2, j.Line.Y2, e.Arc.Cx, e.Arc.Cy,
                            e.Arc.R, x1, y1, x2, y2);
  } else {
    n = IntersectCircles(e.Arc.Cx, e.Arc.Cy, e.Arc.R, j.Arc.Cx, j.Arc.Cy, j.Arc.R, x1, y1, x2,
                         y2);
  }
  if (n >= 1 && InsidePicked(e, x1, y1) && OnOther(j, x1, y1)) list.Add(x1, y1);
  if (n >= 2 && InsidePicked(e, x2, y2) && OnOther(j, x2, y2)) list.Add(x2, y2);
}

// Ascending by `key`, equal keys keeping their order; stops after a pass
// without exchange.
template <typename Key>
void BubbleSort(TrimList& list, Key key) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < list.count; ++i) {
      if (key(list[i + 1]) < key(list[i])) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
  }
}

// Index of the piece nearest to the pick; the lower index on a tie.
template <typename Distance>
int NearestPiece(int pieces, Distance distance) {
  int k = 0;
  double best = 9999999.0;
  for (int i = 0; i < pieces; ++i) {
    const double d = distance(i);
    if (d < best) {
      best = d;
      k = i;
    }
  }
  return k;
}

void DeleteWhole(TMDIChild& window, int index) {
  if (window.PushUndo(UO_DELETED, index)) window.EndUndoStep();
  window.SetDeleted(index, true);
  RedrawAs(window, index, kEraseColour);
}

// Erases the element, records it as it was, stores `changed` and redraws.
void Change(TMDIChild& window, int index, const tgDrawBase& changed) {
  RedrawAs(window, index, kEraseColour);
  if (window.PushUndo(UO_CHANGED, index)) window.EndUndoStep();
  window.Elements[static_cast<std::size_t>(index)] = changed;
  RedrawAs(window, index, changed.Color);
}

void RecordAdded(TMDIChild& window, int added) {
  if (added >= 0 && window.PushUndo(UO_ADDED, added)) window.EndUndoStep();
}

void TrimLine(TMDIChild& window, int index, tgDrawBase e, TrimList& list) {
  LineBody& l = e.Line;
  list.Add(l.X1, l.Y1);
  list.Add(l.X2, l.Y2);
  for (int i = 0; i < list.count; ++i) list[i].distance = PointDistance(l.X1, l.Y1, list[i].x, list[i].y);
  BubbleSort(list, [](const TrimEntry& t) { return t.distance; });
  for (int i = 0; i + 1 < list.count;) {
    if (PointDistance(list[i].x, list[i].y, list[i + 1].x, list[i + 1].y) < kGeomTolerance) {
      for (int m = i; m + 1 < list.count; ++m) list[m] = list[m + 1];
      --list.count;
    } else {
      ++i;
    }
  }
  const int n = list.count;
  if (n < 2) return DeleteWhole(window, index);
  const int k = NearestPiece(n - 1, [&](int i) {
    return PointSegmentDistance(list[i].x, list[i].y, list[i + 1].x, list[i + 1].y, window.InputPoint.x,
                                window.InputPoint.y);
  });
  const double oldEx = l.X2, oldEy = l.Y2;
  if (k == 0) {
    if (PointDistance(list[1].x, list[1].y, l.X2, l.Y2) <= kGeomTolerance) return DeleteWhole(window, index);
    l.X1 = list[1].x;
    l.Y1 = list[1].y;
    return Change(window, index, e);
  }
  if (PointDistance(l.X1, l.Y1, list[k].x, list[k].y) <= kGeomTolerance) return DeleteWhole(window, index);
  l.X2 = list[k].x;
  l.Y2 = list[k].y;
  Change(window, index, e);
  if (k == n - 2) return;
  RecordAdded(window, window.AddLine(e.Color, e.LineType, e.Width, list[k + 1].x, list[k + 1].y, oldEx,
                                     oldEy, 1));
}

void TrimCircle(TMDIChild& window, int index, tgDrawBase e, TrimList& list) {
  ArcBody& a = e.Arc;
  bool twoDirections = false;
  for (int i = 0; i < list.count; ++i) {
    list[i].angle = PseudoAngleToRadian(VectorPseudoAngle(a.Cx, a.Cy, list[i].x, list[i].y));
    if (std::fabs(list[i].angle - list[0].angle) >= kGeomTolerance) twoDirections = true;
  }
  // Crossings in one direction only would leave an arc of no span.
  if (!twoDirections) return DeleteWhole(window, index);
  list.Add(0, 0, 0.0);
  list.Add(0, 0, kTwoPi);
  BubbleSort(list, [](const TrimEntry& t) { return t.angle; });
  const int n = list.count;
  const int k = NearestPiece(n - 1, [&](int i) {
    return ArcDistance(a.Cx, a.Cy, a.R, list[i].angle, list[i + 1].angle, window.InputPoint.x,
                       window.InputPoint.y);
  });
  if (k == 0 || k == n - 2) {
    a.StartAngle = list[1].angle;
    a.EndAngle = list[n - 2].angle;
  } else {
    a.StartAngle = list[k + 1].angle - kTwoPi;
    a.EndAngle = list[k].angle;
  }
  e.Kind = EK_ARC;
  Change(window, index, e);
}

void TrimArc(TMDIChild& window, int index, tgDrawBase e, TrimList& list) {
  ArcBody& a = e.Arc;
  for (int i = 0; i < list.count; ++i)
    list[i].angle = PseudoAngleToRadian(VectorPseudoAngle(a.Cx, a.Cy, list[i].x, list[i].y));
  list.Add(0, 0, a.StartAngle);
  list.Add(0, 0, a.EndAngle);
  if (a.StartAngle < 0) {
    for (int i = 0; i + 1 < list.count; ++i)
      if (list[i].angle > a.StartAngle + kTwoPi) list[i].angle -= kTwoPi;
  }
  for (int i = 0; i < list.count; ++i)
    for (int j = i + 1; j < list.count; ++j)
      if (std::fabs(list[i].angle - list[j].angle) < kGeomTolerance) list[j].angle = kVoidAngle;
  BubbleSort(list, [](const TrimEntry& t) { return t.angle; });
  int n = 0;
  while (n < list.count && list[n].angle != kVoidAngle) ++n;
  if (n < 3) return DeleteWhole(window, index);
  const int k = NearestPiece(n - 1, [&](int i) {
    return ArcDistance(a.Cx, a.Cy, a.R, list[i].angle, list[i + 1].angle, window.InputPoint.x,
                       window.InputPoint.y);
  });
  const double oldEnd = a.EndAngle;
  if (k == 0) {
    a.StartAngle = list[1].angle;
    return Change(window, index, e);
  }
  a.EndAngle = list[k].angle;
  Change(window, index, e);
  if (k == n - 2) return;
  RecordAdded(window, window.AddArc(e.Color, e.LineType, e.Width, a.Cx, a.Cy, a.R,
                                    list[k + 1].angle, oldEnd, 1));
}

}  // namespace

void TrimCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  if (Step() == 0) {
    ShowPrompt(window, kPickTrimElement);
    SetInputMode(window, kTrimPickMask, 0);
    Step() = 1;
    return;
  }
  const int index = window.PickState;
  tgDrawBase* picked = event == CE_PICK ? ElementAt(window, index) : nullptr;
  if (picked == nullptr || !IsCurve(*picked)) {
    platform::Beep();
    return;
  }
  const tgDrawBase e = *picked;
  TrimList list;
  for (int j = 0; j < window.ElementCount; ++j) {
    if (j == index) continue;
    const tgDrawBase& other = window.Elements[static_cast<std::size_t>(j)];
    if (!Crosses(window, j)) continue;
    AddCrossings(e, other, list);
    if (list.count >= kCrossingLimit) {
      if (e.Kind == EK_LINE) break;
      platform::Beep();
      return;
    }
  }
  if (list.count == 0)
    DeleteWhole(window, index);
  else if (e.Kind == EK_LINE)
    TrimLine(window, index, e, list);
  else if (e.Kind == EK_CIRCLE)
    TrimCircle(window, index, e, list);
  else
    TrimArc(window, index, e, list);
  CommandStep(window, CE_START);
}

}  // namespace qz
