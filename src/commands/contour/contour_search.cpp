#include "commands/contour/contour_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <unordered_map>

#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/draw_steps.h"
#include "commands/contour/contour_state.h"
#include "commands/contour/machining_side.h"
#include "commands/edit/copy_contour_command.h"
#include "document/mdi_child.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/view_transform.h"

namespace qz {

double& RepairTolerance = ContourRun().RepairTolerance;

namespace {

constexpr double kTolerance = 0.0005;
constexpr int kRepairCommand = 8050;  // the contour repair joins within RepairTolerance
constexpr double kNoteReach = 0.01;
constexpr std::size_t kMaxEntries = 4999;
constexpr int kMaxBranches = 8;
constexpr int kSeekColour = 24;
constexpr int kHitColour = 21;
constexpr int kOutOfMemoryText = 0x91000;
constexpr int kTooManyText = 0x91010;
constexpr int kBranchPrompt = 0x91020;

// One search candidate: kind 1 line, 2 arc, negated once it was found at
// the chain's end; the two end points as the element stores them.
struct Route {
  int Kind = 0;
  int Element = -1;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The candidates by the cells of their end points, the cells as wide as the
// search tolerance: every end point nearer than the tolerance to a point lies
// in the point's cell or one of the eight around it. End points too far out
// for a cell number share one cell that every look-up reads.
class EndIndex {
 public:
  void Build(const std::vector<Route>& candidates, double tolerance) {
    Cells.clear();
    Cell = tolerance;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const Route& r = candidates[i];
      const std::uint64_t a = Key(r.X1, r.Y1), b = Key(r.X2, r.Y2);
      Cells[a].push_back(static_cast<int>(i));
      if (b != a) Cells[b].push_back(static_cast<int>(i));
    }
  }
  bool BuiltFor(double tolerance) const { return Cell == tolerance; }
  void Clear() {
    Cells.clear();
    Cell = -1;
  }
  // The candidates with an end point in the cells about (x, y), in
  // candidate order.
  void Near(double x, double y, std::vector<int>& out) const {
    out.clear();
    const std::uint64_t centre = Key(x, y);
    if (centre == kFarCell) {
      // Beyond the numbered cells: only the far cell can hold a match.
      Add(kFarCell, out);
    } else {
      const auto cx = static_cast<std::int64_t>(centre >> 32) - kBias;
      const auto cy = static_cast<std::int64_t>(centre & 0xffffffffu) - kBias;
      for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) Add(Pack(cx + dx, cy + dy), out);
      Add(kFarCell, out);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  static constexpr std::int64_t kBias = std::int64_t{1} << 30;
  static constexpr std::uint64_t kFarCell = std::numeric_limits<std::uint64_t>::max();

  static std::uint64_t Pack(std::int64_t ix, std::int64_t iy) {
    return (static_cast<std::uint64_t>(ix + kBias) << 32) | static_cast<std::uint64_t>(iy + kBias);
  }
  std::uint64_t Key(double x, double y) const {
    const double fx = std::floor(x / Cell), fy = std::floor(y / Cell);
    const double limit = static_cast<double>(kBias - 2);
    if (!(std::fabs(fx) < limit) || !(std::fabs(fy) < limit)) return kFarCell;
    return Pack(static_cast<std::int64_t>(fx), static_cast<std::int64_t>(fy));
  }
  void Add(std::uint64_t key, std::vector<int>& out) const {
    const auto it = Cells.find(key);
    if (it != Cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }

  double Cell = -1;
  std::unordered_map<std::uint64_t, std::vector<int>> Cells;
};

struct SearchState {
  std::vector<Route> Candidates;
  EndIndex Index;
  std::vector<int> Nearby;
  Route Chosen;
  int BranchCount = 0;
  int Branches[kMaxBranches] = {};
  double EndX = 0, EndY = 0;
  double StartX = 0, StartY = 0;
  bool Notes = false;
  double Tolerance = kTolerance;
  const TMDIChild* Window = nullptr;
};

SearchState& State() {
  static SearchState s;
  return s;
}

// The contour a window's commands work on (kept by the window).
struct WorkContourState {
  std::vector<tgCont> Contour;
};

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// Distance to a segment (to the nearer end when the foot falls outside it).
double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  if (len2 == 0) return Distance(px, py, x1, y1);
  const double t = ((px - x1) * dx + (py - y1) * dy) / len2;
  if (t < 0 || t > 1) return std::min(Distance(px, py, x1, y1), Distance(px, py, x2, y2));
  return Distance(px, py, x1 + t * dx, y1 + t * dy);
}

tgDPoint ArcPoint(const ArcBody& a, double angle) {
  return {a.Cx + a.R * std::cos(angle), a.Cy + a.R * std::sin(angle)};
}

// Distance to an arc (to the circumference when the direction from the
// centre lies within it, else to the nearer end).
double ArcDistance(double px, double py, const ArcBody& a) {
  double angle = std::atan2(py - a.Cy, px - a.Cx);
  const double twoPi = 2 * std::acos(-1.0);
  const double span = a.EndAngle - a.StartAngle;
  double rel = std::fmod(angle - a.StartAngle, twoPi);
  if (rel < 0) rel += twoPi;
  if (span >= twoPi || rel <= span) return std::fabs(Distance(px, py, a.Cx, a.Cy) - a.R);
  const tgDPoint from = ArcPoint(a, a.StartAngle), to = ArcPoint(a, a.EndAngle);
  return std::min(Distance(px, py, from.x, from.y), Distance(px, py, to.x, to.y));
}

double ElementDistance(const TMDIChild& w, int index, double px, double py) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  if (e.Kind == EK_LINE) return SegmentDistance(px, py, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2);
  return ArcDistance(px, py, e.Arc);
}

void Redraw(TMDIChild& w, int index, int colour) { RedrawElementOf(w, index, colour); }

// A line entry from (x1, y1) to (x2, y2), or the other way round.
void SetLineEntry(tgCont& entry, bool forward, double x1, double y1, double x2, double y2) {
  entry.Kind = 1;
  entry.G[0] = forward ? x1 : x2;
  entry.G[1] = forward ? y1 : y2;
  entry.G[2] = forward ? x2 : x1;
  entry.G[3] = forward ? y2 : y1;
}

// An arc entry: kind 3 counter-clockwise, 2 clockwise; the arc as stored.
void SetArcEntry(tgCont& entry, bool counterClockwise, const ArcBody& a) {
  entry.Kind = counterClockwise ? 3 : 2;
  entry.G[0] = a.Cx;
  entry.G[1] = a.Cy;
  entry.G[2] = a.R;
  entry.G[3] = a.StartAngle;
  entry.G[4] = a.EndAngle;
}

void Busy(TMDIChild& w, bool busy) {
  if (w.Hooks.SetBusyCursor) w.Hooks.SetBusyCursor(busy);
}

// The first live leader note on the current page, on a shown page and layer,
// whose leader point lies within reach of the segment; -1 without one or
// when its text holds a double-byte character.
int FindContourNote(TMDIChild& w, double x1, double y1, double x2, double y2) {
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (e.Kind != EK_LEADER_TEXT || w.IsDeleted(i) || e.Page != w.CurrentPage) continue;
    if (e.Page < 0 || e.Page >= w.PageCount()) continue;
    const tgPage& page = w.Pages[static_cast<std::size_t>(e.Page)];
    if (!page.Shown || e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= page.Layers.size() ||
        !page.Layers[static_cast<std::size_t>(e.Layer)].Shown)
      continue;
    if (SegmentDistance(e.LeaderText.V[0], e.LeaderText.V[1], x1, y1, x2, y2) > kNoteReach) continue;
    for (unsigned char c : w.ElementString(e.Str1))
      if (platform::IsLeadByte(c)) return -1;
    Redraw(w, i, kHitColour);
    return i;
  }
  return -1;
}

// Appends the chosen candidate: 2 closed, 1 go on, 0 the limit was reached.
int AppendContourElement(TMDIChild& w) {
  SearchState& s = State();
  std::vector<tgCont>& chain = WorkContour(w);
  const Route& c = s.Chosen;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(c.Element)];
  const double d1 = Distance(s.EndX, s.EndY, c.X1, c.Y1);
  const double d2 = Distance(s.EndX, s.EndY, c.X2, c.Y2);
  tgCont entry;
  entry.Element = c.Element;
  bool appended = false;
  if (std::abs(c.Kind) == 1) {
    if (d1 < s.Tolerance || d2 < s.Tolerance) {
      SetLineEntry(entry, d1 < s.Tolerance, c.X1, c.Y1, c.X2, c.Y2);
      s.EndX = entry.G[2];
      s.EndY = entry.G[3];
      entry.Note = s.Notes ? FindContourNote(w, entry.G[0], entry.G[1], entry.G[2], entry.G[3]) : -1;
      appended = true;
    }
  } else if (d1 < s.Tolerance || d2 < s.Tolerance) {
    const bool forward = d1 < s.Tolerance;
    SetArcEntry(entry, forward, e.Arc);
    s.EndX = forward ? c.X2 : c.X1;
    s.EndY = forward ? c.Y2 : c.Y1;
    appended = true;
  }
  if (appended) {
    chain.push_back(entry);
    Redraw(w, c.Element, kSeekColour);
  }
  if (Distance(s.EndX, s.EndY, s.StartX, s.StartY) < s.Tolerance) return 2;
  if (chain.size() >= kMaxEntries) {
    ShowErrorMessage(kTooManyText);
    return 0;
  }
  return 1;
}

// Appends the chosen candidate: the search's result when that ends the
// chain (ContourMode back to 0), else 0.
int AppendChosen(TMDIChild& w) {
  const int r = AppendContourElement(w);
  if (r == 1) return 0;
  w.ContourMode = 0;
  return r == 0 ? CE_CONTOUR_STOPPED : CE_CONTOUR_CLOSED;
}

// The candidates matching the chain's end (at most 8, the first in element
// order), each marked found. Only the candidates whose end points share a
// cell of the index with the chain's end are looked at.
void GatherBranches() {
  SearchState& s = State();
  s.BranchCount = 0;
  if (!(s.Tolerance > 0)) return;
  if (!s.Index.BuiltFor(s.Tolerance)) s.Index.Build(s.Candidates, s.Tolerance);
  s.Index.Near(s.EndX, s.EndY, s.Nearby);
  for (std::size_t k = 0; k < s.Nearby.size() && s.BranchCount < kMaxBranches; ++k) {
    const std::size_t i = static_cast<std::size_t>(s.Nearby[k]);
    Route& r = s.Candidates[i];
    if (r.Kind < 0) continue;
    if (Distance(s.EndX, s.EndY, r.X1, r.Y1) < s.Tolerance ||
        Distance(s.EndX, s.EndY, r.X2, r.Y2) < s.Tolerance) {
      s.Branches[s.BranchCount++] = static_cast<int>(i);
      r.Kind = -r.Kind;
    }
  }
}

// Following from ContourMode 1 until the chain closes, ends, branches or stops.
int Follow(TMDIChild& w) {
  SearchState& s = State();
  for (;;) {
    GatherBranches();
    if (s.BranchCount == 0) {
      CentreOnPoint(w, s.EndX, s.EndY);
      w.ContourMode = 0;
      return CE_CONTOUR_OPEN;
    }
    if (s.BranchCount >= 2) {
      CentreOnPoint(w, s.EndX, s.EndY);
      for (int b = 0; b < s.BranchCount; ++b)
        Redraw(w, s.Candidates[static_cast<std::size_t>(s.Branches[b])].Element, kHitColour);
      ShowPrompt(w, kBranchPrompt);
      w.ContourMode = 2;
      return 22;
    }
    s.Chosen = s.Candidates[static_cast<std::size_t>(s.Branches[0])];
    s.BranchCount = 0;
    if (const int result = AppendChosen(w)) return result;
  }
}

}  // namespace

ContourRunState& ContourRun() {
  static ContourRunState state;
  return state;
}

void ResetContourRun() {
  ContourRun() = ContourRunState{};
  State() = SearchState{};  // the search under way: its candidates and window
}

std::vector<tgCont>& WorkContour(const TMDIChild& window) { return window.Own<WorkContourState>().Contour; }

void ForgetWorkContour(const TMDIChild& window) {
  window.Own<WorkContourState>().Contour.clear();
  if (State().Window == &window) State() = SearchState{};
}

int StartContourSearch(TMDIChild& w, int element, double x, double y, PickedSide side, bool notes) {
  if (element < 0 || element >= w.ElementCount) return 0;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(element)];
  if (e.Kind == EK_CIRCLE) return -1;
  if (e.Kind != EK_LINE && e.Kind != EK_ARC) return 0;
  SearchState& s = State();
  s.Notes = notes;
  s.Window = &w;
  s.BranchCount = 0;
  s.Index.Clear();
  Busy(w, true);
  const bool leftWanted = side == PickedSide::kLeft;

  tgCont first;
  first.Element = element;
  if (e.Kind == EK_LINE) {
    const LineBody& l = e.Line;
    const double side = (l.X2 - l.X1) * (y - l.Y1) - (l.Y2 - l.Y1) * (x - l.X1);
    SetLineEntry(first, (side >= 0) == leftWanted, l.X1, l.Y1, l.X2, l.Y2);
    s.StartX = first.G[0];
    s.StartY = first.G[1];
    s.EndX = first.G[2];
    s.EndY = first.G[3];
  } else {
    const ArcBody& a = e.Arc;
    const bool inside = a.R > Distance(x, y, a.Cx, a.Cy);
    const bool ccw = inside == leftWanted;
    SetArcEntry(first, ccw, a);
    const tgDPoint from = ArcPoint(a, a.StartAngle), to = ArcPoint(a, a.EndAngle);
    s.StartX = ccw ? from.x : to.x;
    s.StartY = ccw ? from.y : to.y;
    s.EndX = ccw ? to.x : from.x;
    s.EndY = ccw ? to.y : from.y;
  }
  std::vector<tgCont>& chain = WorkContour(w);
  chain.clear();
  chain.push_back(first);
  Redraw(w, element, kSeekColour);

  try {
    s.Candidates.clear();
    for (std::int32_t i = 0; i < w.ElementCount; ++i) {
      if (i == element) continue;
      const tgDrawBase& c = w.Elements[static_cast<std::size_t>(i)];
      if (w.IsDeleted(i) || c.Page != e.Page || c.Layer != e.Layer) continue;
      if (c.Kind == EK_LINE) {
        s.Candidates.push_back({1, i, c.Line.X1, c.Line.Y1, c.Line.X2, c.Line.Y2});
      } else if (c.Kind == EK_ARC) {
        const tgDPoint from = ArcPoint(c.Arc, c.Arc.StartAngle), to = ArcPoint(c.Arc, c.Arc.EndAngle);
        s.Candidates.push_back({2, i, from.x, from.y, to.x, to.y});
      }
    }
  } catch (const std::bad_alloc&) {
    s.Candidates.clear();
    ShowErrorMessage(kOutOfMemoryText);
    Busy(w, false);
    return 0;
  }
  Busy(w, false);
  return 1;
}

int ContourSearchStep(TMDIChild& w, double x, double y) {
  SearchState& s = State();
  // One search runs at a time: a window whose search another window's has
  // replaced has nothing left to follow (the candidates are the other
  // drawing's elements).
  if (s.Window != &w) {
    w.ContourMode = 0;
    return CE_CONTOUR_STOPPED;
  }
  s.Tolerance = MainState().CurrentCommand == kRepairCommand ? RepairTolerance : kTolerance;
  if (w.ContourMode == 2) {
    int best = -1;
    double bestDistance = 0;
    for (int b = 0; b < s.BranchCount; ++b) {
      const int element = s.Candidates[static_cast<std::size_t>(s.Branches[b])].Element;
      Redraw(w, element, w.Elements[static_cast<std::size_t>(element)].Color);
      const double d = ElementDistance(w, element, x, y);
      if (best < 0 || d < bestDistance) {
        best = b;
        bestDistance = d;
      }
    }
    if (best < 0) {
      w.ContourMode = 0;
      return CE_CONTOUR_STOPPED;
    }
    s.Chosen = s.Candidates[static_cast<std::size_t>(s.Branches[best])];
    s.BranchCount = 0;
    if (const int result = AppendChosen(w)) return result;
    w.ContourMode = 1;
  }
  return Follow(w);
}

int FollowContour(TMDIChild& w) {
  SearchState& s = State();
  if (s.Window != &w) {
    w.ContourMode = 0;
    return CE_CONTOUR_STOPPED;
  }
  s.Tolerance = kTolerance;
  for (;;) {
    GatherBranches();
    if (s.BranchCount != 1) {
      s.BranchCount = 0;
      return CE_CONTOUR_OPEN;
    }
    s.Chosen = s.Candidates[static_cast<std::size_t>(s.Branches[0])];
    s.BranchCount = 0;
    if (const int result = AppendChosen(w)) return result;
  }
}

void HighlightContour(TMDIChild& w) {
  for (const tgCont& entry : WorkContour(w))
    if (entry.Element >= 0 && entry.Element < w.ElementCount) Redraw(w, entry.Element, kSeekColour);
  const SearchState& s = State();
  if (s.Window != &w) return;
  for (int b = 0; b < s.BranchCount; ++b) Redraw(w, s.Candidates[static_cast<std::size_t>(s.Branches[b])].Element, kHitColour);
}

void InstallContourSearch() {
  Seams().ContourSearchStep = [](TMDIChild& w, int x, int y) {
    const tgDPoint p = ScreenToWorld(w, x, y);
    return ContourSearchStep(w, p.x, p.y);
  };
  ContourCopySearch& copy = ContourCopySeam();
  copy.Start = [](TMDIChild& w, int element, double x, double y, int forceLeft, int notes) {
    return StartContourSearch(w, element, x, y, MachiningSearchSide(forceLeft != 0), notes != 0);
  };
  copy.ContourElements = [](const TMDIChild& w) {
    std::vector<int> elements;
    for (const tgCont& entry : WorkContour(w)) elements.push_back(entry.Element);
    return elements;
  };
}

}  // namespace qz
